// Data at execution through unixODBC into the engine's own query executor
// when it asks for the data during the execution: SQLParamData names the
// parameter, SQLPutData pieces are joined, and SQLCancel abandons the
// exchange, after which the statement executes again from the start. The
// driver's execution reports the joined length as the row count.
#include "unixodbc_testing.h"

#include <gtest/gtest.h>

#include <sql.h>
#include <sqlext.h>

#include <string>

using FerrowTest::StateOf;
using FerrowTest::Text;

namespace {

class StreamingCancelTest : public FerrowTest::UnixODBCTest
{
protected:
    std::vector<FerrowTest::DriverUnderTest> Drivers() const override
    {
        return {{"Ferrow Test", FERROW_STREAMING_DRIVER_LIBRARY, "tavro.ini", "TAVROINI"}};
    }

    // Prepares the statement with its one parameter bound as data at
    // execution.
    void PrepareWithPushedParameter()
    {
        ConnectToSample();
        ASSERT_EQ(SQL_SUCCESS, SQLPrepare(m_statement, Text("PUSHED ?"), SQL_NTS)) << Stmt();
        m_indicator = SQL_DATA_AT_EXEC;
        ASSERT_EQ(SQL_SUCCESS, SQLBindParameter(m_statement, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 100, 0,
                                                &m_token, 0, &m_indicator))
            << Stmt();
    }
    // SQLParamData: the token of the parameter asked for, or -1 when the
    // answer is not SQL_NEED_DATA.
    long AskedFor()
    {
        SQLPOINTER token = nullptr;
        const SQLRETURN answer = SQLParamData(m_statement, &token);
        m_lastAnswer = answer;
        return (SQL_NEED_DATA == answer) ? *static_cast<long*>(token) : -1;
    }
    void Put(const std::string& in_piece)
    {
        ASSERT_EQ(SQL_SUCCESS, SQLPutData(m_statement, Text(in_piece), static_cast<SQLLEN>(in_piece.size())))
            << Stmt();
    }
    std::string Stmt() { return StateOf(SQL_HANDLE_STMT, m_statement); }

    long m_token = 7;
    SQLLEN m_indicator = 0;
    SQLRETURN m_lastAnswer = SQL_SUCCESS;
};

} // namespace

TEST_F(StreamingCancelTest, PiecesPushedOnRequestAreJoinedForTheExecution)
{
    PrepareWithPushedParameter();
    ASSERT_EQ(SQL_NEED_DATA, SQLExecute(m_statement)) << Stmt();
    EXPECT_EQ(7, AskedFor());
    Put("ab");
    Put("cde");
    EXPECT_EQ(-1, AskedFor());
    EXPECT_EQ(SQL_SUCCESS, m_lastAnswer) << Stmt();
    SQLLEN count = -1;
    EXPECT_EQ(SQL_SUCCESS, SQLRowCount(m_statement, &count));
    EXPECT_EQ(5, count);
}

TEST_F(StreamingCancelTest, SQLCancelAbandonsTheExchangeAndTheStatementExecutesAgain)
{
    PrepareWithPushedParameter();
    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE(round);
        ASSERT_EQ(SQL_NEED_DATA, SQLExecute(m_statement)) << Stmt();
        EXPECT_EQ(7, AskedFor());
        Put("abandoned");
        ASSERT_EQ(SQL_SUCCESS, SQLCancel(m_statement)) << Stmt();
        // The exchange is over: data cannot be put any more.
        EXPECT_EQ(SQL_ERROR, SQLPutData(m_statement, Text("x"), 1));
        EXPECT_EQ("HY010", Stmt().substr(0, 5));

        ASSERT_EQ(SQL_NEED_DATA, SQLExecute(m_statement)) << Stmt();
        EXPECT_EQ(7, AskedFor());
        Put("xy");
        EXPECT_EQ(-1, AskedFor());
        EXPECT_EQ(SQL_SUCCESS, m_lastAnswer) << Stmt();
        SQLLEN count = -1;
        EXPECT_EQ(SQL_SUCCESS, SQLRowCount(m_statement, &count));
        EXPECT_EQ(2, count);
        ASSERT_EQ(SQL_SUCCESS, SQLFreeStmt(m_statement, SQL_CLOSE));
    }
}
