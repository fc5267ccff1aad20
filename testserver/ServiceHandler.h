// The TCLIService calls as the test server answers them, one handler per
// connection.
#pragma once

#include "ServiceState.h"

#include <thrift-generated/TCLIService.h>

#include <optional>
#include <string>
#include <vector>

namespace FerrowTestServer {

// What one client connection leaves behind when it ends: the sessions it
// opened, which end with it where the server ties them. Only the
// connection's own thread touches it, for its calls and then for its end.
struct ConnectionRecord
{
    std::vector<std::string> openedSessions;
};

class ServiceHandler : public hive::TCLIServiceIf
{
public:
    explicit ServiceHandler(ServiceState& state) : m_state(state) {}

    // The call about to be served: its sequence id and the fault for it.
    void Prepare(std::int32_t sequenceId, std::optional<FaultRule> fault);
    // The connection the calls arrive over (null when none is recorded).
    void BindConnection(ConnectionRecord* connection) { m_connection = connection; }

    void OpenSession(hive::TOpenSessionResp& resp, const hive::TOpenSessionReq& req) override;
    void CloseSession(hive::TCloseSessionResp& resp, const hive::TCloseSessionReq& req) override;
    void GetInfo(hive::TGetInfoResp& resp, const hive::TGetInfoReq& req) override;
    void Compile(hive::TCompileResp& resp, const hive::TCompileReq& req) override;
    void ExecuteStatement(hive::TExecuteStatementResp& resp, const hive::TExecuteStatementReq& req) override;
    void GetTypeInfo(hive::TGetTypeInfoResp& resp, const hive::TGetTypeInfoReq& req) override;
    void GetCatalogs(hive::TGetCatalogsResp& resp, const hive::TGetCatalogsReq& req) override;
    void GetSchemas(hive::TGetSchemasResp& resp, const hive::TGetSchemasReq& req) override;
    void GetTables(hive::TGetTablesResp& resp, const hive::TGetTablesReq& req) override;
    void GetTableTypes(hive::TGetTableTypesResp& resp, const hive::TGetTableTypesReq& req) override;
    void GetColumns(hive::TGetColumnsResp& resp, const hive::TGetColumnsReq& req) override;
    void GetFunctions(hive::TGetFunctionsResp& resp, const hive::TGetFunctionsReq& req) override;
    void GetPrimaryKeys(hive::TGetPrimaryKeysResp& resp, const hive::TGetPrimaryKeysReq& req) override;
    void GetCrossReference(hive::TGetCrossReferenceResp& resp, const hive::TGetCrossReferenceReq& req) override;
    void GetOperationStatus(hive::TGetOperationStatusResp& resp, const hive::TGetOperationStatusReq& req) override;
    void CancelOperation(hive::TCancelOperationResp& resp, const hive::TCancelOperationReq& req) override;
    void CloseOperation(hive::TCloseOperationResp& resp, const hive::TCloseOperationReq& req) override;
    void CloseImpalaOperation(hive::TCloseImpalaOperationResp& resp,
                              const hive::TCloseImpalaOperationReq& req) override;
    void GetResultSetMetadata(hive::TGetResultSetMetadataResp& resp,
                              const hive::TGetResultSetMetadataReq& req) override;
    void FetchResults(hive::TFetchResultsResp& resp, const hive::TFetchResultsReq& req) override;
    void GetDelegationToken(hive::TGetDelegationTokenResp& resp, const hive::TGetDelegationTokenReq& req) override;
    void CancelDelegationToken(hive::TCancelDelegationTokenResp& resp,
                               const hive::TCancelDelegationTokenReq& req) override;
    void RenewDelegationToken(hive::TRenewDelegationTokenResp& resp,
                              const hive::TRenewDelegationTokenReq& req) override;
    void GetQueryId(hive::TGetQueryIdResp& resp, const hive::TGetQueryIdReq& req) override;
    void SetClientInfo(hive::TSetClientInfoResp& resp, const hive::TSetClientInfoReq& req) override;
    void GetLog(hive::TGetLogResp& resp, const hive::TGetLogReq& req) override;

private:
    // Records the call and applies a fault that answers with a status; true
    // when the call is to be served.
    bool Begin(const char* call, hive::TStatus& status, const std::string& sessionId,
               const std::string& statement = "");
    // The session or operation of a request, answering the status of an
    // unknown handle when there is none.
    std::shared_ptr<Session> SessionOf(const char* call, hive::TStatus& status, const hive::TSessionHandle& handle,
                                       const std::string& statement = "");
    // closedMessage, when given, answers for an operation the server closed
    // before.
    std::shared_ptr<Operation> OperationOf(const char* call, hive::TStatus& status,
                                           const hive::TOperationHandle& handle, const char* closedMessage = nullptr);
    template <class Resp, class Req, class Produce>
    void ServeCatalog(const char* call, Resp& resp, const Req& req, hive::TOperationType::type type, Produce produce);
    template <class Resp>
    void RunLikeAStatement(bool async, const Resp& resp);
    // Runs an asynchronous statement on a worker of the server.
    void StartInBackground(const std::shared_ptr<Session>& session, const std::shared_ptr<Operation>& op,
                           const hive::TExecuteStatementReq& req);

    ServiceState& m_state;
    std::int32_t m_sequenceId = 0;
    std::size_t m_recordIndex = 0; // of the call being served
    std::optional<FaultRule> m_fault;
    ConnectionRecord* m_connection = nullptr;
};

} // namespace FerrowTestServer
