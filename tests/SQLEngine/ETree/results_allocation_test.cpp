// Reading the rows of an engine query through its results touches the heap
// only when a cursor opens: a result set reuses its request row after row,
// and a coalesced query result allocates per parameter set, never per row.
#include "results_testing.h"

#include "SQLEngine/ETree/Results/ETQueryResult.h"
#include "SQLEngine/ETree/Results/ETResultSet.h"

#include "AllocationCounting.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ResultsTesting;

namespace {

class ResultsAllocationTest : public ResultsTest
{
protected:
    std::vector<std::vector<int32_t>> Rows(size_t in_count)
    {
        return std::vector<std::vector<int32_t>>(in_count, {1, 2});
    }

    AutoPtr<ETResultSet> ResultSetOver(size_t in_rows)
    {
        return AutoPtr<ETResultSet>(new ETResultSet(AEQueryOf({SQL_INTEGER, SQL_INTEGER}).Detach(), true,
                                                    TreeOver(new ScriptedRelation(2, Rows(in_rows)))));
    }

    // Both columns of every row.
    size_t ReadEveryCell(Tavro::DSI::IResult& io_result, Tavro::Support::SqlData& io_cell)
    {
        size_t rows = 0;
        while (io_result.Move(Tavro::DSI::DSI_DIR_NEXT, 0))
        {
            io_result.RetrieveData(0, &io_cell, 0, -1);
            io_result.RetrieveData(1, &io_cell, 0, -1);
            ++rows;
        }
        return rows;
    }

    // The allocations of reading a coalesced result over three sets of the
    // given number of rows, from opening to closing.
    long CoalescedReadAllocations(size_t in_rowsPerSet)
    {
        ETQueryResult result(true);
        for (uint64_t set = 1; set <= 3; ++set)
        {
            result.AddResult(ResultSetOver(in_rowsPerSet), set);
        }
        AutoPtr<Tavro::Support::SqlData> cell = IntegerCell();
        FerrowTest::AllocationProbe probe;
        result.SetCursorType(Tavro::DSI::DSI_FORWARD_ONLY);
        EXPECT_EQ(3 * in_rowsPerSet, ReadEveryCell(result, *cell));
        result.CloseCursor();
        return probe.Count();
    }
};

} // namespace

TEST_F(ResultsAllocationTest, AnOpenResultSetReadsRowsWithoutAllocating)
{
    AutoPtr<ETResultSet> resultSet = ResultSetOver(1000);
    AutoPtr<Tavro::Support::SqlData> cell = IntegerCell();
    resultSet->SetCursorType(Tavro::DSI::DSI_FORWARD_ONLY);
    FerrowTest::AllocationProbe probe;
    EXPECT_EQ(1000u, ReadEveryCell(*resultSet, *cell));
    EXPECT_EQ(0, probe.Count());
    resultSet->CloseCursor();
}

TEST_F(ResultsAllocationTest, ACoalescedResultAllocatesPerSetNotPerRow)
{
    // The first opening under a memory manager sets up what later ones reuse.
    CoalescedReadAllocations(1);
    const long few = CoalescedReadAllocations(10);
    const long many = CoalescedReadAllocations(1000);
    EXPECT_EQ(few, many);
}
