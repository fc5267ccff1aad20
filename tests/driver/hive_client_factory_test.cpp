// The client factory over a pool of connections without a server: the
// client class by server type and test setting, one session shared by the
// clients of a connection, the reset of backend connections, and the
// statement's client asked of the factory once.
#include "hive_client_testing.h"

#include "driver/Core/DruneStatement.h"
#include "driver/HiveClient/DruneSessionManager.h"
#include "driver/HiveClient/DruneTCLICancelTestServiceClient.h"
#include "driver/HiveClient/DruneTCLIServiceClient.h"
#include "driver/HiveClient/DruneThriftHiveClient.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace FerrowTest;
using Tavro::Drune::IDruneHiveClient;
using Tavro::Support::AutoPtr;

namespace {

::testing::Environment* const s_configuration = ::testing::AddGlobalTestEnvironment(new ProductConfiguration());

// The factory is built over the fixture's own settings record, so a test picks the server type by
// changing m_settings before it calls CreateClient. No server is involved: the pool is filled with
// fakes that write their calls and their destruction into m_ledger.
class HiveClientFactoryTest : public ServerConnectionTest
{
protected:
    HiveClientFactoryTest() : m_factory(m_settings, m_log, m_listener, m_credentials, CurrentDatabase(), m_ledger) {}

    // Counts exact matches only. An entry is the connection's number, a colon and the call, so
    // "1:OpenSession" is a session opened over the first connection created and "2:OpenSession"
    // one over the second.
    size_t CountCalls(const std::string& in_call)
    {
        const std::vector<std::string> calls = m_ledger.Calls();
        return static_cast<size_t>(std::count(calls.begin(), calls.end(), in_call));
    }

    // Declared in the derived class, so it is destroyed before the base's ledger, settings and
    // log, which it holds by reference.
    FakeClientFactory m_factory;
};

TEST_F(HiveClientFactoryTest, TheServerTypeAndTheCancellationTestChooseTheClient)
{
    struct Case
    {
        int32_t serverType;
        bool cancellationTest;
        const char* expected;
    };
    // The cancellation setting counts only for HiveServer2: type 1 yields "hs1" with it on or off,
    // while type 2 changes from "hs2" to "cancel". Type 4 gets the same client class as type 2.
    const Case cases[] = {{1, false, "hs1"}, {1, true, "hs1"}, {2, false, "hs2"}, {4, false, "hs2"}, {2, true, "cancel"}};
    for (const Case& one : cases)
    {
        m_settings.m_serverType = one.serverType;
        m_settings.m_isEnableQueryCancellationTest = one.cancellationTest;
        AutoPtr<IDruneHiveClient> client = m_factory.CreateClient(nullptr);
        // The cancel client is tried first, so it would still be told apart if it also passed the
        // cast to DruneTCLIServiceClient.
        const char* made = nullptr != dynamic_cast<Tavro::Drune::DruneTCLICancelTestServiceClient*>(client.Get())
                               ? "cancel"
                           : nullptr != dynamic_cast<Tavro::Drune::DruneTCLIServiceClient*>(client.Get()) ? "hs2"
                           : nullptr != dynamic_cast<Tavro::Drune::DruneThriftHiveClient*>(client.Get())  ? "hs1"
                                                                                                          : "other";
        EXPECT_STREQ(one.expected, made) << one.serverType << " " << one.cancellationTest;
    }
    // Every client shares the one pool; nothing was opened.
    EXPECT_EQ(1, m_factory.m_poolsMade);
    EXPECT_EQ(0, m_ledger.CreatedCount());
}

TEST_F(HiveClientFactoryTest, TheSessionManagerComesWithThePoolFirst)
{
    Tavro::Drune::DruneSessionManager* sessions = m_factory.GetSessionManager();
    // Checked before GetBackendCxnPool is called: asking for the session manager alone has already
    // made the pool, and the later calls must not make a second one.
    EXPECT_EQ(1, m_factory.m_poolsMade);
    EXPECT_EQ(sessions, m_factory.GetSessionManager());
    EXPECT_NE(nullptr, m_factory.GetBackendCxnPool());
    EXPECT_EQ(1, m_factory.m_poolsMade);
}

TEST_F(HiveClientFactoryTest, ClientsOfOneConnectionShareOneSession)
{
    m_settings.m_serverType = 2;
    {
        // Both clients live to the end of this block. If the first ended earlier, its connection
        // would go back to the pool and the second could borrow it, leaving one connection created
        // instead of two.
        AutoPtr<IDruneHiveClient> first = m_factory.CreateClient(nullptr);
        first->TestConnection();
        AutoPtr<IDruneHiveClient> second = m_factory.CreateClient(nullptr);
        second->TestConnection();
        // Each client holds a connection of its own; the session is opened
        // once, over the first, which the pool records.
        EXPECT_EQ(2, m_ledger.CreatedCount());
        EXPECT_EQ(1u, CountCalls("1:OpenSession"));
        EXPECT_EQ(0u, CountCalls("2:OpenSession"));
        EXPECT_EQ(1, dynamic_cast<FakeHS2Cxn&>(*m_factory.GetBackendCxnPool()->GetCurrentSessionCxn()).Id());
    }
    // Both are idle; the session's is lent first.
    EXPECT_EQ(2u, m_factory.GetBackendCxnPool()->GetIdleHS2CxnCount());
    EXPECT_FALSE(m_factory.GetBackendCxnPool()->GetIdleSessionCxn(std::chrono::milliseconds(1)).IsNull());
}

TEST_F(HiveClientFactoryTest, ResetClosesTheIdleSessionOnlyForHiveServer2)
{
    for (const int32_t serverType : {2, 4})
    {
        SCOPED_TRACE(serverType);
        // A ledger and factory for each round restart the numbering, so the connection is number 1
        // for both server types. The ledger comes first because the fakes still report to it while
        // the factory is destroyed.
        CxnLedger ledger;
        m_settings.m_serverType = serverType;
        FakeClientFactory factory(m_settings, m_log, m_listener, m_credentials, CurrentDatabase(), ledger);
        // The temporary client ends with this statement, so its connection is already idle when
        // the reset runs.
        factory.CreateClient(nullptr)->TestConnection();
        factory.ResetBackendConnections();
        const std::vector<std::string> calls = ledger.Calls();
        const bool closed = calls.end() != std::find(calls.begin(), calls.end(), "1:CloseSession");
        EXPECT_EQ(2 == serverType, closed);
        EXPECT_EQ(std::vector<int>{1}, ledger.DestroyedIds());
        EXPECT_EQ(nullptr, factory.GetBackendCxnPool()->GetCurrentSessionCxn());
        // For type 4 the connection is destroyed without a CloseSession call, and the session
        // manager goes on reporting the session as open.
        EXPECT_EQ(2 == serverType, !factory.GetSessionManager()->IsSessionOpen());
    }
}

TEST_F(HiveClientFactoryTest, ResetClosesIdleHiveServer1Connections)
{
    m_settings.m_serverType = 1;
    m_factory.CreateClient(nullptr)->TestConnection();
    EXPECT_EQ(1u, m_factory.GetBackendCxnPool()->GetIdleHS1CxnCount());
    m_factory.ResetBackendConnections();
    EXPECT_EQ(0u, m_factory.GetBackendCxnPool()->GetHS1CxnCount());
    // Neither the connection test nor the reset sends an execute or a clean to the fake.
    EXPECT_TRUE(m_ledger.Calls().empty());
}

// A connection whose client factory counts the clients it makes.
class CountingConnection : public Tavro::Drune::DruneConnection
{
public:
    CountingConnection(Tavro::DSI::IEnvironment* in_environment, CxnLedger& in_ledger)
        : DruneConnection(in_environment, nullptr), m_ledger(in_ledger)
    {
    }

    // Null until CreateClientFactory runs, and not to be used once Disconnect has ended the
    // factory.
    FakeClientFactory* m_factory = nullptr;

protected:
    // The factory gets the connection's own settings, so tests of this class set the server type
    // through GetSettings(), as m_settings of the fixture has no effect here.
    Tavro::Drune::DruneHiveClientFactory* CreateClientFactory(Tavro::Support::IWarningListener& in_listener,
                                                              Tavro::Support::ICredentials& in_credentials) override
    {
        m_factory = new FakeClientFactory(GetSettings(), *GetLog(), in_listener, in_credentials,
                                          *GetCurrentDatabaseManager(), m_ledger);
        return m_factory;
    }

private:
    CxnLedger& m_ledger;
};

TEST_F(HiveClientFactoryTest, AStatementAsksTheFactoryForItsClientOnce)
{
    CountingConnection connection(m_environment.Get(), m_ledger);
    connection.RegisterWarningListener(&m_listener);
    AutoPtr<Tavro::DSI::IStatement> statement = connection.CreateStatement();
    auto& drune = dynamic_cast<Tavro::Drune::DruneStatement&>(*statement);
    IDruneHiveClient* client = drune.GetClient();
    // Stops the test on null, since two null results would pass the comparison that follows.
    ASSERT_NE(nullptr, client);
    EXPECT_EQ(client, drune.GetClient());
    EXPECT_EQ(1, connection.m_factory->m_clientsMade);
}

TEST_F(HiveClientFactoryTest, AConnectOpensTheSessionOnAShortLivedClient)
{
    CountingConnection connection(m_environment.Get(), m_ledger);
    connection.RegisterWarningListener(&m_listener);
    connection.GetSettings().m_serverType = 2;
    connection.EstablishInternal(0);
    EXPECT_EQ(1, connection.m_factory->m_clientsMade);
    EXPECT_EQ(1u, CountCalls("1:OpenSession"));
    // The client is gone; its connection waits idle with the session, lent
    // first to the next statement.
    EXPECT_EQ(1u, connection.m_factory->GetBackendCxnPool()->GetIdleHS2CxnCount());
    // One idle out of one in total: no connection is still lent out after the connect.
    EXPECT_EQ(1u, connection.m_factory->GetBackendCxnPool()->GetHS2CxnCount());
    EXPECT_TRUE(connection.GetSessionManager()->IsSessionOpen());
    // Disconnect ends the factory, its session manager and its pool.
    connection.Disconnect();
    // The ledger belongs to the fixture, so it can still be read after the factory and pool are
    // gone.
    EXPECT_EQ(std::vector<int>{1}, m_ledger.DestroyedIds());
}

} // namespace
