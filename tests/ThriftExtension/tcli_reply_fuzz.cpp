// Fuzz entry point of the decoding of every reply the driver's client reads:
// the generated client's receiving half over the driver's reply protocol.
//
// Input: one byte choosing the call (byte % the calls below), then the reply
// message as it comes off the wire. A reply that decodes is written out
// again, so that every field of what was built is touched. Only Thrift's own
// exceptions may end a decoding: anything else (std::bad_alloc,
// std::length_error, ...) escapes, and the run fails.
//
// Built as an ordinary program, it records its seeds from the project's test
// server started in this process (a session of each result form, the
// statement, catalog and fetch calls, replies of a bad session) and runs them
// and their mutations; "--record DIR" writes the seeds to DIR instead (the
// committed libFuzzer corpus is made so). Files named on the command line
// are run as they are.
#include "ThriftExtension/TEBoundedBinaryProtocol.h"
#include "ThriftExtension/TETSocket.h"

#include <TestServer/HS2Server.h>

#include <thrift-generated/TCLIService.h>
#include <thrift/transport/TBufferTransports.h>
#include <thrift/transport/TSocket.h>

#include "FuzzCorpus.h"
#include "hs2_reply_recording.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace hs2 = apache::hive::service::cli::thrift;
using apache::thrift::transport::TMemoryBuffer;

namespace {

// The driver's client of a binary connection: the generated reads made on
// the bounded protocol itself.
using ReplyClient = hs2::TCLIServiceClientT<apache::thrift::protocol::TEBoundedBinaryProtocol>;
using Receiver = std::function<void(ReplyClient&)>;

template <class Reply>
void Touch(const Reply& in_reply)
{
    auto sink = std::make_shared<TMemoryBuffer>();
    apache::thrift::protocol::TBinaryProtocol protocol(sink);
    in_reply.write(&protocol);
}

template <class Reply, void (ReplyClient::*Receive)(Reply&)>
void ReceiveAndTouch(ReplyClient& io_client)
{
    Reply reply;
    (io_client.*Receive)(reply);
    Touch(reply);
}

// The calls by selector byte; the recorder names the same indexes.
enum Call : uint8_t
{
    OPEN_SESSION,
    CLOSE_SESSION,
    GET_INFO,
    EXECUTE_STATEMENT,
    GET_TYPE_INFO,
    GET_CATALOGS,
    GET_SCHEMAS,
    GET_TABLES,
    GET_TABLE_TYPES,
    GET_COLUMNS,
    GET_FUNCTIONS,
    GET_PRIMARY_KEYS,
    GET_CROSS_REFERENCE,
    GET_OPERATION_STATUS,
    CANCEL_OPERATION,
    CLOSE_OPERATION,
    GET_RESULT_SET_METADATA,
    FETCH_RESULTS,
    CALL_COUNT
};

const Receiver& ReceiverOf(uint8_t in_selector)
{
    using C = ReplyClient;
    static const Receiver receivers[CALL_COUNT] = {
        ReceiveAndTouch<hs2::TOpenSessionResp, &C::recv_OpenSession>,
        ReceiveAndTouch<hs2::TCloseSessionResp, &C::recv_CloseSession>,
        ReceiveAndTouch<hs2::TGetInfoResp, &C::recv_GetInfo>,
        ReceiveAndTouch<hs2::TExecuteStatementResp, &C::recv_ExecuteStatement>,
        ReceiveAndTouch<hs2::TGetTypeInfoResp, &C::recv_GetTypeInfo>,
        ReceiveAndTouch<hs2::TGetCatalogsResp, &C::recv_GetCatalogs>,
        ReceiveAndTouch<hs2::TGetSchemasResp, &C::recv_GetSchemas>,
        ReceiveAndTouch<hs2::TGetTablesResp, &C::recv_GetTables>,
        ReceiveAndTouch<hs2::TGetTableTypesResp, &C::recv_GetTableTypes>,
        ReceiveAndTouch<hs2::TGetColumnsResp, &C::recv_GetColumns>,
        ReceiveAndTouch<hs2::TGetFunctionsResp, &C::recv_GetFunctions>,
        ReceiveAndTouch<hs2::TGetPrimaryKeysResp, &C::recv_GetPrimaryKeys>,
        ReceiveAndTouch<hs2::TGetCrossReferenceResp, &C::recv_GetCrossReference>,
        ReceiveAndTouch<hs2::TGetOperationStatusResp, &C::recv_GetOperationStatus>,
        ReceiveAndTouch<hs2::TCancelOperationResp, &C::recv_CancelOperation>,
        ReceiveAndTouch<hs2::TCloseOperationResp, &C::recv_CloseOperation>,
        ReceiveAndTouch<hs2::TGetResultSetMetadataResp, &C::recv_GetResultSetMetadata>,
        ReceiveAndTouch<hs2::TFetchResultsResp, &C::recv_FetchResults>,
    };
    return receivers[in_selector % CALL_COUNT];
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
    {
        return 0;
    }
    auto wire = std::make_shared<TMemoryBuffer>(const_cast<uint8_t*>(data + 1), static_cast<uint32_t>(size - 1),
                                                TMemoryBuffer::OBSERVE,
                                                apache::thrift::transport::TEGetTransportConfiguration());
    ReplyClient client(apache::thrift::protocol::TECreateReplyProtocol(wire));
    try
    {
        ReceiverOf(data[0])(client);
    }
    catch (const apache::thrift::TException&)
    {
    }
    return 0;
}

#ifndef FERROW_LIBFUZZER
namespace {

using FerrowFuzz::Hs2ReplyRecorder;
using C = hs2::TCLIServiceClient;

// A statement's replies: executed (rows with it when in_direct), its status,
// metadata and a fetch of in_fetch rows, then closed.
void RecordStatement(Hs2ReplyRecorder& io_recorder, const hs2::TSessionHandle& in_session, const std::string& in_statement,
                     bool in_direct, bool in_arrow)
{
    hs2::TExecuteStatementReq execute;
    execute.sessionHandle = in_session;
    execute.statement = in_statement;
    if (in_direct)
    {
        hs2::TSparkGetDirectResults direct;
        direct.maxRows = 3;
        execute.__set_getDirectResults(direct);
    }
    if (in_arrow)
    {
        execute.__set_canReadArrowResult(true);
    }
    const hs2::TExecuteStatementResp executed =
        io_recorder.Call(EXECUTE_STATEMENT, &C::send_ExecuteStatement, &C::recv_ExecuteStatement, execute);
    hs2::TGetOperationStatusReq status;
    status.operationHandle = executed.operationHandle;
    io_recorder.Call(GET_OPERATION_STATUS, &C::send_GetOperationStatus, &C::recv_GetOperationStatus, status);
    hs2::TGetResultSetMetadataReq metadata;
    metadata.operationHandle = executed.operationHandle;
    io_recorder.Call(GET_RESULT_SET_METADATA, &C::send_GetResultSetMetadata, &C::recv_GetResultSetMetadata,
                     metadata);
    hs2::TFetchResultsReq fetch;
    fetch.operationHandle = executed.operationHandle;
    fetch.maxRows = 5;
    io_recorder.Call(FETCH_RESULTS, &C::send_FetchResults, &C::recv_FetchResults, fetch);
    hs2::TCloseOperationReq close;
    close.operationHandle = executed.operationHandle;
    io_recorder.Call(CLOSE_OPERATION, &C::send_CloseOperation, &C::recv_CloseOperation, close);
}

// The catalog calls, each fetched once.
void RecordCatalogs(Hs2ReplyRecorder& io_recorder, const hs2::TSessionHandle& in_session)
{
    auto fetchOnce = [&io_recorder](const hs2::TOperationHandle& in_operation) {
        hs2::TFetchResultsReq fetch;
        fetch.operationHandle = in_operation;
        fetch.maxRows = 4;
        io_recorder.Call(FETCH_RESULTS, &C::send_FetchResults, &C::recv_FetchResults, fetch);
    };
    hs2::TGetCatalogsReq catalogs;
    catalogs.sessionHandle = in_session;
    fetchOnce(io_recorder.Call(GET_CATALOGS, &C::send_GetCatalogs, &C::recv_GetCatalogs, catalogs).operationHandle);
    hs2::TGetSchemasReq schemas;
    schemas.sessionHandle = in_session;
    fetchOnce(io_recorder.Call(GET_SCHEMAS, &C::send_GetSchemas, &C::recv_GetSchemas, schemas).operationHandle);
    hs2::TGetTablesReq tables;
    tables.sessionHandle = in_session;
    fetchOnce(io_recorder.Call(GET_TABLES, &C::send_GetTables, &C::recv_GetTables, tables).operationHandle);
    hs2::TGetTableTypesReq types;
    types.sessionHandle = in_session;
    fetchOnce(io_recorder.Call(GET_TABLE_TYPES, &C::send_GetTableTypes, &C::recv_GetTableTypes, types).operationHandle);
    hs2::TGetColumnsReq columns;
    columns.sessionHandle = in_session;
    columns.__set_tableName("all_types");
    fetchOnce(io_recorder.Call(GET_COLUMNS, &C::send_GetColumns, &C::recv_GetColumns, columns).operationHandle);
    hs2::TGetTypeInfoReq typeInfo;
    typeInfo.sessionHandle = in_session;
    fetchOnce(io_recorder.Call(GET_TYPE_INFO, &C::send_GetTypeInfo, &C::recv_GetTypeInfo, typeInfo).operationHandle);
    hs2::TGetFunctionsReq functions;
    functions.sessionHandle = in_session;
    functions.functionName = "%";
    io_recorder.Call(GET_FUNCTIONS, &C::send_GetFunctions, &C::recv_GetFunctions, functions);
    hs2::TGetPrimaryKeysReq keys;
    keys.sessionHandle = in_session;
    keys.__set_tableName("all_types");
    io_recorder.Call(GET_PRIMARY_KEYS, &C::send_GetPrimaryKeys, &C::recv_GetPrimaryKeys, keys);
    hs2::TGetCrossReferenceReq references;
    references.sessionHandle = in_session;
    io_recorder.Call(GET_CROSS_REFERENCE, &C::send_GetCrossReference, &C::recv_GetCrossReference, references);
}

// One session of in_protocol: its opening, GetInfo, the statements and the
// catalog calls, then the replies to a session the server no longer knows.
void RecordSession(Hs2ReplyRecorder& io_recorder, int32_t in_protocol)
{
    hs2::TOpenSessionReq open;
    open.client_protocol = static_cast<hs2::TProtocolVersion::type>(in_protocol);
    const hs2::TSessionHandle session =
        io_recorder.Call(OPEN_SESSION, &C::send_OpenSession, &C::recv_OpenSession, open).sessionHandle;
    hs2::TGetInfoReq info;
    info.sessionHandle = session;
    info.infoType = hs2::TGetInfoType::CLI_DBMS_VER;
    io_recorder.Call(GET_INFO, &C::send_GetInfo, &C::recv_GetInfo, info);
    const bool arrow = in_protocol >= hs2::TProtocolVersion::SPARK_CLI_SERVICE_PROTOCOL_V5;
    RecordStatement(io_recorder, session, "SELECT * FROM all_types", false, false);
    RecordStatement(io_recorder, session, "SELECT * FROM all_types", true, arrow);
    RecordStatement(io_recorder, session, "SELECT 1, 'a', NULL, 2.5", false, arrow);
    RecordCatalogs(io_recorder, session);
    hs2::TCancelOperationReq cancel;
    io_recorder.Call(CANCEL_OPERATION, &C::send_CancelOperation, &C::recv_CancelOperation, cancel);
    hs2::TCloseSessionReq close;
    close.sessionHandle = session;
    io_recorder.Call(CLOSE_SESSION, &C::send_CloseSession, &C::recv_CloseSession, close);
    io_recorder.Call(CLOSE_SESSION, &C::send_CloseSession, &C::recv_CloseSession, close);
}

std::vector<std::string> RecordedSeeds()
{
    FerrowTestServer::HS2Server server;
    Hs2ReplyRecorder recorder(server.Start());
    RecordSession(recorder, hs2::TProtocolVersion::HIVE_CLI_SERVICE_PROTOCOL_V1);
    RecordSession(recorder, hs2::TProtocolVersion::HIVE_CLI_SERVICE_PROTOCOL_V8);
    RecordSession(recorder, hs2::TProtocolVersion::SPARK_CLI_SERVICE_PROTOCOL_V6);
    return std::move(recorder.Seeds());
}

} // namespace

int main(int argc, char** argv)
{
    return FerrowFuzz::RunCorpus(argc, argv, RecordedSeeds(), 1000, 1);
}
#endif
