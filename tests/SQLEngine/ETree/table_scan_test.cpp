// The table scan over the in-memory engine's table: the outer join's NULL
// row, what passes to the driver's table, the log string.
#include "relational_testing.h"

#include "Support/TypedDataWrapper/SqlData.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace RelationalTesting;

MemoryTableData TwoRows(std::wstring in_catalog = L"SPARK", std::wstring in_schema = L"default")
{
    MemoryTableData data{std::move(in_catalog), std::move(in_schema), L"t", {L"a", L"b"}, {{L"1", L"x"}, {L"2", L"y"}}};
    data.m_columnTypes = {{SQL_WVARCHAR}, {SQL_WVARCHAR}};
    return data;
}

std::string TextOf(ETDataRequest& in_request)
{
    return Tavro::Support::tavro_wstring(*in_request.GetSqlData()).GetAsUTF8();
}

using TableScanTest = RelationalOperatorTest;

TEST_F(TableScanTest, AnOuterJoinTableWithoutARowReadsNullWithoutAskingTheDriver)
{
    MemoryTable* driverTable = nullptr;
    AutoPtr<ETTable> table = TableOver(TwoRows(), true, &driverTable);
    table->Open(ETRelationalExpr::Context());
    ETDataRequest cell(SQL_WVARCHAR, false);
    cell.SetMaxSize(ETDataRequest::RETRIEVE_ALL_DATA);

    // Before any move and after Reset, as after a failed move: NULL, not
    // marked, the driver not asked; a column past the table's is refused.
    for (int pass = 0; pass < 3; ++pass)
    {
        SCOPED_TRACE(pass);
        cell.GetSqlData()->SetNull(false);
        EXPECT_FALSE(table->RetrieveData(1, cell));
        EXPECT_TRUE(cell.GetSqlData()->IsNull());
        EXPECT_FALSE(table->MarkCell(0));
        EXPECT_EQ(0u, driverTable->m_retrieveCount);
        EXPECT_TRUE(RaisesInternal("InvalidArgument", "", "ETree/Relational/ETTable.cpp",
                                   [&] { table->RetrieveData(2, cell); }));
        if (0 == pass)
        {
            ASSERT_TRUE(table->Move(Next()));
            table->RetrieveData(0, cell);
            EXPECT_EQ("1", TextOf(cell));
            EXPECT_TRUE(table->MarkCell(0));
            EXPECT_EQ(1u, driverTable->m_retrieveCount);
            table->Reset();
            driverTable->m_retrieveCount = 0;
        }
        else if (1 == pass)
        {
            ASSERT_TRUE(table->Move(Next()));
            ASSERT_TRUE(table->Move(Next()));
            EXPECT_FALSE(table->Move(Next()));
            driverTable->m_retrieveCount = 0;
        }
    }
}

TEST_F(TableScanTest, ATableOffTheNullableSideAsksTheDriverAfterAFailedMove)
{
    MemoryTable* driverTable = nullptr;
    AutoPtr<ETTable> table = TableOver(TwoRows(), false, &driverTable);
    table->Open(ETRelationalExpr::Context());
    while (table->Move(Next()))
    {
    }
    ETDataRequest cell(SQL_WVARCHAR, false);
    EXPECT_THROW(table->RetrieveData(0, cell), std::out_of_range);
    EXPECT_EQ(1u, driverTable->m_retrieveCount);
}

TEST_F(TableScanTest, MovesBookmarksCountsAndChangesPassToTheDriversTable)
{
    MemoryTable* driverTable = nullptr;
    MemoryTableData data = TwoRows();
    data.m_isRowCountKnown = false;
    AutoPtr<ETTable> table = TableOver(data, false, &driverTable);
    EXPECT_EQ(ET_NT_RX_TABLE, table->GetNodeType());
    EXPECT_EQ("ETTable: SPARK.default.t", table->GetLogString().GetAsUTF8());
    EXPECT_EQ(0u, table->GetChildCount());
    EXPECT_TRUE(RaisesInternal("InvalidOperation", "GetChild", "ETree/Relational/ETTable.cpp",
                               [&] { table->GetChild(0); }));
    EXPECT_EQ(2u, table->GetColumnCount());
    EXPECT_EQ(driverTable->GetSelectColumns()->GetColumn(1), table->GetColumn(1));
    uint64_t count = 0;
    EXPECT_FALSE(table->GetRowCount(count));

    EXPECT_FALSE(table->IsOpen());
    table->Open(ETRelationalExpr::Context());
    EXPECT_TRUE(table->IsOpen());
    ASSERT_TRUE(table->Move(Next()));
    ASSERT_EQ(8u, table->GetBookmarkSize());
    unsigned char first[8];
    table->GetBookmark(first);
    ASSERT_TRUE(table->Move(Next()));
    EXPECT_FALSE(table->Move(Next()));
    // Back to the first row through its bookmark: the row is current again.
    ASSERT_TRUE(table->GotoBookmark(first));
    ETDataRequest cell(SQL_WVARCHAR, false);
    cell.SetMaxSize(ETDataRequest::RETRIEVE_ALL_DATA);
    table->RetrieveData(1, cell);
    EXPECT_EQ("x", TextOf(cell));

    table->OnStartDMLBatch(DSIExtResultSet::DSIEXT_DML_UPDATE, 2, {1});
    table->OnStartRowUpdate();
    AutoPtr<SqlTypeMetadata> integer = TypeOf(SQL_INTEGER);
    ETDataRequest value(integer.Get(), false);
    *static_cast<int32_t*>(value.GetSqlData()->GetBuffer()) = 42;
    table->WriteData(1, value.GetSqlData(), 0, false);
    table->WriteData(0, nullptr, 0, true);
    table->OnFinishRowUpdate();
    table->AppendRow();
    table->DeleteRow();
    EXPECT_TRUE(table->OnFinishDMLBatch().IsNull());
    EXPECT_EQ((std::vector<std::string>{"Start(1,2,[1])", "StartRow", "W1@0=42", "W0=DEFAULT", "FinishRow", "Append",
                                        "Delete", "Finish"}),
              driverTable->m_dmlCalls);
    EXPECT_DEATH(table->WriteData(0, nullptr, 0, false), "Assertion Failed");

    table->Close();
    EXPECT_FALSE(table->IsOpen());

    MemoryTableData unmarked = TwoRows(L"", L"");
    unmarked.m_bookmarkSize = 0;
    AutoPtr<ETTable> bare = TableOver(unmarked);
    EXPECT_EQ("ETTable: ..t", bare->GetLogString().GetAsUTF8());
    EXPECT_EQ(0u, bare->GetBookmarkSize());
    EXPECT_TRUE(RaisesInternal("InvalidArgument", "", "ETree/Relational/ETTable.cpp",
                               [] { ETTable(SharedPtr<DSIExtResultSet>(), false); }));
}

} // namespace
