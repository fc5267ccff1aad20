// The HiveServer1 client against the test server's HiveServer1 mode,
// started in this process: a client connected to a fresh server, contexts,
// fault rules, and the calls the server recorded since the connection.
#pragma once

#include "hive_client_testing.h"

#include "driver/HiveClient/DruneQueryExecutionContext.h"
#include "driver/HiveClient/DruneRowSetBuffer.h"
#include "driver/HiveClient/DruneThriftHiveClient.h"

#include "ExceptionTesting.h"
#include "typed_data_environment_testing.h"

#include <TestServer/HS2Server.h>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <string>
#include <vector>

namespace FerrowTest {

using FerrowTestServer::FaultKind;
using FerrowTestServer::FaultRule;
using FerrowTestServer::HS2Server;
using FerrowTestServer::ServerOptions;
using Tavro::Drune::DruneHiveCxnPool;
using Tavro::Drune::DruneQueryExecutionContext;
using Tavro::Drune::DruneRowSetBuffer;
using Tavro::Drune::DruneThriftHiveClient;

inline const char SEED_QUERY[] = "SELECT * FROM all_types";

class ThriftHiveClientServerTest : public ServerConnectionTest
{
protected:
    ThriftHiveClientServerTest()
    {
        std::signal(SIGPIPE, SIG_IGN);
        m_settings.m_host = "127.0.0.1";
        m_settings.m_serverType = 1;
        m_settings.m_transportMode = Tavro::ThriftExtension::TE_TRANSPORT_BINARY;
        m_settings.m_socketTimeout = 30;
        Start(ServerOptions());
    }

    // A new server of these options (HiveServer1 always), with a client
    // connected to it.
    void Start(ServerOptions in_options)
    {
        m_client.reset();
        m_pool.reset();
        in_options.hiveServer1 = true;
        m_server = std::make_unique<HS2Server>(std::move(in_options));
        m_settings.m_port = static_cast<uint16_t>(m_server->Start());
        m_pool = std::make_unique<DruneHiveCxnPool>(m_settings, m_log, m_credentials, CurrentDatabase());
        m_client = std::make_unique<DruneThriftHiveClient>(m_log, m_settings, m_listener, nullptr, *m_pool);
        // The connection and its preparation come first, outside the calls
        // the cases look at.
        m_client->TestConnection();
        m_firstCall = m_server->Calls().size();
    }

    std::unique_ptr<DruneQueryExecutionContext> Context(const std::string& in_query,
                                                        const std::string* in_untranslated = nullptr,
                                                        Tavro::Drune::_DruneResultSetSchema* in_schema = nullptr)
    {
        return std::unique_ptr<DruneQueryExecutionContext>(
            m_client->CreateQueryExecutionContext(in_query, m_cancel, false, nullptr, in_schema, in_untranslated));
    }

    // The in_nth call of that name from now on meets the fault.
    void Fail(const std::string& in_call, int in_nth, FaultKind in_kind, int32_t in_errorCode = 0,
              const std::string& in_sqlState = "HY000")
    {
        FaultRule rule;
        rule.call = in_call;
        rule.occurrence = static_cast<int>(m_server->CallCount(in_call)) + in_nth;
        rule.kind = in_kind;
        rule.errorCode = in_errorCode;
        rule.sqlState = in_sqlState;
        rule.message = "refused by the test";
        m_server->AddFault(rule);
    }

    // The calls since the connection was made, each with its statement.
    std::vector<std::string> CallsSinceConnect() const
    {
        std::vector<std::string> calls;
        const std::vector<FerrowTestServer::CallRecord> records = m_server->Calls();
        for (size_t i = m_firstCall; i < records.size(); ++i)
        {
            calls.push_back(records[i].call + (records[i].statement.empty() ? "" : " " + records[i].statement));
        }
        return calls;
    }

    // Every row of the result, batch by batch, as the lines the server sent.
    std::vector<std::string> ReadAllRows(DruneQueryExecutionContext& io_context, size_t* out_batches = nullptr)
    {
        std::vector<std::string> rows;
        DruneRowSetBuffer buffer(&m_log, &m_settings);
        size_t batches = 0;
        while (m_client->FetchNext(buffer, io_context))
        {
            ++batches;
            rows.insert(rows.end(), buffer.m_rowStrings.begin(), buffer.m_rowStrings.end());
        }
        m_client->ThrowOnFetchFailure(buffer);
        if (nullptr != out_batches)
        {
            *out_batches = batches;
        }
        return rows;
    }

    std::unique_ptr<HS2Server> m_server;
    std::unique_ptr<DruneHiveCxnPool> m_pool;
    std::unique_ptr<DruneThriftHiveClient> m_client;
    std::atomic<bool> m_cancel{false};
    size_t m_firstCall = 0;
};

} // namespace FerrowTest
