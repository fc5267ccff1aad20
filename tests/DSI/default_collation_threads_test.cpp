// The default collation is shared by column metadata made on many threads at
// once; run under ThreadSanitizer with the programs that start threads.
#include "DSI/DSIColumnMetadata.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace Tavro::DSI;
using namespace Tavro::Support;

// Eight threads each build, copy and compare column metadata 2000 times, counting every round in
// which the copy differs or the collation is another object than the shared default. The main
// thread joins them all before it reads the results.
TEST(DefaultCollationThreads, MetadataOnEveryThreadSharesTheOneCollation)
{
    constexpr int THREADS = 8;
    constexpr int ROUNDS = 2000;
    std::vector<ICollation*> seen(THREADS, nullptr);
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t)
    {
        threads.emplace_back([&, t] {
            for (int i = 0; i < ROUNDS; ++i)
            {
                DSIColumnMetadata metadata;
                DSIColumnMetadata copy(metadata);
                // Collations are compared by address, so an equal but separate object counts as a
                // mismatch.
                if (!(metadata == copy) ||
                    (metadata.m_collation.Get() != DSIColumnMetadata::GetDefaultCollation().Get()))
                {
                    ++mismatches;
                }
                // Each thread writes only its own element, so the vector needs no lock.
                seen[t] = metadata.m_collation.Get();
            }
        });
    }
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    EXPECT_EQ(0, mismatches.load());
    for (ICollation* collation : seen)
    {
        EXPECT_EQ(DSIColumnMetadata::GetDefaultCollation().Get(), collation);
    }
}
