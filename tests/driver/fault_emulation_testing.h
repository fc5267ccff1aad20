// Doubles for the fault-emulation clients: a gmock TCLIService connection
// under the error-emulation decorator, and the record the decorator reads.
#pragma once

#include "driver/Core/DruneSettings.h"
#include "driver/HiveClient/DruneTCLIServiceTestClient.h"

#include "FakeLogger.h"
#include "Support/CriticalSection.h"

#include <gmock/gmock.h>

#include <thrift-generated/TCLIService.h>

#include <string>

namespace FerrowTest {

namespace cli = apache::hive::service::cli::thrift;

class MockTCLIService : public cli::TCLIServiceNull
{
public:
    MOCK_METHOD(void, OpenSession, (cli::TOpenSessionResp&, const cli::TOpenSessionReq&), (override));
    MOCK_METHOD(void, ExecuteStatement, (cli::TExecuteStatementResp&, const cli::TExecuteStatementReq&), (override));
    MOCK_METHOD(void, GetOperationStatus, (cli::TGetOperationStatusResp&, const cli::TGetOperationStatusReq&),
                (override));
    MOCK_METHOD(void, FetchResults, (cli::TFetchResultsResp&, const cli::TFetchResultsReq&), (override));
    MOCK_METHOD(void, CloseOperation, (cli::TCloseOperationResp&, const cli::TCloseOperationReq&), (override));
    MOCK_METHOD(void, GetPrimaryKeys, (cli::TGetPrimaryKeysResp&, const cli::TGetPrimaryKeysReq&), (override));
};

inline cli::TOperationHandle Operation(const std::string& in_guid)
{
    cli::TOperationHandle handle;
    handle.operationId.guid = in_guid;
    return handle;
}

// An inner connection whose every ExecuteStatement succeeds with the
// operation named by in_guid (a new name per call when it is empty).
class EmulationFixture
{
public:
    EmulationFixture() : m_log(Tavro::Support::LOG_OFF), m_settings(&m_lock)
    {
        m_mock = new ::testing::NiceMock<MockTCLIService>();
        m_decorator.reset(new Tavro::Drune::DruneTCLIServiceTestClient(m_mock, &m_log, m_settings, m_socket));
    }

    // The operation of the statement, its fetch count started when it is a
    // SELECT.
    cli::TOperationHandle Execute(const std::string& in_statement, const std::string& in_guid)
    {
        EXPECT_CALL(*m_mock, ExecuteStatement)
            .WillOnce([in_guid](cli::TExecuteStatementResp& out, const cli::TExecuteStatementReq&) {
                out.status.statusCode = cli::TStatusCode::SUCCESS_STATUS;
                out.__set_operationHandle(Operation(in_guid));
            })
            .RetiresOnSaturation();
        cli::TExecuteStatementReq request;
        request.statement = in_statement;
        cli::TExecuteStatementResp response;
        m_decorator->ExecuteStatement(response, request);
        return response.operationHandle;
    }

    void Fetch(const cli::TOperationHandle& in_operation)
    {
        cli::TFetchResultsReq request;
        request.operationHandle = in_operation;
        cli::TFetchResultsResp response;
        m_decorator->FetchResults(response, request);
    }

    FakeLogger m_log;
    Tavro::Support::CriticalSection m_lock;
    Tavro::Drune::DruneErrorEmulationSettings m_settings;
    apache::thrift::transport::TSocket* m_socket = nullptr;
    // Owned by the decorator.
    ::testing::NiceMock<MockTCLIService>* m_mock;
    std::unique_ptr<Tavro::Drune::DruneTCLIServiceTestClient> m_decorator;
};

} // namespace FerrowTest
