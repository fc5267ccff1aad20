// Statements of an application through unixODBC and the product library
// against the test server in this process: a prepared query described,
// executed, read in full and executed again runs on the server twice and is
// described alike each time; a row-count statement reports an unknown count;
// a USE statement changes the current database; the text the server
// receives on the native and the default road, and SQLNativeSql.
#include "unixodbc_testing.h"

#include <dlfcn.h>

#include <TestServer/HS2Server.h>

#include <csignal>
#include <string>
#include <vector>

using namespace FerrowTest;
using FerrowTestServer::HS2Server;

namespace {

class ProductStatementsTest : public UnixODBCTest
{
protected:
    ProductStatementsTest() : m_server(new HS2Server()), m_port(m_server->Start()) { std::signal(SIGPIPE, SIG_IGN); }

    std::vector<DriverUnderTest> Drivers() const override
    {
        return {{"Ferrow Product", FERROW_PRODUCT_DRIVER_LIBRARY, "tavro.ferrowodbc.ini", "TAVROFERROWINI"}};
    }

    std::string DataSources() const override
    {
        return "[ServerDSN]\nDriver=Ferrow Product\nHost=127.0.0.1\nPort=" + std::to_string(m_port) +
               "\nAuthMech=0\nThriftTransport=0\n[NativeDSN]\nDriver=Ferrow Product\nHost=127.0.0.1\nPort=" +
               std::to_string(m_port) + "\nAuthMech=0\nThriftTransport=0\nUseNativeQuery=1\n";
    }

    void SetUp() override
    {
        UnixODBCTest::SetUp();
        ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_DBC, m_environment, &m_connection));
        ASSERT_TRUE(SQL_SUCCEEDED(SQLDriverConnect(m_connection, nullptr, Text("DSN=ServerDSN"), SQL_NTS, nullptr, 0,
                                                   nullptr, SQL_DRIVER_NOPROMPT)))
            << DiagnosticOf(SQL_HANDLE_DBC, m_connection).m_message;
        ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_STMT, m_connection, &m_statement));
    }

    // A second connection, over the DSN of the native road.
    void ConnectNative(SQLHDBC& out_connection)
    {
        ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_DBC, m_environment, &out_connection));
        ASSERT_TRUE(SQL_SUCCEEDED(SQLDriverConnect(out_connection, nullptr, Text("DSN=NativeDSN"), SQL_NTS, nullptr, 0,
                                                   nullptr, SQL_DRIVER_NOPROMPT)))
            << DiagnosticOf(SQL_HANDLE_DBC, out_connection).m_message;
    }

    // The name and SQL type of every column of the described result, with
    // its size and digits when asked.
    std::vector<std::string> Described(bool in_withSizes = false)
    {
        SQLSMALLINT count = 0;
        EXPECT_EQ(SQL_SUCCESS, SQLNumResultCols(m_statement, &count));
        std::vector<std::string> columns;
        for (SQLUSMALLINT c = 1; c <= static_cast<SQLUSMALLINT>(count); ++c)
        {
            SQLCHAR name[128] = {};
            SQLSMALLINT length = 0;
            SQLSMALLINT type = 0;
            SQLULEN size = 0;
            SQLSMALLINT digits = 0;
            SQLSMALLINT nullable = 0;
            EXPECT_EQ(SQL_SUCCESS,
                      SQLDescribeCol(m_statement, c, name, sizeof(name), &length, &type, &size, &digits, &nullable));
            columns.push_back(std::string(reinterpret_cast<char*>(name)) + ":" + std::to_string(type) +
                              (in_withSizes ? ":" + std::to_string(size) + ":" + std::to_string(digits) : ""));
        }
        return columns;
    }

    // Every row's cells as text ("NULL" for a null), to the end.
    size_t FetchesServed() const
    {
        size_t count = 0;
        for (const FerrowTestServer::CallRecord& record : m_server->Calls())
        {
            count += "FetchResults" == record.call ? 1 : 0;
        }
        return count;
    }

    std::vector<std::string> Fetched()
    {
        SQLSMALLINT count = 0;
        EXPECT_EQ(SQL_SUCCESS, SQLNumResultCols(m_statement, &count));
        std::vector<std::string> rows;
        SQLRETURN fetched = SQL_SUCCESS;
        while (SQL_SUCCESS == (fetched = SQLFetch(m_statement)))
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
        EXPECT_EQ(SQL_NO_DATA, fetched) << DiagnosticOf(SQL_HANDLE_STMT, m_statement).m_message;
        return rows;
    }

    void Run(const std::string& in_text)
    {
        ASSERT_TRUE(SQL_SUCCEEDED(SQLExecDirect(m_statement, Text(in_text), SQL_NTS)))
            << in_text << ": " << DiagnosticOf(SQL_HANDLE_STMT, m_statement).m_message;
        SQLFreeStmt(m_statement, SQL_CLOSE);
    }

    size_t ExecutionsOf(const std::string& in_text) const
    {
        size_t count = 0;
        for (const FerrowTestServer::CallRecord& record : m_server->Calls())
        {
            count += ("ExecuteStatement" == record.call && in_text == record.statement) ? 1 : 0;
        }
        return count;
    }

    // The texts the server was asked to run, in order.
    std::vector<std::string> Executed() const
    {
        std::vector<std::string> texts;
        for (const FerrowTestServer::CallRecord& record : m_server->Calls())
        {
            // At protocol V10 the driver reads the server's settings at
            // connect to learn which server it is: not the application's.
            if ("ExecuteStatement" == record.call && "set -v" != record.statement)
            {
                texts.push_back(record.statement);
            }
        }
        return texts;
    }

    std::unique_ptr<HS2Server> m_server;
    int m_port;
};

TEST_F(ProductStatementsTest, APreparedQueryReadInFullRunsAgainAtItsNextExecute)
{
    Run("CREATE TABLE nums (n INT, s STRING)");
    Run("INSERT INTO nums VALUES (1, 'one'), (2, NULL), (3, 'three')");
    const std::string query = "SELECT n, s FROM nums ORDER BY n";
    // The default road sends it in the server's dialect.
    const std::string translated = "SELECT C_64656661756c745f6e756d73.`n` AS C_43, C_64656661756c745f6e756d73.`s` AS "
                                   "C_0  FROM `default`.`nums`  C_64656661756c745f6e756d73  ORDER BY C_43 ASC ";
    ASSERT_EQ(SQL_SUCCESS, SQLPrepare(m_statement, Text(query), SQL_NTS));
    const std::vector<std::string> prepared = Described();
    EXPECT_EQ((std::vector<std::string>{"n:4", "s:12"}), prepared);
    const std::vector<std::string> rows{"1|one", "2|NULL", "3|three"};
    for (int run = 1; run <= 2; ++run)
    {
        SCOPED_TRACE(run);
        ASSERT_TRUE(SQL_SUCCEEDED(SQLExecute(m_statement))) << DiagnosticOf(SQL_HANDLE_STMT, m_statement).m_message;
        EXPECT_EQ(prepared, Described());
        EXPECT_EQ(rows, Fetched());
        EXPECT_EQ(static_cast<size_t>(run), ExecutionsOf(translated)) << ::testing::PrintToString(Executed());
        EXPECT_EQ(SQL_SUCCESS, SQLFreeStmt(m_statement, SQL_CLOSE));
    }
}

// The table a prepared statement reads is made again, with other columns,
// through another connection between two executions: the second execution
// describes and reads the table as it is now, on both roads.
TEST_F(ProductStatementsTest, APreparedQueryExecutedAgainSeesTheTableAsItIsNow)
{
    struct Case
    {
        const char* dataSource;
        const char* query;
        std::vector<std::string> before;
        std::vector<std::string> rowsBefore;
        std::vector<std::string> after;
        std::vector<std::string> rowsAfter;
    };
    const Case cases[] = {
        // The server's own text: every column of the table, whichever they are.
        {"NativeDSN", "SELECT * FROM reshaped", {"a:4"}, {"1"}, {"a:12", "b:8", "c:-5"}, {"x|2.5|7"}},
        // Translated: the columns named keep their names, the server types them.
        {"ServerDSN", "SELECT a FROM reshaped", {"a:4"}, {"1"}, {"a:12"}, {"x"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.dataSource);
        Run("DROP TABLE IF EXISTS reshaped");
        Run("CREATE TABLE reshaped (a INT)");
        Run("INSERT INTO reshaped VALUES (1)");
        SQLHDBC connection = SQL_NULL_HDBC;
        SQLHSTMT statement = SQL_NULL_HSTMT;
        ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_DBC, m_environment, &connection));
        const std::string dsn = std::string("DSN=") + c.dataSource;
        ASSERT_TRUE(SQL_SUCCEEDED(
            SQLDriverConnect(connection, nullptr, Text(dsn), SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT)));
        ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_STMT, connection, &statement));
        std::swap(statement, m_statement);
        ASSERT_EQ(SQL_SUCCESS, SQLPrepare(m_statement, Text(c.query), SQL_NTS));
        ASSERT_TRUE(SQL_SUCCEEDED(SQLExecute(m_statement))) << DiagnosticOf(SQL_HANDLE_STMT, m_statement).m_message;
        EXPECT_EQ(c.before, Described());
        EXPECT_EQ(c.rowsBefore, Fetched());
        EXPECT_EQ(SQL_SUCCESS, SQLFreeStmt(m_statement, SQL_CLOSE));
        std::swap(statement, m_statement);

        Run("DROP TABLE reshaped");
        Run("CREATE TABLE reshaped (a STRING, b DOUBLE, c BIGINT)");
        Run("INSERT INTO reshaped VALUES ('x', 2.5, 7)");

        std::swap(statement, m_statement);
        ASSERT_TRUE(SQL_SUCCEEDED(SQLExecute(m_statement))) << DiagnosticOf(SQL_HANDLE_STMT, m_statement).m_message;
        EXPECT_EQ(c.after, Described());
        EXPECT_EQ(c.rowsAfter, Fetched());
        std::swap(statement, m_statement);
        EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_STMT, statement));
        EXPECT_EQ(SQL_SUCCESS, SQLDisconnect(connection));
        EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_DBC, connection));
    }
}

TEST_F(ProductStatementsTest, ARowCountStatementReportsAnUnknownCount)
{
    Run("CREATE TABLE nums (n INT)");
    ASSERT_TRUE(SQL_SUCCEEDED(SQLExecDirect(m_statement, Text("INSERT INTO nums VALUES (1), (2)"), SQL_NTS)));
    SQLLEN count = 0;
    EXPECT_EQ(SQL_SUCCESS, SQLRowCount(m_statement, &count));
    EXPECT_EQ(-1, count);
    SQLSMALLINT columns = 7;
    EXPECT_EQ(SQL_SUCCESS, SQLNumResultCols(m_statement, &columns));
    EXPECT_EQ(0, columns);
    EXPECT_EQ(1u, ExecutionsOf("INSERT INTO TABLE `default`.`nums` VALUES (1), (2)"))
        << ::testing::PrintToString(Executed());
}

TEST_F(ProductStatementsTest, AUseStatementChangesTheCurrentDatabase)
{
    Run("CREATE DATABASE sales");
    Run("USE sales");
    Run("CREATE TABLE here (n INT)");
    ASSERT_TRUE(SQL_SUCCEEDED(SQLExecDirect(m_statement, Text("SHOW TABLES"), SQL_NTS)));
    const std::vector<std::string> tables = Fetched();
    ASSERT_EQ(1u, tables.size());
    EXPECT_NE(std::string::npos, tables[0].find("here")) << tables[0];
}

// The text the server receives, on both roads: on the default road the
// server's dialect with the synthetic catalog's table found; on the native
// road the text with trailing semicolons blanked and the synthetic catalog
// removed outside literals.
TEST_F(ProductStatementsTest, DirectExecutionSendsTheCleanedTextOnBothRoads)
{
    Run("CREATE TABLE nums (n INT, s STRING)");
    Run("INSERT INTO nums VALUES (1, 'SPARK.x')");
    Run("select n from SPARK.default.nums where s = 'SPARK.x';");
    EXPECT_EQ(1u, ExecutionsOf("SELECT C_64656661756c745f6e756d73.`n` AS C_43  FROM `default`.`nums`  "
                               "C_64656661756c745f6e756d73 WHERE (C_64656661756c745f6e756d73.`s` = 'SPARK.x')  "))
        << ::testing::PrintToString(Executed());
    SQLHDBC native = SQL_NULL_HDBC;
    ASSERT_NO_FATAL_FAILURE(ConnectNative(native));
    SQLHSTMT statement = SQL_NULL_HSTMT;
    ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_STMT, native, &statement));
    EXPECT_TRUE(SQL_SUCCEEDED(SQLExecDirect(statement, Text("select s from SPARK.nums;;"), SQL_NTS)))
        << DiagnosticOf(SQL_HANDLE_STMT, statement).m_message;
    EXPECT_EQ(SQL_SUCCESS, SQLFetch(statement));
    EXPECT_EQ("SPARK.x", ColumnText(statement, 1));
    EXPECT_EQ(1u, ExecutionsOf("select s from nums  "));
    SQLFreeHandle(SQL_HANDLE_STMT, statement);
    SQLDisconnect(native);
    SQLFreeHandle(SQL_HANDLE_DBC, native);
}

// One statement handle runs texts whose results have the same columns, and
// others that differ in a name, an order or a type only: each is described
// and read as its own, whichever came before it on the handle.
TEST_F(ProductStatementsTest, EachResultOfAHandleIsDescribedAsItsOwnWhateverCameBefore)
{
    Run("CREATE TABLE shapes (n INT, s STRING)");
    Run("INSERT INTO shapes VALUES (1, 'one')");
    SQLHDBC native = SQL_NULL_HDBC;
    ASSERT_NO_FATAL_FAILURE(ConnectNative(native));
    SQLHSTMT shared = m_statement;
    ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_STMT, native, &m_statement));
    const std::string integer = std::to_string(SQL_INTEGER);
    const std::string bigint = std::to_string(SQL_BIGINT);
    const std::string text = std::to_string(SQL_VARCHAR);
    struct Case
    {
        const char* text;
        std::vector<std::string> columns;
        std::string row;
    };
    const Case cases[] = {
        {"SELECT n, s FROM shapes", {"n:" + integer, "s:" + text}, "1|one"},
        {"SELECT n, s FROM shapes", {"n:" + integer, "s:" + text}, "1|one"},
        {"SELECT n, s FROM shapes WHERE n = 1", {"n:" + integer, "s:" + text}, "1|one"},
        {"SELECT s, n FROM shapes", {"s:" + text, "n:" + integer}, "one|1"},
        {"SELECT n AS m, s FROM shapes", {"m:" + integer, "s:" + text}, "1|one"},
        {"SELECT CAST(n AS BIGINT) AS n, s FROM shapes", {"n:" + bigint, "s:" + text}, "1|one"},
        {"SELECT n FROM shapes", {"n:" + integer}, "1"},
        {"SELECT n, s FROM shapes", {"n:" + integer, "s:" + text}, "1|one"},
    };
    for (const Case& one : cases)
    {
        SCOPED_TRACE(one.text);
        ASSERT_TRUE(SQL_SUCCEEDED(SQLExecDirect(m_statement, Text(one.text), SQL_NTS)))
            << DiagnosticOf(SQL_HANDLE_STMT, m_statement).m_message;
        EXPECT_EQ(one.columns, Described());
        EXPECT_EQ(std::vector<std::string>{one.row}, Fetched());
        SQLFreeStmt(m_statement, SQL_CLOSE);
    }
    SQLFreeHandle(SQL_HANDLE_STMT, m_statement);
    m_statement = shared;
    SQLDisconnect(native);
    SQLFreeHandle(SQL_HANDLE_DBC, native);
}

TEST_F(ProductStatementsTest, NativeSqlIsTheTextTheServerWouldReceive)
{
    Run("CREATE DATABASE db");
    Run("CREATE TABLE db.t (a INT)");
    SQLCHAR text[256] = {};
    SQLINTEGER length = 0;
    ASSERT_EQ(SQL_SUCCESS,
              SQLNativeSql(m_connection, Text("select * from SPARK.db.t;"), SQL_NTS, text, sizeof(text), &length))
        << DiagnosticOf(SQL_HANDLE_DBC, m_connection).m_message;
    EXPECT_EQ("SELECT * FROM `db`.`t`  C_64625f74 ",
              std::string(reinterpret_cast<char*>(text), static_cast<size_t>(length)));
    EXPECT_EQ(SQL_ERROR,
              SQLNativeSql(m_connection, Text("CREATE TABLE #temp.t (a INT)"), SQL_NTS, text, sizeof(text), &length));
    EXPECT_EQ("3F000", DiagnosticOf(SQL_HANDLE_DBC, m_connection).m_state);
    // The table definition runs in the engine, which writes it for the
    // server.
    EXPECT_EQ((std::vector<std::string>{"CREATE DATABASE db", "CREATE TABLE `db`.`t` (`a` INT)"}), Executed());
}

// A fetch size that asks for no rows would read none from a server that
// answers such a request with an empty page, as the real ones and this one
// do: 0 and -1 read as the default, and 1 pages row by row.
TEST_F(ProductStatementsTest, EveryRowArrivesWhateverRowsFetchedPerBlockSays)
{
    const char* const rows25 =
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 24) SELECT i FROM n";
    const std::pair<const char*, std::size_t> cases[] = {{"0", 1}, {"-1", 1}, {"1", 25}};
    for (const auto& [value, leastFetches] : cases)
    {
        SCOPED_TRACE(std::string("RowsFetchedPerBlock=") + value);
        SQLHDBC connection = SQL_NULL_HDBC;
        SQLHSTMT statement = SQL_NULL_HSTMT;
        ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_DBC, m_environment, &connection));
        const std::string text = std::string("DSN=ServerDSN;RowsFetchedPerBlock=") + value;
        ASSERT_TRUE(SQL_SUCCEEDED(
            SQLDriverConnect(connection, nullptr, Text(text), SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT)))
            << DiagnosticOf(SQL_HANDLE_DBC, connection).m_message;
        ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_STMT, connection, &statement));
        std::swap(statement, m_statement);
        const std::size_t fetchesBefore = FetchesServed();
        ASSERT_TRUE(SQL_SUCCEEDED(SQLExecDirect(m_statement, Text(rows25), SQL_NTS)))
            << DiagnosticOf(SQL_HANDLE_STMT, m_statement).m_message;
        const std::vector<std::string> rows = Fetched();
        ASSERT_EQ(25u, rows.size());
        EXPECT_EQ("0", rows.front());
        EXPECT_EQ("24", rows.back());
        EXPECT_LE(leastFetches, FetchesServed() - fetchesBefore);
        std::swap(statement, m_statement);
        EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_STMT, statement));
        EXPECT_EQ(SQL_SUCCESS, SQLDisconnect(connection));
        EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_DBC, connection));
    }
}

// A statement the server ends at its own query time-out reads as a time-out,
// naming the server's, so that an application that retries on HYT00 does.
TEST_F(ProductStatementsTest, AStatementTheServerTimesOutAnswersHYT00NamingTheServersTimeOut)
{
    Run("SET spark.sql.thriftServer.queryTimeout=300ms");
    const SQLRETURN result = SQLExecDirect(m_statement,
                                           Text("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE "
                                                "x < 1000000000) SELECT count(*) FROM c"),
                                           SQL_NTS);
    const Diagnostic diagnostic = DiagnosticOf(SQL_HANDLE_STMT, m_statement);
    EXPECT_EQ(SQL_ERROR, result);
    EXPECT_EQ("HYT00", diagnostic.m_state) << diagnostic.m_message;
    EXPECT_NE(std::string::npos, diagnostic.m_message.find("at its own query time-out")) << diagnostic.m_message;
    EXPECT_NE(std::string::npos, diagnostic.m_message.find("spark.sql.thriftServer.queryTimeout"))
        << diagnostic.m_message;
    SQLFreeStmt(m_statement, SQL_CLOSE);
    Run("SET spark.sql.thriftServer.queryTimeout=0");
    // The connection serves on.
    ASSERT_TRUE(SQL_SUCCEEDED(SQLExecDirect(m_statement, Text("SELECT 1"), SQL_NTS)));
    EXPECT_EQ(std::vector<std::string>{"1"}, Fetched());
}

} // namespace

// Under every Spark server profile, what SQLColumns says of each column of the
// seeded table of every type is what SQLDescribeCol says of it in a query:
// type, size and digits.
TEST_F(ProductStatementsTest, CatalogColumnsAndQueryColumnsAgreeUnderEveryProfile)
{
    for (const FerrowTestServer::ServerProfile& profile : FerrowTestServer::Profiles())
    {
        SCOPED_TRACE(profile.key);
        // The driver connects to Spark servers only; before Spark 2 its
        // catalog calls list no table of this server (SHOW TABLES).
        if ("Apache Hive" == profile.name || "spark1.5" == profile.key)
        {
            continue;
        }
        FerrowTestServer::ServerOptions options;
        options.profile = profile;
        HS2Server server(options);
        const int port = server.Start();
        SQLHDBC connection = SQL_NULL_HDBC;
        ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_DBC, m_environment, &connection));
        const std::string text = "DRIVER={Ferrow Product};Host=127.0.0.1;Port=" + std::to_string(port) +
                                 ";AuthMech=0;ThriftTransport=0;UseNativeQuery=1";
        ASSERT_TRUE(SQL_SUCCEEDED(
            SQLDriverConnect(connection, nullptr, Text(text), SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT)))
            << DiagnosticOf(SQL_HANDLE_DBC, connection).m_message;
        std::swap(connection, m_connection);
        SQLHSTMT statement = SQL_NULL_HSTMT;
        ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_STMT, m_connection, &statement));
        std::swap(statement, m_statement);

        // name:type:size:digits of each column, as the catalog gives them.
        std::vector<std::string> catalog;
        ASSERT_EQ(SQL_SUCCESS, SQLColumns(m_statement, nullptr, 0, nullptr, 0, Text("all_types"), SQL_NTS, nullptr, 0));
        while (SQL_SUCCESS == SQLFetch(m_statement))
        {
            char name[128] = {};
            SQLLEN indicator = 0;
            SQLSMALLINT type = 0;
            SQLINTEGER size = 0;
            SQLSMALLINT digits = 0;
            SQLGetData(m_statement, 4, SQL_C_CHAR, name, sizeof(name), &indicator);
            SQLGetData(m_statement, 5, SQL_C_SSHORT, &type, 0, &indicator);
            SQLGetData(m_statement, 7, SQL_C_SLONG, &size, 0, &indicator);
            if (SQL_NULL_DATA == indicator)
            {
                size = 0;
            }
            SQLGetData(m_statement, 9, SQL_C_SSHORT, &digits, 0, &indicator);
            if (SQL_NULL_DATA == indicator)
            {
                digits = 0;
            }
            catalog.push_back(std::string(name) + ":" + std::to_string(type) + ":" + std::to_string(size) + ":" +
                              std::to_string(digits));
        }
        EXPECT_EQ(SQL_SUCCESS, SQLFreeStmt(m_statement, SQL_CLOSE));

        ASSERT_TRUE(SQL_SUCCEEDED(SQLExecDirect(m_statement, Text("SELECT * FROM all_types"), SQL_NTS)))
            << DiagnosticOf(SQL_HANDLE_STMT, m_statement).m_message;
        const std::vector<std::string> query = Described(true);
        EXPECT_EQ(21u, query.size());
        EXPECT_EQ(query, catalog);

        std::swap(statement, m_statement);
        std::swap(connection, m_connection);
        EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_STMT, statement));
        EXPECT_EQ(SQL_SUCCESS, SQLDisconnect(connection));
        EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_DBC, connection));
    }
}

// What a block-cursor client does with what the driver answers: rowsets of
// 1000 rows with the first column bound; the second read with SQLGetData
// after SQLSetPos(SQL_POSITION) where SQLGetInfo promises SQLGetData in a
// block (and SQLGetFunctions must then offer SQLSetPos), else bound as well;
// and rows one at a time, the second column read with SQLGetData. Every way
// reads all 10,000 rows in order.
TEST_F(ProductStatementsTest, ABlockCursorClientReadsEveryRowWithWhatTheDriverAnswers)
{
    SQLUINTEGER extensions = 0;
    ASSERT_EQ(SQL_SUCCESS, SQLGetInfo(m_connection, SQL_GETDATA_EXTENSIONS, &extensions, sizeof(extensions), nullptr));
    SQLUSMALLINT hasSetPos = SQL_FALSE;
    ASSERT_EQ(SQL_SUCCESS, SQLGetFunctions(m_connection, SQL_API_SQLSETPOS, &hasSetPos));
    const bool getDataInBlocks = 0 != (extensions & SQL_GD_BLOCK);
    EXPECT_TRUE(!getDataInBlocks || SQL_TRUE == hasSetPos) << "SQL_GD_BLOCK answered without SQLSetPos";

    SQLHDBC native = SQL_NULL_HDBC;
    ASSERT_NO_FATAL_FAILURE(ConnectNative(native));
    const int total = 10000;
    const std::string counting = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                                 std::to_string(total) + ") SELECT i, 'row ' || i AS t FROM n";
    for (const SQLULEN rowsetSize : {SQLULEN(1000), SQLULEN(1)})
    {
        SCOPED_TRACE(rowsetSize);
        SQLHSTMT statement = SQL_NULL_HSTMT;
        ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_STMT, native, &statement));
        std::vector<SQLINTEGER> numbers(rowsetSize);
        std::vector<SQLLEN> numberIndicators(rowsetSize);
        std::vector<char> texts(rowsetSize * 32);
        std::vector<SQLLEN> textIndicators(rowsetSize);
        std::vector<SQLUSMALLINT> statuses(rowsetSize);
        SQLULEN fetched = 0;
        ASSERT_EQ(SQL_SUCCESS,
                  SQLSetStmtAttr(statement, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(rowsetSize), 0));
        ASSERT_EQ(SQL_SUCCESS, SQLSetStmtAttr(statement, SQL_ATTR_ROW_STATUS_PTR, statuses.data(), 0));
        ASSERT_EQ(SQL_SUCCESS, SQLSetStmtAttr(statement, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0));
        ASSERT_EQ(SQL_SUCCESS, SQLBindCol(statement, 1, SQL_C_SLONG, numbers.data(), 0, numberIndicators.data()));
        const bool getsText = (1 == rowsetSize) || getDataInBlocks;
        if (!getsText)
        {
            ASSERT_EQ(SQL_SUCCESS, SQLBindCol(statement, 2, SQL_C_CHAR, texts.data(), 32, textIndicators.data()));
        }
        ASSERT_TRUE(SQL_SUCCEEDED(SQLExecDirect(statement, Text(counting), SQL_NTS)))
            << DiagnosticOf(SQL_HANDLE_STMT, statement).m_message;
        int expected = 1;
        SQLRETURN result = SQL_SUCCESS;
        while (SQL_SUCCEEDED(result = SQLFetch(statement)))
        {
            ASSERT_LE(fetched, rowsetSize);
            for (SQLULEN row = 0; row < fetched; ++row, ++expected)
            {
                ASSERT_EQ(SQL_ROW_SUCCESS, statuses[row]);
                ASSERT_EQ(expected, numbers[row]);
                std::string text(texts.data() + row * 32);
                if (getsText)
                {
                    if (rowsetSize > 1)
                    {
                        ASSERT_EQ(SQL_SUCCESS, SQLSetPos(statement, row + 1, SQL_POSITION, SQL_LOCK_NO_CHANGE));
                    }
                    char cell[32] = {};
                    SQLLEN indicator = 0;
                    ASSERT_EQ(SQL_SUCCESS, SQLGetData(statement, 2, SQL_C_CHAR, cell, sizeof(cell), &indicator))
                        << DiagnosticOf(SQL_HANDLE_STMT, statement).m_message;
                    text = cell;
                }
                ASSERT_EQ("row " + std::to_string(expected), text);
            }
        }
        EXPECT_EQ(SQL_NO_DATA, result) << DiagnosticOf(SQL_HANDLE_STMT, statement).m_message;
        EXPECT_EQ(total + 1, expected);
        EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_STMT, statement));
    }
    EXPECT_EQ(SQL_SUCCESS, SQLDisconnect(native));
    EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_DBC, native));
}

// A current catalog the driver refuses is reported in words of its own,
// naming the catalog.
TEST_F(ProductStatementsTest, ARefusedCurrentCatalogIsReportedWithItsName)
{
    EXPECT_EQ(SQL_ERROR, SQLSetConnectAttr(m_connection, SQL_ATTR_CURRENT_CATALOG, Text("no_such_catalog"), SQL_NTS));
    const Diagnostic refused = DiagnosticOf(SQL_HANDLE_DBC, m_connection);
    EXPECT_EQ("3D000", refused.m_state);
    EXPECT_NE(std::string::npos, refused.m_message.find("\"no_such_catalog\"")) << refused.m_message;
    EXPECT_EQ(std::string::npos, refused.m_message.find("Message not found")) << refused.m_message;
}


// The first cell of the current result's next row as text; "" when the fetch
// fails.
std::string NextCell(SQLHSTMT in_statement)
{
    if (SQL_SUCCESS != SQLFetch(in_statement))
    {
        return "";
    }
    char cell[64] = {};
    SQLLEN indicator = 0;
    EXPECT_EQ(SQL_SUCCESS, SQLGetData(in_statement, 1, SQL_C_CHAR, cell, sizeof(cell), &indicator));
    return cell;
}

// unixODBC takes SQLCancel with nothing running on an open cursor as a
// close: it refuses a fetch and SQLCloseCursor after it. The driver closes
// its cursor too, so the next execute runs, before the first row as on a
// fetched one.
TEST_F(ProductStatementsTest, AnIdleCancelOnAnOpenCursorClosesItAsTheDriverManagerDoes)
{
    for (const int fetched : {0, 1})
    {
        SCOPED_TRACE(fetched);
        ASSERT_EQ(SQL_SUCCESS, SQLExecDirect(m_statement, Text("SELECT 41"), SQL_NTS));
        if (1 == fetched)
        {
            EXPECT_EQ("41", NextCell(m_statement));
        }
        EXPECT_EQ(SQL_SUCCESS, SQLCancel(m_statement));
        EXPECT_EQ(SQL_ERROR, SQLFetch(m_statement));
        EXPECT_EQ("HY010", DiagnosticOf(SQL_HANDLE_STMT, m_statement).m_state);
        ASSERT_EQ(SQL_SUCCESS, SQLExecDirect(m_statement, Text("SELECT 42"), SQL_NTS))
            << DiagnosticOf(SQL_HANDLE_STMT, m_statement).m_message;
        EXPECT_EQ("42", NextCell(m_statement));
        EXPECT_EQ(SQL_SUCCESS, SQLCloseCursor(m_statement)) << DiagnosticOf(SQL_HANDLE_STMT, m_statement).m_message;
    }
}

// unixODBC moves its own state at SQLCancel after the library has closed its
// cursor, so a call of another thread it passed on just before finds the
// cursor gone: that call hears it was cancelled, however many cancels came
// after the one that closed it; a call after it hears the sequence error.
// Played here in order: the cancels through unixODBC, then the calls to the
// library's own handle of the statement, where unixODBC sent them.
TEST_F(ProductStatementsTest, ACallPassedOnBeforeAnIdleCancelClosedTheCursorHearsItWasCancelled)
{
    void* library = dlopen(FERROW_PRODUCT_DRIVER_LIBRARY, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(nullptr, library) << "unixODBC loaded the library from another file";
    const auto getData = reinterpret_cast<decltype(&::SQLGetData)>(dlsym(library, "SQLGetData"));
    const auto getDiagRec = reinterpret_cast<decltype(&::SQLGetDiagRec)>(dlsym(library, "SQLGetDiagRec"));
    ASSERT_NE(nullptr, getData);
    ASSERT_NE(nullptr, getDiagRec);
    const auto stateOfTheLibrarysCall = [&](SQLHSTMT in_statement) {
        char cell[8] = {};
        SQLLEN indicator = 0;
        EXPECT_EQ(SQL_ERROR, getData(in_statement, 1, SQL_C_CHAR, cell, sizeof cell, &indicator));
        SQLCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLCHAR message[512] = {};
        SQLSMALLINT length = 0;
        EXPECT_EQ(SQL_SUCCESS, getDiagRec(SQL_HANDLE_STMT, in_statement, 1, state, &native, message, sizeof message,
                                          &length));
        return std::string(reinterpret_cast<const char*>(state));
    };
    for (const int cancels : {1, 2, 3})
    {
        SCOPED_TRACE(cancels);
        ASSERT_EQ(SQL_SUCCESS, SQLExecDirect(m_statement, Text("SELECT 41"), SQL_NTS));
        ASSERT_EQ(SQL_SUCCESS, SQLFetch(m_statement));
        SQLHSTMT inTheLibrary = m_statement;
        ASSERT_EQ(SQL_SUCCESS,
                  SQLGetInfo(m_connection, SQL_DRIVER_HSTMT, &inTheLibrary, sizeof inTheLibrary, nullptr));
        for (int k = 0; k < cancels; ++k)
        {
            EXPECT_EQ(SQL_SUCCESS, SQLCancel(m_statement));
        }
        EXPECT_EQ("HY008", stateOfTheLibrarysCall(inTheLibrary));
        EXPECT_EQ("HY010", stateOfTheLibrarysCall(inTheLibrary));
        ASSERT_EQ(SQL_SUCCESS, SQLExecDirect(m_statement, Text("SELECT 42"), SQL_NTS))
            << DiagnosticOf(SQL_HANDLE_STMT, m_statement).m_message;
        EXPECT_EQ("42", NextCell(m_statement));
        EXPECT_EQ(SQL_SUCCESS, SQLCloseCursor(m_statement));
    }
}

// After SQL_NO_DATA the cursor is still open: an execute is refused saying
// so, and SQLCloseCursor, which the driver manager passes on, lets the next
// one run.
TEST_F(ProductStatementsTest, AnExecuteAfterTheLastRowIsRefusedSayingTheCursorIsStillOpen)
{
    ASSERT_EQ(SQL_SUCCESS, SQLExecDirect(m_statement, Text("SELECT 41"), SQL_NTS));
    EXPECT_EQ("41", NextCell(m_statement));
    EXPECT_EQ(SQL_NO_DATA, SQLFetch(m_statement));
    EXPECT_EQ(SQL_ERROR, SQLExecDirect(m_statement, Text("SELECT 42"), SQL_NTS));
    const Diagnostic refused = DiagnosticOf(SQL_HANDLE_STMT, m_statement);
    EXPECT_EQ("24000", refused.m_state);
    EXPECT_NE(std::string::npos, refused.m_message.find("(1497) Invalid cursor state: a cursor is still open"))
        << refused.m_message;
    EXPECT_EQ(SQL_SUCCESS, SQLCloseCursor(m_statement));
    ASSERT_EQ(SQL_SUCCESS, SQLExecDirect(m_statement, Text("SELECT 42"), SQL_NTS));
    EXPECT_EQ("42", NextCell(m_statement));
}
