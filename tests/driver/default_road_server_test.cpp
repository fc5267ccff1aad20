// The default settings through unixODBC and the product library against the
// test server in this process: a table the SQL engine reports missing
// (42S02) never reaches the server, so every table the server has must be
// found, also one made after the connection first read the catalog, by this
// connection or another.
#include "unixodbc_testing.h"

#include <TestServer/HS2Server.h>

#include <csignal>
#include <string>
#include <vector>

using namespace FerrowTest;
using FerrowTestServer::HS2Server;

namespace {

class DefaultRoadServerTest : public UnixODBCTest
{
protected:
    DefaultRoadServerTest() : m_server(new HS2Server()), m_port(m_server->Start()) { std::signal(SIGPIPE, SIG_IGN); }

    void TearDown() override
    {
        for (SQLHDBC connection : m_connections)
        {
            SQLDisconnect(connection);
            SQLFreeHandle(SQL_HANDLE_DBC, connection);
        }
        UnixODBCTest::TearDown();
    }

    std::vector<DriverUnderTest> Drivers() const override
    {
        return {{"Ferrow Product", FERROW_PRODUCT_DRIVER_LIBRARY, "tavro.ferrowodbc.ini", "TAVROFERROWINI"}};
    }

    std::string DataSources() const override
    {
        return "[ServerDSN]\nDriver=Ferrow Product\nHost=127.0.0.1\nPort=" + std::to_string(m_port) +
               "\nAuthMech=0\nThriftTransport=0\n";
    }

    // A statement on a connection of its own.
    SQLHSTMT Connect()
    {
        SQLHDBC connection = SQL_NULL_HDBC;
        EXPECT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_DBC, m_environment, &connection));
        m_connections.push_back(connection);
        EXPECT_TRUE(SQL_SUCCEEDED(SQLDriverConnect(connection, nullptr, Text("DSN=ServerDSN"), SQL_NTS, nullptr, 0,
                                                   nullptr, SQL_DRIVER_NOPROMPT)))
            << DiagnosticOf(SQL_HANDLE_DBC, connection).m_message;
        SQLHSTMT statement = SQL_NULL_HSTMT;
        EXPECT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_STMT, connection, &statement));
        return statement;
    }

    void Run(SQLHSTMT in_statement, const std::string& in_text)
    {
        EXPECT_TRUE(SQL_SUCCEEDED(SQLExecDirect(in_statement, Text(in_text), SQL_NTS)))
            << in_text << ": " << DiagnosticOf(SQL_HANDLE_STMT, in_statement).m_message;
        SQLFreeStmt(in_statement, SQL_CLOSE);
    }

    // Every row's cells as text joined by "|", or the error's SQLSTATE and
    // message.
    std::vector<std::string> Rows(SQLHSTMT in_statement, const std::string& in_query)
    {
        std::vector<std::string> rows;
        if (!SQL_SUCCEEDED(SQLExecDirect(in_statement, Text(in_query), SQL_NTS)))
        {
            const Diagnostic error = DiagnosticOf(SQL_HANDLE_STMT, in_statement);
            SQLFreeStmt(in_statement, SQL_CLOSE);
            return {error.m_state + " " + error.m_message};
        }
        SQLSMALLINT count = 0;
        EXPECT_EQ(SQL_SUCCESS, SQLNumResultCols(in_statement, &count));
        while (SQL_SUCCESS == SQLFetch(in_statement))
        {
            std::string row;
            for (SQLUSMALLINT c = 1; c <= static_cast<SQLUSMALLINT>(count); ++c)
            {
                char cell[256] = {};
                SQLLEN indicator = 0;
                EXPECT_TRUE(SQL_SUCCEEDED(SQLGetData(in_statement, c, SQL_C_CHAR, cell, sizeof(cell), &indicator)));
                row += (c > 1 ? "|" : "") + (SQL_NULL_DATA == indicator ? std::string("NULL") : std::string(cell));
            }
            rows.push_back(row);
        }
        SQLFreeStmt(in_statement, SQL_CLOSE);
        return rows;
    }

    // The tables SQLTables lists for every schema of the catalog.
    std::vector<std::string> ListedTables(SQLHSTMT in_statement)
    {
        std::vector<std::string> tables;
        EXPECT_TRUE(SQL_SUCCEEDED(SQLTables(in_statement, nullptr, 0, Text("%"), SQL_NTS, Text("%"), SQL_NTS,
                                            nullptr, 0)))
            << DiagnosticOf(SQL_HANDLE_STMT, in_statement).m_message;
        while (SQL_SUCCESS == SQLFetch(in_statement))
        {
            char name[256] = {};
            SQLLEN indicator = 0;
            EXPECT_TRUE(SQL_SUCCEEDED(SQLGetData(in_statement, 3, SQL_C_CHAR, name, sizeof(name), &indicator)));
            tables.push_back(name);
        }
        SQLFreeStmt(in_statement, SQL_CLOSE);
        return tables;
    }

    std::unique_ptr<HS2Server> m_server;
    int m_port;
    std::vector<SQLHDBC> m_connections;
};

TEST_F(DefaultRoadServerTest, ATableMadeAfterTheCatalogWasReadIsFoundByEveryConnection)
{
    SQLHSTMT reader = Connect();
    SQLHSTMT writer = Connect();
    Run(writer, "CREATE TABLE early (n INT)");
    // The reader's engine has read the catalog and a table of it.
    EXPECT_EQ((std::vector<std::string>{"all_types", "early"}), ListedTables(reader));
    EXPECT_EQ(std::vector<std::string>{}, Rows(reader, "SELECT n FROM early"));
    const std::vector<std::string> missing = Rows(reader, "SELECT n FROM late");
    ASSERT_EQ(1u, missing.size());
    // The engine does not find it either; the server's own refusal says so.
    EXPECT_NE(std::string::npos, missing[0].find("no such table: late")) << missing[0];
    // Another connection makes the table; the reader's next statements,
    // the same statement handle among them, find it and read its rows.
    Run(writer, "CREATE TABLE late (n INT, s STRING)");
    Run(writer, "INSERT INTO late VALUES (1, 'one'), (2, 'two')");
    EXPECT_EQ((std::vector<std::string>{"1|one", "2|two"}), Rows(reader, "SELECT n, s FROM late ORDER BY n"));
    EXPECT_EQ((std::vector<std::string>{"2"}), Rows(reader, "SELECT {fn MOD(n + 3, 3)} FROM SPARK.default.late "
                                                            "WHERE s = 'two'"));
    EXPECT_EQ((std::vector<std::string>{"1", "2"}),
              Rows(reader, "SELECT x.n FROM (SELECT n FROM (SELECT n FROM late) y) x ORDER BY x.n"));
    Run(writer, "CREATE TEMPORARY VIEW tv AS SELECT 5 AS v");
    EXPECT_EQ((std::vector<std::string>{"5"}), Rows(writer, "SELECT v FROM tv"));
    // The reader's own DDL, on the default road, then its queries.
    Run(reader, "CREATE TABLE own (k INT)");
    Run(reader, "INSERT INTO own VALUES (7)");
    EXPECT_EQ((std::vector<std::string>{"7|one"}), Rows(reader, "SELECT o.k, l.s FROM own o JOIN late l ON l.n = 1"));
    Run(reader, "CREATE TABLE copied AS SELECT n, s FROM late WHERE n > 1");
    EXPECT_EQ((std::vector<std::string>{"2|two"}), Rows(writer, "SELECT n, s FROM copied"));
    Run(reader, "DROP TABLE own");
    const std::vector<std::string> dropped = Rows(reader, "SELECT k FROM own");
    ASSERT_EQ(1u, dropped.size());
    EXPECT_NE(std::string::npos, dropped[0].find("no such table: own")) << dropped[0];
    // Through a prepared statement made before the table existed elsewhere.
    SQLHSTMT prepared = Connect();
    ASSERT_EQ(SQL_SUCCESS, SQLPrepare(prepared, Text("SELECT COUNT(*) FROM late"), SQL_NTS))
        << DiagnosticOf(SQL_HANDLE_STMT, prepared).m_message;
    Run(writer, "INSERT INTO late VALUES (3, 'three')");
    ASSERT_TRUE(SQL_SUCCEEDED(SQLExecute(prepared))) << DiagnosticOf(SQL_HANDLE_STMT, prepared).m_message;
    ASSERT_EQ(SQL_SUCCESS, SQLFetch(prepared));
    char count[16] = {};
    SQLLEN indicator = 0;
    EXPECT_EQ(SQL_SUCCESS, SQLGetData(prepared, 1, SQL_C_CHAR, count, sizeof(count), &indicator));
    EXPECT_STREQ("3", count);
}

} // namespace
