// The product library against the test server in this process: how calls
// that several threads make on the same handles are admitted, refused and
// reported. A connection pool hands its connections from thread to thread
// (never refused, through unixODBC and straight to the library); a release
// refused during a connect leaves the connect whole; diagnostics are read
// while another thread frees their statement; an environment with a
// connection still allocated is kept; an attribute set beside a running
// execution reports every failure with its record.
//
// Straight to the library the calls reach the driver as a driver manager
// without thread protection passes them on; through unixODBC only what it
// supports itself is asked of it (the pool: sequential use of a handle).
#include "unixodbc_testing.h"

#include <dlfcn.h>
#include <sched.h>

#include <TestServer/FaultRule.h>
#include <TestServer/HS2Server.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace FerrowTest;
using FerrowTestServer::HS2Server;
using FerrowTestServer::ServerOptions;

namespace {

// The functions the rounds call: unixODBC's, or the library's own.
struct Api
{
    decltype(&::SQLAllocHandle) allocHandle;
    decltype(&::SQLSetEnvAttr) setEnvAttr;
    decltype(&::SQLDriverConnect) driverConnect;
    decltype(&::SQLSetConnectAttr) setConnectAttr;
    decltype(&::SQLPrepare) prepare;
    decltype(&::SQLBindParameter) bindParameter;
    decltype(&::SQLExecute) execute;
    decltype(&::SQLExecDirect) execDirect;
    decltype(&::SQLFetch) fetch;
    decltype(&::SQLGetData) getData;
    decltype(&::SQLCloseCursor) closeCursor;
    decltype(&::SQLFreeHandle) freeHandle;
    decltype(&::SQLDisconnect) disconnect;
    decltype(&::SQLGetDiagRec) getDiagRec;
    decltype(&::SQLGetDiagField) getDiagField;
};

const Api kDriverManagerApi{&::SQLAllocHandle, &::SQLSetEnvAttr,   &::SQLDriverConnect, &::SQLSetConnectAttr,
                            &::SQLPrepare,     &::SQLBindParameter, &::SQLExecute,      &::SQLExecDirect,
                            &::SQLFetch,       &::SQLGetData,      &::SQLCloseCursor,   &::SQLFreeHandle,
                            &::SQLDisconnect,  &::SQLGetDiagRec,   &::SQLGetDiagField};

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
        Resolve(library, "SQLSetConnectAttr", loaded.setConnectAttr);
        Resolve(library, "SQLPrepare", loaded.prepare);
        Resolve(library, "SQLBindParameter", loaded.bindParameter);
        Resolve(library, "SQLExecute", loaded.execute);
        Resolve(library, "SQLExecDirect", loaded.execDirect);
        Resolve(library, "SQLFetch", loaded.fetch);
        Resolve(library, "SQLGetData", loaded.getData);
        Resolve(library, "SQLCloseCursor", loaded.closeCursor);
        Resolve(library, "SQLFreeHandle", loaded.freeHandle);
        Resolve(library, "SQLDisconnect", loaded.disconnect);
        Resolve(library, "SQLGetDiagRec", loaded.getDiagRec);
        Resolve(library, "SQLGetDiagField", loaded.getDiagField);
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
const Road kDriverManager{"DriverManager", false};

const Api& ApiOf(const Road& in_road)
{
    return in_road.isDirect ? DirectApi() : kDriverManagerApi;
}

// The first record's state on the handle: "" without one, "invalid" for a
// handle that is gone.
std::string StateOn(const Api& in_api, SQLSMALLINT in_type, SQLHANDLE in_handle)
{
    SQLCHAR state[6] = {0};
    SQLINTEGER native = 0;
    SQLCHAR text[512] = {0};
    SQLSMALLINT length = 0;
    const SQLRETURN read = in_api.getDiagRec(in_type, in_handle, 1, state, &native, text, sizeof text, &length);
    if (SQL_INVALID_HANDLE == read)
    {
        return "invalid";
    }
    return SQL_SUCCEEDED(read) ? std::string(reinterpret_cast<const char*>(state)) + " " +
                                     reinterpret_cast<const char*>(text)
                               : std::string();
}

class ProductHandleCallsTest : public UnixODBCTest
{
protected:
    void SetUp() override
    {
        std::signal(SIGPIPE, SIG_IGN);
        UnixODBCTest::SetUp();
        StartServer(ServerOptions());
    }

    void TearDown() override
    {
        UnixODBCTest::TearDown();
        m_server.reset();
    }

    std::vector<DriverUnderTest> Drivers() const override
    {
        return {{"Ferrow Product", FERROW_PRODUCT_DRIVER_LIBRARY, "tavro.ferrowodbc.ini", "TAVROFERROWINI"}};
    }

    void StartServer(const ServerOptions& in_options)
    {
        m_server = std::make_unique<HS2Server>(in_options);
        m_port = m_server->Start();
    }

    std::string ConnectText() const
    {
        return "DRIVER={Ferrow Product};Host=127.0.0.1;Port=" + std::to_string(m_port) +
               ";AuthMech=0;ThriftTransport=0";
    }

    // An environment of the road: the driver manager's, or one of the
    // library's own.
    SQLHENV EnvironmentFor(const Road& in_road)
    {
        if (!in_road.isDirect)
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

    void ReleaseEnvironment(const Road& in_road, SQLHENV in_environment)
    {
        if (in_road.isDirect)
        {
            EXPECT_EQ(SQL_SUCCESS, DirectApi().freeHandle(SQL_HANDLE_ENV, in_environment))
                << StateOn(DirectApi(), SQL_HANDLE_ENV, in_environment);
        }
    }

    // A connected connection of the environment; null on failure.
    SQLHDBC Connect(const Api& in_api, SQLHENV in_environment)
    {
        SQLHDBC connection = SQL_NULL_HDBC;
        if (SQL_SUCCESS != in_api.allocHandle(SQL_HANDLE_DBC, in_environment, &connection))
        {
            ADD_FAILURE() << "SQLAllocHandle(DBC): " << StateOn(in_api, SQL_HANDLE_ENV, in_environment);
            return SQL_NULL_HDBC;
        }
        const SQLRETURN connected = in_api.driverConnect(connection, nullptr, Text(ConnectText()), SQL_NTS, nullptr,
                                                         0, nullptr, SQL_DRIVER_NOPROMPT);
        if (!SQL_SUCCEEDED(connected))
        {
            ADD_FAILURE() << "connect: " << StateOn(in_api, SQL_HANDLE_DBC, connection);
            in_api.freeHandle(SQL_HANDLE_DBC, connection);
            return SQL_NULL_HDBC;
        }
        return connection;
    }

    void Disconnect(const Api& in_api, SQLHDBC in_connection)
    {
        EXPECT_EQ(SQL_SUCCESS, in_api.disconnect(in_connection)) << StateOn(in_api, SQL_HANDLE_DBC, in_connection);
        EXPECT_EQ(SQL_SUCCESS, in_api.freeHandle(SQL_HANDLE_DBC, in_connection))
            << StateOn(in_api, SQL_HANDLE_DBC, in_connection);
    }

    // A statement on the connection answers a query with its row.
    void ExpectAnAnswer(const Api& in_api, SQLHDBC in_connection)
    {
        SQLHSTMT statement = SQL_NULL_HSTMT;
        ASSERT_EQ(SQL_SUCCESS, in_api.allocHandle(SQL_HANDLE_STMT, in_connection, &statement))
            << StateOn(in_api, SQL_HANDLE_DBC, in_connection);
        ASSERT_EQ(SQL_SUCCESS, in_api.execDirect(statement, Text("SELECT 6 * 7 AS answer"), SQL_NTS))
            << StateOn(in_api, SQL_HANDLE_STMT, statement);
        ASSERT_EQ(SQL_SUCCESS, in_api.fetch(statement));
        SQLINTEGER answer = 0;
        EXPECT_EQ(SQL_SUCCESS, in_api.getData(statement, 1, SQL_C_SLONG, &answer, 0, nullptr));
        EXPECT_EQ(42, answer);
        EXPECT_EQ(SQL_SUCCESS, in_api.freeHandle(SQL_HANDLE_STMT, statement));
    }

    std::unique_ptr<HS2Server> m_server;
    int m_port = 0;
};

// ---------------------------------------------------------------------------
// A pool of connections, each used by one thread at a time.

// Hands its connections out one user at a time, as the pools of Go's
// database/sql, JDBC bridges and .NET do: a connection goes to the next
// thread only after its user gave it back.
class Pool
{
public:
    explicit Pool(std::vector<SQLHDBC> in_connections) : m_free(std::move(in_connections)) {}

    SQLHDBC Take()
    {
        std::unique_lock<std::mutex> lock(m_lock);
        m_returned.wait(lock, [this] { return !m_free.empty(); });
        const SQLHDBC connection = m_free.back();
        m_free.pop_back();
        return connection;
    }

    void GiveBack(SQLHDBC in_connection)
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_free.insert(m_free.begin(), in_connection);
        }
        m_returned.notify_one();
    }

private:
    std::mutex m_lock;
    std::condition_variable m_returned;
    std::vector<SQLHDBC> m_free;
};

// One user's round on a connection of the pool; "" when every call did as
// it should, else the first call that did not.
std::string PoolRound(const Api& in_api, SQLHDBC in_connection, SQLINTEGER in_left, SQLINTEGER in_right)
{
    SQLHSTMT statement = SQL_NULL_HSTMT;
    if (SQL_SUCCESS != in_api.allocHandle(SQL_HANDLE_STMT, in_connection, &statement))
    {
        return "SQLAllocHandle(STMT): " + StateOn(in_api, SQL_HANDLE_DBC, in_connection);
    }
    std::string failure;
    auto expect = [&](const char* in_call, SQLRETURN in_code, SQLRETURN in_expected) {
        if (failure.empty() && (in_expected != in_code))
        {
            failure = std::string(in_call) + " answered " + std::to_string(in_code) + ": " +
                      StateOn(in_api, SQL_HANDLE_STMT, statement);
        }
    };
    SQLLEN leftLength = 0;
    SQLLEN rightLength = 0;
    expect("SQLPrepare",
           in_api.prepare(statement, Text("SELECT CAST(? AS INT) + CAST(? AS INT) AS total"), SQL_NTS), SQL_SUCCESS);
    expect("SQLBindParameter", in_api.bindParameter(statement, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0,
                                                    &in_left, 0, &leftLength),
           SQL_SUCCESS);
    expect("SQLBindParameter", in_api.bindParameter(statement, 2, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0,
                                                    &in_right, 0, &rightLength),
           SQL_SUCCESS);
    expect("SQLExecute", in_api.execute(statement), SQL_SUCCESS);
    expect("SQLFetch", in_api.fetch(statement), SQL_SUCCESS);
    SQLINTEGER total = 0;
    expect("SQLGetData", in_api.getData(statement, 1, SQL_C_SLONG, &total, 0, nullptr), SQL_SUCCESS);
    if (failure.empty() && (in_left + in_right != total))
    {
        failure = "the sum of " + std::to_string(in_left) + " and " + std::to_string(in_right) + " read as " +
                  std::to_string(total);
    }
    expect("SQLCloseCursor", in_api.closeCursor(statement), SQL_SUCCESS);
    const SQLRETURN freed = in_api.freeHandle(SQL_HANDLE_STMT, statement);
    if (SQL_SUCCESS != freed)
    {
        // Whatever the refusal, the statement must go before the round ends.
        const std::string onStatement = StateOn(in_api, SQL_HANDLE_STMT, statement);
        const std::string onConnection = StateOn(in_api, SQL_HANDLE_DBC, in_connection);
        if (failure.empty())
        {
            failure = "SQLFreeHandle(STMT) answered " + std::to_string(freed) + ", on the statement: '" +
                      onStatement + "', on the connection: '" + onConnection + "'";
        }
        in_api.freeHandle(SQL_HANDLE_STMT, statement);
    }
    return failure;
}

// While it lasts the process runs on one processor of those it may use:
// every thread is then preempted now and then in the middle of a call, and
// a connection handed over meets what another thread's call left halfway.
class OneProcessor
{
public:
    OneProcessor()
    {
        m_isPinned = (0 == sched_getaffinity(0, sizeof m_allowed, &m_allowed));
        if (!m_isPinned)
        {
            return;
        }
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        {
            if (CPU_ISSET(cpu, &m_allowed))
            {
                CPU_SET(cpu, &one);
                break;
            }
        }
        m_isPinned = (0 == sched_setaffinity(0, sizeof one, &one));
    }

    ~OneProcessor()
    {
        if (m_isPinned)
        {
            sched_setaffinity(0, sizeof m_allowed, &m_allowed);
        }
    }

    OneProcessor(const OneProcessor&) = delete;
    OneProcessor& operator=(const OneProcessor&) = delete;

private:
    cpu_set_t m_allowed;
    bool m_isPinned = false;
};

class ProductPoolTest : public ProductHandleCallsTest, public ::testing::WithParamInterface<Road>
{
};

// Eight connections, 32 threads: every connection changes threads all the
// time, and no call is ever refused.
TEST_P(ProductPoolTest, ConnectionsHandedFromThreadToThreadAreNeverRefused)
{
    constexpr int kConnections = 8;
    constexpr int kThreads = 32;
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
    constexpr int kRounds = 50;
#else
    constexpr int kRounds = 300;
#endif
    const Api& api = ApiOf(GetParam());
    const SQLHENV environment = EnvironmentFor(GetParam());
    std::vector<SQLHDBC> connections;
    for (int i = 0; i < kConnections; ++i)
    {
        const SQLHDBC connection = Connect(api, environment);
        ASSERT_NE(nullptr, connection);
        connections.push_back(connection);
    }
    Pool pool(connections);
    // Set before the users start: threads inherit it.
    OneProcessor oneProcessor;
    std::mutex failuresLock;
    std::vector<std::string> failures;
    std::vector<std::thread> users;
    for (int user = 0; user < kThreads; ++user)
    {
        users.emplace_back([&, user] {
            for (int round = 0; round < kRounds; ++round)
            {
                const SQLHDBC connection = pool.Take();
                const std::string failure = PoolRound(api, connection, user, round);
                pool.GiveBack(connection);
                if (!failure.empty())
                {
                    std::lock_guard<std::mutex> lock(failuresLock);
                    failures.push_back(failure);
                }
            }
        });
    }
    for (std::thread& user : users)
    {
        user.join();
    }
    EXPECT_EQ(0u, failures.size()) << "of " << kThreads * kRounds << " rounds, first: "
                                   << (failures.empty() ? std::string() : failures.front());
    for (const SQLHDBC connection : connections)
    {
        ExpectAnAnswer(api, connection);
        Disconnect(api, connection);
    }
    ReleaseEnvironment(GetParam(), environment);
}

INSTANTIATE_TEST_SUITE_P(Roads, ProductPoolTest, ::testing::Values(kDirect, kDriverManager),
                         [](const ::testing::TestParamInfo<Road>& in_info) { return in_info.param.name; });

// ---------------------------------------------------------------------------
// Straight to the library: releases, diagnostics and attributes beside other
// threads' calls.

class ProductDirectCallsTest : public ProductHandleCallsTest
{
protected:
    const Api& m_api = DirectApi();
};

// Which handle another thread tries to free while a connect waits for the
// server's session.
enum class ReleaseDuringConnect
{
    CONNECTION,
    ENVIRONMENT
};

class ProductReleaseDuringConnectTest : public ProductDirectCallsTest,
                                        public ::testing::WithParamInterface<ReleaseDuringConnect>
{
};

// The release is refused with its record on its own handle; the connect it
// met completes, serves, and its session is closed at the disconnect.
TEST_P(ProductReleaseDuringConnectTest, TheConnectCompletesAndItsSessionIsClosedAtTheDisconnect)
{
    ServerOptions options;
    options.faults.push_back(FerrowTestServer::ParseFaultRule("call=OpenSession,occurrence=1,kind=delay,delay=2000"));
    StartServer(options);
    const SQLHENV environment = EnvironmentFor(kDirect);
    SQLHDBC connection = SQL_NULL_HDBC;
    ASSERT_EQ(SQL_SUCCESS, m_api.allocHandle(SQL_HANDLE_DBC, environment, &connection));
    SQLRETURN connected = SQL_ERROR;
    std::atomic<bool> isConnecting{true};
    std::thread connecting([&] {
        connected = m_api.driverConnect(connection, nullptr, Text(ConnectText()), SQL_NTS, nullptr, 0, nullptr,
                                        SQL_DRIVER_NOPROMPT);
        isConnecting.store(false);
    });
    // The server holds the session request back for two seconds (it counts
    // the call once it serves it): well inside them the connect waits.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    const bool isConnection = (ReleaseDuringConnect::CONNECTION == GetParam());
    const SQLSMALLINT type = isConnection ? SQL_HANDLE_DBC : SQL_HANDLE_ENV;
    const SQLHANDLE released = isConnection ? static_cast<SQLHANDLE>(connection) : environment;
    const SQLRETURN freed = m_api.freeHandle(type, released);
    const std::string refusal = StateOn(m_api, type, released);
    const bool wasConnecting = isConnecting.load();
    connecting.join();

    ASSERT_TRUE(wasConnecting) << "the connect ended before the release";
    EXPECT_EQ(1u, m_server->CallCount("OpenSession"));

    EXPECT_EQ(SQL_ERROR, freed);
    EXPECT_EQ("HY010", refusal.substr(0, 5)) << refusal;
    EXPECT_EQ(SQL_SUCCESS, connected) << StateOn(m_api, SQL_HANDLE_DBC, connection);
    ExpectAnAnswer(m_api, connection);
    Disconnect(m_api, connection);
    ReleaseEnvironment(kDirect, environment);
    EXPECT_EQ(m_server->CallCount("OpenSession"), m_server->CallCount("CloseSession"));
    EXPECT_TRUE(m_server->OpenSessions().empty());
}

INSTANTIATE_TEST_SUITE_P(Releases, ProductReleaseDuringConnectTest,
                         ::testing::Values(ReleaseDuringConnect::CONNECTION, ReleaseDuringConnect::ENVIRONMENT),
                         [](const ::testing::TestParamInfo<ReleaseDuringConnect>& in_info) {
                             return (ReleaseDuringConnect::CONNECTION == in_info.param) ? "Connection"
                                                                                        : "Environment";
                         });

// A statement holding a record, read on one thread by SQLGetDiagRec and
// SQLGetDiagField while another frees it: every read answers its record (or
// none while a refused release replaces it), or SQL_INVALID_HANDLE once the
// statement is gone, and the release succeeds or is refused with HY010
// (then tried again).
TEST_F(ProductDirectCallsTest, DiagnosticsReadWhileTheirStatementIsFreedStayValid)
{
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
    constexpr int kRounds = 1000;
#else
    constexpr int kRounds = 3000;
#endif
    const SQLHENV environment = EnvironmentFor(kDirect);
    const SQLHDBC connection = Connect(m_api, environment);
    ASSERT_NE(nullptr, connection);
    std::string failure;
    for (int round = 0; round < kRounds && failure.empty(); ++round)
    {
        SQLHSTMT statement = SQL_NULL_HSTMT;
        ASSERT_EQ(SQL_SUCCESS, m_api.allocHandle(SQL_HANDLE_STMT, connection, &statement));
        // Refused by the driver itself: a fetch without a cursor.
        ASSERT_EQ(SQL_ERROR, m_api.fetch(statement));
        std::atomic<bool> started{false};
        std::string readFailure;
        std::thread reading([&] {
            started.store(true);
            // Bounded: while reads keep coming the release may be refused
            // every time.
            for (int read = 0; read < 100; ++read)
            {
                SQLCHAR state[6] = {0};
                SQLINTEGER native = 0;
                SQLCHAR text[256] = {0};
                SQLSMALLINT length = 0;
                const SQLRETURN got = (0 == read % 2)
                                          ? m_api.getDiagRec(SQL_HANDLE_STMT, statement, 1, state, &native, text,
                                                             sizeof text, &length)
                                          : m_api.getDiagField(SQL_HANDLE_STMT, statement, 1, SQL_DIAG_SQLSTATE,
                                                               state, sizeof state, &length);
                if (SQL_INVALID_HANDLE == got)
                {
                    return;
                }
                // A refused release replaces the record with its own, of the
                // same state: between the two there is none.
                if (SQL_NO_DATA == got)
                {
                    continue;
                }
                if ((SQL_SUCCESS != got) || (std::string("HY010") != reinterpret_cast<const char*>(state)))
                {
                    readFailure = "read " + std::to_string(read) + " answered " + std::to_string(got) + " '" +
                                  reinterpret_cast<const char*>(state) + "'";
                    return;
                }
            }
        });
        while (!started.load())
        {
        }
        SQLRETURN freed = SQL_ERROR;
        std::string refusal;
        while (SQL_SUCCESS != (freed = m_api.freeHandle(SQL_HANDLE_STMT, statement)))
        {
            refusal = StateOn(m_api, SQL_HANDLE_STMT, statement);
            if ((SQL_ERROR != freed) || ("HY010" != refusal.substr(0, 5)))
            {
                break;
            }
        }
        reading.join();
        if (SQL_SUCCESS != freed)
        {
            failure = "SQLFreeHandle(STMT) answered " + std::to_string(freed) + " '" + refusal + "'";
        }
        else if (!readFailure.empty())
        {
            failure = readFailure;
        }
        if (!failure.empty())
        {
            failure += " in round " + std::to_string(round + 1);
        }
    }
    EXPECT_EQ("", failure);
    ExpectAnAnswer(m_api, connection);
    Disconnect(m_api, connection);
    ReleaseEnvironment(kDirect, environment);
}

// One thread: an environment with a connection allocated, connected or not,
// is kept with HY010 on it, and the connection serves on.
TEST_F(ProductDirectCallsTest, AnEnvironmentWithAConnectionIsKept)
{
    const SQLHENV environment = EnvironmentFor(kDirect);
    SQLHDBC idle = SQL_NULL_HDBC;
    ASSERT_EQ(SQL_SUCCESS, m_api.allocHandle(SQL_HANDLE_DBC, environment, &idle));
    EXPECT_EQ(SQL_ERROR, m_api.freeHandle(SQL_HANDLE_ENV, environment));
    EXPECT_EQ("HY010", StateOn(m_api, SQL_HANDLE_ENV, environment).substr(0, 5));
    EXPECT_EQ(SQL_SUCCESS, m_api.freeHandle(SQL_HANDLE_DBC, idle));

    const SQLHDBC connection = Connect(m_api, environment);
    ASSERT_NE(nullptr, connection);
    EXPECT_EQ(SQL_ERROR, m_api.freeHandle(SQL_HANDLE_ENV, environment));
    EXPECT_EQ("HY010", StateOn(m_api, SQL_HANDLE_ENV, environment).substr(0, 5));
    ExpectAnAnswer(m_api, connection);
    Disconnect(m_api, connection);
    ReleaseEnvironment(kDirect, environment);
}

// Under threads: one thread reads on a connection of the environment while
// another tries to free the environment, round after round. Every release
// is refused with HY010, and no call of the reading thread meets a handle
// that went.
TEST_F(ProductDirectCallsTest, AnEnvironmentIsKeptWhileAnotherThreadUsesItsConnection)
{
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
    constexpr int kRounds = 100;
#else
    constexpr int kRounds = 250;
#endif
    const SQLHENV environment = EnvironmentFor(kDirect);
    const SQLHDBC connection = Connect(m_api, environment);
    ASSERT_NE(nullptr, connection);
    std::atomic<bool> isReading{true};
    std::string readFailure;
    std::thread reading([&] {
        while (isReading.load() && readFailure.empty())
        {
            SQLHSTMT statement = SQL_NULL_HSTMT;
            if (SQL_SUCCESS != m_api.allocHandle(SQL_HANDLE_STMT, connection, &statement))
            {
                readFailure = "SQLAllocHandle(STMT): " + StateOn(m_api, SQL_HANDLE_DBC, connection);
                return;
            }
            const SQLRETURN executed = m_api.execDirect(
                statement, Text("SELECT 1 AS one UNION ALL SELECT 2 UNION ALL SELECT 3"), SQL_NTS);
            SQLRETURN fetched = executed;
            while (SQL_SUCCESS == fetched)
            {
                fetched = m_api.fetch(statement);
            }
            if ((SQL_SUCCESS != executed) || (SQL_NO_DATA != fetched))
            {
                readFailure = "the read answered " + std::to_string(executed) + ", " + std::to_string(fetched) +
                              ": " + StateOn(m_api, SQL_HANDLE_STMT, statement);
            }
            const SQLRETURN freed = m_api.freeHandle(SQL_HANDLE_STMT, statement);
            if (readFailure.empty() && (SQL_SUCCESS != freed))
            {
                readFailure = "SQLFreeHandle(STMT) answered " + std::to_string(freed);
            }
        }
    });
    int kept = 0;
    std::string releaseFailure;
    for (int round = 0; round < kRounds; ++round)
    {
        const SQLRETURN freed = m_api.freeHandle(SQL_HANDLE_ENV, environment);
        const std::string state = StateOn(m_api, SQL_HANDLE_ENV, environment);
        if ((SQL_ERROR == freed) && ("HY010" == state.substr(0, 5)))
        {
            ++kept;
        }
        else if (releaseFailure.empty())
        {
            releaseFailure = "round " + std::to_string(round + 1) + ": " + std::to_string(freed) + " '" + state + "'";
        }
        if (SQL_SUCCESS == freed)
        {
            break;
        }
        std::this_thread::yield();
    }
    isReading.store(false);
    reading.join();
    EXPECT_EQ(kRounds, kept) << releaseFailure;
    EXPECT_EQ("", readFailure);
    if (kRounds == kept)
    {
        ExpectAnAnswer(m_api, connection);
        Disconnect(m_api, connection);
        ReleaseEnvironment(kDirect, environment);
    }
}

// SQLSetConnectAttr(SQL_ATTR_AUTOCOMMIT, OFF) while another thread executes
// on the connection: each answer that is SQL_ERROR has its record, on either
// thread, round after round.
TEST_F(ProductDirectCallsTest, EveryFailureOfAnAttributeSetBesideAnExecutionHasItsRecord)
{
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
    constexpr int kRounds = 150;
#else
    constexpr int kRounds = 400;
#endif
    const SQLHENV environment = EnvironmentFor(kDirect);
    const SQLHDBC connection = Connect(m_api, environment);
    ASSERT_NE(nullptr, connection);
    SQLHSTMT statement = SQL_NULL_HSTMT;
    ASSERT_EQ(SQL_SUCCESS, m_api.allocHandle(SQL_HANDLE_STMT, connection, &statement));
    std::atomic<bool> isExecuting{true};
    std::string executeFailure;
    int executeErrors = 0;
    std::thread executing([&] {
        while (isExecuting.load() && executeFailure.empty())
        {
            const SQLRETURN executed = m_api.execDirect(statement, Text("SELECT 1 AS one"), SQL_NTS);
            if (SQL_ERROR == executed)
            {
                ++executeErrors;
                const std::string state = StateOn(m_api, SQL_HANDLE_STMT, statement);
                if (state.empty())
                {
                    executeFailure = "SQLExecDirect answered SQL_ERROR without a record";
                }
            }
            m_api.closeCursor(statement);
        }
    });
    int errors = 0;
    int withoutRecord = 0;
    std::set<std::string> states;
    for (int round = 0; round < kRounds; ++round)
    {
        const SQLRETURN set = m_api.setConnectAttr(connection, SQL_ATTR_AUTOCOMMIT,
                                                   reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0);
        if (SQL_ERROR == set)
        {
            ++errors;
            const std::string state = StateOn(m_api, SQL_HANDLE_DBC, connection);
            if (state.empty())
            {
                ++withoutRecord;
            }
            else
            {
                states.insert(state.substr(0, 5));
            }
        }
    }
    isExecuting.store(false);
    executing.join();
    EXPECT_EQ(0, withoutRecord) << "of " << errors << " errors in " << kRounds << " rounds";
    EXPECT_EQ("", executeFailure) << "of " << executeErrors << " errors";
    // The server has no transactions: turning auto-commit off is refused.
    EXPECT_EQ(kRounds, errors);
    for (const std::string& state : states)
    {
        EXPECT_TRUE(("HYC00" == state) || ("HY010" == state)) << state;
    }
    EXPECT_EQ(SQL_SUCCESS, m_api.freeHandle(SQL_HANDLE_STMT, statement));
    ExpectAnAnswer(m_api, connection);
    Disconnect(m_api, connection);
    ReleaseEnvironment(kDirect, environment);
}

} // namespace
