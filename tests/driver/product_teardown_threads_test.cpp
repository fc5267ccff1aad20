// The product library against the test server in this process: a statement
// released on one thread (freed with its cursor open, closed with
// SQLFreeStmt(SQL_CLOSE), closed with SQLCloseCursor and then freed,
// cancelled, or read row by row and then freed) while another thread disconnects and frees its connection,
// round after round. Every call answers one of its documented codes with a
// readable record, the process lives and the next connection works.
//
// Two roads. Straight to the library, as a driver manager without thread
// protection calls it: the disconnecting thread also frees the driver's
// environment, as unixODBC does when its last connection to the driver
// closes, so the statement's thread may call on handles that went with it.
// Through unixODBC, at its default thread protection and at level 0, only
// what the driver manager itself supports: the statement's thread lets go
// of it and returns, then another thread disconnects and frees the
// connection. unixODBC 2.3.11 has no defined outcome for the race itself:
// its SQLDisconnect frees its own statement block while the other thread's
// call still uses it, and it then crashes in its own code at every
// "Threading" level, before the driver is called.
//
// FERROW_TEARDOWN_ROUNDS lowers the rounds of each case; the ThreadSanitizer
// build runs 250 straight to the library (each round connects to the
// server).
#include "unixodbc_testing.h"

#include <dlfcn.h>

#include <TestServer/HS2Server.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>
#include <tuple>

using namespace FerrowTest;
using FerrowTestServer::HS2Server;
using FerrowTestServer::ServerOptions;

namespace {

#if defined(__SANITIZE_THREAD__)
// A round under ThreadSanitizer takes ten times as long.
constexpr int kDirectRounds = 250;
#else
constexpr int kDirectRounds = 1000;
#endif
constexpr int kDriverManagerRounds = 50;

int Rounds(int in_default)
{
    const char* value = std::getenv("FERROW_TEARDOWN_ROUNDS");
    const int rounds = (nullptr == value) ? 0 : std::atoi(value);
    return (rounds > 0) ? std::min(rounds, in_default) : in_default;
}

// How the statement's thread lets go of it.
enum class Release
{
    FREE_WITH_OPEN_CURSOR,
    FREE_STMT_CLOSE,
    CLOSE_CURSOR_THEN_FREE,
    CANCEL_THEN_FREE,
    // Row-by-row reading goes on (fetch and SQLGetData, which count on the
    // statement's record alone), then the statement is freed.
    READ_THEN_FREE
};

const char* NameOf(Release in_release)
{
    switch (in_release)
    {
    case Release::FREE_WITH_OPEN_CURSOR:
        return "FreeWithOpenCursor";
    case Release::FREE_STMT_CLOSE:
        return "FreeStmtClose";
    case Release::CLOSE_CURSOR_THEN_FREE:
        return "CloseCursorThenFree";
    case Release::CANCEL_THEN_FREE:
        return "CancelThenFree";
    case Release::READ_THEN_FREE:
        return "ReadThenFree";
    }
    return "?";
}

// The functions a round calls: unixODBC's, or the library's own.
struct Api
{
    decltype(&::SQLAllocHandle) allocHandle;
    decltype(&::SQLSetEnvAttr) setEnvAttr;
    decltype(&::SQLDriverConnect) driverConnect;
    decltype(&::SQLExecDirect) execDirect;
    decltype(&::SQLFetch) fetch;
    decltype(&::SQLGetData) getData;
    decltype(&::SQLFreeHandle) freeHandle;
    decltype(&::SQLFreeStmt) freeStmt;
    decltype(&::SQLCloseCursor) closeCursor;
    decltype(&::SQLCancel) cancel;
    decltype(&::SQLDisconnect) disconnect;
    decltype(&::SQLGetDiagRec) getDiagRec;
};

const Api kDriverManagerApi{&::SQLAllocHandle, &::SQLSetEnvAttr, &::SQLDriverConnect, &::SQLExecDirect,
                            &::SQLFetch,       &::SQLGetData,    &::SQLFreeHandle,    &::SQLFreeStmt,
                            &::SQLCloseCursor, &::SQLCancel,     &::SQLDisconnect,    &::SQLGetDiagRec};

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
        Resolve(library, "SQLFetch", loaded.fetch);
        Resolve(library, "SQLGetData", loaded.getData);
        Resolve(library, "SQLFreeHandle", loaded.freeHandle);
        Resolve(library, "SQLFreeStmt", loaded.freeStmt);
        Resolve(library, "SQLCloseCursor", loaded.closeCursor);
        Resolve(library, "SQLCancel", loaded.cancel);
        Resolve(library, "SQLDisconnect", loaded.disconnect);
        Resolve(library, "SQLGetDiagRec", loaded.getDiagRec);
        return loaded;
    }();
    return api;
}

// How a round reaches the library: straight, or through one of the product's
// odbcinst.ini sections, by thread protection.
struct Road
{
    const char* name;
    const char* driver; // null: straight to the library
    const char* keys;
};

const Road kDirect{"Direct", nullptr, ""};
const Road kDefault{"Default", "Ferrow Product", ""};
const Road kNone{"Level0", "Ferrow Product Threading 0", "Threading=0\n"};

// A call's code, and its record's state read at once on the handle given
// ("" without a record; "invalid" when the handle was freed meanwhile).
struct Outcome
{
    SQLRETURN code = SQL_SUCCESS;
    std::string state;
    std::string message;
};

Outcome Answer(const Api& in_api, SQLRETURN in_code, SQLSMALLINT in_type, SQLHANDLE in_handle)
{
    Outcome outcome{in_code, "", ""};
    if (SQL_ERROR == in_code)
    {
        SQLCHAR state[6] = {0};
        SQLINTEGER native = 0;
        SQLCHAR text[512] = {0};
        SQLSMALLINT length = 0;
        const SQLRETURN read = in_api.getDiagRec(in_type, in_handle, 1, state, &native, text, sizeof text, &length);
        outcome.state = (SQL_INVALID_HANDLE == read) ? "invalid" : reinterpret_cast<const char*>(state);
        outcome.message = std::to_string(read) + " " + reinterpret_cast<const char*>(text);
    }
    return outcome;
}

std::string Describe(const Outcome& in_outcome)
{
    return std::to_string(in_outcome.code) + (in_outcome.state.empty() ? "" : " " + in_outcome.state) +
           (in_outcome.message.empty() ? "" : " (" + in_outcome.message + ")");
}

// A documented answer: success, the handle already gone, or an error whose
// record names one of the states (or whose handle went before it was read).
bool IsOneOf(const Outcome& in_outcome, const std::set<std::string>& in_states)
{
    if ((SQL_SUCCESS == in_outcome.code) || (SQL_INVALID_HANDLE == in_outcome.code))
    {
        return true;
    }
    return (SQL_ERROR == in_outcome.code) &&
           (("invalid" == in_outcome.state) || (in_states.end() != in_states.find(in_outcome.state)));
}

class ProductTeardownTest : public UnixODBCTest, public ::testing::WithParamInterface<std::tuple<Release, Road>>
{
protected:
    void SetUp() override
    {
        std::signal(SIGPIPE, SIG_IGN);
        UnixODBCTest::SetUp();
        m_server = std::make_unique<HS2Server>(ServerOptions());
        m_port = m_server->Start();
    }

    void TearDown() override
    {
        UnixODBCTest::TearDown();
        m_server.reset();
    }

    std::vector<DriverUnderTest> Drivers() const override
    {
        std::vector<DriverUnderTest> drivers;
        for (const Road& road : {kDefault, kNone})
        {
            drivers.push_back(
                {road.driver, FERROW_PRODUCT_DRIVER_LIBRARY, "tavro.ferrowodbc.ini", "TAVROFERROWINI", road.keys});
        }
        return drivers;
    }

    static const Api& ApiOf(const Road& in_road) { return (nullptr == in_road.driver) ? DirectApi() : kDriverManagerApi; }

    // The environment a connection of the road is made in: the driver
    // manager's, or one of the library's own made for it.
    SQLHENV EnvironmentFor(const Road& in_road)
    {
        if (nullptr != in_road.driver)
        {
            return m_environment;
        }
        const Api& api = DirectApi();
        SQLHENV environment = SQL_NULL_HENV;
        if ((SQL_SUCCESS != api.allocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment)) ||
            (SQL_SUCCESS !=
             api.setEnvAttr(environment, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0)))
        {
            ADD_FAILURE() << "the library's environment";
        }
        return environment;
    }

    // A connection on the road; null on failure.
    SQLHDBC Connect(const Road& in_road, SQLHENV in_environment)
    {
        const Api& api = ApiOf(in_road);
        SQLHDBC connection = SQL_NULL_HDBC;
        if (SQL_SUCCESS != api.allocHandle(SQL_HANDLE_DBC, in_environment, &connection))
        {
            return SQL_NULL_HDBC;
        }
        // Straight to the library the connection string still names a
        // driver, as the driver manager passes it on.
        const std::string driver =
            std::string("DRIVER={") + ((nullptr == in_road.driver) ? kDefault.driver : in_road.driver) + "};";
        const std::string text =
            driver + "Host=127.0.0.1;Port=" + std::to_string(m_port) + ";AuthMech=0;ThriftTransport=0";
        const SQLRETURN connected =
            api.driverConnect(connection, nullptr, Text(text), SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
        if (!SQL_SUCCEEDED(connected))
        {
            ADD_FAILURE() << "connect: " << Describe(Answer(api, SQL_ERROR, SQL_HANDLE_DBC, connection));
            api.freeHandle(SQL_HANDLE_DBC, connection);
            return SQL_NULL_HDBC;
        }
        return connection;
    }

    // The statement's side of a round.
    static Outcome ReleaseStatement(const Api& in_api, Release in_release, SQLHSTMT in_statement,
                                    SQLHDBC in_connection, std::string& out_failure)
    {
        // unixODBC reads a failed statement release's record from the
        // connection, as the release returns.
        auto freed = [&] {
            return Answer(in_api, in_api.freeHandle(SQL_HANDLE_STMT, in_statement), SQL_HANDLE_DBC, in_connection);
        };
        auto onStatement = [&](SQLRETURN in_code) { return Answer(in_api, in_code, SQL_HANDLE_STMT, in_statement); };
        auto check = [&](const char* in_call, const Outcome& in_outcome, const std::set<std::string>& in_states) {
            if (!IsOneOf(in_outcome, in_states) && out_failure.empty())
            {
                out_failure = std::string(in_call) + " answered " + Describe(in_outcome);
            }
            return in_outcome;
        };
        switch (in_release)
        {
        case Release::FREE_WITH_OPEN_CURSOR:
            return check("SQLFreeHandle", freed(), {"HY010"});
        case Release::FREE_STMT_CLOSE:
            return check("SQLFreeStmt", onStatement(in_api.freeStmt(in_statement, SQL_CLOSE)), {"HY010"});
        case Release::CLOSE_CURSOR_THEN_FREE:
            check("SQLCloseCursor", onStatement(in_api.closeCursor(in_statement)), {"HY010", "24000"});
            return check("SQLFreeHandle", freed(), {"HY010"});
        case Release::CANCEL_THEN_FREE:
            check("SQLCancel", onStatement(in_api.cancel(in_statement)), {"HY010"});
            return check("SQLFreeHandle", freed(), {"HY010"});
        case Release::READ_THEN_FREE:
            ReadUntilGone(in_api, in_statement, check);
            return check("SQLFreeHandle", freed(), {"HY010"});
        }
        return Outcome();
    }

    // Fetches and reads the first column until the statement is gone (or
    // for a while): each answer is data, the end of the rows, the handle
    // gone, or a refusal while the connection is being closed.
    template <class TCheck>
    static void ReadUntilGone(const Api& in_api, SQLHSTMT in_statement, TCheck& io_check)
    {
        const std::set<std::string> refusals{"HY010", "24000", "08003"};
        for (int read = 0; read < 50; ++read)
        {
            const SQLRETURN fetched = in_api.fetch(in_statement);
            if (SQL_INVALID_HANDLE == fetched)
            {
                return;
            }
            if (SQL_NO_DATA != fetched)
            {
                io_check("SQLFetch", Answer(in_api, fetched, SQL_HANDLE_STMT, in_statement), refusals);
            }
            SQLINTEGER value = 0;
            const SQLRETURN got = in_api.getData(in_statement, 1, SQL_C_SLONG, &value, 0, nullptr);
            if (SQL_INVALID_HANDLE == got)
            {
                return;
            }
            io_check("SQLGetData", Answer(in_api, got, SQL_HANDLE_STMT, in_statement), refusals);
        }
    }

    // One round: a statement with an open cursor, released on one thread
    // while another disconnects and frees the connection (and, straight to
    // the library, its environment). What either left undone is done
    // afterwards, and must then succeed.
    void Round(Release in_release, const Road& in_road)
    {
        const Api& api = ApiOf(in_road);
        const bool isDirect = (nullptr == in_road.driver);
        SQLHENV environment = EnvironmentFor(in_road);
        SQLHDBC connection = Connect(in_road, environment);
        ASSERT_NE(nullptr, connection);
        SQLHSTMT statement = SQL_NULL_HSTMT;
        ASSERT_EQ(SQL_SUCCESS, api.allocHandle(SQL_HANDLE_STMT, connection, &statement));
        ASSERT_EQ(SQL_SUCCESS, api.execDirect(statement, Text("SELECT 1 AS one UNION ALL SELECT 2"), SQL_NTS))
            << Describe(Answer(api, SQL_ERROR, SQL_HANDLE_STMT, statement));
        ASSERT_EQ(SQL_SUCCESS, api.fetch(statement));

        // Straight to the library the two threads race; through the driver
        // manager the connection is handed over once the statement's thread
        // is done with it.
        std::atomic<int> ready{0};
        auto start = [&] {
            ready.fetch_add(1);
            while (isDirect && ready.load() < 2)
            {
            }
        };
        std::string failure;
        Outcome released;
        std::thread releasing([&] {
            start();
            released = ReleaseStatement(api, in_release, statement, connection, failure);
        });
        if (!isDirect)
        {
            releasing.join();
            EXPECT_EQ(SQL_SUCCESS, released.code) << NameOf(in_release) << ": " << Describe(released);
        }
        start();
        const Outcome disconnected = Answer(api, api.disconnect(connection), SQL_HANDLE_DBC, connection);
        Outcome connectionFreed;
        Outcome environmentFreed;
        if (SQL_SUCCESS == disconnected.code)
        {
            connectionFreed = Answer(api, api.freeHandle(SQL_HANDLE_DBC, connection), SQL_HANDLE_DBC, connection);
            if (isDirect && (SQL_SUCCESS == connectionFreed.code))
            {
                environmentFreed =
                    Answer(api, api.freeHandle(SQL_HANDLE_ENV, environment), SQL_HANDLE_ENV, environment);
            }
        }
        if (releasing.joinable())
        {
            releasing.join();
        }

        EXPECT_EQ("", failure);
        if (!isDirect)
        {
            EXPECT_EQ(SQL_SUCCESS, disconnected.code) << Describe(disconnected);
        }
        // The disconnect waits for the statement's call; it may refuse only
        // when calls keep coming, or, rarely, while the statement's release
        // is still leaving its cursor (25000), with its record; the second
        // disconnect below then succeeds.
        EXPECT_TRUE(SQL_SUCCESS == disconnected.code || "HY010" == disconnected.state ||
                    "25000" == disconnected.state)
            << Describe(disconnected);
        EXPECT_TRUE(IsOneOf(connectionFreed, {"HY010"})) << Describe(connectionFreed);
        EXPECT_NE(SQL_INVALID_HANDLE, connectionFreed.code);
        EXPECT_TRUE(IsOneOf(environmentFreed, {"HY010"})) << Describe(environmentFreed);
        EXPECT_NE(SQL_INVALID_HANDLE, environmentFreed.code);
        const bool isStatementFreed = (Release::FREE_STMT_CLOSE != in_release) && (SQL_SUCCESS == released.code);
        if (SQL_SUCCESS != disconnected.code)
        {
            if (!isStatementFreed)
            {
                EXPECT_EQ(SQL_SUCCESS, api.freeHandle(SQL_HANDLE_STMT, statement));
            }
            EXPECT_EQ(SQL_SUCCESS, api.disconnect(connection))
                << Describe(Answer(api, SQL_ERROR, SQL_HANDLE_DBC, connection));
        }
        if (SQL_SUCCESS != connectionFreed.code)
        {
            EXPECT_EQ(SQL_SUCCESS, api.freeHandle(SQL_HANDLE_DBC, connection))
                << Describe(Answer(api, SQL_ERROR, SQL_HANDLE_DBC, connection));
        }
        if (isDirect && (SQL_SUCCESS != environmentFreed.code || SQL_SUCCESS != connectionFreed.code))
        {
            EXPECT_EQ(SQL_SUCCESS, api.freeHandle(SQL_HANDLE_ENV, environment));
        }
    }

    // A new connection answers a query.
    void ExpectTheNextConnectionWorks(const Road& in_road)
    {
        const Api& api = ApiOf(in_road);
        SQLHENV environment = EnvironmentFor(in_road);
        SQLHDBC connection = Connect(in_road, environment);
        ASSERT_NE(nullptr, connection);
        SQLHSTMT statement = SQL_NULL_HSTMT;
        ASSERT_EQ(SQL_SUCCESS, api.allocHandle(SQL_HANDLE_STMT, connection, &statement));
        ASSERT_EQ(SQL_SUCCESS, api.execDirect(statement, Text("SELECT 6 * 7 AS answer"), SQL_NTS))
            << Describe(Answer(api, SQL_ERROR, SQL_HANDLE_STMT, statement));
        ASSERT_EQ(SQL_SUCCESS, api.fetch(statement));
        SQLINTEGER answer = 0;
        EXPECT_EQ(SQL_SUCCESS, api.getData(statement, 1, SQL_C_SLONG, &answer, 0, nullptr));
        EXPECT_EQ(42, answer);
        EXPECT_EQ(SQL_NO_DATA, api.fetch(statement));
        EXPECT_EQ(SQL_SUCCESS, api.freeHandle(SQL_HANDLE_STMT, statement));
        EXPECT_EQ(SQL_SUCCESS, api.disconnect(connection));
        EXPECT_EQ(SQL_SUCCESS, api.freeHandle(SQL_HANDLE_DBC, connection));
        if (nullptr == in_road.driver)
        {
            EXPECT_EQ(SQL_SUCCESS, api.freeHandle(SQL_HANDLE_ENV, environment));
        }
    }

    std::unique_ptr<HS2Server> m_server;
    int m_port = 0;
};

TEST_P(ProductTeardownTest, ReleasingAStatementWhileItsConnectionIsClosedAnswersADocumentedCode)
{
    const Release release = std::get<0>(GetParam());
    const Road& road = std::get<1>(GetParam());
#if defined(__SANITIZE_THREAD__)
    // unixODBC is not instrumented: here the rounds go straight to the
    // library only.
    if (nullptr != road.driver)
    {
        GTEST_SKIP() << "through unixODBC only without ThreadSanitizer";
    }
#endif
    const int rounds = Rounds((nullptr == road.driver) ? kDirectRounds : kDriverManagerRounds);
    for (int round = 0; round < rounds && !HasFailure(); ++round)
    {
        Round(release, road);
        if (HasFailure())
        {
            ADD_FAILURE() << "in round " << round + 1 << " of " << rounds;
        }
    }
    ExpectTheNextConnectionWorks(road);
}

INSTANTIATE_TEST_SUITE_P(Releases, ProductTeardownTest,
                         ::testing::Combine(::testing::Values(Release::FREE_WITH_OPEN_CURSOR, Release::FREE_STMT_CLOSE,
                                                              Release::CLOSE_CURSOR_THEN_FREE,
                                                              Release::CANCEL_THEN_FREE, Release::READ_THEN_FREE),
                                            ::testing::Values(kDirect, kDefault, kNone)),
                         [](const auto& in_info) {
                             return std::string(NameOf(std::get<0>(in_info.param))) + "_" +
                                    std::get<1>(in_info.param).name;
                         });

} // namespace
