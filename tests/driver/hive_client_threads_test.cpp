// Server connections under threads: eight threads borrowing, reconnecting
// and returning connections of one pool; concurrent first uses of a client
// factory; and the timed connect, whose worker the connection waits for.
#include "hive_client_testing.h"

#include "driver/HiveClient/DruneSessionManager.h"

#include "ExceptionTesting.h"
#include "Support/Exceptions/ErrorException.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <mutex>
#include <set>
#include <thread>

using namespace FerrowTest;
using Tavro::Drune::DruneHiveCxnPool;
using Tavro::Support::AutoPtr;

namespace {

::testing::Environment* const s_configuration = ::testing::AddGlobalTestEnvironment(new ProductConfiguration());

const int THREADS = 8;

class HiveClientThreadsTest : public ServerConnectionTest
{
};

// The connections on loan: no connection is lent to two threads at once.
class LoanBook
{
public:
    bool Lend(int in_id)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lent.insert(in_id).second;
    }
    void Return(int in_id)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lent.erase(in_id);
    }

private:
    std::mutex m_mutex;
    std::set<int> m_lent;
};

TEST_F(HiveClientThreadsTest, EightThreadsShareOnePoolWithoutLendingAConnectionTwice)
{
    m_settings.m_maxNumIdleCxns = 3;
    std::unique_ptr<DruneHiveCxnPool> pool = FakePool();
    LoanBook book;
    std::atomic<int> doubleLoans{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t)
    {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i)
            {
                AutoPtr<DruneHiveCxnPool::HS2CxnWrapper> cxn = pool->GetHS2Cxn();
                int id = dynamic_cast<FakeHS2Cxn&>(*cxn->GetCxn()).Id();
                doubleLoans += book.Lend(id) ? 0 : 1;
                apache::hive::service::cli::thrift::TGetInfoResp response;
                cxn->GetCxn()->GetInfo(response, apache::hive::service::cli::thrift::TGetInfoReq());
                if (0 == (i + t) % 17)
                {
                    pool->SetSessionOpeningCxn(*cxn->GetCxn());
                }
                if (0 == (i + t) % 13)
                {
                    book.Return(id);
                    cxn = pool->Reconnect(std::move(cxn), false);
                    id = dynamic_cast<FakeHS2Cxn&>(*cxn->GetCxn()).Id();
                    doubleLoans += book.Lend(id) ? 0 : 1;
                }
                if (0 == (i + t) % 29)
                {
                    pool->CloseIdleConnections();
                    pool->UpdateHS2BackendCxnsSocketTimeout();
                }
                book.Return(id);
            }
        });
    }
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    EXPECT_EQ(0, doubleLoans);
    // Everything is idle again: within the limit, plus the session-opening
    // connection, kept beyond it.
    const size_t idle = pool->GetIdleHS2CxnCount();
    const size_t kept = nullptr == pool->GetCurrentSessionCxn() ? 0 : 1;
    EXPECT_EQ(idle, pool->GetHS2CxnCount());
    EXPECT_LE(idle, static_cast<size_t>(m_settings.m_maxNumIdleCxns) + kept);
    EXPECT_EQ(static_cast<size_t>(m_ledger.CreatedCount()) - m_ledger.DestroyedIds().size(), idle);
    pool.reset();
    EXPECT_EQ(static_cast<size_t>(m_ledger.CreatedCount()), m_ledger.DestroyedIds().size());
}

TEST_F(HiveClientThreadsTest, AReturnWaitsForAConnectionBeingOpened)
{
    std::unique_ptr<DruneHiveCxnPool> pool = FakePool();
    AutoPtr<DruneHiveCxnPool::HS2CxnWrapper> lent = pool->GetHS2Cxn();
    std::promise<void> proceed;
    m_fakeFactory->m_gate = proceed.get_future().share();
    std::future<void> entered = m_fakeFactory->m_entered.get_future();
    std::mutex orderMutex;
    std::vector<std::string> order;
    auto note = [&](const std::string& in_event) {
        std::lock_guard<std::mutex> lock(orderMutex);
        order.push_back(in_event);
    };
    std::thread opener([&] {
        AutoPtr<DruneHiveCxnPool::HS2CxnWrapper> opened = pool->GetHS2Cxn();
        note("opened");
    });
    entered.wait();
    // The open holds the pool's lock, handshakes included: the return of
    // another connection waits for it.
    std::thread returner([&] {
        lent.Attach(nullptr);
        note("returned");
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    note("open released");
    proceed.set_value();
    opener.join();
    returner.join();
    ASSERT_EQ(3u, order.size());
    EXPECT_EQ("open released", order[0]);
}

TEST_F(HiveClientThreadsTest, ConcurrentFirstUsesMakeOnePoolAndOneSessionManager)
{
    FakeClientFactory factory(m_settings, m_log, m_listener, m_credentials, CurrentDatabase(), m_ledger);
    std::vector<Tavro::Drune::DruneSessionManager*> managers(THREADS);
    std::vector<DruneHiveCxnPool*> pools(THREADS);
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t)
    {
        threads.emplace_back([&, t] {
            if (0 == t % 2)
            {
                managers[t] = factory.GetSessionManager();
                pools[t] = factory.GetBackendCxnPool();
            }
            else
            {
                pools[t] = factory.GetBackendCxnPool();
                managers[t] = factory.GetSessionManager();
            }
        });
    }
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    EXPECT_EQ(1, factory.m_poolsMade);
    for (int t = 1; t < THREADS; ++t)
    {
        EXPECT_EQ(managers[0], managers[t]);
        EXPECT_EQ(pools[0], pools[t]);
    }
}

// A socket on 127.0.0.1 that listens and never accepts: the connect
// completes in the backlog and the first reply never comes.
class SilentListener
{
public:
    SilentListener() : m_fd(socket(AF_INET, SOCK_STREAM, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        EXPECT_EQ(0, bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)));
        EXPECT_EQ(0, listen(m_fd, 4));
        EXPECT_EQ(0, getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length));
        m_port = ntohs(address.sin_port);
    }
    ~SilentListener() { close(m_fd); }

    uint16_t Port() const { return m_port; }

    // The connection waiting in the backlog has been closed by its client:
    // reading it gives end of file at once.
    bool PendingConnectionWasClosed()
    {
        fcntl(m_fd, F_SETFL, O_NONBLOCK);
        const int accepted = accept(m_fd, nullptr, nullptr);
        if (accepted < 0)
        {
            return false;
        }
        fcntl(accepted, F_SETFL, O_NONBLOCK);
        char byte = 0;
        ssize_t got = 0;
        // The client wrote its OpenSession request before it gave up.
        while ((got = read(accepted, &byte, 1)) > 0)
        {
        }
        close(accepted);
        return 0 == got;
    }

private:
    int m_fd;
    uint16_t m_port = 0;
};

// A loopback port on which nothing listens.
uint16_t ClosedPort()
{
    SilentListener listener;
    return listener.Port();
}

class TimedConnectTest : public ProductDriverTest
{
protected:
    AutoPtr<Tavro::DSI::IConnection> NewConnection(uint16_t in_port)
    {
        AutoPtr<Tavro::DSI::IConnection> connection = m_environment->CreateConnection();
        connection->RegisterWarningListener(&m_listener);
        Tavro::Drune::DruneSettings& settings = dynamic_cast<Tavro::Drune::DruneConnection&>(*connection).GetSettings();
        settings.m_host = "127.0.0.1";
        settings.m_port = in_port;
        settings.m_serverType = 2;
        settings.m_transportMode = Tavro::ThriftExtension::TE_TRANSPORT_BINARY;
        // The background attempt ends by its socket time-out.
        settings.m_socketTimeout = 2;
        return connection;
    }

    static Tavro::Drune::DruneConnection& Drune(AutoPtr<Tavro::DSI::IConnection>& in_connection)
    {
        return dynamic_cast<Tavro::Drune::DruneConnection&>(*in_connection);
    }

    QuietWarningListener m_listener;
};

TEST_F(TimedConnectTest, AServerThatNeverAnswersTimesOutAndTheFreeWaitsForTheAttempt)
{
    SilentListener listener;
    AutoPtr<Tavro::DSI::IConnection> connection = NewConnection(listener.Port());
    try
    {
        Drune(connection).EstablishInternal(1);
        FAIL() << "connected to a server that never answers";
    }
    catch (const Tavro::Support::ErrorException& e)
    {
        EXPECT_EQ("DruneConnTimeoutError", e.GetMessageKeyOrText().GetAsUTF8());
        EXPECT_EQ(Tavro::Support::DIAG_CONN_TIMEOUT_EXPIRED, e.GetStateKey());
    }
    // Freeing the connection waits for the attempt still running, which
    // closes its socket when its own time-out ends it.
    connection.Attach(nullptr);
    EXPECT_TRUE(listener.PendingConnectionWasClosed());
}

TEST_F(TimedConnectTest, AFailureOnTheWorkerArrivesAsACopyEvenBeforeTheWait)
{
    const uint16_t port = ClosedPort();
    AutoPtr<Tavro::DSI::IConnection> direct = NewConnection(port);
    const std::string expected = RaisedErrorText([&] { Drune(direct).EstablishInternal(0); });
    ASSERT_FALSE(expected.empty());
    // The refused connect fails within microseconds, long before the
    // caller's wait would time out; it is reported, never success.
    for (int attempt = 0; attempt < 20; ++attempt)
    {
        AutoPtr<Tavro::DSI::IConnection> timed = NewConnection(port);
        EXPECT_EQ(expected, RaisedErrorText([&] { Drune(timed).EstablishInternal(5); }));
    }
}

TEST_F(TimedConnectTest, AnotherConnectWaitsForTheAttemptLeftRunning)
{
    SilentListener listener;
    AutoPtr<Tavro::DSI::IConnection> connection = NewConnection(listener.Port());
    EXPECT_EQ("DruneConnTimeoutError", RaisedKey([&] { Drune(connection).EstablishInternal(1); }));
    // The second attempt starts only once the first has ended.
    EXPECT_EQ("DruneConnTimeoutError", RaisedKey([&] { Drune(connection).EstablishInternal(1); }));
    Drune(connection).Disconnect();
    EXPECT_TRUE(listener.PendingConnectionWasClosed());
}

} // namespace
