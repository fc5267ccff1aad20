// The distinct operator over sorted rows (one output row per run, every row
// of a run reported to its listener, values longer than their slot read
// whole from the input) and the aggregation over it, grouped and ungrouped.
#include "relational_testing.h"

#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "SQLEngine/ETree/Relational/ETAggregation.h"
#include "SQLEngine/ETree/Relational/ETDistinctMove.h"
#include "Support/Exceptions/ErrorException.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <atomic>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace RelationalTesting;

using Cells = std::vector<std::optional<int32_t>>;

// Turns each inner list into one relation row, with an empty optional becoming a NULL cell.
// Nothing is sorted here, so a case has to list equal keys next to each other: the distinct
// operator forms a run from neighbouring rows.
std::vector<FakeRelation::Row> Rows(const std::vector<Cells>& in_rows)
{
    std::vector<FakeRelation::Row> rows;
    for (const Cells& cells : in_rows)
    {
        FakeRelation::Row row;
        for (const std::optional<int32_t>& cell : cells)
        {
            row.push_back(cell ? TestCell::Int32(*cell) : TestCell::Null());
        }
        rows.push_back(row);
    }
    return rows;
}

// Counts the rows reported to it and the row numbers it saw.
class CountingListener : public ETRowListener
{
public:
    void OnNewRow() override { ++m_calls; }

    // A running total over the listener's whole life. It is not cleared between runs, which is why
    // ReadRuns works with differences.
    size_t m_calls = 0;
};

// SUM and COUNT of one INTEGER column of a relation, folded in at every
// Update: the grouping input reports rows, the aggregation resets per group.
class ColumnSum : public ETValueExpr
{
public:
    // Takes the address of the caller's relation pointer, not the relation itself, and follows it
    // at each Update. The pointer variable (the fixture's m_reader) therefore has to outlive this
    // node and must be set before the first row is read.
    ColumnSum(ETRelationalExpr** in_relation, uint16_t in_column, bool in_isCount)
        : m_relation(in_relation), m_column(in_column), m_isCount(in_isCount), m_cell(SQL_INTEGER, false)
    {
    }

    void AcceptVisitor(ETNodeVisitor* in_visitor) override { in_visitor->DefaultVisit(this); }
    // Reports the node type of a literal and goes to DefaultVisit, so a visitor sees no node kind
    // of its own for this test class.
    ETNodeType GetNodeType() const override { return ET_NT_VX_LITERAL; }
    Tavro::Support::tavro_wstring GetLogString() const override { return Tavro::Support::tavro_wstring("ColumnSum"); }
    size_t GetChildCount() const override { return 0; }
    ETNode* GetChild(size_t) override { return nullptr; }
    void Close() override { m_isOpen = false; }
    bool IsOpen() override { return m_isOpen; }
    void Open() override { m_isOpen = true; }
    // The one place where the total returns to zero. With groups summing to 60 over 3 rows and 5
    // over 1 row, a missing Reset between them would make the second group read 65/4 instead of
    // 5/1.
    void Reset() override { m_total = 0; }
    void Update() override
    {
        // Counting does not look at the column, so a row with a NULL in it counts as well, as with
        // COUNT(*).
        if (m_isCount)
        {
            ++m_total;
            return;
        }
        // The same request serves every row, so its NULL flag is cleared first. Otherwise the NULL
        // of an earlier row could still stand when a later value is read.
        m_cell.GetSqlData()->SetNull(false);
        (*m_relation)->RetrieveData(m_column, m_cell);
        // A NULL adds nothing to the sum. A group of nothing but NULLs would give 0 here, where
        // SQL's SUM would give NULL.
        if (!m_cell.GetSqlData()->IsNull())
        {
            int32_t value = 0;
            std::memcpy(&value, m_cell.GetSqlData()->GetBuffer(), sizeof(value));
            m_total += value;
        }
    }
    bool RetrieveData(ETDataRequest& io_request) override
    {
        // The result is not NULL even when no row was folded in, which is where the "0/0" of an
        // empty ungrouped input comes from.
        io_request.GetSqlData()->SetNull(false);
        std::memcpy(io_request.GetSqlData()->GetBuffer(), &m_total, sizeof(m_total));
        return false;
    }

private:
    ETRelationalExpr** m_relation;
    uint16_t m_column;
    bool m_isCount;
    ETDataRequest m_cell;
    bool m_isOpen = false;
    // Holds either the sum or the count, depending on m_isCount. Its four bytes are copied out as
    // they are, matching the SQL_INTEGER request that ValueOf makes.
    int32_t m_total = 0;
};

class DistinctMoveTest : public RelationalOperatorTest
{
protected:
    // The context is created here because every operator built by the helpers below is handed
    // m_engine->GetContext().
    DistinctMoveTest() : m_engine(Engine()) { m_engine->CreateContext(); }

    // A distinct operator on the first column of an INTEGER relation.
    AutoPtr<ETDistinctMove> DistinctOver(const std::vector<Cells>& in_rows, size_t in_columns = 1,
                                         bool in_isGuaranteedNoLOB = false)
    {
        // The operator takes ownership of the relation, and m_input stays behind as a plain
        // pointer for reading counters, valid as long as the operator lives. With in_columns = 2
        // the input has a second column, while the key stays column 0 and the declared output one
        // INTEGER.
        m_input = new FakeRelation(std::vector<int16_t>(in_columns, SQL_INTEGER), Rows(in_rows));
        return AutoPtr<ETDistinctMove>(new ETDistinctMove(AutoPtr<ETRelationalExpr>(m_input), ColumnsOf({SQL_INTEGER}),
                                                          {0}, m_engine->GetContext(), in_isGuaranteedNoLOB));
    }

    // A distinct operator over VARCHAR values declared 4 characters long.
    AutoPtr<ETDistinctMove> DistinctOverText(const std::vector<std::string>& in_values, bool in_isGuaranteedNoLOB)
    {
        std::vector<FakeRelation::Row> rows;
        for (const std::string& value : in_values)
        {
            rows.push_back({TestCell::Text(value)});
        }
        m_input = new FakeRelation({SQL_VARCHAR}, rows);
        AutoPtr<Tavro::DSI::DSIColumnMetadata> column(new Tavro::DSI::DSIColumnMetadata());
        // The slot is sized from this declared length and not from the values, so a test can
        // deliver a value that overflows it.
        column->m_charOrBinaryLength = 4;
        AutoPtr<Tavro::DSI::DSIResultSetColumns> columns(new Tavro::DSI::DSIResultSetColumns());
        columns->AddColumn(
            AutoPtr<Tavro::DSI::IColumn>(new Tavro::DSI::DSIResultSetColumn(TypeOf(SQL_VARCHAR), std::move(column))));
        return AutoPtr<ETDistinctMove>(new ETDistinctMove(AutoPtr<ETRelationalExpr>(m_input),
                                                          AutoPtr<Tavro::DSI::IColumns>(columns.Detach()), {0},
                                                          m_engine->GetContext(), in_isGuaranteedNoLOB));
    }

    // Reads column 0 as text without a NULL check, so it suits runs with a real value. The length
    // comes from the data, because the buffer is not taken to be zero-terminated.
    std::string TextOf(ETRelationalExpr& io_relation)
    {
        ETDataRequest request(SQL_VARCHAR, false);
        // Asks for the value in one go, however long it is. With a size limit a long value could
        // come back in part, and the comparison would say nothing about the operator.
        request.SetMaxSize(ETDataRequest::RETRIEVE_ALL_DATA);
        io_relation.RetrieveData(0, request);
        const Tavro::Support::SqlData* data = request.GetSqlData();
        return std::string(static_cast<const char*>(const_cast<Tavro::Support::SqlData*>(data)->GetBuffer()),
                           data->GetLength());
    }

    // The runs' values and the listener's calls per run.
    struct Runs
    {
        // Entry i of both lists describes run i. A NULL key is stored as the text "NULL", so it
        // cannot be confused with the number 0.
        std::vector<std::string> m_values;
        std::vector<size_t> m_calls;
    };
    // Reads the operator to its end and records, for each Move that gives a row, the value and how
    // many rows were reported since the previous one.
    Runs ReadRuns(ETDistinctMove& io_distinct)
    {
        CountingListener listener;
        io_distinct.SetRowListener(&listener);
        Runs runs;
        size_t before = 0;
        while (io_distinct.Move(Next()))
        {
            ETDataRequest request(SQL_INTEGER, false);
            io_distinct.RetrieveData(0, request);
            if (request.GetSqlData()->IsNull())
            {
                runs.m_values.push_back("NULL");
            }
            else
            {
                int32_t value = 0;
                std::memcpy(&value, request.GetSqlData()->GetBuffer(), sizeof(value));
                runs.m_values.push_back(std::to_string(value));
            }
            // For the rows 1, 1, 2 the total stands at 2 after the first Move and at 3 after the
            // second, giving 2 - 0 = 2 and 3 - 2 = 1. A row read ahead to find the end of a run
            // has to be reported with its own run, or the counts would shift to 3 and 0.
            runs.m_calls.push_back(listener.m_calls - before);
            before = listener.m_calls;
        }
        return runs;
    }

    std::unique_ptr<FerrowTest::MemoryDataEngine> m_engine;
    FakeRelation* m_input = nullptr;
};

TEST_F(DistinctMoveTest, EveryRunGivesOneRowAndReportsEachOfItsRowsOnce)
{
    struct Case
    {
        const char* m_name;
        std::vector<Cells> m_rows;
        std::vector<std::string> m_values;
        std::vector<size_t> m_calls;
    };
    // NULL keys count as equal to each other here, unlike under SQL's = operator: two of them make
    // one run. The empty input gives no run at all.
    const std::vector<Case> cases = {
        {"empty", {}, {}, {}},
        {"a a b", {{1}, {1}, {2}}, {"1", "2"}, {2, 1}},
        {"a b", {{1}, {2}}, {"1", "2"}, {1, 1}},
        {"NULL NULL 1", {{std::nullopt}, {std::nullopt}, {1}}, {"NULL", "1"}, {2, 1}},
        {"one long run", {{5}, {5}, {5}, {5}}, {"5"}, {4}},
    };
    // Both ways of handling the first row of the next run, stepping back or reusing the buffer,
    // have to give the same values and counts.
    for (const bool isGuaranteedNoLOB : {false, true})
    {
        for (const Case& c : cases)
        {
            AutoPtr<ETDistinctMove> distinct = DistinctOver(c.m_rows, 1, isGuaranteedNoLOB);
            distinct->Open(ETRelationalExpr::Context());
            const Runs runs = ReadRuns(*distinct);
            EXPECT_EQ(c.m_values, runs.m_values) << c.m_name << " " << isGuaranteedNoLOB;
            EXPECT_EQ(c.m_calls, runs.m_calls) << c.m_name << " " << isGuaranteedNoLOB;
            // Another Move after the end still answers false and does not start over.
            EXPECT_FALSE(distinct->Move(Next())) << c.m_name;
        }
    }
}

// With a repeat column each input row is reported as often as its count
// says, also for the row that began a run and was read again or reused.
TEST_F(DistinctMoveTest, ARowOfARepeatColumnIsReportedAsOftenAsItsCountSays)
{
    for (const bool isGuaranteedNoLOB : {false, true})
    {
        std::vector<FakeRelation::Row> rows;
        for (const std::pair<std::optional<int32_t>, int64_t>& row :
             std::vector<std::pair<std::optional<int32_t>, int64_t>>{
                 {std::nullopt, 4}, {1, 2}, {1, 3}, {2, 1}, {3, 7}, {3, 1}})
        {
            // The second column holds the row's count. The two rows of key 1 give 2 + 3 = 5
            // reports, those of key 3 give 7 + 1 = 8, and the single rows give their own 4 and 1.
            rows.push_back({row.first ? TestCell::Int32(*row.first) : TestCell::Null(), TestCell::Of(row.second)});
        }
        m_input = new FakeRelation({SQL_INTEGER, SQL_BIGINT}, rows);
        AutoPtr<ETDistinctMove> distinct(new ETDistinctMove(AutoPtr<ETRelationalExpr>(m_input),
                                                            ColumnsOf({SQL_INTEGER}), {0}, m_engine->GetContext(),
                                                            isGuaranteedNoLOB));
        // The index refers to the input's columns: the operator's own output has column 0 and
        // nothing else.
        distinct->SetRepeatColumn(1);
        distinct->Open(ETRelationalExpr::Context());
        const Runs runs = ReadRuns(*distinct);
        EXPECT_EQ((std::vector<std::string>{"NULL", "1", "2", "3"}), runs.m_values) << isGuaranteedNoLOB;
        EXPECT_EQ((std::vector<size_t>{4, 5, 1, 8}), runs.m_calls) << isGuaranteedNoLOB;
    }
}

// Without the guarantee the input steps back onto each run's last row; with
// it the row that began the next run is reused from its buffer.
TEST_F(DistinctMoveTest, OnlyWithoutTheGuaranteeIsTheInputSteppedBack)
{
    for (const bool isGuaranteedNoLOB : {false, true})
    {
        AutoPtr<ETDistinctMove> distinct = DistinctOver({{1}, {1}, {2}, {3}, {3}}, 1, isGuaranteedNoLOB);
        distinct->Open(ETRelationalExpr::Context());
        // Without the guarantee the moves land on 1, 1, 2, back on 1, 2, 3, back on 2, 3, 3 and
        // the end, which makes 10: each of the two steps back also costs a second read of the row
        // that began the next run. With the guarantee there are 6.
        ReadRuns(*distinct);
        // Five rows and the read past the end, plus one step back per run
        // boundary (two of them).
        EXPECT_EQ(isGuaranteedNoLOB ? 6u : 10u, m_input->m_moveCount) << isGuaranteedNoLOB;
    }
}

// 17 bytes, more than the slot of a VARCHAR(4) holds.
const std::string LONGER_THAN_SLOT = "abcdefghijklmnopq";

// The two equal values have to fold into one run although neither fits its slot, so the second
// Move gives "zz". Reading the first run works because the input was put back onto that run's last
// row.
TEST_F(DistinctMoveTest, AValueLongerThanItsSlotIsReadWholeFromTheInput)
{
    // Four characters of UTF-8 take up to 16 bytes: 17 do not fit the slot.
    AutoPtr<ETDistinctMove> distinct = DistinctOverText({LONGER_THAN_SLOT, LONGER_THAN_SLOT, "zz"}, false);
    distinct->Open(ETRelationalExpr::Context());
    ASSERT_TRUE(distinct->Move(Next()));
    EXPECT_EQ(LONGER_THAN_SLOT, TextOf(*distinct));
    ASSERT_TRUE(distinct->Move(Next()));
    EXPECT_EQ("zz", TextOf(*distinct));
    EXPECT_FALSE(distinct->Move(Next()));
}

// A driver that promised no long data and delivers a value longer than
// declared gets a truncation error of its statement, not an ended process.
TEST_F(DistinctMoveTest, AValueLongerThanDeclaredUnderTheGuaranteeIsATruncationError)
{
    // The long value comes first on purpose. To find the end of its run the first Move has gone on
    // to "zz", and under the guarantee the input is not put back, so the whole value can no longer
    // be fetched.
    AutoPtr<ETDistinctMove> distinct = DistinctOverText({LONGER_THAN_SLOT, "zz"}, true);
    distinct->Open(ETRelationalExpr::Context());
    ASSERT_TRUE(distinct->Move(Next()));
    try
    {
        // The error belongs to reading the value. The Move before it succeeds.
        TextOf(*distinct);
        FAIL() << "no error";
    }
    catch (const Tavro::Support::ErrorException& error)
    {
        EXPECT_EQ("RightDataTruncation", error.GetMessageKeyOrText().GetAsUTF8());
    }
    // The failed read leaves the operator usable: the next run can still be reached and read.
    ASSERT_TRUE(distinct->Move(Next()));
    EXPECT_EQ("zz", TextOf(*distinct));
}

TEST_F(DistinctMoveTest, OnlyNextRowMovesAreAccepted)
{
    AutoPtr<ETDistinctMove> distinct = DistinctOver({{1}, {2}});
    distinct->Open(ETRelationalExpr::Context());
    // Refused are a move backwards and a relative move by more than one row.
    for (const ETMoveRequest& request :
         {ETMoveRequest(Tavro::DSI::DSI_DIR_PRIOR, 1), ETMoveRequest(Tavro::DSI::DSI_DIR_RELATIVE, 2)})
    {
        EXPECT_THROW(distinct->Move(request), Tavro::Support::ErrorException);
    }
    // A relative move by one is the same as a move to the next row and is accepted, also after the
    // two refusals.
    EXPECT_TRUE(distinct->Move(ETMoveRequest(Tavro::DSI::DSI_DIR_RELATIVE, 1)));
}

TEST_F(DistinctMoveTest, ResetStartsAgainAtTheFirstRun)
{
    AutoPtr<ETDistinctMove> distinct = DistinctOver({{1}, {2}, {2}, {3}});
    distinct->Open(ETRelationalExpr::Context());
    ASSERT_TRUE(distinct->Move(Next()));
    ASSERT_TRUE(distinct->Move(Next()));
    // At this point the row with 3 has already been looked at to close the run of 2s, so Reset has
    // to drop that state as well. The two Moves before it also ran with no listener set.
    distinct->Reset();
    const Runs runs = ReadRuns(*distinct);
    EXPECT_EQ((std::vector<std::string>{"1", "2", "3"}), runs.m_values);
    EXPECT_EQ((std::vector<size_t>{1, 2, 1}), runs.m_calls);
}

class AggregationTest : public DistinctMoveTest
{
protected:
    // SUM of column 1 and COUNT per group of column 0, or over everything.
    AutoPtr<ETAggregation> AggregationOver(const std::vector<Cells>& in_rows, bool in_isGrouped)
    {
        // Grouped, the distinct operator sits between the rows and the aggregation and marks the
        // groups. Ungrouped, the aggregation reads the relation directly and column 0 plays no
        // part.
        AutoPtr<ETRelationalExpr> input;
        if (in_isGrouped)
        {
            AutoPtr<ETDistinctMove> distinct = DistinctOver(in_rows, 2, true);
            m_grouping = distinct.Get();
            input.Attach(distinct.Detach());
        }
        else
        {
            m_input = new FakeRelation({SQL_INTEGER, SQL_INTEGER}, Rows(in_rows));
            input.Attach(m_input);
        }
        // Has to be set before the input is moved into the aggregation. When grouped it is the
        // distinct operator, so the sums read column 1 through it and see the row it is currently
        // reporting.
        m_reader = input.Get();
        AutoPtr<ETValueList> list(new ETValueList());
        // The order of the two nodes is the order of the output columns: 0 is the sum and 1 the
        // count, which Read relies on.
        list->AppendNode(SharedPtr<ETValueExpr>(new ColumnSum(&m_reader, 1, false)));
        list->AppendNode(SharedPtr<ETValueExpr>(new ColumnSum(&m_reader, 1, true)));
        AutoPtr<ETAggregation> aggregation(
            new ETAggregation(std::move(input), std::move(list), &m_aeList, m_isCanceled, in_isGrouped));
        // Connects the two operators: each row of a run is passed on to the aggregation through
        // this listener. Without it the aggregation would not hear of the rows inside a run.
        if (in_isGrouped)
        {
            m_grouping->SetRowListener(aggregation->GetRowListener());
        }
        return aggregation;
    }

    // "sum/count" of every output row.
    std::vector<std::string> Read(ETAggregation& io_aggregation)
    {
        std::vector<std::string> rows;
        while (io_aggregation.Move(Next()))
        {
            rows.push_back(ValueOf(io_aggregation, 0) + "/" + ValueOf(io_aggregation, 1));
        }
        return rows;
    }

    // Needs no NULL check, since ColumnSum clears the NULL flag on every result.
    static std::string ValueOf(ETRelationalExpr& io_relation, uint16_t in_column)
    {
        ETDataRequest request(SQL_INTEGER, false);
        io_relation.RetrieveData(in_column, request);
        int32_t value = 0;
        std::memcpy(&value, request.GetSqlData()->GetBuffer(), sizeof(value));
        return std::to_string(value);
    }

    AEValueList m_aeList;
    // The aggregation watches this flag itself and not a copy, so a test can set it after the
    // aggregation is built.
    std::atomic<bool> m_isCanceled{false};
    ETDistinctMove* m_grouping = nullptr;
    ETRelationalExpr* m_reader = nullptr;
};

TEST_F(AggregationTest, GroupsAccumulateExactlyTheirRowsAndAnEmptyInputOneRowOnlyUngrouped)
{
    struct Case
    {
        const char* m_name;
        std::vector<Cells> m_rows;
        bool m_isGrouped;
        std::vector<std::string> m_expected;
    };
    // Ungrouped, the keys are ignored: 10 + 20 + 5 = 35 over 3 rows. With no rows the ungrouped
    // form still gives one row, while the grouped one has no group to give a row for.
    const std::vector<Case> cases = {
        {"ungrouped, no rows", {}, false, {"0/0"}},
        {"grouped, no rows", {}, true, {}},
        {"ungrouped", {{1, 10}, {1, 20}, {2, 5}}, false, {"35/3"}},
        {"groups of 3 and 1", {{1, 10}, {1, 20}, {1, 30}, {2, 5}}, true, {"60/3", "5/1"}},
        {"NULL keys together", {{std::nullopt, 1}, {std::nullopt, 2}, {4, 8}}, true, {"3/2", "8/1"}},
    };
    for (const Case& c : cases)
    {
        AutoPtr<ETAggregation> aggregation = AggregationOver(c.m_rows, c.m_isGrouped);
        aggregation->Open(ETRelationalExpr::Context());
        EXPECT_EQ(c.m_expected, Read(*aggregation)) << c.m_name;
        EXPECT_FALSE(aggregation->Move(Next())) << c.m_name;
        // Reading a second time shows that the totals start from zero again. Totals left over
        // would turn 35/3 into 70/6.
        aggregation->Reset();
        EXPECT_EQ(c.m_expected, Read(*aggregation)) << c.m_name << " after Reset";
    }
}

TEST_F(AggregationTest, CancelStopsTheGroupBeingRead)
{
    AutoPtr<ETAggregation> aggregation = AggregationOver({{1, 1}, {1, 2}, {2, 3}}, false);
    aggregation->Open(ETRelationalExpr::Context());
    m_input->m_moveBound = 1;
    // The flag is set before the first Move, and the count of 0 below shows that it is checked
    // before any input row is asked for.
    m_isCanceled = true;
    try
    {
        aggregation->Move(Next());
        FAIL() << "no error";
    }
    catch (const Tavro::Support::ErrorException& error)
    {
        EXPECT_EQ("OperationCanceled", error.GetMessageKeyOrText().GetAsUTF8());
    }
    EXPECT_EQ(0u, m_input->m_moveCount);
}

TEST_F(AggregationTest, AColumnPastTheLastIsRefused)
{
    AutoPtr<ETAggregation> aggregation = AggregationOver({}, false);
    // The aggregation has the columns 0 and 1, so 2 is the first index out of range. The check
    // works without Open.
    EXPECT_THROW(aggregation->GetColumn(2), Tavro::Support::ErrorException);
}

} // namespace
