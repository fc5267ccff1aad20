// GetOperationStatus through the thread-safe client at INFO level beside the
// same call on the generated client alone, both over memory buffers holding a
// canned reply. The wrapper adds a level query, the two profile calls (which
// the logger drops) and the lock, and formats nothing. Target: within 1.1x.
#include "driver/Core/DruneSettings.h"
#include "driver/HiveClient/DruneTCLIServiceThreadSafeClient.h"

#include "Support/CriticalSection.h"
#include "Support/ILogger.h"

#include <thrift-generated/TCLIService.h>
#include <thrift/protocol/TBinaryProtocol.h>
#include <thrift/transport/TBufferTransports.h>

#include <benchmark/benchmark.h>

#include "bench_reference.h"

#include <memory>
#include <string>

namespace {

namespace cli = apache::hive::service::cli::thrift;
using apache::thrift::protocol::TBinaryProtocol;
using apache::thrift::transport::TMemoryBuffer;
using Tavro::Support::LogLevel;

// A connection log at INFO that drops every record, as a file logger at that
// level does.
class InfoLogger : public Tavro::Support::ILogger
{
public:
    std::string GetLocale() override { return "en-US"; }
    LogLevel GetLogLevel() override { return Tavro::Support::LOG_INFO; }
    void LogDebug(const char*, const char*, const char*, const char*, ...) override {}
    void LogError(const char*, const char*, const char*, const Tavro::Support::ErrorException&) override {}
    void LogError(const char*, const char*, const char*, const char*, ...) override {}
    void LogFatal(const char*, const char*, const char*, const char*, ...) override {}
    void LogFunctionEntrance(const char*, const char*, const char*) override {}
    void LogInfo(const char*, const char*, const char*, const char*, ...) override {}
    void LogTrace(const char*, const char*, const char*, const char*, ...) override {}
    void LogWarning(const char*, const char*, const char*, const char*, ...) override {}
    void SetLocale(const std::string&) override {}
    void SetLogLevel(LogLevel) override {}
};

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

// The generated client over an input buffer refilled with the reply before
// every call and an output buffer emptied.
struct Wire
{
    Wire()
        : m_reply(CannedReply()), m_input(std::make_shared<TMemoryBuffer>()),
          m_output(std::make_shared<TMemoryBuffer>())
    {
        m_request.operationHandle.operationId.guid = std::string(16, '\x5a');
    }

    void Refill()
    {
        m_input->resetBuffer(reinterpret_cast<uint8_t*>(&m_reply[0]), static_cast<uint32_t>(m_reply.size()));
        m_output->resetBuffer();
    }

    cli::TCLIServiceClient* NewClient()
    {
        return new cli::TCLIServiceClient(std::make_shared<TBinaryProtocol>(m_input),
                                          std::make_shared<TBinaryProtocol>(m_output));
    }

    std::string m_reply;
    std::shared_ptr<TMemoryBuffer> m_input;
    std::shared_ptr<TMemoryBuffer> m_output;
    cli::TGetOperationStatusReq m_request;
};

void Run(benchmark::State& state, Wire& wire, cli::TCLIServiceIf& client)
{
    for (auto _ : state)
    {
        wire.Refill();
        cli::TGetOperationStatusResp response;
        client.GetOperationStatus(response, wire.m_request);
        benchmark::DoNotOptimize(response.operationState);
    }
}

void ThroughThreadSafeClient(benchmark::State& state)
{
    Wire wire;
    Tavro::Support::CriticalSection fetch;
    Tavro::Support::CriticalSection emulation;
    Tavro::Support::CriticalSection cloudFetch;
    Tavro::Drune::DruneSettings settings(&fetch, &emulation, &cloudFetch);
    InfoLogger log;
    Tavro::Drune::DruneTCLIServiceThreadSafeClient client(wire.NewClient(), settings, &log, nullptr);
    Run(state, wire, client);
}

void GeneratedClientAlone(benchmark::State& state)
{
    Wire wire;
    std::unique_ptr<cli::TCLIServiceClient> client(wire.NewClient());
    Run(state, wire, *client);
}

const int registered = (FerrowBench::RegisterWithReference("TCLIThreadSafeGetOperationStatus",
                                                           &ThroughThreadSafeClient, "generated client",
                                                           &GeneratedClientAlone),
                        0);

} // namespace
