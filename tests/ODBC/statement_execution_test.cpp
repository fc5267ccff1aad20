// Preparing and running catalog functions through a statement of the test
// driver: the state a prepare leads to, its mode, the query-text line, a
// failed or exhausted prepare; the catalog functions' special cases of
// SQLTables, what reaches the data engine, and failures by state.
#include "DSI/DSIConnPropertyKey.h"
#include "DSI/DSIDriverPropertyKey.h"
#include "ODBC/CatalogFunctionUtilities.h"
#include "ODBC/Connection.h"
#include "ODBC/QueryManager.h"
#include "ODBC/Statement.h"
#include "ODBC/StatementState2.h"
#include "ODBC/StatementState3.h"
#include "ODBC/StatementState5.h"
#include "Support/AttributeData.h"
#include "TestDataEngine.h"

#include "query_testing.h"
#include "statement_testing.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <new>
#include <string>
#include <vector>

using namespace Tavro::ODBC;
using namespace FerrowTest;
using Tavro::Support::AttributeData;
using Tavro::Support::Variant;

namespace {

std::vector<std::string> States(Statement& in_statement)
{
    return Records(in_statement.GetDiagManager(), true);
}

class StatementExecutionTest : public QueryTest
{
protected:
    ~StatementExecutionTest() override { TestDriverScript::Reset(); }

    int16_t PrepareText(const char* in_text)
    {
        std::vector<unsigned char> text = ToWide(in_text);
        return m_statement.SQLPrepareW(text.data(), SQL_NTS);
    }

    int16_t ResultColumns()
    {
        int16_t count = -1;
        EXPECT_EQ(SQL_SUCCESS, m_statement.SQLNumResultCols(&count));
        return count;
    }

    /// Lines of the driver's log since the test began that say so.
    size_t LinesSince(size_t in_from, const std::string& in_text) const
    {
        const auto& records = ODBCTestEnvironment::Log().Records();
        size_t count = 0;
        for (size_t i = in_from; i < records.size(); ++i)
        {
            count += (records[i].text == in_text) ? 1 : 0;
        }
        return count;
    }
};

TEST_F(StatementExecutionTest, APrepareLeadsToS3WithResultColumnsAndToS2Without)
{
    m_prepareColumns = IntegerColumns(3);
    ASSERT_EQ(SQL_SUCCESS, m_statement.SQLSetStmtAttrW(SQL_ATTR_ENABLE_AUTO_IPD, AsValue(SQL_FALSE), 0));
    ASSERT_EQ(SQL_SUCCESS, PrepareText("SELECT a, b, c FROM t"))
        << ::testing::PrintToString(Records(m_statement.GetDiagManager(), false));
    EXPECT_NE(nullptr, dynamic_cast<const StatementState3*>(m_statement.GetCurrentState()));
    EXPECT_EQ(3, ResultColumns());
    EXPECT_TRUE(m_statement.GetPreparedBySQLPrepare());
    EXPECT_FALSE(m_wasDirectExecute);
    EXPECT_FALSE(m_describeParameters) << "the application describes its parameters";

    // Re-prepared in S3, now without columns; the query asks to describe
    // its parameters itself.
    m_prepareColumns.reset();
    ASSERT_EQ(SQL_SUCCESS, m_statement.SQLSetStmtAttrW(SQL_ATTR_ENABLE_AUTO_IPD, AsValue(SQL_TRUE), 0));
    ASSERT_EQ(SQL_SUCCESS, PrepareText("UPDATE t SET a = 1"));
    EXPECT_NE(nullptr, dynamic_cast<const StatementState2*>(m_statement.GetCurrentState()));
    EXPECT_TRUE(m_describeParameters);
    EXPECT_EQ((std::vector<std::string>{"SELECT a, b, c FROM t", "UPDATE t SET a = 1"}), m_prepares);
}

TEST_F(StatementExecutionTest, TheQueryTextIsLoggedOnlyWhenTheDriverAsksForIt)
{
    const size_t start = ODBCTestEnvironment::Log().Records().size();
    ASSERT_EQ(SQL_SUCCESS, PrepareText("SELECT 1 FROM logged"));
    EXPECT_EQ(1u, LinesSince(start, "Preparing query: SELECT 1 FROM logged"));

    ScopedDriverProperty quiet(Tavro::DSI::DSI_DRIVER_QUERY_TEXT_LOG_LEVEL,
                               AttributeData::MakeNewInt32AttributeData(3));
    ASSERT_EQ(SQL_SUCCESS, PrepareText("SELECT 1 FROM quiet"));
    EXPECT_EQ(0u, LinesSince(start, "Preparing query: SELECT 1 FROM quiet"));
}

TEST_F(StatementExecutionTest, AFailedPrepareGivesUpThePreparedQueryAndRunningOutOfMemoryIsAGeneralError)
{
    m_prepareColumns = IntegerColumns(1);
    ASSERT_EQ(SQL_SUCCESS, PrepareText("SELECT 1"));
    m_prepareYieldsNothing = true;
    EXPECT_EQ(SQL_ERROR, PrepareText("SELECT 2"));
    EXPECT_EQ(std::vector<std::string>{"HY000"}, States(m_statement));
    EXPECT_EQ(nullptr, m_statement.GetQueryManager());
    EXPECT_EQ(SQL_ERROR, m_statement.SQLExecute());
    EXPECT_EQ(std::vector<std::string>{"HY010"}, States(m_statement)) << "back in S1";

    TestDriverScript::s_prepare = [](const TestPrepareCall&) -> Tavro::Support::AutoPtr<Tavro::DSI::IQueryExecutor> {
        throw std::bad_alloc();
    };
    EXPECT_EQ(SQL_ERROR, PrepareText("SELECT 3"));
    const std::vector<std::string> records = Records(m_statement.GetDiagManager(), false);
    ASSERT_EQ(1u, records.size());
    EXPECT_EQ("HY000", records[0].substr(0, 5));
    EXPECT_NE(std::string::npos, records[0].find("Memory allocation error")) << records[0];
}

struct TablesCase
{
    const char* m_label;
    std::vector<Variant> m_arguments;
    bool m_isMetadataId;
    Tavro::DSI::DSIMetadataTableID m_tableId;
    std::vector<std::string> m_passed;
};

TEST_F(StatementExecutionTest, SQLTablesListsCatalogsSchemasOrTableTypesForItsSpecialArguments)
{
    ConnectionTestBed::SetConnectionProperty(m_connection, Tavro::DSI::DSI_CONN_CURRENT_CATALOG,
                                             AttributeData::MakeNewWStringAttributeData(W("main")));
    for (const Tavro::DSI::DSIMetadataTableID table :
         {Tavro::DSI::DSI_TABLE_METADATA, Tavro::DSI::DSI_CATALOG_METADATA, Tavro::DSI::DSI_SCHEMA_METADATA,
          Tavro::DSI::DSI_TABLE_TYPE_METADATA})
    {
        TestCatalogScript::s_rows[table] = {};
    }
    const Variant empty(L"");
    const Variant all(L"%");
    const std::vector<TablesCase> cases{
        {"catalogs", {all, empty, empty, empty}, false, Tavro::DSI::DSI_CATALOG_METADATA, {"%", "", "", ""}},
        {"catalogs whatever the type",
         {all, empty, empty, Variant(L"TABLE")},
         false,
         Tavro::DSI::DSI_CATALOG_METADATA,
         {"%", "", "", "TABLE"}},
        {"schemas, in the catalog a null one stands for",
         {empty, all, empty, empty},
         false,
         Tavro::DSI::DSI_SCHEMA_METADATA,
         {"main", "%", "", ""}},
        {"table types", {empty, empty, empty, all}, false, Tavro::DSI::DSI_TABLE_TYPE_METADATA, {"", "", "", "%"}},
        {"a table type of its own is an ordinary request",
         {empty, empty, empty, Variant(L"TABLE")},
         false,
         Tavro::DSI::DSI_TABLE_METADATA,
         {"", "", "", "TABLE"}},
        {"identifiers are taken as they are",
         {all, empty, empty, empty},
         true,
         Tavro::DSI::DSI_TABLE_METADATA,
         {"%", "", "", ""}},
    };
    for (const TablesCase& c : cases)
    {
        SCOPED_TRACE(c.m_label);
        ASSERT_EQ(SQL_SUCCESS, m_statement.SQLSetStmtAttrW(SQL_ATTR_METADATA_ID,
                                                           AsValue(c.m_isMetadataId ? SQL_TRUE : SQL_FALSE), 0));
        ASSERT_EQ(SQL_SUCCESS, m_statement.ExecuteCatalogFunction(CATALOG_FUNCTION_TABLES, c.m_arguments))
            << (States(m_statement).empty() ? "" : States(m_statement).front());
        ASSERT_FALSE(TestCatalogScript::s_calls.empty());
        const TestMetadataCall& call = TestCatalogScript::s_calls.back();
        EXPECT_EQ(c.m_tableId, call.m_tableId);
        EXPECT_EQ(c.m_passed, call.m_arguments);
        EXPECT_EQ(c.m_isMetadataId, call.m_isMetadataId);
        EXPECT_TRUE(m_statement.HasCursor());
        EXPECT_FALSE(m_statement.GetPreparedBySQLPrepare());
        ASSERT_EQ(SQL_SUCCESS, m_statement.SQLCloseCursor());
    }
}

TEST_F(StatementExecutionTest, ACatalogResultIsDescribedAndTheConnectionsCharactersReachTheEngine)
{
    TestCatalogScript::s_rows[Tavro::DSI::DSI_TABLE_METADATA] = {
        {{Tavro::DSI::DSI_TABLE_NAME_COLUMN_TAG, "orders"}, {Tavro::DSI::DSI_TABLE_TYPE_COLUMN_TAG, "TABLE"}}};
    const Variant empty(L"");
    ASSERT_EQ(SQL_SUCCESS,
              m_statement.ExecuteCatalogFunction(CATALOG_FUNCTION_TABLES, {empty, empty, Variant(L"ord%"), empty}));
    EXPECT_EQ(5, ResultColumns());
    WideBuffer name(32);
    ASSERT_EQ(SQL_SUCCESS,
              m_statement.SQLDescribeColW(3, name.Data(), 32, nullptr, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ("TABLE_NAME", name.Text());

    const TestMetadataCall& call = TestCatalogScript::s_calls.back();
    auto text = [&](uint16_t in_info) {
        const AttributeData* value = m_connection.GetInfo(in_info);
        return (nullptr == value) ? std::string() : value->GetWStringValue()->GetAsUTF8();
    };
    EXPECT_EQ(text(SQL_SEARCH_PATTERN_ESCAPE), call.m_escapeChar);
    EXPECT_EQ(text(SQL_IDENTIFIER_QUOTE_CHAR), call.m_identifierQuoteChar);
}

TEST_F(StatementExecutionTest, ACatalogFunctionThatFailsItsChecksLeavesAPreparedStatementInS1)
{
    // SQLColumns with identifiers: a null table name is refused.
    const std::vector<Variant> arguments{Variant(L""), Variant(L""), Variant(), Variant(L"%")};
    ASSERT_EQ(SQL_SUCCESS, m_statement.SQLSetStmtAttrW(SQL_ATTR_METADATA_ID, AsValue(SQL_TRUE), 0));
    EXPECT_EQ(SQL_ERROR, m_statement.ExecuteCatalogFunction(CATALOG_FUNCTION_COLUMNS, arguments));
    EXPECT_EQ(std::vector<std::string>{"HY009"}, States(m_statement));
    EXPECT_TRUE(TestCatalogScript::s_calls.empty()) << "refused before the engine is asked";

    m_prepareColumns = IntegerColumns(1);
    ASSERT_EQ(SQL_SUCCESS, PrepareText("SELECT 1"));
    EXPECT_EQ(SQL_ERROR, m_statement.ExecuteCatalogFunction(CATALOG_FUNCTION_COLUMNS, arguments));
    EXPECT_EQ(std::vector<std::string>{"HY009"}, States(m_statement));
    EXPECT_EQ(nullptr, m_statement.GetQueryManager()) << "the prepared query is given up";
    EXPECT_EQ(SQL_ERROR, m_statement.SQLExecute());
    EXPECT_EQ(std::vector<std::string>{"HY010"}, States(m_statement));
}

} // namespace
