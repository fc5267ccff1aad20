// Catalog requests of the HiveServer2 client through the TCLIService
// catalog calls: catalogs, schemas, the tables of one schema and the
// function list, the recovery every catalog request shares, and the checks
// that keep the synthetic catalog away from servers with catalogs of their
// own.
#include "driver/HiveClient/DruneTCLIServiceClient.h"

#include "DruneCatalogRequests.h"
#include "DruneClientErrors.h"
#include "DruneClientLog.h"
#include "driver/Core/DruneConstants.h"
#include "driver/Core/DruneSettings.h"
#include "driver/HiveClient/DruneHS2AutoQueryExecutionContext.h"
#include "driver/HiveClient/DruneSessionManager.h"
#include "driver/HiveClient/DruneTCLIServiceIf.h"
#include "driver/HiveClient/DruneTCLIServiceUtils.h"
#include "driver/Utils/DruneUtils.h"

#include "Support/NarrowStringUtilities.h"
#include "ThriftExtension/TEComponentId.h"
#include "Tools/trace.h"

#include <algorithm>

namespace Tavro {
namespace Drune {

namespace cli = apache::hive::service::cli::thrift;
using apache::thrift::transport::TTransportException;

namespace {

const char CLASS_NAME[] = "FOTCLIServiceClient";

// Catalog and schema lists are read whole, up to this many rows.
const unsigned NAME_LIST_MAX_ROWS = 100000;

// The columns of a GetTables result that a table list reads.
const std::vector<unsigned> GET_TABLES_SCHEMA_NAME_TYPE_COLUMNS = {1, 2, 3};

[[noreturn]] void ThrowThriftExtensionError(const char* in_key, const std::vector<std::string>& in_parameters)
{
    std::vector<Support::tavro_wstring> parameters;
    for (const std::string& parameter : in_parameters)
    {
        parameters.push_back(Support::tavro_wstring(parameter));
    }
    TAVROTHROW(Support::ErrorException(Support::DIAG_GENERAL_ERROR, ThriftExtension::TE_ERROR, Support::tavro_wstring(in_key),
                                       parameters));
}

} // namespace

namespace CatalogRequests {

bool IsTempSchema(const std::string& in_schema)
{
    return Support::IsEqualCI(in_schema, DRUNE_TEMP_SCHEMA);
}

std::string ServerSchema(const std::string& in_schema)
{
    return IsTempSchema(in_schema) ? std::string(DRUNE_DEFAULT_DATABASE) : in_schema;
}

std::string EscapePattern(const std::string& in_name)
{
    // No escape character given: the server's backslash rules.
    return DruneUtils::EscapeCatalogFunctionFilter(Support::tavro_wstring(in_name), Support::tavro_wstring())
        .GetAsUTF8();
}

} // namespace CatalogRequests

void DruneTCLIServiceClient::ReconnectAfterLostTransport(TTransportException& in_cause, const char* in_function)
{
    TAVRO_TRACE(1, "TTransportException: %s", in_cause.what());
    if (m_log->GetLogLevel() >= Support::LOG_ERROR)
    {
        m_log->LogError(DRUNE_LOG_NAMESPACE, CLASS_NAME, in_function, "TTransportException: %s", in_cause.what());
    }
    Reconnect(in_cause, true);
}

void DruneTCLIServiceClient::RunCatalogRequest(const char* in_logFunction, const char* in_operation,
                                               const char* in_unknownKey, const char* in_unknownText,
                                               const std::function<void(cli::TStatus&)>& in_attempt)
{
    try
    {
        cli::TStatus status;
        status.statusCode = cli::TStatusCode::SUCCESS_STATUS;
        try
        {
            in_attempt(status);
        }
        catch (TTransportException& e)
        {
            ReconnectAfterLostTransport(e, in_logFunction);
            status = cli::TStatus();
            in_attempt(status);
        }
        if (DruneTCLIServiceUtils::IsInvalidSessionHandleError(status, *m_settings))
        {
            cli::TSessionHandle session = Session();
            ReopenSession(session);
            status = cli::TStatus();
            in_attempt(status);
        }
        DruneTCLIServiceUtils::ThrowOnNotSuccess(status, in_operation, *m_log, *m_settings);
    }
    catch (...)
    {
        ClientErrors::RethrowAsClientError(in_unknownKey, in_unknownText);
    }
}

void DruneTCLIServiceClient::GetCatalogs(std::vector<std::string>& out_catalogs)
{
    ClientLog::Entrance(*m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "GetCatalogs");
    const CatalogBound bound(*this);
    if (!m_settings->m_isServerSupportsCatalogs)
    {
        out_catalogs.push_back(DRUNE_CATALOG);
        return;
    }
    RunCatalogRequest("GetCatalogs", "GetCatalogs", "DruneGetCatalogsError", nullptr,
                      [&](cli::TStatus& io_status) { GetCatalogsInternal(io_status, out_catalogs); });
}

void DruneTCLIServiceClient::GetCatalogsInternal(cli::TStatus& io_status, std::vector<std::string>& out_catalogs)
{
    ClientLog::Entrance(*m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "GetCatalogsInternal");
    cli::TGetCatalogsReq request;
    CatalogRequests::Initialize(request, Session(), *m_settings, *m_log,
                                "GetCatalogs");
    cli::TGetCatalogsResp reply;
    CallWithinQueryTimeout(nullptr, true, "GetCatalogs", [&] { GetBackendCxn().GetCatalogs(reply, request); });
    ReadNameList(reply, io_status, out_catalogs);
}

template <typename Resp>
void DruneTCLIServiceClient::ReadNameList(Resp& io_reply, cli::TStatus& io_status, std::vector<std::string>& out_names)
{
    io_status = io_reply.status;
    if (!CatalogRequests::IsSuccess(io_reply.status))
    {
        return;
    }
    DruneAutoCloseTOperationHandle operation(io_reply.operationHandle, true, &m_backendCxn, *m_log);
    NoteCatalogOperation(io_reply.operationHandle);
    cli::TSparkDirectResults* direct = CatalogRequests::DirectResultsOf(io_reply, *this, operation);
    const std::vector<cli::TColumnDesc>& schema =
        RetrieveAndCacheResultSetMetadata(io_reply.operationHandle, DRUNE_SCHEMA_SLOT_GET_CATALOGS_SCHEMAS, direct);
    FetchEntireStringColumn(operation, 0, NAME_LIST_MAX_ROWS, out_names, &schema, nullptr, direct);
}

void DruneTCLIServiceClient::GetSchemaNamesWithAPI(const std::string& in_catalog, cli::TStatus& io_status,
                                                   std::vector<std::string>& out_schemas)
{
    ClientLog::Entrance(*m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "GetSchemaNamesWithAPI");
    cli::TGetSchemasReq request;
    if (m_settings->m_isServerSupportsCatalogs)
    {
        ThrowIfSyntheticCatalogUsedWithApiCall(in_catalog, "GetSchemas");
        request.__set_catalogName(CatalogRequests::EscapePattern(in_catalog));
    }
    CatalogRequests::Initialize(request, Session(), *m_settings, *m_log,
                                "GetSchemaNamesWithAPI");
    cli::TGetSchemasResp reply;
    CallWithinQueryTimeout(nullptr, true, "GetSchemas", [&] { GetBackendCxn().GetSchemas(reply, request); });
    ReadNameList(reply, io_status, out_schemas);
}

void DruneTCLIServiceClient::GetTablesWithGetTablesAPICall(const std::string& in_catalog, const std::string& in_schema,
                                                           cli::TStatus& io_status,
                                                           std::vector<DruneTableDescription>& out_tables,
                                                           std::vector<DruneTableDescription>& out_localTemporaryTables,
                                                           std::vector<DruneTableDescription>& out_globalTemporaryTables)
{
    ClientLog::Entrance(*m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "GetTablesWithGetTablesAPICall");
    cli::TGetTablesReq request;
    if (m_settings->m_isServerSupportsCatalogs)
    {
        ThrowIfSyntheticCatalogUsedWithApiCall(in_catalog, "GetTables");
        request.__set_catalogName(CatalogRequests::EscapePattern(in_catalog));
    }
    request.__set_schemaName(CatalogRequests::EscapePattern(CatalogRequests::ServerSchema(in_schema)));
    CatalogRequests::Initialize(request, Session(), *m_settings, *m_log,
                                "GetTablesWithGetTablesAPICall");
    cli::TGetTablesResp reply;
    CallWithinQueryTimeout(nullptr, true, "GetTables", [&] { GetBackendCxn().GetTables(reply, request); });
    io_status = reply.status;
    if (!CatalogRequests::IsSuccess(reply.status))
    {
        return;
    }
    DruneAutoCloseTOperationHandle operation(reply.operationHandle, true, &m_backendCxn, *m_log);
    NoteCatalogOperation(reply.operationHandle);
    cli::TSparkDirectResults* direct = CatalogRequests::DirectResultsOf(reply, *this, operation);
    // Its own slot: a GetTables result is not laid out as a SHOW TABLES one.
    const std::vector<cli::TColumnDesc>& schema =
        RetrieveAndCacheResultSetMetadata(reply.operationHandle, DRUNE_SCHEMA_SLOT_TABLES_API, direct);
    std::vector<std::string> schemas;
    std::vector<std::string> names;
    std::vector<std::string> types;
    std::vector<std::vector<std::string>*> outputs = {&schemas, &names, &types};
    FetchEntireStringColumns(operation, GET_TABLES_SCHEMA_NAME_TYPE_COLUMNS,
                             static_cast<unsigned>(m_settings->m_rowsFetchedPerBlock), outputs, &schema, nullptr,
                             direct);
    const size_t rows = std::min({schemas.size(), names.size(), types.size()});
    for (size_t row = 0; row < rows; ++row)
    {
        std::vector<DruneTableDescription>& target =
            schemas[row].empty()
                ? out_localTemporaryTables
                : (Support::IsEqualCI(schemas[row], m_settings->m_globalTempViewSchemaName) ? out_globalTemporaryTables
                                                                                              : out_tables);
        target.emplace_back(names[row], CatalogRequests::TableType(types[row], *m_settings));
    }
}

const std::vector<std::string>& DruneTCLIServiceClient::GetFunctions()
{
    ClientLog::Entrance(*m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "GetFunctions");
    const CatalogBound bound(*this);
    if (m_areFunctionNamesLoaded)
    {
        return m_functionNames;
    }
    try
    {
        Support::AutoPtr<DruneQueryExecutionContext> owned(
            CreateQueryExecutionContext(DRUNE_HQL_SHOW_FUNCTIONS, WILL_NOT_CANCEL, false, nullptr, nullptr, nullptr));
        DruneHS2AutoQueryExecutionContext& context = dynamic_cast<DruneHS2AutoQueryExecutionContext&>(*owned);
        ExecuteWithConnRetry(context);
        DruneTCLIServiceUtils::ThrowOnNotSuccess(context.m_executeResp.status, "GetFunctions", *m_log, *m_settings);
        const std::vector<cli::TColumnDesc>& schema = QueryResultSchema(context);
        std::vector<std::string> names;
        FetchEntireStringColumn(context.m_operationHandle, 0, static_cast<unsigned>(m_settings->m_rowsFetchedPerBlock),
                                names, &schema, &context, nullptr);
        std::sort(names.begin(), names.end());
        m_functionNames.swap(names);
        m_areFunctionNamesLoaded = true;
        return m_functionNames;
    }
    catch (...)
    {
        ClientErrors::RethrowAsClientError("DruneGetFunctionNamesError");
    }
}

const std::vector<cli::TColumnDesc>& DruneTCLIServiceClient::QueryResultSchema(
    DruneHS2AutoQueryExecutionContext& io_context)
{
    return GetHiveResultSetSchema(io_context)->schema.columns;
}

void DruneTCLIServiceClient::ThrowIfSyntheticCatalog(const std::string& in_catalog, const std::string& in_operation,
                                                     const std::string& in_kind)
{
    if (m_settings->m_isServerSupportsCatalogs && Support::IsEqualCI(in_catalog, DRUNE_CATALOG))
    {
        ThrowThriftExtensionError("TEServerSupportsCatalogButSyntheticCatalogUsedError",
                                  {in_catalog, in_operation, in_kind});
    }
}

void DruneTCLIServiceClient::ThrowIfSyntheticCatalogUsedWithApiCall(const std::string& in_catalog,
                                                                    const std::string& in_apiName)
{
    if (!m_settings->m_isSyntheticCatalogAllowedInApiCalls)
    {
        ThrowIfSyntheticCatalog(in_catalog, in_apiName, "API");
    }
}

void DruneTCLIServiceClient::ThrowIfMetadataExpectedFromSyntheticCatalogForMetadataQuery(
    const std::string& in_catalog, const std::string& in_queryText)
{
    if (m_settings->m_isEnableSyntheticCatalogCheckOnMetadataQuery)
    {
        ThrowIfSyntheticCatalog(in_catalog, in_queryText, "query");
    }
}

void DruneTCLIServiceClient::ThrowIfNotCurrentCatalogForMetadataQuery(const std::string& in_catalog,
                                                                      const std::string& in_currentCatalog)
{
    if (m_settings->m_isEnableCurrentCatalogCheckOnMetadataQuery && m_settings->m_isServerSupportsCatalogs &&
        !Support::IsEqualCI(in_catalog, in_currentCatalog))
    {
        ThrowThriftExtensionError("TEGetMetadataWithQueryNotFromCurrentCatalogError", {in_catalog, in_currentCatalog});
    }
}

} // namespace Drune
} // namespace Tavro
