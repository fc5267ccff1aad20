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

#include "bench_canned_wire.h"
#include "bench_reference.h"

#include <memory>
#include <string>

namespace {

namespace cli = apache::hive::service::cli::thrift;

std::string CannedReply()
{
    cli::TCLIService_GetOperationStatus_result result;
    result.success.status.statusCode = cli::TStatusCode::SUCCESS_STATUS;
    result.success.__set_operationState(cli::TOperationState::FINISHED_STATE);
    result.__isset.success = true;
    return FerrowBench::CannedReply("GetOperationStatus", result);
}

struct Wire : FerrowBench::CannedWire
{
    Wire() : FerrowBench::CannedWire(CannedReply())
    {
        m_request.operationHandle.operationId.guid = std::string(16, '\x5a');
    }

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
    FerrowBench::InfoLogger log;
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
