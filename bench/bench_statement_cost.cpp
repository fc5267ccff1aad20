// What one statement and one connection cost an application through unixODBC
// and the product library against the loopback test server, with the fetch
// heartbeat on (the default, as users run it):
// - one execution of a one-row query (SQLExecDirect, SQLFetch to the end,
//   SQLCloseCursor) beside the generated TCLIService client making the calls
//   such a statement needs on its own session (at the default profile's V10:
//   ExecuteStatement, GetResultSetMetadata, FetchResults until an empty page,
//   CloseOperation). Target: within 2x.
// - the one-row query on a table run synchronously (ForceSynchronousExec=1)
//   on the native road and on the default road after its first run there,
//   each beside the generated client sending the same text. Target: at most
//   the generated client's time; both make ExecuteStatement,
//   GetResultSetMetadata, two FetchResults and CloseOperation. The client
//   instructions of the same statements, beside the generated client's, are
//   counted by bench/statement_cost_callgrind.sh (this program under
//   callgrind). Target: within 2x on both roads. The script counts the
//   asynchronous roads too, beside the generated client running the
//   statement asynchronously (runAsync, then its status polls); their target
//   is the held statement's below.
// - a batch of 100 such statements after 10,000 ran on the connection beside
//   the same batch after 100: the cost of a statement must not grow with the
//   statements before it. Target: within 1.1x.
// - the per-row fetch loop over a 1,000-row statement (execute, an INTEGER
//   and a VARCHAR bound, SQLFetch row by row) beside Debian's SQLite ODBC
//   driver over the same rows in the same run. Target: at most its time per
//   row.
// - connect and disconnect (SQLDriverConnect, SQLDisconnect) in client CPU,
//   beside the generated client opening and closing a session on a new
//   socket. Target: under 1 ms of CPU per cycle.
// - the server calls of a one-row statement on a table at the default
//   profile's protocol (V10), after its first run on the table: the default
//   road (translated, the table's columns kept by the connection) beside
//   the same text sent as written (UseNativeQuery=1), asynchronous as by
//   default and synchronous. Target: as many calls, GetColumns none
//   (ExecuteStatement, GetOperationStatus asynchronous, GetResultSetMetadata,
//   two FetchResults and CloseOperation against the test server: 6 and 5;
//   the columns read for every statement added four).
// - the server calls of a connect and disconnect, on the default profile
//   (V10) and the extension profile. Target: no call whose answer an
//   earlier one of the connect gave: at V10 OpenSession, GetInfo for the
//   server's name and for its version, the settings read once (`set -v`:
//   ExecuteStatement, GetResultSetMetadata, two FetchResults,
//   CloseOperation) and CloseSession, 9; with the extensions OpenSession
//   gives all of it, 2.
// - a one-row query the server keeps running 5, 50 and 500 ms (the test
//   server's --hold-running), asynchronous as by default beside the same
//   statement run synchronously, whose reply comes as the server finishes,
//   on the default profile (V10) and the extension profile: the time past
//   the hold is what the status polls cost. Target: within 10% of the hold
//   or 2 ms.
#include <TestServer/HS2Server.h>

#include "TempDirectory.h"
#include "bench_odbc_check.h"
#include "bench_plain_client.h"
#include "bench_product_connection.h"
#include "bench_reference.h"
#include "bench_server_process.h"

#include <sql.h>
#include <sqlext.h>
#include <valgrind/callgrind.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <stdexcept>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace cli = apache::hive::service::cli::thrift;

using FerrowBench::Check;
using FerrowBench::PlainClient;

const char ONE_ROW[] = "SELECT 1";
const char ONE_ROW_ON_TABLE[] = "SELECT n, label FROM numbers WHERE n = 1";
constexpr int CALL_COUNTED_STATEMENTS = 100;
constexpr int CALL_COUNTED_CONNECTS = 20;
const char THOUSAND_ROWS[] = "SELECT n, label FROM numbers";
constexpr int ROWS = 1000;
// 1 + 2 + ... + 1000: every row was read.
constexpr int64_t SUM_OF_N = 500500;
constexpr SQLLEN LABEL_BYTES = 17;
constexpr int BATCH = 100;
constexpr int WARM_UP_STATEMENTS = 10;
constexpr int CALLGRIND_STATEMENTS = 200;

SQLCHAR* Text(const char* in_text)
{
    return reinterpret_cast<SQLCHAR*>(const_cast<char*>(in_text));
}

constexpr const char* FILL = "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 1000) "
                             "INSERT INTO numbers SELECT x, 'row ' || x FROM c";

// The 1,000-row table on the server at in_port, and the configuration of
// both drivers in in_files.
void PrepareRun(int in_port, const FerrowTest::TempDirectory& in_files)
{
    PlainClient plain(in_port);
    plain.Run("CREATE TABLE numbers (n INT, label VARCHAR(16))");
    plain.Run(FILL);
    FerrowBench::UseProductConfiguration(in_files);
    if (0 != *FERROW_SQLITE_ODBC_DRIVER)
    {
        std::ofstream(in_files / "odbcinst.ini", std::ios::app)
            << "\n[SQLite3]\nDriver=" FERROW_SQLITE_ODBC_DRIVER "\n";
    }
}

std::string DefaultRoadSettings(int in_port)
{
    return "Host=127.0.0.1;Port=" + std::to_string(in_port) + ";AuthMech=0;ThriftTransport=0";
}

std::string NativeSettings(int in_port)
{
    return DefaultRoadSettings(in_port) + ";UseNativeQuery=1";
}

// The statement's reply comes when the server has finished it, as the
// generated client's does: no status polls.
const char SYNCHRONOUS[] = ";ForceSynchronousExec=1";

// The test server with the 1,000-row table, the SQLite database with the same
// rows, and the configuration of both drivers, once per run.
struct Fixture
{
    Fixture() : port(server.Start()), files("ferrow-bench-statement-") { PrepareRun(port, files); }

    static Fixture& Get()
    {
        static Fixture fixture;
        return fixture;
    }

    std::string ProductSettings() const { return NativeSettings(port); }

    std::string DefaultRoadSettings() const { return ::DefaultRoadSettings(port); }

    FerrowTestServer::HS2Server server;
    int port;
    FerrowTest::TempDirectory files;
};

// SQLExecDirect, SQLFetch to the end, SQLCloseCursor; the rows read.
int64_t RunOneRowStatement(SQLHSTMT in_statement, const char* in_text = ONE_ROW)
{
    Check(SQLExecDirect(in_statement, Text(in_text), SQL_NTS), SQL_HANDLE_STMT, in_statement, "SQLExecDirect");
    int64_t rows = 0;
    SQLRETURN fetched = SQL_SUCCESS;
    while (SQL_SUCCESS == (fetched = SQLFetch(in_statement)))
    {
        ++rows;
    }
    Check(SQL_NO_DATA == fetched ? SQL_SUCCESS : fetched, SQL_HANDLE_STMT, in_statement, "SQLFetch");
    SQLCloseCursor(in_statement);
    return rows;
}

void OneRowThroughUnixOdbc(benchmark::State& state)
{
    FerrowBench::ProductConnection application(Fixture::Get().ProductSettings());
    for (auto _ : state)
    {
        if (1 != RunOneRowStatement(application.statement))
        {
            state.SkipWithError("the row is missing");
            return;
        }
    }
}

// The rows of a page, counted in its first column (an INT in every query
// here).
size_t RowsOf(const cli::TRowSet& in_page)
{
    return in_page.columns.empty() ? 0 : in_page.columns[0].i32Val.values.size();
}

bool HasFinished(const cli::TSparkDirectResults& in_direct)
{
    return in_direct.__isset.operationStatus &&
           cli::TOperationState::FINISHED_STATE == in_direct.operationStatus.operationState;
}

// GetOperationStatus until the operation has finished; std::runtime_error
// when it ends any other way.
void WaitUntilFinished(PlainClient& io_plain, const cli::TOperationHandle& in_operation)
{
    cli::TGetOperationStatusReq request;
    request.operationHandle = in_operation;
    for (;;)
    {
        cli::TGetOperationStatusResp status;
        io_plain.client.GetOperationStatus(status, request);
        switch (status.operationState)
        {
        case cli::TOperationState::FINISHED_STATE:
            return;
        case cli::TOperationState::INITIALIZED_STATE:
        case cli::TOperationState::PENDING_STATE:
        case cli::TOperationState::RUNNING_STATE:
            break;
        default:
            throw std::runtime_error("the statement did not finish: " + status.errorMessage);
        }
    }
}

// What an application that describes the result and reads it to its end
// needs of the server, made by the generated client alone: ExecuteStatement
// asking for direct results; GetResultSetMetadata for the columns'
// descriptions unless they came with it; FetchResults until the end;
// CloseOperation unless the server closed it. A server that answers direct
// results says hasMoreRows as it is; one at V10 (Spark 3.5, the test
// server's default profile) drops the request for them and says
// hasMoreRows=false on every page, so there only an empty page marks the
// end: the client makes the same five calls the driver does. Run
// asynchronously (runAsync), the statement needs GetOperationStatus until
// it has finished, unless its direct results say it has; what came with an
// unfinished one is left. The rows read.
size_t RunOneRowThroughTheGeneratedClient(PlainClient& io_plain, const char* in_text = ONE_ROW,
                                          bool in_isAsynchronous = false)
{
    cli::TExecuteStatementReq request;
    request.sessionHandle = io_plain.session;
    request.statement = in_text;
    request.__set_getDirectResults(cli::TSparkGetDirectResults());
    request.getDirectResults.maxRows = 10000;
    if (in_isAsynchronous)
    {
        request.__set_runAsync(true);
    }
    cli::TExecuteStatementResp reply;
    io_plain.client.ExecuteStatement(reply, request);
    if (in_isAsynchronous && !HasFinished(reply.directResults))
    {
        WaitUntilFinished(io_plain, reply.operationHandle);
        reply.directResults = cli::TSparkDirectResults();
    }
    const cli::TSparkDirectResults& direct = reply.directResults;
    if (!direct.__isset.resultSetMetadata)
    {
        cli::TGetResultSetMetadataReq describe;
        describe.operationHandle = reply.operationHandle;
        cli::TGetResultSetMetadataResp columns;
        io_plain.client.GetResultSetMetadata(columns, describe);
    }
    const bool saysHasMoreRows = reply.__isset.directResults;
    size_t rows = 0;
    bool more = true;
    if (direct.__isset.resultSet)
    {
        rows = RowsOf(direct.resultSet.results);
        more = direct.resultSet.hasMoreRows;
    }
    while (more)
    {
        cli::TFetchResultsReq fetch;
        fetch.operationHandle = reply.operationHandle;
        fetch.orientation = cli::TFetchOrientation::FETCH_NEXT;
        fetch.maxRows = 10000;
        cli::TFetchResultsResp page;
        io_plain.client.FetchResults(page, fetch);
        const size_t read = RowsOf(page.results);
        rows += read;
        more = saysHasMoreRows ? page.hasMoreRows : 0 != read;
    }
    if (!direct.__isset.closeOperation)
    {
        io_plain.Close(reply.operationHandle);
    }
    return rows;
}

void OneRowThroughTheGeneratedClient(benchmark::State& state)
{
    PlainClient plain(Fixture::Get().port);
    for (auto _ : state)
    {
        if (1 != RunOneRowThroughTheGeneratedClient(plain))
        {
            state.SkipWithError("the row is missing");
            return;
        }
    }
}

// The server calls of each execution of the one-row statement on the table
// after its first, averaged; timed too.
void ServerCallsPerStatement(benchmark::State& state, bool in_isNative, bool in_isSynchronous)
{
    Fixture& fixture = Fixture::Get();
    const std::string settings = in_isNative ? fixture.ProductSettings() : fixture.DefaultRoadSettings();
    FerrowBench::ProductConnection application(settings + (in_isSynchronous ? SYNCHRONOUS : ""));
    // The first run on the table reads its columns.
    RunOneRowStatement(application.statement, ONE_ROW_ON_TABLE);
    size_t calls = 0;
    size_t columnReads = 0;
    for (auto _ : state)
    {
        const size_t before = fixture.server.Calls().size();
        if (1 != RunOneRowStatement(application.statement, ONE_ROW_ON_TABLE))
        {
            state.SkipWithError("the row is missing");
            return;
        }
        state.PauseTiming();
        const std::vector<FerrowTestServer::CallRecord> served = fixture.server.Calls();
        calls += served.size() - before;
        for (size_t index = before; index < served.size(); ++index)
        {
            columnReads += "GetColumns" == served[index].call ? 1 : 0;
        }
        state.ResumeTiming();
    }
    const double statements = static_cast<double>(state.iterations());
    state.counters["server_calls_per_statement"] = static_cast<double>(calls) / statements;
    state.counters["GetColumns_per_statement"] = static_cast<double>(columnReads) / statements;
}

// A test server that keeps every statement running in_holdMs after its
// work, on the profile named, one per hold and profile for the run.
FerrowTestServer::HS2Server& HoldingServer(int64_t in_holdMs, const std::string& in_profile)
{
    static std::map<std::pair<int64_t, std::string>, std::unique_ptr<FerrowTestServer::HS2Server>> servers;
    std::unique_ptr<FerrowTestServer::HS2Server>& server = servers[{in_holdMs, in_profile}];
    if (!server)
    {
        FerrowTestServer::ServerOptions options;
        options.holdRunningMs = in_holdMs;
        options.profile = FerrowTestServer::ProfileNamed(in_profile);
        server = std::make_unique<FerrowTestServer::HS2Server>(options);
        server->Start();
    }
    return *server;
}

int HoldingServerPort(int64_t in_holdMs, const std::string& in_profile)
{
    return HoldingServer(in_holdMs, in_profile).Port();
}

// The one-row query on a server that holds it in_holdMs, asynchronous or
// not; the milliseconds each statement took past the hold, on average.
void HeldStatement(benchmark::State& state, const std::string& in_profile, bool in_isSynchronous)
{
    Fixture::Get(); // the driver's configuration
    const int64_t holdMs = state.range(0);
    const std::string settings = "Host=127.0.0.1;Port=" + std::to_string(HoldingServerPort(holdMs, in_profile)) +
                                 ";AuthMech=0;ThriftTransport=0;UseNativeQuery=1" +
                                 (in_isSynchronous ? ";ForceSynchronousExec=1" : "");
    FerrowBench::ProductConnection application(settings);
    double pastHoldMs = 0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        if (1 != RunOneRowStatement(application.statement))
        {
            state.SkipWithError("the row is missing");
            return;
        }
        pastHoldMs +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() - holdMs;
    }
    state.counters["ms_past_the_hold"] = pastHoldMs / static_cast<double>(state.iterations());
}

// A batch of BATCH one-row statements, the last of them the in_last-th on
// its connection; the time is per statement.
void StatementAfterOthers(benchmark::State& state, int64_t in_last)
{
    FerrowBench::ProductConnection application(Fixture::Get().ProductSettings());
    const int64_t before = in_last - BATCH;
    for (auto _ : state)
    {
        state.PauseTiming();
        for (int64_t s = 0; s < before; ++s)
        {
            RunOneRowStatement(application.statement);
        }
        state.ResumeTiming();
        for (int s = 0; s < BATCH; ++s)
        {
            RunOneRowStatement(application.statement);
        }
    }
    state.counters["time_per_statement"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * BATCH, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The 1,000 rows with both columns bound, read row by row; the sum of n, -1
// when a call failed.
int64_t FetchRowByRow(SQLHSTMT in_statement)
{
    SQLINTEGER number = 0;
    SQLCHAR label[LABEL_BYTES] = {};
    SQLLEN numberLength = 0;
    SQLLEN labelLength = 0;
    if (!SQL_SUCCEEDED(SQLExecDirect(in_statement, Text(THOUSAND_ROWS), SQL_NTS)) ||
        !SQL_SUCCEEDED(SQLBindCol(in_statement, 1, SQL_C_SLONG, &number, 0, &numberLength)) ||
        !SQL_SUCCEEDED(SQLBindCol(in_statement, 2, SQL_C_CHAR, label, LABEL_BYTES, &labelLength)))
    {
        return -1;
    }
    int64_t sum = 0;
    SQLRETURN fetched = SQL_SUCCESS;
    while (SQL_SUCCESS == (fetched = SQLFetch(in_statement)))
    {
        sum += number + (labelLength > 0 ? 0 : 1000000);
    }
    SQLFreeStmt(in_statement, SQL_CLOSE);
    SQLFreeStmt(in_statement, SQL_UNBIND);
    return SQL_NO_DATA == fetched ? sum : -1;
}

void FetchLoop(benchmark::State& state, SQLHSTMT in_statement)
{
    for (auto _ : state)
    {
        if (SUM_OF_N != FetchRowByRow(in_statement))
        {
            state.SkipWithError("rows missing or a call failed");
            return;
        }
    }
    const double rows = static_cast<double>(state.iterations()) * ROWS;
    state.SetItemsProcessed(static_cast<int64_t>(rows));
    state.counters["time_per_row"] =
        benchmark::Counter(rows, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void FetchLoopThroughTheProduct(benchmark::State& state)
{
    FerrowBench::ProductConnection application(Fixture::Get().ProductSettings());
    FetchLoop(state, application.statement);
}

void FetchLoopThroughSQLite(benchmark::State& state)
{
    if (0 == *FERROW_SQLITE_ODBC_DRIVER)
    {
        state.SkipWithError("the SQLite ODBC driver (libsqliteodbc) is not installed");
        return;
    }
    Fixture& fixture = Fixture::Get();
    const std::string database = fixture.files / "numbers.db";
    SQLHENV environment = SQL_NULL_HENV;
    SQLHDBC connection = SQL_NULL_HDBC;
    SQLHSTMT statement = SQL_NULL_HSTMT;
    Check(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment), SQL_HANDLE_ENV, environment, "env");
    SQLSetEnvAttr(environment, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    Check(SQLAllocHandle(SQL_HANDLE_DBC, environment, &connection), SQL_HANDLE_ENV, environment, "dbc");
    const std::string text = "DRIVER={SQLite3};Database=" + database;
    Check(SQLDriverConnect(connection, nullptr, Text(text.c_str()), SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT),
          SQL_HANDLE_DBC, connection, "SQLDriverConnect");
    Check(SQLAllocHandle(SQL_HANDLE_STMT, connection, &statement), SQL_HANDLE_DBC, connection, "stmt");
    SQLExecDirect(statement, Text("DROP TABLE IF EXISTS numbers"), SQL_NTS);
    SQLExecDirect(statement, Text("CREATE TABLE numbers (n INTEGER, label VARCHAR(16))"), SQL_NTS);
    Check(SQLExecDirect(statement, Text(FILL), SQL_NTS), SQL_HANDLE_STMT, statement, "fill");
    SQLFreeStmt(statement, SQL_CLOSE);
    FetchLoop(state, statement);
    SQLFreeHandle(SQL_HANDLE_STMT, statement);
    SQLDisconnect(connection);
    SQLFreeHandle(SQL_HANDLE_DBC, connection);
    SQLFreeHandle(SQL_HANDLE_ENV, environment);
}

// Client CPU: the benchmark's CPU time is this thread's, the server runs on
// its own threads.
// SQLAllocHandle, SQLDriverConnect, SQLDisconnect and SQLFreeHandle of one
// connection in in_environment.
void ConnectOnce(SQLHENV in_environment, const std::string& in_text)
{
    SQLHDBC connection = SQL_NULL_HDBC;
    Check(SQLAllocHandle(SQL_HANDLE_DBC, in_environment, &connection), SQL_HANDLE_ENV, in_environment, "dbc");
    Check(
        SQLDriverConnect(connection, nullptr, Text(in_text.c_str()), SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT),
        SQL_HANDLE_DBC, connection, "SQLDriverConnect");
    SQLDisconnect(connection);
    SQLFreeHandle(SQL_HANDLE_DBC, connection);
}

void ConnectAndDisconnect(benchmark::State& state)
{
    Fixture& fixture = Fixture::Get();
    SQLHENV environment = SQL_NULL_HENV;
    Check(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment), SQL_HANDLE_ENV, environment, "env");
    SQLSetEnvAttr(environment, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    const std::string text = "DRIVER={Ferrow Product};" + fixture.ProductSettings();
    for (auto _ : state)
    {
        ConnectOnce(environment, text);
    }
    SQLFreeHandle(SQL_HANDLE_ENV, environment);
}

// The server calls of a connect and disconnect on the profile named,
// averaged over the cycles after the first; timed too.
void ServerCallsPerConnect(benchmark::State& state, const std::string& in_profile)
{
    Fixture::Get(); // the driver's configuration
    const FerrowTestServer::HS2Server& server = HoldingServer(0, in_profile);
    const std::string text = "DRIVER={Ferrow Product};Host=127.0.0.1;Port=" + std::to_string(server.Port()) +
                             ";AuthMech=0;ThriftTransport=0";
    SQLHENV environment = SQL_NULL_HENV;
    Check(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment), SQL_HANDLE_ENV, environment, "env");
    SQLSetEnvAttr(environment, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    ConnectOnce(environment, text);
    const size_t before = server.Calls().size();
    for (auto _ : state)
    {
        ConnectOnce(environment, text);
    }
    state.counters["server_calls_per_connect"] =
        static_cast<double>(server.Calls().size() - before) / static_cast<double>(state.iterations());
    SQLFreeHandle(SQL_HANDLE_ENV, environment);
}

// OpenSession and CloseSession on a new socket.
void SessionThroughTheGeneratedClient(benchmark::State& state)
{
    const int port = Fixture::Get().port;
    for (auto _ : state)
    {
        PlainClient plain(port);
        cli::TCloseSessionReq request;
        request.sessionHandle = plain.session;
        cli::TCloseSessionResp reply;
        plain.client.CloseSession(reply, request);
    }
}

// The one-row statement on the table, run synchronously on the road given,
// after its first run there.
void OneRowOnTableSynchronous(benchmark::State& state, bool in_isNative)
{
    Fixture& fixture = Fixture::Get();
    FerrowBench::ProductConnection application(
        (in_isNative ? fixture.ProductSettings() : fixture.DefaultRoadSettings()) + SYNCHRONOUS);
    RunOneRowStatement(application.statement, ONE_ROW_ON_TABLE);
    for (auto _ : state)
    {
        if (1 != RunOneRowStatement(application.statement, ONE_ROW_ON_TABLE))
        {
            state.SkipWithError("the row is missing");
            return;
        }
    }
}

void OneRowOnTableThroughTheGeneratedClient(benchmark::State& state)
{
    PlainClient plain(Fixture::Get().port);
    for (auto _ : state)
    {
        if (1 != RunOneRowThroughTheGeneratedClient(plain, ONE_ROW_ON_TABLE))
        {
            state.SkipWithError("the row is missing");
            return;
        }
    }
}

// A dump's name: callgrind reads it when it writes the dump, after the call
// that names it, so it lives to the end of the run.
const char* LastingName(std::string in_name)
{
    static std::deque<std::string> names;
    names.push_back(std::move(in_name));
    return names.back().c_str();
}

// Under callgrind (bench/statement_cost_callgrind.sh): the instructions of
// CALLGRIND_STATEMENTS one-row statements on the table, on each road after
// its first runs and by the generated client, each in a dump of its own
// named after it, on the default profile (V10) and on the extension profile
// (direct results; dumps named with " (extensions)"). Every thread of this
// process counts; the servers run as child processes of their own,
// uncounted. Whether every statement read its row.
bool IsEveryRowReadUnderCallgrind(const std::vector<std::string>& in_serverOptions, const std::string& in_suffix)
{
    const FerrowBench::ServerProcess server(in_serverOptions);
    const FerrowTest::TempDirectory files("ferrow-bench-statement-");
    PrepareRun(server.Port(), files);
    const std::vector<std::pair<std::string, std::string>> roads = {
        {"native road synchronous", NativeSettings(server.Port()) + SYNCHRONOUS},
        {"default road synchronous", DefaultRoadSettings(server.Port()) + SYNCHRONOUS},
        {"native road asynchronous", NativeSettings(server.Port())},
        {"default road asynchronous", DefaultRoadSettings(server.Port())},
    };
    int64_t rows = 0;
    for (const auto& road : roads)
    {
        FerrowBench::ProductConnection application(road.second);
        for (int s = 0; s < WARM_UP_STATEMENTS; ++s)
        {
            RunOneRowStatement(application.statement, ONE_ROW_ON_TABLE);
        }
        CALLGRIND_ZERO_STATS;
        for (int s = 0; s < CALLGRIND_STATEMENTS; ++s)
        {
            rows += RunOneRowStatement(application.statement, ONE_ROW_ON_TABLE);
        }
        CALLGRIND_DUMP_STATS_AT(LastingName(road.first + in_suffix));
    }
    PlainClient plain(server.Port());
    for (const bool isAsynchronous : {false, true})
    {
        for (int s = 0; s < WARM_UP_STATEMENTS; ++s)
        {
            RunOneRowThroughTheGeneratedClient(plain, ONE_ROW_ON_TABLE, isAsynchronous);
        }
        CALLGRIND_ZERO_STATS;
        for (int s = 0; s < CALLGRIND_STATEMENTS; ++s)
        {
            rows += static_cast<int64_t>(RunOneRowThroughTheGeneratedClient(plain, ONE_ROW_ON_TABLE, isAsynchronous));
        }
        CALLGRIND_DUMP_STATS_AT(
            LastingName((isAsynchronous ? "generated client asynchronous" : "generated client") + in_suffix));
    }
    const int64_t expected = static_cast<int64_t>(roads.size() + 2) * CALLGRIND_STATEMENTS;
    return expected == rows;
}

int CountUnderCallgrind()
{
    const bool isDefaultRead = IsEveryRowReadUnderCallgrind({}, "");
    const bool isExtensionRead = IsEveryRowReadUnderCallgrind({"--profile", "spark-extensions"}, " (extensions)");
    std::printf("statements %d\n", CALLGRIND_STATEMENTS);
    return (isDefaultRead && isExtensionRead) ? 0 : 1;
}

const int registered = [] {
    auto oneRow = FerrowBench::RegisterWithReference("OneRowStatementHeartbeatOn", &OneRowThroughUnixOdbc,
                                                     "generated client, same calls", &OneRowThroughTheGeneratedClient);
    for (benchmark::internal::Benchmark* benchmark : {oneRow.first, oneRow.second})
    {
        benchmark->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
    }
    for (bool isNative : {true, false})
    {
        const std::string name = std::string("OneRowOnTableSynchronous/") + (isNative ? "native" : "default road");
        auto synchronous = FerrowBench::RegisterWithReference(
            name, [isNative](benchmark::State& state) { OneRowOnTableSynchronous(state, isNative); },
            "generated client, same text", &OneRowOnTableThroughTheGeneratedClient);
        for (benchmark::internal::Benchmark* benchmark : {synchronous.first, synchronous.second})
        {
            benchmark->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
        }
    }
    for (bool isSynchronous : {false, true})
    {
        const std::string name = std::string("ServerCallsPerStatementV10") + (isSynchronous ? "/synchronous" : "");
        auto calls = FerrowBench::RegisterWithReference(
            name, [isSynchronous](benchmark::State& state) { ServerCallsPerStatement(state, false, isSynchronous); },
            "the text as written",
            [isSynchronous](benchmark::State& state) { ServerCallsPerStatement(state, true, isSynchronous); });
        for (benchmark::internal::Benchmark* benchmark : {calls.first, calls.second})
        {
            benchmark->Iterations(CALL_COUNTED_STATEMENTS)->Unit(benchmark::kMicrosecond)->UseRealTime();
        }
    }
    for (const char* profile : {"spark", "spark-extensions"})
    {
        const std::string name = std::string("HeldStatementAsync/") + profile;
        auto held = FerrowBench::RegisterWithReference(
            name.c_str(), [profile](benchmark::State& state) { HeldStatement(state, profile, false); },
            "the same statement synchronous",
            [profile](benchmark::State& state) { HeldStatement(state, profile, true); });
        for (benchmark::internal::Benchmark* benchmark : {held.first, held.second})
        {
            benchmark->Arg(5)->Arg(50)->Arg(500)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();
        }
    }
    auto later = FerrowBench::RegisterWithReference(
        "StatementAfter10000", [](benchmark::State& state) { StatementAfterOthers(state, 10000); },
        "the statements after the 100th", [](benchmark::State& state) { StatementAfterOthers(state, 2 * BATCH); });
    for (benchmark::internal::Benchmark* benchmark : {later.first, later.second})
    {
        benchmark->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond)->UseRealTime();
    }
    auto loop = FerrowBench::RegisterWithReference("FetchLoopThousandRows", &FetchLoopThroughTheProduct,
                                                   "SQLite ODBC driver", &FetchLoopThroughSQLite);
    for (benchmark::internal::Benchmark* benchmark : {loop.first, loop.second})
    {
        benchmark->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
    }
    for (const char* profile : {"spark", "spark-extensions"})
    {
        const std::string name = std::string("ServerCallsPerConnect/") + profile;
        benchmark::RegisterBenchmark(name.c_str(),
                                     [profile](benchmark::State& state) { ServerCallsPerConnect(state, profile); })
            ->Iterations(CALL_COUNTED_CONNECTS)
            ->Unit(benchmark::kMicrosecond)
            ->UseRealTime();
    }
    auto connect = FerrowBench::RegisterWithReference("ConnectDisconnectClientCpu", &ConnectAndDisconnect,
                                                      "generated client session", &SessionThroughTheGeneratedClient);
    for (benchmark::internal::Benchmark* benchmark : {connect.first, connect.second})
    {
        benchmark->Unit(benchmark::kMicrosecond)->Repetitions(3)->ReportAggregatesOnly(true);
    }
    return 0;
}();

} // namespace

int main(int argc, char** argv)
{
    if (RUNNING_ON_VALGRIND)
    {
        return CountUnderCallgrind();
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
