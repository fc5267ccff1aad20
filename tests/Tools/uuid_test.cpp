// Application descriptors are allocated from many threads at once; each must
// get an identity no other call in the process gets.
#include <atomic>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Tools/tools.h"

TEST(UuidGen, UniqueUnderSixteenThreads)
{
    constexpr int threads = 16;
    constexpr int perThread = 2000;
    std::vector<std::vector<std::pair<double, double>>> results(threads);
    std::atomic<int> ready{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            // Start together so that the first calls race for the start time.
            ready.fetch_add(1);
            while (ready.load() < threads)
                std::this_thread::yield();
            for (int i = 0; i < perThread; ++i) {
                double id[2];
                uuid_gen(id);
                results[t].emplace_back(id[0], id[1]);
            }
        });
    }
    for (std::thread& worker : workers)
        worker.join();

    std::set<std::pair<double, double>> seen;
    const double start = results[0][0].first;
    EXPECT_GT(start, 1e9); // seconds since the epoch
    for (const auto& perThreadResults : results) {
        for (const auto& id : perThreadResults) {
            EXPECT_EQ(id.first, start);
            EXPECT_TRUE(seen.insert(id).second) << "duplicate counter " << id.second;
        }
    }
    EXPECT_EQ(seen.size(), static_cast<size_t>(threads * perThread));
}
