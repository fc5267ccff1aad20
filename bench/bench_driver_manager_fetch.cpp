// The whole road of a fetched row as an application takes it: a program
// linked with unixODBC loads the built test driver library from a temporary
// odbcinst.ini, runs "SELECT * FROM numbers" over the sample table (1000 rows
// of INTEGER and VARCHAR(16), SampleData=1) with both columns bound and reads
// every row with SQLFetch. The test driver's rows are shared, so its result
// allocates nothing per row: what a row costs is the driver manager's and
// the ODBC layer's.
//
// Reference: the same loop in the same run through Debian's SQLite ODBC
// driver (libsqliteodbc) over the same 1000 rows in a temporary database
// file, a real SQL engine stepping under each fetch. Both are measured
// interleaved in short repetitions, so that a change in the machine's speed
// moves both figures alike; each reports the median of its repetitions.
//
// Measured at rowset 1, and at rowset 100 with column-wise binding; and row
// by row as generic clients read (nothing bound: SQLNumResultCols and
// SQLDescribeCol of each column after the execution, then SQLFetch and
// SQLGetData of every cell), whose target is the main a change started from
// (scripts/bench-compare.sh), beside the same reference. One
// iteration is one execution read to its end; the throughput is rows per
// second and "time_per_row" the time of one row.
// Targets: rowset 1 at least 3 times the reference's rows per second (at most
// a third of its time per row); rowset 100 at most 100 ns per row (10 M/s).
#include <benchmark/benchmark.h>
#include <sql.h>
#include <sqlext.h>

#include "bench_reference.h"
#include "driver_manager_setup.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include <stdlib.h>

namespace {

constexpr int ROWS = 1000;
// 1 + 2 + ... + 1000: every row was read.
constexpr int64_t SUM_OF_N = 500500;
constexpr SQLLEN LABEL_BYTES = 17;
const char* const QUERY = "SELECT * FROM numbers";
// The same rows as the test driver's sample table: n from 1 to 1000, the
// label "row <n>".
const char* const CREATE_TABLE = "CREATE TABLE numbers (n INTEGER NOT NULL, label VARCHAR(16))";
const char* const FILL_TABLE = "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 1000) "
                               "INSERT INTO numbers SELECT x, 'row ' || x FROM c";

SQLCHAR* Text(const char* in_text)
{
    return reinterpret_cast<SQLCHAR*>(const_cast<char*>(in_text));
}

std::string StateOf(SQLSMALLINT in_type, SQLHANDLE in_handle)
{
    SQLCHAR state[6] = {0};
    SQLINTEGER native = 0;
    SQLCHAR message[512] = {0};
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(SQLGetDiagRec(in_type, in_handle, 1, state, &native, message, sizeof(message), &length)))
    {
        return "no diagnostic";
    }
    return std::string(reinterpret_cast<const char*>(state)) + " " + reinterpret_cast<const char*>(message);
}


DriverManagerSetup& Setup()
{
    static DriverManagerSetup setup("/tmp/ferrow-bench-");
    return setup;
}

// A connection to a data source with one statement; Error() says what
// failed, empty when nothing did.
class Session
{
public:
    explicit Session(const char* in_dataSource)
    {
        if (SQL_NULL_HENV == Setup().Environment())
        {
            m_error = "no ODBC environment";
            return;
        }
        SQLAllocHandle(SQL_HANDLE_DBC, Setup().Environment(), &m_connection);
        if (!SQL_SUCCEEDED(SQLConnect(m_connection, Text(in_dataSource), SQL_NTS, nullptr, 0, nullptr, 0)))
        {
            m_error = std::string("connect to ") + in_dataSource + ": " + StateOf(SQL_HANDLE_DBC, m_connection);
            SQLFreeHandle(SQL_HANDLE_DBC, m_connection);
            m_connection = SQL_NULL_HDBC;
            return;
        }
        SQLAllocHandle(SQL_HANDLE_STMT, m_connection, &m_statement);
    }

    ~Session()
    {
        if (SQL_NULL_HDBC == m_connection)
        {
            return;
        }
        SQLFreeHandle(SQL_HANDLE_STMT, m_statement);
        SQLDisconnect(m_connection);
        SQLFreeHandle(SQL_HANDLE_DBC, m_connection);
    }

    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Runs a statement that returns no rows; false with Error() set when it
    // fails.
    bool Run(const char* in_text)
    {
        if (!m_error.empty())
        {
            return false;
        }
        if (!SQL_SUCCEEDED(SQLExecDirect(m_statement, Text(in_text), SQL_NTS)))
        {
            m_error = std::string(in_text) + ": " + StateOf(SQL_HANDLE_STMT, m_statement);
            return false;
        }
        SQLFreeStmt(m_statement, SQL_CLOSE);
        return true;
    }

    SQLHSTMT Statement() const { return m_statement; }
    const std::string& Error() const { return m_error; }
    void Fail(const std::string& in_error) { m_error = in_error + ": " + StateOf(SQL_HANDLE_STMT, m_statement); }

private:
    SQLHDBC m_connection = SQL_NULL_HDBC;
    SQLHSTMT m_statement = SQL_NULL_HSTMT;
    std::string m_error;
};

// The SQLite database holds the sample table's rows, made once per run.
const std::string& SQLiteTableError()
{
    static const std::string error = [] {
        Session session("SQLiteDSN");
        if (session.Run(CREATE_TABLE))
        {
            session.Run(FILL_TABLE);
        }
        return session.Error();
    }();
    return error;
}

// Both columns bound column-wise to arrays of one rowset.
class BoundColumns
{
public:
    BoundColumns(Session& io_session, SQLULEN in_rowsetSize)
        : m_rowsetSize(in_rowsetSize),
          m_numbers(in_rowsetSize),
          m_labels(in_rowsetSize * LABEL_BYTES),
          m_numberLengths(in_rowsetSize),
          m_labelLengths(in_rowsetSize)
    {
        SQLHSTMT statement = io_session.Statement();
        const bool bound =
            SQL_SUCCEEDED(SQLSetStmtAttr(statement, SQL_ATTR_ROW_BIND_TYPE,
                                         reinterpret_cast<SQLPOINTER>(SQL_BIND_BY_COLUMN), 0)) &&
            SQL_SUCCEEDED(SQLSetStmtAttr(statement, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(in_rowsetSize),
                                         0)) &&
            SQL_SUCCEEDED(SQLSetStmtAttr(statement, SQL_ATTR_ROWS_FETCHED_PTR, &m_fetched, 0)) &&
            SQL_SUCCEEDED(SQLBindCol(statement, 1, SQL_C_SLONG, m_numbers.data(), 0, m_numberLengths.data())) &&
            SQL_SUCCEEDED(SQLBindCol(statement, 2, SQL_C_CHAR, m_labels.data(), LABEL_BYTES, m_labelLengths.data()));
        if (!bound)
        {
            io_session.Fail("binding");
        }
    }

    // The sum of n over the rows of the last fetch.
    int64_t SumOfFetched() const
    {
        int64_t sum = 0;
        for (SQLULEN row = 0; row < m_fetched; ++row)
        {
            sum += m_numbers[row];
        }
        return sum;
    }

    SQLULEN Fetched() const { return m_fetched; }

private:
    const SQLULEN m_rowsetSize;
    std::vector<SQLINTEGER> m_numbers;
    std::vector<SQLCHAR> m_labels;
    std::vector<SQLLEN> m_numberLengths;
    std::vector<SQLLEN> m_labelLengths;
    SQLULEN m_fetched = 0;
};

// One execution read to its end; the sum of n over its rows, -1 when a call
// failed.
int64_t ReadTable(Session& io_session, const BoundColumns& in_columns)
{
    SQLHSTMT statement = io_session.Statement();
    if (!SQL_SUCCEEDED(SQLExecDirect(statement, Text(QUERY), SQL_NTS)))
    {
        io_session.Fail(QUERY);
        return -1;
    }
    int64_t sum = 0;
    SQLRETURN fetched = SQL_SUCCESS;
    while (SQL_SUCCESS == (fetched = SQLFetch(statement)))
    {
        sum += in_columns.SumOfFetched();
    }
    if (SQL_NO_DATA != fetched)
    {
        io_session.Fail("SQLFetch");
        return -1;
    }
    SQLFreeStmt(statement, SQL_CLOSE);
    return sum;
}

// The same execution read as generic clients read it, nothing bound: the
// columns described, then each row fetched and each cell got.
int64_t ReadTableRowByRow(Session& io_session)
{
    SQLHSTMT statement = io_session.Statement();
    if (!SQL_SUCCEEDED(SQLExecDirect(statement, Text(QUERY), SQL_NTS)))
    {
        io_session.Fail(QUERY);
        return -1;
    }
    SQLSMALLINT columns = 0;
    if (!SQL_SUCCEEDED(SQLNumResultCols(statement, &columns)) || 2 != columns)
    {
        io_session.Fail("SQLNumResultCols");
        return -1;
    }
    for (SQLUSMALLINT column = 1; column <= columns; ++column)
    {
        SQLCHAR name[64];
        SQLSMALLINT nameLength = 0;
        SQLSMALLINT type = 0;
        SQLULEN size = 0;
        SQLSMALLINT digits = 0;
        SQLSMALLINT nullable = 0;
        if (!SQL_SUCCEEDED(SQLDescribeCol(statement, column, name, sizeof(name), &nameLength, &type, &size, &digits,
                                          &nullable)))
        {
            io_session.Fail("SQLDescribeCol");
            return -1;
        }
    }
    int64_t sum = 0;
    SQLRETURN fetched = SQL_SUCCESS;
    while (SQL_SUCCESS == (fetched = SQLFetch(statement)))
    {
        SQLINTEGER number = 0;
        SQLCHAR label[LABEL_BYTES];
        SQLLEN numberLength = 0;
        SQLLEN labelLength = 0;
        if (!SQL_SUCCEEDED(SQLGetData(statement, 1, SQL_C_SLONG, &number, 0, &numberLength)) ||
            !SQL_SUCCEEDED(SQLGetData(statement, 2, SQL_C_CHAR, label, sizeof(label), &labelLength)))
        {
            io_session.Fail("SQLGetData");
            return -1;
        }
        sum += number;
    }
    if (SQL_NO_DATA != fetched)
    {
        io_session.Fail("SQLFetch");
        return -1;
    }
    SQLFreeStmt(statement, SQL_CLOSE);
    return sum;
}

void RowByRowLoop(benchmark::State& io_state, const char* in_dataSource)
{
    Session session(in_dataSource);
    if (!session.Error().empty())
    {
        io_state.SkipWithError(session.Error().c_str());
        return;
    }
    for (auto _ : io_state)
    {
        if (SUM_OF_N != ReadTableRowByRow(session))
        {
            io_state.SkipWithError(session.Error().empty() ? "rows missing" : session.Error().c_str());
            return;
        }
    }
    const double rows = static_cast<double>(io_state.iterations()) * ROWS;
    io_state.SetItemsProcessed(static_cast<int64_t>(rows));
    io_state.counters["time_per_row"] = benchmark::Counter(rows, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void FetchLoop(benchmark::State& io_state, const char* in_dataSource)
{
    Session session(in_dataSource);
    BoundColumns columns(session, static_cast<SQLULEN>(io_state.range(0)));
    if (!session.Error().empty())
    {
        io_state.SkipWithError(session.Error().c_str());
        return;
    }
    for (auto _ : io_state)
    {
        if (SUM_OF_N != ReadTable(session, columns))
        {
            io_state.SkipWithError(session.Error().empty() ? "rows missing" : session.Error().c_str());
            return;
        }
    }
    const double rows = static_cast<double>(io_state.iterations()) * ROWS;
    io_state.SetItemsProcessed(static_cast<int64_t>(rows));
    io_state.counters["time_per_row"] = benchmark::Counter(rows, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void ThroughTheTestDriver(benchmark::State& io_state)
{
    FetchLoop(io_state, "SampleDSN");
}

// Whether the SQLite reference can run; else the benchmark says why.
bool SQLiteIsReady(benchmark::State& io_state)
{
    if (0 == *FERROW_SQLITE_ODBC_DRIVER)
    {
        io_state.SkipWithError("the SQLite ODBC driver (libsqliteodbc) is not installed");
        return false;
    }
    if (!SQLiteTableError().empty())
    {
        io_state.SkipWithError(SQLiteTableError().c_str());
        return false;
    }
    return true;
}

void ThroughSQLite(benchmark::State& io_state)
{
    if (SQLiteIsReady(io_state))
    {
        FetchLoop(io_state, "SQLiteDSN");
    }
}

void RowByRowThroughTheTestDriver(benchmark::State& io_state)
{
    RowByRowLoop(io_state, "SampleDSN");
}

void RowByRowThroughSQLite(benchmark::State& io_state)
{
    if (SQLiteIsReady(io_state))
    {
        RowByRowLoop(io_state, "SQLiteDSN");
    }
}

// The two drivers' figures are compared only when measured under the same
// machine speed: each is measured in many short repetitions, the
// repetitions of all four run in an order shuffled by the program, and each
// reports the median of its repetitions (scripts/bench.sh compares medians).
constexpr int REPETITIONS = 25;
constexpr double REPETITION_SECONDS = 0.04;

const bool s_registered = [] {
    auto both = FerrowBench::RegisterWithReference("DriverManagerFetch/Rowset", ThroughTheTestDriver,
                                                   "SQLite ODBC driver", ThroughSQLite);
    for (benchmark::internal::Benchmark* benchmark : {both.first, both.second})
    {
        benchmark->Arg(1)->Arg(100)->MinTime(REPETITION_SECONDS)->Repetitions(REPETITIONS)->ReportAggregatesOnly(true);
    }
    auto rowByRow = FerrowBench::RegisterWithReference("DriverManagerFetch/RowByRow", RowByRowThroughTheTestDriver,
                                                       "SQLite ODBC driver", RowByRowThroughSQLite);
    for (benchmark::internal::Benchmark* benchmark : {rowByRow.first, rowByRow.second})
    {
        benchmark->MinTime(REPETITION_SECONDS)->Repetitions(REPETITIONS)->ReportAggregatesOnly(true);
    }
    return true;
}();

} // namespace

// Random interleaving is a run-wide switch of the benchmark library, so this
// program turns it on before the command line is read; an explicit
// --benchmark_enable_random_interleaving=false on the command line still wins.
int main(int argc, char** argv)
{
    std::vector<char*> arguments(argv, argv + argc);
    std::string interleaved = "--benchmark_enable_random_interleaving=true";
    // After the program's name, before the command line's own switches.
    arguments.insert(arguments.begin() + std::min(argc, 1), interleaved.data());
    int count = argc + 1;
    arguments.push_back(nullptr);
    benchmark::Initialize(&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data()))
    {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
