// A million rows of ten integer columns from the test server on loopback,
// through FetchNext and the value retrievers, beside the generated client
// fetching and decoding the same pages itself (target: within 1.5x).
#include "driver/Core/DruneConnection.h"
#include "driver/Core/DruneDriver.h"
#include "driver/HiveClient/DruneHS2AutoQueryExecutionContext.h"
#include "driver/HiveClient/DruneHiveCxnFactory.h"
#include "driver/HiveClient/DruneHiveCxnPool.h"
#include "driver/HiveClient/DruneRowSetBuffer.h"
#include "driver/HiveClient/DruneSSPropertyManager.h"
#include "driver/HiveClient/DruneSessionManager.h"
#include "driver/HiveClient/DruneTCLIServiceClient.h"

#include "DSI/IColumn.h"
#include "DSI/IColumns.h"
#include "DSI/IEnvironment.h"
#include "Support/IMessageSource.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"

#include <TestServer/HS2Server.h>

#include "QuietWarningListener.h"
#include "bench_no_credentials.h"
#include "bench_plain_client.h"
#include "bench_reference.h"
#include "typed_data_singletons.h"

#include <memory>
#include <string>

namespace {

namespace cli = apache::hive::service::cli::thrift;
using Tavro::Support::AutoPtr;
using Tavro::Support::tavro_wstring;

const char QUERY[] = "SELECT * FROM wide";
const int PAGE_ROWS = 10000;

// The test server with a table of a million rows of ten integers.
struct Server
{
    Server() : server(FerrowTestServer::ServerOptions()), port(server.Start()) {}

    FerrowTestServer::HS2Server server;
    int port;
};

using FerrowBench::PlainClient;

void MakeTable(int in_port)
{
    PlainClient plain(in_port);
    plain.Run("CREATE TABLE wide (c0 INT, c1 INT, c2 INT, c3 INT, c4 INT, c5 INT, c6 INT, c7 INT, c8 INT, c9 INT)");
    plain.Run("WITH RECURSIVE n(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM n WHERE x < 999999) INSERT INTO wide "
              "SELECT x, x + 1, x + 2, x + 3, x + 4, x + 5, x + 6, x + 7, x + 8, CASE WHEN x % 10 = 0 THEN NULL ELSE "
              "x END FROM n");
}

// A connection of the product over the test server.
struct Stack
{
    explicit Stack(int in_port)
        : driver(tavro_wstring("Tavro"), tavro_wstring("Tavro Ferrow ODBC Driver")),
          environment(driver.CreateEnvironment()),
          holder(environment->CreateConnection()),
          connection(dynamic_cast<Tavro::Drune::DruneConnection&>(*holder)),
          settings(Configure(connection.GetSettings(), in_port)),
          log(*connection.GetLog()),
          database(*connection.GetCurrentDatabaseManager()),
          pool(settings, log, credentials, database,
               AutoPtr<Tavro::Drune::DruneHiveCxnFactory>(
                   new Tavro::Drune::DruneHiveCxnFactory(settings, log, credentials, database))),
          unique(log, settings, Tavro::Support::SharedPtr<Tavro::Support::IMessageSource>()),
          managers{&unique},
          sessions(log, settings, pool, database, nullptr, managers)
    {
        holder->RegisterWarningListener(&listener);
        // The session opens first: a client takes its row-set form from it.
        Tavro::Drune::DruneTCLIServiceClient(log, settings, listener, nullptr, pool, sessions, managers)
            .TestConnection();
        client.reset(new Tavro::Drune::DruneTCLIServiceClient(log, settings, listener, nullptr, pool, sessions,
                                                               managers));
    }

    static Tavro::Drune::DruneSettings& Configure(Tavro::Drune::DruneSettings& io_settings, int in_port)
    {
        io_settings.m_host = "127.0.0.1";
        io_settings.m_port = static_cast<uint16_t>(in_port);
        io_settings.m_serverType = 2;
        io_settings.m_transportMode = Tavro::ThriftExtension::TE_TRANSPORT_BINARY;
        io_settings.m_enableFetchHeartbeat = false;
        io_settings.m_enableArrow = false;
        io_settings.m_rowsFetchedPerBlock = PAGE_ROWS;
        io_settings.m_hiveVersionClass = 4;
        return io_settings;
    }

    FerrowTest::TypedDataSingletons singletons;
    Tavro::Drune::DruneDriver driver;
    AutoPtr<Tavro::DSI::IEnvironment> environment;
    AutoPtr<Tavro::DSI::IConnection> holder;
    Tavro::Drune::DruneConnection& connection;
    FerrowTest::QuietWarningListener listener;
    Tavro::Drune::DruneSettings& settings;
    Tavro::Support::ILogger& log;
    FerrowBench::NoCredentials credentials;
    Tavro::Drune::DruneCurrentDatabaseManager& database;
    Tavro::Drune::DruneHiveCxnPool pool;
    Tavro::Drune::DruneUniqueColumnNameManager unique;
    std::vector<Tavro::Drune::DruneSSPropertyManager*> managers;
    Tavro::Drune::DruneSessionManager sessions;
    std::unique_ptr<Tavro::Drune::DruneTCLIServiceClient> client;
};

void FetchThroughTheClient(benchmark::State& state)
{
    Server server;
    MakeTable(server.port);
    Stack stack(server.port);
    const std::atomic<bool> cancel(false);
    for (auto _ : state)
    {
        std::unique_ptr<Tavro::Drune::DruneQueryExecutionContext> context(
            stack.client->CreateQueryExecutionContext(QUERY, cancel, false, nullptr, nullptr, nullptr));
        stack.client->Execute(*context);
        std::vector<AutoPtr<Tavro::Support::SqlData>> holders;
        Tavro::DSI::IColumns& columns = *context->m_resultSetSchema->m_columns;
        for (uint16_t c = 0; c < columns.GetColumnCount(); ++c)
        {
            holders.push_back(Tavro::Support::SingletonWrapperT<Tavro::Support::SqlDataFactory>::GetInstance()
                                  ->CreateNewSqlData(columns.GetColumn(c)->GetMetadata()));
        }
        std::unique_ptr<Tavro::Drune::DruneRowSetBuffer> buffer(
            Tavro::Drune::DruneRowSetBuffer::CreateRowSetBuffer(&stack.log, &stack.settings, true));
        context->m_currentRowContext->m_rowSetBuffer = buffer.get();
        int64_t sum = 0;
        while (stack.client->FetchNext(*buffer, *context))
        {
            stack.client->ThrowOnFetchFailure(*buffer);
            while (buffer->MoveToNextNonEmptySubPage())
            {
                for (int64_t r = buffer->m_subPageStartRowIdx; r < buffer->m_subPageEndRowIdx; ++r)
                {
                    context->m_currentRowContext->m_currentRow = r;
                    for (size_t c = 0; c < holders.size(); ++c)
                    {
                        context->m_dataRetrievers[c]->RetrieveData(*holders[c], static_cast<uint64_t>(r), 0, -1);
                        sum += holders[c]->IsNull() ? 0 : *static_cast<int32_t*>(holders[c]->GetBuffer());
                    }
                    if (8 == ++buffer->m_nullsBitIdx)
                    {
                        buffer->m_nullsBitIdx = 0;
                        ++buffer->m_nullsByteIdx;
                    }
                }
            }
        }
        benchmark::DoNotOptimize(sum);
    }
}

void FetchThroughTheGeneratedClient(benchmark::State& state)
{
    Server server;
    MakeTable(server.port);
    PlainClient plain(server.port);
    for (auto _ : state)
    {
        cli::TFetchResultsReq request;
        request.operationHandle = plain.Run(QUERY);
        request.orientation = cli::TFetchOrientation::FETCH_NEXT;
        request.maxRows = PAGE_ROWS;
        int64_t sum = 0;
        for (;;)
        {
            cli::TFetchResultsResp reply;
            plain.client.FetchResults(reply, request);
            const std::vector<cli::TColumn>& columns = reply.results.columns;
            if (columns.empty() || columns[0].i32Val.values.empty())
            {
                break;
            }
            const size_t rows = columns[0].i32Val.values.size();
            for (size_t r = 0; r < rows; ++r)
            {
                for (const cli::TColumn& column : columns)
                {
                    const std::string& nulls = column.i32Val.nulls;
                    const bool isNull = r / 8 < nulls.size() && 0 != (nulls[r / 8] & (1 << (r % 8)));
                    sum += isNull ? 0 : column.i32Val.values[r];
                }
            }
            if (!reply.hasMoreRows)
            {
                break;
            }
        }
        plain.Close(request.operationHandle);
        benchmark::DoNotOptimize(sum);
    }
}

const int registered = []() {
    const auto both = FerrowBench::RegisterWithReference("HS2FetchMillionRowsOfTenIntegers", &FetchThroughTheClient,
                                                         "generated client decoding the pages",
                                                         &FetchThroughTheGeneratedClient);
    both.first->Unit(benchmark::kMillisecond)->Iterations(2);
    both.second->Unit(benchmark::kMillisecond)->Iterations(2);
    return 0;
}();

} // namespace
