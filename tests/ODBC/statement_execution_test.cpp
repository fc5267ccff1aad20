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
#include "ODBC/StatementState1.h"
#include "ODBC/StatementState10.h"
#include "ODBC/StatementState4.h"
#include "ODBC/StatementState5.h"
#include "ODBC/StatementState8.h"
#include "ODBC/StatementState9.h"
#include "Support/DiagState.h"
#include "Support/Exceptions/ComponentId.h"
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

// The bare five-character states, for comparing whole lists. Tests that also look at the message
// text call Records with false instead.
std::vector<std::string> States(Statement& in_statement)
{
    return Records(in_statement.GetDiagManager(), true);
}

class StatementExecutionTest : public QueryTest
{
protected:
    StatementExecutionTest()
    {
        // Executions report success themselves instead of by statuses.
        TestDriverScript::s_prepare = [this, base = TestDriverScript::s_prepare](const TestPrepareCall& in_call) {
            // The captured base is a copy of the script taken before this assignment, so the
            // wrapper calls the previous script and not itself.
            Tavro::Support::AutoPtr<Tavro::DSI::IQueryExecutor> executor = base(in_call);
            // With no executor returned, as when a test makes the prepare yield nothing, there is
            // none for m_executor to stand for and it is left alone.
            if (!executor.IsNull())
            {
                m_executor->m_resultKind = 1;
            }
            return executor;
        };
    }

    // The script is static and the wrapper captures this fixture. Left in place, it would be
    // called by a later test with a dangling pointer.
    ~StatementExecutionTest() override { TestDriverScript::Reset(); }

    // The text is terminated by ToWide, so SQL_NTS suffices, and the buffer lives until the call
    // has returned.
    int16_t PrepareText(const char* in_text)
    {
        std::vector<unsigned char> text = ToWide(in_text);
        return m_statement.SQLPrepareW(text.data(), SQL_NTS);
    }

    // Uses EXPECT because the function returns a value, which a fatal ASSERT does not allow. The
    // -1 makes a count that was not written stand out.
    int16_t ResultColumns()
    {
        int16_t count = -1;
        EXPECT_EQ(SQL_SUCCESS, m_statement.SQLNumResultCols(&count));
        return count;
    }

    // The cast also accepts classes derived from TState, so this is a test for a kind of state and
    // not for the exact type.
    template <class TState>
    bool IsIn() const
    {
        return nullptr != dynamic_cast<const TState*>(m_statement.GetCurrentState());
    }

    int16_t ExecDirect(const char* in_text)
    {
        std::vector<unsigned char> text = ToWide(in_text);
        return m_statement.SQLExecDirectW(text.data(), SQL_NTS);
    }

    /// Lines of the driver's log since the test began that say so.
    size_t LinesSince(size_t in_from, const std::string& in_text) const
    {
        // The log is shared by the whole test environment. Callers pass the number of records they
        // saw before their call, so lines written by earlier tests are not counted.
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
    // Result columns known at prepare time are what leads to S3; the same test later clears them
    // to reach S2.
    m_prepareColumns = IntegerColumns(3);
    // With automatic IPD off, the prepare must be told not to describe the parameters. The second
    // half turns it on and expects the opposite.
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
    // Both texts reached the driver in order: the second prepare really ran and did not reuse the
    // first.
    EXPECT_EQ((std::vector<std::string>{"SELECT a, b, c FROM t", "UPDATE t SET a = 1"}), m_prepares);
}

TEST_F(StatementExecutionTest, TheQueryTextIsLoggedOnlyWhenTheDriverAsksForIt)
{
    // Taken before the prepare, so that its own line falls in the counted range. The second check
    // can reuse this start because its query text is different.
    const size_t start = ODBCTestEnvironment::Log().Records().size();
    ASSERT_EQ(SQL_SUCCESS, PrepareText("SELECT 1 FROM logged"));
    EXPECT_EQ(1u, LinesSince(start, "Preparing query: SELECT 1 FROM logged"));

    // With the property at 3, a prepare that succeeds just like the first one writes no such line.
    ScopedDriverProperty quiet(Tavro::DSI::DSI_DRIVER_QUERY_TEXT_LOG_LEVEL,
                               AttributeData::MakeNewInt32AttributeData(3));
    ASSERT_EQ(SQL_SUCCESS, PrepareText("SELECT 1 FROM quiet"));
    EXPECT_EQ(0u, LinesSince(start, "Preparing query: SELECT 1 FROM quiet"));
}

TEST_F(StatementExecutionTest, AFailedPrepareGivesUpThePreparedQueryAndRunningOutOfMemoryIsAGeneralError)
{
    m_prepareColumns = IntegerColumns(1);
    // A successful prepare first, so that the failing one has an earlier query to give up.
    ASSERT_EQ(SQL_SUCCESS, PrepareText("SELECT 1"));
    m_prepareYieldsNothing = true;
    EXPECT_EQ(SQL_ERROR, PrepareText("SELECT 2"));
    EXPECT_EQ(std::vector<std::string>{"HY000"}, States(m_statement));
    // The earlier query is not restored: the statement holds neither the new query nor the old
    // one.
    EXPECT_EQ(nullptr, m_statement.GetQueryManager());
    // HY010 is the function sequence error, given because nothing is prepared. It confirms the
    // state from the outside.
    EXPECT_EQ(SQL_ERROR, m_statement.SQLExecute());
    EXPECT_EQ(std::vector<std::string>{"HY010"}, States(m_statement)) << "back in S1";

    // Replaces the whole chain of scripts, the fixture's wrapper included; the destructor's reset
    // clears it away.
    TestDriverScript::s_prepare = [](const TestPrepareCall&) -> Tavro::Support::AutoPtr<Tavro::DSI::IQueryExecutor> {
        throw std::bad_alloc();
    };
    EXPECT_EQ(SQL_ERROR, PrepareText("SELECT 3"));
    const std::vector<std::string> records = Records(m_statement.GetDiagManager(), false);
    ASSERT_EQ(1u, records.size());
    // The state is the general HY000, so the message text has to tell the application that memory
    // ran out.
    EXPECT_EQ("HY000", records[0].substr(0, 5));
    EXPECT_NE(std::string::npos, records[0].find("Memory allocation error")) << records[0];
}

// The arguments are in the order of SQLTables: catalog, schema, table, table type. m_tableId is
// the metadata table the engine must be asked for and m_passed the arguments as they arrive there.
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
    // The schemas row expects this name: its first argument reaches the engine as "main". The two
    // table-type rows give the same first argument and it is passed on unchanged, so the
    // replacement belongs to the schema list.
    ConnectionTestBed::SetConnectionProperty(m_connection, Tavro::DSI::DSI_CONN_CURRENT_CATALOG,
                                             AttributeData::MakeNewWStringAttributeData(W("main")));
    for (const Tavro::DSI::DSIMetadataTableID table :
         {Tavro::DSI::DSI_TABLE_METADATA, Tavro::DSI::DSI_CATALOG_METADATA, Tavro::DSI::DSI_SCHEMA_METADATA,
          Tavro::DSI::DSI_TABLE_TYPE_METADATA})
    {
        // Gives each metadata table used by the cases an entry without rows. The test looks at
        // what was asked for, not at data.
        TestCatalogScript::s_rows[table] = {};
    }
    const Variant empty(L"");
    const Variant all(L"%");
    // The first and last rows have identical arguments and differ in the metadata id alone. With
    // it off, "%" as catalog asks for the list of catalogs; with it on, "%" is an ordinary
    // identifier and the request goes to the table metadata.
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
        // Set in each round, since the attribute stays on the statement and would otherwise carry
        // over from the case before.
        ASSERT_EQ(SQL_SUCCESS, m_statement.SQLSetStmtAttrW(SQL_ATTR_METADATA_ID,
                                                           AsValue(c.m_isMetadataId ? SQL_TRUE : SQL_FALSE), 0));
        ASSERT_EQ(SQL_SUCCESS, m_statement.ExecuteCatalogFunction(CATALOG_FUNCTION_TABLES, c.m_arguments))
            << (States(m_statement).empty() ? "" : States(m_statement).front());
        // Guards the back() below, which is undefined on an empty list. The calls pile up over the
        // cases, so the last one is the one just made.
        ASSERT_FALSE(TestCatalogScript::s_calls.empty());
        const TestMetadataCall& call = TestCatalogScript::s_calls.back();
        EXPECT_EQ(c.m_tableId, call.m_tableId);
        EXPECT_EQ(c.m_passed, call.m_arguments);
        EXPECT_EQ(c.m_isMetadataId, call.m_isMetadataId);
        EXPECT_TRUE(m_statement.HasCursor());
        // A catalog function opens a cursor without counting as a prepare by the application.
        EXPECT_FALSE(m_statement.GetPreparedBySQLPrepare());
        // The next round runs another catalog function on the same statement, which ODBC refuses
        // while a cursor is open.
        ASSERT_EQ(SQL_SUCCESS, m_statement.SQLCloseCursor());
    }
}

TEST_F(StatementExecutionTest, ACatalogResultIsDescribedAndTheConnectionsCharactersReachTheEngine)
{
    // One row, given by column tag; the columns left out here still belong to the result, which is
    // described with all five.
    TestCatalogScript::s_rows[Tavro::DSI::DSI_TABLE_METADATA] = {
        {{Tavro::DSI::DSI_TABLE_NAME_COLUMN_TAG, "orders"}, {Tavro::DSI::DSI_TABLE_TYPE_COLUMN_TAG, "TABLE"}}};
    const Variant empty(L"");
    ASSERT_EQ(SQL_SUCCESS,
              m_statement.ExecuteCatalogFunction(CATALOG_FUNCTION_TABLES, {empty, empty, Variant(L"ord%"), empty}));
    // The five columns that ODBC defines for SQLTables: catalog, schema, table name, table type
    // and remarks. The table name is therefore the third, described below.
    EXPECT_EQ(5, ResultColumns());
    WideBuffer name(32);
    ASSERT_EQ(SQL_SUCCESS,
              m_statement.SQLDescribeColW(3, name.Data(), 32, nullptr, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ("TABLE_NAME", name.Text());

    const TestMetadataCall& call = TestCatalogScript::s_calls.back();
    // Compares with what the connection itself reports and not with fixed characters, so the test
    // holds for whatever escape and quote characters it is set up with. Information the connection
    // does not have counts as an empty text.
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
    // With the metadata id on, the arguments are identifiers, and ODBC does not allow those to be
    // null. HY009 is its state for that.
    ASSERT_EQ(SQL_SUCCESS, m_statement.SQLSetStmtAttrW(SQL_ATTR_METADATA_ID, AsValue(SQL_TRUE), 0));
    EXPECT_EQ(SQL_ERROR, m_statement.ExecuteCatalogFunction(CATALOG_FUNCTION_COLUMNS, arguments));
    EXPECT_EQ(std::vector<std::string>{"HY009"}, States(m_statement));
    EXPECT_TRUE(TestCatalogScript::s_calls.empty()) << "refused before the engine is asked";

    // The same failure again, now from a prepared statement. Failing its checks still costs the
    // statement its prepared query, although the engine was not asked.
    m_prepareColumns = IntegerColumns(1);
    ASSERT_EQ(SQL_SUCCESS, PrepareText("SELECT 1"));
    EXPECT_EQ(SQL_ERROR, m_statement.ExecuteCatalogFunction(CATALOG_FUNCTION_COLUMNS, arguments));
    EXPECT_EQ(std::vector<std::string>{"HY009"}, States(m_statement));
    EXPECT_EQ(nullptr, m_statement.GetQueryManager()) << "the prepared query is given up";
    // The sequence error shows that the statement went back to S1 and not to the prepared state it
    // came from.
    EXPECT_EQ(SQL_ERROR, m_statement.SQLExecute());
    EXPECT_EQ(std::vector<std::string>{"HY010"}, States(m_statement));
}

// m_code is what the direct execution returns, m_toCursor whether it ends in S5 instead of S4, and
// m_columns the count of result columns afterwards.
struct ExecDirectCase
{
    const char* m_label;
    TestResultEntry m_result;
    int16_t m_code;
    bool m_toCursor;
    int16_t m_columns;
};

TEST_F(StatementExecutionTest, ADirectExecutionGoesToS5ForAResultSetAndToS4OtherwiseDescribingWhatItGot)
{
    // The last row returns SQL_NO_DATA for a count of 0, yet the execution did take place: the
    // statement still goes to S4.
    const std::vector<ExecDirectCase> cases{
        {"result set", TestResultEntry::ResultSet(IntegerColumns(2)), SQL_SUCCESS, true, 2},
        {"row count", TestResultEntry::RowCount(3), SQL_SUCCESS, false, 0},
        {"nothing affected", TestResultEntry::RowCount(0), SQL_NO_DATA, false, 0},
    };
    for (const ExecDirectCase& c : cases)
    {
        SCOPED_TRACE(c.m_label);
        m_results = std::vector<TestResultEntry>{c.m_result};
        ASSERT_EQ(c.m_code, ExecDirect("SELECT x")) << ::testing::PrintToString(States(m_statement));
        EXPECT_EQ(c.m_toCursor, IsIn<StatementState5>());
        // Together with the line above, this requires exactly one of the two states.
        EXPECT_EQ(!c.m_toCursor, IsIn<StatementState4>());
        // The helper also expects SQLNumResultCols to succeed, so a statement in S4 answers with 0
        // columns and not with an error.
        EXPECT_EQ(c.m_columns, ResultColumns());
        EXPECT_TRUE(m_wasDirectExecute);
        EXPECT_FALSE(m_statement.GetPreparedBySQLPrepare());
        // Not prepared by SQLPrepare: nothing to execute again.
        EXPECT_EQ(SQL_ERROR, m_statement.SQLExecute());
        EXPECT_EQ(std::vector<std::string>{"HY010"}, States(m_statement));
        // SQLCloseCursor would not do here, because the row-count cases end without a cursor and
        // it would fail. Closing through SQLFreeStmt is valid from both states and, with no
        // prepared query to keep, leads to S1.
        ASSERT_EQ(SQL_SUCCESS, m_statement.SQLFreeStmt(SQL_CLOSE));
        EXPECT_TRUE(IsIn<StatementState1>());
    }
}

TEST_F(StatementExecutionTest, AFailedDirectExecutionLeavesNoQueryBehind)
{
    m_results = std::vector<TestResultEntry>{TestResultEntry::RowCount(1)};
    m_prepareColumns = IntegerColumns(1);
    // Puts the statement in S3 for the first round. That round's failure leaves it in S1, which is
    // where the second round has to begin, so the order of the two matters.
    ASSERT_EQ(SQL_SUCCESS, PrepareText("SELECT 1"));
    for (const bool isPrepared : {true, false})
    {
        SCOPED_TRACE(isPrepared ? "from S3" : "from S1");
        // Each round wraps the script left by the one before. By the second round the hook is set
        // twice with the same effect, so the nesting does no harm.
        TestDriverScript::s_prepare = [this, base = TestDriverScript::s_prepare](const TestPrepareCall& in_call) {
            Tavro::Support::AutoPtr<Tavro::DSI::IQueryExecutor> executor = base(in_call);
            // The failure comes from the execution and not from the prepare, so there is a query
            // at that moment which has to be dropped.
            m_executor->m_executeHook = [](TestExecuteCall&) {
                throw Tavro::Support::ErrorException(Tavro::Support::DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION,
                                                     Tavro::Support::ODBC_ERROR,
                                                     Tavro::Support::tavro_wstring(L"FuncSeqErr"));
            };
            return executor;
        };
        EXPECT_EQ(SQL_ERROR, ExecDirect("SELEC 1"));
        EXPECT_EQ(std::vector<std::string>{"42000"}, States(m_statement));
        EXPECT_TRUE(IsIn<StatementState1>());
        EXPECT_EQ(nullptr, m_statement.GetQueryManager());
        int64_t rows = 0;
        // No row count is left to read either; the statement answers as if nothing had been
        // executed.
        EXPECT_EQ(SQL_ERROR, m_statement.SQLRowCount(&rows));
        EXPECT_EQ(std::vector<std::string>{"HY010"}, States(m_statement));
    }
}

// A NUL within the length given is refused before anything runs, with the
// character it is at; a character beyond the 16-bit range counts once, in
// either width of code unit.
TEST_F(StatementExecutionTest, ANulWithinTheGivenLengthIsRefusedNamingItsCharacter)
{
    // The text ahead of the NUL, and the position the message must name, counted in characters
    // from 1.
    struct Case
    {
        std::string before;
        std::string character;
    };
    // "SELECT" has 6 characters, so its NUL is character 7. In the second text the emoji is
    // character 9 and the closing quote 10, which puts the NUL at 11; counting 16-bit units would
    // give 12, as the emoji takes two. With nothing before it, the NUL is character 1.
    const Case cases[] = {{"SELECT", "7"}, {"SELECT '\xF0\x9F\x98\x80'", "11"}, {"", "1"}};
    // The width of a code unit depends on the environment, so lengths in units are worked out from
    // the byte size.
    const size_t unitBytes = static_cast<size_t>(ODBCTestEnvironment::CodeUnitBytes());
    for (const Case& one : cases)
    {
        SCOPED_TRACE(one.before);
        // The terminator ToWide writes stays inside the text.
        std::vector<unsigned char> text = ToWide(one.before);
        const std::vector<unsigned char> rest = ToWide(" 1");
        text.insert(text.end(), rest.begin(), rest.end());
        // Leaves out the terminator of the appended part and keeps the one in the middle. For
        // "SELECT" that is 6 + 1 + 2 + 1 = 10 units, of which 9 are passed.
        const int32_t units = static_cast<int32_t>(text.size() / unitBytes) - 1;
        EXPECT_EQ(SQL_ERROR, m_statement.SQLExecDirectW(text.data(), units));
        // Refused before a query is created, not merely before it is executed.
        EXPECT_EQ(nullptr, m_statement.GetQueryManager());
        const std::vector<std::string> records = Records(m_statement.GetDiagManager(), false);
        ASSERT_EQ(1u, records.size());
        // A result of 0 means that the record begins with the state, not just that it contains it.
        EXPECT_EQ(0u, records[0].find("42000 ")) << records[0];
        // The comma ends the number, so that a position of 1 is not satisfied by a message that
        // says 11.
        EXPECT_NE(std::string::npos, records[0].find("at character " + one.character + ",")) << records[0];
    }
    // The same texts with the NUL outside the length run.
    m_results = std::vector<TestResultEntry>{TestResultEntry::RowCount(1)};
    m_prepareColumns = IntegerColumns(1);
    std::vector<unsigned char> text = ToWide("SELECT 1");
    // The 8 units are exactly "SELECT 1", so the terminator lies just past the given length and
    // the text runs.
    EXPECT_EQ(SQL_SUCCESS, m_statement.SQLExecDirectW(text.data(), 8));
}

// A data store that refuses one set of a parameter array posts its error and
// lets the others go in: the execution succeeds, with information, so that
// the application (and a driver manager, which reads records only then)
// learns of the record.
TEST_F(StatementExecutionTest, AnExecutionWithARefusedParameterSetReturnsWithInformation)
{
    m_parameters = {Param(1, SQL_INTEGER)};
    m_results = std::vector<TestResultEntry>{TestResultEntry::RowCount(2)};
    TestDriverScript::s_prepare = [this, base = TestDriverScript::s_prepare](const TestPrepareCall& in_call) {
        Tavro::Support::AutoPtr<Tavro::DSI::IQueryExecutor> executor = base(in_call);
        // Undoes the 1 set by the fixture's wrapper, so that the statuses set in the hook below
        // are what reports the outcome.
        m_executor->m_resultKind = 0;
        m_executor->m_executeHook = [](TestExecuteCall& in_execute) {
            // Parameter sets are numbered from 1. The second of the three is marked as failed, the
            // other two as done.
            in_execute.m_statuses->SetStatus(1, Tavro::DSI::DSI_PARAMSET_SUCCESS);
            in_execute.m_statuses->SetStatus(2, Tavro::DSI::DSI_PARAMSET_ERROR);
            in_execute.m_statuses->SetStatus(3, Tavro::DSI::DSI_PARAMSET_SUCCESS);
            // Posted through the listener and not thrown: an exception would end the execution and
            // turn the whole call into an error.
            in_execute.m_listener->PostError(Tavro::Support::DIAG_INTEGRITY_CONSTRAINT_VIOLATION,
                                             Tavro::Support::ODBC_ERROR, Tavro::Support::tavro_wstring(L"FuncSeqErr"),
                                             2, 1);
        };
        return executor;
    };
    BindInteger(1);
    // Three sets, to match the three statuses that the hook fills in.
    ASSERT_EQ(SQL_SUCCESS, m_statement.SQLSetStmtAttrW(SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<void*>(3), 0));

    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, ExecDirect("INSERT x"));
    // The error record stays on the statement although the call did not fail.
    EXPECT_EQ(std::vector<std::string>{"23000"}, States(m_statement));
    int64_t rows = 0;
    EXPECT_EQ(SQL_SUCCESS, m_statement.SQLRowCount(&rows));
    // The count covers the two sets that went in. It can be read because the execution counts as
    // done.
    EXPECT_EQ(2, rows);
}

// Pairs what the prepare reports with what the execution really yields, so that the two can
// disagree. m_toCursor tells which of them is expected to win under the given setting.
struct PreparedExecuteCase
{
    bool m_hasPrepareColumns;
    TestResultEntry m_result;
    uint32_t m_property;
    bool m_toCursor;
};

TEST_F(StatementExecutionTest, APreparedExecutionGoesWhereThePrepareSaidUnlessTheDriverAsksForTheResult)
{
    // The first and third rows differ in the setting alone: columns were reported but a row count
    // arrives, and the statement goes to S5 with 0 and to S4 with 1. The second and fourth rows
    // show the same for the reverse disagreement. In the last row both agree.
    const std::vector<PreparedExecuteCase> cases{
        // By default what the prepare reported decides.
        {true, TestResultEntry::RowCount(2), 0, true},
        {false, TestResultEntry::ResultSet(IntegerColumns(1)), 0, false},
        // Bit 0 of the driver's setting: the result itself decides.
        {true, TestResultEntry::RowCount(2), 1, false},
        {false, TestResultEntry::ResultSet(IntegerColumns(1)), 1, true},
        {true, TestResultEntry::ResultSet(IntegerColumns(1)), 1, true},
    };
    for (const PreparedExecuteCase& c : cases)
    {
        SCOPED_TRACE(::testing::Message()
                     << "prepared columns " << c.m_hasPrepareColumns << ", setting " << c.m_property);
        ScopedDriverProperty setting(Tavro::DSI::DSI_DRIVER_RESULT_SET_AFTER_EXECUTE,
                                     AttributeData::MakeNewUInt32AttributeData(c.m_property));
        // Cleared first, since a case without columns would otherwise see those of the case
        // before.
        m_prepareColumns.reset();
        if (c.m_hasPrepareColumns)
        {
            m_prepareColumns = IntegerColumns(1);
        }
        // Two copies, because the cases that end in S4 execute the query twice and each execution
        // needs its own result.
        m_results = std::vector<TestResultEntry>{c.m_result, c.m_result};
        ASSERT_EQ(SQL_SUCCESS, PrepareText("SELECT ?"));
        ASSERT_EQ(SQL_SUCCESS, m_statement.SQLExecute()) << ::testing::PrintToString(States(m_statement));
        EXPECT_EQ(c.m_toCursor, IsIn<StatementState5>());
        if (!c.m_toCursor)
        {
            // Executed again in S4, it stays there.
            ASSERT_EQ(SQL_SUCCESS, m_statement.SQLExecute());
            EXPECT_TRUE(IsIn<StatementState4>());
        }
        // For a query prepared by SQLPrepare, closing drops the result but not the query, unlike
        // after a direct execution.
        ASSERT_EQ(SQL_SUCCESS, m_statement.SQLFreeStmt(SQL_CLOSE));
        EXPECT_TRUE(m_statement.GetPreparedBySQLPrepare());
        EXPECT_NE(nullptr, m_statement.GetQueryManager()) << "the prepared query stays";
    }
}

// Sets up one VARCHAR parameter whose value is not in the bound buffer but is sent in pieces
// during the execution: SQLParamData names the parameter, SQLPutData delivers the data.
class DataAtExecutionTest : public StatementExecutionTest
{
protected:
    DataAtExecutionTest()
    {
        TestParameterSpec parameter = Param(1, SQL_VARCHAR);
        parameter.m_length = 10;
        m_parameters = {parameter};
        m_takesPushedData = true;
        // ODBC reads the indicator when the statement is executed, not when it is bound, so the
        // indicator has to be a member that lives as long as the test. The check is an EXPECT
        // because a fatal ASSERT cannot be used in a constructor.
        EXPECT_EQ(SQL_SUCCESS, m_statement.SQLBindParameter(1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 10, 0, m_text,
                                                            0, &m_atExec));
    }

    // Its address is what counts: SQLParamData returns it to tell the application which parameter
    // is wanted. The tests do not put the value here.
    char m_text[8] = {};
    // SQL_DATA_AT_EXEC in the indicator is what makes SQLExecute return SQL_NEED_DATA instead of
    // running to its end.
    int64_t m_atExec = SQL_DATA_AT_EXEC;
};

TEST_F(DataAtExecutionTest, TheExchangeWalksS8ToS10AndTheLastParamDataCompletesTheExecution)
{
    // The whole walk is repeated for both ways in which the executor can take pushed data; the
    // application must see no difference.
    for (const int32_t mode : {0, 1})
    {
        SCOPED_TRACE(mode);
        m_pushedParamMode = mode;
        ASSERT_EQ(SQL_SUCCESS, PrepareText("INSERT INTO t VALUES (?)"));
        if (1 == mode)
        {
            // Has to follow the prepare, which is what creates the executor. In this mode the
            // executor states itself what it wants, here the same pair that heads the received
            // pieces at the end.
            m_pushedExecutor->m_requests = {{1, 1}};
        }
        ASSERT_EQ(SQL_NEED_DATA, m_statement.SQLExecute());
        EXPECT_TRUE(IsIn<StatementState8>());
        // Data is refused in S8, because SQLParamData has not yet named the parameter it would
        // belong to.
        EXPECT_EQ(SQL_ERROR, m_statement.SQLPutData(const_cast<char*>("x"), 1));
        EXPECT_EQ(std::vector<std::string>{"HY010"}, States(m_statement));
        int64_t timeout = 0;
        // Reading an attribute is refused while data is awaited, and the refusal does not disturb
        // the exchange.
        EXPECT_EQ(SQL_ERROR, m_statement.SQLGetStmtAttrW(SQL_ATTR_QUERY_TIMEOUT, &timeout, 0, nullptr));
        EXPECT_TRUE(IsIn<StatementState8>());

        void* value = nullptr;
        ASSERT_EQ(SQL_NEED_DATA, m_statement.SQLParamData(&value));
        EXPECT_EQ(static_cast<void*>(m_text), value);
        EXPECT_TRUE(IsIn<StatementState9>());
        // In S9 a parameter has been named but no data sent, so asking for the next one is out of
        // sequence. The SQLPutData that follows succeeds, so this error does not end the exchange.
        EXPECT_EQ(SQL_ERROR, m_statement.SQLParamData(&value));
        EXPECT_EQ(std::vector<std::string>{"HY010"}, States(m_statement));

        ASSERT_EQ(SQL_SUCCESS, m_statement.SQLPutData(const_cast<char*>("abc"), 3))
            << ::testing::PrintToString(Records(m_statement.GetDiagManager(), false));
        EXPECT_TRUE(IsIn<StatementState10>());
        // Further pieces for the same parameter keep the statement in S10.
        ASSERT_EQ(SQL_SUCCESS, m_statement.SQLPutData(const_cast<char*>("de"), 2));
        EXPECT_TRUE(IsIn<StatementState10>());
        // With no parameter left, this call completes the execution. SQL_NO_DATA is the outcome of
        // the execution and not a failure, as the move to S4 shows. The null argument is accepted
        // since no parameter is named.
        EXPECT_EQ(SQL_NO_DATA, m_statement.SQLParamData(nullptr));
        EXPECT_TRUE(IsIn<StatementState4>());
        using Received = PushedDataQueryExecutor::Received;
        // The pieces reach the executor separately and in order, not joined into "abcde".
        EXPECT_EQ(std::vector<Received>({{1, 1, "abc"}, {1, 1, "de"}}), m_pushedExecutor->m_pushes);
    }
}

TEST_F(DataAtExecutionTest, AFailedPieceOrACancelLeavesTheExchangeAndTheNextExecutionStartsOver)
{
    // Executed directly, the exchange leaves to S1.
    ASSERT_EQ(SQL_NEED_DATA, ExecDirect("INSERT INTO t VALUES (?)"));
    // Goes on to S9, where a piece can be put and so can fail.
    ASSERT_EQ(SQL_NEED_DATA, m_statement.SQLParamData(nullptr));
    // -7 is neither a byte count nor one of the special lengths that ODBC defines, so the piece
    // itself is refused.
    EXPECT_EQ(SQL_ERROR, m_statement.SQLPutData(const_cast<char*>("abc"), -7));
    EXPECT_EQ(1u, States(m_statement).size());
    EXPECT_TRUE(IsIn<StatementState1>());
    EXPECT_EQ(nullptr, m_statement.GetQueryManager());

    // Prepared, it leaves to the prepared state and the query stays.
    ASSERT_EQ(SQL_SUCCESS, PrepareText("INSERT INTO t VALUES (?)"));
    ASSERT_EQ(SQL_NEED_DATA, m_statement.SQLExecute());
    ASSERT_EQ(SQL_NEED_DATA, m_statement.SQLParamData(nullptr));
    // One piece is accepted first, so the cancel arrives in the middle of the parameter's data, in
    // S10.
    ASSERT_EQ(SQL_SUCCESS, m_statement.SQLPutData(const_cast<char*>("abc"), 3));
    EXPECT_EQ(SQL_SUCCESS, m_statement.SQLCancel());
    // S2 and not S3, since the prepare reported no result columns.
    EXPECT_TRUE(IsIn<StatementState2>());
    ASSERT_NE(nullptr, m_statement.GetQueryManager());

    ASSERT_EQ(SQL_NEED_DATA, m_statement.SQLExecute()) << "the exchange starts from the first parameter";
    void* value = nullptr;
    ASSERT_EQ(SQL_NEED_DATA, m_statement.SQLParamData(&value));
    // The first parameter is asked for again, so nothing of the cancelled exchange counts towards
    // this one.
    EXPECT_EQ(static_cast<void*>(m_text), value);
    // The same bad length as before, but with a prepared query: the statement returns to S2 and
    // can be executed again at once.
    EXPECT_EQ(SQL_ERROR, m_statement.SQLPutData(const_cast<char*>("abc"), -7));
    EXPECT_TRUE(IsIn<StatementState2>());
    ASSERT_EQ(SQL_NEED_DATA, m_statement.SQLExecute());
    ASSERT_EQ(SQL_NEED_DATA, m_statement.SQLParamData(nullptr));
    ASSERT_EQ(SQL_SUCCESS, m_statement.SQLPutData(const_cast<char*>("ok"), 2));
    EXPECT_EQ(SQL_NO_DATA, m_statement.SQLParamData(nullptr));
    // Looks at the last piece only, since the piece sent before the cancel may still be in the
    // list.
    EXPECT_EQ("ok", m_pushedExecutor->m_pushes.back().m_value);
}

} // namespace
