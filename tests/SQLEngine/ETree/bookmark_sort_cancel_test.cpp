// The sort of a sorted bookmark source canceled from another thread while it
// runs: it stops with "OperationCanceled" well before the sort would end,
// under the swap tests' 1 MiB budget so that the merge makes several passes.
#include "ExceptionTesting.h"
#include "bookmark_testing.h"

#include "SQLEngine/ETSortedBookmarkSource.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace Tavro::SQLEngine;
using BookmarkTesting::CountingComparator;
using BookmarkTesting::ScriptedBookmarkSource;
using Tavro::Support::AutoPtr;

// Bookmarks from a fixed scramble of 0 .. n-1.
std::vector<uint64_t> Scrambled(uint64_t in_count)
{
    std::vector<uint64_t> bookmarks(in_count);
    for (uint64_t i = 0; i < in_count; ++i)
    {
        bookmarks[i] = (i * 2654435761u) % in_count;
    }
    return bookmarks;
}

// Once it has compared m_pauseAt times it waits until the statement is
// canceled, so that the cancel lands while the sort runs; it counts the
// comparisons made after the cancel.
class PausingComparator : public CountingComparator
{
public:
    PausingComparator(uint64_t in_pauseAt, const std::atomic<bool>& in_isCanceled)
        : m_pauseAt(in_pauseAt), m_isCanceled(in_isCanceled)
    {
    }

    int32_t Compare(const unsigned char* in_left, uint32_t in_leftLength, const unsigned char* in_right,
                    uint32_t in_rightLength) const override
    {
        if (m_comparisons == m_pauseAt)
        {
            m_isPaused = true;
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (!m_isCanceled.load() && std::chrono::steady_clock::now() < deadline)
            {
                std::this_thread::yield();
            }
        }
        if (m_isCanceled.load())
        {
            ++m_afterCancel;
        }
        return CountingComparator::Compare(in_left, in_leftLength, in_right, in_rightLength);
    }

    mutable std::atomic<bool> m_isPaused{false};
    mutable uint64_t m_afterCancel = 0;

private:
    const uint64_t m_pauseAt;
    const std::atomic<bool>& m_isCanceled;
};

const uint64_t BOOKMARKS = 1000000;

TEST(BookmarkSortCancelTest, ACancelFromAnotherThreadStopsTheSort)
{
    // The comparisons of the whole sort, uncanceled.
    uint64_t fullSort = 0;
    {
        BookmarkTesting::ExecutorContextFixture fixture;
        CountingComparator comparator;
        ETSortedBookmarkSource sorted(
            fixture.Context(),
            AutoPtr<ETBookmarkSource>(new ScriptedBookmarkSource(comparator, Scrambled(BOOKMARKS), false)), false);
        sorted.Open();
        fullSort = comparator.m_comparisons;
    }
    ASSERT_LT(1000u, fullSort);

    BookmarkTesting::ExecutorContextFixture fixture;
    PausingComparator comparator(fullSort / 2, fixture.Context().IsCanceled());
    ETSortedBookmarkSource sorted(
        fixture.Context(),
        AutoPtr<ETBookmarkSource>(new ScriptedBookmarkSource(comparator, Scrambled(BOOKMARKS), false)), false);
    std::thread canceler([&] {
        while (!comparator.m_isPaused.load())
        {
            std::this_thread::yield();
        }
        fixture.Context().SetIsCanceled(true);
    });
    const std::string raised = FerrowTest::RaisedKey([&] { sorted.Open(); });
    canceler.join();

    EXPECT_EQ("OperationCanceled", raised);
    // The merge stops within the rows under way, far before its end.
    EXPECT_GT(fullSort / 4, comparator.m_afterCancel);
}

} // namespace
