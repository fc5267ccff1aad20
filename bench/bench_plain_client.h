// The generated TCLIService client on its own binary session to a loopback
// test server: the plain client the fetch benchmarks measure against, and
// the way they fill the server's tables.
#pragma once

#include <thrift-generated/TCLIService.h>
#include <thrift/protocol/TBinaryProtocol.h>
#include <thrift/transport/TBufferTransports.h>
#include <thrift/transport/TSocket.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace FerrowBench
{

struct PlainClient
{
    explicit PlainClient(int in_port)
        : transport(std::make_shared<apache::thrift::transport::TBufferedTransport>(
              std::make_shared<apache::thrift::transport::TSocket>("127.0.0.1", in_port))),
          client(std::make_shared<apache::thrift::protocol::TBinaryProtocol>(transport))
    {
        transport->open();
        apache::hive::service::cli::thrift::TOpenSessionReq request;
        apache::hive::service::cli::thrift::TOpenSessionResp reply;
        client.OpenSession(reply, request);
        session = reply.sessionHandle;
    }

    // The statement's operation; std::runtime_error when the server refuses it.
    apache::hive::service::cli::thrift::TOperationHandle Run(const std::string& in_statement)
    {
        apache::hive::service::cli::thrift::TExecuteStatementReq request;
        request.sessionHandle = session;
        request.statement = in_statement;
        apache::hive::service::cli::thrift::TExecuteStatementResp reply;
        client.ExecuteStatement(reply, request);
        if (apache::hive::service::cli::thrift::TStatusCode::SUCCESS_STATUS != reply.status.statusCode)
        {
            throw std::runtime_error(reply.status.errorMessage);
        }
        return reply.operationHandle;
    }

    void Close(const apache::hive::service::cli::thrift::TOperationHandle& in_operation)
    {
        apache::hive::service::cli::thrift::TCloseOperationReq request;
        request.operationHandle = in_operation;
        apache::hive::service::cli::thrift::TCloseOperationResp reply;
        client.CloseOperation(reply, request);
    }

    std::shared_ptr<apache::thrift::transport::TTransport> transport;
    apache::hive::service::cli::thrift::TCLIServiceClient client;
    apache::hive::service::cli::thrift::TSessionHandle session;
};

} // namespace FerrowBench
