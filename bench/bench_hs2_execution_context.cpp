// The per-execution overhead of a HiveServer2 context: the request built by
// the context, ExecuteStatement through the client in the open session, and
// the CloseOperation of the context's end, over the generated client on
// memory buffers holding canned replies; beside the same two calls on the
// generated client alone. Target: within 1.2x.
#include "driver/Core/DruneConnection.h"
#include "driver/Core/DruneDriver.h"
#include "driver/HiveClient/DruneHiveCxnFactory.h"
#include "driver/HiveClient/DruneHiveCxnPool.h"
#include "driver/HiveClient/DruneQueryExecutionContext.h"
#include "driver/HiveClient/DruneSessionManager.h"
#include "driver/HiveClient/DruneTCLIServiceClient.h"
#include "driver/HiveClient/DruneTCLIServiceIf.h"

#include "DSI/IEnvironment.h"
#include "Support/Security/KerberosInterfaces.h"

#include <thrift-generated/TCLIService.h>
#include <thrift/protocol/TBinaryProtocol.h>
#include <thrift/transport/TBufferTransports.h>

#include <benchmark/benchmark.h>

#include "QuietWarningListener.h"
#include "bench_no_credentials.h"
#include "bench_reference.h"

#include <memory>
#include <stdexcept>
#include <string>

namespace {

namespace cli = apache::hive::service::cli::thrift;
using apache::thrift::protocol::TBinaryProtocol;
using apache::thrift::transport::TMemoryBuffer;
using Tavro::Support::AutoPtr;
using Tavro::Support::tavro_wstring;

// Writes one complete reply message as a server would: header, result struct, end. Result is the
// generated wrapper struct of the call, whose success field carries the response.
template <typename Result, typename Response>
void AppendReply(const char* in_name, const Response& in_response, TBinaryProtocol& io_protocol)
{
    Result result;
    result.success = in_response;
    // The generated write skips a success field that is not marked as set, and the reading client
    // would then throw for a missing result.
    result.__isset.success = true;
    // The generated client compares this name with the call it is waiting for, so it must be
    // spelled exactly like the service method.
    io_protocol.writeMessageBegin(in_name, apache::thrift::protocol::T_REPLY, 0);
    result.write(&io_protocol);
    io_protocol.writeMessageEnd();
}

// Both replies lie one after the other in a single buffer, in the order in which the calls are
// made: ExecuteStatement first, then CloseOperation. Swapped, the first call would meet a reply
// with the wrong name.
std::string ExecuteAndCloseReplies()
{
    auto buffer = std::make_shared<TMemoryBuffer>();
    TBinaryProtocol protocol(buffer);
    cli::TExecuteStatementResp execute;
    execute.status.statusCode = cli::TStatusCode::SUCCESS_STATUS;
    // The handle is an optional field, so it is set through __set_operationHandle, which also
    // marks it as present. Its guid and secret can then be filled in place.
    execute.__set_operationHandle(cli::TOperationHandle());
    execute.operationHandle.operationId.guid = std::string(16, '\x11');
    execute.operationHandle.operationId.secret = std::string(16, '\x22');
    AppendReply<cli::TCLIService_ExecuteStatement_result>("ExecuteStatement", execute, protocol);
    cli::TCloseOperationResp close;
    close.status.statusCode = cli::TStatusCode::SUCCESS_STATUS;
    AppendReply<cli::TCLIService_CloseOperation_result>("CloseOperation", close, protocol);
    return buffer->getBufferAsString();
}

// Used once, before the timing, to give the client an open session. The handle bytes differ from
// those of the operation, and GeneratedClientAlone repeats them in its own session handle.
std::string OpenSessionReply()
{
    auto buffer = std::make_shared<TMemoryBuffer>();
    TBinaryProtocol protocol(buffer);
    cli::TOpenSessionResp open;
    open.status.statusCode = cli::TStatusCode::SUCCESS_STATUS;
    open.serverProtocolVersion = cli::TProtocolVersion::SPARK_CLI_SERVICE_PROTOCOL_V6;
    open.__set_sessionHandle(cli::TSessionHandle());
    open.sessionHandle.sessionId.guid = std::string(16, '\x33');
    open.sessionHandle.sessionId.secret = std::string(16, '\x44');
    open.__set_initialNamespace(cli::TNamespace());
    open.initialNamespace.__set_schemaName("default");
    AppendReply<cli::TCLIService_OpenSession_result>("OpenSession", open, protocol);
    return buffer->getBufferAsString();
}

// Buffers the generated client reads its replies from and writes its
// requests to.
struct Wire
{
    Wire() : m_input(std::make_shared<TMemoryBuffer>()), m_output(std::make_shared<TMemoryBuffer>()) {}

    // The input buffer only observes the string and does not copy it, so io_replies must stay
    // alive and unchanged until the replies are read. The output buffer is rewound and keeps its
    // memory; without that, requests would pile up from pass to pass.
    void Refill(std::string& io_replies)
    {
        m_input->resetBuffer(reinterpret_cast<uint8_t*>(&io_replies[0]), static_cast<uint32_t>(io_replies.size()));
        m_output->resetBuffer();
    }

    std::shared_ptr<TMemoryBuffer> m_input;
    std::shared_ptr<TMemoryBuffer> m_output;
};

// The pool's connection: every call goes to the generated client.
class MemoryCxn : public Tavro::Drune::DruneTCLIServiceIf
{
public:
    // The protocols share the Wire's two buffers instead of owning their own, which is why a later
    // Refill reaches a client that was built long before it.
    MemoryCxn(Wire& in_wire, Tavro::Support::ILogger& in_log)
        : DruneTCLIServiceIf(in_log), m_client(std::make_shared<TBinaryProtocol>(in_wire.m_input),
                                               std::make_shared<TBinaryProtocol>(in_wire.m_output))
    {
    }
// Generates one forwarding override per entry of the .def list; the logsHandle argument is not
// needed for that.
#define DRUNE_TCLI_CALL(name, logsHandle)                                                   \
    void name(cli::T##name##Resp& out_response, const cli::T##name##Req& in_request) override \
    {                                                                                        \
        m_client.name(out_response, in_request);                                             \
    }
#include "driver/HiveClient/DruneTCLIServiceCalls.def"
#undef DRUNE_TCLI_CALL

private:
    cli::TCLIServiceClient m_client;
};

class MemoryCxnFactory : public Tavro::Drune::DruneHiveCxnFactory
{
public:
    MemoryCxnFactory(Wire& in_wire, Tavro::Drune::DruneSettings& in_settings, Tavro::Support::ILogger& in_log,
                     Tavro::Support::ICredentials& in_credentials,
                     Tavro::Drune::DruneCurrentDatabaseManager& in_database)
        : DruneHiveCxnFactory(in_settings, in_log, in_credentials, in_database), m_wire(in_wire)
    {
    }
    // Every connection made here reads from the same Wire, so the canned replies are consumed in
    // the order of the calls, whichever connection makes them.
    Tavro::Drune::DruneTCLIServiceIf* CreateHS2Cxn(bool) override { return new MemoryCxn(m_wire, GetLog()); }

private:
    // Not owned: the Wire has to outlive the factory and the connections made by it.
    // ThroughContext declares it before the pool for that reason.
    Wire& m_wire;
};

// Both benchmarks send this text, so their requests carry a statement of the same length.
const char STATEMENT[] = "INSERT INTO sales VALUES (1, 'north', 12.5)";

void ThroughContext(benchmark::State& state)
{
    Tavro::Drune::DruneDriver driver(tavro_wstring("Tavro"), tavro_wstring("Tavro Ferrow ODBC Driver"));
    AutoPtr<Tavro::DSI::IEnvironment> environment = driver.CreateEnvironment();
    AutoPtr<Tavro::DSI::IConnection> holder = environment->CreateConnection();
    auto& connection = dynamic_cast<Tavro::Drune::DruneConnection&>(*holder);
    FerrowTest::QuietWarningListener listener;
    holder->RegisterWarningListener(&listener);
    Tavro::Drune::DruneSettings& settings = connection.GetSettings();
    // Without direct results the operation stays open until the context ends.
    settings.m_enableDirectResults = false;
    Tavro::Support::ILogger& log = *connection.GetLog();
    FerrowBench::NoCredentials credentials;
    Tavro::Drune::DruneCurrentDatabaseManager& database = *connection.GetCurrentDatabaseManager();
    Wire wire;
    Tavro::Drune::DruneHiveCxnPool pool(
        settings, log, credentials, database,
        AutoPtr<Tavro::Drune::DruneHiveCxnFactory>(new MemoryCxnFactory(wire, settings, log, credentials, database)));
    // Stays empty, so no property manager takes part in opening the session or in executing.
    std::vector<Tavro::Drune::DruneSSPropertyManager*> managers;
    Tavro::Drune::DruneSessionManager sessions(log, settings, pool, database, nullptr, managers);
    Tavro::Drune::DruneTCLIServiceClient client(log, settings, listener, nullptr, pool, sessions, managers);
    std::string open = OpenSessionReply();
    wire.Refill(open);
    // Opens the session and consumes the OpenSession reply. Left out, the session would have to be
    // opened in the first timed pass, where the next reply in the buffer belongs to
    // ExecuteStatement.
    client.TestConnection();
    std::string replies = ExecuteAndCloseReplies();
    const std::atomic<bool> cancel(false);
    for (auto _ : state)
    {
        // A pass reads both replies to the end, so the buffer has to be rewound before the next
        // one.
        wire.Refill(replies);
        // Owned by the loop body, so the context ends with the pass: its CloseOperation is timed
        // and reads the second reply before the next Refill rewinds the buffer.
        std::unique_ptr<Tavro::Drune::DruneQueryExecutionContext> context(
            client.CreateQueryExecutionContext(STATEMENT, cancel, true, nullptr, nullptr, nullptr));
        client.Execute(*context);
        benchmark::DoNotOptimize(context->m_hasExecuted);
    }
    // The session is forgotten without a server to close it on.
    std::string none;
    wire.Refill(none);
}

void GeneratedClientAlone(benchmark::State& state)
{
    Wire wire;
    cli::TCLIServiceClient client(std::make_shared<TBinaryProtocol>(wire.m_input),
                                  std::make_shared<TBinaryProtocol>(wire.m_output));
    std::string replies = ExecuteAndCloseReplies();
    // Built by hand with the bytes of the canned OpenSession reply, so this side needs no session
    // call and still sends a handle of the same size.
    cli::TSessionHandle session;
    session.sessionId.guid = std::string(16, '\x33');
    session.sessionId.secret = std::string(16, '\x44');
    for (auto _ : state)
    {
        wire.Refill(replies);
        // The message the driver sends: overlay, synchronous, no time-out.
        cli::TExecuteStatementReq request;
        // The request is built anew in each pass, since the context on the other side also builds
        // one per execution.
        request.sessionHandle = session;
        request.statement = STATEMENT;
        // The setter marks the optional field as present, so an empty map is written to the wire;
        // merely leaving the map empty would omit it.
        request.__set_confOverlay(std::map<std::string, std::string>());
        request.__set_runAsync(false);
        request.__set_queryTimeout(0);
        cli::TExecuteStatementResp response;
        client.ExecuteStatement(response, request);
        cli::TCloseOperationReq close;
        // Taken from the reply just read, so the close names the operation that was started, as
        // the context's own close does.
        close.operationHandle = response.operationHandle;
        cli::TCloseOperationResp closed;
        client.CloseOperation(closed, close);
        benchmark::DoNotOptimize(closed.status.statusCode);
    }
}

// Registers the pair during static initialization. The comma expression ends in 0 because the
// constant needs a value.
const int registered = (FerrowBench::RegisterWithReference("HS2ContextExecuteAndClose", &ThroughContext,
                                                           "generated client", &GeneratedClientAlone),
                        0);

} // namespace
