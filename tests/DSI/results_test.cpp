// Result sequences and row-count results.
#include "DSI/DSIException.h"
#include "DSI/DSIResults.h"
#include "DSI/DSIRowCountResult.h"

#include "ExceptionTesting.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Tavro::DSI;
using namespace Tavro::Support;
using FerrowTest::RaisedKey;

namespace {

// A row count that says when it is destroyed.
class CountedResult : public DSISimpleRowCountResult
{
public:
    // The counter is held by reference and written in the destructor, so it must outlive the
    // result.
    CountedResult(uint64_t in_rowCount, int& io_destroyed)
        : DSISimpleRowCountResult(in_rowCount), m_destroyed(io_destroyed)
    {
    }
    ~CountedResult() override { ++m_destroyed; }

private:
    int& m_destroyed;
};

} // namespace

TEST(DSIResults, EmptySequenceHasNoCurrentResult)
{
    DSIResults results;
    // An arbitrary start value: it must survive the call, because without a current result nothing
    // is written to the output.
    uint64_t parameterSet = 42;
    EXPECT_EQ(nullptr, results.GetCurrentResult());
    EXPECT_EQ(0, results.GetResultsCount());
    EXPECT_FALSE(results.Next());
    EXPECT_FALSE(results.GetSourceParameterSet(parameterSet));
    EXPECT_EQ(42u, parameterSet);
}

TEST(DSIResults, CursorWalksTheResultsAndStartsOverOnReset)
{
    // Declared outside the inner block because the results write to it when the sequence is
    // destroyed there.
    int destroyed = 0;
    {
        // The argument adds no results: the count is 2 after the two additions below.
        DSIResults results(4);
        IResult* first = new CountedResult(1, destroyed);
        IResult* second = new CountedResult(2, destroyed);
        // The raw pointer is taken over just like the AutoPtr in the next call; the final count of
        // 2 destroyed results shows it. Both raw pointers stay usable for comparison until the
        // sequence ends.
        results.AddResult(first);
        results.AddResult(AutoPtr<IResult>(second), 3);
        EXPECT_EQ(2, results.GetResultsCount());

        uint64_t parameterSet = 99;
        EXPECT_EQ(first, results.GetCurrentResult());
        // A result added without a parameter set returns false but does overwrite the output, 99
        // becoming 0. That differs from having no current result, where the output is left alone.
        EXPECT_FALSE(results.GetSourceParameterSet(parameterSet));
        EXPECT_EQ(0u, parameterSet);

        EXPECT_TRUE(results.Next());
        EXPECT_EQ(second, results.GetCurrentResult());
        EXPECT_TRUE(results.GetSourceParameterSet(parameterSet));
        EXPECT_EQ(3u, parameterSet);

        // Stepping past the last result leaves no current one, and a further Next stays there
        // without wrapping round.
        EXPECT_FALSE(results.Next());
        EXPECT_EQ(nullptr, results.GetCurrentResult());
        EXPECT_FALSE(results.Next());
        EXPECT_EQ(nullptr, results.GetCurrentResult());

        results.Reset();
        EXPECT_EQ(first, results.GetCurrentResult());
        // Moving the cursor and resetting it destroy nothing, so results can be visited again.
        EXPECT_EQ(0, destroyed);
    }
    EXPECT_EQ(2, destroyed);
}

TEST(DSIResults, AddingNoResultIsAProgrammingError)
{
    DSIResults results;
    // The statement runs in a child process, so the failed assertion ends that process and not the
    // test run.
    EXPECT_DEATH(results.AddResult(AutoPtr<IResult>(), 1), "Assertion Failed");
}

TEST(DSISimpleRowCountResult, KnownAndUnknownCounts)
{
    DSISimpleRowCountResult five(5);
    uint64_t count = 0;
    EXPECT_EQ(ROW_COUNT, five.GetResultType());
    EXPECT_TRUE(five.HasRowCount());
    EXPECT_TRUE(five.GetRowCount(count));
    EXPECT_EQ(5u, count);
    EXPECT_EQ(nullptr, five.GetSelectColumns());

    five.SetRowCount(IResult::ROW_COUNT_UNKNOWN);
    // A marker that must remain, since an unknown count leaves the output untouched.
    count = 7;
    EXPECT_FALSE(five.HasRowCount());
    EXPECT_FALSE(five.GetRowCount(count));
    EXPECT_EQ(7u, count);

    // Zero is a known count and must not be confused with an unknown one.
    five.SetRowCount(0);
    EXPECT_TRUE(five.GetRowCount(count));
    EXPECT_EQ(0u, count);

    // The flag wins over the number: 9 is passed, yet no count is reported.
    five.SetRowCount(9, false);
    EXPECT_FALSE(five.GetRowCount(count));

    DSISimpleRowCountResult unknown(IResult::ROW_COUNT_UNKNOWN);
    EXPECT_FALSE(unknown.HasRowCount());
    EXPECT_FALSE(unknown.GetRowCount(count));
}

TEST(DSISimpleRowCountResult, CursorAndDataOperationsRaise)
{
    DSISimpleRowCountResult result(5);
    const std::string notAResultSet = "CannotPerformCursorOrDataRetrievalOperationOnRowCountResult";
    // Pairs the message key expected with the call that should raise it; the calls run only in the
    // loop below. The last one shows that GetRowCount without an argument raises even though this
    // result has a known count of 5.
    const std::vector<std::pair<std::string, std::function<void()>>> operations = {
        {notAResultSet, [&] { result.Move(DSI_DIR_NEXT, 0); }},
        {notAResultSet, [&] { result.CloseCursor(); }},
        {notAResultSet, [&] { result.SetDataNeeded(1, true); }},
        {notAResultSet, [&] { result.GetDataNeeded(1); }},
        {notAResultSet, [&] { result.RetrieveData(1, nullptr, 0, -1); }},
        {notAResultSet, [&] { result.SetCursorType(DSI_FORWARD_ONLY); }},
        {notAResultSet, [&] { result.SetFetchRowsetSize(10); }},
        {"CellmarkingNotSupported", [&] { result.MarkCell(1); }},
        {"FuncNotSupported", [&] { result.BulkFetch(10, {}); }},
        {"InvalidOperation", [&] { result.GetRowCount(); }},
    };
    for (const auto& operation : operations)
    {
        EXPECT_EQ(operation.first, RaisedKey(operation.second));
    }

    // Refusing bulk fetch must leave the caller's set of columns as it was.
    std::set<uint32_t> columns{1, 2};
    EXPECT_FALSE(result.IsBulkFetchSupported(columns));
    EXPECT_EQ(2u, columns.size());
}
