// The HiveServer2 client of a connection over the test server in this
// process, with a clock of the test's own: the execution and schema tests
// read the calls the server received after the session was open.
#pragma once

#include "scripted_tcli_testing.h"
#include "typed_data_environment_testing.h"

#include "driver/HiveClient/DruneHS2AutoQueryExecutionContext.h"
#include "driver/HiveClient/DruneSSPropertyManager.h"
#include "driver/HiveClient/DruneSessionManager.h"
#include "driver/HiveClient/DruneTCLIServiceClient.h"

#include "Support/Exceptions/ErrorException.h"
#include "Support/IMessageSource.h"
#include "Support/SQLState.h"

#include <TestServer/HS2Server.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace FerrowTest {

// Time that moves only when the client pauses.
class StepClock : public Tavro::Drune::DruneExecutionClock
{
public:
    std::chrono::steady_clock::time_point Now() override { return m_start + std::chrono::milliseconds(m_elapsed); }
    void SleepMilliseconds(uint32_t in_milliseconds) override
    {
        m_elapsed += in_milliseconds;
        ++m_pauses;
    }

    int64_t ElapsedMilliseconds() const { return static_cast<int64_t>(m_elapsed); }

    int m_pauses = 0;

private:
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
    uint64_t m_elapsed = 0;
};

// Counts the brackets of executions: every begin must meet its end.
class CountingPropertyManager : public Tavro::Drune::DruneUniqueColumnNameManager
{
public:
    using DruneUniqueColumnNameManager::DruneUniqueColumnNameManager;

    int m_begins = 0;
    int m_ends = 0;

protected:
    bool HandleExecBegin(Tavro::Drune::DruneHS2AutoQueryExecutionContext&, Tavro::Drune::DruneSSPExecutionRecord&,
                         Tavro::Drune::DruneTCLIServiceClient&) override
    {
        ++m_begins;
        return false;
    }
    bool HandleExecEnd(Tavro::Drune::DruneHS2AutoQueryExecutionContext&,
                       Tavro::Drune::DruneSSPExecutionRecord&) override
    {
        ++m_ends;
        return false;
    }
};

// A flag of the settings set for a scope.
class DruneSettingsOverride
{
public:
    DruneSettingsOverride(bool& io_flag, bool in_value) : m_flag(io_flag), m_saved(io_flag) { m_flag = in_value; }
    ~DruneSettingsOverride() { m_flag = m_saved; }

private:
    bool& m_flag;
    bool m_saved;
};

class ServerClientTest : public ServerConnectionTest
{
protected:
    // Starts the server and opens the session; in_settings runs before the
    // session opens.
    void Start(FerrowTestServer::ServerOptions in_options,
               const std::function<void(Tavro::Drune::DruneSettings&)>& in_settings = nullptr)
    {
        m_server = std::make_unique<FerrowTestServer::HS2Server>(std::move(in_options));
        Tavro::Drune::DruneSettings& settings = Settings();
        settings.m_host = "127.0.0.1";
        settings.m_port = static_cast<uint16_t>(m_server->Start());
        settings.m_serverType = 2;
        settings.m_transportMode = Tavro::ThriftExtension::TE_TRANSPORT_BINARY;
        settings.m_socketTimeout = 30;
        settings.m_autoReconnect = true;
        settings.m_enableFetchHeartbeat = false;
        settings.m_asyncExecPollInterval = 100;
        settings.m_hiveMajorVersion = 3;
        settings.m_hiveVersionClass = 4;
        if (in_settings)
        {
            in_settings(settings);
        }
        Tavro::Drune::DruneHiveClientFactory& factory = *Connection().GetClientFactory();
        m_managers = {&m_quoted, &m_unique, &m_counter};
        {
            // As a connect does: a client of its own opens the session, whose
            // connection then serves the session's calls alone.
            Tavro::Drune::DruneTCLIServiceClient opener(m_log, settings, m_listener, nullptr,
                                                        *factory.GetBackendCxnPool(), *factory.GetSessionManager(),
                                                        m_managers);
            opener.TestConnection();
        }
        m_client = std::make_unique<Tavro::Drune::DruneTCLIServiceClient>(m_log, settings, m_listener, nullptr,
                                                                          *factory.GetBackendCxnPool(),
                                                                          *factory.GetSessionManager(), m_managers);
        m_client->SetExecutionClock(m_clock);
        m_mark = m_server->Calls().size();
    }

    Tavro::Drune::DruneSettings& Settings() { return Connection().GetSettings(); }

    std::unique_ptr<Tavro::Drune::DruneHS2AutoQueryExecutionContext>
    Context(const std::string& in_query, bool in_isExecuteOnly, const std::string* in_untranslated = nullptr,
            Tavro::Drune::_DruneResultSetSchema* in_schema = nullptr)
    {
        return std::unique_ptr<Tavro::Drune::DruneHS2AutoQueryExecutionContext>(
            dynamic_cast<Tavro::Drune::DruneHS2AutoQueryExecutionContext*>(m_client->CreateQueryExecutionContext(
                in_query, m_cancel, in_isExecuteOnly, nullptr, in_schema, in_untranslated)));
    }

    // Runs a statement for its effect, before the calls the test reads.
    void Prepare(const std::string& in_statement)
    {
        // Synchronous and without the test hook, so that the server's knobs
        // and the case's hook do not reach it.
        DruneSettingsOverride async(Settings().m_useAsyncExec, false);
        DruneSettingsOverride hook(Settings().m_enableDirectResultsTesting, false);
        auto context = Context(in_statement, true);
        m_client->Execute(*context);
        context.reset();
        m_mark = m_server->Calls().size();
        m_clock.m_pauses = 0;
    }

    // A fault at the next occurrence of its call (or the one after, for
    // occurrence=2).
    void AddFault(const std::string& in_rule)
    {
        FerrowTestServer::FaultRule rule = FerrowTestServer::ParseFaultRule(in_rule);
        rule.occurrence += static_cast<int>(m_server->CallCount(rule.call));
        m_server->AddFault(rule);
    }

    // The calls since the mark: "ExecuteStatement" with its text.
    std::vector<std::string> CallsSinceMark() const
    {
        std::vector<std::string> calls;
        const std::vector<FerrowTestServer::CallRecord> records = m_server->Calls();
        for (size_t i = m_mark; i < records.size(); ++i)
        {
            calls.push_back(records[i].call + (records[i].statement.empty() ? "" : " " + records[i].statement));
        }
        return calls;
    }

    std::unique_ptr<FerrowTestServer::HS2Server> m_server;
    StepClock m_clock;
    CountingPropertyManager m_counter{m_log, m_settings, Tavro::Support::SharedPtr<Tavro::Support::IMessageSource>()};
    Tavro::Drune::DruneQuotedIDManager m_quoted{m_log, m_settings,
                                                Tavro::Support::SharedPtr<Tavro::Support::IMessageSource>()};
    Tavro::Drune::DruneUniqueColumnNameManager m_unique{m_log, m_settings,
                                                        Tavro::Support::SharedPtr<Tavro::Support::IMessageSource>()};
    std::vector<Tavro::Drune::DruneSSPropertyManager*> m_managers;
    std::unique_ptr<Tavro::Drune::DruneTCLIServiceClient> m_client;
    std::atomic<bool> m_cancel{false};
    size_t m_mark = 0;
};

} // namespace FerrowTest
