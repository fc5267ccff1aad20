// The statement state machine driven through Statement directly (the driver
// manager would pre-empt many of these calls): every statement function in
// every state S1 to S10 as one table, then the transitions that depend on
// settings and history: transaction end by cursor behaviour, SQLCancel by
// ODBC version, cursor abandonment, leaving data at execution, and the
// prepared statement kept or given up around a failed prepare.
#include "DSI/DSIConnPropertyKey.h"
#include "DSI/DSIRowCountResult.h"
#include "DSI/IConnection.h"
#include "ODBC/Connection.h"
#include "ODBC/ImplRowDescriptor.h"
#include "ODBC/Statement.h"
#include "ODBC/StatementState1.h"
#include "ODBC/StatementState10.h"
#include "ODBC/StatementState2.h"
#include "ODBC/StatementState3.h"
#include "ODBC/StatementState4.h"
#include "ODBC/StatementState5.h"
#include "ODBC/StatementState6.h"
#include "ODBC/StatementState7.h"
#include "ODBC/StatementState8.h"
#include "ODBC/StatementState9.h"
#include "Support/AttributeData.h"
#include "TestColumns.h"
#include "TestDataEngine.h"
#include "TestDSIDriver.h"

#include "connection_testbed.h"
#include "odbc_fixture.h"
#include "statement_testing.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Tavro::ODBC;
using namespace FerrowTest;
using Tavro::Support::AttributeData;

namespace {

/// "S1" to "S10".
std::string StateName(const Statement& in_statement)
{
    // Each dynamic_cast tests the run-time type of the same pointer. A null pointer fails them all
    // as well, so it ends at the final return instead of being dereferenced.
    const StatementState* state = in_statement.GetCurrentState();
    if (dynamic_cast<const StatementState1*>(state))
        return "S1";
    if (dynamic_cast<const StatementState2*>(state))
        return "S2";
    if (dynamic_cast<const StatementState3*>(state))
        return "S3";
    if (dynamic_cast<const StatementState4*>(state))
        return "S4";
    if (dynamic_cast<const StatementState5*>(state))
        return "S5";
    if (dynamic_cast<const StatementState6*>(state))
        return "S6";
    if (dynamic_cast<const StatementState7*>(state))
        return "S7";
    if (dynamic_cast<const StatementState8*>(state))
        return "S8";
    if (dynamic_cast<const StatementState9*>(state))
        return "S9";
    if (dynamic_cast<const StatementState10*>(state))
        return "S10";
    // No expected outcome names this state, so a null or unlisted state shows up as a failed
    // comparison with "?" in the message.
    return "?";
}

/// What a call does in a state: a return code, the first record's SQLSTATE
/// ("" for none) and the state afterwards.
struct Outcome
{
    int16_t m_code;
    // Holds the first record alone, so further diagnostics that a call posts are not compared.
    std::string m_sqlState;
    std::string m_stateAfter;
};

// EXPECT_EQ needs this operator. All three parts must agree, so a call that returns the right code
// but leaves the statement in another state still fails.
bool operator==(const Outcome& in_left, const Outcome& in_right)
{
    return (in_left.m_code == in_right.m_code) && (in_left.m_sqlState == in_right.m_sqlState) &&
           (in_left.m_stateAfter == in_right.m_stateAfter);
}

// GoogleTest prints both sides of a failed comparison through this operator, so a mismatch reads
// like {-1, "HY010", S8} instead of a dump of bytes.
std::ostream& operator<<(std::ostream& io_stream, const Outcome& in_outcome)
{
    return io_stream << "{" << in_outcome.m_code << ", \"" << in_outcome.m_sqlState << "\", " << in_outcome.m_stateAfter
                     << "}";
}

// Gives every test its own connection and builds statements directly in a wanted state.
// NewStatementIn prepares the statement, Run makes one call on it and condenses the result into an
// Outcome, and the test compares that with what it expects.
class StatementStatesTest : public ::testing::Test
{
protected:
    explicit StatementStatesTest(uint32_t in_odbcVersion = 3) : m_bed(in_odbcVersion)
    {
        // The default member initialiser of m_connection has already run when this body starts, so
        // the reference is bound before it is used to connect.
        ConnectionTestBed::Connect(m_connection);
    }

    // The destructor body runs before the members are destroyed, so the script is reset while the
    // test bed and its connection still exist.
    ~StatementStatesTest() override { TestDriverScript::Reset(); }

    /// A new statement of the connection in the state (1 to 10), its query
    /// manager over a row count (S2, S4, S8 to S10) or a result set (S5 to
    /// S7), or reporting result columns from the prepare (S3); parameter 1
    /// bound.
    Statement& NewStatementIn(int in_state, bool in_isPrepared = false,
                              NeedDataSource in_source = NEED_DATA_SOURCE_EXEC_DIRECT)
    {
        Statement& statement = ConnectionTestBed::AllocStatement(m_connection);
        // Bound while the statement is still fresh: in S8 to S10 the same call is refused with
        // HY010, as the state table below shows. The bound buffers are fixture members, so the
        // pointers stay valid after this method returns.
        EXPECT_EQ(SQL_SUCCESS, statement.SQLBindParameter(1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 10, 0,
                                                          m_parameter, sizeof(m_parameter), &m_indicator));
        // A newly allocated statement is already in S1, so it goes back without a query manager.
        // The prepared flag and the need-data source have no effect for this state.
        if (1 == in_state)
        {
            return statement;
        }
        const bool hasResultSet = (in_state >= 5) && (in_state <= 7);
        // The manager is filled in before the statement receives it, and the raw pointer is still
        // used below to reach its current result. A state without a cursor gets a row count of 1
        // instead of a result set.
        ScriptedQueryManager* manager = new ScriptedQueryManager(
            statement, hasResultSet ? NewResultSet(statement) : new Tavro::DSI::DSISimpleRowCountResult(1));
        manager->m_prepareMetadata = &PrepareColumns();
        // The prepare metadata is what separates S2 from S3: null stands for a prepared query
        // without result columns. The other states keep the two columns, which decides where a
        // prepared statement lands when its cursor closes.
        if (2 == in_state)
        {
            manager->m_prepareMetadata = nullptr;
        }
        statement.ReplaceQueryManager(manager);
        // Without a result set the row descriptor is populated from null, even for S3. The columns
        // that an S3 statement describes therefore have to come from the prepare metadata of its
        // manager.
        statement.GetIRD()->PopulateRecords(hasResultSet ? manager->GetCurrentResult()->GetSelectColumns() : nullptr);
        if (hasResultSet)
        {
            // The cursor opens on entering S5, before any fetch.
            statement.TransitionState(new StatementState5(&statement));
        }
        // S6 and S7 arrive here from S5, while S2 to S4 and S8 to S10 come straight from S1. For
        // S5 itself this is a second entry with a new state object.
        statement.TransitionState(MakeState(statement, in_state, in_source));
        // S2 and S3 count as prepared whatever the caller passes, since those states follow a
        // prepare. For the others the caller decides: NewStatementIn(6) gives a directly executed
        // cursor, NewStatementIn(6, true) one that can fall back to S3.
        statement.SetPreparedBySQLPrepare(in_isPrepared || (2 == in_state) || (3 == in_state));
        return statement;
    }

    // Returns a new state object meant to be handed straight to TransitionState. The source
    // matters for S8 to S10 alone, where it records which call began asking for data and so where
    // a cancel leads.
    static StatementState* MakeState(Statement& in_statement, int in_state, NeedDataSource in_source)
    {
        switch (in_state)
        {
        case 2:
            return new StatementState2(&in_statement);
        case 3:
            return new StatementState3(&in_statement);
        case 4:
            return new StatementState4(&in_statement);
        case 5:
            return new StatementState5(&in_statement);
        case 6:
            return new StatementState6(&in_statement);
        case 7:
            return new StatementState7(&in_statement);
        case 8:
            return new StatementState8(&in_statement, in_source);
        case 9:
            return new StatementState9(&in_statement, in_source);
        // Takes 10 and also any value not listed. NewStatementIn returns early for 1, so S1 does
        // not end up here.
        default:
            return new StatementState10(&in_statement, in_source);
        }
    }

    // Builds the columns on first use and returns the same object afterwards, so all managers made
    // in one test point to one set of columns owned by the fixture.
    Tavro::DSI::IColumns& PrepareColumns()
    {
        if (!m_prepareColumns)
        {
            // An INTEGER "id" followed by a VARCHAR(20) "name". The test that closes cursors of
            // prepared statements relies on there being two columns with the VARCHAR second, so a
            // change here must be matched there.
            TestColumnSpec id;
            id.m_sqlType = SQL_INTEGER;
            id.m_name = "id";
            TestColumnSpec name;
            name.m_sqlType = SQL_VARCHAR;
            name.m_length = 20;
            name.m_name = "name";
            m_prepareColumns =
                std::make_unique<TestColumns>(*m_connection.GetDSIConnection(), std::vector<TestColumnSpec>{id, name});
        }
        return *m_prepareColumns;
    }

    // Makes the call first and then reads the diagnostics and the state, before anything else
    // touches the statement. No record gives an empty SQLSTATE, which is how success without a
    // warning is written in the expectations.
    static Outcome Run(Statement& in_statement, const std::function<int16_t(Statement&)>& in_call)
    {
        const int16_t code = in_call(in_statement);
        const std::vector<std::string> states = Records(in_statement.GetDiagManager(), true);
        return Outcome{code, states.empty() ? std::string() : states.front(), StateName(in_statement)};
    }

    // Must stay declared before m_connection, whose initialiser calls it: members are initialised
    // in declaration order, whatever the order in a constructor.
    ConnectionTestBed m_bed;
    Connection& m_connection = m_bed.AllocConnection();
    std::unique_ptr<TestColumns> m_prepareColumns;
    // Parameter 1 of each statement points to this buffer and to the indicator below. SQL_NTS in
    // the indicator marks the text as null-terminated, so its length is found from the "abc"
    // itself, not from the 16 bytes.
    char m_parameter[16] = "abc";
    int64_t m_indicator = SQL_NTS;
};

// One cell of the table: "=" the function works and the state stays; "=100"
// the same with SQL_NO_DATA; ">S1" it works and the state becomes S1 (">S1:100"
// with SQL_NO_DATA); an SQLSTATE: the function fails with it and the state
// stays (">S1!HY000": it fails and the state becomes S1); "x": SQLGetData of a
// cursor state entered here without a fetch, checked after real fetches
// elsewhere. S6 and S7 are entered through S5, whose cursor stands before the
// first row; the query managers have no executor (HY000 where one is needed)
// and the test driver prepares nothing (HYC00).
Outcome Expected(const std::string& in_cell, int in_state)
{
    // The state a cell without a move must end in: for in_state 4 it is "S4".
    const std::string here = "S" + std::to_string(in_state);
    if ("=" == in_cell)
    {
        return Outcome{SQL_SUCCESS, "", here};
    }
    if ("=100" == in_cell)
    {
        return Outcome{SQL_NO_DATA, "", here};
    }
    // Looked for before the plain '>' form, because a failing move starts with '>' too. In
    // ">S1!HY000" the bang is at index 3, so the SQLSTATE is everything from index 4, "HY000", and
    // the state is the 2 characters from index 1, "S1".
    const size_t bang = in_cell.find('!');
    if (std::string::npos != bang)
    {
        return Outcome{SQL_ERROR, in_cell.substr(bang + 1), in_cell.substr(1, bang - 1)};
    }
    if ('>' == in_cell[0])
    {
        // In ">S7:100" the colon is at index 3, giving the code 100, which is SQL_NO_DATA, and the
        // state "S7". In ">S5" there is no colon: npos - 1 is then a huge count, which substr cuts
        // off at the end of the string, giving "S5".
        const size_t colon = in_cell.find(':');
        const int16_t code =
            (std::string::npos == colon) ? SQL_SUCCESS : static_cast<int16_t>(std::stoi(in_cell.substr(colon + 1)));
        return Outcome{code, "", in_cell.substr(1, colon - 1)};
    }
    // Whatever matched no form above is taken as an SQLSTATE. The caller must therefore filter out
    // "x" first, or it would be expected as an error code.
    return Outcome{SQL_ERROR, in_cell, here};
}

// One function of the table with its expected answers. The call is stored as a function object so
// that the same row can be run against ten different statements.
struct TableRow
{
    const char* m_function;
    std::function<int16_t(Statement&)> m_call;
    // Indexed by state number minus one: cell 0 is S1 and cell 9 is S10.
    std::vector<std::string> m_cells;
};

// Runs each cell on a statement of its own, so what one call does to a state cannot influence the
// next cell. The lambdas capture the locals below by reference, so these must live as long as the
// table.
TEST_F(StatementStatesTest, EveryFunctionInEveryStateAnswersAsTheStateTableSays)
{
    int16_t count = 0;
    int64_t rowCount = 0;
    int64_t numeric = 0;
    uint64_t value = 0;
    // Room for 32 wide characters. ODBC counts the buffer of SQLColAttributeW in bytes, hence the
    // 64 there, while SQLDescribeColW and SQLGetCursorNameW count characters and get 32.
    WideBuffer name(32);
    // Leaves the scripted table list empty. The SQLTables row still expects S5, since a catalog
    // function opens a cursor even when it has no rows to return.
    TestCatalogScript::s_rows[Tavro::DSI::DSI_TABLE_METADATA] = {};
    std::vector<unsigned char> text = ToWide("SELECT 1");
    std::vector<unsigned char> cursorName = ToWide("C1");
    // One argument for each of the four filters of SQLTables: catalog, schema, table and table
    // type.
    const std::vector<Tavro::Support::Variant> tablesArguments(4, Tavro::Support::Variant(L"t"));

    // Directly executed statements (not prepared by SQLPrepare); need data
    // entered by SQLExecDirect; transactions close cursors (the default).
    // Notes: SQLCancel outside a running function; SQLPrepare of a text the
    // test driver cannot prepare (HYC00); cursor abandonment off.
    const std::vector<TableRow> table{
        {"SQLBindCol",
         [&](Statement& s) { return s.SQLBindCol(1, SQL_C_SLONG, &numeric, 0, nullptr); },
         {"=", "=", "=", "=", "=", "=", "=", "HY010", "HY010", "HY010"}},
        {"SQLBindParameter",
         [&](Statement& s) {
             // Uses parameter 2, so the binding of parameter 1 made by NewStatementIn stays as it
             // is.
             return s.SQLBindParameter(2, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &numeric, 0, nullptr);
         },
         {"=", "=", "=", "=", "=", "=", "=", "HY010", "HY010", "HY010"}},
        {"SQLCancel",
         [](Statement& s) { return s.SQLCancel(); },
         {"=", "=", "=", "=", "=", "=", "=", ">S1", ">S1", ">S1"}},
        {"SQLCloseCursor",
         [](Statement& s) { return s.SQLCloseCursor(); },
         {"24000", "24000", "24000", "24000", ">S1", ">S1", ">S1", "HY010", "HY010", "HY010"}},
        {"SQLColAttribute(SQL_DESC_COUNT)",
         [&](Statement& s) { return s.SQLColAttributeW(1, SQL_DESC_COUNT, nullptr, 0, nullptr, &numeric); },
         {"HY010", "=", "=", "=", "=", "=", "=", "HY010", "HY010", "HY010"}},
        {"SQLColAttribute(SQL_DESC_NAME)",
         [&](Statement& s) { return s.SQLColAttributeW(1, SQL_DESC_NAME, name.Data(), 64, nullptr, nullptr); },
         {"HY010", "07005", "=", "07005", "=", "=", "=", "HY010", "HY010", "HY010"}},
        {"SQLDescribeCol",
         [&](Statement& s) {
             // The count variable merely receives the data type here. Its value is not checked, as
             // the table looks at return code, SQLSTATE and state.
             return s.SQLDescribeColW(1, name.Data(), 32, nullptr, &count, nullptr, nullptr, nullptr);
         },
         {"HY010", "07005", "=", "24000", "=", "=", "=", "HY010", "HY010", "HY010"}},
        {"SQLDescribeParam",
         [&](Statement& s) { return s.SQLDescribeParam(1, &count, nullptr, nullptr, nullptr); },
         {"HY010", "=", "=", "=", "=", "=", "=", "HY010", "HY010", "HY010"}},
        {"commit",
         [](Statement& s) { return s.EndTransaction(SQL_COMMIT, false); },
         {"=", "=", "=", ">S1", ">S1", ">S1", ">S1", "HY010", "HY010", "HY010"}},
        {"SQLExecDirect",
         [&](Statement& s) { return s.SQLExecDirectW(text.data(), SQL_NTS); },
         {"HYC00", ">S1!HYC00", ">S1!HYC00", ">S1!HYC00", "24000", "24000", "24000", "HY010", "HY010", "HY010"}},
        {"SQLExecute",
         [](Statement& s) { return s.SQLExecute(); },
         {"HY010", "HY000", "HY000", "HY010", "HY010", "HY010", "HY010", "HY010", "HY010", "HY010"}},
        {"SQLExtendedFetch",
         [&](Statement& s) { return s.SQLExtendedFetch(SQL_FETCH_NEXT, 0, &value, nullptr); },
         {"HY010", "HY010", "HY010", "24000", ">S7:100", "HY010", "=100", "HY010", "HY010", "HY010"}},
        {"SQLFetch",
         [](Statement& s) { return s.SQLFetch(); },
         {"HY010", "HY010", "HY010", "24000", ">S6:100", "=100", "HY010", "HY010", "HY010", "HY010"}},
        {"SQLFetchScroll",
         [](Statement& s) { return s.SQLFetchScroll(SQL_FETCH_NEXT, 0); },
         {"HY010", "HY010", "HY010", "24000", ">S6:100", "=100", "HY010", "HY010", "HY010", "HY010"}},
        {"SQLFreeStmt(SQL_CLOSE)",
         [](Statement& s) { return s.SQLFreeStmt(SQL_CLOSE); },
         {"=", "=", "=", ">S1", ">S1", ">S1", ">S1", "HY010", "HY010", "HY010"}},
        {"SQLFreeStmt(SQL_UNBIND)",
         [](Statement& s) { return s.SQLFreeStmt(SQL_UNBIND); },
         {"=", "=", "=", "=", "=", "=", "=", "HY010", "HY010", "HY010"}},
        {"SQLGetCursorName",
         [&](Statement& s) { return s.SQLGetCursorNameW(name.Data(), 32, nullptr); },
         {"=", "=", "=", "=", "=", "=", "=", "=", "=", "="}},
        {"SQLGetData",
         [&](Statement& s) { return s.SQLGetData(1, SQL_C_SLONG, &numeric, 0, nullptr); },
         {"HY010", "HY010", "HY010", "24000", "24000", "x", "x", "HY010", "HY010", "HY010"}},
        {"SQLGetStmtAttr(SQL_ATTR_ROW_NUMBER)",
         [&](Statement& s) { return s.SQLGetStmtAttrW(SQL_ATTR_ROW_NUMBER, &value, 0, nullptr); },
         {"24000", "24000", "24000", "24000", "24000", "24000", "24000", "HY010", "HY010", "HY010"}},
        {"SQLGetStmtAttr(SQL_ATTR_QUERY_TIMEOUT)",
         [&](Statement& s) { return s.SQLGetStmtAttrW(SQL_ATTR_QUERY_TIMEOUT, &value, 0, nullptr); },
         {"=", "=", "=", "=", "=", "=", "=", "HY010", "HY010", "HY010"}},
        {"SQLMoreResults",
         [](Statement& s) { return s.SQLMoreResults(); },
         {"=100", "=100", "=100", ">S1:100", ">S1:100", ">S1:100", ">S1:100", "HY010", "HY010", "HY010"}},
        {"SQLNumParams",
         [&](Statement& s) { return s.SQLNumParams(&count); },
         {"HY010", "=", "=", "=", "=", "=", "=", "HY010", "HY010", "HY010"}},
        {"SQLNumResultCols",
         [&](Statement& s) { return s.SQLNumResultCols(&count); },
         {"HY010", "=", "=", "=", "=", "=", "=", "HY010", "HY010", "HY010"}},
        {"SQLParamData",
         [](Statement& s) { return s.SQLParamData(nullptr); },
         {"HY010", "HY010", "HY010", "HY010", "HY010", "HY010", "HY010", ">S1!HY000", "HY010", ">S1!HY000"}},
        {"SQLPrepare",
         [&](Statement& s) { return s.SQLPrepareW(text.data(), SQL_NTS); },
         {"HYC00", ">S1!HYC00", ">S1!HYC00", ">S1!HYC00", "24000", "24000", "24000", "HY010", "HY010", "HY010"}},
        {"SQLPutData",
         [&](Statement& s) { return s.SQLPutData(&numeric, 4); },
         {"HY010", "HY010", "HY010", "HY010", "HY010", "HY010", "HY010", "HY010", ">S1!HY000", ">S1!HY000"}},
        {"SQLRowCount",
         [&](Statement& s) { return s.SQLRowCount(&rowCount); },
         {"HY010", "HY010", "HY010", "=", "=", "=", "=", "HY010", "HY010", "HY010"}},
        {"SQLSetCursorName",
         [&](Statement& s) { return s.SQLSetCursorNameW(cursorName.data(), SQL_NTS); },
         {"=", "=", "=", "24000", "24000", "24000", "24000", "HY010", "HY010", "HY010"}},
        {"SQLSetPos",
         [](Statement& s) { return s.SQLSetPos(1, SQL_POSITION, SQL_LOCK_NO_CHANGE); },
         {"HY010", "HY010", "HY010", "24000", "24000", "HY109", "HY109", "HY010", "HY010", "HY010"}},
        {"SQLSetStmtAttr(SQL_ATTR_CURSOR_TYPE)",
         [](Statement& s) { return s.SQLSetStmtAttrW(SQL_ATTR_CURSOR_TYPE, AsValue(SQL_CURSOR_FORWARD_ONLY), 0); },
         {"=", "HY011", "HY011", "24000", "24000", "24000", "24000", "HY010", "HY010", "HY010"}},
        {"SQLSetStmtAttr(SQL_ATTR_QUERY_TIMEOUT)",
         [](Statement& s) { return s.SQLSetStmtAttrW(SQL_ATTR_QUERY_TIMEOUT, AsValue(5), 0); },
         {"=", "=", "=", "=", "=", "=", "=", "HY010", "HY010", "HY010"}},
        {"SQLTables",
         [&](Statement& s) { return s.ExecuteCatalogFunction(CATALOG_FUNCTION_TABLES, tablesArguments); },
         {">S5", ">S5", ">S5", ">S5", "24000", "24000", "24000", "HY010", "HY010", "HY010"}},
    };
    for (const TableRow& row : table)
    {
        // The loop below indexes cells 0 to 9. A row with a missing cell stops the test here with
        // the name of its function instead of reading past the end of the vector.
        ASSERT_EQ(10u, row.m_cells.size()) << row.m_function;
        for (int state = 1; state <= 10; ++state)
        {
            const std::string& cell = row.m_cells[static_cast<size_t>(state - 1)];
            // Has to come before Expected, which does not know this mark.
            if ("x" == cell)
            {
                continue;
            }
            SCOPED_TRACE(std::string(row.m_function) + " in S" + std::to_string(state));
            Statement& statement = NewStatementIn(state);
            // For "24000" in state 5 this expects {SQL_ERROR, "24000", S5}; for ">S1" in the same
            // state it expects {SQL_SUCCESS, "", S1}.
            EXPECT_EQ(Expected(cell, state), Run(statement, row.m_call));
            ConnectionTestBed::FreeStatement(m_connection, statement);
        }
    }
}

// A starting statement, the cursor behaviour the data source reports and the state expected once
// the transaction has ended.
struct TransactionEndCase
{
    int m_state;
    bool m_isPrepared;
    uint16_t m_behaviour;
    // Passed on as the second argument of EndTransaction. With SQL_CB_CLOSE it lets a prepared S4
    // stay in S4 instead of going to S2, and takes an open S5 to S4 instead of S1. With
    // SQL_CB_DELETE it makes no difference: S4 still goes to S1.
    bool m_keepExecutedState;
    const char* m_stateAfter;
};

TEST_F(StatementStatesTest, TransactionEndMovesStatementsByTheCursorBehaviour)
{
    const std::vector<TransactionEndCase> cases{
        // Prepared: only deleting cursors gives the prepared query up.
        {2, true, SQL_CB_DELETE, false, "S1"},
        {2, true, SQL_CB_CLOSE, false, "S2"},
        {3, true, SQL_CB_CLOSE, true, "S3"},
        {3, true, SQL_CB_PRESERVE, false, "S3"},
        // Executed without a cursor.
        {4, false, SQL_CB_DELETE, false, "S1"},
        {4, true, SQL_CB_DELETE, true, "S1"},
        {4, true, SQL_CB_CLOSE, false, "S2"},
        {4, false, SQL_CB_CLOSE, false, "S1"},
        {4, true, SQL_CB_CLOSE, true, "S4"},
        {4, false, SQL_CB_PRESERVE, false, "S4"},
        // An open cursor.
        {6, true, SQL_CB_DELETE, false, "S1"},
        {6, true, SQL_CB_CLOSE, false, "S3"},
        {7, false, SQL_CB_CLOSE, false, "S1"},
        {5, false, SQL_CB_CLOSE, true, "S4"},
        {6, false, SQL_CB_PRESERVE, false, "S6"},
    };
    for (const int16_t completion : {SQL_COMMIT, SQL_ROLLBACK})
    {
        // Commit and rollback each have their own property, and just the one under test is set.
        // The commit pass ends on SQL_CB_PRESERVE, so a rollback that read the commit property
        // would fail its first case, which expects deletion to move S2 to S1.
        const Tavro::DSI::DSIConnPropertyKey key = (SQL_COMMIT == completion)
                                                       ? Tavro::DSI::DSI_CONN_CURSOR_COMMIT_BEHAVIOR
                                                       : Tavro::DSI::DSI_CONN_CURSOR_ROLLBACK_BEHAVIOR;
        for (const TransactionEndCase& c : cases)
        {
            SCOPED_TRACE(std::to_string(completion) + ": S" + std::to_string(c.m_state) +
                         (c.m_isPrepared ? " prepared" : "") + " behaviour " + std::to_string(c.m_behaviour) +
                         (c.m_keepExecutedState ? " kept" : ""));
            ConnectionTestBed::SetConnectionProperty(m_connection, key,
                                                     AttributeData::MakeNewUInt16AttributeData(c.m_behaviour));
            Statement& statement = NewStatementIn(c.m_state, c.m_isPrepared);
            // The parentheses around Outcome are required: the preprocessor does not treat braces
            // as grouping, so the commas inside would split the macro argument. The same holds for
            // the other comparisons written this way.
            EXPECT_EQ((Outcome{SQL_SUCCESS, "", c.m_stateAfter}), Run(statement, [&](Statement& s) {
                          return s.EndTransaction(completion, c.m_keepExecutedState);
                      }));
            ConnectionTestBed::FreeStatement(m_connection, statement);
        }
    }
    // The value 5 is neither SQL_COMMIT (0) nor SQL_ROLLBACK (1). Such a call must fail and leave
    // the prepared statement where it was.
    Statement& statement = NewStatementIn(2);
    EXPECT_EQ((Outcome{SQL_ERROR, "HY000", "S2"}),
              Run(statement, [](Statement& s) { return s.EndTransaction(5, false); }));
}

TEST_F(StatementStatesTest, LeavingDataAtExecutionGoesWhereItWasEntered)
{
    // The source decides the way out. The metadata matters for SQLExecute alone, where columns
    // lead to S3 and their absence to S2; for the sources named after S5, S6 and S7 the statement
    // returns to that state.
    struct LeaveCase
    {
        NeedDataSource m_source;
        bool m_hasPrepareMetadata;
        const char* m_stateAfter;
    };
    const std::vector<LeaveCase> cases{
        {NEED_DATA_SOURCE_EXEC_DIRECT, true, "S1"}, {NEED_DATA_SOURCE_EXECUTE, true, "S3"},
        {NEED_DATA_SOURCE_EXECUTE, false, "S2"},    {NEED_DATA_SOURCE_STATE7, false, "S7"},
        {NEED_DATA_SOURCE_STATE5, false, "S5"},     {NEED_DATA_SOURCE_STATE6, false, "S6"}};
    for (const int state : {8, 9, 10})
    {
        for (const LeaveCase& c : cases)
        {
            SCOPED_TRACE("S" + std::to_string(state) + " from source " + std::to_string(c.m_source));
            // Marked as prepared for each source, which shows that a direct execution ends in S1
            // even when that flag is set.
            Statement& statement = NewStatementIn(state, true, c.m_source);
            // The downcast holds because NewStatementIn installs this type. After a cancelled
            // direct execution the statement no longer has the manager, so the reference is read
            // after the call only in the branch for the other sources.
            ScriptedQueryManager& manager = static_cast<ScriptedQueryManager&>(*statement.GetQueryManager());
            if (!c.m_hasPrepareMetadata)
            {
                manager.m_prepareMetadata = nullptr;
            }
            EXPECT_EQ((Outcome{SQL_SUCCESS, "", c.m_stateAfter}),
                      Run(statement, [](Statement& s) { return s.SQLCancel(); }));
            if (NEED_DATA_SOURCE_EXEC_DIRECT == c.m_source)
            {
                // Entering S1 released the query with its cancelled execution.
                EXPECT_EQ(nullptr, statement.GetQueryManager());
            }
            else
            {
                // Compares the whole list, so a missing cancel fails just as a second one does:
                // there must be exactly one entry, and it must be false.
                EXPECT_EQ(std::vector<bool>{false}, manager.m_cancels) << "the waiting execution is cancelled";
            }
            ConnectionTestBed::FreeStatement(m_connection, statement);
        }
    }
}

TEST_F(StatementStatesTest, AnOpenCursorIsAbandonedOnlyWhereTheDataSourceAllows)
{
    std::vector<unsigned char> text = ToWide("SELECT 1");
    // Not prepared by SQLPrepare: SQLExecute is out of sequence whatever the
    // setting.
    ConnectionTestBed::SetConnectionProperty(m_connection, Tavro::DSI::DSI_CONN_ALLOW_CURSOR_ABANDONMENT,
                                             AttributeData::MakeNewUInt32AttributeData(1));
    Statement& direct = NewStatementIn(6);
    // The refused call has to leave S6 untouched, because the next check runs on the same
    // statement and needs its cursor still open.
    EXPECT_EQ((Outcome{SQL_ERROR, "HY010", "S6"}), Run(direct, [](Statement& s) { return s.SQLExecute(); }));
    // Accepted, a failure of the new query gives the old one up as well.
    EXPECT_EQ((Outcome{SQL_ERROR, "HYC00", "S1"}),
              Run(direct, [&](Statement& s) { return s.SQLPrepareW(text.data(), SQL_NTS); }));
    EXPECT_EQ(nullptr, direct.GetQueryManager());

    ConnectionTestBed::SetConnectionProperty(m_connection, Tavro::DSI::DSI_CONN_ALLOW_CURSOR_ABANDONMENT,
                                             AttributeData::MakeNewUInt32AttributeData(0));
    // Prepared this time, so SQLExecute is not out of sequence and the open cursor is what stands
    // in its way: 24000 instead of the HY010 above.
    Statement& kept = NewStatementIn(5, true);
    EXPECT_EQ((Outcome{SQL_ERROR, "24000", "S5"}), Run(kept, [](Statement& s) { return s.SQLExecute(); }));
    // The refused execution must leave the query in place together with its cursor, not just
    // report the right error.
    EXPECT_NE(nullptr, kept.GetQueryManager());
}

TEST_F(StatementStatesTest, ClosingTheCursorOfAPreparedStatementKeepsItsQueryAndDescribesItsColumnsAgain)
{
    // Every road back to S3 from results.
    const std::vector<std::pair<const char*, std::function<int16_t(Statement&)>>> roads{
        {"SQLCloseCursor", [](Statement& s) { return s.SQLCloseCursor(); }},
        {"SQLFreeStmt", [](Statement& s) { return s.SQLFreeStmt(SQL_CLOSE); }},
        {"SQLMoreResults", [](Statement& s) { return s.SQLMoreResults(); }},
        {"commit", [](Statement& s) { return s.EndTransaction(SQL_COMMIT, false); }},
    };
    for (const auto& road : roads)
    {
        SCOPED_TRACE(road.first);
        Statement& statement = NewStatementIn(6, true);
        // What leaving the results does to the row descriptor.
        statement.GetIRD()->Reset();
        // The return code is ignored because the roads differ in it: SQLMoreResults answers
        // SQL_NO_DATA where the others answer SQL_SUCCESS. The state afterwards is what they
        // share.
        road.second(statement);
        EXPECT_EQ("S3", StateName(statement));
        // Starts at -1, a count no statement can report, so a call that succeeds without writing
        // its output is noticed.
        int16_t count = -1;
        ASSERT_EQ(SQL_SUCCESS, statement.SQLNumResultCols(&count));
        // The descriptor was emptied above, so these two columns can only have come from the
        // prepare metadata again.
        EXPECT_EQ(2, count);
        int16_t type = 0;
        // Asks for the type alone. Column 2 is "name", so the check also shows that the columns
        // come back in their order.
        EXPECT_EQ(SQL_SUCCESS, statement.SQLDescribeColW(2, nullptr, 0, nullptr, &type, nullptr, nullptr, nullptr));
        EXPECT_EQ(SQL_VARCHAR, type);
        ConnectionTestBed::FreeStatement(m_connection, statement);
    }
    // The same return to S3, reached by cancelling an SQLExecute that waits for data instead of by
    // closing a cursor.
    Statement& waiting = NewStatementIn(10, true, NEED_DATA_SOURCE_EXECUTE);
    waiting.GetIRD()->Reset();
    ASSERT_EQ(SQL_SUCCESS, waiting.SQLCancel());
    int16_t count = -1;
    ASSERT_EQ(SQL_SUCCESS, waiting.SQLNumResultCols(&count));
    EXPECT_EQ(2, count);
}

TEST_F(StatementStatesTest, APrepareRefusedForItsArgumentsKeepsThePreparedQuery)
{
    std::vector<unsigned char> text = ToWide("SELECT 1");
    for (const int state : {2, 3})
    {
        Statement& statement = NewStatementIn(state);
        // Kept to compare identity: an equal pointer after the refused calls shows that the query
        // was not replaced. It is not dereferenced, so it does no harm that the manager is gone by
        // the end of the loop body.
        QueryManager* manager = statement.GetQueryManager();
        const std::string here = "S" + std::to_string(state);
        EXPECT_EQ((Outcome{SQL_ERROR, "HY009", here}),
                  Run(statement, [](Statement& s) { return s.SQLPrepareW(nullptr, SQL_NTS); }));
        // SQL_NTS is -3 and is the one negative length with a meaning. Zero and other negatives
        // must be refused with HY090 before the old query is touched; -1 and -5 lie on either side
        // of -3.
        for (const int32_t length : {0, -1, -5})
        {
            SCOPED_TRACE(length);
            EXPECT_EQ((Outcome{SQL_ERROR, "HY090", here}),
                      Run(statement, [&](Statement& s) { return s.SQLPrepareW(text.data(), length); }));
        }
        EXPECT_EQ(manager, statement.GetQueryManager());
        int16_t count = -1;
        // SQLNumParams is refused with HY010 in S1, so success here means the prepared query is
        // still there.
        EXPECT_EQ(SQL_SUCCESS, statement.SQLNumParams(&count)) << "the prepared query is still usable";
        // A failure after the old query was released leaves nothing to keep.
        EXPECT_EQ((Outcome{SQL_ERROR, "HYC00", "S1"}),
                  Run(statement, [&](Statement& s) { return s.SQLPrepareW(text.data(), SQL_NTS); }));
        EXPECT_EQ(nullptr, statement.GetQueryManager());
        // With its query gone the statement behaves like a new one, and SQLExecute is out of
        // sequence.
        EXPECT_EQ((Outcome{SQL_ERROR, "HY010", "S1"}), Run(statement, [](Statement& s) { return s.SQLExecute(); }));
    }
}

class Odbc2StatementStatesTest : public StatementStatesTest
{
protected:
    // Everything else is inherited, so these tests differ from the ones above in the declared ODBC
    // version alone.
    Odbc2StatementStatesTest() : StatementStatesTest(2) {}
};

TEST_F(Odbc2StatementStatesTest, AnIdleCancelClosesTheCursorOfAnOdbc2Application)
{
    Statement& direct = NewStatementIn(6);
    // The state table expects plain success and no move for the same call in S6 under version 3.
    // Here the cancel acts as a close and says so with the warning 01S05.
    EXPECT_EQ((Outcome{SQL_SUCCESS_WITH_INFO, "01S05", "S1"}), Run(direct, [](Statement& s) { return s.SQLCancel(); }));
    EXPECT_EQ(nullptr, direct.GetQueryManager());
    Statement& prepared = NewStatementIn(5, true);
    // The prepared query outlives its cursor. It lands in S3, not S2, because its manager reports
    // result columns.
    EXPECT_EQ((Outcome{SQL_SUCCESS_WITH_INFO, "01S05", "S3"}),
              Run(prepared, [](Statement& s) { return s.SQLCancel(); }));
    EXPECT_NE(nullptr, prepared.GetQueryManager());
    // Without a cursor there is nothing to close.
    Statement& executed = NewStatementIn(4);
    EXPECT_EQ((Outcome{SQL_SUCCESS, "", "S4"}), Run(executed, [](Statement& s) { return s.SQLCancel(); }));
}

} // namespace
