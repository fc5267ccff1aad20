// Statement execution of the HiveServer2 client over a connection in memory
// that answers ExecuteStatement with direct results (finished status,
// metadata of three columns, no rows): Execute with the managers' bracket,
// the time-out clock, the status checks and the schema typing, beside the
// bare ExecuteStatement call on the same connection (target: within 1.5x).
// And the typing of a 1,000-column schema from TTypeIds with qualifiers,
// beside building as many DSI result columns directly (target: within 2x).
#include "driver/Core/DruneConnection.h"
#include "driver/Core/DruneDriver.h"
#include "driver/HiveClient/DruneHS2AutoQueryExecutionContext.h"
#include "driver/HiveClient/DruneHiveCxnFactory.h"
#include "driver/HiveClient/DruneHiveCxnPool.h"
#include "driver/HiveClient/DruneSSPropertyManager.h"
#include "driver/HiveClient/DruneSessionManager.h"
#include "driver/HiveClient/DruneTCLIServiceClient.h"
#include "driver/HiveClient/DruneTCLIServiceIf.h"

#include "DSI/DSIColumn.h"
#include "DSI/DSIColumnMetadata.h"
#include "DSI/DSIResultSetColumns.h"
#include "DSI/IEnvironment.h"
#include "Support/IMessageSource.h"
#include "Support/Security/KerberosInterfaces.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <benchmark/benchmark.h>

#include "QuietWarningListener.h"
#include "bench_no_credentials.h"
#include "bench_reference.h"
#include "typed_data_singletons.h"

#include <sqlext.h>

#include <memory>
#include <string>

namespace {

namespace cli = apache::hive::service::cli::thrift;
using Tavro::Support::AutoPtr;
using Tavro::Support::tavro_wstring;

// A length of 0 means no qualifiers at all. Any other length is stored under all three keys, so a
// caller need not know which key a type uses: Column("region", VARCHAR_TYPE, 20) yields 20 as
// length, precision and scale, while Column("id", BIGINT_TYPE) leaves the qualifiers unset.
cli::TColumnDesc Column(const char* in_name, cli::TTypeId::type in_type, int32_t in_length = 0)
{
    cli::TColumnDesc column;
    column.columnName = in_name;
    cli::TTypeEntry entry;
    entry.__set_primitiveEntry(cli::TPrimitiveTypeEntry());
    // Must follow the setter above, which assigns a whole default entry and would overwrite a type
    // set earlier.
    entry.primitiveEntry.type = in_type;
    if (0 != in_length)
    {
        cli::TTypeQualifierValue value;
        value.__set_i32Value(in_length);
        // The qualifier map is filled in place rather than through its setter, so the presence
        // flag has to be raised by hand; Thrift treats an optional field without it as absent.
        entry.primitiveEntry.__isset.typeQualifiers = true;
        entry.primitiveEntry.typeQualifiers.qualifiers["characterMaximumLength"] = value;
        entry.primitiveEntry.typeQualifiers.qualifiers["precision"] = value;
        entry.primitiveEntry.typeQualifiers.qualifiers["scale"] = value;
    }
    column.typeDesc.types.push_back(entry);
    return column;
}

// Works from the outside in: each setter stores an empty struct and marks it present, and the
// fields are then filled inside the stored copy. Filling a struct after passing it to its setter
// would change only the local object.
cli::TExecuteStatementResp FinishedWithDirectResults()
{
    cli::TExecuteStatementResp reply;
    reply.status.statusCode = cli::TStatusCode::SUCCESS_STATUS;
    reply.__set_operationHandle(cli::TOperationHandle());
    reply.operationHandle.operationId.guid = std::string(16, '\x11');
    reply.__set_directResults(cli::TSparkDirectResults());
    // A reference into the reply, so everything written through it is part of what is returned.
    cli::TSparkDirectResults& direct = reply.directResults;
    direct.__set_operationStatus(cli::TGetOperationStatusResp());
    direct.operationStatus.__set_operationState(cli::TOperationState::FINISHED_STATE);
    direct.__set_resultSetMetadata(cli::TGetResultSetMetadataResp());
    direct.resultSetMetadata.__set_schema(cli::TTableSchema());
    // These columns mirror the select list of STATEMENT. Only "region" carries qualifiers.
    direct.resultSetMetadata.schema.columns = {Column("id", cli::TTypeId::BIGINT_TYPE),
                                               Column("region", cli::TTypeId::VARCHAR_TYPE, 20),
                                               Column("amount", cli::TTypeId::DOUBLE_TYPE)};
    direct.__set_closeOperation(cli::TCloseOperationResp());
    return reply;
}

// A connection that answers from memory: a session, and every statement
// finished at once with its direct results.
class MemoryCxn : public Tavro::Drune::DruneTCLIServiceIf
{
public:
    // The reply is built once per connection, so a statement costs a copy of it and not its
    // construction.
    explicit MemoryCxn(Tavro::Support::ILogger& in_log)
        : DruneTCLIServiceIf(in_log), m_reply(FinishedWithDirectResults())
    {
    }

// Expands to one override for each entry of the .def file. Overload resolution on the response
// type then picks the Answer: a non-template overload wins over the template when both match
// equally well. The logsHandle argument is not used here.
#define DRUNE_TCLI_CALL(name, logsHandle)                                                     \
    void name(cli::T##name##Resp& out_response, const cli::T##name##Req& in_request) override \
    {                                                                                         \
        Answer(out_response, in_request);                                                     \
    }
#include "driver/HiveClient/DruneTCLIServiceCalls.def"
#undef DRUNE_TCLI_CALL

private:
    // Fallback for calls without an overload of their own. It compiles only for responses with a
    // status member; a response lacking one needs its own overload, as TGetQueryIdResp does.
    template <typename Resp, typename Req>
    void Answer(Resp& out_response, const Req&)
    {
        out_response.status.statusCode = cli::TStatusCode::SUCCESS_STATUS;
    }
    void Answer(cli::TGetQueryIdResp&, const cli::TGetQueryIdReq&) {}
    // Every session gets the same 16-byte guid, whichever connection opened it, so handles do not
    // tell sessions apart. The byte differs from the one in the operation handle.
    void Answer(cli::TOpenSessionResp& out_response, const cli::TOpenSessionReq&)
    {
        out_response.status.statusCode = cli::TStatusCode::SUCCESS_STATUS;
        out_response.serverProtocolVersion = cli::TProtocolVersion::SPARK_CLI_SERVICE_PROTOCOL_V6;
        out_response.__set_sessionHandle(cli::TSessionHandle());
        out_response.sessionHandle.sessionId.guid = std::string(16, '\x33');
    }
    // The request is not read, so the SELECT and the INSERT receive the same reply. Both the
    // client path and the bare call pay for this copy.
    void Answer(cli::TExecuteStatementResp& out_response, const cli::TExecuteStatementReq&)
    {
        out_response = m_reply;
    }

    cli::TExecuteStatementResp m_reply;
};

class MemoryCxnFactory : public Tavro::Drune::DruneHiveCxnFactory
{
public:
    using DruneHiveCxnFactory::DruneHiveCxnFactory;
    Tavro::Drune::DruneTCLIServiceIf* CreateHS2Cxn(bool) override { return new MemoryCxn(GetLog()); }
};

// A connection of the product with its pool, session and managers over
// memory connections.
struct Stack
{
    Stack()
        : driver(tavro_wstring("Tavro"), tavro_wstring("Tavro Ferrow ODBC Driver")),
          environment(driver.CreateEnvironment()),
          holder(environment->CreateConnection()),
          connection(dynamic_cast<Tavro::Drune::DruneConnection&>(*holder)),
          settings(connection.GetSettings()),
          log(*connection.GetLog()),
          database(*connection.GetCurrentDatabaseManager()),
          pool(settings, log, credentials, database,
               AutoPtr<Tavro::Drune::DruneHiveCxnFactory>(new MemoryCxnFactory(settings, log, credentials, database))),
          quoted(log, settings, Tavro::Support::SharedPtr<Tavro::Support::IMessageSource>()),
          unique(log, settings, Tavro::Support::SharedPtr<Tavro::Support::IMessageSource>()),
          managers{&quoted, &unique},
          sessions(log, settings, pool, database, nullptr, managers),
          client(log, settings, listener, nullptr, pool, sessions, managers)
    {
        // From here on everything is in place: the body runs after all members are built, and the
        // settings written below belong to the connection itself, since the member is a reference.
        holder->RegisterWarningListener(&listener);
        settings.m_useAsyncExec = true;
        settings.m_enableFetchHeartbeat = false;
        settings.m_hiveVersionClass = 4;
        client.TestConnection();
        // Set after TestConnection, which therefore runs with the flag's earlier value; true is
        // what the measured statements start with.
        settings.m_isDirectResultsRequested = true;
    }

    // Members are built in declaration order and destroyed in reverse, whatever the order of the
    // initializer list. The singletons come first so that they exist before the driver creates
    // anything and go last. Each member below may use only those above it, as the client does with
    // the pool, sessions and managers.
    FerrowTest::TypedDataSingletons singletons;
    Tavro::Drune::DruneDriver driver;
    AutoPtr<Tavro::DSI::IEnvironment> environment;
    AutoPtr<Tavro::DSI::IConnection> holder;
    // Refers to the object that holder owns. The dynamic_cast that binds it throws std::bad_cast
    // if the environment creates another connection type.
    Tavro::Drune::DruneConnection& connection;
    FerrowTest::QuietWarningListener listener;
    Tavro::Drune::DruneSettings& settings;
    Tavro::Support::ILogger& log;
    FerrowBench::NoCredentials credentials;
    Tavro::Drune::DruneCurrentDatabaseManager& database;
    Tavro::Drune::DruneHiveCxnPool pool;
    Tavro::Drune::DruneQuotedIDManager quoted;
    Tavro::Drune::DruneUniqueColumnNameManager unique;
    // Non-owning pointers to the two members above. The session manager and the client are both
    // given this list, so a further manager has to be declared before it.
    std::vector<Tavro::Drune::DruneSSPropertyManager*> managers;
    Tavro::Drune::DruneSessionManager sessions;
    Tavro::Drune::DruneTCLIServiceClient client;
};

const char STATEMENT[] = "SELECT id, region, amount FROM sales";

// Building the stack, including TestConnection, stays outside the timed loop. Creating and
// destroying a context is inside it, because each iteration executes a fresh one.
void ExecuteWithDirectResults(benchmark::State& state)
{
    Stack stack;
    const std::atomic<bool> cancel(false);
    for (auto _ : state)
    {
        std::unique_ptr<Tavro::Drune::DruneQueryExecutionContext> context(
            stack.client.CreateQueryExecutionContext(STATEMENT, cancel, false, nullptr, nullptr, nullptr));
        stack.client.Execute(*context);
        benchmark::DoNotOptimize(context->m_resultSetSchema->m_columns);
    }
}

// A statement without a result set: no schema to type.
void ExecuteRowCountWithDirectResults(benchmark::State& state)
{
    Stack stack;
    const std::atomic<bool> cancel(false);
    for (auto _ : state)
    {
        // The third argument is true here and false for the SELECT. The result read below is the
        // executed flag, not the schema.
        std::unique_ptr<Tavro::Drune::DruneQueryExecutionContext> context(stack.client.CreateQueryExecutionContext(
            "INSERT INTO sales VALUES (1, 'north', 12.5)", cancel, true, nullptr, nullptr, nullptr));
        stack.client.Execute(*context);
        benchmark::DoNotOptimize(context->m_hasExecuted);
    }
}

// The reference for both Execute benchmarks. The request is built once, but the reply is
// constructed and freed in every iteration, so its allocations count.
void BareExecuteStatement(benchmark::State& state)
{
    Stack stack;
    Tavro::Drune::DruneTCLIServiceIf& cxn = stack.client.GetBackendCxn();
    cli::TExecuteStatementReq request;
    // The session is requested for the very connection that the loop calls.
    request.sessionHandle = stack.sessions.GetSession(cxn);
    request.statement = STATEMENT;
    for (auto _ : state)
    {
        cli::TExecuteStatementResp reply;
        cxn.ExecuteStatement(reply, request);
        benchmark::DoNotOptimize(reply.status.statusCode);
    }
}

// With the cycle of 8 types below, 1000 columns give 125 of each type, of which 375 carry
// qualifiers.
const int COLUMN_COUNT = 1000;

// Types of every kind the metadata path distinguishes.
const cli::TTypeId::type TYPE_CYCLE[] = {
    cli::TTypeId::INT_TYPE,    cli::TTypeId::STRING_TYPE,    cli::TTypeId::VARCHAR_TYPE, cli::TTypeId::DECIMAL_TYPE,
    cli::TTypeId::DOUBLE_TYPE, cli::TTypeId::TIMESTAMP_TYPE, cli::TTypeId::CHAR_TYPE,    cli::TTypeId::BIGINT_TYPE};

// Puts a context by hand into the state after execution, marked as executed and holding its
// metadata response, so that the loop measures the typing without executing a statement.
void TypeThousandColumns(benchmark::State& state)
{
    Stack stack;
    const std::atomic<bool> cancel(false);
    std::unique_ptr<Tavro::Drune::DruneQueryExecutionContext> base(
        stack.client.CreateQueryExecutionContext(STATEMENT, cancel, false, nullptr, nullptr, nullptr));
    // The metadata response is reached through this derived type; the cast throws if the client
    // created another kind of context.
    auto& context = dynamic_cast<Tavro::Drune::DruneHS2AutoQueryExecutionContext&>(*base);
    context.m_hasExecuted = true;
    context.m_resultSetMetadataResp.Attach(new cli::TGetResultSetMetadataResp());
    context.m_resultSetMetadataResp->__set_schema(cli::TTableSchema());
    for (int i = 0; i < COLUMN_COUNT; ++i)
    {
        // The 8 must equal the length of TYPE_CYCLE. Column 10 has index 2 and becomes "c10", a
        // VARCHAR of length 8; column 8 has index 0 and is a plain INT.
        const cli::TTypeId::type type = TYPE_CYCLE[i % 8];
        const bool qualified =
            cli::TTypeId::VARCHAR_TYPE == type || cli::TTypeId::DECIMAL_TYPE == type || cli::TTypeId::CHAR_TYPE == type;
        context.m_resultSetMetadataResp->schema.columns.push_back(
            Column(("c" + std::to_string(i)).c_str(), type, qualified ? 8 : 0));
    }
    for (auto _ : state)
    {
        // Drops the columns of the previous iteration so that each pass starts without any.
        // Freeing them is timed, as it is in the direct build, where the columns die at the end of
        // each iteration.
        context.m_resultSetSchema->m_ownedColumns.Attach(nullptr);
        stack.client.GetResultSetSchemaInternal(context);
        benchmark::DoNotOptimize(context.m_resultSetSchema->m_columns);
    }
}

void BuildThousandColumnsDirectly(benchmark::State& state)
{
    // No Stack is built here, so the singletons must be set up before the factory instance is
    // fetched.
    FerrowTest::TypedDataSingletons singletons;
    Tavro::Support::SqlTypeMetadataFactory& factory =
        *Tavro::Support::SingletonWrapperT<Tavro::Support::SqlTypeMetadataFactory>::GetInstance();
    // Kept in step with TYPE_CYCLE, position by position, so that both sides build the same mix;
    // STRING and VARCHAR both map to SQL_VARCHAR.
    const int16_t SQL_TYPES[] = {SQL_INTEGER, SQL_VARCHAR,        SQL_VARCHAR, SQL_DECIMAL,
                                 SQL_DOUBLE,  SQL_TYPE_TIMESTAMP, SQL_CHAR,    SQL_BIGINT};
    for (auto _ : state)
    {
        AutoPtr<Tavro::DSI::DSIResultSetColumns> columns(new Tavro::DSI::DSIResultSetColumns(true));
        for (int i = 0; i < COLUMN_COUNT; ++i)
        {
            AutoPtr<Tavro::Support::SqlTypeMetadata> type = factory.CreateNewSqlTypeMetadata(SQL_TYPES[i % 8]);
            Tavro::DSI::DSIColumnMetadata* metadata = new Tavro::DSI::DSIColumnMetadata();
            metadata->m_name = tavro_wstring("c" + std::to_string(i));
            // Detach gives up the AutoPtr's ownership; otherwise its destructor would delete the
            // type that the new column holds.
            columns->AddColumn(new Tavro::DSI::DSIResultSetColumn(type.Detach(), metadata));
        }
        benchmark::DoNotOptimize(columns.Get());
    }
}

// The comma expression runs the registrations from left to right during static initialization, and
// the constant itself ends up as 0.
const int registered =
    (FerrowBench::RegisterWithReference("HS2ExecuteWithDirectResults", &ExecuteWithDirectResults,
                                        "bare ExecuteStatement", &BareExecuteStatement),
     FerrowBench::RegisterWithReference("HS2ExecuteRowCountWithDirectResults", &ExecuteRowCountWithDirectResults,
                                        "bare ExecuteStatement", &BareExecuteStatement),
     FerrowBench::RegisterWithReference("HS2TypeThousandColumnSchema", &TypeThousandColumns,
                                        "DSI result columns built directly", &BuildThousandColumnsDirectly),
     0);

} // namespace
