// A HiveServer2 connection without a server for the current-database
// manager's tests: every call succeeds and is counted; ExecuteStatement can
// be told to fail with an operation left open, and OpenSession can run a
// hook while the session manager holds its lock.
#pragma once

#include "driver/HiveClient/DruneTCLIServiceIf.h"

#include <thrift-generated/TCLIService.h>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace FerrowTest {

class ScriptedHS2Cxn : public Tavro::Drune::DruneTCLIServiceIf
{
public:
    explicit ScriptedHS2Cxn(Tavro::Support::ILogger& in_log) : DruneTCLIServiceIf(in_log) {}

#define DRUNE_TCLI_CALL(name, logsHandle)                                                       \
    void name(apache::hive::service::cli::thrift::T##name##Resp& out_response,                  \
              const apache::hive::service::cli::thrift::T##name##Req& in_request) override      \
    {                                                                                           \
        Count(#name);                                                                           \
        Answer(out_response, in_request);                                                       \
    }
#include "driver/HiveClient/DruneTCLIServiceCalls.def"
#undef DRUNE_TCLI_CALL

    int CallCount(const std::string& in_call)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_calls[in_call];
    }

    // ExecuteStatement answers an error status and still returns an
    // operation handle.
    std::atomic<bool> m_failExecute{false};
    // Run by OpenSession, inside the session manager's lock.
    std::function<void()> m_onOpenSession;

private:
    void Count(const char* in_call)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_calls[in_call];
    }

    template <typename Response, typename Request>
    void Answer(Response& out_response, const Request&)
    {
        out_response.status.statusCode = apache::hive::service::cli::thrift::TStatusCode::SUCCESS_STATUS;
    }
    template <typename Request>
    void Answer(apache::hive::service::cli::thrift::TGetQueryIdResp&, const Request&)
    {
    }
    void Answer(apache::hive::service::cli::thrift::TExecuteStatementResp& out_response,
                const apache::hive::service::cli::thrift::TExecuteStatementReq&)
    {
        namespace cli = apache::hive::service::cli::thrift;
        out_response.status.statusCode = m_failExecute ? cli::TStatusCode::ERROR_STATUS : cli::TStatusCode::SUCCESS_STATUS;
        out_response.status.__set_errorMessage("Database 'nowhere' not found");
        out_response.__set_operationHandle(cli::TOperationHandle());
        out_response.operationHandle.operationId.guid = "operation";
    }
    void Answer(apache::hive::service::cli::thrift::TOpenSessionResp& out_response,
                const apache::hive::service::cli::thrift::TOpenSessionReq&)
    {
        namespace cli = apache::hive::service::cli::thrift;
        if (m_onOpenSession)
        {
            m_onOpenSession();
        }
        out_response.status.statusCode = cli::TStatusCode::SUCCESS_STATUS;
        out_response.__set_sessionHandle(cli::TSessionHandle());
        out_response.sessionHandle.sessionId.guid = "session";
        out_response.serverProtocolVersion = cli::TProtocolVersion::SPARK_CLI_SERVICE_PROTOCOL_V6;
    }

    std::mutex m_mutex;
    std::map<std::string, int> m_calls;
};

} // namespace FerrowTest
