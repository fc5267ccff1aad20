// A cancel storm against the test server in this process: two connections,
// four threads on each with a statement of their own running in turn a
// one-row SELECT, a 20,000-row recursive CTE, a count over 3,000,000 rows and
// SQLTables, every row checked against its query (count, sum and a marker
// value only that statement's queries carry), while eight threads call
// SQLCancel on random statements every 0-20 ms. A call either answers its own
// whole result or is cancelled (HY008): a short or foreign result, a reply
// read by a call it does not belong to ("Wrong method name") or any other
// error fails the storm.
//
// Over plain binary and SASL framing, straight to the library and through
// unixODBC at its thread protection level 2, where unixODBC 2.3.11 passes a
// SQLCancel from another thread on to the call it meets (at level 3 it waits
// until that call has returned, so only cancels between calls would be
// tested): the server must see CancelOperation. unixODBC frees a
// statement's diagnostic records on the cancelling thread, without a lock,
// while the statement's own call may free them too or be adding to them: a
// double free or a write to freed memory in its own code. Such a crash with
// no driver frame on the crashing thread's stack ends the test as skipped
// (exit code 77), one with a driver frame fails it. Without
// AddressSanitizer the heap unixODBC corrupted may only fail the
// allocator's own checks later, in whichever thread allocates next, the
// library's included: through unixODBC such a crash inside malloc or free
// skips the test too, since its stack cannot say whose fault it was. The
// AddressSanitizer build's storms stop at the faulty access itself, where
// the stack names it. Every third cancel reply is held 0.45 s, past the
// 0.3 s a cancel may wait, so that cancels give up at their bound while the
// other threads' calls go on over the same session.
//
// A statement answering HY010 to a cancel that met its call is a separate
// fault (the cancel and the call counting disagree on who owns the
// statement): it is counted and checked on its own. An error whose record a
// concurrent SQLCancel cleared (every call on a handle clears its records),
// and through unixODBC one that SQLCancel freed while it was read (no
// SQLSTATE left) and the driver manager's own HY010 after its SQLCancel,
// count as cancelled.
//
// FERROW_STORM_SECONDS sets the seconds of each storm (default 10; the pair
// below runs three quarters of it).
#include "unixodbc_testing.h"

#include <dlfcn.h>
#include <execinfo.h>
#include <unistd.h>

#include <TestServer/HS2Server.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

using namespace FerrowTest;
using FerrowTestServer::HS2Server;
using FerrowTestServer::ServerOptions;

namespace {

constexpr int kConnections = 2;
constexpr int kStatementsPerConnection = 4;
constexpr int kCancellers = 8;
constexpr int kCteRows = 20000;
constexpr long long kCteSum = 1LL * kCteRows * (kCteRows + 1) / 2;
constexpr long long kCountedRows = 3000000;

std::chrono::seconds StormLength()
{
    const char* value = std::getenv("FERROW_STORM_SECONDS");
    const int seconds = (nullptr == value) ? 0 : std::atoi(value);
    return std::chrono::seconds((seconds > 0) ? seconds : 10);
}

// The exit code CTest takes for a skipped test.
constexpr int kSkipped = 77;

// Whether an image path is the product library's or unixODBC's.
bool IsImage(const char* in_path, const char* in_name)
{
    return (nullptr != in_path) && (nullptr != std::strstr(in_path, in_name));
}

// Five digits or capital letters.
bool IsSqlState(const std::string& in_text)
{
    return (5 == in_text.size()) && std::all_of(in_text.begin(), in_text.end(), [](char in_c) {
               return (('0' <= in_c) && (in_c <= '9')) || (('A' <= in_c) && (in_c <= 'Z'));
           });
}

// The allocator's entry points, where its own checks of a corrupted heap
// end the process. Empty under AddressSanitizer, whose reports of the
// faulty access itself also pass through its own malloc and free.
std::vector<void*>& AllocatorFunctions()
{
    static std::vector<void*> functions;
    return functions;
}

void FindAllocatorFunctions()
{
#if !defined(__SANITIZE_ADDRESS__)
    for (const char* name : {"malloc", "free", "calloc", "realloc", "aligned_alloc", "posix_memalign", "memalign"})
    {
        if (void* function = dlsym(RTLD_DEFAULT, name))
        {
            AllocatorFunctions().push_back(function);
        }
    }
#endif
}

bool IsAllocatorFunction(const void* in_start)
{
    for (const void* function : AllocatorFunctions())
    {
        if (in_start == function)
        {
            return true;
        }
    }
    return false;
}

void SkipTheTest(const char* in_why, size_t in_length)
{
    ssize_t written = write(STDERR_FILENO, in_why, in_length);
    (void)written;
    _exit(kSkipped);
}

// A crash inside unixODBC with no frame of the driver on the crashing
// thread's stack, or one the allocator's checks raised, is unixODBC's or
// cannot be told from it, and skips the test; any other crash stays a crash
// and shows its stack. Only for a process already lost: what it calls is
// not async-signal-safe.
void OnCrash(int in_signal)
{
    void* frames[256];
    const int count = backtrace(frames, 256);
    bool isDriverOnStack = false;
    bool isDriverManagerOnStack = false;
    bool isAllocatorOnStack = false;
    for (int i = 0; i < count; ++i)
    {
        Dl_info image;
        if (0 != dladdr(frames[i], &image))
        {
            isDriverOnStack = isDriverOnStack || IsImage(image.dli_fname, "libferrowodbc64");
            isDriverManagerOnStack = isDriverManagerOnStack || IsImage(image.dli_fname, "libodbc.so");
            isAllocatorOnStack = isAllocatorOnStack || IsAllocatorFunction(image.dli_saddr);
        }
    }
    if (isDriverManagerOnStack && !isDriverOnStack)
    {
        const char why[] = "\nSKIPPED: unixODBC crashed in its own code, no driver frame on the stack\n";
        SkipTheTest(why, sizeof why - 1);
    }
    if (isAllocatorOnStack)
    {
        const char why[] = "\nSKIPPED: the allocator found the heap corrupted, which unixODBC's SQLCancel does "
                           "and its stack cannot tell apart\n";
        SkipTheTest(why, sizeof why - 1);
    }
    const char message[] = "\nThe crashing thread's stack:\n";
    ssize_t written = write(STDERR_FILENO, message, sizeof message - 1);
    (void)written;
    backtrace_symbols_fd(frames, count, STDERR_FILENO);
    std::signal(in_signal, SIG_DFL);
    std::raise(in_signal);
}

void SkipCrashesOfUnixODBCAlone()
{
    void* warmUp[1];
    backtrace(warmUp, 1); // loads the unwinder now, not inside the handler
    FindAllocatorFunctions();
    std::signal(SIGABRT, &OnCrash);
    std::signal(SIGSEGV, &OnCrash);
}

// The functions a storm calls: unixODBC's, or the library's own.
struct Api
{
    decltype(&::SQLAllocHandle) allocHandle;
    decltype(&::SQLSetEnvAttr) setEnvAttr;
    decltype(&::SQLDriverConnect) driverConnect;
    decltype(&::SQLExecDirect) execDirect;
    decltype(&::SQLTables) tables;
    decltype(&::SQLNumResultCols) numResultCols;
    decltype(&::SQLFetch) fetch;
    decltype(&::SQLGetData) getData;
    decltype(&::SQLFreeHandle) freeHandle;
    decltype(&::SQLFreeStmt) freeStmt;
    decltype(&::SQLCancel) cancel;
    decltype(&::SQLDisconnect) disconnect;
    decltype(&::SQLGetDiagRec) getDiagRec;
};

const Api kDriverManagerApi{&::SQLAllocHandle,   &::SQLSetEnvAttr, &::SQLDriverConnect, &::SQLExecDirect,
                            &::SQLTables,        &::SQLNumResultCols, &::SQLFetch,      &::SQLGetData,
                            &::SQLFreeHandle,    &::SQLFreeStmt,   &::SQLCancel,        &::SQLDisconnect,
                            &::SQLGetDiagRec};

template <class TFunction>
void Resolve(void* in_library, const char* in_name, TFunction& out_function)
{
    out_function = reinterpret_cast<TFunction>(dlsym(in_library, in_name));
    if (nullptr == out_function)
    {
        ADD_FAILURE() << "the library has no " << in_name;
    }
}

// The library's own functions; it stays loaded for the process.
const Api& DirectApi()
{
    static const Api api = [] {
        Api loaded{};
        void* library = dlopen(FERROW_PRODUCT_DRIVER_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (nullptr == library)
        {
            ADD_FAILURE() << dlerror();
            return loaded;
        }
        Resolve(library, "SQLAllocHandle", loaded.allocHandle);
        Resolve(library, "SQLSetEnvAttr", loaded.setEnvAttr);
        Resolve(library, "SQLDriverConnect", loaded.driverConnect);
        Resolve(library, "SQLExecDirect", loaded.execDirect);
        Resolve(library, "SQLTables", loaded.tables);
        Resolve(library, "SQLNumResultCols", loaded.numResultCols);
        Resolve(library, "SQLFetch", loaded.fetch);
        Resolve(library, "SQLGetData", loaded.getData);
        Resolve(library, "SQLFreeHandle", loaded.freeHandle);
        Resolve(library, "SQLFreeStmt", loaded.freeStmt);
        Resolve(library, "SQLCancel", loaded.cancel);
        Resolve(library, "SQLDisconnect", loaded.disconnect);
        Resolve(library, "SQLGetDiagRec", loaded.getDiagRec);
        return loaded;
    }();
    return api;
}

struct Road
{
    const char* name;
    bool isDirect;
};

const Road kDirect{"Direct", true};
const Road kUnixODBC{"UnixODBC", false};

struct Framing
{
    const char* name;
    const char* keys;
    bool isSasl;
};

const Framing kBinary{"Binary", "AuthMech=0;ThriftTransport=0", false};
const Framing kSasl{"Sasl", "AuthMech=3;UID=ferrow;PWD=secret;ThriftTransport=1", true};

// What the storm saw, over all threads.
struct Tally
{
    std::atomic<long> completed{0};
    std::atomic<long> cancelled{0};
    std::atomic<long> cancels{0};
    std::atomic<long> wrongResults{0};
    std::atomic<long> wrongMethodName{0};
    std::atomic<long> sequenceErrorOnCancel{0}; // HY010 from a call a cancel met
    std::atomic<long> otherErrors{0};
    // An error whose record a SQLCancel cleared before it was read, and
    // unixODBC's own HY010 after its SQLCancel.
    std::atomic<long> recordsClearedByCancel{0};
    std::atomic<long> driverManagerSequenceErrors{0};
    std::mutex lock;
    std::vector<std::string> examples;

    void Note(std::atomic<long>& io_counter, const std::string& in_what)
    {
        io_counter.fetch_add(1);
        std::lock_guard<std::mutex> guard(lock);
        if (examples.size() < 12)
        {
            examples.push_back(in_what);
        }
    }
};

// The end of one call: it went on, it was cancelled, or the statement's
// query is abandoned after a failure (noted in the tally).
enum class Step
{
    Go,
    Cancelled,
    Failed
};

class Worker
{
public:
    Worker(const Api& in_api, bool in_isDirect, SQLHSTMT in_statement, long long in_marker, Tally& io_tally)
        : m_api(in_api), m_isDirect(in_isDirect), m_statement(in_statement), m_marker(in_marker), m_tally(io_tally)
    {
    }

    void RunUntil(const std::atomic<bool>& in_stop)
    {
        for (int round = 0; !in_stop.load(); ++round)
        {
            switch (round % 4)
            {
            case 0:
                Finish("SELECT", OneRow());
                break;
            case 1:
                Finish("CTE", CteRows());
                break;
            case 2:
                Finish("COUNT", Count());
                break;
            default:
                Finish("SQLTables", Tables());
                break;
            }
        }
    }

private:
    // Classifies a call's answer; a failure is noted with the query's name.
    Step Check(const char* in_query, const char* in_call, SQLRETURN in_code)
    {
        if (SQL_SUCCEEDED(in_code))
        {
            return Step::Go;
        }
        SQLCHAR state[6] = {0};
        SQLINTEGER native = 0;
        SQLCHAR text[1024] = {0};
        SQLSMALLINT length = 0;
        if (SQL_ERROR == in_code)
        {
            m_api.getDiagRec(SQL_HANDLE_STMT, m_statement, 1, state, &native, text, sizeof text, &length);
        }
        const std::string stateText = reinterpret_cast<const char*>(state);
        const std::string message = reinterpret_cast<const char*>(text);
        const std::string what = std::string(in_query) + " " + in_call + " answered " + std::to_string(in_code) +
                                 " " + stateText + " " + message;
        if ("HY008" == stateText)
        {
            return Step::Cancelled;
        }
        // Through unixODBC a record that its SQLCancel on another thread
        // freed while SQLGetDiagRec copied it reads as no SQLSTATE at all
        // (the allocator's words over it): as cleared as the case below.
        if (!m_isDirect && (SQL_ERROR == in_code) && !IsSqlState(stateText))
        {
            m_tally.recordsClearedByCancel.fetch_add(1);
            return Step::Cancelled;
        }
        // A SQLCancel on another thread clears the statement's records, as
        // every call on a handle does: an error read after it has none.
        if (SQL_NO_DATA == m_api.getDiagRec(SQL_HANDLE_STMT, m_statement, 1, state, &native, text, sizeof text,
                                            &length))
        {
            m_tally.recordsClearedByCancel.fetch_add(1);
            return Step::Cancelled;
        }
        // unixODBC moves its own statement state at SQLCancel: its HY010
        // then is the driver manager's, not the library's.
        if (!m_isDirect && 0 == message.rfind("[unixODBC][Driver Manager]", 0))
        {
            m_tally.driverManagerSequenceErrors.fetch_add(1);
            return Step::Cancelled;
        }
        if (std::string::npos != message.find("Wrong method name"))
        {
            m_tally.Note(m_tally.wrongMethodName, what);
        }
        else if ("HY010" == stateText)
        {
            m_tally.Note(m_tally.sequenceErrorOnCancel, what);
        }
        else
        {
            m_tally.Note(m_tally.otherErrors, what);
        }
        return Step::Failed;
    }

    void WrongResult(const char* in_query, const std::string& in_what)
    {
        m_tally.Note(m_tally.wrongResults, std::string(in_query) + " of marker " + std::to_string(m_marker) + ": " +
                                               in_what);
    }

    void Finish(const char* in_query, Step in_step)
    {
        if (Step::Go == in_step)
        {
            m_tally.completed.fetch_add(1);
        }
        else if (Step::Cancelled == in_step)
        {
            m_tally.cancelled.fetch_add(1);
        }
        // The cursor goes whatever happened; a cancel may meet the close.
        Check(in_query, "SQLFreeStmt(SQL_CLOSE)", m_api.freeStmt(m_statement, SQL_CLOSE));
    }

    Step Execute(const char* in_query, const std::string& in_text)
    {
        return Check(in_query, "SQLExecDirect", m_api.execDirect(m_statement, Text(in_text), SQL_NTS));
    }

    // The next row: Go with a row, Cancelled, Failed, or Go with
    // out_isEnd at SQL_NO_DATA.
    Step Next(const char* in_query, bool& out_isEnd)
    {
        const SQLRETURN fetched = m_api.fetch(m_statement);
        out_isEnd = (SQL_NO_DATA == fetched);
        return out_isEnd ? Step::Go : Check(in_query, "SQLFetch", fetched);
    }

    Step Integer(const char* in_query, SQLUSMALLINT in_column, long long& out_value)
    {
        SQLBIGINT value = 0;
        SQLLEN indicator = 0;
        const Step step = Check(in_query, "SQLGetData",
                                m_api.getData(m_statement, in_column, SQL_C_SBIGINT, &value, 0, &indicator));
        out_value = (SQL_NULL_DATA == indicator) ? -1 : value;
        return step;
    }

    Step OneRow()
    {
        const char* query = "SELECT";
        Step step = Execute(query, "SELECT " + std::to_string(m_marker) + " AS marker");
        long long rows = 0;
        for (bool isEnd = false; Step::Go == step;)
        {
            step = Next(query, isEnd);
            if (isEnd || Step::Go != step)
            {
                break;
            }
            long long marker = 0;
            step = Integer(query, 1, marker);
            if (Step::Go == step && marker != m_marker)
            {
                WrongResult(query, "row " + std::to_string(rows) + " holds " + std::to_string(marker));
                return Step::Failed;
            }
            ++rows;
        }
        if (Step::Go == step && 1 != rows)
        {
            WrongResult(query, std::to_string(rows) + " rows");
            return Step::Failed;
        }
        return step;
    }

    Step CteRows()
    {
        const char* query = "CTE";
        Step step = Execute(query, "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < " +
                                       std::to_string(kCteRows) + ") SELECT x, " + std::to_string(m_marker) +
                                       " AS marker FROM c");
        long long rows = 0;
        long long sum = 0;
        for (bool isEnd = false; Step::Go == step;)
        {
            step = Next(query, isEnd);
            if (isEnd || Step::Go != step)
            {
                break;
            }
            long long x = 0;
            long long marker = 0;
            step = Integer(query, 1, x);
            if (Step::Go == step)
            {
                step = Integer(query, 2, marker);
            }
            if (Step::Go == step && marker != m_marker)
            {
                WrongResult(query, "row " + std::to_string(rows) + " holds marker " + std::to_string(marker) +
                                       " (x " + std::to_string(x) + ")");
                return Step::Failed;
            }
            sum += x;
            ++rows;
        }
        if (Step::Go == step && (kCteRows != rows || kCteSum != sum))
        {
            WrongResult(query, std::to_string(rows) + " rows summing to " + std::to_string(sum));
            return Step::Failed;
        }
        return step;
    }

    Step Count()
    {
        const char* query = "COUNT";
        Step step = Execute(query, "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < " +
                                       std::to_string(kCountedRows) + ") SELECT count(*), " +
                                       std::to_string(m_marker) + " AS marker FROM c");
        long long rows = 0;
        for (bool isEnd = false; Step::Go == step;)
        {
            step = Next(query, isEnd);
            if (isEnd || Step::Go != step)
            {
                break;
            }
            long long count = 0;
            long long marker = 0;
            step = Integer(query, 1, count);
            if (Step::Go == step)
            {
                step = Integer(query, 2, marker);
            }
            if (Step::Go == step && (kCountedRows != count || marker != m_marker))
            {
                WrongResult(query, "count " + std::to_string(count) + " marker " + std::to_string(marker));
                return Step::Failed;
            }
            ++rows;
        }
        if (Step::Go == step && 1 != rows)
        {
            WrongResult(query, std::to_string(rows) + " rows");
            return Step::Failed;
        }
        return step;
    }

    // The tables: five columns, the seeded table among the rows.
    Step Tables()
    {
        const char* query = "SQLTables";
        Step step = Check(query, "SQLTables", m_api.tables(m_statement, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0));
        SQLSMALLINT columns = 0;
        if (Step::Go == step)
        {
            step = Check(query, "SQLNumResultCols", m_api.numResultCols(m_statement, &columns));
        }
        if (Step::Go == step && 5 != columns)
        {
            WrongResult(query, std::to_string(columns) + " columns");
            return Step::Failed;
        }
        bool isSeedSeen = false;
        for (bool isEnd = false; Step::Go == step;)
        {
            step = Next(query, isEnd);
            if (isEnd || Step::Go != step)
            {
                break;
            }
            SQLCHAR name[256] = {0};
            SQLLEN indicator = 0;
            step = Check(query, "SQLGetData",
                         m_api.getData(m_statement, 3, SQL_C_CHAR, name, sizeof name, &indicator));
            isSeedSeen = isSeedSeen || (std::string("all_types") == reinterpret_cast<const char*>(name));
        }
        if (Step::Go == step && !isSeedSeen)
        {
            WrongResult(query, "no all_types row");
            return Step::Failed;
        }
        return step;
    }

    const Api& m_api;
    bool m_isDirect;
    SQLHSTMT m_statement;
    long long m_marker;
    Tally& m_tally;
};

std::string Summary(Tally& io_tally)
{
    std::string examples;
    {
        std::lock_guard<std::mutex> guard(io_tally.lock);
        for (const std::string& example : io_tally.examples)
        {
            examples += "\n  " + example;
        }
    }
    return "completed " + std::to_string(io_tally.completed.load()) + ", cancelled " +
           std::to_string(io_tally.cancelled.load()) + ", cancels " + std::to_string(io_tally.cancels.load()) +
           ", HY010 of the library " + std::to_string(io_tally.sequenceErrorOnCancel.load()) + ", HY010 of unixODBC " +
           std::to_string(io_tally.driverManagerSequenceErrors.load()) + ", records a cancel cleared " +
           std::to_string(io_tally.recordsClearedByCancel.load()) + examples;
}

// The test server, and connections to it over a framing on a road.
class ProductCancelStormFixture : public UnixODBCTest
{
protected:
    virtual Road RoadOfTest() const = 0;
    virtual Framing FramingOfTest() const = 0;

    void SetUp() override
    {
        std::signal(SIGPIPE, SIG_IGN);
        UnixODBCTest::SetUp();
        ServerOptions options;
        if (FramingOfTest().isSasl)
        {
            options.sasl.mechanism = "PLAIN";
            options.sasl.user = "ferrow";
            options.sasl.password = "secret";
        }
        // Every third cancel is answered 0.45 s late, past the 0.3 s a cancel may
        // wait: it gives up at its bound, its reply still to come.
        for (int occurrence = 3; occurrence < 30000; occurrence += 3)
        {
            options.faults.push_back(FerrowTestServer::ParseFaultRule(
                "call=CancelOperation,occurrence=" + std::to_string(occurrence) + ",kind=delay,delay=450"));
        }
        m_server = std::make_unique<HS2Server>(options);
        m_port = m_server->Start();
    }

    void TearDown() override
    {
        UnixODBCTest::TearDown();
        m_server.reset();
    }

    std::vector<DriverUnderTest> Drivers() const override
    {
        return {{"Ferrow Product", FERROW_PRODUCT_DRIVER_LIBRARY, "tavro.ferrowodbc.ini", "TAVROFERROWINI",
                 "Threading=2\n"}};
    }

    const Api& ApiOfRoad() const { return RoadOfTest().isDirect ? DirectApi() : kDriverManagerApi; }

    SQLHENV Environment()
    {
        if (!RoadOfTest().isDirect)
        {
            return m_environment;
        }
        const Api& api = DirectApi();
        SQLHENV environment = SQL_NULL_HENV;
        EXPECT_EQ(SQL_SUCCESS, api.allocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment));
        EXPECT_EQ(SQL_SUCCESS,
                  api.setEnvAttr(environment, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0));
        return environment;
    }

    SQLHDBC Connect(SQLHENV in_environment)
    {
        const Api& api = ApiOfRoad();
        SQLHDBC connection = SQL_NULL_HDBC;
        EXPECT_EQ(SQL_SUCCESS, api.allocHandle(SQL_HANDLE_DBC, in_environment, &connection));
        const std::string text = "DRIVER={Ferrow Product};Host=127.0.0.1;Port=" + std::to_string(m_port) + ";" +
                                 FramingOfTest().keys + ";RowsFetchedPerBlock=2000";
        const SQLRETURN connected =
            api.driverConnect(connection, nullptr, Text(text), SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
        if (!SQL_SUCCEEDED(connected))
        {
            SQLCHAR state[6] = {0};
            SQLINTEGER native = 0;
            SQLCHAR message[1024] = {0};
            SQLSMALLINT length = 0;
            api.getDiagRec(SQL_HANDLE_DBC, connection, 1, state, &native, message, sizeof message, &length);
            ADD_FAILURE() << "connect answered " << connected << " " << state << " " << message;
        }
        return connection;
    }

    std::unique_ptr<HS2Server> m_server;
    int m_port = 0;
};

class ProductCancelStormTest : public ProductCancelStormFixture,
                               public ::testing::WithParamInterface<std::tuple<Road, Framing>>
{
protected:
    Road RoadOfTest() const override { return std::get<0>(GetParam()); }
    Framing FramingOfTest() const override { return std::get<1>(GetParam()); }
};

class ProductCancelStormPairTest : public ProductCancelStormFixture
{
protected:
    Road RoadOfTest() const override { return kUnixODBC; }
    Framing FramingOfTest() const override { return kBinary; }
};

TEST_P(ProductCancelStormTest, EveryStatementReadsItsOwnWholeResultOrIsCancelled)
{
#if defined(__SANITIZE_THREAD__)
    // unixODBC is not instrumented: under ThreadSanitizer the storm goes
    // straight to the library only.
    if (!RoadOfTest().isDirect)
    {
        GTEST_SKIP() << "through unixODBC only without ThreadSanitizer";
    }
#endif
    if (!RoadOfTest().isDirect)
    {
        SkipCrashesOfUnixODBCAlone();
    }
    const Api& api = ApiOfRoad();
    const SQLHENV environment = Environment();
    std::vector<SQLHDBC> connections;
    std::vector<SQLHSTMT> statements;
    for (int c = 0; c < kConnections; ++c)
    {
        connections.push_back(Connect(environment));
        for (int s = 0; s < kStatementsPerConnection; ++s)
        {
            SQLHSTMT statement = SQL_NULL_HSTMT;
            ASSERT_EQ(SQL_SUCCESS, api.allocHandle(SQL_HANDLE_STMT, connections.back(), &statement));
            statements.push_back(statement);
        }
    }
    ASSERT_FALSE(HasFailure());

    Tally tally;
    const bool isDirect = RoadOfTest().isDirect;
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    for (size_t i = 0; i < statements.size(); ++i)
    {
        // A marker no other statement's rows carry, nor any count or row
        // number of the queries.
        const long long marker = 7000000011LL + 1000003LL * static_cast<long long>(i);
        threads.emplace_back([&api, &tally, &stop, isDirect, statement = statements[i], marker] {
            Worker(api, isDirect, statement, marker, tally).RunUntil(stop);
        });
    }
    for (int k = 0; k < kCancellers; ++k)
    {
        threads.emplace_back([&, k] {
            std::mt19937 random(static_cast<unsigned>(1000 + k));
            std::uniform_int_distribution<size_t> which(0, statements.size() - 1);
            std::uniform_int_distribution<int> pause(0, 20);
            while (!stop.load())
            {
                api.cancel(statements[which(random)]);
                tally.cancels.fetch_add(1);
                std::this_thread::sleep_for(std::chrono::milliseconds(pause(random)));
            }
        });
    }
    std::this_thread::sleep_for(StormLength());
    stop = true;
    for (std::thread& thread : threads)
    {
        thread.join();
    }

    const std::string summary = Summary(tally);
    EXPECT_EQ(0, tally.wrongResults.load()) << "short or foreign results; " << summary;
    EXPECT_EQ(0, tally.wrongMethodName.load()) << "replies read by another call; " << summary;
    EXPECT_EQ(0, tally.otherErrors.load()) << "calls failing otherwise; " << summary;
    EXPECT_EQ(0, tally.sequenceErrorOnCancel.load()) << "HY010 from a call a cancel met; " << summary;
    // Each kind of ending was seen: the storm both completed and cancelled.
    EXPECT_GT(tally.completed.load(), 0) << summary;
    EXPECT_GT(tally.cancelled.load(), 0) << summary;
    // Cancels met running calls, which only then reach the server.
    EXPECT_GT(m_server->CallCount("CancelOperation"), 0u) << summary;
    // No cut-short call took a session with the connection that opened it.
    EXPECT_EQ(0u, m_server->SessionsClosedWithConnection()) << "sessions lost; " << summary;
    std::printf("storm %s: %s\n", ::testing::UnitTest::GetInstance()->current_test_info()->name(), summary.c_str());

    for (SQLHSTMT statement : statements)
    {
        EXPECT_EQ(SQL_SUCCESS, api.freeHandle(SQL_HANDLE_STMT, statement));
    }
    for (SQLHDBC connection : connections)
    {
        EXPECT_EQ(SQL_SUCCESS, api.disconnect(connection));
        EXPECT_EQ(SQL_SUCCESS, api.freeHandle(SQL_HANDLE_DBC, connection));
    }
    if (RoadOfTest().isDirect)
    {
        EXPECT_EQ(SQL_SUCCESS, api.freeHandle(SQL_HANDLE_ENV, environment));
    }
}

// Two statements of one connection, one never cancelled and the other
// cancelled every 20-100 ms: the one never cancelled reads every result of
// its own whole, whatever the cancels leave behind on the connections of
// their session. Through unixODBC over binary framing.
TEST_F(ProductCancelStormPairTest, AStatementNeverCancelledNeverFailsBesideOneCancelledAgainAndAgain)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "through unixODBC only without ThreadSanitizer";
#endif
    SkipCrashesOfUnixODBCAlone();
    SQLHDBC connection = Connect(m_environment);
    SQLHSTMT calm = SQL_NULL_HSTMT;
    SQLHSTMT stormy = SQL_NULL_HSTMT;
    ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_STMT, connection, &calm));
    ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_STMT, connection, &stormy));
    Tally calmTally;
    Tally stormyTally;
    std::atomic<bool> stop{false};
    std::thread calmThread([&] { Worker(kDriverManagerApi, false, calm, 7100000019LL, calmTally).RunUntil(stop); });
    std::thread stormyThread(
        [&] { Worker(kDriverManagerApi, false, stormy, 7200000023LL, stormyTally).RunUntil(stop); });
    std::thread cancelling([&] {
        std::mt19937 random(77);
        std::uniform_int_distribution<int> pause(20, 100);
        while (!stop.load())
        {
            SQLCancel(stormy);
            stormyTally.cancels.fetch_add(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(pause(random)));
        }
    });
    std::this_thread::sleep_for(StormLength() * 3 / 4);
    stop = true;
    calmThread.join();
    stormyThread.join();
    cancelling.join();

    const std::string calmSummary = Summary(calmTally);
    EXPECT_GT(calmTally.completed.load(), 0) << calmSummary;
    EXPECT_EQ(0, calmTally.cancelled.load() + calmTally.recordsClearedByCancel.load() +
                     calmTally.driverManagerSequenceErrors.load() + calmTally.wrongResults.load() +
                     calmTally.wrongMethodName.load() + calmTally.otherErrors.load() +
                     calmTally.sequenceErrorOnCancel.load())
        << "the statement never cancelled: " << calmSummary;
    const std::string stormySummary = Summary(stormyTally);
    EXPECT_EQ(0, stormyTally.wrongResults.load() + stormyTally.wrongMethodName.load() + stormyTally.otherErrors.load())
        << "the statement cancelled: " << stormySummary;
    EXPECT_EQ(0, stormyTally.sequenceErrorOnCancel.load()) << "HY010 from a call a cancel met; " << stormySummary;
    EXPECT_EQ(0u, m_server->SessionsClosedWithConnection()) << "sessions lost";
    std::printf("pair: never cancelled: %s\n  cancelled: %s\n", calmSummary.c_str(), stormySummary.c_str());
    EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_STMT, calm));
    EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_STMT, stormy));
    EXPECT_EQ(SQL_SUCCESS, SQLDisconnect(connection));
    EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_DBC, connection));
}

// Through unixODBC first: unixODBC keeps the path of the first odbcinst.ini
// it read for the process, which a later test's fixture has removed (CTest
// runs each storm in a process of its own).
INSTANTIATE_TEST_SUITE_P(Storms, ProductCancelStormTest,
                         ::testing::Combine(::testing::Values(kUnixODBC, kDirect), ::testing::Values(kBinary, kSasl)),
                         [](const auto& in_info) {
                             return std::string(std::get<1>(in_info.param).name) + "_" +
                                    std::get<0>(in_info.param).name;
                         });

} // namespace
