// The dummy table of a query without FROM, the rows of a VALUES list and
// the frame of a subquery: passes, rewinds, bookmarks, cells kept in their
// own type, the reopening of a correlated subquery and the all-NULL row of
// an outer join's null-extended side.
#include "relational_testing.h"

#include "SQLEngine/AETree/Value/AEDefault.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Value/AENull.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/DSIExtExecutorContext.h"
#include "SQLEngine/DSIExtQueryExecutor.h"
#include "SQLEngine/ETree/MemManager/MemScopeManager.h"
#include "SQLEngine/ETree/Relational/ETDummyTable.h"
#include "SQLEngine/ETree/Relational/ETSubQuery.h"
#include "SQLEngine/ETree/Relational/ETTableConstructor.h"
#include "SQLEngine/Materializer/ETTavroMaterializer.h"

#include <gtest/gtest.h>

#include <sqlext.h>

#include <memory>
#include <string>
#include <vector>

using namespace RelationalTesting;

namespace {

using Tavro::Support::tavro_wstring;

// The keys of the warnings posted, in order.
class RecordedWarnings : public FerrowTest::QuietWarningListener
{
public:
    using FerrowTest::QuietWarningListener::PostWarning;
    // Overriding one overload would hide the base's others, so the using-declaration above keeps
    // them callable. Each override stores just the key and drops state, parameters and position,
    // which lets a test count warnings whichever form the poster picks.
    void PostWarning(Tavro::Support::ErrorException& in_warning, Tavro::Support::DiagState) override
    {
        m_keys.push_back(in_warning.GetMessageKeyOrText().GetAsUTF8());
    }
    void PostWarning(Tavro::Support::DiagState, int32_t, const tavro_wstring& in_key, int64_t, int32_t) override
    {
        m_keys.push_back(in_key.GetAsUTF8());
    }
    void PostWarning(Tavro::Support::DiagState, int32_t, const tavro_wstring& in_key,
                     const std::vector<tavro_wstring>&, int64_t, int32_t) override
    {
        m_keys.push_back(in_key.GetAsUTF8());
    }

    std::vector<std::string> m_keys;
};

// Supplies what AddRow needs to turn parsed cells into executable ones: an engine with a context,
// an executor context that reports to m_warnings, and a materializer built on both. The subquery
// and dummy table tests use none of it.
class RelationalFramesTest : public RelationalOperatorTest
{
protected:
    RelationalFramesTest() : m_engine(Engine())
    {
        m_engine->CreateContext();
        // Nothing here asks the executor for anything: any non-null one.
        m_context = std::make_unique<DSIExtExecutorContext>(m_engine->GetSharedContext(),
                                                            reinterpret_cast<DSIExtQueryExecutor*>(m_engine.get()));
        // Attached before any row is materialized, so that a conversion warning raised while a
        // cell is read ends up in m_warnings.
        m_context->SetWarningListener(&m_warnings);
        m_materializer = std::make_unique<ETTavroMaterializer>(m_context.get());
    }

    static SharedPtr<AEValueExpr> Number(const char* in_text)
    {
        return SharedPtr<AEValueExpr>(new AELiteral(PS_LT_UNSIGNED_INT, tavro_wstring(in_text), false, true));
    }
    // The single quotes belong to the literal: callers pass "'a'", and the cell later reads back
    // as a.
    static SharedPtr<AEValueExpr> Text(const char* in_quoted)
    {
        return SharedPtr<AEValueExpr>(new AELiteral(PS_LT_CHAR_STR, tavro_wstring(in_quoted), false, true));
    }
    static AutoPtr<AEValueList> Row(std::vector<SharedPtr<AEValueExpr>> in_cells)
    {
        AutoPtr<AEValueList> row(new AEValueList());
        for (SharedPtr<AEValueExpr>& cell : in_cells)
        {
            row->AddNode(cell);
        }
        return row;
    }

    // (INTEGER, VARCHAR) rows (1, 'a'), (2, 'b'), (3, 'c').
    AutoPtr<ETTableConstructor> ThreeRows()
    {
        AutoPtr<ETTableConstructor> values(new ETTableConstructor(ColumnsOf({SQL_INTEGER, SQL_VARCHAR})));
        for (const auto& cells : {std::make_pair("1", "'a'"), std::make_pair("2", "'b'"), std::make_pair("3", "'c'")})
        {
            // The list from Row is a temporary that dies at the end of this statement, so the
            // table has to live on the materialized cells and not on the parsed ones.
            values->AddRow(*Row({Number(cells.first), Text(cells.second)}), *m_materializer);
        }
        return values;
    }

    // Members are destroyed in reverse order: the materializer goes before the context it was
    // given, and the context before the listener and the engine. Keep this order when adding a
    // member.
    std::unique_ptr<FerrowTest::MemoryDataEngine> m_engine;
    RecordedWarnings m_warnings;
    std::unique_ptr<DSIExtExecutorContext> m_context;
    std::unique_ptr<ETTavroMaterializer> m_materializer;
};

// Gives the key and the parameters of what the call raises, or an empty string when it raises
// nothing. Parameters "RetrieveData|ETree/Relational/ETDummyTable.cpp|<line>" are cut at the last
// bar, so expectations survive edits that move the raising line. Without a bar, rfind gives npos
// and the text stays whole.
std::string RaisedText(const std::function<void()>& in_call)
{
    const auto raised = FerrowTest::Raised(in_call);
    if (!raised)
    {
        return std::string();
    }
    const std::string parameters = FerrowTest::Parameters(*raised);
    // The line, last, is left out.
    return raised->GetMessageKeyOrText().GetAsUTF8() + "|" + parameters.substr(0, parameters.rfind('|'));
}

} // namespace

TEST_F(RelationalFramesTest, TheDummyTableGivesOneRowPerPassAndNoCells)
{
    ETDummyTable dummy;
    EXPECT_EQ(ET_NT_RX_DUMMY_TABLE, dummy.GetNodeType());
    EXPECT_EQ("ETDummyTable", dummy.GetLogString().GetAsUTF8());
    dummy.Open(ETRelationalExpr::Context());
    EXPECT_TRUE(dummy.IsOpen());
    // The second round proves that Reset makes the row available again. Within a round the row is
    // given once, and even a move to the first row does not bring it back.
    for (int pass = 0; pass < 2; ++pass)
    {
        EXPECT_TRUE(dummy.Move(Next()));
        EXPECT_FALSE(dummy.Move(Next()));
        EXPECT_FALSE(dummy.Move(ETMoveRequest(Tavro::DSI::DSI_DIR_FIRST, 0)));
        dummy.Reset();
    }
    uint64_t count = 0;
    EXPECT_TRUE(dummy.GetRowCount(count));
    EXPECT_EQ(1u, count);
    EXPECT_EQ(0u, dummy.GetColumnCount());
    EXPECT_EQ(0u, dummy.GetBookmarkSize());
    ETDataRequest request(SQL_INTEGER, false);
    EXPECT_EQ("InvalidOperation|RetrieveData|ETree/Relational/ETDummyTable.cpp",
              RaisedText([&] { dummy.RetrieveData(0, request); }));
    EXPECT_EQ("InvalidOperation|MarkCell|ETree/Relational/ETDummyTable.cpp", RaisedText([&] { dummy.MarkCell(0); }));
    // The bookmark size is 0, so the bytes mean nothing; the array just supplies a valid pointer
    // for a call that has to raise.
    unsigned char bookmark[8] = {};
    EXPECT_EQ("InvalidOperation|GotoBookmark|ETree/Relational/ETDummyTable.cpp",
              RaisedText([&] { dummy.GotoBookmark(bookmark); }));
    dummy.Close();
    // The loop's last Reset left the row unread, and Close does not use it up: the dummy table
    // still hands it out after closing.
    EXPECT_TRUE(dummy.Move(Next()));
}

TEST_F(RelationalFramesTest, AValuesListStepsThroughItsRowsAndGoesToTheRowOfABookmark)
{
    AutoPtr<ETTableConstructor> values = ThreeRows();
    EXPECT_EQ(ET_NT_RX_TABLE_CONSTRUCTOR, values->GetNodeType());
    uint64_t count = 0;
    // The count comes from the rows added and is known before Open.
    EXPECT_TRUE(values->GetRowCount(count));
    EXPECT_EQ(3u, count);
    values->Open(ETRelationalExpr::Context());
    const FerrowTest::OracleRows rows = {{"1", "a"}, {"2", "b"}, {"3", "c"}};
    EXPECT_EQ(rows, FerrowTest::ReadAllRows(*values, {SQL_INTEGER, SQL_VARCHAR}));
    // ReadAllRows has already run into the end; a further move must stay there and not wrap around
    // to the first row.
    EXPECT_FALSE(values->Move(Next()));
    values->Reset();
    EXPECT_EQ(rows, FerrowTest::ReadAllRows(*values, {SQL_INTEGER, SQL_VARCHAR}));

    // Row 2 makes cells 2 and 3 of the list current.
    ASSERT_EQ(8u, values->GetBookmarkSize());
    // A bookmark is the row's number, counted from one and held in eight bytes. With two columns,
    // row 2 starts at cell (2 - 1) * 2 = 2.
    const uint64_t second = 2;
    // The full read has left the list past its last row, so this also shows that a bookmark brings
    // it back from the end without a Reset.
    EXPECT_TRUE(values->GotoBookmark(reinterpret_cast<const unsigned char*>(&second)));
    uint64_t current = 0;
    values->GetBookmark(reinterpret_cast<unsigned char*>(&current));
    EXPECT_EQ(2u, current);
    ETDataRequest number(SQL_INTEGER, false);
    values->RetrieveData(0, number);
    int32_t value = 0;
    std::memcpy(&value, number.GetSqlData()->GetBuffer(), sizeof(value));
    EXPECT_EQ(2, value);
    // The next move goes on from there.
    EXPECT_TRUE(values->Move(Next()));
    values->GetBookmark(reinterpret_cast<unsigned char*>(&current));
    EXPECT_EQ(3u, current);
    // Valid numbers are 1 to 3. The values just outside, 0 and 4, are answered with false and not
    // with an exception.
    for (const uint64_t beyond : {uint64_t(0), uint64_t(4)})
    {
        EXPECT_FALSE(values->GotoBookmark(reinterpret_cast<const unsigned char*>(&beyond))) << beyond;
    }
    values->Close();
}

TEST_F(RelationalFramesTest, DefaultAndNullCellsKeepTheirTypeAndOthersAreConvertedWithTheirWarnings)
{
    AutoPtr<ETTableConstructor> values(new ETTableConstructor(ColumnsOf({SQL_INTEGER, SQL_INTEGER, SQL_INTEGER})));
    // One cell of each kind goes into an INTEGER column: DEFAULT, NULL and a character literal.
    // Just the last needs a conversion node around it, as the node types below show.
    values->AddRow(*Row({SharedPtr<AEValueExpr>(new AEDefault()), SharedPtr<AEValueExpr>(new AENull()), Text("'12.5'")}),
                   *m_materializer);
    ETValueList* cells = values->GetOperand();
    ASSERT_EQ(3u, cells->GetChildCount());
    EXPECT_EQ(ET_NT_VX_DEFAULT, cells->GetNode(0)->GetNodeType());
    EXPECT_EQ(ET_NT_VX_NULL, cells->GetNode(1)->GetNodeType());
    EXPECT_EQ(ET_NT_VX_CONVERT, cells->GetNode(2)->GetNodeType());

    values->Open(ETRelationalExpr::Context());
    ASSERT_TRUE(values->Move(Next()));
    // Adding the row, opening and moving post nothing. The warning comes with the retrieval below,
    // where '12.5' becomes 12 and loses its fraction.
    EXPECT_TRUE(m_warnings.m_keys.empty());
    ETDataRequest number(SQL_INTEGER, false);
    values->RetrieveData(2, number);
    int32_t value = 0;
    std::memcpy(&value, number.GetSqlData()->GetBuffer(), sizeof(value));
    EXPECT_EQ(12, value);
    EXPECT_EQ(1u, m_warnings.m_keys.size());
    values->Close();
}

TEST_F(RelationalFramesTest, ACorrelatedSubqueryIsOpenedByEachResetInAFreshScope)
{
    // The subquery owns the relation through the AutoPtr; the raw pointer is kept to look at its
    // counters and stays valid as long as the subquery lives.
    auto* rows = new FakeRelation({SQL_INTEGER}, Counting(2));
    std::vector<IMemoryConsumer*> noConsumers;
    Tavro::Support::AutoVector<MemScopeManager> noChildren;
    // Declared ahead of the subquery, which keeps a pointer to it, so that it is destroyed later.
    // It has no consumers and no child scopes.
    MemScopeManager scope(noConsumers, noChildren);
    ETSubQuery subquery(AutoPtr<ETRelationalExpr>(rows), true, false, false, &scope);
    EXPECT_EQ(ET_NT_RX_SUBQUERY, subquery.GetNodeType());
    // Constructing a correlated subquery already marks its operand as reopenable, because the
    // operand will be opened again for each outer row.
    EXPECT_TRUE(rows->CanReopenAfterClose());
    // Its outer row does not exist yet: Open leaves the operand closed.
    subquery.Open(ETRelationalExpr::Context(Tavro::DSI::DSI_FORWARD_ONLY, 5, true));
    EXPECT_TRUE(subquery.IsOpen());
    EXPECT_FALSE(rows->IsOpen());
    EXPECT_EQ(0u, rows->m_openCount);
    for (size_t outerRow = 1; outerRow <= 2; ++outerRow)
    {
        // Each outer row starts with a Reset, which opens the operand anew: the open count is 1
        // for the first row and 2 for the second. The limit of 5 given to Open is not handed on to
        // these openings.
        subquery.Reset();
        EXPECT_EQ(outerRow, rows->m_openCount);
        EXPECT_FALSE(rows->m_openedWith.m_hasRowLimit);
        EXPECT_EQ((std::vector<std::string>{"1", "2"}), FirstColumn(subquery));
    }
    // The operand is reopened and not rewound, so its own Reset is not called at all.
    EXPECT_EQ(0u, rows->m_resetCount);
    subquery.Close();
    EXPECT_FALSE(rows->IsOpen());
}

TEST_F(RelationalFramesTest, ADerivedTableIsOpenedWithItsContextAndRewoundByReset)
{
    auto* rows = new FakeRelation({SQL_INTEGER}, Counting(2));
    // A subquery that is not correlated does not reopen its operand, so it gets by without a
    // memory scope.
    ETSubQuery subquery(AutoPtr<ETRelationalExpr>(rows), false, false, true, nullptr);
    subquery.Open(ETRelationalExpr::Context(Tavro::DSI::DSI_FORWARD_ONLY, 5, true));
    EXPECT_TRUE(rows->m_openedWith.m_hasRowLimit);
    EXPECT_EQ(5u, rows->m_openedWith.m_rowLimit);
    EXPECT_EQ((std::vector<std::string>{"1", "2"}), FirstColumn(subquery));
    // Here Reset goes straight to the operand: one reset is counted and the open count stays at 1,
    // in contrast to the correlated case.
    subquery.Reset();
    EXPECT_EQ(1u, rows->m_resetCount);
    EXPECT_EQ(1u, rows->m_openCount);
    EXPECT_EQ((std::vector<std::string>{"1", "2"}), FirstColumn(subquery));
}

TEST_F(RelationalFramesTest, AnOuterJoinSubqueryWithoutARowReadsNullInEveryColumn)
{
    auto* rows = new FakeRelation({SQL_INTEGER, SQL_INTEGER}, {{TestCell::Int32(7), TestCell::Int32(8)}});
    ETSubQuery subquery(AutoPtr<ETRelationalExpr>(rows), false, true, true, nullptr);
    subquery.Open(ETRelationalExpr::Context());
    ASSERT_TRUE(subquery.Move(Next()));
    // The Move above took the single row, so this read finds none and leaves the subquery past its
    // end, the state the rest of the test needs.
    EXPECT_EQ((FerrowTest::OracleRows{}), FerrowTest::ReadAllRows(subquery, {SQL_INTEGER, SQL_INTEGER}));
    // Past the last row: every column NULL, no cell to mark, no read of the
    // operand.
    const size_t retrieved = rows->m_retrieveCount;
    for (uint16_t column = 0; column < 2; ++column)
    {
        ETDataRequest request(SQL_INTEGER, false);
        // Cleared first, so that the NULL seen afterwards must have been set by RetrieveData and
        // is not left over from the request's construction.
        request.GetSqlData()->SetNull(false);
        EXPECT_FALSE(subquery.RetrieveData(column, request));
        EXPECT_TRUE(request.GetSqlData()->IsNull());
        EXPECT_FALSE(subquery.MarkCell(column));
    }
    EXPECT_EQ(retrieved, rows->m_retrieveCount);
    // The column index is still checked when there is no row: with two columns, index 2 raises and
    // does not read as NULL.
    ETDataRequest beyond(SQL_INTEGER, false);
    EXPECT_EQ("InvalidArgument", FerrowTest::Raised([&] { subquery.RetrieveData(2, beyond); })
                                     ->GetMessageKeyOrText()
                                     .GetAsUTF8());
}
