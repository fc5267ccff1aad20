// What the tests of the server connections share: a product connection
// whose current-database manager the pool borrows, a settings record of the
// test's own, credentials that refuse, and connections the pool can keep
// without a server: each records its calls and its end in a ledger.
#pragma once

#include "product_driver_testing.h"

#include "driver/Core/DruneConnection.h"
#include "driver/Core/DruneSettings.h"
#include "driver/HiveClient/DruneHiveCxnFactory.h"
#include "driver/HiveClient/DruneHiveClientFactory.h"
#include "driver/HiveClient/DruneHiveCxnPool.h"
#include "driver/HiveClient/IDruneHiveClient.h"
#include "driver/HiveClient/DruneTCLIServiceIf.h"

#include "FakeLogger.h"
#include "QuietWarningListener.h"
#include "Support/CriticalSection.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/SQLState.h"
#include "Support/Security/KerberosInterfaces.h"

#include <thrift-generated/ThriftHive.h>
#include <thrift/transport/TSocket.h>
#include <thrift/transport/TTransportException.h>

#include <atomic>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace FerrowTest {

// Credentials of a connection that has none.
class NoCredentials : public Tavro::Support::ICredentials
{
public:
    Tavro::Support::AutoPtr<Tavro::Support::ISecurityContext> GetSecurityContext(
        const Tavro::Support::tavro_wstring&) override
    {
        throw std::runtime_error("no credentials");
    }
    Tavro::Support::AutoPtr<Tavro::Support::ISecurityContext> GetSecurityContext(
        const Tavro::Support::tavro_wstring&, const Tavro::Support::tavro_wstring&) override
    {
        throw std::runtime_error("no credentials");
    }
    Tavro::Support::tavro_wstring GetName() override { return Tavro::Support::tavro_wstring(); }
    void ExecuteAs(PrivilegedAction& in_action) override { in_action.DoAction(); }
};

// An unconnected socket whose time-outs the test can read.
class ProbeSocket : public apache::thrift::transport::TSocket
{
public:
    int RecvTimeout() const { return recvTimeout_; }
    int SendTimeout() const { return sendTimeout_; }
};

// The calls and ends of the fake connections, numbered from 1 in order of
// creation.
class CxnLedger
{
public:
    int Created()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return ++m_created;
    }
    void Destroyed(int in_id)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_destroyed.push_back(in_id);
        m_sockets.erase(in_id);
    }
    void AddSocket(int in_id, const ProbeSocket* in_socket)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_sockets[in_id] = in_socket;
    }
    // The receive and send time-outs of each live HiveServer2 connection.
    std::map<int, std::pair<int, int>> Timeouts()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::map<int, std::pair<int, int>> timeouts;
        for (const auto& entry : m_sockets)
        {
            timeouts[entry.first] = {entry.second->RecvTimeout(), entry.second->SendTimeout()};
        }
        return timeouts;
    }
    void Call(int in_id, const std::string& in_name)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.push_back(std::to_string(in_id) + ":" + in_name);
    }
    std::vector<int> DestroyedIds()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_destroyed;
    }
    std::vector<std::string> Calls()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_calls;
    }
    int CreatedCount()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_created;
    }

    // The next creations that fail with a transport error.
    std::atomic<int> m_failures{0};

private:
    std::mutex m_mutex;
    int m_created = 0;
    std::vector<int> m_destroyed;
    std::vector<std::string> m_calls;
    std::map<int, const ProbeSocket*> m_sockets;
};

// A HiveServer2 connection without a server: every call is recorded and
// answered with success; OpenSession hands out a session of its own.
class FakeHS2Cxn : public Tavro::Drune::DruneTCLIServiceIf
{
public:
    FakeHS2Cxn(CxnLedger& in_ledger, Tavro::Support::ILogger& in_log)
        : DruneTCLIServiceIf(in_log), m_ledger(in_ledger), m_id(in_ledger.Created())
    {
        m_socket = &m_probe;
        m_ledger.AddSocket(m_id, &m_probe);
    }
    ~FakeHS2Cxn() override { m_ledger.Destroyed(m_id); }

    int Id() const { return m_id; }
    ProbeSocket& Probe() { return m_probe; }

    // As after a call cut short.
    void PutOutOfStep() { m_isOutOfStep = true; }
    bool IsOutOfStep() const override { return m_isOutOfStep; }

    // As after a call cut short before its reply began, and as its reply
    // (or the peer's close) arriving on the socket.
    void PutLateReplyDue() { m_isLateReplyDue = true; }
    void PutBytesWaiting() { m_hasBytesWaiting = true; }
    bool IsLateReplyDue() const override { return m_isLateReplyDue; }
    bool HasBytesWaiting() override { return m_hasBytesWaiting; }
    bool DrainLateReply(std::chrono::milliseconds) override
    {
        if (m_isLateReplyDue && m_hasBytesWaiting)
        {
            m_isLateReplyDue = false;
            m_hasBytesWaiting = false;
        }
        return !m_isLateReplyDue && !m_isOutOfStep;
    }

#define DRUNE_TCLI_CALL(name, logsHandle)                                                       \
    void name(apache::hive::service::cli::thrift::T##name##Resp& out_response,                  \
              const apache::hive::service::cli::thrift::T##name##Req&) override                 \
    {                                                                                           \
        m_ledger.Call(m_id, #name);                                                             \
        Answer(out_response);                                                                   \
    }
#include "driver/HiveClient/DruneTCLIServiceCalls.def"
#undef DRUNE_TCLI_CALL

private:
    template <typename Response>
    void Answer(Response& out_response)
    {
        out_response.status.statusCode = apache::hive::service::cli::thrift::TStatusCode::SUCCESS_STATUS;
    }
    void Answer(apache::hive::service::cli::thrift::TGetQueryIdResp&) {}
    void Answer(apache::hive::service::cli::thrift::TOpenSessionResp& out_response)
    {
        out_response.status.statusCode = apache::hive::service::cli::thrift::TStatusCode::SUCCESS_STATUS;
        out_response.__set_sessionHandle(apache::hive::service::cli::thrift::TSessionHandle());
        out_response.sessionHandle.sessionId.guid = "session-of-" + std::to_string(m_id);
        out_response.serverProtocolVersion = apache::hive::service::cli::thrift::TProtocolVersion::SPARK_CLI_SERVICE_PROTOCOL_V6;
    }

    CxnLedger& m_ledger;
    int m_id;
    ProbeSocket m_probe;
    bool m_isOutOfStep = false;
    bool m_isLateReplyDue = false;
    bool m_hasBytesWaiting = false;
};

class FakeHS1Cxn : public Apache::Hadoop::Hive::ThriftHiveNull
{
public:
    explicit FakeHS1Cxn(CxnLedger& in_ledger) : m_ledger(in_ledger), m_id(in_ledger.Created()) {}
    ~FakeHS1Cxn() override { m_ledger.Destroyed(m_id); }

    int Id() const { return m_id; }
    void execute(const std::string& in_query) override { m_ledger.Call(m_id, "execute " + in_query); }
    void clean() override { m_ledger.Call(m_id, "clean"); }

private:
    CxnLedger& m_ledger;
    int m_id;
};

// Makes fake connections; a pending failure is raised as the transport
// error of a server that cannot be reached.
class FakeCxnFactory : public Tavro::Drune::DruneHiveCxnFactory
{
public:
    FakeCxnFactory(Tavro::Drune::DruneSettings& in_settings, Tavro::Support::ILogger& in_log,
                   Tavro::Support::ICredentials& in_credentials,
                   Tavro::Drune::DruneCurrentDatabaseManager& in_currentDatabaseManager, CxnLedger& in_ledger)
        : DruneHiveCxnFactory(in_settings, in_log, in_credentials, in_currentDatabaseManager), m_ledger(in_ledger)
    {
    }

    Tavro::Drune::DruneTCLIServiceIf* CreateHS2Cxn(bool in_forceDiscovery) override
    {
        if (m_gate.valid())
        {
            // Tells the test the open has begun, then waits until it lets
            // the open finish: a connection that takes long to open.
            m_entered.set_value();
            m_gate.wait();
        }
        FailIfAsked();
        m_forcedDiscoveries += in_forceDiscovery ? 1 : 0;
        return new FakeHS2Cxn(m_ledger, GetLog());
    }

    Apache::Hadoop::Hive::ThriftHiveIf* CreateHS1Cxn() override
    {
        FailIfAsked();
        return new FakeHS1Cxn(m_ledger);
    }

    std::atomic<int> m_forcedDiscoveries{0};
    // Set by the test before the open it holds back.
    std::shared_future<void> m_gate;
    std::promise<void> m_entered;

private:
    void FailIfAsked()
    {
        if (m_ledger.m_failures > 0)
        {
            --m_ledger.m_failures;
            throw apache::thrift::transport::TTransportException(apache::thrift::transport::TTransportException::NOT_OPEN,
                                                                 "no server");
        }
    }

    CxnLedger& m_ledger;
};

// A product connection, for the current-database manager it owns, and a
// settings record of the test's own.
class ServerConnectionTest : public ProductDriverTest
{
protected:
    ServerConnectionTest()
        : m_holder(m_environment->CreateConnection()),
          m_settings(&m_fetchLock, &m_emulationLock, &m_cloudFetchLock),
          m_log(Tavro::Support::LOG_DEBUG)
    {
        m_holder->RegisterWarningListener(&m_listener);
    }

    Tavro::Drune::DruneConnection& Connection() { return dynamic_cast<Tavro::Drune::DruneConnection&>(*m_holder); }
    Tavro::Drune::DruneCurrentDatabaseManager& CurrentDatabase() { return *Connection().GetCurrentDatabaseManager(); }

    // A pool over fake connections.
    std::unique_ptr<Tavro::Drune::DruneHiveCxnPool> FakePool() { return FakePool(m_ledger); }
    std::unique_ptr<Tavro::Drune::DruneHiveCxnPool> FakePool(CxnLedger& io_ledger)
    {
        Tavro::Support::AutoPtr<Tavro::Drune::DruneHiveCxnFactory> factory(
            m_fakeFactory = new FakeCxnFactory(m_settings, m_log, m_credentials, CurrentDatabase(), io_ledger));
        return std::make_unique<Tavro::Drune::DruneHiveCxnPool>(m_settings, m_log, m_credentials, CurrentDatabase(),
                                                                std::move(factory));
    }

    QuietWarningListener m_listener;
    Tavro::Support::AutoPtr<Tavro::DSI::IConnection> m_holder;
    Tavro::Support::CriticalSection m_fetchLock;
    Tavro::Support::CriticalSection m_emulationLock;
    Tavro::Support::CriticalSection m_cloudFetchLock;
    Tavro::Drune::DruneSettings m_settings;
    FakeLogger m_log;
    NoCredentials m_credentials;
    CxnLedger m_ledger;
    FakeCxnFactory* m_fakeFactory = nullptr;
};

} // namespace FerrowTest

namespace FerrowTest {

// A client factory whose pool keeps fake connections; counts the pools it
// made.
class FakeClientFactory : public Tavro::Drune::DruneHiveClientFactory
{
public:
    FakeClientFactory(Tavro::Drune::DruneSettings& in_settings, Tavro::Support::ILogger& in_log,
                      Tavro::Support::IWarningListener& in_listener, Tavro::Support::ICredentials& in_credentials,
                      Tavro::Drune::DruneCurrentDatabaseManager& in_currentDatabaseManager, CxnLedger& in_ledger)
        : DruneHiveClientFactory(in_settings, in_log, in_listener, in_credentials, in_currentDatabaseManager, nullptr,
                                 m_propertyManagers),
          m_ledger(in_ledger)
    {
    }

    Tavro::Support::AutoPtr<Tavro::Drune::IDruneHiveClient> CreateClient(
        Tavro::Support::IWarningListener* in_statementListener) override
    {
        ++m_clientsMade;
        return DruneHiveClientFactory::CreateClient(in_statementListener);
    }

    std::atomic<int> m_poolsMade{0};
    std::atomic<int> m_clientsMade{0};

protected:
    Tavro::Drune::DruneHiveCxnPool* CreateBackendCxnPool() override
    {
        ++m_poolsMade;
        Tavro::Support::AutoPtr<Tavro::Drune::DruneHiveCxnFactory> factory(
            new FakeCxnFactory(m_settings, m_log, m_credentials, m_currentDatabaseManager, m_ledger));
        return new Tavro::Drune::DruneHiveCxnPool(m_settings, m_log, m_credentials, m_currentDatabaseManager,
                                                  std::move(factory));
    }

private:
    std::vector<Tavro::Drune::DruneSSPropertyManager*> m_propertyManagers;
    CxnLedger& m_ledger;
};

// The key and SQLSTATE of what a call raised; empty when nothing.
struct RaisedKeyAndState
{
    std::string m_key;
    std::string m_state;
};

inline RaisedKeyAndState CatchKeyAndState(const std::function<void()>& in_call)
{
    try
    {
        in_call();
    }
    catch (const Tavro::Support::ErrorException& e)
    {
        const std::string state = e.HasCustomState() ? e.GetCustomState().c_str()
                                                     : Tavro::Support::SQLState(e.GetStateKey()).c_str();
        return RaisedKeyAndState{e.GetMessageKeyOrText().GetAsUTF8(), state};
    }
    return RaisedKeyAndState();
}

} // namespace FerrowTest
