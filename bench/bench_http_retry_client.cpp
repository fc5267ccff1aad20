// GetOperationStatus through the thread-safe client over the HTTP retry
// client and its sign-in decorator, beside the generated client alone, both
// over memory buffers holding a canned reply: the wrappers reset the record
// of the last answer, test the decorator's reset rules and take the lock,
// and allocate nothing of their own. Target: within 1.15x.
#include "driver/Core/DruneConnection.h"
#include "driver/Core/DruneDriver.h"
#include "driver/Core/DruneSettings.h"
#include "driver/HiveClient/DruneHiveCxnFactory.h"
#include "driver/HiveClient/DruneTCLIServiceHTTPClient.h"
#include "driver/HiveClient/DruneTCLIServiceThreadSafeClient.h"

#include "DSI/IConnection.h"
#include "DSI/IEnvironment.h"
#include "Support/Security/KerberosInterfaces.h"
#include "ThriftExtension/TETCLIServiceWebBasedAuthClient.h"

#include <thrift-generated/TCLIService.h>
#include <thrift/protocol/TBinaryProtocol.h>
#include <thrift/transport/TBufferTransports.h>
#include <thrift/transport/TVirtualTransport.h>

#include <benchmark/benchmark.h>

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

std::string CannedReply()
{
    auto buffer = std::make_shared<TMemoryBuffer>();
    TBinaryProtocol protocol(buffer);
    cli::TGetOperationStatusResp response;
    response.status.statusCode = cli::TStatusCode::SUCCESS_STATUS;
    response.__set_operationState(cli::TOperationState::FINISHED_STATE);
    cli::TCLIService_GetOperationStatus_result result;
    result.success = response;
    result.__isset.success = true;
    protocol.writeMessageBegin("GetOperationStatus", apache::thrift::protocol::T_REPLY, 0);
    result.write(&protocol);
    protocol.writeMessageEnd();
    return buffer->getBufferAsString();
}

// Reads the reply, writes the request away: one transport, as the sign-in
// decorator takes one protocol for both directions.
class LoopTransport : public apache::thrift::transport::TVirtualTransport<LoopTransport>
{
public:
    LoopTransport() : m_reply(CannedReply()) {}

    void Refill()
    {
        m_input.resetBuffer(reinterpret_cast<uint8_t*>(&m_reply[0]), static_cast<uint32_t>(m_reply.size()));
        m_output.resetBuffer();
    }

    uint32_t read(uint8_t* out_buffer, uint32_t in_length) { return m_input.read(out_buffer, in_length); }
    uint32_t readAll(uint8_t* out_buffer, uint32_t in_length) { return m_input.readAll(out_buffer, in_length); }
    void write(const uint8_t* in_buffer, uint32_t in_length) { m_output.write(in_buffer, in_length); }
    bool isOpen() const override { return true; }

private:
    std::string m_reply;
    TMemoryBuffer m_input;
    TMemoryBuffer m_output;
};

class LoopCxnFactory : public Tavro::Drune::DruneHiveCxnFactory
{
public:
    LoopCxnFactory(std::shared_ptr<LoopTransport> in_loop, Tavro::Drune::DruneSettings& in_settings,
                   Tavro::Support::ILogger& in_log, Tavro::Support::ICredentials& in_credentials,
                   Tavro::Drune::DruneCurrentDatabaseManager& in_database)
        : DruneHiveCxnFactory(in_settings, in_log, in_credentials, in_database), m_loop(std::move(in_loop))
    {
    }

    Tavro::ThriftExtension::TETCLIServiceWebBasedAuthClient* CreateNonThreadSafeHS2HttpCxn(
        apache::thrift::transport::TSocket*&, Tavro::ThriftExtension::TEHTTPSettings& io_answer) override
    {
        auto* client = new Tavro::ThriftExtension::TETCLIServiceWebBasedAuthClient(
            std::make_shared<TBinaryProtocol>(m_loop), GetSettings(), GetLog());
        client->SetAnswerRecord(io_answer);
        return client;
    }

private:
    std::shared_ptr<LoopTransport> m_loop;
};

class NoCredentials : public Tavro::Support::ICredentials
{
public:
    AutoPtr<Tavro::Support::ISecurityContext> GetSecurityContext(const tavro_wstring&) override
    {
        throw std::logic_error("unused");
    }
    AutoPtr<Tavro::Support::ISecurityContext> GetSecurityContext(const tavro_wstring&, const tavro_wstring&) override
    {
        throw std::logic_error("unused");
    }
    tavro_wstring GetName() override { return tavro_wstring(); }
    void ExecuteAs(PrivilegedAction& in_action) override { in_action.DoAction(); }
};

cli::TGetOperationStatusReq Request()
{
    cli::TGetOperationStatusReq request;
    request.operationHandle.operationId.guid = std::string(16, '\x5a');
    return request;
}

void Run(benchmark::State& state, LoopTransport& loop, cli::TCLIServiceIf& client)
{
    const cli::TGetOperationStatusReq request = Request();
    for (auto _ : state)
    {
        loop.Refill();
        cli::TGetOperationStatusResp response;
        client.GetOperationStatus(response, request);
        benchmark::DoNotOptimize(response.operationState);
    }
}

void ThroughRetryClient(benchmark::State& state)
{
    Tavro::Drune::DruneDriver driver(tavro_wstring("Tavro"), tavro_wstring("Tavro Ferrow ODBC Driver"));
    AutoPtr<Tavro::DSI::IEnvironment> environment = driver.CreateEnvironment();
    AutoPtr<Tavro::DSI::IConnection> holder = environment->CreateConnection();
    auto& connection = dynamic_cast<Tavro::Drune::DruneConnection&>(*holder);
    Tavro::Drune::DruneSettings& settings = connection.GetSettings();
    Tavro::Support::ILogger& log = *connection.GetLog();
    NoCredentials credentials;
    auto loop = std::make_shared<LoopTransport>();
    LoopCxnFactory factory(loop, settings, log, credentials, *connection.GetCurrentDatabaseManager());
    AutoPtr<Tavro::Drune::DruneTCLIServiceHTTPClient> http(
        new Tavro::Drune::DruneTCLIServiceHTTPClient(settings, factory, log));
    Tavro::Drune::DruneTCLIServiceThreadSafeClient client(http.Get(), settings, &log, nullptr);
    http.Detach();
    Run(state, *loop, client);
}

void GeneratedClientAlone(benchmark::State& state)
{
    auto loop = std::make_shared<LoopTransport>();
    cli::TCLIServiceClient client(std::make_shared<TBinaryProtocol>(loop));
    Run(state, *loop, client);
}

const int registered = (FerrowBench::RegisterWithReference("HTTPRetryGetOperationStatus", &ThroughRetryClient,
                                                           "generated client", &GeneratedClientAlone),
                        0);

} // namespace
