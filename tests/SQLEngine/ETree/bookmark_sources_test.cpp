// The bookmark sources over scripted sources of integer bookmarks: the
// intersection, the cached and the sorted source (also when they spill under
// the swap tests' 1 MiB budget), and the index source over the fake index of
// an in-memory table.
#include "bookmark_testing.h"
#include "etree_testing.h"
#include "index_testing.h"
#include "swap_testing.h"

#include "DSI/TemporaryTable/SwapManager.h"
#include "SQLEngine/ETSortedBookmarkSource.h"
#include "SQLEngine/ETree/BookmarkSources/ETBookmarkSourceIntersection.h"
#include "SQLEngine/ETree/BookmarkSources/ETCachedBookmarkSource.h"
#include "SQLEngine/ETree/BookmarkSources/ETIndexBookmarkSource.h"
#include "SQLEngine/ETree/Boolean/ETScreeningPredicate.h"
#include "SQLEngine/ETree/Relational/ETIndex.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <algorithm>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace Tavro::SQLEngine;
using BookmarkTesting::CountingComparator;
using BookmarkTesting::Drain;
using BookmarkTesting::ScriptedBookmarkSource;
using ETreeTesting::RaisesInternal;
using FerrowTest::RaisesA;
using Tavro::Support::AutoPtr;
using Tavro::Support::SharedPtr;

using Bookmarks = std::vector<uint64_t>;

// The cache's store, so that a test can tell whether it spilled.
template <class Source>
class Exposed : public Source
{
public:
    using Source::Source;
    // The base is a template parameter, so m_swapManager is found only through this->. Reading it
    // needs a derived class, which also takes over the constructors of Source and so is built like
    // the source it stands for.
    bool HasSpilled() const { return this->m_swapManager->HasSwapDevice(); }
};

// Bookmarks 0 .. n-1 in a fixed shuffled order.
Bookmarks Shuffled(uint64_t in_count)
{
    Bookmarks bookmarks(in_count);
    for (uint64_t i = 0; i < in_count; ++i)
    {
        // Multiplying by 7 modulo the count visits each value once as long as 7 does not divide
        // the count: for 5 it gives 0, 2, 4, 1, 3. Both counts used here, 50000 and 300000, meet
        // this; a multiple of 7 would bring repeats and leave values out.
        bookmarks[i] = i * 7 % in_count;
    }
    // The fixed seed makes a run repeatable, but std::shuffle may order differently in another
    // standard library. Tests therefore compare with the returned vector and never with literal
    // positions.
    std::mt19937_64 random(147);
    std::shuffle(bookmarks.begin(), bookmarks.end(), random);
    return bookmarks;
}

// Builds scripted sources and intersections over one shared context and one counting comparator.
// Sources keep a pointer to their comparator, so the tests hold them in locals, which end before
// these members do. The raw pointers let a test steer and count a source that the tree under test
// already owns.
class BookmarkSourceTest : public ::testing::Test
{
protected:
    // A scripted source owned by the caller's tree; the pointer stays valid.
    AutoPtr<ETBookmarkSource> Source(Bookmarks in_bookmarks, bool in_isSorted, ScriptedBookmarkSource** out_source,
                                     const CountingComparator* in_comparator = nullptr)
    {
        // Without a comparator of its own the source shares m_comparator, whose count then covers
        // both sides of an intersection. A comparator passed in must outlive the source.
        auto* source = new ScriptedBookmarkSource(in_comparator ? *in_comparator : m_comparator,
                                                  std::move(in_bookmarks), in_isSorted);
        if (out_source)
        {
            *out_source = source;
        }
        return AutoPtr<ETBookmarkSource>(source);
    }

    AutoPtr<ETBookmarkSourceIntersection> Intersection(Bookmarks in_first, bool in_isFirstSorted, Bookmarks in_second,
                                                       bool in_isSecondSorted)
    {
        // Each call overwrites m_first and m_second, so they refer to the inputs of the latest
        // intersection only and dangle once that one is destroyed.
        return AutoPtr<ETBookmarkSourceIntersection>(new ETBookmarkSourceIntersection(
            Source(std::move(in_first), in_isFirstSorted, &m_first),
            Source(std::move(in_second), in_isSecondSorted, &m_second), m_fixture.Context(), false));
    }

    BookmarkTesting::ExecutorContextFixture m_fixture;
    CountingComparator m_comparator;
    ScriptedBookmarkSource* m_first = nullptr;
    ScriptedBookmarkSource* m_second = nullptr;
};

// Intersection --------------------------------------------------------------------------------------

TEST_F(BookmarkSourceTest, TheIntersectionMergesWithOneComparisonPerStepAndStaysExhaustedUntilReset)
{
    // After the match on 3 both sides advance, so the next pair is (5,4). The total of 5 depends
    // on each step asking the comparator once, not once for less and again for equal.
    AutoPtr<ETBookmarkSourceIntersection> both = Intersection({1, 3, 5, 7}, true, {3, 4, 7}, true);
    both->Open();
    EXPECT_EQ(Bookmarks({3, 7}), Drain(*both));
    // (1,3) (3,3) then (5,4) (5,7) (7,7); the first side's end costs none.
    EXPECT_EQ(5u, m_comparator.m_comparisons);
    // Moving past the end has to keep answering false without comparing again, since neither side
    // may be read beyond its last bookmark.
    EXPECT_FALSE(both->MoveNext());
    EXPECT_FALSE(both->MoveNext());
    EXPECT_EQ(5u, m_comparator.m_comparisons);

    // Both scripted sources answer false here, so the pass restarts and nothing is reported as
    // changed. Below, a change in the second input alone is enough to turn the answer to true.
    EXPECT_FALSE(both->Reset());
    EXPECT_EQ(Bookmarks({3, 7}), Drain(*both));
    m_second->m_resetAnswer = true;
    EXPECT_TRUE(both->Reset());
    both->Close();
    // Closing the intersection passes on to both inputs, once each.
    EXPECT_EQ(1u, m_first->m_closes);
    EXPECT_EQ(1u, m_second->m_closes);
}

TEST_F(BookmarkSourceTest, TheIntersectionOfAnEmptySideEndsAtOnce)
{
    struct Case
    {
        Bookmarks m_first;
        Bookmarks m_second;
    };
    // Either side being empty decides the result before there is a pair to compare, hence the
    // count of 0. With no current bookmark GetBookmark raises an error instead of returning a
    // stale pointer.
    for (const Case& c : {Case{{}, {1, 2}}, Case{{1, 2}, {}}, Case{{}, {}}})
    {
        AutoPtr<ETBookmarkSourceIntersection> both = Intersection(c.m_first, true, c.m_second, true);
        both->Open();
        EXPECT_FALSE(both->MoveNext());
        EXPECT_EQ(0u, m_comparator.m_comparisons);
        EXPECT_TRUE(RaisesInternal("InvalidOperation", "GetBookmark", ".*", [&] { both->GetBookmark(); }));
    }
}

TEST_F(BookmarkSourceTest, ABookmarkRepeatedInBothComesOutTheFewerTimes)
{
    // A match consumes one bookmark from each side, so a value comes out as often as in the side
    // that has fewer: 1 is there 3 and 2 times and comes out twice, 2 is there 2 and 3 times and
    // comes out twice, and 3 is missing on the left.
    AutoPtr<ETBookmarkSourceIntersection> both = Intersection({1, 1, 1, 2, 2, 4}, true, {1, 1, 2, 2, 2, 3, 4}, true);
    both->Open();
    EXPECT_EQ(Bookmarks({1, 1, 2, 2, 4}), Drain(*both));
}

TEST_F(BookmarkSourceTest, AnUnsortedInputIsWrappedInASortedSource)
{
    AutoPtr<ETBookmarkSourceIntersection> both = Intersection({7, 1, 5, 3, 5}, false, {3, 4, 5, 7}, true);
    // Only the side that is not in order gets the extra node: the scripted first source moves one
    // level down, while the second stays a direct child. The wrapping is done by the constructor,
    // before Open.
    EXPECT_EQ(ET_NT_BMS_SORTED, both->GetChild(0)->GetNodeType());
    EXPECT_EQ(m_first, both->GetChild(0)->GetChild(0));
    EXPECT_EQ(m_second, both->GetChild(1));
    EXPECT_TRUE(RaisesA<SEInvalidArgumentException>([&] { both->GetChild(2); }));
    both->Open();
    // The 5 stands twice in the first input but once in the second, so it comes out once.
    EXPECT_EQ(Bookmarks({3, 5, 7}), Drain(*both));
}

TEST_F(BookmarkSourceTest, TheIntersectionOfCachedSourcesStepsThroughTheirBlocksAsItWouldBookmarkByBookmark)
{
    // Many blocks of bookmarks with repeats, plain and compressed (which
    // holds no runs), in memory and spilled under the budget.
    Bookmarks first;
    Bookmarks second;
    for (uint64_t i = 0; i < 120000; ++i)
    {
        // The first list runs 0, 0, 2, 2, 4, 4 and the second 0, 0, 0, 3, 3, 3. They share the
        // multiples of 6, each min(2, 3) = 2 times, which makes 40000 expected bookmarks. Each
        // list takes 960,000 bytes, so the two together exceed 1 MiB.
        first.push_back(i / 2 * 2);
        second.push_back(i / 3 * 3);
    }
    Bookmarks expected;
    // std::set_intersection needs sorted ranges and keeps the smaller number of repeats, the same
    // rule the intersection follows, so it can serve as the reference.
    std::set_intersection(first.begin(), first.end(), second.begin(), second.end(), std::back_inserter(expected));
    for (const bool compress : {false, true})
    {
        SCOPED_TRACE(compress ? "compressed" : "plain");
        ScriptedBookmarkSource* firstSource = nullptr;
        ScriptedBookmarkSource* secondSource = nullptr;
        AutoPtr<ETBookmarkSource> firstCache(
            new ETCachedBookmarkSource(m_fixture.Context(), Source(first, true, &firstSource), compress));
        AutoPtr<ETBookmarkSource> secondCache(
            new ETCachedBookmarkSource(m_fixture.Context(), Source(second, true, &secondSource), compress));
        EXPECT_TRUE(firstCache->HoldsBookmarksInRuns());
        // The intersection takes over both caches, and the caches own the scripted sources. The
        // two raw source pointers therefore stay usable until the end of the loop body.
        ETBookmarkSourceIntersection both(std::move(firstCache), std::move(secondCache), m_fixture.Context(), false);
        both.Open();
        EXPECT_EQ(expected, Drain(both));
        EXPECT_FALSE(both.MoveNext());

        // A pass cut short, then whole passes again.
        EXPECT_FALSE(both.Reset());
        // 1000 of 40000 results leave both caches in the middle of their bookmarks, so the Reset
        // that follows has to rewind a position that is not at the end.
        for (size_t i = 0; i < 1000; ++i)
        {
            ASSERT_TRUE(both.MoveNext());
        }
        EXPECT_FALSE(both.Reset());
        EXPECT_EQ(expected, Drain(both));
        // Only the first cache has to refill; the second source still answers false and its cache
        // replays the multiples of 3. Of 4, 6 and 8 only 6 is among them. The list is replaced
        // just before a Reset because the scripted source's current bookmark points into it.
        firstSource->m_bookmarks = {4, 6, 8};
        firstSource->m_resetAnswer = true;
        EXPECT_TRUE(both.Reset());
        EXPECT_EQ(Bookmarks({6}), Drain(both));
        both.Close();
    }
}

TEST_F(BookmarkSourceTest, ACachedSourceSkipsAheadWithinItsBlockAsMoveNextWould)
{
    const Bookmarks bookmarks = Shuffled(50000);
    ETCachedBookmarkSource cache(m_fixture.Context(), Source(bookmarks, false, nullptr), false);
    cache.Open();
    size_t stride = 0;
    // Before the first MoveNext there is no current bookmark, so nothing can lie ahead of one.
    EXPECT_EQ(0u, cache.GetBookmarksAhead(stride));
    size_t position = 0;
    Bookmarks seen;
    while (cache.MoveNext())
    {
        // position counts the bookmarks passed including the current one, so the current one is
        // bookmarks[position - 1] and the one i places ahead is bookmarks[position - 1 + i].
        ++position;
        const size_t ahead = cache.GetBookmarksAhead(stride);
        // A run must not reach beyond the last bookmark; this is asserted first because the loop
        // below indexes the vector with it.
        ASSERT_LE(position + ahead, bookmarks.size());
        // Every bookmark of the run lies where it says.
        for (size_t i = 1; i <= ahead; ++i)
        {
            uint64_t value = 0;
            std::memcpy(&value, cache.GetBookmark() + i * stride, sizeof(value));
            ASSERT_EQ(bookmarks[position - 1 + i], value);
        }
        // Skipping half the run mixes both ways of advancing: with 9 ahead it skips 4, and
        // MoveNext then has to go on from inside the run. With 0 or 1 ahead it skips 0, which must
        // leave the current bookmark in place.
        cache.SkipAhead(ahead / 2);
        position += ahead / 2;
        uint64_t current = 0;
        std::memcpy(&current, cache.GetBookmark(), sizeof(current));
        ASSERT_EQ(bookmarks[position - 1], current);
        seen.push_back(current);
    }
    // Steps and skips together must account for each bookmark exactly once. seen holds only the
    // bookmarks stopped at, so its size shows that the loop went round at least three times.
    EXPECT_EQ(bookmarks.size(), position);
    EXPECT_LT(2u, seen.size());
}

TEST_F(BookmarkSourceTest, InputsOfDifferentSizesOrAMissingInputAreRefused)
{
    // The size comes from the comparator, so this source has 4-byte bookmarks against 8-byte ones
    // on the other side. The two could not be compared byte for byte, and the constructor refuses
    // them.
    const CountingComparator narrow(4);
    EXPECT_TRUE(RaisesA<SEInvalidArgumentException>([&] {
        ETBookmarkSourceIntersection(Source({1}, true, nullptr), Source({1}, true, nullptr, &narrow),
                                     m_fixture.Context(), false);
    }));
    EXPECT_TRUE(RaisesA<SEInvalidArgumentException>([&] {
        ETBookmarkSourceIntersection(Source({1}, true, nullptr), AutoPtr<ETBookmarkSource>(), m_fixture.Context(),
                                     false);
    }));
    EXPECT_TRUE(RaisesA<SEInvalidArgumentException>([&] {
        ETBookmarkSourceIntersection(AutoPtr<ETBookmarkSource>(), Source({1}, true, nullptr), m_fixture.Context(),
                                     false);
    }));
}

// Cached source ------------------------------------------------------------------------------------

TEST_F(BookmarkSourceTest, TheCacheReplaysWithoutItsSourceUntilTheSourceReportsAChange)
{
    ScriptedBookmarkSource* source = nullptr;
    ETCachedBookmarkSource cache(m_fixture.Context(), Source({5, 2, 9}, false, &source), false);
    EXPECT_TRUE(RaisesInternal("InvalidOperation", "GetBookmark", ".*", [&] { cache.GetBookmark(); }));
    cache.Open();
    // Open reads the whole source: three bookmarks and the move that answers false make 4. The
    // count stays at 4 through the replay below, which shows that an unchanged Reset does not go
    // back to the source.
    EXPECT_EQ(4u, source->m_moves);
    EXPECT_EQ(Bookmarks({5, 2, 9}), Drain(cache));
    EXPECT_FALSE(cache.MoveNext());

    EXPECT_FALSE(cache.Reset());
    EXPECT_EQ(Bookmarks({5, 2, 9}), Drain(cache));
    EXPECT_EQ(4u, source->m_moves);

    source->m_bookmarks = {8};
    source->m_resetAnswer = true;
    EXPECT_TRUE(cache.Reset());
    EXPECT_EQ(Bookmarks({8}), Drain(cache));
    // The refill adds two moves to the 4, one for the 8 and one that finds the end.
    EXPECT_EQ(6u, source->m_moves);

    cache.Close();
    EXPECT_EQ(1u, source->m_closes);
    EXPECT_TRUE(RaisesInternal("InvalidOperation", "GetBookmark", ".*", [&] { cache.GetBookmark(); }));
    // Close drops the current bookmark but keeps the child, which stays reachable in the tree.
    EXPECT_EQ(source, cache.GetChild(0));
    EXPECT_TRUE(RaisesA<SEInvalidArgumentException>([&] { cache.GetChild(1); }));
}

TEST_F(BookmarkSourceTest, TheCacheKeepsItsBookmarksWhenItSpills)
{
    // 300000 bookmarks of 8 bytes are 2,400,000 bytes, more than twice the 1 MiB budget.
    const Bookmarks bookmarks = Shuffled(300000);
    ScriptedBookmarkSource* source = nullptr;
    Exposed<ETCachedBookmarkSource> cache(m_fixture.Context(), Source(bookmarks, false, &source), true);
    cache.Open();
    EXPECT_TRUE(cache.HasSpilled());
    EXPECT_EQ(bookmarks, Drain(cache));
    EXPECT_FALSE(cache.Reset());
    EXPECT_EQ(bookmarks, Drain(cache));
    // Two full passes over the cache cost the source a single one: one move per bookmark and one
    // for the end. The second pass was therefore read back from the store.
    EXPECT_EQ(bookmarks.size() + 1, source->m_moves);
}

TEST_F(BookmarkSourceTest, TheCacheAnswersItsSourcesOrderFlags)
{
    for (const bool isSorted : {false, true})
    {
        ETCachedBookmarkSource cache(m_fixture.Context(), Source({1}, isSorted, nullptr), false);
        // A cache replays in the order it was filled, so it is as sorted as its source.
        EXPECT_EQ(isSorted, cache.IsSorted());
        EXPECT_EQ(isSorted, cache.IsInBookmarkComparatorOrder());
        EXPECT_FALSE(cache.MustRespectOrder());
    }
}

// Sorted source ------------------------------------------------------------------------------------

TEST_F(BookmarkSourceTest, TheSortedSourceSortsAtOpenAndAfterAChangingResetOnly)
{
    ScriptedBookmarkSource* source = nullptr;
    ETSortedBookmarkSource sorted(m_fixture.Context(), Source({5, 2, 9, 2, 1}, false, &source), false);
    // The order flags hold before Open and although the input is unsorted, so a parent can rely on
    // them while the tree is being built.
    EXPECT_TRUE(sorted.IsSorted());
    EXPECT_TRUE(sorted.IsInBookmarkComparatorOrder());
    EXPECT_FALSE(sorted.MustRespectOrder());
    sorted.Open();
    EXPECT_LT(0u, m_comparator.m_comparisons);
    EXPECT_EQ(Bookmarks({1, 2, 2, 5, 9}), Drain(sorted));

    // The count is taken after the first pass, so any sorting done by an unchanged Reset would
    // show as a difference. A Reset that reports a change sorts the new list before it returns.
    const uint64_t comparisons = m_comparator.m_comparisons;
    EXPECT_FALSE(sorted.Reset());
    EXPECT_EQ(comparisons, m_comparator.m_comparisons);
    EXPECT_EQ(Bookmarks({1, 2, 2, 5, 9}), Drain(sorted));

    source->m_bookmarks = {3, 1, 2};
    source->m_resetAnswer = true;
    EXPECT_TRUE(sorted.Reset());
    EXPECT_EQ(Bookmarks({1, 2, 3}), Drain(sorted));
    sorted.Close();
}

TEST_F(BookmarkSourceTest, TheSortedSourceSortsWithinTheBudgetWhenItSpills)
{
    const Bookmarks bookmarks = Shuffled(300000);
    Bookmarks expected = bookmarks;
    std::sort(expected.begin(), expected.end());
    Exposed<ETSortedBookmarkSource> sorted(m_fixture.Context(), Source(bookmarks, false, nullptr), false);
    sorted.Open();
    EXPECT_TRUE(sorted.HasSpilled());
    EXPECT_EQ(expected, Drain(sorted));
}

// Declared orders ------------------------------------------------------------------------------------

// Bookmarks as signed integers, sorted or not by a comparator's order.
Bookmarks Signed(std::vector<int64_t> in_values)
{
    // The conversion is modulo 2^64 and keeps the bits: -1 becomes 0xFFFFFFFFFFFFFFFF. As unsigned
    // values the negatives therefore sort last, as signed ones first.
    return Bookmarks(in_values.begin(), in_values.end());
}

Bookmarks SortedBy(Bookmarks in_bookmarks, const CountingComparator& in_comparator)
{
    // The lengths can be 0 because CountingComparator ignores them and compares by its own size. A
    // comparison function that takes lengths seriously could not be called this way.
    std::sort(in_bookmarks.begin(), in_bookmarks.end(),
              [&in_comparator](const uint64_t& in_left, const uint64_t& in_right) {
                  return 0 > in_comparator.Compare(reinterpret_cast<const unsigned char*>(&in_left), 0,
                                                   reinterpret_cast<const unsigned char*>(&in_right), 0);
              });
    // The sorting above went through the same counter. Clearing it leaves a test with only the
    // comparisons of the source under test.
    in_comparator.m_comparisons = 0;
    return in_bookmarks;
}

struct DeclaredOrderCase
{
    const char* m_name;
    IBookmarkComparator::BookmarkOrder m_order;
    // The sorted source sorts these integers as one array.
    bool m_isSortedInArray;
};

// The three orders disagree on the same values. On a little-endian machine 256 is stored as 00 01
// and 1 as 01 00, so by bytes 256 comes before 1, while both integer orders put it after.
const DeclaredOrderCase DECLARED_ORDERS[] = {
    {"unsigned", IBookmarkComparator::BO_UNSIGNED_INTEGER, true},
    {"signed", IBookmarkComparator::BO_SIGNED_INTEGER, true},
    {"bytes", IBookmarkComparator::BO_BYTES, false},
};

TEST_F(BookmarkSourceTest, ADeclaredOrderIntersectsAsTheComparatorWouldWithoutCallingIt)
{
    // Values apart in each order: a sign bit, low and high bytes, repeats.
    const Bookmarks first = Signed({-5, -1, -1, 0, 3, 256, 1, 1LL << 40, -(1LL << 40)});
    const Bookmarks second = Signed({-1, -1, -1, 3, 2, 256, 1LL << 40, 7, -(1LL << 40)});
    for (const DeclaredOrderCase& c : DECLARED_ORDERS)
    {
        SCOPED_TRACE(c.m_name);
        const CountingComparator declared(sizeof(uint64_t), c.m_order);
        const CountingComparator custom(sizeof(uint64_t));
        // Both inputs are sorted by the order under test, because the sources claim to be sorted
        // and the intersection merges them on that claim.
        const Bookmarks sortedFirst = SortedBy(first, declared);
        const Bookmarks sortedSecond = SortedBy(second, declared);
        Bookmarks expected;
        // The reference has to merge with the same order the inputs are in; the default less-than
        // would be wrong for signed values and bytes.
        std::set_intersection(sortedFirst.begin(), sortedFirst.end(), sortedSecond.begin(), sortedSecond.end(),
                              std::back_inserter(expected),
                              [&declared](const uint64_t& in_left, const uint64_t& in_right) {
                                  return 0 > declared.Compare(reinterpret_cast<const unsigned char*>(&in_left), 0,
                                                              reinterpret_cast<const unsigned char*>(&in_right), 0);
                              });
        // Building the reference called the comparator, so the count starts again at 0 here. The
        // check for 0 after both passes then speaks for the intersection alone.
        declared.m_comparisons = 0;
        // The common values are -1 twice, 3, 256, 2^40 and -2^40. The number is the same in each
        // order, and it keeps the test from passing on an empty result.
        ASSERT_EQ(6u, expected.size());

        ETBookmarkSourceIntersection both(Source(sortedFirst, true, nullptr, &declared),
                                          Source(sortedSecond, true, nullptr, &declared), m_fixture.Context(), false);
        both.Open();
        EXPECT_EQ(expected, Drain(both));
        EXPECT_FALSE(both.MoveNext());
        EXPECT_FALSE(both.Reset());
        EXPECT_EQ(expected, Drain(both));
        EXPECT_EQ(0u, declared.m_comparisons);
        both.Close();
    }
}

TEST_F(BookmarkSourceTest, ADeclaredIntegerOrderSortsAsTheComparatorWould)
{
    const Bookmarks bookmarks = Signed({9, -5, 2, 1LL << 40, -1, 2, 0, -(1LL << 40), 256});
    for (const DeclaredOrderCase& c : DECLARED_ORDERS)
    {
        SCOPED_TRACE(c.m_name);
        const CountingComparator declared(sizeof(uint64_t), c.m_order);
        ScriptedBookmarkSource* source = nullptr;
        ETSortedBookmarkSource sorted(m_fixture.Context(), Source(bookmarks, false, &source, &declared), false);
        sorted.Open();
        // The reference is computed with the declared comparator itself, so the test holds
        // whichever way the source sorts. The list has a repeated 2, negatives and values that
        // differ only in higher bytes.
        EXPECT_EQ(SortedBy(bookmarks, declared), Drain(sorted));

        source->m_bookmarks = Signed({3, -3, 1});
        source->m_resetAnswer = true;
        EXPECT_TRUE(sorted.Reset());
        // Three values are enough to tell the orders apart after a refill: signed gives -3, 1, 3
        // and unsigned gives 1, 3, -3.
        EXPECT_EQ(SortedBy(source->m_bookmarks, declared), Drain(sorted));
        EXPECT_FALSE(sorted.MoveNext());
        sorted.Close();
    }
}

TEST_F(BookmarkSourceTest, ADeclaredIntegerOrderSortsAsOneArrayOnlyWithinTheBudget)
{
    // The memory-only run has room for the array; the swap configuration's
    // 2 % threshold refuses it, and the merge sort asks the comparator.
    const bool isMemoryOnly = (1 == FerrowTest::SwapEnvironment::Strategy());
    const CountingComparator declared(sizeof(uint64_t), IBookmarkComparator::BO_UNSIGNED_INTEGER);
    ETSortedBookmarkSource sorted(m_fixture.Context(), Source({5, 2, 9, 2, 1}, false, nullptr, &declared), false);
    sorted.Open();
    EXPECT_EQ(Bookmarks({1, 2, 2, 5, 9}), Drain(sorted));
    // Comparing two truth values checks both directions: no comparisons at all when memory only,
    // and at least one otherwise. The bookmarks drained must be the same either way.
    EXPECT_EQ(isMemoryOnly, 0u == declared.m_comparisons);
    sorted.Close();
}

TEST_F(BookmarkSourceTest, TheSortedSourceOfADeclaredOrderMergesWhenItSpills)
{
    const CountingComparator declared(sizeof(uint64_t), IBookmarkComparator::BO_UNSIGNED_INTEGER);
    const Bookmarks bookmarks = Shuffled(300000);
    Bookmarks expected = bookmarks;
    std::sort(expected.begin(), expected.end());
    Exposed<ETSortedBookmarkSource> sorted(m_fixture.Context(), Source(bookmarks, false, nullptr, &declared), false);
    sorted.Open();
    EXPECT_TRUE(sorted.HasSpilled());
    // Declaring an integer order does not spare the comparator once the data spills, because the
    // merge sort works through it.
    EXPECT_LT(0u, declared.m_comparisons);
    EXPECT_EQ(expected, Drain(sorted));
}

TEST_F(BookmarkSourceTest, ADeclaredIntegerOrderOfAnotherSizeIsSortedByTheComparator)
{
    // An integer order of 3-byte bookmarks is no integer type: the
    // comparator decides.
    const CountingComparator odd(3, IBookmarkComparator::BO_UNSIGNED_INTEGER);
    ETSortedBookmarkSource sorted(m_fixture.Context(), Source({0x30201, 0x10203, 0x20301}, false, nullptr, &odd),
                                  false);
    sorted.Open();
    // The result shows that the integer order was followed and not the bytes: on a little-endian
    // machine 0x30201 is stored as 01 02 03, and sorting by bytes would give exactly the reverse.
    EXPECT_EQ(Bookmarks({0x10203, 0x20301, 0x30201}), Drain(sorted));
    EXPECT_LT(0u, odd.m_comparisons);
}

TEST_F(BookmarkSourceTest, EachSourceNamesItsKind)
{
    ETCachedBookmarkSource cache(m_fixture.Context(), Source({1}, false, nullptr), false);
    ETSortedBookmarkSource sorted(m_fixture.Context(), Source({1}, false, nullptr), false);
    AutoPtr<ETBookmarkSourceIntersection> both = Intersection({1}, true, {1}, true);
    struct Case
    {
        ETNode* m_node;
        ETNodeType m_type;
        const char* m_log;
    };
    // None of the nodes is opened: type and log name have to be available from construction on.
    for (const Case& c : {Case{&cache, ET_NT_BMS_CACHED, "ETCachedBookmarkSource"},
                          Case{&sorted, ET_NT_BMS_SORTED, "ETSortedBookmarkSource"},
                          Case{both.Get(), ET_NT_BMS_INTERSECTION, "ETBookmarkSourceIntersection"}})
    {
        EXPECT_EQ(c.m_type, c.m_node->GetNodeType());
        EXPECT_EQ(c.m_log, c.m_node->GetLogString().GetAsUTF8());
    }
}

// Index source -------------------------------------------------------------------------------------

using Cells = std::vector<std::optional<int32_t>>;

// Answers its script, one value per evaluation.
class ScriptedCondition : public ETreeTesting::FixedCondition
{
public:
    explicit ScriptedCondition(std::vector<ETBoolean> in_script)
        : FixedCondition(ET_TRUE), m_script(std::move(in_script))
    {
    }
    // The inherited evaluation counter doubles as the index into the script. An evaluation beyond
    // its end makes at() throw, so a predicate asked too often fails the test instead of getting
    // an invented answer.
    ETBoolean Evaluate() override { return m_script.at(m_evaluations++); }

private:
    std::vector<ETBoolean> m_script;
};

// Builds a five-row table with a single integer column and, on request, an index source that seeks
// it. A bookmark is the row's number, so key 1 yields 0, 2, 3 and key 2 yields 1, 4.
class IndexBookmarkSourceTest : public ::testing::Test
{
protected:
    // Rows: 0 (1), 1 (2), 2 (1), 3 (1), 4 (2); the index on the key.
    IndexBookmarkSourceTest()
    {
        auto rows = std::make_shared<FerrowTest::MemoryTypedRows>();
        rows->m_columns.assign(1, FerrowTest::MemoryTypedColumn{SQL_INTEGER, 4, {}, {}, {}});
        for (const int32_t key : {1, 2, 1, 1, 2})
        {
            rows->m_columns[0].Append(&key, sizeof(key), false);
        }
        // The row count is kept apart from the columns and must match the number of keys appended
        // above.
        rows->m_rowCount = 5;
        m_data.m_catalog = L"c";
        m_data.m_schema = L"s";
        m_data.m_name = L"t";
        m_data.m_columns = {L"k"};
        m_data.m_columnTypes = {FerrowTest::MemoryColumnType{SQL_INTEGER}};
        m_data.m_typedRows = rows;
        // 8 bytes is the width that Drain copies for each bookmark.
        m_data.m_bookmarkSize = 8;
        m_data.m_neededColumns = {0};
        m_table = new FerrowTest::MemoryTable(m_setup.m_connection, m_data);
        // The shared pointer owns the table from here on; m_table is kept only to reach its own
        // methods. m_setup and m_data are declared before the shared pointer, so they are
        // destroyed after it.
        m_sharedTable = SharedPtr<DSIExtResultSet>(m_table);
    }

    // Sought by the scripted outer keys.
    AutoPtr<ETIndexBookmarkSource> IndexSource(Cells in_outerKeys, ETBooleanExpr* in_predicate,
                                               bool in_mustRespectOrder = false)
    {
        // The index comes first because the generator is built from its metadata. Both end up
        // owned by the returned source, so m_index and m_generator are valid only while that
        // source lives, and a further call replaces them.
        m_index = new IndexTesting::FakeIndex(m_data, *m_table->GetSelectColumns(), {0}, {0});
        m_generator = new IndexTesting::ScriptedGenerator(m_index->GetIndexMetadata(), std::move(in_outerKeys));
        AutoPtr<ETIndex> node(new ETIndex(m_sharedTable, AutoPtr<DSIExtIndex>(m_index),
                                          AutoPtr<ETSeekConditionGenerator>(m_generator), false));
        // Without a condition this stays empty, m_predicate is null, and the source gets no
        // screening predicate at all.
        AutoPtr<ETScreeningPredicate> predicate;
        if (in_predicate)
        {
            predicate.Attach(new ETScreeningPredicate(AutoPtr<ETBooleanExpr>(in_predicate)));
        }
        m_predicate = predicate.Get();
        return AutoPtr<ETIndexBookmarkSource>(
            new ETIndexBookmarkSource(std::move(node), std::move(predicate), in_mustRespectOrder));
    }

    FerrowTest::TypedDataSingletons m_typedData;
    FerrowTest::CatalogSetup m_setup;
    FerrowTest::MemoryTableData m_data;
    FerrowTest::MemoryTable* m_table;
    SharedPtr<DSIExtResultSet> m_sharedTable;
    IndexTesting::FakeIndex* m_index = nullptr;
    IndexTesting::ScriptedGenerator* m_generator = nullptr;
    ETScreeningPredicate* m_predicate = nullptr;
};

TEST_F(IndexBookmarkSourceTest, RowsThePredicateDoesNotFindTrueAreSkipped)
{
    // Key 1 finds rows 0, 2 and 3, which get these answers in turn. Unknown counts as not true, so
    // only row 2 remains, and the count of 3 shows one evaluation per entry.
    auto* condition = new ScriptedCondition({ET_UNKNOWN, ET_TRUE, ET_FALSE});
    AutoPtr<ETIndexBookmarkSource> source = IndexSource({1}, condition);
    source->Open();
    EXPECT_EQ(Bookmarks({2}), Drain(*source));
    EXPECT_EQ(3u, condition->m_evaluations);
    EXPECT_EQ(2u, source->GetChildCount());
    // The second child is the condition itself, not the screening predicate that holds it.
    EXPECT_EQ(condition, source->GetChild(1));
    source->Close();
}

TEST_F(IndexBookmarkSourceTest, WithoutAPredicateEveryEntryIsABookmarkAndThereIsNoSecondChild)
{
    AutoPtr<ETIndexBookmarkSource> source = IndexSource({2}, nullptr, true);
    source->Open();
    EXPECT_EQ(Bookmarks({1, 4}), Drain(*source));
    EXPECT_EQ(1u, source->GetChildCount());
    EXPECT_EQ(ET_NT_RX_INDEX, source->GetChild(0)->GetNodeType());
    EXPECT_TRUE(RaisesA<SEInvalidArgumentException>([&] { source->GetChild(1); }));
    EXPECT_TRUE(source->MustRespectOrder());
    EXPECT_EQ(ET_NT_BMS_INDEX, source->GetNodeType());
    EXPECT_EQ("ETIndexBookmarkSource", source->GetLogString().GetAsUTF8());
}

TEST_F(IndexBookmarkSourceTest, ResetReportsANewSeekOrAChangeThePredicateWasToldOf)
{
    // The passes below evaluate 3 + 3 + 3 + 2 = 11 entries, so 20 answers are enough.
    auto* condition = new ScriptedCondition(std::vector<ETBoolean>(20, ET_TRUE));
    AutoPtr<ETIndexBookmarkSource> source = IndexSource({1, 1, 2}, condition);
    source->Open();
    EXPECT_EQ(Bookmarks({0, 2, 3}), Drain(*source));
    // The flag starts set: the first pass computed with new values.
    EXPECT_TRUE(source->Reset());
    EXPECT_EQ(Bookmarks({0, 2, 3}), Drain(*source));
    EXPECT_FALSE(source->Reset());
    EXPECT_EQ(Bookmarks({0, 2, 3}), Drain(*source));

    // The second outer key is 1 again, so the seek finds the same rows and Reset reports no
    // change. The third key is 2, which makes a new seek and a true answer.
    m_generator->NextOuterRow();
    EXPECT_FALSE(source->Reset());
    m_generator->NextOuterRow();
    EXPECT_TRUE(source->Reset());
    EXPECT_EQ(Bookmarks({1, 4}), Drain(*source));
    EXPECT_FALSE(source->Reset());
    // A parameter or outer row the predicate depends on changed.
    m_predicate->SetInvalidated(true);
    EXPECT_TRUE(source->Reset());
    // Reset consumes the mark as it reports it, which is why the next one answers false.
    EXPECT_FALSE(m_predicate->IsInvalidated());
    EXPECT_FALSE(source->Reset());
}

TEST_F(IndexBookmarkSourceTest, TheOrderFlagsOfTheIndexAndItsDescriptionMakeItSorted)
{
    for (const bool indexOrder : {false, true})
    {
        for (const bool metadataOrder : {false, true})
        {
            AutoPtr<ETIndexBookmarkSource> source = IndexSource({1}, nullptr);
            // The flags are set after the source is built, so it has to ask the index and its
            // metadata at each call. Only when both say so does it count as sorted; either one
            // alone is not enough.
            m_index->m_isInBookmarkOrder = indexOrder;
            m_index->GetFakeMetadata().m_isInBookmarkOrder = metadataOrder;
            EXPECT_EQ(indexOrder && metadataOrder, source->IsSorted());
            EXPECT_EQ(indexOrder && metadataOrder, source->IsInBookmarkComparatorOrder());
        }
    }
}

TEST_F(IndexBookmarkSourceTest, AnIndexWithoutBookmarksOrNoIndexIsRefused)
{
    m_index = new IndexTesting::FakeIndex(m_data, *m_table->GetSelectColumns(), {0}, {0});
    // The flag must be cleared before the source is built, since the constructor is what refuses
    // such an index. The node itself accepts it, and does without a seek generator.
    m_index->m_canReturnBookmarks = false;
    AutoPtr<ETIndex> node(
        new ETIndex(m_sharedTable, AutoPtr<DSIExtIndex>(m_index), AutoPtr<ETSeekConditionGenerator>(), false));
    EXPECT_TRUE(RaisesA<SEInvalidArgumentException>(
        [&] { ETIndexBookmarkSource(std::move(node), AutoPtr<ETScreeningPredicate>(), false); }));
    EXPECT_TRUE(RaisesA<SEInvalidArgumentException>(
        [&] { ETIndexBookmarkSource(AutoPtr<ETIndex>(), AutoPtr<ETScreeningPredicate>(), false); }));
}

} // namespace
