// The relational templates as the operators use them, the projection, the
// filter and the relational conversion.
#include "relational_testing.h"

#include "warning_listener_testing.h"

#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/Parser/PSTypes.h"
#include "SQLEngine/ETree/ETCacheInvalidationListener.h"
#include "SQLEngine/ETree/ETConvertFactory.h"
#include "SQLEngine/ETree/Relational/ETProject.h"
#include "SQLEngine/ETree/Relational/ETRelationalConvert.h"
#include "SQLEngine/ETree/Relational/ETSelect.h"
#include "SQLEngine/ETree/Value/ETValueSubQuery.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <functional>
#include <list>
#include <string>
#include <vector>

namespace {

using namespace RelationalTesting;
using Tavro::Support::tavro_wstring;

// The operators under test take their input in an AutoPtr, while the tests keep the raw
// FakeRelation pointer to read its counters. That pointer is therefore good only as long as the
// operator lives. What an operator receives by plain pointer, such as the algebraic list and the
// warning listener, stays with the fixture, which outlives the operators built inside a test body.
class ProjectSelectConvertTest : public RelationalOperatorTest
{
protected:
    // An algebraic list of literals, kept by the fixture.
    AEValueList& AlgebraicList(size_t in_items)
    {
        // The reference must survive later calls, because projections keep being tested while
        // other lists are added. A std::list never moves its elements, whereas a growing vector
        // would.
        AEValueList& list = m_aeLists.emplace_back();
        for (size_t item = 0; item < in_items; ++item)
        {
            list.AddNode(SharedPtr<AEValueExpr>(new AELiteral(PS_LT_CHAR_STR, tavro_wstring("'x'"), false, true)));
        }
        return list;
    }

    // A projection of the relation's column 0 (twice): an expression list of
    // column references and an algebraic list of two literals.
    AutoPtr<ETProject> ProjectOver(FakeRelation* in_relation)
    {
        // Both entries refer to column 0, so result column 1 also reads input column 0. A test can
        // thus tell a computed column from one passed through by its number. The references hold
        // the bare pointer; only the ETProject built below owns the relation.
        AutoPtr<ETValueList> list(new ETValueList());
        list->AppendNode(SharedPtr<ETValueExpr>(new ETColumnRef(in_relation, 0, false)));
        list->AppendNode(SharedPtr<ETValueExpr>(new ETColumnRef(in_relation, 0, false)));
        // Two literals match the two expressions above; the algebraic list describes the columns
        // that the expression list computes.
        return AutoPtr<ETProject>(
            new ETProject(AutoPtr<ETRelationalExpr>(in_relation), std::move(list), &AlgebraicList(2)));
    }

    // The relation appears twice, once owned as the left operand and once as the bare pointer
    // inside the condition. Both read the parameter itself, so the unspecified order of argument
    // evaluation does no harm.
    AutoPtr<ETSelect> SelectOver(FakeRelation* in_relation, SEComparisonType in_comparison, const char* in_literal)
    {
        return AutoPtr<ETSelect>(new ETSelect(AutoPtr<ETRelationalExpr>(in_relation),
                                              Compare(in_relation, 0, SQL_INTEGER, in_comparison, in_literal)));
    }

    // ProjectOver adds a list here on each call, so back() is the list of the newest projection.
    std::list<AEValueList> m_aeLists;
    // The recorded calls add up over a test body, so a later check on their number also covers
    // earlier steps.
    FerrowTest::RecordingWarningListener m_warnings;
};

// Each case checks one rule of the protocol on a fresh tree.
TEST_F(ProjectSelectConvertTest, TheTemplatesAndOperatorsKeepTheProtocol)
{
    // The rule text becomes the trace of a failure, and the check builds and destroys its own
    // tree.
    struct Case
    {
        const char* m_rule;
        std::function<void()> m_check;
    };
    // The lambdas capture by reference and reach the fixture through this. That holds because they
    // run in the loop below, before the function returns.
    const std::vector<Case> cases = {
        {"a unary operator has one child",
         [&] {
             FakeRelation* input = new FakeRelation({SQL_INTEGER}, {});
             // Declared before the conversion that receives its bare pointer, so it is destroyed
             // after it.
             AutoPtr<SqlTypeMetadata> bigint = TypeOf(SQL_BIGINT);
             ETRelationalConvert convert({bigint.Get()}, AutoPtr<ETRelationalExpr>(input), &m_warnings);
             EXPECT_EQ(1u, convert.GetChildCount());
             EXPECT_EQ(input, convert.GetChild(0));
             // Child 1 is the first index past the end for a unary node.
             EXPECT_TRUE(RaisesInternal("InvalidArgument", "", "ETUnaryExprT", [&] { convert.GetChild(1); }));
         }},
        {"a binary operator has two children",
         [&] {
             FakeRelation* input = new FakeRelation({SQL_INTEGER}, {});
             AutoPtr<ETSelect> select = SelectOver(input, SE_COMP_EQ, "1");
             EXPECT_EQ(2u, select->GetChildCount());
             EXPECT_EQ(input, select->GetChild(0));
             // The condition is child 1, after the relation at child 0.
             EXPECT_EQ(select->GetRightOperand(), select->GetChild(1));
             EXPECT_TRUE(RaisesInternal("InvalidArgument", "", "ETBinaryExprT", [&] { select->GetChild(2); }));
         }},
        {"null operands are refused",
         [&] {
             EXPECT_TRUE(RaisesInternal("InvalidArgument", "", "ETBinaryExprT", [&] {
                 ETSelect(AutoPtr<ETRelationalExpr>(), AutoPtr<ETBooleanExpr>());
             }));
             // The relation and the expression list are both present, so the null algebraic list
             // is what gets refused.
             EXPECT_TRUE(RaisesInternal("InvalidArgument", "", "ETree/Relational/ETProject.cpp", [&] {
                 ETProject(AutoPtr<ETRelationalExpr>(new FakeRelation({SQL_INTEGER}, {})),
                           AutoPtr<ETValueList>(new ETValueList()), nullptr);
             }));
         }},
        {"a selection forwards bookmarks and data-needed answers, a projection answers true",
         [&] {
             FakeRelation* selected = new FakeRelation({SQL_INTEGER}, {});
             selected->m_bookmarkSize = 12;
             AutoPtr<ETSelect> select = SelectOver(selected, SE_COMP_EQ, "1");
             EXPECT_EQ(12u, select->GetBookmarkSize());
             MemoryTable* table = nullptr;
             MemoryTableData data{L"", L"", L"t", {L"a", L"b"}, {}};
             // Of the columns a (0) and b (1) only 0 is marked as needed, so a true and a false
             // answer can be told apart.
             data.m_neededColumns = {0};
             AutoPtr<ETTable> scan = TableOver(data, false, &table);
             EXPECT_TRUE(scan->GetDataNeeded(0));
             EXPECT_FALSE(scan->GetDataNeeded(1));
             // Taken before Detach empties the AutoPtr. With Get() written inside the call below,
             // the compiler could evaluate Detach() first and the condition would refer to a null
             // table.
             ETTable* const scanned = scan.Get();
             ETSelect filter(AutoPtr<ETRelationalExpr>(scan.Detach()),
                             Compare(scanned, 0, SQL_INTEGER, SE_COMP_EQ, "1"));
             EXPECT_FALSE(filter.GetDataNeeded(1));
             FakeRelation* projected = new FakeRelation({SQL_INTEGER}, {});
             projected->m_bookmarkSize = 12;
             AutoPtr<ETProject> project = ProjectOver(projected);
             EXPECT_EQ(12u, project->GetBookmarkSize());
             // The input relation has just column 0, so number 1 here is a column of the
             // projection, and its answer is true.
             EXPECT_TRUE(project->GetDataNeeded(1));
         }},
        {"the casts of the base refuse, a table and an updatable relation answer with themselves",
         [&] {
             FakeRelation relation({SQL_INTEGER}, {});
             const char* const source = "ETree/Relational/ETRelationalExpr.cpp";
             EXPECT_TRUE(RaisesInternal("InvalidOperation", "GetAsTable", source, [&] { relation.GetAsTable(); }));
             EXPECT_TRUE(RaisesInternal("InvalidOperation", "GetAsUpdatableRelationalExpr", source,
                                        [&] { relation.GetAsUpdatableRelationalExpr(); }));
             EXPECT_TRUE(RaisesInternal("InvalidOperation", "GetAsJoin", source, [&] { relation.GetAsJoin(); }));
             AutoPtr<ETTable> table = TableOver(MemoryTableData{L"", L"", L"t", {L"a"}, {}});
             EXPECT_EQ(table.Get(), table->GetAsTable());
             EXPECT_EQ(table.Get(), table->GetAsUpdatableRelationalExpr());
             EXPECT_TRUE(table->IsUpdatableRelationalExpr());
         }},
        {"the reopen mark reaches a relation under a value subquery of a projection",
         [&] {
             FakeRelation* input = new FakeRelation({SQL_INTEGER}, {});
             FakeRelation* inner = new FakeRelation({SQL_INTEGER}, {});
             // The subquery gets this metadata by bare pointer; it is declared before the
             // projection so that it outlives the whole tree.
             AutoPtr<SqlTypeMetadata> integer = TypeOf(SQL_INTEGER);
             AutoPtr<ETValueList> list(new ETValueList());
             list->AppendNode(SharedPtr<ETValueExpr>(
                 new ETValueSubQuery(AutoPtr<ETRelationalExpr>(inner), integer.Get(), false, nullptr)));
             ETProject project(AutoPtr<ETRelationalExpr>(input), std::move(list), &AlgebraicList(1));
             // One call on the root has to reach both the direct input and the relation nested in
             // the expression list.
             project.SetCanReopenAfterClose();
             EXPECT_TRUE(project.CanReopenAfterClose());
             EXPECT_TRUE(input->CanReopenAfterClose());
             EXPECT_TRUE(inner->CanReopenAfterClose());
         }},
        {"every operator moves its input through Move, so the input's listeners hear of it",
         [&] {
             FakeRelation* input = new FakeRelation({SQL_INTEGER}, Counting(2));
             // Declared before the projection that owns the watched input, so the listener is
             // still there when the input is destroyed.
             ETCacheInvalidationListener listener;
             input->WatchNotices(listener);
             AutoPtr<ETProject> project = ProjectOver(input);
             project->Open(ETRelationalExpr::Context());
             EXPECT_EQ((std::vector<std::string>{"1", "2"}), FirstColumn(*project));
             // Two moves deliver the rows 1 and 2, the third finds the end and is reported as
             // well.
             EXPECT_EQ(3u, input->GetNoticeCount());
         }},
    };
    for (const Case& testCase : cases)
    {
        // Adds the rule to each failure message, since the assertions in the lambdas do not name
        // their case.
        SCOPED_TRACE(testCase.m_rule);
        testCase.m_check();
    }
}

TEST_F(ProjectSelectConvertTest, AFilterPassesOnlyTrueRowsAndReadsItsInputWithoutTheCallersLimit)
{
    // NULL < 5 is UNKNOWN: dropped as FALSE is.
    FakeRelation* input = new FakeRelation(
        {SQL_INTEGER}, {{TestCell::Int32(1)}, {TestCell::Null()}, {TestCell::Int32(7)}, {TestCell::Int32(3)}});
    AutoPtr<ETSelect> select = SelectOver(input, SE_COMP_LT, "5");
    EXPECT_EQ(ET_NT_RX_SELECT, select->GetNodeType());
    EXPECT_EQ("ETSelect", select->GetLogString().GetAsUTF8());
    // The caller limits the result to one row. Had the filter handed that limit down, the input
    // could stop before a qualifying row: here 3 passes but is the fourth input row.
    select->Open(ETRelationalExpr::Context(Tavro::DSI::DSI_FORWARD_ONLY, 1, true));
    EXPECT_FALSE(input->m_openedWith.m_hasRowLimit);
    EXPECT_TRUE(select->IsOpen());
    EXPECT_EQ((std::vector<std::string>{"1", "3"}), FirstColumn(*select));
    // Four rows plus the move that finds the end.
    EXPECT_EQ(5u, input->m_moveCount);
    uint64_t count = 0;
    // The filter cannot give a count, as the number of passing rows depends on the condition.
    EXPECT_FALSE(select->GetRowCount(count));

    // No row qualifies: the input is read to its end. An empty input ends at
    // once.
    select->Reset();
    input->m_moveCount = 0;
    FakeRelation* none = new FakeRelation({SQL_INTEGER}, Counting(4));
    AutoPtr<ETSelect> nothing = SelectOver(none, SE_COMP_GT, "9");
    nothing->Open(ETRelationalExpr::Context());
    EXPECT_FALSE(nothing->Move(Next()));
    // A single Move on the filter walks all four failing rows and then meets the end, so 4 + 1
    // moves.
    EXPECT_EQ(5u, none->m_moveCount);
    FakeRelation* empty = new FakeRelation({SQL_INTEGER}, {});
    AutoPtr<ETSelect> overEmpty = SelectOver(empty, SE_COMP_GT, "0");
    overEmpty->Open(ETRelationalExpr::Context());
    EXPECT_FALSE(overEmpty->Move(Next()));
    EXPECT_EQ(1u, empty->m_moveCount);
    overEmpty->Close();
    EXPECT_FALSE(overEmpty->IsOpen());
}

// A first, last or absolute move that lands on a row that fails goes on
// with next (prior after last) instead of landing on the same row forever:
// the relation raises once it has moved more than the bound.
TEST_F(ProjectSelectConvertTest, APositioningMoveGoesOnFromARowThatFails)
{
    // An empty m_expected means that the move has to return false.
    struct Case
    {
        Tavro::DSI::DSIDirection m_direction;
        int64_t m_offset;
        SEComparisonType m_comparison;
        const char* m_literal;
        std::vector<std::string> m_expected;
    };
    // For FIRST with > 2, rows 1 and 2 fail and 3 is found going forward. For LAST with < 3, rows
    // 5, 4 and 3 fail and 2 is found going backward. The final two cases match no row and must end
    // instead of looping.
    const std::vector<Case> cases = {
        {Tavro::DSI::DSI_DIR_FIRST, 0, SE_COMP_GT, "2", {"3"}},
        {Tavro::DSI::DSI_DIR_ABSOLUTE, 1, SE_COMP_GT, "3", {"4"}},
        {Tavro::DSI::DSI_DIR_LAST, 0, SE_COMP_LT, "3", {"2"}},
        {Tavro::DSI::DSI_DIR_FIRST, 0, SE_COMP_GT, "9", {}},
        {Tavro::DSI::DSI_DIR_LAST, 0, SE_COMP_LT, "0", {}},
    };
    for (const Case& testCase : cases)
    {
        SCOPED_TRACE(testCase.m_direction);
        FakeRelation* input = new FakeRelation({SQL_INTEGER}, Counting(5));
        // Above the six moves that a full pass needs, so correct code never reaches it and an
        // endless loop still stops.
        input->m_moveBound = 10;
        AutoPtr<ETSelect> select = SelectOver(input, testCase.m_comparison, testCase.m_literal);
        select->Open(ETRelationalExpr::Context());
        std::vector<std::string> found;
        // When no row is found the vector stays empty, which is what the two cases without a match
        // compare against.
        if (select->Move(ETMoveRequest(testCase.m_direction, testCase.m_offset)))
        {
            ETDataRequest value(SQL_INTEGER, false);
            select->RetrieveData(0, value);
            found.push_back(std::to_string(*static_cast<int32_t*>(value.GetSqlData()->GetBuffer())));
        }
        EXPECT_EQ(testCase.m_expected, found);
        // At most five rows plus one move past the end, in either direction.
        EXPECT_GE(6u, input->m_moveCount);
    }
}

TEST_F(ProjectSelectConvertTest, AProjectionComputesItsListAndDescribesItFromTheAlgebraicList)
{
    // The two cells differ so that the value read from result column 1 shows its origin: 4 comes
    // from the column reference, 5 would be input column 1.
    FakeRelation* input = new FakeRelation({SQL_INTEGER, SQL_INTEGER}, {{TestCell::Int32(4), TestCell::Int32(5)}});
    AutoPtr<ETProject> project = ProjectOver(input);
    EXPECT_EQ(ET_NT_RX_PROJECT, project->GetNodeType());
    EXPECT_EQ("ETProject", project->GetLogString().GetAsUTF8());
    EXPECT_EQ(2u, project->GetColumnCount());
    // The column description is the literal from the algebraic list itself, not a copy. The cast
    // brings the child to the interface type so that the same addresses are compared.
    EXPECT_EQ(static_cast<Tavro::DSI::IColumn*>(m_aeLists.back().GetChild(1)), project->GetColumn(1));
    project->Open(ETRelationalExpr::Context(Tavro::DSI::DSI_FORWARD_ONLY, 3, true));
    // Unlike a filter, a projection gives one row for each input row, so the caller's limit holds
    // for the input too.
    EXPECT_EQ(3u, input->m_openedWith.m_rowLimit);
    EXPECT_TRUE(project->IsOpen());
    ASSERT_TRUE(project->Move(Next()));
    ETDataRequest value(SQL_INTEGER, false);
    project->RetrieveData(1, value);
    EXPECT_EQ(4, *static_cast<int32_t*>(value.GetSqlData()->GetBuffer()));
    EXPECT_FALSE(project->Move(Next()));
    uint64_t count = 0;
    // With one output row for each input row the projection can give a count, here the single row
    // of its input.
    EXPECT_TRUE(project->GetRowCount(count));
    EXPECT_EQ(1u, count);
    project->Reset();
    EXPECT_EQ(1u, input->m_resetCount);
    project->Close();
    EXPECT_FALSE(input->IsOpen());
}

TEST_F(ProjectSelectConvertTest, AConversionConvertsEachColumnIntoTheRequestedType)
{
    FakeRelation* input = new FakeRelation({SQL_DOUBLE, SQL_INTEGER},
                                           {{TestCell::Of(2.5), TestCell::Int32(8)}, {TestCell::Null(), TestCell::Int32(9)}});
    // The conversion receives this metadata by bare pointer, so it is declared first and outlives
    // the node.
    AutoPtr<SqlTypeMetadata> real = TypeOf(SQL_DOUBLE);
    // The null entry asks for no conversion: column 1 is passed through.
    AutoPtr<ETRelationalExpr> convert = ETConvertFactory::MakeNewRelationalConvertNode(
        std::vector<SqlTypeMetadata*>{real.Get(), nullptr}, AutoPtr<ETRelationalExpr>(input), &m_warnings);
    EXPECT_EQ(ET_NT_RX_CONVERT, convert->GetNodeType());
    EXPECT_EQ("ETRelationalConvert", convert->GetLogString().GetAsUTF8());
    EXPECT_EQ(2u, convert->GetColumnCount());
    convert->Open(ETRelationalExpr::Context());

    // 2.5 as INTEGER: 2, with the fractional-truncation warning; the
    // passed-through column is read as it is.
    ASSERT_TRUE(convert->Move(Next()));
    ETDataRequest integer(SQL_INTEGER, false);
    // False means that no data is left over for another call.
    EXPECT_FALSE(convert->RetrieveData(0, integer));
    EXPECT_FALSE(integer.GetSqlData()->IsNull());
    EXPECT_EQ(2, *static_cast<int32_t*>(integer.GetSqlData()->GetBuffer()));
    ASSERT_EQ(1u, m_warnings.m_calls.size());
    EXPECT_EQ("01S07", m_warnings.m_calls[0].m_state);
    ETDataRequest passed(SQL_INTEGER, false);
    convert->RetrieveData(1, passed);
    EXPECT_EQ(8, *static_cast<int32_t*>(passed.GetSqlData()->GetBuffer()));
    EXPECT_FALSE(convert->MarkCell(1));

    // NULL stays NULL, without a warning.
    ASSERT_TRUE(convert->Move(Next()));
    // Clears the flag so that the check below can succeed only if the retrieval itself sets it;
    // the request is reused from the first row.
    integer.GetSqlData()->SetNull(false);
    convert->RetrieveData(0, integer);
    EXPECT_TRUE(integer.GetSqlData()->IsNull());
    EXPECT_EQ(1u, m_warnings.m_calls.size());

    // Columns 0 and 1 exist, so 2 is the first invalid index.
    EXPECT_TRUE(RaisesInternal("InvalidArgument", "", "ETree/Relational/ETRelationalConvert.cpp",
                               [&] { convert->RetrieveData(2, integer); }));
    EXPECT_FALSE(convert->Move(Next()));
}

} // namespace
