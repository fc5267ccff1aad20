// A server at its connection limit: ferrow-hs2-server runs as a child with
// one worker thread, the one server connection an ODBC connection running a
// statement at a time holds, so that while one ODBC connection is served
// the next one's is accepted and left unanswered, as HiveServer2 leaves it
// when all of hive.server2.thrift.max.worker.threads are busy. Through unixODBC, a
// connect past the limit must say the server may be full before it gives
// the framing advice, whether the server closed it after its login time-out
// or the driver's own time-out ended the wait; a connect that waits while
// the served connection ends must go through.
#include "server_process_testing.h"
#include "unixodbc_testing.h"

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace FerrowTest;

namespace {

// The server with the connections it turned away printed on exit.
class FullServerProcess : public ServerProcess
{
public:
    explicit FullServerProcess(std::vector<std::string> in_arguments)
        : ServerProcess(WithCount(std::move(in_arguments)))
    {
    }

    // Ends the server; the connections it turned away, as it printed them.
    std::string TurnedAway()
    {
        const std::vector<std::string> lines = End();
        return lines.empty() ? std::string() : lines.front();
    }

private:
    static std::vector<std::string> WithCount(std::vector<std::string> in_arguments)
    {
        in_arguments.insert(in_arguments.begin(), "--print-turned-away");
        return in_arguments;
    }
};

// A transport the limit applies to: the server's arguments and the keys
// that reach it.
struct Transport
{
    const char* name;
    std::vector<std::string> arguments;
    std::string keys;
};

const std::vector<Transport>& Transports()
{
    static const std::vector<Transport> transports{
        {"binary", {"--no-sasl"}, "AuthMech=0;ThriftTransport=0"},
        {"SASL PLAIN",
         {"--sasl", "PLAIN", "--sasl-user", "full", "--sasl-password", "full-pass"},
         "AuthMech=3;ThriftTransport=1;UID=full;PWD=full-pass"},
    };
    return transports;
}

struct Outcome
{
    SQLRETURN returned = SQL_ERROR;
    std::string state;
    SQLINTEGER native = 0;
    std::string message;
};

class FullServerTest : public UnixODBCTest
{
protected:
    std::vector<DriverUnderTest> Drivers() const override
    {
        return {{"Ferrow Product", FERROW_PRODUCT_DRIVER_LIBRARY, "tavro.ferrowodbc.ini", "TAVROFERROWINI"}};
    }

    static std::string Keys(const ServerProcess& in_server, const Transport& in_transport)
    {
        return "DRIVER={Ferrow Product};Host=127.0.0.1;Port=" + std::to_string(in_server.Port()) + ";" +
               in_transport.keys;
    }

    SQLHDBC NewConnection(SQLULEN in_loginTimeout = 0)
    {
        SQLHDBC connection = SQL_NULL_HDBC;
        EXPECT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_DBC, m_environment, &connection));
        EXPECT_EQ(SQL_SUCCESS, SQLSetConnectAttr(connection, SQL_ATTR_LOGIN_TIMEOUT,
                                                 reinterpret_cast<SQLPOINTER>(in_loginTimeout), 0));
        return connection;
    }

    static Outcome Connect(SQLHDBC in_connection, const std::string& in_keys)
    {
        Outcome outcome;
        outcome.returned = SQLDriverConnect(in_connection, nullptr, Text(in_keys), SQL_NTS, nullptr, 0, nullptr,
                                            SQL_DRIVER_NOPROMPT);
        SQLCHAR state[6] = {0};
        SQLCHAR message[2048] = {0};
        SQLSMALLINT length = 0;
        if (SQL_SUCCEEDED(SQLGetDiagRec(SQL_HANDLE_DBC, in_connection, 1, state, &outcome.native, message,
                                        sizeof message, &length)))
        {
            outcome.state = reinterpret_cast<const char*>(state);
            outcome.message = reinterpret_cast<const char*>(message);
        }
        return outcome;
    }

    static void Release(SQLHDBC& io_connection, bool in_connected)
    {
        if (in_connected)
        {
            EXPECT_EQ(SQL_SUCCESS, SQLDisconnect(io_connection));
        }
        EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_DBC, io_connection));
        io_connection = SQL_NULL_HDBC;
    }

    // The full server named first, the framing advice after it.
    static void ExpectFullServerNamedFirst(const Outcome& in_outcome)
    {
        const std::size_t limit = in_outcome.message.find("hive.server2.thrift.max.worker.threads");
        const std::size_t framing = in_outcome.message.find("check ThriftTransport, AuthMech and SSL");
        EXPECT_NE(std::string::npos, limit) << in_outcome.message;
        EXPECT_NE(std::string::npos, framing) << in_outcome.message;
        EXPECT_LT(limit, framing) << in_outcome.message;
    }
};

// The server closes the connection it had no worker for after its login
// time-out (2 s), having sent nothing.
TEST_F(FullServerTest, AConnectPastTheLimitThatTheServerClosesNamesTheFullServer)
{
    for (const Transport& transport : Transports())
    {
        SCOPED_TRACE(transport.name);
        std::vector<std::string> arguments = transport.arguments;
        arguments.insert(arguments.end(), {"--max-worker-threads", "1", "--login-timeout", "2s"});
        FullServerProcess server(arguments);
        ASSERT_GT(server.Port(), 0);
        SQLHDBC served = NewConnection();
        const Outcome first = Connect(served, Keys(server, transport));
        ASSERT_TRUE(SQL_SUCCEEDED(first.returned)) << first.state << " " << first.message;

        SQLHDBC turnedAway = NewConnection();
        const Outcome refused = Connect(turnedAway, Keys(server, transport));
        EXPECT_EQ(SQL_ERROR, refused.returned);
        EXPECT_EQ("08001", refused.state) << refused.message;
        EXPECT_EQ(20231, refused.native) << refused.message;
        EXPECT_NE(std::string::npos, refused.message.find("closed it after")) << refused.message;
        ExpectFullServerNamedFirst(refused);
        Release(turnedAway, false);
        Release(served, true);
        EXPECT_EQ("Connections turned away: 1\n", server.TurnedAway());
    }
}

// The driver's login time-out (1 s) ends the wait before the server's
// (20 s, its default) does.
TEST_F(FullServerTest, AConnectPastTheLimitThatTheLoginTimeOutEndsNamesTheFullServer)
{
    for (const Transport& transport : Transports())
    {
        SCOPED_TRACE(transport.name);
        std::vector<std::string> arguments = transport.arguments;
        arguments.insert(arguments.end(), {"--max-worker-threads", "1"});
        FullServerProcess server(arguments);
        ASSERT_GT(server.Port(), 0);
        SQLHDBC served = NewConnection();
        const Outcome first = Connect(served, Keys(server, transport));
        ASSERT_TRUE(SQL_SUCCEEDED(first.returned)) << first.state << " " << first.message;

        SQLHDBC waiting = NewConnection(1);
        const Outcome timedOut = Connect(waiting, Keys(server, transport));
        EXPECT_EQ(SQL_ERROR, timedOut.returned);
        EXPECT_EQ("HYT00", timedOut.state) << timedOut.message;
        EXPECT_EQ(20227, timedOut.native) << timedOut.message;
        ExpectFullServerNamedFirst(timedOut);
        Release(waiting, false);
        Release(served, true);
        EXPECT_EQ("Connections turned away: 0\n", server.TurnedAway());
    }
}

// A connect that waits while the served connection ends is served.
TEST_F(FullServerTest, AConnectWaitingWhenASlotFreesConnects)
{
    for (const Transport& transport : Transports())
    {
        SCOPED_TRACE(transport.name);
        std::vector<std::string> arguments = transport.arguments;
        arguments.insert(arguments.end(), {"--max-worker-threads", "1", "--login-timeout", "20s"});
        FullServerProcess server(arguments);
        ASSERT_GT(server.Port(), 0);
        SQLHDBC served = NewConnection();
        const Outcome first = Connect(served, Keys(server, transport));
        ASSERT_TRUE(SQL_SUCCEEDED(first.returned)) << first.state << " " << first.message;

        SQLHDBC waiting = NewConnection();
        const std::string keys = Keys(server, transport);
        std::future<Outcome> second = std::async(std::launch::async, [&] { return Connect(waiting, keys); });
        // Long enough for the connect to be waiting at the server; were it
        // not yet, it would connect all the same, so the wait cannot make
        // the test fail.
        EXPECT_EQ(std::future_status::timeout, second.wait_for(std::chrono::milliseconds(500)));
        Release(served, true);
        const Outcome connected = second.get();
        EXPECT_TRUE(SQL_SUCCEEDED(connected.returned)) << connected.state << " " << connected.message;
        Release(waiting, SQL_SUCCEEDED(connected.returned));
        EXPECT_EQ("Connections turned away: 0\n", server.TurnedAway());
    }
}

} // namespace
