// The hash column's metadata, one object for the process, asked for by
// statements on several threads at once when none of them made it yet.
#include "typed_data_singletons.h"

#include "SQLEngine/ETree/Relational/JoinAlgorithms/HashRowView.h"
#include "Support/Platform.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

using Tavro::SQLEngine::HashRowView;
using Tavro::Support::SqlTypeMetadata;

TEST(HashMetadataThreadsTest, ThreadsStartingTogetherShareOneMetadata)
{
    Tavro::Support::Platform::InitializePlatform();
    {
        FerrowTest::TypedDataSingletons singletons;
        const size_t threadCount = 8;
        std::atomic<size_t> waiting{threadCount};
        std::vector<SqlTypeMetadata*> seen(threadCount, nullptr);
        std::vector<std::thread> threads;
        for (size_t i = 0; i < threadCount; ++i)
        {
            threads.emplace_back([&, i] {
                // Every thread asks only once all are ready, so that the
                // first uses overlap.
                waiting.fetch_sub(1);
                while (0 != waiting.load())
                {
                    std::this_thread::yield();
                }
                seen[i] = HashRowView::GetMetadata();
            });
        }
        for (std::thread& thread : threads)
        {
            thread.join();
        }
        ASSERT_NE(nullptr, seen[0]);
        for (SqlTypeMetadata* metadata : seen)
        {
            EXPECT_EQ(seen[0], metadata);
        }
        EXPECT_EQ(-5, seen[0]->GetSqlType());
        EXPECT_TRUE(seen[0]->IsUnsigned());
        EXPECT_EQ(seen[0], HashRowView::GetMetadata());
    }
    Tavro::Support::Platform::UninitializePlatform();
}

} // namespace
