// The default settings through unixODBC and the product library against the
// test server in this process: a table the SQL engine reports missing
// (42S02) never reaches the server, so every table the server has must be
// found, also one made after the connection first read the catalog, by this
// connection or another. Table DDL and the system environment table run in
// the engine.
#include "unixodbc_testing.h"

#include <TestServer/HS2Server.h>

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

using namespace FerrowTest;
using FerrowTestServer::HS2Server;

namespace {

class DefaultRoadServerTest : public UnixODBCTest
{
protected:
    DefaultRoadServerTest() : m_server(new HS2Server()), m_port(m_server->Start()) { std::signal(SIGPIPE, SIG_IGN); }

    // Connections made after this reach a server of these options.
    void RestartServer(const FerrowTestServer::ServerOptions& in_options)
    {
        m_server.reset(new HS2Server(in_options));
        m_port = m_server->Start();
    }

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
    SQLHSTMT Connect(const std::string& in_moreKeys = std::string())
    {
        SQLHDBC connection = SQL_NULL_HDBC;
        EXPECT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_DBC, m_environment, &connection));
        m_connections.push_back(connection);
        // The port also in the string: the driver manager may keep the data
        // sources of an earlier test of this process, with that test's port.
        const std::string text = "DSN=ServerDSN;Port=" + std::to_string(m_port) + in_moreKeys;
        EXPECT_TRUE(SQL_SUCCEEDED(
            SQLDriverConnect(connection, nullptr, Text(text), SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT)))
            << DiagnosticOf(SQL_HANDLE_DBC, connection).m_message;
        SQLHSTMT statement = SQL_NULL_HSTMT;
        EXPECT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_STMT, connection, &statement));
        return statement;
    }

    void Run(SQLHSTMT in_statement, const std::string& in_text)
    {
        const SQLRETURN returned = SQLExecDirect(in_statement, Text(in_text), SQL_NTS);
        const Diagnostic diagnostic = DiagnosticOf(SQL_HANDLE_STMT, in_statement);
        EXPECT_TRUE(SQL_SUCCEEDED(returned))
            << in_text << ": " << returned << " " << diagnostic.m_state << " " << diagnostic.m_message;
        SQLFreeStmt(in_statement, SQL_CLOSE);
    }

    // Every row's cells as text joined by "|", or the error's SQLSTATE and
    // message.
    std::vector<std::string> Rows(SQLHSTMT in_statement, const std::string& in_query)
    {
        if (!SQL_SUCCEEDED(SQLExecDirect(in_statement, Text(in_query), SQL_NTS)))
        {
            const Diagnostic error = DiagnosticOf(SQL_HANDLE_STMT, in_statement);
            SQLFreeStmt(in_statement, SQL_CLOSE);
            return {error.m_state + " " + error.m_message};
        }
        std::vector<std::string> rows = FetchedRows(in_statement);
        SQLFreeStmt(in_statement, SQL_CLOSE);
        return rows;
    }

    // The rows of the statement's open cursor, as Rows gives them.
    static std::vector<std::string> FetchedRows(SQLHSTMT in_statement)
    {
        std::vector<std::string> rows;
        SQLSMALLINT count = 0;
        EXPECT_EQ(SQL_SUCCESS, SQLNumResultCols(in_statement, &count));
        while (SQL_SUCCESS == SQLFetch(in_statement))
        {
            std::string row;
            for (SQLUSMALLINT c = 1; c <= static_cast<SQLUSMALLINT>(count); ++c)
            {
                std::vector<char> cell(4096, '\0');
                SQLLEN indicator = 0;
                EXPECT_TRUE(SQL_SUCCEEDED(SQLGetData(in_statement, c, SQL_C_CHAR, cell.data(),
                                                     static_cast<SQLLEN>(cell.size()), &indicator)));
                row +=
                    (c > 1 ? "|" : "") + (SQL_NULL_DATA == indicator ? std::string("NULL") : std::string(cell.data()));
            }
            rows.push_back(row);
        }
        return rows;
    }

    // The tables SQLTables lists for every schema of the catalog.
    std::vector<std::string> ListedTables(SQLHSTMT in_statement)
    {
        std::vector<std::string> tables;
        EXPECT_TRUE(
            SQL_SUCCEEDED(SQLTables(in_statement, nullptr, 0, Text("%"), SQL_NTS, Text("%"), SQL_NTS, nullptr, 0)))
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
    EXPECT_NE(std::string::npos, missing[0].find("[TABLE_OR_VIEW_NOT_FOUND] The table or view `late` cannot be found"))
        << missing[0];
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
    EXPECT_NE(std::string::npos, dropped[0].find("[TABLE_OR_VIEW_NOT_FOUND] The table or view `own` cannot be found"))
        << dropped[0];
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

namespace {

// The rows of the query over a table spark_system(envkey, envvalue) holding
// the given rows ("key|value"), in SQLite, their cells joined by "|".
std::vector<std::string> SqliteRows(const std::vector<std::string>& in_rows, const std::string& in_query,
                                    const std::string& in_parameter = std::string())
{
    sqlite3* db = nullptr;
    EXPECT_EQ(SQLITE_OK, sqlite3_open(":memory:", &db));
    EXPECT_EQ(SQLITE_OK, sqlite3_exec(db,
                                      "PRAGMA case_sensitive_like = ON; "
                                      "CREATE TABLE spark_system (envkey TEXT, envvalue TEXT)",
                                      nullptr, nullptr, nullptr));
    sqlite3_stmt* insert = nullptr;
    EXPECT_EQ(SQLITE_OK, sqlite3_prepare_v2(db, "INSERT INTO spark_system VALUES (?, ?)", -1, &insert, nullptr));
    for (const std::string& row : in_rows)
    {
        const size_t bar = row.find('|');
        const std::string key = row.substr(0, bar);
        const std::string value = row.substr(bar + 1);
        sqlite3_bind_text(insert, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, value.c_str(), -1, SQLITE_TRANSIENT);
        EXPECT_EQ(SQLITE_DONE, sqlite3_step(insert));
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_stmt* query = nullptr;
    EXPECT_EQ(SQLITE_OK, sqlite3_prepare_v2(db, in_query.c_str(), -1, &query, nullptr)) << sqlite3_errmsg(db);
    if (!in_parameter.empty())
    {
        sqlite3_bind_text(query, 1, in_parameter.c_str(), -1, SQLITE_TRANSIENT);
    }
    std::vector<std::string> rows;
    while (SQLITE_ROW == sqlite3_step(query))
    {
        std::string row;
        for (int column = 0; column < sqlite3_column_count(query); ++column)
        {
            row += (column > 0 ? "|" : "") +
                   std::string(reinterpret_cast<const char*>(sqlite3_column_text(query, column)));
        }
        rows.push_back(row);
    }
    sqlite3_finalize(query);
    sqlite3_close(db);
    return rows;
}

std::vector<std::string> Sorted(std::vector<std::string> in_rows)
{
    std::sort(in_rows.begin(), in_rows.end());
    return in_rows;
}

} // namespace

TEST_F(DefaultRoadServerTest, TableDdlReachesTheServerThroughTheDataEngine)
{
    SQLHSTMT statement = Connect();
    Run(statement, "CREATE TABLE made (n INT, s VARCHAR(10), d DOUBLE)");
    // The data engine wrote the server's statement, quoted and in its type
    // words, not the text as the application wrote it.
    std::vector<std::string> texts;
    for (const FerrowTestServer::CallRecord& call : m_server->Calls())
    {
        if (!call.statement.empty())
        {
            texts.push_back(call.statement);
        }
    }
    EXPECT_NE(texts.end(), std::find(texts.begin(), texts.end(),
                                     "CREATE TABLE `default`.`made` (`n` INT, `s` VARCHAR(10), `d` DOUBLE)"))
        << ::testing::PrintToString(texts);
    // The metadata cache knows the table at once: its columns are listed.
    EXPECT_EQ(std::vector<std::string>{}, Rows(statement, "SELECT n, s, d FROM made"));
    SQLHSTMT other = Connect();
    Run(other, "INSERT INTO made VALUES (1, 'x', 0.5)");
    EXPECT_EQ((std::vector<std::string>{"1|x|0.5"}), Rows(statement, "SELECT n, s, d FROM made"));

    const size_t before = m_server->Calls().size();
    Run(statement, "DROP TABLE made");
    std::vector<std::string> dropping;
    const std::vector<FerrowTestServer::CallRecord> calls = m_server->Calls();
    for (size_t index = before; index < calls.size(); ++index)
    {
        if (!calls[index].statement.empty())
        {
            dropping.push_back(calls[index].statement);
        }
    }
    EXPECT_NE(dropping.end(), std::find(dropping.begin(), dropping.end(), "DROP TABLE IF EXISTS `default`.`made`"))
        << ::testing::PrintToString(dropping);
    const std::vector<std::string> gone = Rows(statement, "SELECT n FROM made");
    ASSERT_EQ(1u, gone.size());
    EXPECT_NE(std::string::npos, gone[0].find("[TABLE_OR_VIEW_NOT_FOUND] The table or view `made` cannot be found"))
        << gone[0];

    // After a USE the table goes to that database.
    Run(statement, "CREATE DATABASE shop");
    Run(statement, "USE shop");
    Run(statement, "CREATE TABLE extra (x INT)");
    EXPECT_EQ(std::vector<std::string>{}, Rows(statement, "SELECT x FROM shop.extra"));
}

TEST_F(DefaultRoadServerTest, TheSystemEnvironmentTableIsFilteredInTheEngineAsSqliteFiltersItsRows)
{
    SQLHSTMT statement = Connect();
    const std::string table = "SELECT envkey, envvalue FROM SPARK.spark_system.spark_system";
    const std::vector<std::string> all = Rows(statement, table);
    // The rows the server holds and the driver's own two.
    for (const char* expected : {"spark.sql.ansi.enabled|false", "spark.sql.session.timeZone|UTC"})
    {
        EXPECT_NE(all.end(), std::find(all.begin(), all.end(), expected)) << ::testing::PrintToString(all);
    }
    for (const char* driverKey : {"sys.env.server.version|"})
    {
        EXPECT_NE(all.end(), std::find_if(all.begin(), all.end(),
                                          [&](const std::string& row) { return 0 == row.rfind(driverKey, 0); }))
            << ::testing::PrintToString(all);
    }

    const std::string filtered = " WHERE envkey LIKE 'spark.sql.%'";
    const std::vector<std::string> liked = Rows(statement, table + filtered);
    EXPECT_EQ(3u, liked.size()) << ::testing::PrintToString(liked);
    EXPECT_EQ(Sorted(SqliteRows(all, "SELECT envkey, envvalue FROM spark_system" + filtered)), Sorted(liked));

    // The same with the pattern as a parameter.
    ASSERT_EQ(SQL_SUCCESS, SQLPrepare(statement, Text(table + " WHERE envkey LIKE ?"), SQL_NTS))
        << DiagnosticOf(SQL_HANDLE_STMT, statement).m_message;
    char pattern[] = "spark.sql.s%";
    SQLLEN length = SQL_NTS;
    ASSERT_TRUE(SQL_SUCCEEDED(SQLBindParameter(statement, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 64, 0, pattern,
                                               sizeof(pattern), &length)));
    ASSERT_TRUE(SQL_SUCCEEDED(SQLExecute(statement))) << DiagnosticOf(SQL_HANDLE_STMT, statement).m_message;
    std::vector<std::string> bound;
    while (SQL_SUCCESS == SQLFetch(statement))
    {
        char key[256] = {};
        char value[256] = {};
        SQLLEN indicator = 0;
        EXPECT_TRUE(SQL_SUCCEEDED(SQLGetData(statement, 1, SQL_C_CHAR, key, sizeof(key), &indicator)));
        EXPECT_TRUE(SQL_SUCCEEDED(SQLGetData(statement, 2, SQL_C_CHAR, value, sizeof(value), &indicator)));
        bound.push_back(std::string(key) + "|" + value);
    }
    SQLFreeStmt(statement, SQL_CLOSE);
    EXPECT_EQ(2u, bound.size()) << ::testing::PrintToString(bound);
    EXPECT_EQ(Sorted(SqliteRows(all, "SELECT envkey, envvalue FROM spark_system WHERE envkey LIKE ?", pattern)),
              Sorted(bound));
}

// ORDER BY, DISTINCT and GROUP BY over the system environment table run in
// the engine; two equal long values among the rows (server side properties
// of the session) are read whole, also through the sort and the grouping.
TEST_F(DefaultRoadServerTest, TheSystemEnvironmentTableIsSortedAndGroupedInTheEngineAsSqliteDoesIt)
{
    const std::string longValue = "long-" + std::string(300, 'v') + "-end";
    SQLHSTMT statement = Connect(";SSP_ferrow.test.long=" + longValue + ";SSP_ferrow.test.again=" + longValue);
    const std::string table = " FROM SPARK.spark_system.spark_system";
    const std::vector<std::string> all = Rows(statement, "SELECT envkey, envvalue" + table);
    ASSERT_NE(all.end(), std::find(all.begin(), all.end(), "ferrow.test.long|" + longValue))
        << ::testing::PrintToString(all);

    struct OrderedQuery
    {
        std::string m_sql;
        bool m_isOrdered;
    };
    const std::vector<OrderedQuery> queries = {
        {"SELECT envkey, envvalue" + table + " ORDER BY envkey DESC", true},
        {"SELECT envvalue, envkey" + table + " ORDER BY envvalue, envkey", true},
        {"SELECT DISTINCT envvalue" + table, false},
        {"SELECT DISTINCT envvalue" + table + " ORDER BY envvalue DESC", true},
        {"SELECT envvalue, COUNT(*), MIN(envkey)" + table + " GROUP BY envvalue", false},
        {"SELECT envvalue, COUNT(*)" + table + " GROUP BY envvalue HAVING COUNT(*) > 1", false},
    };
    for (const OrderedQuery& query : queries)
    {
        std::vector<std::string> engine = Rows(statement, query.m_sql);
        std::string sqliteSql = query.m_sql;
        sqliteSql.replace(sqliteSql.find(table), table.size(), " FROM spark_system");
        std::vector<std::string> sqlite = SqliteRows(all, sqliteSql);
        if (!query.m_isOrdered)
        {
            engine = Sorted(engine);
            sqlite = Sorted(sqlite);
        }
        EXPECT_EQ(sqlite, engine) << query.m_sql;
    }
    // The two long values are one group.
    EXPECT_EQ(
        std::vector<std::string>{longValue + "|2"},
        Rows(statement, "SELECT envvalue, COUNT(*)" + table + " WHERE envkey LIKE 'ferrow.test.%' GROUP BY envvalue"));
}

// Before the Spark protocols the server's configuration is read at connect
// until the rows that tell the server's identity; the rows after them count
// for the width of the value column all the same.
TEST_F(DefaultRoadServerTest, ALongValueAfterTheServersIdentityRowsIsSortedWhole)
{
    FerrowTestServer::ServerOptions options;
    options.profile = FerrowTestServer::ProfileNamed("spark2");
    const std::string longValue = "long-" + std::string(300, 'w') + "-end";
    options.setRows = {{"system:sun.java.command", "org.apache.spark.deploy.SparkSubmit HiveThriftServer2"},
                       {"system:zz.long", longValue},
                       {"system:zz.short", "w"}};
    RestartServer(options);
    SQLHSTMT statement = Connect();
    EXPECT_EQ((std::vector<std::string>{"system:zz.short|w", "system:zz.long|" + longValue}),
              Rows(statement, "SELECT envkey, envvalue FROM SPARK.spark_system.spark_system"
                              " WHERE envkey LIKE 'system:zz.%' ORDER BY envvalue DESC"));
}

// The inner side of a correlated subquery is read once per outer row: the
// engine opens the system environment table again, and each reading gets
// every row (server and driver rows), as SQLite's does.
TEST_F(DefaultRoadServerTest, TheSystemEnvironmentTableIsReadAgainForEachOuterRow)
{
    FerrowTestServer::ServerOptions options;
    options.setRows = {{"ferrow.t.a", "same"}, {"ferrow.t.b", "same"}, {"ferrow.t.c", "other"}, {"ferrow.t.d", "same"}};
    RestartServer(options);
    SQLHSTMT statement = Connect();
    const std::string table = " FROM SPARK.spark_system.spark_system";
    const std::vector<std::string> all = Rows(statement, "SELECT envkey, envvalue" + table);
    const std::vector<std::string> queries = {
        "SELECT a.envkey, (SELECT COUNT(*)" + table + " b WHERE b.envvalue = a.envvalue)" + table +
            " a WHERE a.envkey LIKE 'ferrow.t.%'",
        "SELECT a.envkey" + table + " a WHERE a.envkey LIKE 'ferrow.t.%' AND EXISTS (SELECT 1" + table +
            " b WHERE b.envvalue = a.envvalue AND b.envkey <> a.envkey)",
        // The driver rows come last in a reading: the outer rows after the
        // first see them too.
        "SELECT a.envkey, (SELECT COUNT(*)" + table + " b WHERE b.envkey LIKE 'sys.env.%' AND a.envkey = " +
            "a.envkey)" + table + " a WHERE a.envkey LIKE 'ferrow.t.%'",
    };
    for (const std::string& query : queries)
    {
        std::string sqliteSql = query;
        for (size_t at = sqliteSql.find(table); std::string::npos != at; at = sqliteSql.find(table))
        {
            sqliteSql.replace(at, table.size(), " FROM spark_system");
        }
        EXPECT_EQ(Sorted(SqliteRows(all, sqliteSql)), Sorted(Rows(statement, query))) << query;
    }
}

namespace {

// How a parameter's empty text is bound: its C type and its length.
struct EmptyTextBinding
{
    SQLSMALLINT m_cType;
    SQLLEN m_length;
    const char* m_name;
};

const EmptyTextBinding EMPTY_TEXT_BINDINGS[] = {
    {SQL_C_CHAR, 0, "SQL_C_CHAR of length 0"},
    {SQL_C_CHAR, SQL_NTS, "SQL_C_CHAR, SQL_NTS"},
    {SQL_C_WCHAR, 0, "SQL_C_WCHAR of length 0"},
    {SQL_C_WCHAR, SQL_NTS, "SQL_C_WCHAR, SQL_NTS"},
};

} // namespace

// ODBC's length 0 is a value of no characters, not NULL: an empty text
// parameter finds the rows whose value is empty and is not NULL, in the
// engine (the system environment table) as on the server road.
TEST_F(DefaultRoadServerTest, AnEmptyTextParameterIsAnEmptyValueInTheEngineAsOnTheServerRoad)
{
    FerrowTestServer::ServerOptions options;
    options.setRows = {{"ferrow.t.empty", ""}, {"ferrow.t.full", "x"}};
    RestartServer(options);
    SQLHSTMT statement = Connect();
    Run(statement, "CREATE TABLE texts (k STRING, v STRING)");
    Run(statement, "INSERT INTO texts VALUES ('empty', ''), ('full', 'x')");
    const std::string system = " FROM SPARK.spark_system.spark_system";
    const std::string isNull = "SELECT CASE WHEN ? IS NULL THEN 'null' ELSE 'value' END";
    const std::vector<std::pair<std::string, std::vector<std::string>>> queries = {
        {"SELECT envkey" + system + " WHERE envkey LIKE 'ferrow.t.%' AND envvalue = ?", {"ferrow.t.empty"}},
        {isNull + system + " WHERE envkey = 'ferrow.t.empty'", {"value"}},
        {"SELECT k FROM texts WHERE v = ?", {"empty"}},
        {isNull + " FROM texts WHERE k = 'empty'", {"value"}},
    };
    for (const EmptyTextBinding& binding : EMPTY_TEXT_BINDINGS)
    {
        for (const auto& query : queries)
        {
            ASSERT_EQ(SQL_SUCCESS, SQLPrepare(statement, Text(query.first), SQL_NTS))
                << query.first << ": " << DiagnosticOf(SQL_HANDLE_STMT, statement).m_message;
            SQLWCHAR empty[4] = {};
            SQLLEN length = binding.m_length;
            ASSERT_TRUE(SQL_SUCCEEDED(SQLBindParameter(statement, 1, SQL_PARAM_INPUT, binding.m_cType,
                                                       SQL_C_WCHAR == binding.m_cType ? SQL_WVARCHAR : SQL_VARCHAR, 64,
                                                       0, empty, sizeof(empty), &length)));
            const SQLRETURN executed = SQLExecute(statement);
            ASSERT_TRUE(SQL_SUCCEEDED(executed))
                << binding.m_name << ", " << query.first << ": " << DiagnosticOf(SQL_HANDLE_STMT, statement).m_message;
            std::vector<std::string> rows;
            while (SQL_SUCCESS == SQLFetch(statement))
            {
                char cell[256] = {};
                SQLLEN indicator = 0;
                EXPECT_TRUE(SQL_SUCCEEDED(SQLGetData(statement, 1, SQL_C_CHAR, cell, sizeof(cell), &indicator)));
                rows.push_back(SQL_NULL_DATA == indicator ? std::string("NULL") : std::string(cell));
            }
            SQLFreeStmt(statement, SQL_CLOSE);
            SQLFreeStmt(statement, SQL_RESET_PARAMS);
            EXPECT_EQ(query.second, rows) << binding.m_name << ", " << query.first;
        }
    }
}

// The engine evaluates neither EXCEPT nor INTERSECT: over the system
// environment table, which only the engine reads, a statement using one is
// refused with HYC00 whether it holds a parameter marker or not, directly
// and prepared. Over the server's tables the server answers them, markers
// and all.
TEST_F(DefaultRoadServerTest, ExceptAndIntersectWithMarkersAreRefusedAsWithout)
{
    SQLHSTMT statement = Connect();
    const std::string system = " FROM SPARK.spark_system.spark_system";
    struct SetQuery
    {
        std::string m_sql;
        bool m_hasMarker;
        std::string m_operation;
    };
    const std::vector<SetQuery> queries = {
        {"SELECT envkey" + system + " INTERSECT SELECT envkey" + system, false, "INTERSECT"},
        {"SELECT envkey" + system + " WHERE envkey <> ? INTERSECT SELECT envkey" + system, true, "INTERSECT"},
        {"SELECT envkey" + system + " EXCEPT SELECT envkey" + system, false, "EXCEPT"},
        {"SELECT envkey" + system + " EXCEPT SELECT envkey" + system + " WHERE envkey = ?", true, "EXCEPT"},
    };
    for (const bool prepared : {false, true})
    {
        for (const SetQuery& query : queries)
        {
            char value[] = "none";
            SQLLEN length = SQL_NTS;
            if (query.m_hasMarker)
            {
                ASSERT_TRUE(SQL_SUCCEEDED(SQLBindParameter(statement, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 64,
                                                           0, value, sizeof(value), &length)));
            }
            SQLRETURN returned = SQL_SUCCESS;
            if (prepared)
            {
                returned = SQLPrepare(statement, Text(query.m_sql), SQL_NTS);
                if (SQL_SUCCEEDED(returned))
                {
                    returned = SQLExecute(statement);
                }
            }
            else
            {
                returned = SQLExecDirect(statement, Text(query.m_sql), SQL_NTS);
            }
            const Diagnostic diagnostic = DiagnosticOf(SQL_HANDLE_STMT, statement);
            EXPECT_EQ(SQL_ERROR, returned) << query.m_sql;
            EXPECT_EQ("HYC00", diagnostic.m_state) << query.m_sql << ": " << diagnostic.m_message;
            EXPECT_NE(std::string::npos, diagnostic.m_message.find("does not evaluate " + query.m_operation))
                << diagnostic.m_message;
            SQLFreeStmt(statement, SQL_CLOSE);
            SQLFreeStmt(statement, SQL_RESET_PARAMS);
        }
    }

    Run(statement, "CREATE TABLE left_n (n INT)");
    Run(statement, "INSERT INTO left_n VALUES (1), (2)");
    Run(statement, "CREATE TABLE right_n (n INT)");
    Run(statement, "INSERT INTO right_n VALUES (2), (3)");
    const std::vector<std::pair<std::string, std::string>> served = {
        {"SELECT n FROM left_n WHERE n > ? INTERSECT SELECT n FROM right_n", "2"},
        {"SELECT n FROM left_n WHERE n > ? EXCEPT SELECT n FROM right_n", "1"},
    };
    for (const auto& query : served)
    {
        ASSERT_EQ(SQL_SUCCESS, SQLPrepare(statement, Text(query.first), SQL_NTS));
        SQLINTEGER floor = 0;
        ASSERT_TRUE(SQL_SUCCEEDED(
            SQLBindParameter(statement, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &floor, 0, nullptr)));
        ASSERT_TRUE(SQL_SUCCEEDED(SQLExecute(statement))) << DiagnosticOf(SQL_HANDLE_STMT, statement).m_message;
        ASSERT_EQ(SQL_SUCCESS, SQLFetch(statement)) << query.first;
        char cell[16] = {};
        SQLLEN indicator = 0;
        EXPECT_TRUE(SQL_SUCCEEDED(SQLGetData(statement, 1, SQL_C_CHAR, cell, sizeof(cell), &indicator)));
        EXPECT_EQ(query.second, std::string(cell)) << query.first;
        EXPECT_EQ(SQL_NO_DATA, SQLFetch(statement)) << query.first;
        SQLFreeStmt(statement, SQL_CLOSE);
        SQLFreeStmt(statement, SQL_RESET_PARAMS);
    }
}

namespace {

std::string Repeated(const std::string& in_character, size_t in_count)
{
    std::string text;
    for (size_t index = 0; index < in_count; ++index)
    {
        text += in_character;
    }
    return text;
}

// The cells of one text column of every row of the statement's result.
std::vector<std::string> ColumnCells(SQLHSTMT in_statement, SQLUSMALLINT in_column)
{
    std::vector<std::string> cells;
    while (SQL_SUCCESS == SQLFetch(in_statement))
    {
        std::vector<char> cell(4096, '\0');
        SQLLEN indicator = 0;
        EXPECT_TRUE(SQL_SUCCEEDED(SQLGetData(in_statement, in_column, SQL_C_CHAR, cell.data(),
                                             static_cast<SQLLEN>(cell.size()), &indicator)));
        cells.push_back(SQL_NULL_DATA == indicator ? std::string("NULL") : std::string(cell.data()));
    }
    SQLFreeStmt(in_statement, SQL_CLOSE);
    return cells;
}

} // namespace

// A name is as long as its characters, not its bytes: names of 129 two-byte
// and of 101 three-byte UTF-8 characters (258 and 303 bytes, within the 256
// characters a table name may have) are listed by SQLTables without a
// pattern beside the other tables, and SQLColumns lists their columns.
TEST_F(DefaultRoadServerTest, TableNamesOfManyBytesAreListedByTheCatalogFunctions)
{
    SQLHSTMT statement = Connect();
    const std::vector<std::string> names = {Repeated("\xC3\xA9", 129), Repeated("\xE6\x97\xA5", 101)};
    for (const std::string& name : names)
    {
        Run(statement, "CREATE TABLE `" + name + "` (n INT, `" + name + "` STRING)");
    }
    ASSERT_TRUE(SQL_SUCCEEDED(SQLTables(statement, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0)))
        << DiagnosticOf(SQL_HANDLE_STMT, statement).m_message;
    std::vector<std::string> listed = ColumnCells(statement, 3);
    std::sort(listed.begin(), listed.end());
    std::vector<std::string> expected = {"all_types", names[0], names[1]};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, listed);
    for (const std::string& name : names)
    {
        ASSERT_TRUE(SQL_SUCCEEDED(SQLColumns(statement, nullptr, 0, nullptr, 0, Text(name), SQL_NTS, nullptr, 0)))
            << DiagnosticOf(SQL_HANDLE_STMT, statement).m_message;
        EXPECT_EQ((std::vector<std::string>{"n", name}), ColumnCells(statement, 4));
        ASSERT_TRUE(SQL_SUCCEEDED(SQLColumns(statement, nullptr, 0, nullptr, 0, Text(name), SQL_NTS, nullptr, 0)));
        EXPECT_EQ((std::vector<std::string>{name, name}), ColumnCells(statement, 3));
    }
}

namespace {

const int CATALOG_TABLES = 1000;
const int CATALOG_TABLE_COLUMNS = 5;

// The files made in a directory while it is watched: a swap file is removed
// from its directory as soon as it is open, so only its making shows.
class CreatedFiles
{
public:
    explicit CreatedFiles(const std::string& in_directory)
        : m_descriptor(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)),
          m_watch(inotify_add_watch(m_descriptor, in_directory.c_str(), IN_CREATE))
    {
        EXPECT_LE(0, m_descriptor);
        EXPECT_LE(0, m_watch);
    }

    ~CreatedFiles() { close(m_descriptor); }

    CreatedFiles(const CreatedFiles&) = delete;
    CreatedFiles& operator=(const CreatedFiles&) = delete;

    // The names of the files made since the last call.
    std::vector<std::string> Take()
    {
        std::vector<std::string> names;
        alignas(inotify_event) char events[8192];
        for (;;)
        {
            const ssize_t length = read(m_descriptor, events, sizeof(events));
            if (length <= 0)
            {
                return names;
            }
            for (ssize_t at = 0; at < length;)
            {
                const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                names.push_back(0 < event->len ? event->name : "");
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
    }

private:
    int m_descriptor;
    int m_watch;
};

} // namespace

// SQLColumns over 1,000 tables of 5 columns: a catalog result of a few
// thousand rows is held in memory (no swap file is made while it is built
// and read), and lists every column in order.
TEST_F(DefaultRoadServerTest, SQLColumnsOverAThousandTablesHoldsItsRowsInMemory)
{
    const std::filesystem::path swap = std::filesystem::path(m_directory.Path()) / "swap";
    std::filesystem::create_directory(swap);
    std::ofstream(m_directory / "tavro.ferrowodbc.ini", std::ios::app) << "SwapFilePath=" << swap.string() << "\n";
    SQLHSTMT native = Connect(";UseNativeQuery=1");
    for (int table = 0; table < CATALOG_TABLES; ++table)
    {
        std::string columns;
        for (int column = 0; column < CATALOG_TABLE_COLUMNS; ++column)
        {
            columns += (0 == column ? "" : ", ") + std::string("c") + std::to_string(column) + " STRING";
        }
        Run(native, "CREATE TABLE cat_t" + std::to_string(table) + " (" + columns + ")");
    }
    SQLHSTMT statement = Connect();
    CreatedFiles created(swap.string());
    ASSERT_TRUE(SQL_SUCCEEDED(SQLColumns(statement, nullptr, 0, nullptr, 0, Text("cat\\_t%"), SQL_NTS, nullptr, 0)))
        << DiagnosticOf(SQL_HANDLE_STMT, statement).m_message;
    size_t rows = 0;
    std::string last;
    while (SQL_SUCCESS == SQLFetch(statement))
    {
        char table[256] = {};
        char column[256] = {};
        SQLLEN indicator = 0;
        ASSERT_EQ(SQL_SUCCESS, SQLGetData(statement, 3, SQL_C_CHAR, table, sizeof(table), &indicator));
        ASSERT_EQ(SQL_SUCCESS, SQLGetData(statement, 4, SQL_C_CHAR, column, sizeof(column), &indicator));
        // In the order ODBC prescribes: by table, then by position.
        const std::string current = std::string(table) + "." + column;
        EXPECT_LT(last, current);
        last = current;
        ++rows;
    }
    SQLFreeStmt(statement, SQL_CLOSE);
    EXPECT_EQ(static_cast<size_t>(CATALOG_TABLES * CATALOG_TABLE_COLUMNS), rows);
    EXPECT_EQ(std::vector<std::string>{}, created.Take());
}

namespace {

// The tables of the correlated-subquery statements, with NULLs and
// duplicate keys; "@" stands for the table prefix of a road's run.
const char* const CORRELATED_TABLES[] = {"@ta (id INT, k STRING)", "@tb (id INT, k STRING)", "@tc (id INT, k STRING)"};
const char* const CORRELATED_ROWS[] = {
    "@ta VALUES (1, 'a'), (2, 'b'), (3, 'c'), (4, 'a'), (5, NULL)",
    "@tb VALUES (1, 'a'), (2, NULL), (3, 'a')",
    "@tc VALUES (1, 'b'), (4, 'a'), (6, NULL)",
};

// Every table has the columns id and k, so that an outer reference that
// lost its qualifier binds to the sub-query's own table. A sub-query in
// each clause it can stand in, two levels deep, over a derived table and a
// union.
const char* const CORRELATED_STATEMENTS[] = {
    "SELECT a.k, COUNT(*) AS n FROM @ta a GROUP BY a.k HAVING EXISTS (SELECT 1 FROM @tb b WHERE b.k = a.k)",
    "SELECT a.k, COUNT(*) AS n FROM @ta a GROUP BY a.k HAVING NOT EXISTS (SELECT 1 FROM @tb b WHERE b.k = a.k)",
    "SELECT a.k, COUNT(*) AS n FROM @ta a GROUP BY a.k HAVING COUNT(*) <= (SELECT COUNT(*) FROM @tb b WHERE b.k = a.k)",
    "SELECT a.id FROM @ta a WHERE EXISTS (SELECT 1 FROM @tb b WHERE b.k = a.k)",
    "SELECT a.id FROM @ta a WHERE a.k IN (SELECT b.k FROM @tb b WHERE b.id <> a.id)",
    "SELECT a.k, (SELECT COUNT(*) FROM @tb b WHERE b.k = a.k) AS n FROM @ta a GROUP BY a.k",
    "SELECT a.id, c.id AS cid FROM @ta a JOIN @tc c ON c.id = a.id AND EXISTS (SELECT 1 FROM @tb b WHERE b.k = a.k)",
    "SELECT a.id FROM @ta a WHERE EXISTS (SELECT 1 FROM @tb b JOIN @tc c ON c.k = b.k AND c.id <> a.id)",
    "SELECT a.k, COUNT(*) AS n FROM @ta a GROUP BY a.k ORDER BY (SELECT COUNT(*) FROM @tb b WHERE b.k = a.k), a.k "
    "LIMIT 10",
    "SELECT a.k, COUNT(*) AS n FROM @ta a GROUP BY a.k HAVING EXISTS (SELECT 1 FROM @tb b WHERE EXISTS "
    "(SELECT 1 FROM @tc c WHERE c.k = a.k AND c.id > b.id))",
    "SELECT u.id FROM (SELECT id, k FROM @ta) u WHERE EXISTS (SELECT 1 FROM @tb b WHERE b.k = u.k)",
    "SELECT u.id FROM (SELECT id, k FROM @ta UNION ALL SELECT id, k FROM @tc) u WHERE NOT EXISTS "
    "(SELECT 1 FROM @tb b WHERE b.k = u.k)",
    "SELECT u.k FROM (SELECT k, COUNT(*) AS n FROM @ta GROUP BY k) u WHERE u.n <= (SELECT COUNT(*) FROM @tb b "
    "WHERE b.k = u.k)",
    "SELECT u.id FROM (SELECT id, k FROM @ta) u WHERE EXISTS (SELECT 1 FROM @tb b WHERE EXISTS "
    "(SELECT 1 FROM @tc c WHERE c.k = u.k AND c.id <> b.id))",
};

std::string WithPrefix(std::string in_text, const std::string& in_prefix)
{
    for (size_t at = in_text.find('@'); std::string::npos != at; at = in_text.find('@', at))
    {
        const size_t end = in_text.find_first_of(" ),", at);
        const std::string name = in_prefix.empty() ? in_text.substr(at + 1, end - at - 1)
                                                   : "\"" + in_prefix + in_text.substr(at + 1, end - at - 1) + "\"";
        in_text.replace(at, end - at, name);
        at += name.size();
    }
    return in_text;
}

// SQLite's rows of the query as the ODBC side reads them: cells joined by
// "|", NULL as "NULL".
std::vector<std::string> QueryRows(sqlite3* in_db, const std::string& in_query)
{
    sqlite3_stmt* query = nullptr;
    EXPECT_EQ(SQLITE_OK, sqlite3_prepare_v2(in_db, in_query.c_str(), -1, &query, nullptr))
        << in_query << ": " << sqlite3_errmsg(in_db);
    std::vector<std::string> rows;
    while (SQLITE_ROW == sqlite3_step(query))
    {
        std::string row;
        for (int column = 0; column < sqlite3_column_count(query); ++column)
        {
            const unsigned char* text = sqlite3_column_text(query, column);
            row += (column > 0 ? "|" : "") +
                   (nullptr == text ? std::string("NULL") : std::string(reinterpret_cast<const char*>(text)));
        }
        rows.push_back(row);
    }
    sqlite3_finalize(query);
    return rows;
}

// SQLite's own answer of the statement over the same tables and rows.
class SqliteAnswers
{
public:
    explicit SqliteAnswers(const std::string& in_prefix)
    {
        EXPECT_EQ(SQLITE_OK, sqlite3_open(":memory:", &m_db));
        for (const char* table : CORRELATED_TABLES)
        {
            Exec("CREATE TABLE " + WithPrefix(table, in_prefix));
        }
        for (const char* rows : CORRELATED_ROWS)
        {
            Exec("INSERT INTO " + WithPrefix(rows, in_prefix));
        }
    }
    SqliteAnswers(const SqliteAnswers&) = delete;
    SqliteAnswers& operator=(const SqliteAnswers&) = delete;
    ~SqliteAnswers() { sqlite3_close(m_db); }

    // The rows as the ODBC side reads them: cells joined by "|", NULL as
    // "NULL".
    std::vector<std::string> Rows(const std::string& in_query) { return QueryRows(m_db, in_query); }

private:
    void Exec(const std::string& in_sql)
    {
        EXPECT_EQ(SQLITE_OK, sqlite3_exec(m_db, in_sql.c_str(), nullptr, nullptr, nullptr))
            << in_sql << ": " << sqlite3_errmsg(m_db);
    }

    sqlite3* m_db = nullptr;
};

} // namespace

// Correlated sub-queries answer as SQLite answers the same statement, on
// server tables and on the driver's "#" tables: on the default road (with
// the fallback to the text as written off, so that only the generated text
// answers), the native road (server tables only: the server knows no "#"
// table) and the engine road (the statement as a derived table beside the
// driver's system table, which the driver's own engine runs).
TEST_F(DefaultRoadServerTest, CorrelatedSubqueriesAnswerAsSqliteOnEveryRoad)
{
    FerrowTestServer::ServerOptions options;
    options.setRows = {{"ferrow.correlated.one", "1"}};
    RestartServer(options);
    SQLHSTMT translated = Connect(";DisableTranslatedToOriginalQueryFallback=1");
    SQLHSTMT native = Connect(";UseNativeQuery=1");
    for (const std::string prefix : {"", "#"})
    {
        for (const char* table : CORRELATED_TABLES)
        {
            Run(translated, "CREATE TABLE " + WithPrefix(table, prefix));
        }
        for (const char* rows : CORRELATED_ROWS)
        {
            Run(translated, "INSERT INTO " + WithPrefix(rows, prefix));
        }
        SqliteAnswers sqlite(prefix);
        for (const char* written : CORRELATED_STATEMENTS)
        {
            const std::string statement = WithPrefix(written, prefix);
            // An ordered statement's rows are compared in order, but for
            // the engine road's, which the derived table leaves unordered.
            const bool isOrdered = std::string::npos != statement.find(" ORDER BY ");
            const auto answer = [&](std::vector<std::string> in_rows) {
                return isOrdered ? in_rows : Sorted(std::move(in_rows));
            };
            const std::vector<std::string> expected = answer(sqlite.Rows(statement));
            EXPECT_EQ(expected, answer(Rows(translated, statement))) << "default road: " << statement;
            if (prefix.empty())
            {
                EXPECT_EQ(expected, answer(Rows(native, statement))) << "native road: " << statement;
            }
            const std::string engine =
                "SELECT q.* FROM (" + statement +
                ") q, SPARK.spark_system.spark_system s WHERE s.envkey = 'ferrow.correlated.one'";
            EXPECT_EQ(Sorted(expected), Sorted(Rows(translated, engine))) << "engine road: " << engine;
        }
    }
}

namespace {

// The shapes of a user's correlated sub-queries over "#" tables, which the
// driver's engine runs itself: two equalities, an equality and an
// inequality, correlated aggregates, an equality beside a condition of the
// outer row alone, in EXISTS, NOT EXISTS, IN, NOT IN and scalar comparisons.
const char* const KEYED_STATEMENTS[] = {
    "SELECT a.id FROM #ka a WHERE EXISTS (SELECT 1 FROM #kb b WHERE b.k = a.k AND b.g = a.g)",
    "SELECT a.id FROM #ka a WHERE NOT EXISTS (SELECT 1 FROM #kb b WHERE b.k = a.k AND b.id < a.id)",
    "SELECT a.id FROM #ka a WHERE a.g = (SELECT MAX(b.g) FROM #kb b WHERE b.k = a.k)",
    "SELECT a.id, (SELECT COUNT(*) FROM #kb b WHERE b.k = a.k) AS n, (SELECT SUM(b.g) FROM #kb b WHERE b.k = a.k) "
    "AS s FROM #ka a",
    "SELECT a.id FROM #ka a WHERE EXISTS (SELECT 1 FROM #kb b WHERE b.k = a.k AND a.g = 1)",
    "SELECT a.id FROM #ka a WHERE a.g IN (SELECT b.g FROM #kb b WHERE b.k = a.k AND b.id <> a.id)",
    "SELECT a.id FROM #ka a WHERE a.g NOT IN (SELECT b.g FROM #kb b WHERE b.k = a.k)",
    "SELECT a.id FROM #ka a WHERE EXISTS (SELECT 1 FROM #kb b WHERE b.k = a.k OR b.g = a.g + 9)",
};

// in_rows rows of (id, k, g): about four rows a key k, seven values of g,
// NULLs in both.
std::string KeyedRows(int in_rows, int in_shift)
{
    std::string values;
    for (int id = 1; id <= in_rows; ++id)
    {
        const int shifted = id + in_shift;
        values += std::string(1 == id ? "" : ", ") + "(" + std::to_string(id) + ", " +
                  (0 == shifted % 13 ? std::string("NULL") : "'k" + std::to_string(shifted % (in_rows / 4)) + "'") +
                  ", " + (0 == shifted % 17 ? std::string("NULL") : std::to_string(shifted % 7)) + ")";
    }
    return values;
}

} // namespace

// Where the driver's engine runs a correlated sub-query over "#" tables
// (the statement beside the driver's system table, which the server cannot
// join), each table is read from the server once for the statement, not
// once for each outer row, and the answers are SQLite's.
TEST_F(DefaultRoadServerTest, CorrelatedSubqueriesOverHashTablesReadEachTableOnce)
{
    const int rows = 400;
    FerrowTestServer::ServerOptions options;
    options.setRows = {{"ferrow.correlated.one", "1"}};
    RestartServer(options);
    SQLHSTMT statement = Connect();
    sqlite3* sqlite = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open(":memory:", &sqlite));
    for (const auto& table : {std::make_pair("#ka", 0), std::make_pair("#kb", 5)})
    {
        const std::string name = table.first;
        const std::string values = KeyedRows(rows, table.second);
        Run(statement, "CREATE TABLE " + name + " (id INT, k STRING, g INT)");
        Run(statement, "INSERT INTO " + name + " VALUES " + values);
        const std::string quoted = "\"" + name + "\"";
        ASSERT_EQ(SQLITE_OK, sqlite3_exec(sqlite, ("CREATE TABLE " + quoted + " (id INT, k TEXT, g INT)").c_str(),
                                          nullptr, nullptr, nullptr));
        ASSERT_EQ(SQLITE_OK, sqlite3_exec(sqlite, ("INSERT INTO " + quoted + " VALUES " + values).c_str(), nullptr,
                                          nullptr, nullptr));
    }
    for (const std::string written : KEYED_STATEMENTS)
    {
        std::string quoted = written;
        for (size_t at = quoted.find('#'); std::string::npos != at; at = quoted.find('#', at + 2))
        {
            quoted.replace(at, 3, "\"" + quoted.substr(at, 3) + "\"");
        }
        const std::vector<std::string> expected = QueryRows(sqlite, quoted);

        const std::string engine = "SELECT q.* FROM (" + written +
                                   ") q, SPARK.spark_system.spark_system s WHERE s.envkey = 'ferrow.correlated.one'";
        const size_t before = m_server->Calls().size();
        EXPECT_EQ(Sorted(expected), Sorted(Rows(statement, engine))) << engine;
        const std::vector<FerrowTestServer::CallRecord> calls = m_server->Calls();
        std::vector<std::string> reads;
        for (size_t index = before; index < calls.size(); ++index)
        {
            // The "#" tables are the server's TMP_ tables.
            if (std::string::npos != calls[index].statement.find("TMP_"))
            {
                reads.push_back(calls[index].statement);
            }
        }
        // The outer table and each sub-query's table, once each.
        size_t tables = 0;
        for (size_t at = written.find('#'); std::string::npos != at; at = written.find('#', at + 1))
        {
            ++tables;
        }
        EXPECT_EQ(tables, reads.size()) << engine << "\n" << ::testing::PrintToString(reads).substr(0, 2000);
    }
    sqlite3_close(sqlite);
}

struct ConnectCallsCase
{
    const char* profile;
    size_t serverNameInfos; // GetInfo for CLI_SERVER_NAME
    size_t versionInfos;    // GetInfo for CLI_DBMS_VER
    size_t settingsReads;   // "set -v"
};

TEST_F(DefaultRoadServerTest, AConnectAsksTheServerNothingItWasToldAlready)
{
    // At V10 OpenSession's information field is unknown to the server, so
    // the name and version are asked for, once each; with the extension
    // protocol OpenSession gives both, and the protocol gives the Hive
    // version that the settings would.
    const ConnectCallsCase cases[] = {
        {"spark", 1, 1, 1},
        {"spark-extensions", 0, 0, 0},
    };
    for (const ConnectCallsCase& c : cases)
    {
        SCOPED_TRACE(c.profile);
        FerrowTestServer::ServerOptions options;
        options.profile = FerrowTestServer::ProfileNamed(c.profile);
        RestartServer(options);
        const SQLHSTMT statement = Connect();
        const std::vector<FerrowTestServer::CallRecord> calls = m_server->Calls();
        std::vector<std::string> names;
        size_t serverNameInfos = 0;
        size_t versionInfos = 0;
        size_t settingsReads = 0;
        for (const FerrowTestServer::CallRecord& call : calls)
        {
            names.push_back(call.call);
            serverNameInfos += "GetInfo" == call.call && 13 == call.infoType ? 1 : 0;
            versionInfos += "GetInfo" == call.call && 18 == call.infoType ? 1 : 0;
            settingsReads += "set -v" == call.statement ? 1 : 0;
        }
        EXPECT_EQ(1, std::count(names.begin(), names.end(), "OpenSession")) << ::testing::PrintToString(names);
        EXPECT_EQ(c.serverNameInfos, serverNameInfos) << ::testing::PrintToString(names);
        EXPECT_EQ(c.versionInfos, versionInfos) << ::testing::PrintToString(names);
        EXPECT_EQ(c.settingsReads, settingsReads) << ::testing::PrintToString(names);

        // The version the application reads is the server's either way.
        char version[64] = {};
        SQLSMALLINT length = 0;
        EXPECT_EQ(SQL_SUCCESS, SQLGetInfo(m_connections.back(), SQL_DBMS_VER, version, sizeof version, &length));
        EXPECT_EQ(options.profile.version, version);
        EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_STMT, statement));
        EXPECT_EQ(SQL_SUCCESS, SQLDisconnect(m_connections.back()));
    }
}

namespace {

// The server calls of one name made since the index given.
size_t CallsSince(const HS2Server& in_server, size_t in_since, const std::string& in_call)
{
    const std::vector<FerrowTestServer::CallRecord> calls = in_server.Calls();
    size_t count = 0;
    for (size_t index = in_since; index < calls.size(); ++index)
    {
        count += in_call == calls[index].call ? 1 : 0;
    }
    return count;
}

// The SQL types SQLDescribeCol gives the query's result columns.
std::vector<SQLSMALLINT> ColumnTypes(SQLHSTMT in_statement, const std::string& in_query)
{
    std::vector<SQLSMALLINT> types;
    EXPECT_TRUE(SQL_SUCCEEDED(SQLExecDirect(in_statement, Text(in_query), SQL_NTS)))
        << DiagnosticOf(SQL_HANDLE_STMT, in_statement).m_message;
    SQLSMALLINT count = 0;
    EXPECT_EQ(SQL_SUCCESS, SQLNumResultCols(in_statement, &count));
    for (SQLUSMALLINT c = 1; c <= static_cast<SQLUSMALLINT>(count); ++c)
    {
        SQLCHAR name[128] = {};
        SQLSMALLINT nameLength = 0;
        SQLSMALLINT type = 0;
        SQLULEN size = 0;
        SQLSMALLINT digits = 0;
        SQLSMALLINT nullable = 0;
        EXPECT_EQ(SQL_SUCCESS,
                  SQLDescribeCol(in_statement, c, name, sizeof(name), &nameLength, &type, &size, &digits, &nullable));
        types.push_back(type);
    }
    SQLFreeStmt(in_statement, SQL_CLOSE);
    return types;
}

struct ColumnReadsCase
{
    const char* keys;
    size_t reads; // GetColumns calls for three executions
};

} // namespace

TEST_F(DefaultRoadServerTest, AStatementOnATableReadWithinTheLifetimeAsksNoColumns)
{
    SQLHSTMT writer = Connect();
    Run(writer, "CREATE TABLE counted (n INT)");
    Run(writer, "INSERT INTO counted VALUES (1)");
    const ColumnReadsCase cases[] = {
        {"", 1},
        {";MetadataCacheLifetime=0", 3},
    };
    for (const ColumnReadsCase& c : cases)
    {
        SCOPED_TRACE(c.keys);
        SQLHSTMT reader = Connect(c.keys);
        SQLHSTMT another = SQL_NULL_HSTMT;
        ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_STMT, m_connections.back(), &another));
        const size_t before = m_server->Calls().size();
        // The last on another statement of the connection.
        for (SQLHSTMT statement : {reader, reader, another})
        {
            EXPECT_EQ(std::vector<std::string>{"1"}, Rows(statement, "SELECT n FROM counted"));
        }
        EXPECT_EQ(c.reads, CallsSince(*m_server, before, "GetColumns"));
    }
}

// Unqualified names may name other tables once the current catalog changed:
// the next statement reads the table's columns again.
TEST_F(DefaultRoadServerTest, AChangeOfTheCurrentCatalogReadsTheColumnsAgain)
{
    SQLHSTMT statement = Connect();
    Run(statement, "CREATE TABLE catalogued (n INT)");
    Run(statement, "INSERT INTO catalogued VALUES (1)");
    EXPECT_EQ(std::vector<std::string>{"1"}, Rows(statement, "SELECT n FROM catalogued"));
    const size_t before = m_server->Calls().size();
    EXPECT_EQ(std::vector<std::string>{"1"}, Rows(statement, "SELECT n FROM catalogued"));
    ASSERT_EQ(0u, CallsSince(*m_server, before, "GetColumns"));
    ASSERT_TRUE(
        SQL_SUCCEEDED(SQLSetConnectAttr(m_connections.back(), SQL_ATTR_CURRENT_CATALOG, Text("SPARK"), SQL_NTS)))
        << DiagnosticOf(SQL_HANDLE_DBC, m_connections.back()).m_message;
    EXPECT_EQ(std::vector<std::string>{"1"}, Rows(statement, "SELECT n FROM catalogued"));
    EXPECT_EQ(1u, CallsSince(*m_server, before, "GetColumns"));
}

struct ChangeCase
{
    const char* what;
    std::vector<std::string> before; // run first, then the query
    std::vector<std::string> change; // then these, then the query again
    std::string query;
    std::vector<std::string> rowsBefore;
    std::vector<std::string> rowsAfter;
    std::vector<SQLSMALLINT> typesAfter;
};

TEST_F(DefaultRoadServerTest, AChangeThroughTheConnectionIsSeenByItsNextStatement)
{
    const ChangeCase cases[] = {
        {"a column added",
         {"CREATE TABLE grown (a INT)", "INSERT INTO grown VALUES (1)"},
         {"ALTER TABLE grown ADD COLUMNS (b INT, c STRING)", "INSERT INTO grown VALUES (2, 20, 'two')"},
         "SELECT * FROM grown ORDER BY a",
         {"1"},
         {"1|NULL|NULL", "2|20|two"},
         {SQL_INTEGER, SQL_INTEGER, SQL_VARCHAR}},
        {"a table dropped and made again with other types",
         {"CREATE TABLE remade (v INT)", "INSERT INTO remade VALUES (7)"},
         {"DROP TABLE remade", "CREATE TABLE remade (v STRING, w DOUBLE)", "INSERT INTO remade VALUES ('seven', 0.5)"},
         "SELECT * FROM remade",
         {"7"},
         {"seven|0.5"},
         {SQL_VARCHAR, SQL_DOUBLE}},
        {"USE of a schema whose table has the same name",
         {"CREATE DATABASE shop", "CREATE TABLE shop.same (x STRING, y STRING)",
          "INSERT INTO shop.same VALUES ('p', 'q')", "CREATE TABLE same (n INT)", "INSERT INTO same VALUES (3)"},
         {"USE shop"},
         "SELECT * FROM same",
         {"3"},
         {"p|q"},
         {SQL_VARCHAR, SQL_VARCHAR}},
    };
    for (const ChangeCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        SQLHSTMT statement = Connect();
        for (const std::string& text : c.before)
        {
            Run(statement, text);
        }
        EXPECT_EQ(c.rowsBefore, Rows(statement, c.query));
        for (const std::string& text : c.change)
        {
            Run(statement, text);
        }
        EXPECT_EQ(c.rowsAfter, Rows(statement, c.query));
        EXPECT_EQ(c.typesAfter, ColumnTypes(statement, c.query));
    }
}

TEST_F(DefaultRoadServerTest, AChangeByAnotherConnectionIsSeenOnceTheLifetimeHasPassed)
{
    SQLHSTMT writer = Connect();
    Run(writer, "CREATE TABLE elsewhere (a INT)");
    Run(writer, "INSERT INTO elsewhere VALUES (1)");
    SQLHSTMT reader = Connect(";MetadataCacheLifetime=1");
    EXPECT_EQ(std::vector<std::string>{"1"}, Rows(reader, "SELECT * FROM elsewhere"));
    Run(writer, "ALTER TABLE elsewhere ADD COLUMNS (b INT)");
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_EQ(std::vector<std::string>{"1|NULL"}, Rows(reader, "SELECT * FROM elsewhere"));
    EXPECT_EQ((std::vector<SQLSMALLINT>{SQL_INTEGER, SQL_INTEGER}), ColumnTypes(reader, "SELECT * FROM elsewhere"));
}

namespace {

std::string TextAttribute(SQLHSTMT in_statement, SQLUSMALLINT in_column, SQLUSMALLINT in_field)
{
    SQLCHAR text[256] = {};
    SQLSMALLINT length = 0;
    EXPECT_TRUE(
        SQL_SUCCEEDED(SQLColAttribute(in_statement, in_column, in_field, text, sizeof(text), &length, nullptr)));
    return reinterpret_cast<const char*>(text);
}

std::string NumberAttribute(SQLHSTMT in_statement, SQLUSMALLINT in_column, SQLUSMALLINT in_field)
{
    SQLLEN number = 0;
    EXPECT_TRUE(SQL_SUCCEEDED(SQLColAttribute(in_statement, in_column, in_field, nullptr, 0, nullptr, &number)));
    return std::to_string(number);
}

// Each result column as the application reads its description: one line a
// column.
std::vector<std::string> Descriptions(SQLHSTMT in_statement)
{
    const SQLUSMALLINT texts[] = {
        SQL_DESC_NAME,       SQL_DESC_LABEL,       SQL_DESC_BASE_COLUMN_NAME, SQL_DESC_BASE_TABLE_NAME,
        SQL_DESC_TABLE_NAME, SQL_DESC_SCHEMA_NAME, SQL_DESC_CATALOG_NAME,     SQL_DESC_TYPE_NAME};
    const SQLUSMALLINT numbers[] = {SQL_DESC_CONCISE_TYPE, SQL_DESC_LENGTH,         SQL_DESC_OCTET_LENGTH,
                                    SQL_DESC_PRECISION,    SQL_DESC_SCALE,          SQL_DESC_NULLABLE,
                                    SQL_DESC_SEARCHABLE,   SQL_DESC_CASE_SENSITIVE, SQL_DESC_UNSIGNED,
                                    SQL_DESC_UPDATABLE,    SQL_DESC_DISPLAY_SIZE};
    SQLSMALLINT count = 0;
    EXPECT_EQ(SQL_SUCCESS, SQLNumResultCols(in_statement, &count));
    std::vector<std::string> lines;
    for (SQLUSMALLINT c = 1; c <= static_cast<SQLUSMALLINT>(count); ++c)
    {
        std::string line;
        for (SQLUSMALLINT field : texts)
        {
            line += TextAttribute(in_statement, c, field) + "|";
        }
        for (SQLUSMALLINT field : numbers)
        {
            line += NumberAttribute(in_statement, c, field) + "|";
        }
        lines.push_back(line);
    }
    return lines;
}

size_t CountOf(const std::string& in_text, const std::string& in_part)
{
    size_t count = 0;
    for (size_t at = in_text.find(in_part); std::string::npos != at; at = in_text.find(in_part, at + 1))
    {
        ++count;
    }
    return count;
}

struct KeptTranslationCase
{
    const char* keys;
    size_t keptRuns; // of the three runs of the text
};

} // namespace

// A text run again within the lifetime takes the translation its first run
// made, without the engine: its result is described before and after it
// runs, and read, exactly as the first time.
TEST_F(DefaultRoadServerTest, ATextRunAgainIsDescribedAndReadAsTheFirstTime)
{
    SQLHSTMT writer = Connect();
    Run(writer, "CREATE TABLE again (n INT, label STRING)");
    Run(writer, "INSERT INTO again VALUES (1, 'one'), (2, 'two')");
    const std::string query =
        "SELECT n AS k, label, n + 1 AS next, CAST(n AS DOUBLE) AS d, {fn UCASE(label)} FROM again WHERE n < 3 "
        "ORDER BY k";
    const KeptTranslationCase cases[] = {
        {"", 2},
        {";MetadataCacheLifetime=0", 0},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const KeptTranslationCase& c = cases[i];
        SCOPED_TRACE(c.keys);
        const std::string logs = m_directory / ("kept-" + std::to_string(i));
        std::filesystem::create_directory(logs);
        SQLHSTMT statement = Connect(std::string(c.keys) + ";LogLevel=INFO;LogPath=" + logs);
        std::vector<std::vector<std::string>> prepared, executed, rows;
        for (int run = 0; run < 3; ++run)
        {
            ASSERT_EQ(SQL_SUCCESS, SQLPrepare(statement, Text(query), SQL_NTS))
                << DiagnosticOf(SQL_HANDLE_STMT, statement).m_message;
            prepared.push_back(Descriptions(statement));
            ASSERT_TRUE(SQL_SUCCEEDED(SQLExecute(statement))) << DiagnosticOf(SQL_HANDLE_STMT, statement).m_message;
            executed.push_back(Descriptions(statement));
            rows.push_back(FetchedRows(statement));
            SQLFreeStmt(statement, SQL_CLOSE);
        }
        EXPECT_EQ((std::vector<std::string>{"1|one|2|1|ONE", "2|two|3|2|TWO"}), rows[0]);
        ASSERT_EQ(5u, prepared[0].size());
        EXPECT_EQ(0u, prepared[0][0].find("k|k|k|")) << prepared[0][0];
        for (int run = 1; run < 3; ++run)
        {
            EXPECT_EQ(prepared[0], prepared[run]);
            EXPECT_EQ(executed[0], executed[run]);
            EXPECT_EQ(rows[0], rows[run]);
        }
        SQLFreeHandle(SQL_HANDLE_STMT, statement);
        SQLDisconnect(m_connections.back());
        EXPECT_EQ(c.keptRuns, CountOf(DriverLogsIn(logs), "Translation kept from an earlier statement"));
    }
}
