// Short text of an ODBC temporary table as an application groups, de-duplicates
// and sorts it: a "#" table of one STRING column holding 10^6 and 10^7 values
// of 20 characters (a tenth of them distinct, in no order), through unixODBC
// and the product library, with the test server program as a child; every
// result row fetched with its columns bound column-wise, 1,000 rows a fetch.
// Reference: the same statements through Debian's SQLite ODBC driver
// (libsqlite3odbc) over the same values in a database file, the same fetch
// loop. Targets: GROUP BY, DISTINCT and ORDER BY within 1.5x of SQLite's
// time, and a query whose rows fit the memory limit (the default 2 GB) writes
// no swap file. A plain scan of the same rows beside them shows what reading
// the table from the server costs alone.
//
// Beside each figure, "fileBytes": what the process wrote to files during one
// execution (write calls, /proc/self/io), which for the product is its swap
// files and for SQLite its temporary sort files; the driver's log is off and
// both talk to their peers through sockets, which it does not count.
// Filling the tables is outside the timing.
#include "TempDirectory.h"
#include "bench_short_texts.h"
#include "bench_odbc_check.h"
#include "bench_plain_client.h"
#include "bench_product_connection.h"
#include "bench_reference.h"
#include "bench_server_process.h"

#include <benchmark/benchmark.h>
#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using FerrowBench::Check;

constexpr uint32_t VALUE_LENGTH = 20;
constexpr uint64_t ROWS_PER_INSERT = 1000;
constexpr SQLULEN ROWSET = 1000;
constexpr SQLLEN CELL_BYTES = 64;

SQLCHAR* Text(const std::string& in_text)
{
    return reinterpret_cast<SQLCHAR*>(const_cast<char*>(in_text.c_str()));
}

std::string ValueOf(uint64_t in_key)
{
    return FerrowBench::ShortTextOf(in_key, VALUE_LENGTH);
}

// The rows' values: row r holds the key (r x 7919) mod distinct, so that
// every key comes equally often.
struct Values
{
    uint64_t m_rows;
    uint64_t m_distinct;

    std::string Row(uint64_t in_row) const { return ValueOf((in_row * 7919) % m_distinct); }

    // INSERT INTO in_table VALUES (...), ... of rows [in_first, in_first + n).
    std::string InsertOf(const std::string& in_table, uint64_t in_first) const
    {
        std::string text = "INSERT INTO " + in_table + " VALUES ";
        for (uint64_t row = in_first; row < std::min(m_rows, in_first + ROWS_PER_INSERT); ++row)
        {
            text += (row == in_first ? "('" : ", ('") + Row(row) + "')";
        }
        return text;
    }
};

// What this process has written to files so far.
uint64_t FileBytesWritten()
{
    std::ifstream io("/proc/self/io");
    std::string key;
    uint64_t value = 0;
    while (io >> key >> value)
    {
        if ("wchar:" == key)
        {
            return value;
        }
    }
    return 0;
}

// The configuration of both drivers, the server and its source tables,
// once for the whole run.
struct Environment
{
    Environment() : files("ferrow-bench-temp-text-"), port(server.Port())
    {
        FerrowBench::UseProductConfiguration(files);
        std::ofstream(files / "odbcinst.ini", std::ios::app) << "[SQLite3]\nDriver=" FERROW_SQLITE_ODBC_DRIVER "\n";
        const std::string swap = files / "swap";
        std::filesystem::create_directory(swap);
        std::ofstream(files / "tavro.ferrowodbc.ini", std::ios::app) << "SwapFilePath=" << swap << "/\n";
    }

    static Environment& Get()
    {
        static Environment environment;
        return environment;
    }

    FerrowTest::TempDirectory files;
    FerrowBench::ServerProcess server;
    int port;
};

// An environment, a connection through in_text and one statement, freed in
// the reverse order.
struct Session
{
    explicit Session(const std::string& in_text)
    {
        Check(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment), SQL_HANDLE_ENV, environment, "env");
        SQLSetEnvAttr(environment, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        Check(SQLAllocHandle(SQL_HANDLE_DBC, environment, &connection), SQL_HANDLE_ENV, environment, "dbc");
        Check(SQLDriverConnect(connection, nullptr, Text(in_text), SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT),
              SQL_HANDLE_DBC, connection, "SQLDriverConnect");
        Check(SQLAllocHandle(SQL_HANDLE_STMT, connection, &statement), SQL_HANDLE_DBC, connection, "stmt");
    }

    ~Session()
    {
        SQLFreeHandle(SQL_HANDLE_STMT, statement);
        SQLDisconnect(connection);
        SQLFreeHandle(SQL_HANDLE_DBC, connection);
        SQLFreeHandle(SQL_HANDLE_ENV, environment);
    }

    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    void Run(const std::string& in_text)
    {
        Check(SQLExecDirect(statement, Text(in_text), SQL_NTS), SQL_HANDLE_STMT, statement, in_text.c_str());
        SQLFreeStmt(statement, SQL_CLOSE);
    }

    SQLHENV environment = SQL_NULL_HENV;
    SQLHDBC connection = SQL_NULL_HDBC;
    SQLHSTMT statement = SQL_NULL_HSTMT;
};

// The product's session over "#t" of in_values' rows, filled from a server
// table that the plain client filled.
std::unique_ptr<Session> ProductSession(const Values& in_values)
{
    Environment& environment = Environment::Get();
    const std::string source = "src" + std::to_string(in_values.m_rows);
    {
        FerrowBench::PlainClient plain(environment.port);
        plain.Close(plain.Run("CREATE TABLE " + source + " (s STRING)"));
        for (uint64_t row = 0; row < in_values.m_rows; row += ROWS_PER_INSERT)
        {
            plain.Close(plain.Run(in_values.InsertOf(source, row)));
        }
    }
    auto session =
        std::make_unique<Session>("DRIVER={Ferrow Product};Host=127.0.0.1;Port=" + std::to_string(environment.port) +
                                  ";AuthMech=0;ThriftTransport=0;UseNativeQuery=0");
    session->Run("CREATE TABLE #t (s STRING)");
    session->Run("INSERT INTO #t SELECT s FROM " + source);
    return session;
}

// SQLite's session over "t" of the same rows in a database file, filled in
// one transaction.
std::unique_ptr<Session> SqliteSession(const Values& in_values)
{
    const std::string database = Environment::Get().files / ("t" + std::to_string(in_values.m_rows) + ".db");
    auto session = std::make_unique<Session>("DRIVER={SQLite3};Database=" + database);
    session->Run("CREATE TABLE t (s TEXT)");
    SQLSetConnectAttr(session->connection, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0);
    for (uint64_t row = 0; row < in_values.m_rows; row += ROWS_PER_INSERT)
    {
        session->Run(in_values.InsertOf("t", row));
    }
    Check(SQLEndTran(SQL_HANDLE_DBC, session->connection, SQL_COMMIT), SQL_HANDLE_DBC, session->connection, "commit");
    SQLSetConnectAttr(session->connection, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
    return session;
}

// One size's sessions, made on the first benchmark of that size that runs.
struct Tables
{
    explicit Tables(const Values& in_values)
        : m_values(in_values), m_product(ProductSession(in_values)), m_sqlite(SqliteSession(in_values))
    {
    }

    static Tables& Of(uint64_t in_rows)
    {
        static std::map<uint64_t, std::unique_ptr<Tables>> tables;
        std::unique_ptr<Tables>& entry = tables[in_rows];
        if (!entry)
        {
            entry = std::make_unique<Tables>(Values{in_rows, in_rows / 10});
        }
        return *entry;
    }

    Values m_values;
    std::unique_ptr<Session> m_product;
    std::unique_ptr<Session> m_sqlite;
};

struct Query
{
    const char* m_label;
    // The text with "%s" for the table.
    const char* m_sql;
    bool m_isGrouped;
    bool m_isDistinct;
};

// The plain scan shows what reading the rows alone costs beside the rest.
const Query QUERIES[] = {{"Scan", "SELECT s FROM %s", false, false},
                         {"GroupBy", "SELECT s, COUNT(*) FROM %s GROUP BY s", true, true},
                         {"Distinct", "SELECT DISTINCT s FROM %s", false, true},
                         {"OrderBy", "SELECT s FROM %s ORDER BY s", false, false}};

// The server could run the statements over "#t" whole; the driver's own
// system table beside it (one row) keeps them in the driver's engine, which
// reads the rows of "#t" from the server and groups, de-duplicates or sorts
// them itself, as it does wherever it cannot hand a statement on.
const char ENGINE_TABLES[] = "#t, SPARK.spark_system.spark_system e WHERE e.envkey = 'sys.env.server.version'";

std::string TextOf(const Query& in_query, const std::string& in_from)
{
    std::string text(in_query.m_sql);
    text.replace(text.find("%s"), 2, in_from);
    return text;
}

// Executes the statement and fetches every row, its text (and its count)
// bound; the rows, or -1 when a grouped count is wrong.
int64_t ExecuteAndFetch(Session& io_session, const std::string& in_text, const Query& in_query, uint64_t in_copies)
{
    SQLHSTMT statement = io_session.statement;
    std::vector<SQLCHAR> cells(ROWSET * CELL_BYTES);
    std::vector<SQLLEN> cellLengths(ROWSET);
    std::vector<SQLBIGINT> counts(ROWSET);
    std::vector<SQLLEN> countLengths(ROWSET);
    SQLULEN fetched = 0;
    SQLSetStmtAttr(statement, SQL_ATTR_ROW_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQL_BIND_BY_COLUMN), 0);
    SQLSetStmtAttr(statement, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(ROWSET), 0);
    SQLSetStmtAttr(statement, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0);
    Check(SQLExecDirect(statement, Text(in_text), SQL_NTS), SQL_HANDLE_STMT, statement, in_text.c_str());
    Check(SQLBindCol(statement, 1, SQL_C_CHAR, cells.data(), CELL_BYTES, cellLengths.data()), SQL_HANDLE_STMT,
          statement, "SQLBindCol");
    if (in_query.m_isGrouped)
    {
        Check(SQLBindCol(statement, 2, SQL_C_SBIGINT, counts.data(), 0, countLengths.data()), SQL_HANDLE_STMT,
              statement, "SQLBindCol");
    }
    int64_t rows = 0;
    bool isRight = true;
    for (SQLRETURN result = SQLFetch(statement); SQL_NO_DATA != result; result = SQLFetch(statement))
    {
        Check(result, SQL_HANDLE_STMT, statement, "SQLFetch");
        for (SQLULEN row = 0; row < fetched; ++row)
        {
            isRight = isRight && (VALUE_LENGTH == cellLengths[row]) &&
                      (!in_query.m_isGrouped || static_cast<SQLBIGINT>(in_copies) == counts[row]);
        }
        rows += static_cast<int64_t>(fetched);
    }
    SQLFreeStmt(statement, SQL_UNBIND);
    SQLFreeStmt(statement, SQL_CLOSE);
    return isRight ? rows : -1;
}

void RunQuery(benchmark::State& state, uint64_t in_rows, const Query& in_query, bool in_isProduct)
{
    Tables& tables = Tables::Of(in_rows);
    Session& session = in_isProduct ? *tables.m_product : *tables.m_sqlite;
    const std::string text = TextOf(in_query, in_isProduct ? ENGINE_TABLES : "t");
    const uint64_t expected = in_query.m_isDistinct ? tables.m_values.m_distinct : tables.m_values.m_rows;
    const uint64_t copies = tables.m_values.m_rows / tables.m_values.m_distinct;
    const uint64_t writtenBefore = FileBytesWritten();
    for (auto _ : state)
    {
        if (static_cast<int64_t>(expected) != ExecuteAndFetch(session, text, in_query, copies))
        {
            state.SkipWithError("the query gave other rows than the table holds");
            break;
        }
    }
    state.counters["rows"] = static_cast<double>(expected);
    state.counters["fileBytes"] =
        benchmark::Counter(static_cast<double>(FileBytesWritten() - writtenBefore), benchmark::Counter::kAvgIterations);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * in_rows));
}

const bool g_registered = [] {
    for (const uint64_t rows : {uint64_t(1000000), uint64_t(10000000)})
    {
        for (const Query& query : QUERIES)
        {
            const auto both = FerrowBench::RegisterWithReference(
                std::string("TempTableText/String20/") + std::to_string(rows) + "/" + query.m_label,
                [rows, &query](benchmark::State& state) { RunQuery(state, rows, query, true); }, "SQLite ODBC driver",
                [rows, &query](benchmark::State& state) { RunQuery(state, rows, query, false); });
            for (benchmark::internal::Benchmark* benchmark : {both.first, both.second})
            {
                benchmark->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1000000 == rows ? 3 : 1);
            }
        }
    }
    return true;
}();

} // namespace
