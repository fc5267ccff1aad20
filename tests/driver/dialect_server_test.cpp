// The texts the server dialect writes, sent by an application through
// unixODBC and the product library to the test server in this process: the
// rows read back are the values written, escapes, typed literals, the
// INSERT of several parameter sets, LIMIT with OFFSET and casts included.
#include "unixodbc_testing.h"

#include <TestServer/HS2Server.h>

#include <csignal>
#include <string>
#include <vector>

using namespace FerrowTest;
using FerrowTestServer::HS2Server;

namespace {

class DialectServerTest : public UnixODBCTest
{
protected:
    DialectServerTest() : m_server(new HS2Server()), m_port(m_server->Start()) { std::signal(SIGPIPE, SIG_IGN); }

    std::vector<DriverUnderTest> Drivers() const override
    {
        return {{"Ferrow Product", FERROW_PRODUCT_DRIVER_LIBRARY, "tavro.ferrowodbc.ini", "TAVROFERROWINI"}};
    }

    // The texts go out as written.
    std::string DataSources() const override
    {
        return "[NativeDSN]\nDriver=Ferrow Product\nHost=127.0.0.1\nPort=" + std::to_string(m_port) +
               "\nAuthMech=0\nThriftTransport=0\nUseNativeQuery=1\n";
    }

    void SetUp() override
    {
        UnixODBCTest::SetUp();
        ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_DBC, m_environment, &m_connection));
        ASSERT_TRUE(SQL_SUCCEEDED(SQLDriverConnect(m_connection, nullptr, Text("DSN=NativeDSN"), SQL_NTS, nullptr, 0,
                                                   nullptr, SQL_DRIVER_NOPROMPT)))
            << DiagnosticOf(SQL_HANDLE_DBC, m_connection).m_message;
        ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_STMT, m_connection, &m_statement));
    }

    void Run(const std::string& in_text)
    {
        ASSERT_TRUE(SQL_SUCCEEDED(SQLExecDirect(m_statement, Text(in_text), SQL_NTS)))
            << in_text << ": " << DiagnosticOf(SQL_HANDLE_STMT, m_statement).m_message;
        SQLFreeStmt(m_statement, SQL_CLOSE);
    }

    // Every row's cells as text joined by "|", to the end.
    std::vector<std::string> Rows(const std::string& in_query)
    {
        std::vector<std::string> rows;
        if (!SQL_SUCCEEDED(SQLExecDirect(m_statement, Text(in_query), SQL_NTS)))
        {
            ADD_FAILURE() << in_query << ": " << DiagnosticOf(SQL_HANDLE_STMT, m_statement).m_message;
            return rows;
        }
        SQLSMALLINT count = 0;
        EXPECT_EQ(SQL_SUCCESS, SQLNumResultCols(m_statement, &count));
        while (SQL_SUCCESS == SQLFetch(m_statement))
        {
            std::string row;
            for (SQLUSMALLINT c = 1; c <= static_cast<SQLUSMALLINT>(count); ++c)
            {
                char cell[256] = {};
                SQLLEN indicator = 0;
                EXPECT_TRUE(SQL_SUCCEEDED(SQLGetData(m_statement, c, SQL_C_CHAR, cell, sizeof(cell), &indicator)));
                row += (c > 1 ? "|" : "") + (SQL_NULL_DATA == indicator ? std::string("NULL") : std::string(cell));
            }
            rows.push_back(row);
        }
        SQLFreeStmt(m_statement, SQL_CLOSE);
        return rows;
    }

    std::unique_ptr<HS2Server> m_server;
    int m_port;
};

TEST_F(DialectServerTest, RowsReadBackAreTheValuesTheDialectWrote)
{
    Run("CREATE TABLE w (a INT, s STRING, d DATE)");
    // Three parameter sets in one statement, the third column unnamed.
    Run("INSERT INTO TABLE `w` VALUES (1, 'o\\'k \\\\ x', '2020-01-02'), (2, 'b', '2020-01-03'), (3, 'c', NULL)");
    Run("UPDATE `w` SET `s` = 'it\\'s a \\\\' WHERE (`a` = 2)");
    EXPECT_EQ((std::vector<std::string>{"1|o'k \\ x|2020-01-02", "2|it's a \\|2020-01-03", "3|c|NULL"}),
              Rows("SELECT `a`, `s`, `d` FROM `w` ORDER BY `a`"));
    // A set's values inlined into a query, a typed literal among them.
    EXPECT_EQ((std::vector<std::string>{"1"}), Rows("SELECT `a` FROM `w` WHERE (`d` = DATE '2020-01-02')"));
    EXPECT_EQ((std::vector<std::string>{"2"}),
              Rows("SELECT `a` FROM `w` WHERE (`d` = TIMESTAMP '2020-01-03') OR (`s` = 'it\\'s a \\\\')"));
    // LIMIT 1, 2: the first row skipped.
    EXPECT_EQ((std::vector<std::string>{"2", "3"}), Rows("SELECT `a` FROM `w` ORDER BY `a` ASC  LIMIT 2 OFFSET 1   "));
    EXPECT_EQ((std::vector<std::string>{"1"}), Rows("SELECT CAST(`a` AS STRING) FROM `w` WHERE `a` < 2"));
}

} // namespace
