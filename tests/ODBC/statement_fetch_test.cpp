// Fetching through the cursor states of a statement over a scripted result
// of the test driver: SQLFetch, SQLFetchScroll and SQLExtendedFetch moving
// S5 to S6 or S7 whatever they return, the rowset sizes and status arrays
// each takes, SQLGetData allowed only after a fetch that reached rows, the
// current row number, and positioned operations refused by where the cursor
// stands.
#include "DSI/DSIConnPropertyKey.h"
#include "ODBC/Connection.h"
#include "ODBC/ImplRowDescriptor.h"
#include "ODBC/Statement.h"
#include "ODBC/StatementState5.h"
#include "ODBC/StatementState6.h"
#include "ODBC/StatementState7.h"
#include "Support/AttributeData.h"
#include "Support/Exceptions/ComponentId.h"
#include "TestDSIDriver.h"
#include "TestResult.h"

#include "connection_testbed.h"
#include "odbc_fixture.h"
#include "statement_testing.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace Tavro::ODBC;
using namespace FerrowTest;

namespace {

// Drives one connected statement through its fetch calls and checks the return codes, the caller's
// buffers, the diagnostics and the class of the current state object. Open plants a scripted
// result and the S5 state straight into the statement, so no prepare or execute call runs first.
// Each test then calls the ODBC methods in order, and every call starts from the cursor position
// and state left by the one before it. FirstState and FirstNative read the first diagnostic record
// of the call that has just failed, so they have to come before the next call on the statement.
class StatementFetchTest : public ::testing::Test
{
protected:
    // The script is reached through a static call rather than through the fixture, so it is reset
    // here to keep one test's setup out of the next.
    ~StatementFetchTest() override { TestDriverScript::Reset(); }

    /// An open cursor (S5) over rows of an INTEGER and a VARCHAR column.
    ScriptedQueryManager& Open(const std::vector<std::pair<int32_t, std::string>>& in_rows)
    {
        TestResultScript script;
        script.m_columns = {TestColumnScript{SQL_INTEGER}, TestColumnScript{SQL_VARCHAR, 20}};
        for (const auto& row : in_rows)
        {
            script.m_rows.push_back({TestCell::Of(row.first), TestCell::Bytes(row.second)});
        }
        // The same pointer goes to the statement and back to the caller; nothing in this fixture
        // deletes it.
        ScriptedQueryManager* manager = new ScriptedQueryManager(
            m_statement, new TestResult(*m_statement.GetDSIStatement()->GetParentConnection(), script));
        m_statement.ReplaceQueryManager(manager);
        // With no execution to describe the result, the row descriptor is filled by hand from the
        // result's own columns, before the state that permits fetching is entered.
        m_statement.GetIRD()->PopulateRecords(manager->GetCurrentResult()->GetSelectColumns());
        m_statement.TransitionState(new StatementState5(&m_statement));
        return *manager;
    }

    // Gives an empty string when there is no record, so a missing diagnostic fails the comparison
    // instead of calling front() on an empty vector.
    std::string FirstState()
    {
        const std::vector<std::string> states = Records(m_statement.GetDiagManager(), true);
        return states.empty() ? std::string() : states.front();
    }

    int32_t FirstNative()
    {
        int32_t native = 0;
        // Five SQLSTATE characters and the terminator.
        WideBuffer state(6);
        m_statement.GetDiagManager().SQLGetDiagRecW(1, state.Data(), &native, nullptr, 0, nullptr);
        return native;
    }

    // Looks the expected code up by message key, which lets a test tell apart two errors that
    // share one SQLSTATE, as the two HY109 cases do.
    static int32_t NativeOf(const char* in_key)
    {
        return ODBCTestEnvironment::MessageSource().GetNativeErrorCode(Tavro::Support::tavro_wstring(in_key),
                                                                       Tavro::Support::ODBC_ERROR);
    }

    template <class TState>
    bool IsIn() const
    {
        // A class derived from TState matches too, and a null state gives false.
        return nullptr != dynamic_cast<const TState*>(m_statement.GetCurrentState());
    }

    // Hands its argument back so that connecting can happen inside a member initializer, before
    // the statement is allocated.
    static Connection& Connected(Connection& io_connection)
    {
        ConnectionTestBed::Connect(io_connection);
        return io_connection;
    }

    // Declaration order matters: the bed allocates the connection, which must be connected before
    // m_statement is allocated on it.
    ConnectionTestBed m_bed;
    Connection& m_connection = Connected(m_bed.AllocConnection());
    Statement& m_statement = ConnectionTestBed::AllocStatement(m_connection);
};

TEST_F(StatementFetchTest, FetchingMovesToS6AndSQLGetDataFollowsTheLastFetch)
{
    Open({{7, "seven"}, {8, "eight"}});
    int32_t id = 0;
    int64_t idIndicator = 0;
    // Only column 1 is bound; column 2 is left for SQLGetData.
    ASSERT_EQ(SQL_SUCCESS, m_statement.SQLBindCol(1, SQL_C_SLONG, &id, 0, &idIndicator));
    char name[16] = {};
    int64_t nameLength = 0;
    EXPECT_EQ(SQL_ERROR, m_statement.SQLGetData(2, SQL_C_CHAR, name, sizeof(name), &nameLength));
    EXPECT_EQ("24000", FirstState()) << "nothing fetched yet";

    ASSERT_EQ(SQL_SUCCESS, m_statement.SQLFetch());
    EXPECT_TRUE(IsIn<StatementState6>());
    EXPECT_EQ(7, id);
    ASSERT_EQ(SQL_SUCCESS, m_statement.SQLGetData(2, SQL_C_CHAR, name, sizeof(name), &nameLength));
    EXPECT_EQ("seven", std::string(name));
    // "seven" fitted whole into the 16 bytes, so a second read of the same column has nothing left
    // to return.
    EXPECT_EQ(SQL_NO_DATA, m_statement.SQLGetData(2, SQL_C_CHAR, name, sizeof(name), &nameLength));
    uint64_t row = 0;
    ASSERT_EQ(SQL_SUCCESS, m_statement.SQLGetStmtAttrW(SQL_ATTR_ROW_NUMBER, &row, 0, nullptr));
    EXPECT_EQ(1u, row);
    EXPECT_EQ(SQL_ERROR, m_statement.SQLSetPos(1, SQL_POSITION, SQL_LOCK_NO_CHANGE));
    EXPECT_EQ("HY109", FirstState());
    EXPECT_EQ(NativeOf("InvalidForwardSetPosOper"), FirstNative()) << "on a row";

    ASSERT_EQ(SQL_SUCCESS, m_statement.SQLFetchScroll(SQL_FETCH_NEXT, 0));
    EXPECT_EQ(8, id);
    // Both rows are used up, so this third fetch finds none, yet the statement stays in S6.
    EXPECT_EQ(SQL_NO_DATA, m_statement.SQLFetch());
    EXPECT_TRUE(IsIn<StatementState6>());
    EXPECT_EQ(SQL_ERROR, m_statement.SQLGetData(2, SQL_C_CHAR, name, sizeof(name), &nameLength));
    EXPECT_EQ("24000", FirstState()) << "the last fetch reached no row";
    EXPECT_EQ(SQL_ERROR, m_statement.SQLSetPos(1, SQL_POSITION, SQL_LOCK_NO_CHANGE));
    EXPECT_EQ("HY109", FirstState());
    EXPECT_EQ(NativeOf("InvalidCursorPos"), FirstNative()) << "past the last row";
    // Once SQLFetch has put the cursor in S6, SQLExtendedFetch is a sequence error.
    EXPECT_EQ(SQL_ERROR, m_statement.SQLExtendedFetch(SQL_FETCH_NEXT, 0, nullptr, nullptr));
    EXPECT_EQ("HY010", FirstState());
}

TEST_F(StatementFetchTest, AFirstFetchMovesToS6WhateverItReturns)
{
    Open({});
    EXPECT_EQ(SQL_NO_DATA, m_statement.SQLFetch());
    EXPECT_TRUE(IsIn<StatementState6>());
}

TEST_F(StatementFetchTest, ARowsetFillsTheRowDescriptorsStatusArrayAndCount)
{
    Open({{1, "a"}, {2, "b"}, {3, "c"}});
    int32_t ids[2] = {};
    ASSERT_EQ(SQL_SUCCESS, m_statement.SQLSetStmtAttrW(SQL_ATTR_ROW_ARRAY_SIZE, AsValue(2), 0));
    // SQL_ROW_SUCCESS is 0, so the array starts at 99 to show that the fetch really wrote each
    // element.
    uint16_t statuses[2] = {99, 99};
    uint64_t fetched = 0;
    ASSERT_EQ(SQL_SUCCESS, m_statement.SQLSetStmtAttrW(SQL_ATTR_ROW_STATUS_PTR, statuses, 0));
    ASSERT_EQ(SQL_SUCCESS, m_statement.SQLSetStmtAttrW(SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0));
    ASSERT_EQ(SQL_SUCCESS, m_statement.SQLBindCol(1, SQL_C_SLONG, ids, 0, nullptr));
    ASSERT_EQ(SQL_SUCCESS, m_statement.SQLFetch());
    EXPECT_EQ(2u, fetched);
    EXPECT_EQ((std::vector<int32_t>{1, 2}), std::vector<int32_t>(ids, ids + 2));
    EXPECT_EQ((std::vector<uint16_t>{SQL_ROW_SUCCESS, SQL_ROW_SUCCESS}), std::vector<uint16_t>(statuses, statuses + 2));
    // Three rows in rowsets of two: the second fetch gets row 3 alone, so the count is 1 and the
    // second status reports no row.
    ASSERT_EQ(SQL_SUCCESS, m_statement.SQLFetch());
    EXPECT_EQ(1u, fetched);
    EXPECT_EQ(SQL_ROW_NOROW, statuses[1]);
}

TEST_F(StatementFetchTest, AnExtendedFetchTakesTheOdbc2RowsetSizeAndTheApplicationsStatusArray)
{
    Open({{1, "a"}, {2, "b"}, {3, "c"}});
    // SQL_ATTR_ROW_ARRAY_SIZE is left unset, so the two rows fetched below can only come from this
    // attribute.
    ASSERT_EQ(SQL_SUCCESS, m_statement.SQLSetStmtAttrW(SQL_ROWSET_SIZE, AsValue(2), 0));
    int32_t ids[2] = {};
    ASSERT_EQ(SQL_SUCCESS, m_statement.SQLBindCol(1, SQL_C_SLONG, ids, 0, nullptr));
    uint64_t rowCount = 0;
    uint16_t statuses[2] = {99, 99};
    ASSERT_EQ(SQL_SUCCESS, m_statement.SQLExtendedFetch(SQL_FETCH_NEXT, 0, &rowCount, statuses));
    EXPECT_TRUE(IsIn<StatementState7>());
    EXPECT_EQ(2u, rowCount);
    EXPECT_EQ((std::vector<int32_t>{1, 2}), std::vector<int32_t>(ids, ids + 2));
    EXPECT_EQ((std::vector<uint16_t>{SQL_ROW_SUCCESS, SQL_ROW_SUCCESS}), std::vector<uint16_t>(statuses, statuses + 2));
    EXPECT_EQ(SQL_ERROR, m_statement.SQLFetch());
    EXPECT_EQ("HY010", FirstState());
    // One row is still there, which shows that the refused SQLFetch did not move the cursor. A
    // null status array is accepted.
    ASSERT_EQ(SQL_SUCCESS, m_statement.SQLExtendedFetch(SQL_FETCH_NEXT, 0, &rowCount, nullptr));
    EXPECT_EQ(1u, rowCount);
}

TEST_F(StatementFetchTest, ClosingTheCursorOfADirectExecutionGivesItsQueryUp)
{
    Open({{1, "a"}});
    ASSERT_EQ(SQL_SUCCESS, m_statement.SQLFetch());
    ASSERT_EQ(SQL_SUCCESS, m_statement.SQLFreeStmt(SQL_CLOSE));
    EXPECT_EQ(nullptr, m_statement.GetQueryManager()) << "a direct execution is given up";
    int16_t count = 0;
    // With the query gone, there is no result left whose columns could be counted.
    EXPECT_EQ(SQL_ERROR, m_statement.SQLNumResultCols(&count));
}

} // namespace
