// The data-change statements over a recording driver table: the calls each
// operation makes, coalesced into one DML batch per execution or one batch
// per parameter set, the announced row counts, the recovery from a failed
// parameter set, the modified-rows protocol and the statements' node
// identities.
#include "dml_testing.h"

#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/ETree/Boolean/ETBooleanTrue.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "SQLEngine/ETree/Relational/ETTable.h"
#include "SQLEngine/ETree/Statement/DML/ETDMLStatements.h"
#include "SQLEngine/ETree/Statement/ETSetClause.h"
#include "SQLEngine/ETree/Value/ETColumnRef.h"
#include "../AEBuilder/named_relation_testing.h"
#include "ProbeValue.h"
#include "etree_testing.h"

#include "DSI/DSIDriverSingleton.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

using namespace DMLTesting;
using ETreeTesting::ProbeValue;
using ETreeTesting::RaisesInternal;
using ETreeTesting::TestCell;
using Log = std::vector<std::string>;

namespace {

// Four columns leave some unnamed by a statement, which shows whether they are defaulted (INSERT,
// upsert) or left alone (UPDATE).
const std::vector<ColumnSpec> FOUR_INTEGERS = {
    {"a", SQL_INTEGER}, {"b", SQL_INTEGER}, {"c", SQL_INTEGER}, {"d", SQL_INTEGER}};
const std::vector<ColumnSpec> TWO_INTEGERS = {{"a", SQL_INTEGER}, {"b", SQL_INTEGER}};

// Each inner list is one row of INTEGER cells. This form has no way to give a NULL.
std::vector<FakeRelation::Row> IntegerRows(const std::vector<std::vector<int32_t>>& in_rows)
{
    std::vector<FakeRelation::Row> rows;
    for (const std::vector<int32_t>& values : in_rows)
    {
        FakeRelation::Row row;
        for (const int32_t value : values)
        {
            row.push_back(TestCell::Int32(value));
        }
        rows.push_back(row);
    }
    return rows;
}

// The log with one line per call, "|"-joined, for compact expectations.
std::string Joined(const Log& in_log)
{
    std::string joined;
    for (const std::string& line : in_log)
    {
        // The separator goes in front of each line but the first, so there is none at the end and
        // an empty log gives an empty string. {"Open", "Finish"} becomes "Open|Finish".
        joined += (joined.empty() ? "" : "|") + line;
    }
    return joined;
}

// Builds statements over a recording table and keeps plain pointers to the parts they own. Those
// pointers are valid while the statement lives. The log belongs to the fixture, so it can still be
// read after the statement is gone, and tests destroy the statement in an inner scope to see
// "destroyed" as well.
class DMLStatementTest : public DDLTest
{
protected:
    // A recording table of the columns and rows, owned by the node made.
    AutoPtr<ETTable> Table(const std::vector<ColumnSpec>& in_columns, size_t in_rowCount = 0)
    {
        // Each call replaces m_table, so it points to the table made last. A test that changes the
        // table's behaviour has to do so after building the statement's parameters.
        m_table = new RecordingTable(m_log, in_columns, in_rowCount);
        return AutoPtr<ETTable>(new ETTable(SharedPtr<DSIExtResultSet>(m_table), false));
    }

    // The parameters of an INSERT into in_columns from the source; the
    // source's relation is kept for the test.
    ETDoInsert::Params Insert(const std::vector<ColumnSpec>& in_columns, AutoPtr<QueryRelation> in_source,
                              const std::vector<uint16_t>& in_listed = {})
    {
        ETDoInsert::Params params;
        // The table has to exist before the column list is built, since each column reference
        // below points to it.
        params.m_table = Table(in_columns);
        params.m_tableColumns = ColumnsOf(in_columns);
        // With nothing listed, m_insertColumns stays unset, and the source's columns go to the
        // table's columns by position.
        if (!in_listed.empty())
        {
            params.m_insertColumns.Attach(new ETValueList());
            for (const uint16_t column : in_listed)
            {
                params.m_insertColumns->AppendNode(
                    SharedPtr<ETValueExpr>(new ETColumnRef(params.m_table.Get(), column, false)));
            }
        }
        // Kept before Detach gives up ownership, so that a test can make the source fail or check
        // whether it is closed.
        m_source = in_source.Get();
        params.m_source = AutoPtr<ETRelationalExpr>(in_source.Detach());
        params.m_memoryManager = KeptBudget();
        params.m_isCanceled = &m_isCanceled;
        return params;
    }

    ETDoSearchedDelete::Params Delete(size_t in_rowCount, AutoPtr<ETBooleanExpr> in_condition)
    {
        ETDoSearchedDelete::Params params;
        params.m_target = AutoPtr<ETUpdatableRelationalExpr>(Table(FOUR_INTEGERS, in_rowCount).Detach());
        // Passed on as given, including a null condition, which the test of missing parts relies
        // on.
        params.m_condition = std::move(in_condition);
        params.m_memoryManager = KeptBudget();
        return params;
    }

    // SET column = value for each pair, the values delivered by probes.
    ETDoSearchedUpdate::Params Update(size_t in_rowCount, AutoPtr<ETBooleanExpr> in_condition,
                                      const std::vector<std::pair<uint16_t, int32_t>>& in_sets, bool in_isUpsert)
    {
        ETDoSearchedUpdate::Params params;
        params.m_target = AutoPtr<ETUpdatableRelationalExpr>(Table(FOUR_INTEGERS, in_rowCount).Detach());
        params.m_tableColumns = ColumnsOf(FOUR_INTEGERS);
        // An empty in_sets still gives a list, though an empty one. A missing list has to be made
        // by the test itself.
        params.m_setClauses.Attach(new ETSetClauseList());
        for (const auto& set : in_sets)
        {
            // One scripted value per clause serves every matching row: the update test below sees
            // 7 and 8 written into both of its rows.
            params.m_setClauses->AppendNode(SharedPtr<ETSetClause>(
                new ETSetClause(set.first, SharedPtr<ETValueExpr>(new ProbeValue({TestCell::Int32(set.second)})))));
        }
        params.m_condition = std::move(in_condition);
        params.m_memoryManager = KeptBudget();
        params.m_isUpsert = in_isUpsert;
        return params;
    }

    AutoPtr<ETBooleanExpr> Condition(std::vector<ETBoolean> in_script)
    {
        // The script holds one answer per evaluation, so {TRUE, UNKNOWN, FALSE} over three rows
        // selects the first. The pointer is kept for the count of evaluations.
        m_condition = new ScriptedCondition(m_log, std::move(in_script));
        return AutoPtr<ETBooleanExpr>(m_condition);
    }

    // Keeps a pointer to the budget now owned by the statement, so that a test can ask what is
    // still reserved after a failure.
    AutoPtr<ETMemoryManager> KeptBudget()
    {
        AutoPtr<ETMemoryManager> budget = Budget();
        m_budget = budget.Get();
        return budget;
    }

    // Runs in_sets parameter sets of a row-count statement.
    void Run(ETRowCountStatement& io_statement, uint64_t in_sets)
    {
        // The number announced here has to match the number of sets run below, because a coalesced
        // batch announces its row count from it.
        io_statement.BeginExecution(in_sets);
        for (uint64_t set = 0; set < in_sets; ++set)
        {
            io_statement.ExecuteCurrentParamSet();
        }
        io_statement.EndExecution();
    }

    // Runs in_sets parameter sets of a modified-rows statement: the batch
    // numbers of the results of each set, then of EndExecution.
    std::vector<int> Run(ETModifiedRowsStatement& io_statement, uint64_t in_sets)
    {
        // Gives in_sets + 1 numbers, where 0 stands for no result. Two sets with a batch each give
        // {1, 2, 0}, while two coalesced sets give {0, 0, 1}, since their shared batch ends with
        // EndExecution.
        std::vector<int> batches;
        io_statement.BeginExecution(in_sets);
        for (uint64_t set = 0; set < in_sets; ++set)
        {
            batches.push_back(BatchOf(io_statement.ExecuteCurrentParamSet()));
        }
        batches.push_back(BatchOf(io_statement.EndExecution()));
        return batches;
    }

    Log m_log;
    RecordingTable* m_table = nullptr;
    QueryRelation* m_source = nullptr;
    ScriptedCondition* m_condition = nullptr;
    ETMemoryManager* m_budget = nullptr;
    std::atomic<bool> m_isCanceled{false};
};

// One INSERT call sequence: the table, its source and the listed columns;
// the log of one coalesced set and of two uncoalesced ones with the
// returned column 0.
struct InsertCase
{
    const char* m_name;
    std::vector<ColumnSpec> m_table;
    // The table column for each source column, in source order: {3, 1} sends source column 0 to
    // table column 3 and source column 1 to table column 1. Empty means by position.
    std::vector<uint16_t> m_listed;
    // The source column standing for DEFAULT; none by default.
    uint16_t m_defaultColumn;
    // The calls for all source rows of one set, without the start and finish of the batch, so the
    // same text serves one set or two.
    std::string m_rowCalls;
};

TEST_F(DMLStatementTest, InsertWritesEverySourceRowIntoItsColumnsAndDefaultsTheOthers)
{
    // The writes follow the table's column order, not the list's. With {3, 1} and the source row
    // (10, 20), column 1 is written first with 20 and column 3 later with 10, while the unlisted
    // columns 0 and 2 get their default in between.
    const std::vector<InsertCase> cases = {
        {"listing columns 3 and 1",
         FOUR_INTEGERS,
         {3, 1},
         UINT16_MAX,
         "Append|W0=DEFAULT|W1@0=20|W2=DEFAULT|W3@0=10|FinishRow|Append|W0=DEFAULT|W1@0=21|W2=DEFAULT|W3@0=11|"
         "FinishRow"},
        {"without a list",
         TWO_INTEGERS,
         {},
         UINT16_MAX,
         "Append|W0@0=10|W1@0=20|FinishRow|Append|W0@0=11|W1@0=21|FinishRow"},
        {"of a DEFAULT value",
         TWO_INTEGERS,
         {},
         1,
         "Append|W0@0=10|W1=DEFAULT|FinishRow|Append|W0@0=11|W1=DEFAULT|FinishRow"},
    };
    for (const InsertCase& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        // A statement takes over its source, so each of the two statements per case needs a new
        // one.
        auto source = [&] {
            return AutoPtr<QueryRelation>(
                new DefaultingRelation(TWO_INTEGERS, IntegerRows({{10, 20}, {11, 21}}), c.m_defaultColumn));
        };
        m_log.clear();
        {
            ETInsert insert(Insert(c.m_table, source(), c.m_listed));
            Run(insert, 1);
            uint64_t count = 0;
            EXPECT_TRUE(insert.GetRowCount(count));
            EXPECT_EQ(2u, count);
        }
        // In a Start entry the first number is the operation (0 insert, 1 update, 2 delete, 3
        // upsert), then come the announced rows, or ? when unknown, and the returned columns. Two
        // source rows and one set give 2.
        EXPECT_EQ("Open|Start(0,2,[])|" + c.m_rowCalls + "|Finish|Close|destroyed", Joined(m_log));

        m_log.clear();
        {
            ETDoInsert::Params params = Insert(c.m_table, source(), c.m_listed);
            // Without coalescing, each set has a batch of its own and hands back its result at
            // once, leaving nothing for EndExecution. The table is still opened and closed just
            // once around both batches.
            params.m_isCoalesced = false;
            params.m_requestedColumns = {0};
            ETInsertModifiedRows insert(std::move(params));
            EXPECT_EQ((std::vector<int>{1, 2, 0}), Run(insert, 2));
            EXPECT_EQ(std::vector<uint16_t>{0}, insert.GetReturnedColumns());
        }
        EXPECT_EQ("Open|Start(0,2,[0])|" + c.m_rowCalls + "|Finish|Start(0,2,[0])|" + c.m_rowCalls +
                      "|Finish|Close|destroyed",
                  Joined(m_log));
    }
}

TEST_F(DMLStatementTest, ACoalescedInsertAnnouncesTheSourceRowsTimesTheSetsOrUnknown)
{
    struct Case
    {
        const char* m_name;
        bool m_isKnown;
        uint64_t m_sets;
        std::string m_start;
    };
    // Two rows times three sets give 6. In the last case 2 times 2^63 is 2^64, which would wrap to
    // 0 in 64 bits, so the count is announced as unknown instead of as a wrong number.
    const std::vector<Case> cases = {
        {"two rows, three sets", true, 3, "Start(0,6,[])"},
        {"a source of unknown size", false, 3, "Start(0,?,[])"},
        {"a product that overflows", true, UINT64_MAX / 2 + 1, "Start(0,?,[])"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        m_log.clear();
        ETInsert insert(Insert(TWO_INTEGERS,
                               AutoPtr<QueryRelation>(new QueryRelation(TWO_INTEGERS, IntegerRows({{1, 2}, {3, 4}})))));
        // Changed after the statement is built and still effective, so the source is asked for its
        // size at BeginExecution and not in the constructor.
        m_source->m_isRowCountKnown = c.m_isKnown;
        insert.BeginExecution(c.m_sets);
        // No set is run: the batch starts within BeginExecution and its Start is the last entry.
        // An empty log has to stop the test here, since back() on it would be undefined.
        ASSERT_FALSE(m_log.empty());
        EXPECT_EQ(c.m_start, m_log.back());
    }
}

TEST_F(DMLStatementTest, InsertDefaultsWritesOneRowOfDefaultsPerSet)
{
    {
        ETDoInsertDefaults::Params params;
        params.m_table = Table(TWO_INTEGERS);
        ETInsertDefaults insert(std::move(params));
        Run(insert, 2);
        uint64_t count = 0;
        EXPECT_TRUE(insert.GetRowCount(count));
        // Two sets were run and two rows appended, yet the count is 1: it answers for the last set
        // and is not summed over the execution. The announced 2 in the log below covers both sets.
        EXPECT_EQ(1u, count);
        EXPECT_EQ(1u, insert.GetChildCount());
    }
    EXPECT_EQ("Open|Start(0,2,[])|Append|W0=DEFAULT|W1=DEFAULT|FinishRow|Append|W0=DEFAULT|W1=DEFAULT|FinishRow|"
              "Finish|Close|destroyed",
              Joined(m_log));

    m_log.clear();
    {
        ETDoInsertDefaults::Params params;
        params.m_table = Table(TWO_INTEGERS);
        // With a batch per set, the announcement covers one set's single row, hence 1 where the
        // coalesced form with two sets announces 2.
        params.m_isCoalesced = false;
        params.m_requestedColumns = {1};
        ETInsertDefaultsModifiedRows insert(std::move(params));
        EXPECT_EQ((std::vector<int>{1, 0}), Run(insert, 1));
    }
    EXPECT_EQ("Open|Start(0,1,[1])|Append|W0=DEFAULT|W1=DEFAULT|FinishRow|Finish|Close|destroyed", Joined(m_log));
}

TEST_F(DMLStatementTest, DeleteRemovesTheRowsWhoseConditionIsTrue)
{
    {
        // The constant-true condition is never evaluated, nor opened.
        ETSearchedDelete remove(Delete(3, AutoPtr<ETBooleanExpr>(new ETBooleanTrue())));
        Run(remove, 1);
        uint64_t count = 0;
        EXPECT_TRUE(remove.GetRowCount(count));
        EXPECT_EQ(3u, count);
    }
    // The number of matching rows is not known before the scan, so ? is announced. The Reset
    // rewinds the target before the set's scan.
    EXPECT_EQ("Open|Start(2,?,[])|Reset|Delete|Delete|Delete|Finish|Close|destroyed", Joined(m_log));

    m_log.clear();
    {
        // UNKNOWN is treated like FALSE, as in a SQL WHERE clause. All three rows are evaluated
        // and one is deleted.
        ETSearchedDelete remove(Delete(3, Condition({ET_TRUE, ET_UNKNOWN, ET_FALSE})));
        Run(remove, 1);
        EXPECT_EQ(3u, m_condition->m_evaluations);
        uint64_t count = 0;
        EXPECT_TRUE(remove.GetRowCount(count));
        EXPECT_EQ(1u, count);
    }
    // The condition is opened and closed within the batch, around the scan of one set.
    EXPECT_EQ("Open|Start(2,?,[])|Reset|CondOpen|Delete|CondClose|Finish|Close|destroyed", Joined(m_log));
}

TEST_F(DMLStatementTest, ADeleteMatchingNothingCountsZero)
{
    ETSearchedDelete remove(Delete(2, Condition({ET_FALSE})));
    Run(remove, 1);
    // Starts at a value that cannot be right, so the 0 below must have been written by the
    // statement and is not a leftover.
    uint64_t count = 99;
    EXPECT_TRUE(remove.GetRowCount(count));
    EXPECT_EQ(0u, count);
}

TEST_F(DMLStatementTest, UpdateWritesTheSetClausesIntoEveryMatchingRow)
{
    {
        // The clauses are written in the order given, column 2 before column 0, and not in table
        // order. Columns 1 and 3 are left untouched and get no default, unlike in an INSERT. The
        // row answered UNKNOWN is skipped.
        ETSearchedUpdate update(Update(3, Condition({ET_TRUE, ET_UNKNOWN, ET_TRUE}), {{2, 7}, {0, 8}}, false));
        Run(update, 1);
        uint64_t count = 0;
        EXPECT_TRUE(update.GetRowCount(count));
        EXPECT_EQ(2u, count);
        // The table, the set clauses and the condition.
        EXPECT_EQ(3u, update.GetChildCount());
    }
    EXPECT_EQ("Open|Start(1,?,[])|Reset|CondOpen|StartRow|W2@0=7|W0@0=8|FinishRow|StartRow|W2@0=7|W0@0=8|FinishRow|"
              "CondClose|Finish|Close|destroyed",
              Joined(m_log));
}

TEST_F(DMLStatementTest, AnUpsertMatchingNoRowAppendsTheSetValuesAndDefaultsTheOtherColumns)
{
    for (const bool isCoalesced : {true, false})
    {
        SCOPED_TRACE(isCoalesced ? "coalesced" : "per set");
        m_log.clear();
        {
            // Both rows answer FALSE, so the scan ends without a match and the statement turns to
            // appending a row.
            ETDoSearchedUpdate::Params params = Update(2, Condition({ET_FALSE}), {{2, 7}}, true);
            params.m_isCoalesced = isCoalesced;
            params.m_requestedColumns = {2};
            ETSearchedUpdateModifiedRows upsert(std::move(params));
            // Coalesced, the batch's result comes from EndExecution, hence {0, 1}. With a batch
            // per set it comes with the set itself, hence {1, 0}.
            EXPECT_EQ(isCoalesced ? (std::vector<int>{0, 1}) : (std::vector<int>{1, 0}), Run(upsert, 1));
        }
        // A batch of its own starts once the target is rewound.
        const std::string start = isCoalesced ? "Start(3,?,[2])|Reset" : "Reset|Start(3,?,[2])";
        // The row is appended after the scan is over and the condition closed. The set column 2 is
        // written first, and the remaining columns get their defaults after it.
        EXPECT_EQ("Open|" + start +
                      "|CondOpen|CondClose|Append|W2@0=7|W0=DEFAULT|W1=DEFAULT|W3=DEFAULT|FinishRow|Finish|Close|"
                      "destroyed",
                  Joined(m_log));
    }
    // With no rows in the target the condition has nothing to answer for, so even ET_TRUE leads to
    // an append. The appended row counts as 1.
    ETSearchedUpdate upsert(Update(0, Condition({ET_TRUE}), {{1, 5}}, true));
    Run(upsert, 1);
    uint64_t count = 0;
    EXPECT_TRUE(upsert.GetRowCount(count));
    EXPECT_EQ(1u, count);
}

TEST_F(DMLStatementTest, TruncatedWritesRaiseRightDataTruncationWithTheOperationsRowAndColumn)
{
    {
        ETInsert insert(Insert(FOUR_INTEGERS,
                               AutoPtr<QueryRelation>(new QueryRelation(TWO_INTEGERS, IntegerRows({{1, 2}}))), {3, 1}));
        // Has to follow the making of the parameters, since that is what creates the table m_table
        // points to.
        m_table->m_truncatedColumn = 1;
        insert.BeginExecution(1);
        const auto raised = FerrowTest::Raised([&] { insert.ExecuteCurrentParamSet(); });
        ASSERT_TRUE(raised);
        EXPECT_EQ("RightDataTruncation", raised->GetMessageKeyOrText().GetAsUTF8());
        EXPECT_EQ(-1, raised->GetRowNumber());
        // Counted from 1. Table column 1 is the second column and also the second of the list {3,
        // 1}, so both ways of counting give 2 here.
        EXPECT_EQ(2, raised->GetColumnNumber());
    }
    {
        ETDoInsertDefaults::Params params;
        params.m_table = Table(FOUR_INTEGERS);
        ETInsertDefaults insert(std::move(params));
        m_table->m_truncatedColumn = 2;
        insert.BeginExecution(1);
        const auto raised = FerrowTest::Raised([&] { insert.ExecuteCurrentParamSet(); });
        ASSERT_TRUE(raised);
        EXPECT_EQ("RightDataTruncation", raised->GetMessageKeyOrText().GetAsUTF8());
        EXPECT_EQ(-1, raised->GetRowNumber());
        // No list is involved, so this is the table's column counted from 1: index 2 becomes 3.
        EXPECT_EQ(3, raised->GetColumnNumber());
    }
    {
        ETSearchedUpdate update(Update(1, Condition({ET_TRUE}), {{0, 1}, {3, 2}}, false));
        m_table->m_truncatedColumn = 3;
        update.BeginExecution(1);
        const auto raised = FerrowTest::Raised([&] { update.ExecuteCurrentParamSet(); });
        ASSERT_TRUE(raised);
        EXPECT_EQ("RightDataTruncation", raised->GetMessageKeyOrText().GetAsUTF8());
        // An update reports -2 as its row where the two inserts report -1, so the row number tells
        // the operations apart.
        EXPECT_EQ(-2, raised->GetRowNumber());
        // The place of the clause, not the column: table column 3 is set by the second clause.
        // Counting table columns would give 4.
        EXPECT_EQ(2, raised->GetColumnNumber());
    }
}

// The driver's chunk size is process-wide; this program alone sets it.
TEST_F(DMLStatementTest, LongValuesReachTheTableInPiecesOfTheDriversChunkSize)
{
    const std::vector<ColumnSpec> longText = {{"t", SQL_LONGVARCHAR, 100}};
    // Saved because the setting outlives this test and would change how later tests see long
    // values written.
    const int32_t savedChunk = Tavro::DSI::DSIDriverSingleton::m_maxRetrieveDataChunkSize;
    struct Case
    {
        int32_t m_chunk;
        std::string m_writes;
    };
    // Ten characters in pieces of 4 give the offsets 0, 4 and 8, with 2 characters left for the
    // last piece. A chunk size of 0 does not split: the value goes out as a single piece.
    const std::vector<Case> cases = {
        {4, "W0@0=abcd|W0@4=efgh|W0@8=ij"},
        {0, "W0@0=abcdefghij"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_chunk);
        Tavro::DSI::DSIDriverSingleton::m_maxRetrieveDataChunkSize = c.m_chunk;
        m_log.clear();
        {
            ETInsert insert(Insert(
                longText, AutoPtr<QueryRelation>(new QueryRelation(longText, {{TestCell::Text("abcdefghij")}}))));
            Run(insert, 1);
        }
        EXPECT_EQ("Open|Start(0,1,[])|Append|" + c.m_writes + "|FinishRow|Finish|Close|destroyed", Joined(m_log));

        m_log.clear();
        {
            // Built by hand because the Update helper is tied to the four INTEGER columns. The
            // UPDATE has to cut the value into the same pieces as the INSERT above.
            ETDoSearchedUpdate::Params params;
            params.m_target = AutoPtr<ETUpdatableRelationalExpr>(Table(longText, 1).Detach());
            params.m_tableColumns = ColumnsOf(longText);
            params.m_setClauses.Attach(new ETSetClauseList());
            params.m_setClauses->AppendNode(SharedPtr<ETSetClause>(
                new ETSetClause(0, SharedPtr<ETValueExpr>(new ProbeValue({TestCell::Text("abcdefghij")})))));
            params.m_condition.Attach(new ETBooleanTrue());
            params.m_memoryManager = KeptBudget();
            ETSearchedUpdate update(std::move(params));
            Run(update, 1);
        }
        EXPECT_EQ("Open|Start(1,?,[])|Reset|StartRow|" + c.m_writes + "|FinishRow|Finish|Close|destroyed",
                  Joined(m_log));
    }
    Tavro::DSI::DSIDriverSingleton::m_maxRetrieveDataChunkSize = savedChunk;
}

// A source failing at its second row in set k of three: the set's batch is
// finished and its result dropped, the statement ended and begun again for
// the sets left, the source closed, the budget freed and the table open
// until the end.
TEST_F(DMLStatementTest, AFailedSetClosesWhatItOpenedAndTheRemainingSetsRunInAFreshExecution)
{
    struct Case
    {
        const char* m_name;
        bool m_isCoalesced;
        // Counted from 1, so 3 means that no set is left after the failure.
        int m_failingSet;
        std::string m_log;
        // The batch numbers of the sets that succeeded, followed by that of EndExecution. The
        // failed set adds no entry.
        std::vector<int> m_results;
    };
    // What the failing set still writes: its first row is complete before the source fails at the
    // second.
    const std::string row = "Append|W0@0=1|W1@0=2|FinishRow";
    const std::string rows = row + "|Append|W0@0=3|W1@0=4|FinishRow";
    // In the first case 6 rows are announced and set 2 fails after one. Batch 1 is finished and
    // the table closed, then opened again with 2 rows announced for the set left, so the end
    // returns batch 2. If set 3 fails, nothing remains to begin again and the end returns 0. With
    // a batch per set, just the failing set's own result is lost: {1, 3, 0}.
    const std::vector<Case> cases = {
        {"coalesced, set 2 of 3",
         true,
         2,
         "Open|Start(0,6,[0])|" + rows + "|" + row + "|Finish|Close|Open|Start(0,2,[0])|" + rows + "|Finish|Close",
         {0, 0, 2}},
        {"coalesced, set 3 of 3",
         true,
         3,
         "Open|Start(0,6,[0])|" + rows + "|" + rows + "|" + row + "|Finish|Close",
         {0, 0, 0}},
        {"per set, set 2 of 3",
         false,
         2,
         "Open|Start(0,2,[0])|" + rows + "|Finish|Start(0,2,[0])|" + row + "|Finish|Close|Open|Start(0,2,[0])|" + rows +
             "|Finish|Close",
         {1, 3, 0}},
        {"per set, set 3 of 3",
         false,
         3,
         "Open|Start(0,2,[0])|" + rows + "|Finish|Start(0,2,[0])|" + rows + "|Finish|Start(0,2,[0])|" + row +
             "|Finish|Close",
         {1, 2, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        m_log.clear();
        ETDoInsert::Params params = Insert(
            TWO_INTEGERS, AutoPtr<QueryRelation>(new QueryRelation(TWO_INTEGERS, IntegerRows({{1, 2}, {3, 4}}))));
        params.m_isCoalesced = c.m_isCoalesced;
        params.m_requestedColumns = {0};
        ETInsertModifiedRows insert(std::move(params));
        std::vector<int> results;
        insert.BeginExecution(3);
        for (int set = 1; set <= 3; ++set)
        {
            if (set == c.m_failingSet)
            {
                // Rows are counted from 0 here, so 1 means the second row.
                m_source->m_failAtRow = 1;
                EXPECT_EQ("DivisionByZero", FerrowTest::RaisedKey([&] { insert.ExecuteCurrentParamSet(); }));
                // Switched off again so that the sets after this one can read the whole source.
                m_source->m_failAtRow = UINT64_MAX;
                EXPECT_FALSE(m_source->IsOpen());
                EXPECT_EQ(0u, Reserved(*m_budget));
                // The failed set counts as used up. After a failure in set 2 of 3 one set remains,
                // not two.
                EXPECT_EQ(static_cast<uint64_t>(3 - set), insert.GetRemainingParamSets());
                continue;
            }
            results.push_back(BatchOf(insert.ExecuteCurrentParamSet()));
        }
        results.push_back(BatchOf(insert.EndExecution()));
        EXPECT_EQ(c.m_results, results);
        EXPECT_EQ(c.m_log, Joined(m_log));
    }
}

TEST_F(DMLStatementTest, TheModifiedRowsProtocolRefusesSetsBeyondTheAnnouncedAndZeroSets)
{
    ETDoInsert::Params params =
        Insert(TWO_INTEGERS, AutoPtr<QueryRelation>(new QueryRelation(TWO_INTEGERS, IntegerRows({{1, 2}}))));
    params.m_isCoalesced = false;
    params.m_requestedColumns = {1};
    ETInsertModifiedRows insert(std::move(params));
    const char* const source = "ETree/Statement/ETModifiedRowsStatement";
    // No execution has begun yet, so there is no announced set to run.
    EXPECT_TRUE(
        RaisesInternal("InvalidOperation", "ExecuteCurrentParamSet", source, [&] { insert.ExecuteCurrentParamSet(); }));
    EXPECT_TRUE(RaisesInternal("InvalidArgument", "", source, [&] { insert.BeginExecution(0); }));
    // The refused BeginExecution(0) leaves the statement able to begin properly.
    insert.BeginExecution(3);
    for (int set = 1; set <= 3; ++set)
    {
        EXPECT_EQ(set, BatchOf(insert.ExecuteCurrentParamSet()));
    }
    // Three sets were announced and used. A fourth is refused even though the execution has not
    // been ended.
    EXPECT_TRUE(
        RaisesInternal("InvalidOperation", "ExecuteCurrentParamSet", source, [&] { insert.ExecuteCurrentParamSet(); }));
    EXPECT_EQ(0, BatchOf(insert.EndExecution()));
    // Ending twice is allowed, and the second call has no result to give either.
    EXPECT_EQ(0, BatchOf(insert.EndExecution()));
}

// When beginning again after a failed set fails too, the set's own error is
// the one raised; the re-begin's comes with the next set, which is consumed,
// and the set after it runs.
TEST_F(DMLStatementTest, AFailedReBeginKeepsTheSetsOwnError)
{
    ETDoInsert::Params params =
        Insert(TWO_INTEGERS, AutoPtr<QueryRelation>(new QueryRelation(TWO_INTEGERS, IntegerRows({{1, 2}}))));
    params.m_isCoalesced = false;
    params.m_requestedColumns = {1};
    ETInsertModifiedRows insert(std::move(params));
    insert.BeginExecution(3);
    // Row 0 makes the set fail before anything is written.
    m_source->m_failAtRow = 0;
    // The table is already open from BeginExecution, so this takes effect when the statement opens
    // it again after the failed set.
    m_table->m_failOpen = true;
    EXPECT_EQ("DivisionByZero", FerrowTest::RaisedKey([&] { insert.ExecuteCurrentParamSet(); }));
    EXPECT_EQ(2u, insert.GetRemainingParamSets());
    m_source->m_failAtRow = UINT64_MAX;
    // Opening would work again from here on, and still the next set raises an error. It is the one
    // remembered from the failed attempt to begin again, not the outcome of a new attempt.
    m_table->m_failOpen = false;
    EXPECT_EQ("ArithmeticOverflowError", FerrowTest::RaisedKey([&] { insert.ExecuteCurrentParamSet(); }));
    EXPECT_EQ(1u, insert.GetRemainingParamSets());
    // Beginning anew works this time and the set yields a batch. Its number is left open, and the
    // test asks just that there is one.
    EXPECT_NE(0, BatchOf(insert.ExecuteCurrentParamSet()));
    EXPECT_EQ(0u, insert.GetRemainingParamSets());
}

TEST_F(DMLStatementTest, DestroyingAStatementMidExecutionFinishesTheBatchAndClosesTheTable)
{
    {
        ETInsert insert(
            Insert(TWO_INTEGERS, AutoPtr<QueryRelation>(new QueryRelation(TWO_INTEGERS, IntegerRows({{1, 2}})))));
        // Two sets are announced and one is run, with no EndExecution. The Finish and Close in the
        // log therefore come from the destructor, which has to release the table in the same order
        // as a regular end.
        insert.BeginExecution(2);
        insert.ExecuteCurrentParamSet();
    }
    EXPECT_EQ("Open|Start(0,2,[])|Append|W0@0=1|W1@0=2|FinishRow|Finish|Close|destroyed", Joined(m_log));
}

class NamingVisitor : public ETNodeVisitor
{
public:
// Makes one override per statement that records the name of the visit method. The list supplies
// more arguments than the two used here, cls and visit, so the macro has to accept them all.
#define ET_NAME_VISIT(cls, wrapper, operation, nodeType, visit, parts) \
    void visit(cls*) override                                          \
    {                                                                  \
        m_visit = #visit;                                              \
    }
    // Covers whatever statements the list holds, so a statement added there gets its override
    // without a change in this class.
    ET_DML_STATEMENT_LIST(ET_NAME_VISIT)
#undef ET_NAME_VISIT
    void VisitTable(ETTable*) override
    {
        m_visit = "VisitTable";
    }
    void DefaultVisit(ETNode*) override
    {
        // Recorded when a node does not go to a visit method of its own, so a wrong dispatch shows
        // up as this name in the comparison.
        m_visit = "DefaultVisit";
    }

    std::string m_visit;
};

TEST_F(DMLStatementTest, EveryStatementNamesItsNodeTypeLogStringAndVisit)
{
    auto insert = [&] {
        return Insert(TWO_INTEGERS, AutoPtr<QueryRelation>(new QueryRelation(TWO_INTEGERS, {})), {0});
    };
    auto defaults = [&] {
        ETDoInsertDefaults::Params params;
        params.m_table = Table(TWO_INTEGERS);
        return params;
    };
    auto remove = [&] { return Delete(0, AutoPtr<ETBooleanExpr>(new ETBooleanTrue())); };
    auto update = [&] { return Update(0, AutoPtr<ETBooleanExpr>(new ETBooleanTrue()), {{0, 1}}, false); };
    // Compared by index with the expected list below, so both have to keep the same order.
    AutoPtr<ETNode> nodes[] = {
        AutoPtr<ETNode>(new ETInsert(insert())),
        AutoPtr<ETNode>(new ETInsertModifiedRows(insert())),
        AutoPtr<ETNode>(new ETInsertDefaults(defaults())),
        AutoPtr<ETNode>(new ETInsertDefaultsModifiedRows(defaults())),
        AutoPtr<ETNode>(new ETSearchedDelete(remove())),
        AutoPtr<ETNode>(new ETSearchedDeleteModifiedRows(remove())),
        AutoPtr<ETNode>(new ETSearchedUpdate(update())),
        AutoPtr<ETNode>(new ETSearchedUpdateModifiedRows(update())),
    };
    // The numbers pin the values of the node type enumeration: inserting an enumerator before
    // these would shift them and fail here. The last field is the number of children, from the
    // lone table of the defaults form to three for INSERT and UPDATE.
    const std::vector<std::tuple<int, std::string, std::string, size_t>> expected = {
        {84, "ETInsert", "VisitInsert", 3},
        {85, "ETInsertModifiedRows", "VisitInsertModifiedRows", 3},
        {86, "ETInsertDefaults", "VisitInsertDefaults", 1},
        {87, "ETInsertDefaultsModifiedRows", "VisitInsertDefaultsModifiedRows", 1},
        {90, "ETSearchedDelete", "VisitSearchedDelete", 2},
        {91, "ETSearchedDeleteModifiedRows", "VisitSearchedDeleteModifiedRows", 2},
        {92, "ETSearchedUpdate", "VisitSearchedUpdate", 3},
        {93, "ETSearchedUpdateModifiedRows", "VisitSearchedUpdateModifiedRows", 3},
    };
    for (size_t i = 0; i < expected.size(); ++i)
    {
        ETNode& node = *nodes[i];
        SCOPED_TRACE(std::get<1>(expected[i]));
        EXPECT_EQ(std::get<0>(expected[i]), static_cast<int>(node.GetNodeType()));
        EXPECT_EQ(std::get<1>(expected[i]), node.GetLogString().GetAsUTF8());
        NamingVisitor visitor;
        node.AcceptVisitor(&visitor);
        EXPECT_EQ(std::get<2>(expected[i]), visitor.m_visit);
        EXPECT_EQ(std::get<3>(expected[i]), node.GetChildCount());
        // Index 9 lies beyond the children of all eight statements, the largest having three.
        EXPECT_TRUE(RaisesInternal("InvalidArgument", "", ".*", [&] { node.GetChild(9); }));
    }
    // The table is the first child, and describes itself by its name.
    ETNode* const table = nodes[0]->GetChild(0);
    EXPECT_EQ("ETTable: ..T", table->GetLogString().GetAsUTF8());
    NamingVisitor visitor;
    table->AcceptVisitor(&visitor);
    EXPECT_EQ("VisitTable", visitor.m_visit);
}

// The statements made from their parts: a modified-rows statement requests
// the table indices of its returned-column list, in list order, and
// coalesces as asked; a row-count statement always coalesces.
TEST_F(DMLStatementTest, StatementsMadeFromTheirPartsTakeTheReturnedColumnsFromTheList)
{
    AEBuilderTesting::TestTable target("T", {"a", "b"});
    Tavro::SQLEngine::AEValueList returned;
    // The reverse of the table's order, so a result sorted by index would be noticed.
    for (const uint16_t column : {1, 0})
    {
        returned.AddNode(SharedPtr<Tavro::SQLEngine::AEValueExpr>(new Tavro::SQLEngine::AEColumn(&target, column)));
    }
    {
        // The parameters merely hold the parts here: they are moved one by one into the
        // constructor that takes them separately. What decides coalescing and the returned columns
        // are that constructor's last two arguments.
        ETDoInsert::Params params =
            Insert(TWO_INTEGERS, AutoPtr<QueryRelation>(new QueryRelation(TWO_INTEGERS, IntegerRows({{1, 2}}))));
        ETInsertModifiedRows insert(std::move(params.m_table), std::move(params.m_tableColumns),
                                    std::move(params.m_insertColumns), std::move(params.m_source),
                                    std::move(params.m_memoryManager), m_isCanceled, returned, true);
        EXPECT_EQ((std::vector<uint16_t>{1, 0}), insert.GetReturnedColumns());
        EXPECT_TRUE(insert.IsCoalescingParameterSets());
        EXPECT_EQ((std::vector<int>{0, 0, 1}), Run(insert, 2));
    }
    // The first 22 characters reach just past the closing bracket of the Start entry. The row
    // calls after it are checked by other tests.
    EXPECT_EQ("Open|Start(0,2,[1,0])|", Joined(m_log).substr(0, 22));

    m_log.clear();
    {
        ETDoSearchedUpdate::Params params = Update(0, AutoPtr<ETBooleanExpr>(new ETBooleanTrue()), {{1, 4}}, false);
        // The last argument asks for an upsert and counts here, not the false given to Update
        // above: the log shows operation 3, and the empty target leads to an append.
        ETSearchedUpdate upsert(std::move(params.m_target), std::move(params.m_tableColumns),
                                std::move(params.m_setClauses), std::move(params.m_condition),
                                std::move(params.m_memoryManager), true);
        Run(upsert, 1);
    }
    EXPECT_EQ(
        "Open|Start(3,?,[])|Reset|Append|W1@0=4|W0=DEFAULT|W2=DEFAULT|W3=DEFAULT|FinishRow|Finish|Close|destroyed",
        Joined(m_log));

    m_log.clear();
    {
        ETDoSearchedDelete::Params params = Delete(1, AutoPtr<ETBooleanExpr>(new ETBooleanTrue()));
        // The final false gives each set a batch of its own, hence a result with the set and none
        // at the end.
        ETSearchedDeleteModifiedRows remove(std::move(params.m_target), std::move(params.m_condition),
                                            std::move(params.m_memoryManager), returned, false);
        EXPECT_EQ((std::vector<int>{1, 0}), Run(remove, 1));
        ETInsertDefaultsModifiedRows defaults(Table(TWO_INTEGERS), returned, false);
        EXPECT_EQ((std::vector<int>{1, 0}), Run(defaults, 1));
    }
}

TEST_F(DMLStatementTest, MissingPartsAndRequestedColumnsBeyondTheTableAreRefused)
{
    ETDoInsert::Params noSource = Insert(TWO_INTEGERS, AutoPtr<QueryRelation>(new QueryRelation(TWO_INTEGERS, {})));
    // Takes the source away after Insert has built everything else, so the missing source is the
    // one thing left to refuse. m_source must not be used from here on.
    noSource.m_source.Attach(nullptr);
    EXPECT_EQ("InvalidArgument", FerrowTest::RaisedKey([&] { ETInsert bad(std::move(noSource)); }));
    ETDoInsert::Params beyond = Insert(TWO_INTEGERS, AutoPtr<QueryRelation>(new QueryRelation(TWO_INTEGERS, {})));
    // The table has the columns 0 and 1, so 2 is the first index out of range.
    beyond.m_requestedColumns = {2};
    EXPECT_EQ("InvalidArgument", FerrowTest::RaisedKey([&] { ETInsertModifiedRows bad(std::move(beyond)); }));
    // Like the other refusals here, this comes from the constructor, before the table is opened or
    // any batch started.
    EXPECT_EQ("InvalidArgument",
              FerrowTest::RaisedKey([&] { ETSearchedDelete bad(Delete(0, AutoPtr<ETBooleanExpr>())); }));
    ETDoSearchedUpdate::Params noClauses = Update(0, AutoPtr<ETBooleanExpr>(new ETBooleanTrue()), {}, false);
    // A missing list is what is refused here. The empty one made by Update is replaced by null
    // first.
    noClauses.m_setClauses.Attach(nullptr);
    EXPECT_EQ("InvalidArgument", FerrowTest::RaisedKey([&] { ETSearchedUpdate bad(std::move(noClauses)); }));
    EXPECT_EQ("InvalidArgument", FerrowTest::RaisedKey([] { ETTable bad(SharedPtr<DSIExtResultSet>(), false); }));
}

} // namespace
