// ODBC temporary tables end to end: unixODBC loads the product library,
// which connects to the test server in this process posing as Spark 3.5
// (Hive 2.3, so the connection turns temporary tables on, with the WebHDFS
// keys of the emulator). CREATE TABLE #t, INSERT, SELECT and DROP run as an
// application writes them, through the engine's DDL and generated SQL.
#include "unixodbc_testing.h"
#include "webhdfs_testing.h"

#include <TestServer/HS2Server.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

using namespace FerrowTest;
using FerrowTestServer::HS2Server;

namespace {

// A text of in_length characters that differ along it, so that a cut or a
// shifted piece shows.
std::string LongText(size_t in_length)
{
    std::string text;
    for (size_t at = 0; at < in_length; ++at)
    {
        text += static_cast<char>('a' + (at * 7 + at / 26) % 26);
    }
    return text;
}

class TemporaryTablesUnixODBCTest : public UnixODBCTest
{
protected:
    TemporaryTablesUnixODBCTest()
    {
        std::signal(SIGPIPE, SIG_IGN);
        m_webHdfs.Seed(1000, "");
        FerrowTestServer::ServerOptions options;
        options.hdfsDirectory = m_webHdfs.DataDirectory();
        // Rows of the system environment table for the engine's inserts.
        options.setRows = {{"m.a", "1"},
                           {"m.b", std::string(30, 'x')},
                           {"m.c", "3"},
                           {"m.long300", std::string(300, 'y')},
                           {"m.long10000", LongText(10000)},
                           {"m.x1", "x"},
                           {"m.x2", "x "}};
        m_server.reset(new HS2Server(options));
        m_port = m_server->Start();
    }

    void TearDown() override
    {
        if (SQL_NULL_HDBC != m_connection)
        {
            SQLDisconnect(m_connection);
            SQLFreeHandle(SQL_HANDLE_DBC, m_connection);
        }
        UnixODBCTest::TearDown();
    }

    std::vector<DriverUnderTest> Drivers() const override
    {
        return {{"Ferrow Product", FERROW_PRODUCT_DRIVER_LIBRARY, "tavro.ferrowodbc.ini", "TAVROFERROWINI"}};
    }

    std::string DataSources() const override
    {
        return "[ServerDSN]\nDriver=Ferrow Product\nHost=127.0.0.1\nAuthMech=0\nThriftTransport=0\n"
               "WebHDFSHost=127.0.0.1\n";
    }

    SQLHSTMT Connect()
    {
        EXPECT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_DBC, m_environment, &m_connection));
        // The ports in the string: the driver manager may keep the data
        // sources of an earlier test of this process.
        const std::string text = "DSN=ServerDSN;Port=" + std::to_string(m_port) +
                                 ";WebHDFSPort=" + std::to_string(m_webHdfs.Port());
        EXPECT_TRUE(SQL_SUCCEEDED(SQLDriverConnect(m_connection, nullptr, Text(text), SQL_NTS, nullptr, 0, nullptr,
                                                   SQL_DRIVER_NOPROMPT)))
            << DiagnosticOf(SQL_HANDLE_DBC, m_connection).m_message;
        SQLHSTMT statement = SQL_NULL_HSTMT;
        EXPECT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_STMT, m_connection, &statement));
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

    // The rows as "a|b"; a NULL as "<null>".
    std::vector<std::string> Rows(SQLHSTMT in_statement, const std::string& in_query)
    {
        std::vector<std::string> rows;
        const SQLRETURN returned = SQLExecDirect(in_statement, Text(in_query), SQL_NTS);
        EXPECT_TRUE(SQL_SUCCEEDED(returned)) << in_query << ": " << DiagnosticOf(SQL_HANDLE_STMT, in_statement).m_message;
        SQLSMALLINT columns = 0;
        SQLNumResultCols(in_statement, &columns);
        while (SQL_SUCCEEDED(returned) && SQL_SUCCEEDED(SQLFetch(in_statement)))
        {
            std::string row;
            for (SQLUSMALLINT column = 1; column <= static_cast<SQLUSMALLINT>(columns); ++column)
            {
                row += (1 == column ? "" : "|") + WholeCell(in_statement, column);
            }
            rows.push_back(row);
        }
        SQLFreeStmt(in_statement, SQL_CLOSE);
        return rows;
    }

    // The cell's whole text, read in pieces; a NULL as "<null>".
    static std::string WholeCell(SQLHSTMT in_statement, SQLUSMALLINT in_column)
    {
        std::string text;
        for (;;)
        {
            char piece[256] = {};
            SQLLEN indicator = 0;
            const SQLRETURN returned =
                SQLGetData(in_statement, in_column, SQL_C_CHAR, piece, sizeof(piece), &indicator);
            if (SQL_NO_DATA == returned)
            {
                return text;
            }
            if (!SQL_SUCCEEDED(returned))
            {
                return text + "<error " + DiagnosticOf(SQL_HANDLE_STMT, in_statement).m_state + ">";
            }
            if (SQL_NULL_DATA == indicator)
            {
                return "<null>";
            }
            text += piece;
            if (SQL_SUCCESS == returned)
            {
                return text;
            }
        }
    }

    // What the WebHDFS store holds: its file list and every data file.
    std::string StoreSnapshot() const
    {
        std::string snapshot = m_webHdfs.State();
        for (const std::string& path : m_webHdfs.DataFiles())
        {
            snapshot += "\n" + path + "=" + m_webHdfs.Contents(path);
        }
        return snapshot;
    }

    std::vector<std::string> Statements(size_t in_from) const
    {
        std::vector<std::string> statements;
        const std::vector<FerrowTestServer::CallRecord> calls = m_server->Calls();
        for (size_t i = in_from; i < calls.size(); ++i)
        {
            // At protocol V10 the driver reads the server's settings at
            // connect to learn which server it is: not the table's work.
            if (!calls[i].statement.empty() && "set -v" != calls[i].statement)
            {
                statements.push_back(calls[i].statement);
            }
        }
        return statements;
    }

    WebHdfsServer m_webHdfs;
    std::unique_ptr<HS2Server> m_server;
    int m_port = 0;
    SQLHDBC m_connection = SQL_NULL_HDBC;
};

bool HasStatementStartingWith(const std::vector<std::string>& in_statements, const std::string& in_head)
{
    return in_statements.end() != std::find_if(in_statements.begin(), in_statements.end(),
                                               [&](const std::string& text) { return 0 == text.find(in_head); });
}

// The engine's parser takes the name quoted ("#" starts no bare
// identifier); the generated statements name the server table, whose name
// carries the connection's GUID, and the server (Hive 0.14 or later) takes
// the rows itself.
TEST_F(TemporaryTablesUnixODBCTest, CreateInsertSelectDrop)
{
    SQLHSTMT statement = Connect();
    Run(statement, "CREATE TABLE `#t` (n INT, s VARCHAR(20))");
    const std::vector<std::string> created = Statements(0);
    ASSERT_EQ(1U, created.size()) << ::testing::PrintToString(created);
    const std::string head = "CREATE TEMPORARY TABLE `default`.`TMP_";
    ASSERT_EQ(0U, created[0].find(head)) << created[0];
    const std::string name = created[0].substr(head.size() - 4, created[0].find('`', head.size()) - head.size() + 4);
    // TMP_, 32 hexadecimal digits of the GUID, then the names in hexadecimal.
    EXPECT_EQ(4U + 32U + 18U, name.size()) << name;
    EXPECT_EQ("64656661756c742374", name.substr(36)) << name;
    Run(statement, "INSERT INTO `#t` VALUES (1, 'a')");
    Run(statement, "INSERT INTO `#t` VALUES (2, NULL)");
    EXPECT_EQ((std::vector<std::string>{"1|a", "2|<null>"}), Rows(statement, "SELECT n, s FROM `#t` ORDER BY n"));
    const std::vector<std::string> used = Statements(1);
    EXPECT_TRUE(HasStatementStartingWith(used, "INSERT INTO TABLE `default`.`" + name + "` VALUES (1, 'a')"))
        << ::testing::PrintToString(used);
    for (const std::string& text : used)
    {
        EXPECT_NE(std::string::npos, text.find(name)) << text;
    }
    const size_t before = m_server->Calls().size();
    Run(statement, "DROP TABLE `#t`");
    EXPECT_EQ(std::vector<std::string>{"DROP TABLE IF EXISTS `default`.`" + name + "`"}, Statements(before));
    // Gone: the name is unknown to the connection again.
    const SQLRETURN returned = SQLExecDirect(statement, Text("SELECT n FROM `#t`"), SQL_NTS);
    EXPECT_FALSE(SQL_SUCCEEDED(returned));
    SQLFreeStmt(statement, SQL_CLOSE);
}

// A query the server cannot run (over the driver's own system environment
// table) feeds #t: the engine inserts its rows itself, through the table's
// data file, and they read back as the query gives them.
TEST_F(TemporaryTablesUnixODBCTest, TheEngineInsertsTheRowsOfTheSystemEnvironmentTable)
{
    SQLHSTMT statement = Connect();
    Run(statement, "CREATE TABLE `#e` (k VARCHAR(1000), v VARCHAR(1000))");
    const std::string query = "SELECT envkey, envvalue FROM SPARK.spark_system.spark_system WHERE envkey LIKE 'spark.%'";
    std::vector<std::string> expected = Rows(statement, query);
    ASSERT_FALSE(expected.empty());
    const std::string insert = "INSERT INTO `#e` " + query;
    const size_t before = m_server->Calls().size();
    ASSERT_TRUE(SQL_SUCCEEDED(SQLExecDirect(statement, Text(insert), SQL_NTS)))
        << insert << ": " << DiagnosticOf(SQL_HANDLE_STMT, statement).m_message;
    SQLLEN count = -2;
    EXPECT_EQ(SQL_SUCCESS, SQLRowCount(statement, &count));
    EXPECT_EQ(static_cast<SQLLEN>(expected.size()), count);
    SQLFreeStmt(statement, SQL_CLOSE);
    std::vector<std::string> inserted = Rows(statement, "SELECT k, v FROM `#e`");
    std::sort(expected.begin(), expected.end());
    std::sort(inserted.begin(), inserted.end());
    EXPECT_EQ(expected, inserted);
    // The server got the rows as the table's data file, not as a statement.
    const std::vector<std::string> sent = Statements(before);
    EXPECT_TRUE(HasStatementStartingWith(sent, "LOAD DATA INPATH")) << ::testing::PrintToString(sent);
    for (const std::string& text : sent)
    {
        EXPECT_NE(0U, text.find("INSERT")) << text;
    }
    Run(statement, "DROP TABLE `#e`");
}

// An INSERT ... SELECT whose second row is longer than its column takes
// nothing: the first row, already written, goes with the failed statement,
// the store's files are as they were, and the table goes on being read,
// filled and dropped.
TEST_F(TemporaryTablesUnixODBCTest, AFailedInsertLeavesTheTableAsItWas)
{
    SQLHSTMT statement = Connect();
    Run(statement, "CREATE TABLE `#c` (k VARCHAR(20), v VARCHAR(5))");
    const std::string select = "SELECT envkey, envvalue FROM SPARK.spark_system.spark_system WHERE envkey ";
    EXPECT_EQ((std::vector<std::string>{"m.a|1", "m.b|" + std::string(30, 'x'), "m.c|3"}),
              Rows(statement, select + "IN ('m.a', 'm.b', 'm.c')"));
    Run(statement, "INSERT INTO `#c` " + select + "= 'm.a'");
    EXPECT_EQ(std::vector<std::string>{"m.a|1"}, Rows(statement, "SELECT k, v FROM `#c`"));
    const std::string before = StoreSnapshot();
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        const std::string insert = "INSERT INTO `#c` " + select + "IN ('m.a', 'm.b', 'm.c')";
        EXPECT_EQ(SQL_ERROR, SQLExecDirect(statement, Text(insert), SQL_NTS)) << insert;
        EXPECT_EQ("22001", DiagnosticOf(SQL_HANDLE_STMT, statement).m_state);
        SQLFreeStmt(statement, SQL_CLOSE);
        EXPECT_EQ(before, StoreSnapshot()) << "attempt " << attempt;
    }
    Run(statement, "INSERT INTO `#c` " + select + "= 'm.c'");
    EXPECT_EQ((std::vector<std::string>{"m.a|1", "m.c|3"}), Rows(statement, "SELECT k, v FROM `#c` ORDER BY k"));
    Run(statement, "DROP TABLE `#c`");
    Run(statement, "CREATE TABLE `#c` (k VARCHAR(20), v VARCHAR(5))");
    EXPECT_EQ(std::vector<std::string>{}, Rows(statement, "SELECT k, v FROM `#c`"));
    Run(statement, "DROP TABLE `#c`");
}

// The same rows, two roads: a statement that also names the system
// environment table runs in the driver, which ignores trailing blanks when
// it compares text (GROUP BY, =, DISTINCT); one that names only # tables
// runs on the server, which compares exactly.
TEST_F(TemporaryTablesUnixODBCTest, TrailingBlanksCompareAsEachRoadDoes)
{
    SQLHSTMT statement = Connect();
    Run(statement, "CREATE TABLE `#g` (v VARCHAR(5))");
    Run(statement, "INSERT INTO `#g` SELECT envvalue FROM SPARK.spark_system.spark_system WHERE envkey IN ('m.x1', 'm.x2')");
    EXPECT_EQ((std::vector<std::string>{"1|x", "1|x "}),
              Rows(statement, "SELECT COUNT(*), v FROM `#g` GROUP BY v ORDER BY v"));
    EXPECT_EQ((std::vector<std::string>{"2"}),
              Rows(statement, "SELECT COUNT(*) FROM `#g` g, SPARK.spark_system.spark_system s "
                              "WHERE s.envkey = 'm.a' GROUP BY g.v"));
    const std::string oneSystemRow = " FROM `#g` g, SPARK.spark_system.spark_system s WHERE s.envkey = 'm.a'";
    EXPECT_EQ(std::vector<std::string>{"1"}, Rows(statement, "SELECT COUNT(*) FROM `#g` WHERE v = 'x'"));
    EXPECT_EQ(std::vector<std::string>{"2"}, Rows(statement, "SELECT COUNT(*)" + oneSystemRow + " AND g.v = 'x'"));
    EXPECT_EQ(2U, Rows(statement, "SELECT DISTINCT v FROM `#g`").size());
    EXPECT_EQ(1U, Rows(statement, "SELECT DISTINCT g.v" + oneSystemRow).size());
    Run(statement, "DROP TABLE `#g`");
}

// A STRING column has no declared length: it takes a value of any length,
// and the value reads back whole.
TEST_F(TemporaryTablesUnixODBCTest, AStringColumnTakesLongValuesWhole)
{
    SQLHSTMT statement = Connect();
    Run(statement, "CREATE TABLE `#s` (k VARCHAR(20), v STRING)");
    Run(statement, "INSERT INTO `#s` SELECT envkey, envvalue FROM SPARK.spark_system.spark_system "
                   "WHERE envkey IN ('m.long300', 'm.long10000')");
    const std::vector<std::string> expected = {"m.long10000|" + LongText(10000), "m.long300|" + std::string(300, 'y')};
    const std::vector<std::string> rows = Rows(statement, "SELECT k, v FROM `#s` ORDER BY k");
    ASSERT_EQ(expected.size(), rows.size());
    for (size_t row = 0; row < rows.size(); ++row)
    {
        // Compared whole; only the lengths are printed.
        EXPECT_TRUE(expected[row] == rows[row]) << "row " << row << ": " << rows[row].size() << " characters read, "
                                                << expected[row].size() << " expected";
    }
    Run(statement, "DROP TABLE `#s`");
}

} // namespace

namespace {

// The names SQLTables lists for a table name pattern (null: all tables).
std::vector<std::string> ListedTables(SQLHSTMT in_statement, const char* in_pattern)
{
    std::vector<std::string> names;
    SQLCHAR* pattern = in_pattern ? Text(in_pattern) : nullptr;
    EXPECT_TRUE(SQL_SUCCEEDED(SQLTables(in_statement, nullptr, 0, nullptr, 0, pattern, in_pattern ? SQL_NTS : 0,
                                        nullptr, 0)))
        << DiagnosticOf(SQL_HANDLE_STMT, in_statement).m_message;
    while (SQL_SUCCEEDED(SQLFetch(in_statement)))
    {
        char name[256] = {};
        SQLLEN indicator = 0;
        SQLGetData(in_statement, 3, SQL_C_CHAR, name, sizeof(name), &indicator);
        names.push_back(name);
    }
    SQLFreeStmt(in_statement, SQL_CLOSE);
    return names;
}

} // namespace

// SQLTables lists #t under its ODBC name while it lives, also for a name
// pattern no server table matches, and never under its generated name.
TEST_F(TemporaryTablesUnixODBCTest, SQLTablesListsTheTemporaryTableByItsOdbcName)
{
    SQLHSTMT statement = Connect();
    Run(statement, "CREATE TABLE `#t` (n INT)");
    EXPECT_EQ(std::vector<std::string>{"#t"}, ListedTables(statement, "#t"));
    EXPECT_EQ(std::vector<std::string>{"#t"}, ListedTables(statement, "#%"));
    const std::vector<std::string> all = ListedTables(statement, nullptr);
    EXPECT_NE(all.end(), std::find(all.begin(), all.end(), "#t")) << ::testing::PrintToString(all);
    for (const std::string& name : all)
    {
        EXPECT_NE(0U, name.find("TMP_")) << ::testing::PrintToString(all);
    }
    Run(statement, "DROP TABLE `#t`");
    EXPECT_EQ(std::vector<std::string>{}, ListedTables(statement, "#t"));
}

// A #name the connection does not have is refused by the driver, bare or
// quoted, dropped or read: the server, which never knows such a name, is
// not asked.
// A WITH naming temporary tables (which the engine's grammar does not take)
// goes to the server as written but for the `#` names, each written as the
// server knows its table: it reads them and fills them, the WITH before the
// INSERT or after it, a name written bare, quoted or after its schema; text
// in a literal keeps its `#`.
TEST_F(TemporaryTablesUnixODBCTest, AWithNamingTemporaryTablesReadsAndFillsThem)
{
    SQLHSTMT statement = Connect();
    Run(statement, "CREATE TABLE #c9 (a INT, b STRING)");
    Run(statement, "CREATE TABLE #t (c INT, b STRING)");
    Run(statement, "INSERT INTO #c9 VALUES (1, 'one')");
    Run(statement, "INSERT INTO #c9 VALUES (2, '#c9')");
    const size_t before = m_server->Calls().size();
    EXPECT_EQ((std::vector<std::string>{"1|one", "2|#c9"}),
              Rows(statement, "WITH q AS (SELECT a, b FROM #c9) SELECT * FROM q ORDER BY a"));
    EXPECT_EQ((std::vector<std::string>{"2|#c9"}),
              Rows(statement, "WITH q AS (SELECT a, b FROM `#C9`) SELECT a, b FROM q WHERE b = '#c9'"));
    EXPECT_EQ((std::vector<std::string>{"2"}),
              Rows(statement, "WITH q AS (SELECT a FROM default.#c9 WHERE a > 1) SELECT a FROM q"));
    Run(statement, "WITH q AS (SELECT a AS x, b AS y FROM #c9) INSERT INTO #t (c, b) SELECT x, y FROM q WHERE x = 1");
    Run(statement, "INSERT INTO #t (c, b) WITH q AS (SELECT a AS x, b AS y FROM #c9) SELECT x, y FROM q WHERE x = 2");
    EXPECT_EQ((std::vector<std::string>{"1|one", "2|#c9"}), Rows(statement, "SELECT c, b FROM #t ORDER BY c"));
    for (const std::string& text : Statements(before))
    {
        EXPECT_EQ(std::string::npos, text.find("#t")) << text;
        const size_t literal = text.find("'#c9'");
        EXPECT_EQ((std::string::npos == literal) ? literal : literal + 1, text.find("#c9")) << text;
    }
    Run(statement, "DROP TABLE #t");
    Run(statement, "DROP TABLE #c9");
}

TEST_F(TemporaryTablesUnixODBCTest, AnUnknownTemporaryTableIsRefusedWithoutTheServer)
{
    SQLHSTMT statement = Connect();
    const size_t before = m_server->Calls().size();
    for (const char* text : {"DROP TABLE #unknown", "DROP TABLE `#unknown`", "SELECT n FROM #unknown"})
    {
        EXPECT_FALSE(SQL_SUCCEEDED(SQLExecDirect(statement, Text(text), SQL_NTS))) << text;
        const Diagnostic diagnostic = DiagnosticOf(SQL_HANDLE_STMT, statement);
        EXPECT_EQ("42S02", diagnostic.m_state) << text;
        EXPECT_NE(std::string::npos,
                  diagnostic.m_message.find("The temporary table SPARK.default.#unknown does not exist"))
            << text << ": " << diagnostic.m_message;
        SQLFreeStmt(statement, SQL_CLOSE);
    }
    EXPECT_EQ(std::vector<std::string>{}, Statements(before));
}

namespace {

const size_t TEXT_JOIN_ROWS = 100000;
const size_t TEXT_JOIN_ROWS_PER_INSERT = 1000;

// A row of #j: a text key and a number.
struct KeyedRow
{
    std::string m_key;
    int m_number;
};

// Keys from 20,000 stems in two cases ("k12", "K12"), each with up to two
// trailing blanks, which the engine ignores when it compares text.
std::vector<KeyedRow> KeyedRows()
{
    std::mt19937 random(212);
    std::vector<KeyedRow> rows;
    rows.reserve(TEXT_JOIN_ROWS);
    for (size_t row = 0; row < TEXT_JOIN_ROWS; ++row)
    {
        const unsigned stem = random() % 20000;
        std::string key = ((random() % 2) ? "k" : "K") + std::to_string(stem);
        key.append(random() % 3, ' ');
        rows.push_back({key, static_cast<int>(random() % 1000)});
    }
    return rows;
}

// What the self join on k counts and sums: "COUNT(*)|SUM(a.n)|SUM(a.n * b.n)".
std::string SelfJoinSums(const std::vector<KeyedRow>& in_rows)
{
    struct Group
    {
        uint64_t m_rows = 0;
        uint64_t m_numbers = 0;
    };
    std::map<std::string, Group> groups;
    for (const KeyedRow& row : in_rows)
    {
        Group& group = groups[row.m_key.substr(0, row.m_key.find_last_not_of(' ') + 1)];
        ++group.m_rows;
        group.m_numbers += static_cast<uint64_t>(row.m_number);
    }
    uint64_t pairs = 0;
    uint64_t firstSum = 0;
    uint64_t productSum = 0;
    for (const auto& entry : groups)
    {
        pairs += entry.second.m_rows * entry.second.m_rows;
        firstSum += entry.second.m_rows * entry.second.m_numbers;
        productSum += entry.second.m_numbers * entry.second.m_numbers;
    }
    return std::to_string(pairs) + "|" + std::to_string(firstSum) + "|" + std::to_string(productSum);
}

class TextKeyJoinUnixODBCTest : public TemporaryTablesUnixODBCTest
{
protected:
    // #j filled by the server, in statements of many rows.
    void FillKeyedTable(SQLHSTMT in_statement, const std::vector<KeyedRow>& in_rows)
    {
        Run(in_statement, "CREATE TABLE `#j` (k VARCHAR(200), n INT)");
        for (size_t first = 0; first < in_rows.size(); first += TEXT_JOIN_ROWS_PER_INSERT)
        {
            std::string insert = "INSERT INTO `#j` VALUES ";
            const size_t end = std::min(in_rows.size(), first + TEXT_JOIN_ROWS_PER_INSERT);
            for (size_t row = first; row < end; ++row)
            {
                insert += (row == first ? "('" : ", ('") + in_rows[row].m_key + "', " +
                          std::to_string(in_rows[row].m_number) + ")";
            }
            Run(in_statement, insert);
        }
    }

    // The self join of #j on its text key, run by the driver's engine: the
    // system environment table beside it is the driver's, so no server
    // runs the statement, and no statement the server gets joins.
    void ExpectTheSelfJoinsRows()
    {
        SQLHSTMT statement = Connect();
        const std::vector<KeyedRow> rows = KeyedRows();
        FillKeyedTable(statement, rows);
        const size_t before = m_server->Calls().size();
        const std::vector<std::string> sums =
            Rows(statement, "SELECT COUNT(*), SUM(a.n), SUM(a.n * b.n) FROM `#j` a INNER JOIN `#j` b ON a.k = b.k "
                            "INNER JOIN SPARK.spark_system.spark_system s ON s.envkey = 'm.a'");
        EXPECT_EQ(std::vector<std::string>{SelfJoinSums(rows)}, sums);
        for (const std::string& text : Statements(before))
        {
            EXPECT_EQ(std::string::npos, text.find("JOIN")) << text;
        }
        Run(statement, "DROP TABLE `#j`");
    }
};

// In the default memory budget.
TEST_F(TextKeyJoinUnixODBCTest, ASelfJoinOnATextKeyInTheEngineGivesEveryPair)
{
    ExpectTheSelfJoinsRows();
}

// Under the lowest memory limit (1 MB asked, raised to the driver's floor),
// far less than the rows joined: the join spills to swap files, and leaves
// none.
TEST_F(TextKeyJoinUnixODBCTest, ASelfJoinOnATextKeyUnderTheLowestMemoryLimitGivesEveryPair)
{
    const std::filesystem::path swap = m_directory / "swap";
    std::filesystem::create_directory(swap);
    std::ofstream(m_directory / "tavro.ferrowodbc.ini", std::ios::app)
        << "MemoryManagerMemoryLimit=1\nSwapFilePath=" << swap.string() << "\n";
    ExpectTheSelfJoinsRows();
    EXPECT_TRUE(std::filesystem::is_empty(swap));
}

} // namespace
