// FetchResults through the error-emulation decorator over the thread-safe
// client, for a counted SELECT with no fault due at any of its fetches,
// beside the same call on the thread-safe client alone; both over memory
// buffers holding a canned reply. The decorator adds a map look-up under the
// process-wide lock of the fetch counts. Target: within 1.1x.
#include "driver/Core/DruneSettings.h"
#include "driver/HiveClient/DruneTCLIServiceTestClient.h"
#include "driver/HiveClient/DruneTCLIServiceThreadSafeClient.h"

#include "Support/CriticalSection.h"

#include <benchmark/benchmark.h>

#include "bench_canned_wire.h"
#include "bench_reference.h"

#include <memory>
#include <string>

namespace {

namespace cli = apache::hive::service::cli::thrift;

const std::string OPERATION(16, '\x5a');

std::string FetchReply()
{
    cli::TCLIService_FetchResults_result result;
    result.success.status.statusCode = cli::TStatusCode::SUCCESS_STATUS;
    result.success.__set_hasMoreRows(true);
    result.__isset.success = true;
    return FerrowBench::CannedReply("FetchResults", result);
}

std::string ExecuteReply()
{
    cli::TCLIService_ExecuteStatement_result result;
    result.success.status.statusCode = cli::TStatusCode::SUCCESS_STATUS;
    result.success.operationHandle.operationId.guid = OPERATION;
    result.success.__isset.operationHandle = true;
    result.__isset.success = true;
    return FerrowBench::CannedReply("ExecuteStatement", result);
}

struct Connection
{
    Connection() : settings(&fetch, &emulation, &cloudFetch), wire(FetchReply())
    {
        request.operationHandle.operationId.guid = OPERATION;
    }

    Tavro::Support::CriticalSection fetch;
    Tavro::Support::CriticalSection emulation;
    Tavro::Support::CriticalSection cloudFetch;
    Tavro::Drune::DruneSettings settings;
    FerrowBench::InfoLogger log;
    FerrowBench::CannedWire wire;
    cli::TFetchResultsReq request;
};

void Run(benchmark::State& state, Connection& connection, cli::TCLIServiceIf& client)
{
    for (auto _ : state)
    {
        connection.wire.Refill();
        cli::TFetchResultsResp response;
        client.FetchResults(response, connection.request);
        benchmark::DoNotOptimize(response.hasMoreRows);
    }
}

void ThroughDecorator(benchmark::State& state)
{
    Connection connection;
    // A fault is listed, but at a fetch the loop never reaches.
    connection.settings.m_errorEmulationSettings.m_fetchErrEmulationInfo[UINT64_MAX] = {1, false};
    // The SELECT that starts the operation's count, over a wire of its own.
    FerrowBench::CannedWire executeWire(ExecuteReply());
    executeWire.Refill();
    apache::thrift::transport::TSocket* socket = nullptr;
    Tavro::Drune::DruneTCLIServiceTestClient starter(
        new Tavro::Drune::DruneTCLIServiceThreadSafeClient(executeWire.NewClient(), connection.settings,
                                                           &connection.log, nullptr),
        &connection.log, connection.settings.m_errorEmulationSettings, socket);
    cli::TExecuteStatementReq select;
    select.statement = "SELECT 1";
    cli::TExecuteStatementResp started;
    starter.ExecuteStatement(started, select);

    Tavro::Drune::DruneTCLIServiceTestClient decorator(
        new Tavro::Drune::DruneTCLIServiceThreadSafeClient(connection.wire.NewClient(), connection.settings,
                                                           &connection.log, nullptr),
        &connection.log, connection.settings.m_errorEmulationSettings, socket);
    Run(state, connection, decorator);
}

void ThreadSafeClientAlone(benchmark::State& state)
{
    Connection connection;
    Tavro::Drune::DruneTCLIServiceThreadSafeClient client(connection.wire.NewClient(), connection.settings,
                                                          &connection.log, nullptr);
    Run(state, connection, client);
}

const int registered = (FerrowBench::RegisterWithReference("ErrorEmulationFetchResults", &ThroughDecorator,
                                                           "thread-safe client", &ThreadSafeClientAlone),
                        0);

} // namespace
