// A HiveServer2 connection in the test's process that answers from a
// script: the tests of the session manager and the client set its replies
// as data and read back every request it received.
#pragma once

#include "hive_client_testing.h"

#include <thrift/transport/TTransportException.h>

#include <atomic>
#include <deque>
#include <set>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace FerrowTest {

namespace cli = apache::hive::service::cli::thrift;

// Lines of one kind ("LogWarning", ...) holding in_text among the records
// from in_from on.
inline size_t CountLogLines(const FakeLogger& in_log, size_t in_from, const std::string& in_operation,
                            const std::string& in_text)
{
    size_t count = 0;
    const auto& records = in_log.Records();
    for (size_t i = in_from; i < records.size(); ++i)
    {
        count += (records[i].operation == in_operation && std::string::npos != records[i].text.find(in_text)) ? 1 : 0;
    }
    return count;
}

inline cli::TStatus FailedStatus(const std::string& in_message, const std::string& in_sqlState = "HY000")
{
    cli::TStatus status;
    status.statusCode = cli::TStatusCode::ERROR_STATUS;
    status.__set_errorMessage(in_message);
    status.__set_sqlState(in_sqlState);
    return status;
}

class ScriptedCxn : public FakeHS2Cxn
{
public:
    ScriptedCxn(CxnLedger& in_ledger, Tavro::Support::ILogger& in_log) : FakeHS2Cxn(in_ledger, in_log) {}

    // The replies of the next OpenSession calls, in order; when none is
    // left a session at m_protocol is opened.
    std::deque<cli::TOpenSessionResp> m_openReplies;
    int32_t m_protocol = cli::TProtocolVersion::SPARK_CLI_SERVICE_PROTOCOL_V6;
    // Statements the server refuses, with the status it gives.
    std::map<std::string, cli::TStatus> m_refusedStatements;
    cli::TOperationState::type m_operationState = cli::TOperationState::FINISHED_STATE;
    cli::TStatus m_operationStatus;
    // Called inside ExecuteStatement and GetOperationStatus, before the
    // reply: what another thread does meanwhile.
    std::function<void(const std::string&)> m_duringCall;
    // Shapes each ExecuteStatement reply after it is filled in.
    std::function<void(cli::TExecuteStatementResp&)> m_shapeExecuteReply;

    // Calls that fail with a lost transport.
    std::set<std::string> m_transportFailures;
    std::atomic<int> m_statusCalls{0};

    std::vector<cli::TOpenSessionReq> m_openRequests;
    std::vector<std::string> m_statements;
    std::vector<std::string> m_closedOperations;
    std::vector<std::string> m_closedSessions;
    std::vector<std::string> m_cancelledOperations;

    void OpenSession(cli::TOpenSessionResp& out_response, const cli::TOpenSessionReq& in_request) override
    {
        m_openRequests.push_back(in_request);
        if (!m_openReplies.empty())
        {
            out_response = m_openReplies.front();
            m_openReplies.pop_front();
        }
        else
        {
            out_response = SessionReply(m_protocol);
        }
        out_response.sessionHandle.sessionId.guid = "session" + std::to_string(m_openRequests.size());
    }

    void CloseSession(cli::TCloseSessionResp& out_response, const cli::TCloseSessionReq& in_request) override
    {
        m_closedSessions.push_back(in_request.sessionHandle.sessionId.guid);
        out_response.status.statusCode = cli::TStatusCode::SUCCESS_STATUS;
    }

    void ExecuteStatement(cli::TExecuteStatementResp& out_response, const cli::TExecuteStatementReq& in_request) override
    {
        m_statements.push_back(in_request.statement);
        FailIfTold("ExecuteStatement");
        if (m_duringCall)
        {
            m_duringCall("ExecuteStatement");
        }
        const auto refused = m_refusedStatements.find(in_request.statement);
        out_response.status.statusCode = cli::TStatusCode::SUCCESS_STATUS;
        if (m_refusedStatements.end() != refused)
        {
            out_response.status = refused->second;
        }
        out_response.__set_operationHandle(cli::TOperationHandle());
        out_response.operationHandle.operationId.guid = "op" + std::to_string(m_statements.size());
        if (m_shapeExecuteReply)
        {
            m_shapeExecuteReply(out_response);
        }
    }

    // The statuses of the next GetResultSetMetadata replies, in order; then
    // success.
    std::deque<cli::TStatus> m_metadataStatuses;
    // The operation each GetResultSetMetadata and FetchResults named.
    std::vector<std::string> m_metadataOperations;
    std::vector<std::string> m_fetchOperations;

    void GetResultSetMetadata(cli::TGetResultSetMetadataResp& out_response,
                              const cli::TGetResultSetMetadataReq& in_request) override
    {
        m_metadataOperations.push_back(in_request.operationHandle.operationId.guid);
        out_response.status.statusCode = cli::TStatusCode::SUCCESS_STATUS;
        if (!m_metadataStatuses.empty())
        {
            out_response.status = m_metadataStatuses.front();
            m_metadataStatuses.pop_front();
        }
    }

    void FetchResults(cli::TFetchResultsResp& out_response, const cli::TFetchResultsReq& in_request) override
    {
        m_fetchOperations.push_back(in_request.operationHandle.operationId.guid);
        out_response.status.statusCode = cli::TStatusCode::SUCCESS_STATUS;
    }

    void CloseOperation(cli::TCloseOperationResp& out_response, const cli::TCloseOperationReq& in_request) override
    {
        m_closedOperations.push_back(in_request.operationHandle.operationId.guid);
        out_response.status.statusCode = cli::TStatusCode::SUCCESS_STATUS;
    }

    void CancelOperation(cli::TCancelOperationResp& out_response, const cli::TCancelOperationReq& in_request) override
    {
        FailIfTold("CancelOperation");
        m_cancelledOperations.push_back(in_request.operationHandle.operationId.guid);
        out_response.status.statusCode = cli::TStatusCode::SUCCESS_STATUS;
    }

    void GetOperationStatus(cli::TGetOperationStatusResp& out_response,
                            const cli::TGetOperationStatusReq&) override
    {
        ++m_statusCalls;
        FailIfTold("GetOperationStatus");
        if (m_duringCall)
        {
            m_duringCall("GetOperationStatus");
        }
        out_response.status = m_operationStatus;
        out_response.__set_operationState(m_operationState);
    }

    void FailIfTold(const std::string& in_call)
    {
        if (0 != m_transportFailures.count(in_call))
        {
            // As the driver's own client does: the stream is out of step.
            PutOutOfStep();
            throw apache::thrift::transport::TTransportException(
                apache::thrift::transport::TTransportException::END_OF_FILE, "lost " + in_call);
        }
    }

    static cli::TOpenSessionResp SessionReply(int32_t in_protocol)
    {
        cli::TOpenSessionResp reply;
        reply.status.statusCode = cli::TStatusCode::SUCCESS_STATUS;
        reply.serverProtocolVersion = static_cast<cli::TProtocolVersion::type>(in_protocol);
        reply.__set_sessionHandle(cli::TSessionHandle());
        return reply;
    }
};

// Makes scripted connections, which the pool owns; the test reaches them
// in order of creation. A pending failure is a server that cannot be
// reached.
class ScriptedCxnFactory : public Tavro::Drune::DruneHiveCxnFactory
{
public:
    ScriptedCxnFactory(Tavro::Drune::DruneSettings& in_settings, Tavro::Support::ILogger& in_log,
                       Tavro::Support::ICredentials& in_credentials,
                       Tavro::Drune::DruneCurrentDatabaseManager& in_currentDatabaseManager, CxnLedger& in_ledger)
        : DruneHiveCxnFactory(in_settings, in_log, in_credentials, in_currentDatabaseManager), m_ledger(in_ledger)
    {
    }

    Tavro::Drune::DruneTCLIServiceIf* CreateHS2Cxn(bool) override
    {
        if (m_ledger.m_failures > 0)
        {
            --m_ledger.m_failures;
            throw apache::thrift::transport::TTransportException(apache::thrift::transport::TTransportException::NOT_OPEN,
                                                                 "no server");
        }
        ScriptedCxn* cxn = new ScriptedCxn(m_ledger, GetLog());
        m_made.push_back(cxn);
        return cxn;
    }

    // Not owned; a destroyed one stays listed (the ledger says which).
    std::vector<ScriptedCxn*> m_made;

private:
    CxnLedger& m_ledger;
};

} // namespace FerrowTest
