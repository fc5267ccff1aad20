// The product library through unixODBC against the test server in this
// process: a statement released on one thread (freed with its cursor open,
// closed with SQLFreeStmt(SQL_CLOSE), closed with SQLCloseCursor and then
// freed, or cancelled) while another thread disconnects and frees its
// connection, round after round, under the driver manager's default thread
// protection and with its level 0 (none) set in the driver's section. Every
// call answers one of its documented codes with a readable record, the
// process lives and the next connection works.
//
// unixODBC 2.3.11 reads "Threading" from the driver's section, else from
// [ODBC], else takes 0: the default is level 0. Levels 1 to 3 serialise the
// two calls in the driver manager, whose SQLDisconnect frees the statement's
// handle while the other thread waits in it with that handle: the driver
// manager then crashes on its own freed handle before the driver is called,
// so these rounds have no defined outcome there.
//
// FERROW_TEARDOWN_ROUNDS lowers the rounds of each case (the ThreadSanitizer
// build runs fewer: each round connects to the server).
#include "unixodbc_testing.h"

#include <TestServer/HS2Server.h>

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

constexpr int kDefaultRounds = 1000;

int Rounds()
{
    const char* value = std::getenv("FERROW_TEARDOWN_ROUNDS");
    const int rounds = (nullptr == value) ? 0 : std::atoi(value);
    return (rounds > 0) ? rounds : kDefaultRounds;
}

// How the statement's thread lets go of it.
enum class Release
{
    FREE_WITH_OPEN_CURSOR,
    FREE_STMT_CLOSE,
    CLOSE_CURSOR_THEN_FREE,
    CANCEL_THEN_FREE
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
    }
    return "?";
}

// The odbcinst.ini sections of the product, by thread protection.
struct Protection
{
    const char* name;
    const char* driver;
    const char* keys;
};

const Protection kDefault{"Default", "Ferrow Product", ""};
const Protection kNone{"Level0", "Ferrow Product Threading 0", "Threading=0\n"};

// A call's code, and its record's state read at once on the handle given
// ("" without a record; "invalid" when the handle was freed meanwhile).
struct Outcome
{
    SQLRETURN code = SQL_SUCCESS;
    std::string state;
    std::string message;
};

Outcome Answer(SQLRETURN in_code, SQLSMALLINT in_type, SQLHANDLE in_handle)
{
    Outcome outcome{in_code, "", ""};
    if (SQL_ERROR == in_code)
    {
        SQLCHAR state[6] = {0};
        SQLINTEGER native = 0;
        SQLCHAR text[512] = {0};
        SQLSMALLINT length = 0;
        const SQLRETURN read = SQLGetDiagRec(in_type, in_handle, 1, state, &native, text, sizeof text, &length);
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

class ProductTeardownTest : public UnixODBCTest,
                            public ::testing::WithParamInterface<std::tuple<Release, Protection>>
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
        for (const Protection& protection : {kDefault, kNone})
        {
            drivers.push_back({protection.driver, FERROW_PRODUCT_DRIVER_LIBRARY, "tavro.ferrowodbc.ini",
                               "TAVROFERROWINI", protection.keys});
        }
        return drivers;
    }

    // A connection through the protection's driver entry; null on failure.
    SQLHDBC Connect(const Protection& in_protection)
    {
        SQLHDBC connection = SQL_NULL_HDBC;
        if (SQL_SUCCESS != SQLAllocHandle(SQL_HANDLE_DBC, m_environment, &connection))
        {
            return SQL_NULL_HDBC;
        }
        const std::string text = std::string("DRIVER={") + in_protection.driver +
                                 "};Host=127.0.0.1;Port=" + std::to_string(m_port) + ";AuthMech=0;ThriftTransport=0";
        const SQLRETURN connected =
            SQLDriverConnect(connection, nullptr, Text(text), SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
        if (!SQL_SUCCEEDED(connected))
        {
            ADD_FAILURE() << "connect: " << DiagnosticOf(SQL_HANDLE_DBC, connection).m_message;
            SQLFreeHandle(SQL_HANDLE_DBC, connection);
            return SQL_NULL_HDBC;
        }
        return connection;
    }

    // The statement's side of a round.
    static Outcome ReleaseStatement(Release in_release, SQLHSTMT in_statement, SQLHDBC in_connection,
                                    std::string& out_failure)
    {
        // unixODBC reads a failed statement release's record from the
        // connection, as the release returns.
        auto freed = [&] { return Answer(SQLFreeHandle(SQL_HANDLE_STMT, in_statement), SQL_HANDLE_DBC, in_connection); };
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
            return check("SQLFreeStmt", Answer(SQLFreeStmt(in_statement, SQL_CLOSE), SQL_HANDLE_STMT, in_statement),
                         {"HY010"});
        case Release::CLOSE_CURSOR_THEN_FREE:
            check("SQLCloseCursor", Answer(SQLCloseCursor(in_statement), SQL_HANDLE_STMT, in_statement),
                  {"HY010", "24000"});
            return check("SQLFreeHandle", freed(), {"HY010"});
        case Release::CANCEL_THEN_FREE:
            check("SQLCancel", Answer(SQLCancel(in_statement), SQL_HANDLE_STMT, in_statement), {"HY010"});
            return check("SQLFreeHandle", freed(), {"HY010"});
        }
        return Outcome();
    }

    // One round: a statement with an open cursor, released on one thread
    // while another disconnects and frees the connection. What either left
    // undone is done afterwards, and must then succeed.
    void Round(Release in_release, const Protection& in_protection)
    {
        SQLHDBC connection = Connect(in_protection);
        ASSERT_NE(nullptr, connection);
        SQLHSTMT statement = SQL_NULL_HSTMT;
        ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_STMT, connection, &statement));
        ASSERT_EQ(SQL_SUCCESS, SQLExecDirect(statement, Text("SELECT 1 AS one UNION ALL SELECT 2"), SQL_NTS))
            << DiagnosticOf(SQL_HANDLE_STMT, statement).m_message;
        ASSERT_EQ(SQL_SUCCESS, SQLFetch(statement));

        std::atomic<int> ready{0};
        auto start = [&] {
            ready.fetch_add(1);
            while (ready.load() < 2)
            {
            }
        };
        std::string failure;
        Outcome released;
        std::thread releasing([&] {
            start();
            released = ReleaseStatement(in_release, statement, connection, failure);
        });
        start();
        const Outcome disconnected = Answer(SQLDisconnect(connection), SQL_HANDLE_DBC, connection);
        Outcome connectionFreed;
        if (SQL_SUCCESS == disconnected.code)
        {
            connectionFreed = Answer(SQLFreeHandle(SQL_HANDLE_DBC, connection), SQL_HANDLE_DBC, connection);
        }
        releasing.join();

        EXPECT_EQ("", failure);
        // The disconnect waits for the statement's call; it may refuse only
        // when calls keep coming, with its record.
        EXPECT_TRUE(SQL_SUCCESS == disconnected.code || "HY010" == disconnected.state) << Describe(disconnected);
        EXPECT_TRUE(IsOneOf(connectionFreed, {"HY010"})) << Describe(connectionFreed);
        EXPECT_NE(SQL_INVALID_HANDLE, connectionFreed.code);
        const bool isStatementFreed = (Release::FREE_STMT_CLOSE != in_release) && (SQL_SUCCESS == released.code);
        if (SQL_SUCCESS != disconnected.code)
        {
            if (!isStatementFreed)
            {
                EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_STMT, statement));
            }
            EXPECT_EQ(SQL_SUCCESS, SQLDisconnect(connection)) << DiagnosticOf(SQL_HANDLE_DBC, connection).m_message;
        }
        if (SQL_SUCCESS != connectionFreed.code)
        {
            EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_DBC, connection))
                << DiagnosticOf(SQL_HANDLE_DBC, connection).m_message;
        }
    }

    // A new connection answers a query.
    void ExpectTheNextConnectionWorks(const Protection& in_protection)
    {
        SQLHDBC connection = Connect(in_protection);
        ASSERT_NE(nullptr, connection);
        SQLHSTMT statement = SQL_NULL_HSTMT;
        ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_STMT, connection, &statement));
        ASSERT_EQ(SQL_SUCCESS, SQLExecDirect(statement, Text("SELECT 6 * 7 AS answer"), SQL_NTS))
            << DiagnosticOf(SQL_HANDLE_STMT, statement).m_message;
        EXPECT_EQ(std::vector<std::string>{"42"}, ResultRows(statement));
        EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_STMT, statement));
        EXPECT_EQ(SQL_SUCCESS, SQLDisconnect(connection));
        EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_DBC, connection));
    }

    std::unique_ptr<HS2Server> m_server;
    int m_port = 0;
};

TEST_P(ProductTeardownTest, ReleasingAStatementWhileItsConnectionIsClosedAnswersADocumentedCode)
{
    const Release release = std::get<0>(GetParam());
    const Protection& protection = std::get<1>(GetParam());
    const int rounds = Rounds();
    for (int round = 0; round < rounds && !HasFailure(); ++round)
    {
        Round(release, protection);
        if (HasFailure())
        {
            ADD_FAILURE() << "in round " << round + 1 << " of " << rounds;
        }
    }
    ExpectTheNextConnectionWorks(protection);
}

INSTANTIATE_TEST_SUITE_P(Releases, ProductTeardownTest,
                         ::testing::Combine(::testing::Values(Release::FREE_WITH_OPEN_CURSOR, Release::FREE_STMT_CLOSE,
                                                              Release::CLOSE_CURSOR_THEN_FREE,
                                                              Release::CANCEL_THEN_FREE),
                                            ::testing::Values(kDefault, kNone)),
                         [](const auto& in_info) {
                             return std::string(NameOf(std::get<0>(in_info.param))) + "_" +
                                    std::get<1>(in_info.param).name;
                         });

} // namespace
