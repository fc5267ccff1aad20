// Catalog requests of the HiveServer2 client that settings may send as SQL:
// the schema and table front ends choosing between the API calls and SHOW
// SCHEMAS, SHOW TABLES and SHOW VIEWS; a table's columns by the system
// environment table, DESC or GetColumns; and the bulk load of every table
// into the metadata cache with one GetTables call.
#include "driver/HiveClient/DruneTCLIServiceClient.h"

#include "DruneCatalogRequests.h"
#include "DruneClientErrors.h"
#include "DruneClientLog.h"
#include "driver/Core/DruneConstants.h"
#include "driver/Core/DruneSettings.h"
#include "driver/HiveClient/DruneHS2AutoQueryExecutionContext.h"
#include "driver/HiveClient/DruneHiveResultSetUtilities.h"
#include "driver/HiveClient/DruneRowSetBuffer.h"
#include "driver/HiveClient/DruneSessionManager.h"
#include "driver/HiveClient/DruneShowTablesPage.h"
#include "driver/HiveClient/DruneTCLIServiceIf.h"
#include "driver/HiveClient/DruneTCLIServiceUtils.h"
#include "driver/SQLizer/DruneSQLizer.h"
#include "driver/Utils/DruneUtils.h"

#include "DSI/DSIColumn.h"
#include "DSI/DSIResultSetColumns.h"
#include "Support/NarrowStringUtilities.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <memory>

namespace Tavro {
namespace Drune {

namespace cli = apache::hive::service::cli::thrift;
using apache::thrift::transport::TTransportException;

namespace {

// This name heads the entrance log entries of the methods below; its text differs from the class
// name, so log searches must use the text given here.
const char CLASS_NAME[] = "FOTCLIServiceClient";
// For SHOW TABLES and SHOW VIEWS this goes into the fetch request as maxRows, so it bounds one
// fetch and not the whole listing: FetchShowTablesOrViewsResults keeps fetching until no rows come
// back.
const unsigned SHOW_RESULT_MAX_ROWS = 100000;
const char SHOW_SCHEMAS[] = "SHOW SCHEMAS";

// Column name, data type and comment of a DESC result.
const std::vector<unsigned> DESC_TBL_RESULT_COL_IDXES = {0, 1, 2};

// Every name of in_names that is not in in_remove (both sorted).
void RemoveSortedNames(std::vector<std::string>& io_names, const std::vector<std::string>& in_remove)
{
    std::vector<std::string> kept;
    kept.reserve(io_names.size());
    // std::set_difference needs both ranges in ascending order, and it cancels equal names one for
    // one: a, b, v less v leaves a, b. The result goes to a separate vector because the output may
    // not overlap the inputs.
    std::set_difference(io_names.begin(), io_names.end(), in_remove.begin(), in_remove.end(),
                        std::back_inserter(kept));
    io_names.swap(kept);
}

// A null and an empty string both come out empty, so a caller for whom the two differ has to test
// IsNull first, as the bulk GetTables does before it sets the catalog of its request.
std::string NarrowOf(const Support::tavro_wstring& in_text)
{
    return in_text.IsNull() ? std::string() : in_text.GetAsUTF8();
}

// The tables node of a catalog and schema, created when missing; a new
// tables node of a bulk load is complete by construction.
DruneTablesMetadataCache& TablesNodeOf(DruneCatalogMetadataCache& io_cache, const std::string& in_catalog,
                                       const std::string& in_schema)
{
    // Indexing the map inserts a null pointer for a catalog not met before, which the check below
    // then fills. The schemas node gets no fetched mark here; the bulk GetTables sets that once it
    // has read all rows.
    Support::AutoPtr<DruneSchemasMetadataCache>& catalog = io_cache.m_schemasByCatalog[in_catalog];
    if (catalog.IsNull())
    {
        catalog.Attach(new DruneSchemasMetadataCache());
    }
    Support::AutoPtr<DruneTablesMetadataCache>& schema = catalog->m_tablesBySchema[in_schema];
    if (schema.IsNull())
    {
        schema.Attach(new DruneTablesMetadataCache());
        // Only a node made here is marked as fetched; one that was already in the cache keeps the
        // flag it had and just receives more tables.
        schema->m_isFetched = true;
    }
    return *schema;
}

// Walks the rows of a GetTables sub-page into the cache; in_cell reads
// (row, column) as text. Consecutive rows of one schema share its node.
template <typename Cell>
void CacheTableRows(size_t in_begin, size_t in_end, const std::string& in_catalog, bool in_hasCatalogs,
                    bool in_addsCatalogNames, const DruneSettings& in_settings, DruneCatalogMetadataCache& io_cache,
                    Cell in_cell)
{
    // A null node makes the first row look its node up whatever its names are, even when both are
    // empty and so equal to the fresh strings below.
    DruneTablesMetadataCache* node = nullptr;
    std::string nodeCatalog;
    std::string nodeSchema;
    for (size_t row = in_begin; row < in_end; ++row)
    {
        // Without catalog support column 0 is not read, and each row is filed under the catalog
        // the caller passed in.
        const std::string& catalog = in_hasCatalogs ? in_cell(row, 0) : in_catalog;
        const std::string& rowSchema = in_cell(row, 1);
        // A row with an empty schema is filed under DRUNE_TEMP_SCHEMA. The conditional yields a
        // temporary string, which binding to the const reference keeps alive until the end of this
        // pass of the loop.
        const std::string& schema = rowSchema.empty() ? std::string(DRUNE_TEMP_SCHEMA) : rowSchema;
        // Two map lookups are made only when the catalog or schema changes. For rows of schemas a,
        // a, b the lookup runs for the first and third row. Rows that are not grouped by schema
        // still land in the right node, at the cost of more lookups.
        if (nullptr == node || catalog != nodeCatalog || schema != nodeSchema)
        {
            // The pointer outlives this pass of the loop: the node is a separate heap object held
            // by the cache, so entries added for later schemas do not move it.
            node = &TablesNodeOf(io_cache, catalog, schema);
            nodeCatalog = catalog;
            nodeSchema = schema;
        }
        node->m_tables.insert(DruneTableDescription(in_cell(row, 2), CatalogRequests::TableType(in_cell(row, 3), in_settings)));
        if (in_addsCatalogNames)
        {
            io_cache.m_catalogs.insert(catalog);
        }
    }
}

} // namespace

// The status that GetSchemaNamesInternal writes belongs to RunCatalogRequest, which gets the
// actual request as a callback. The callback captures by reference, so the names go straight into
// the caller's vector.
void DruneTCLIServiceClient::GetSchemaNames(const std::string& in_catalog, const std::string& in_currentCatalog,
                                            std::vector<std::string>& out_schemas)
{
    ClientLog::Entrance(*m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "GetSchemaNames");
    const CatalogBound bound(*this);
    RunCatalogRequest("GetSchemaNames", "GetSchemas", "DruneGetSchemaNamesError", nullptr,
                      [&](cli::TStatus& io_status) {
                          GetSchemaNamesInternal(in_catalog, in_currentCatalog, io_status, out_schemas);
                      });
}

// The outputs are split by lifetime, not by type: tables and views share each vector, and the type
// within a description tells them apart. The SHOW route and the API route both fill the same three
// vectors.
void DruneTCLIServiceClient::GetTables(std::vector<DruneTableDescription>& out_tables,
                                       std::vector<DruneTableDescription>& out_localTemporaryTables,
                                       std::vector<DruneTableDescription>& out_globalTemporaryTables,
                                       const std::string& in_catalog, const std::string& in_currentCatalog,
                                       const std::string& in_schema)
{
    ClientLog::Entrance(*m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "GetTables");
    const CatalogBound bound(*this);
    RunCatalogRequest("GetTableNames", "GetTables", "DruneGetTableNamesError", in_schema.c_str(),
                      [&](cli::TStatus& io_status) {
                          GetTablesInternal(in_catalog, in_currentCatalog, in_schema, io_status, out_tables,
                                            out_localTemporaryTables, out_globalTemporaryTables);
                      });
}

void DruneTCLIServiceClient::GetSchemaNamesInternal(const std::string& in_catalog, const std::string& in_currentCatalog,
                                                    cli::TStatus& io_status, std::vector<std::string>& out_schemas)
{
    // in_currentCatalog matters only for the query route, because SHOW SCHEMAS carries no catalog
    // name; the API route is given the requested catalog itself.
    if (m_settings->m_getSchemasWithQuery)
    {
        GetSchemaNamesWithQuery(in_catalog, in_currentCatalog, io_status, out_schemas);
        return;
    }
    GetSchemaNamesWithAPI(in_catalog, io_status, out_schemas);
}

void DruneTCLIServiceClient::GetTablesInternal(const std::string& in_catalog, const std::string& in_currentCatalog,
                                               const std::string& in_schema, cli::TStatus& io_status,
                                               std::vector<DruneTableDescription>& out_tables,
                                               std::vector<DruneTableDescription>& out_localTemporaryTables,
                                               std::vector<DruneTableDescription>& out_globalTemporaryTables)
{
    // A temporary schema takes the query route even when m_getTablesWithQuery is off, so both
    // conditions must be kept when the setting is changed.
    if (m_settings->m_getTablesWithQuery || CatalogRequests::IsTempSchema(in_schema))
    {
        GetTablesWithQuery(in_catalog, in_currentCatalog, in_schema, io_status, out_tables, out_localTemporaryTables,
                           out_globalTemporaryTables);
        return;
    }
    GetTablesWithGetTablesAPICall(in_catalog, in_schema, io_status, out_tables, out_localTemporaryTables,
                                  out_globalTemporaryTables);
}

void DruneTCLIServiceClient::GetSchemaNamesWithQuery(const std::string& in_catalog,
                                                     const std::string& in_currentCatalog, cli::TStatus& io_status,
                                                     std::vector<std::string>& out_schemas)
{
    ClientLog::Entrance(*m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "GetSchemaNamesWithQuery");
    if (m_settings->m_isServerSupportsCatalogs)
    {
        ThrowIfMetadataExpectedFromSyntheticCatalogForMetadataQuery(in_catalog, SHOW_SCHEMAS);
        // The requested catalog has to be checked before the statement runs. SHOW SCHEMAS would
        // otherwise answer for the current catalog while the caller believes the names belong to
        // another one.
        ThrowIfNotCurrentCatalogForMetadataQuery(in_catalog, in_currentCatalog);
    }
    // The query names no catalog: it lists the current catalog's schemas.
    Support::AutoPtr<DruneQueryExecutionContext> owned(
        CreateQueryExecutionContext(SHOW_SCHEMAS, WILL_NOT_CANCEL, false, nullptr, nullptr, nullptr));
    // The members used below exist on the HS2 context type. Casting a reference throws
    // std::bad_cast if the factory returned another kind of context, where a pointer cast would
    // give null.
    DruneHS2AutoQueryExecutionContext& context = dynamic_cast<DruneHS2AutoQueryExecutionContext&>(*owned);
    ExecuteWithConnRetry(context);
    // The status is handed out before any row is read, so that a reply which is not a success
    // still reaches the caller; in that case no fetch is made.
    io_status = context.m_executeResp.status;
    if (CatalogRequests::IsSuccess(io_status))
    {
        const std::vector<cli::TColumnDesc>& schema = QueryResultSchema(context);
        FetchEntireStringColumn(context.m_operationHandle, 0, SHOW_RESULT_MAX_ROWS, out_schemas, &schema, &context,
                                nullptr);
    }
    if (m_settings->m_supportsShowViews)
    {
        // The global temporary view schema is added by name rather than taken from the query
        // result. It lands at the end, hence the sort; without this branch the names stay in the
        // order in which they were fetched.
        out_schemas.push_back(m_settings->m_globalTempViewSchemaName);
        std::sort(out_schemas.begin(), out_schemas.end());
    }
}

// Runs SHOW TABLES and, where supported, SHOW VIEWS, then works out the types by subtracting one
// listing from the other. Nothing is written to the three output vectors until both listings have
// been read and reduced.
void DruneTCLIServiceClient::GetTablesWithQuery(const std::string& in_catalog, const std::string& in_currentCatalog,
                                                const std::string& in_schema, cli::TStatus& io_status,
                                                std::vector<DruneTableDescription>& out_tables,
                                                std::vector<DruneTableDescription>& out_localTemporaryTables,
                                                std::vector<DruneTableDescription>& out_globalTemporaryTables)
{
    ClientLog::Entrance(*m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "GetTablesWithQuery");
    if (m_settings->m_isServerSupportsCatalogs)
    {
        ThrowIfMetadataExpectedFromSyntheticCatalogForMetadataQuery(in_catalog, "SHOW TABLES");
        ThrowIfNotCurrentCatalogForMetadataQuery(in_catalog, in_currentCatalog);
    }
    // A backquote in the name is doubled, so that the name cannot end its
    // own quoting and run as SQL.
    std::string database = CatalogRequests::ServerSchema(in_schema);
    // The schema is first mapped by ServerSchema and quoted afterwards; the other order would pass
    // the quotes into the mapping as part of the name.
    DruneUtils::SurroundWithBackQuotes(database);
    std::vector<std::string> tableNames;
    std::vector<std::string> tempTableNames;
    std::vector<std::string> viewNames;
    std::vector<std::string> tempViewNames;
    std::vector<std::string> globalNames;
    // Runs one SHOW statement and sorts its names into the vectors given. Regular and temporary
    // names stay apart for each statement, as the subtraction below needs, whereas globalNames is
    // captured and collects from both statements. The context is released on return, before the
    // next statement starts.
    auto list = [&](const std::string& in_query, std::vector<std::string>& out_regular,
                    std::vector<std::string>& out_temporary, bool in_isTables) {
        Support::AutoPtr<DruneQueryExecutionContext> owned(
            CreateQueryExecutionContext(in_query, WILL_NOT_CANCEL, false, nullptr, nullptr, nullptr));
        DruneHS2AutoQueryExecutionContext& context = dynamic_cast<DruneHS2AutoQueryExecutionContext&>(*owned);
        ExecuteWithConnRetry(context);
        io_status = context.m_executeResp.status;
        if (CatalogRequests::IsSuccess(io_status))
        {
            FetchShowTablesOrViewsResults(context.m_executeResp.operationHandle, SHOW_RESULT_MAX_ROWS, out_regular,
                                          out_temporary, globalNames, context, in_isTables);
        }
    };
    list("SHOW TABLES IN " + database, tableNames, tempTableNames, true);
    if (m_settings->m_supportsShowViews)
    {
        list("SHOW VIEWS IN " + database, viewNames, tempViewNames, false);
    }
    // The list holds pointers, so the vectors themselves are sorted and not copies. Both
    // std::unique and RemoveSortedNames below depend on this order.
    for (std::vector<std::string>* names : {&tableNames, &tempTableNames, &viewNames, &tempViewNames, &globalNames})
    {
        std::sort(names->begin(), names->end());
    }
    // SHOW TABLES lists the views too, the global temporary ones among its
    // temporary names (only SHOW VIEWS tells them apart): each is one VIEW.
    globalNames.erase(std::unique(globalNames.begin(), globalNames.end()), globalNames.end());
    // Worked example: SHOW TABLES gives a, b, v as regular and t, tv, gv as temporary names; SHOW
    // VIEWS gives v as regular, tv as temporary and gv as global. What is left is a, b as tables
    // and t as temporary table, with v, tv and gv each described once as a view. Without SHOW
    // VIEWS nothing is subtracted for views, and such names are described as tables.
    RemoveSortedNames(tableNames, viewNames);
    RemoveSortedNames(tempTableNames, tempViewNames);
    RemoveSortedNames(tempTableNames, globalNames);
    // Tables are passed before views, so the combined list is ordered within each type but not as
    // a whole: a, c, then view b.
    DruneShowTablesPage::AppendDescriptions(tableNames, DRUNE_TABLE_TYPE_TABLE, out_tables);
    DruneShowTablesPage::AppendDescriptions(viewNames, DRUNE_TABLE_TYPE_VIEW, out_tables);
    DruneShowTablesPage::AppendDescriptions(tempTableNames, DRUNE_TABLE_TYPE_TABLE, out_localTemporaryTables);
    DruneShowTablesPage::AppendDescriptions(tempViewNames, DRUNE_TABLE_TYPE_VIEW, out_localTemporaryTables);
    DruneShowTablesPage::AppendDescriptions(globalNames, DRUNE_TABLE_TYPE_VIEW, out_globalTemporaryTables);
}

// Reads a SHOW result page by page and shares out its names. Each fetched page is walked as
// sub-pages, and the server is asked again only when the current page has no further sub-page with
// rows.
void DruneTCLIServiceClient::FetchShowTablesOrViewsResults(const cli::TOperationHandle& in_operation,
                                                           unsigned in_maxRows, std::vector<std::string>& out_regular,
                                                           std::vector<std::string>& out_temporary,
                                                           std::vector<std::string>& out_globalTemporary,
                                                           DruneHS2AutoQueryExecutionContext& io_context,
                                                           bool in_isTables)
{
    ClientLog::Entrance(*m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "FetchShowTablesOrViewsResults");
    cli::TFetchResultsReq request;
    InitializeFetchResultsReq(request, in_operation);
    request.maxRows = in_maxRows;
    std::unique_ptr<DruneRowSetBuffer> buffer(DruneRowSetBuffer::CreateRowSetBuffer(m_log, m_settings, true));
    buffer->SetHS2ResultSetColsMetadata(&QueryResultSchema(io_context));
    FetchNRowsInternal(*buffer, request, true, &io_context, nullptr, true);
    // With no row to look at there is no layout to check, so the method returns early and adds no
    // names. The first half of the condition also keeps MoveToNextNonEmptySubPage from running on
    // a page without rows.
    if (!buffer->m_hasRows || !buffer->MoveToNextNonEmptySubPage())
    {
        return;
    }
    // The layout is taken once, from the first sub-page with rows, and then applied to the rest,
    // since the columns of one operation do not change between fetches.
    const DruneShowTablesLayout layout = DruneShowTablesPage::CheckLayout(*buffer, m_isColumnarResult, *m_settings);
    while (buffer->m_hasRows)
    {
        DruneShowTablesPage::SplitSubPage(*buffer, m_isColumnarResult, layout, m_settings->m_globalTempViewSchemaName,
                                          in_isTables, out_regular, out_temporary, out_globalTemporary);
        if (!buffer->MoveToNextNonEmptySubPage())
        {
            // The same request object is reused for each further page. The result of the move
            // after the fetch is not needed, as m_hasRows in the loop condition decides whether to
            // go on.
            FetchNRowsInternal(*buffer, request, true, &io_context, nullptr, true);
            buffer->MoveToNextNonEmptySubPage();
        }
    }
}

// Picks one of three sources, tested in a fixed order: columns built locally for the system
// environment table, DESC, or GetColumns. The first two return early, so the API call is what
// remains when neither applies.
void DruneTCLIServiceClient::GetTableSchema(DSI::DSIResultSetColumns& out_columns,
                                            const Support::tavro_wstring& in_catalog,
                                            const std::string& in_currentCatalog,
                                            const Support::tavro_wstring& in_schema,
                                            const Support::tavro_wstring& in_table, DruneColumnRemarkMap* io_remarks)
{
    ClientLog::Entrance(*m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "GetTableSchema");
    const CatalogBound bound(*this);
    const std::string catalog = NarrowOf(in_catalog);
    const std::string schema = NarrowOf(in_schema);
    const std::string table = NarrowOf(in_table);
    try
    {
        // This test comes before the others because the table's two columns are described right
        // here, with no request for them sent to the server.
        if (DruneUtils::IsSystemEnvironmentTable(catalog, schema, table))
        {
            const int16_t type = m_settings->m_useUnicodeSqlCharacterTypes ? SQL_WVARCHAR : SQL_VARCHAR;
            for (const char* name : {SYS_ENV_KEY_COLUMN_NAME, SYS_ENV_VALUE_COLUMN_NAME})
            {
                // Detach gives up the pointer held by the returned object, and the new AutoPtr
                // takes it over, so the column has one owner at each moment.
                out_columns.AddColumn(Support::AutoPtr<DSI::IColumn>(
                    DruneHiveResultSetUtilities::CreateResultSetBasicColumn(catalog, schema, table, name, type,
                                                                            *m_settings)
                        .Detach()));
            }
            return;
        }
        // The setting counts only from version 0.13 on. For 0.12 the major version is 0 and 12 is
        // not above 12, so the API is used; 0.13 passes by its minor version, and 1.0 passes by
        // its major version although its minor is 0.
        const bool isDescRoute = m_settings->m_isGetColumnsWithQuery &&
                                 (0 != m_settings->m_hiveMajorVersion || m_settings->m_hiveMinorVersion > 12);
        // A temporary schema goes to DESC regardless of the setting and the server version.
        if (CatalogRequests::IsTempSchema(schema) || isDescRoute)
        {
            GetTableSchemaWithDescQuery(catalog, in_currentCatalog, schema, table, out_columns, io_remarks);
            return;
        }
        const Support::tavro_wstring noEscape;
        const Support::tavro_wstring catalogPattern =
            m_settings->m_isServerSupportsCatalogs ? DruneUtils::EscapeCatalogFunctionFilter(in_catalog, noEscape)
                                                   : in_catalog;
        // GetColumns reads schema and table as patterns, in which an underscore matches any one
        // character: my_tab would also match myxtab. The exact names therefore go through the
        // filter escaping first, unlike the bulk GetTables, whose caller supplies patterns.
        GetTableSchemaWithGetColumnsAPICall(catalogPattern, DruneUtils::EscapeCatalogFunctionFilter(in_schema, noEscape),
                                            DruneUtils::EscapeCatalogFunctionFilter(in_table, noEscape),
                                            Support::tavro_wstring(), out_columns, io_remarks);
    }
    catch (...)
    {
        // One handler covers all three routes, so whatever fails above leaves this method as a
        // client error that carries the schema and table.
        ClientErrors::RethrowAsClientError("DruneGetTableSchemaError",
                                           std::vector<Support::tavro_wstring>{in_schema, in_table});
    }
}

void DruneTCLIServiceClient::GetTableSchemaWithDescQuery(const std::string& in_catalog,
                                                         const std::string& in_currentCatalog,
                                                         const std::string& in_schema, const std::string& in_table,
                                                         DSI::DSIResultSetColumns& out_columns,
                                                         DruneColumnRemarkMap* io_remarks)
{
    ClientLog::Entrance(*m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "GetTableSchemaWithDescQuery");
    if (m_settings->m_isServerSupportsCatalogs)
    {
        // As with the SHOW statements, the catalog must pass these checks first: the DESC
        // statement is generated from schema and table alone.
        ThrowIfMetadataExpectedFromSyntheticCatalogForMetadataQuery(in_catalog, "DESCRIBE");
        ThrowIfNotCurrentCatalogForMetadataQuery(in_catalog, in_currentCatalog);
    }
    const std::string query = DruneSQLizer::GenerateDescStatement(in_schema, in_table, std::string(), *m_settings);
    DruneHS2AutoQueryExecutionContext context(&m_backendCxn, *m_settings, query, WILL_NOT_CANCEL, *m_log, nullptr,
                                              false, nullptr, nullptr, &in_schema, &in_table);
    ExecuteWithConnRetry(context);
    const std::vector<cli::TColumnDesc>& schema = QueryResultSchema(context);
    std::vector<std::string> names;
    std::vector<std::string> types;
    std::vector<std::string> comments;
    // The order must match DESC_TBL_RESULT_COL_IDXES: entry 0 receives result column 0, the names,
    // then come types and comments. Changing one list means changing the other.
    std::vector<std::vector<std::string>*> outputs = {&names, &types, &comments};
    FetchEntireStringColumns(context.m_operationHandle, DESC_TBL_RESULT_COL_IDXES,
                             static_cast<unsigned>(m_settings->m_rowsFetchedPerBlock), outputs, &schema, &context,
                             nullptr);
    // The three vectors are read by the same index below, so the shortest one sets the limit: 5
    // names, 5 types and 4 comments give 4 rows.
    const size_t rows = std::min({names.size(), types.size(), comments.size()});
    for (size_t row = 0; row < rows; ++row)
    {
        // Partition columns follow the marker, listed a second time.
        if (names[row].empty() || DRUNE_DESC_PARTITION_INFORMATION == names[row])
        {
            break;
        }
        out_columns.AddColumn(Support::AutoPtr<DSI::IColumn>(
            DruneHiveResultSetUtilities::CreateSelectColumn(in_catalog, in_schema, in_table, names[row], types[row],
                                                            *m_log, *m_settings)
                .Detach()));
        // The comment is recorded under the same four names as the column just added, and only for
        // rows that became columns.
        DruneUtils::AddColumnRemark(in_catalog, in_schema, in_table, names[row], comments[row], io_remarks);
    }
}

// Returns false, with the cache untouched, when settings want tables listed by query; the caller
// then has to get them another way. True means that the whole result was read and the fetched
// flags are set. Failures leave as exceptions, not as false.
bool DruneTCLIServiceClient::GetTables(const Support::tavro_wstring& in_catalog, const Support::tavro_wstring& in_schema,
                                       const Support::tavro_wstring& in_table, DruneCatalogMetadataCache& io_cache)
{
    ClientLog::Entrance(*m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "GetTables");
    const CatalogBound bound(*this);
    if (m_settings->m_getTablesWithQuery)
    {
        return false;
    }
    try
    {
        cli::TGetTablesReq request;
        if (m_settings->m_isServerSupportsCatalogs)
        {
            ThrowIfSyntheticCatalogUsedWithApiCall(NarrowOf(in_catalog), "GetTables");
            // The catalog is an optional Thrift field: the setter also marks it as present. For a
            // null catalog it stays unmarked and is not sent, which differs from sending an empty
            // name.
            if (!in_catalog.IsNull())
            {
                request.__set_catalogName(in_catalog.GetAsUTF8());
            }
        }
        // Patterns as the caller gave them; "%" for all.
        request.__set_schemaName(in_schema.IsNull() ? std::string("%")
                                                    : CatalogRequests::ServerSchema(in_schema.GetAsUTF8()));
        request.__set_tableName(in_table.IsNull() ? std::string("%") : in_table.GetAsUTF8());
        CatalogRequests::Initialize(request, Session(), *m_settings, *m_log,
                                    "GetTables");
        cli::TGetTablesResp reply;
        try
        {
            CallWithinQueryTimeout(nullptr, true, "GetTables", [&] { GetBackendCxn().GetTables(reply, request); });
        }
        catch (TTransportException& e)
        {
            // After a lost connection the request still carries the handle of the old session, so
            // it must take the current one before the call is repeated. The reply is replaced
            // because the broken call may have filled part of it. The repeat stands outside the
            // inner try, so a second transport failure goes to the outer handler.
            ReconnectAfterLostTransport(e, "GetTables");
            reply = cli::TGetTablesResp();
            request.sessionHandle = Session();
            CallWithinQueryTimeout(nullptr, true, "GetTables", [&] { GetBackendCxn().GetTables(reply, request); });
        }
        // This case is separate from a lost transport: the call got through, but the server no
        // longer knows the session. The check also applies to the reply of a repeat made after
        // reconnecting, so at most three calls are made here.
        if (DruneTCLIServiceUtils::IsInvalidSessionHandleError(reply.status, *m_settings))
        {
            // The old handle is passed in before the request is given the new one; swapping these
            // two lines would hand over the wrong session.
            ReopenSession(request.sessionHandle);
            request.sessionHandle = Session();
            reply = cli::TGetTablesResp();
            CallWithinQueryTimeout(nullptr, true, "GetTables", [&] { GetBackendCxn().GetTables(reply, request); });
        }
        // The status has to be checked before the operation handle is used, since a failed reply
        // need not contain one.
        DruneTCLIServiceUtils::ThrowOnNotSuccess(reply.status, "GetTables(\"%\")", *m_log, *m_settings);
        // Declared ahead of the row buffer and the fetch loop, so it is destroyed after the
        // buffer, and also when a fetch throws.
        DruneAutoCloseTOperationHandle operation(reply.operationHandle, true, &m_backendCxn, *m_log);
        NoteCatalogOperation(reply.operationHandle);
        cli::TSparkDirectResults* direct = CatalogRequests::DirectResultsOf(reply, *this, operation);
        cli::TFetchResultsReq fetch;
        InitializeFetchResultsReq(fetch, reply.operationHandle);
        fetch.maxRows = m_settings->m_rowsFetchedPerBlock;
        std::unique_ptr<DruneRowSetBuffer> buffer(DruneRowSetBuffer::CreateRowSetBuffer(m_log, m_settings, true));
        buffer->SetHS2ResultSetColsMetadata(
            &RetrieveAndCacheResultSetMetadata(reply.operationHandle, DRUNE_SCHEMA_SLOT_GET_TABLES, direct));
        const std::string catalog = NarrowOf(in_catalog);
        FetchFromServer(*buffer, fetch, true, nullptr, direct);
        if (buffer->m_hasRows)
        {
            buffer->MoveToNextNonEmptySubPage();
        }
        // Each sub-page is copied into the cache before the buffer moves on, because the next
        // fetch replaces the page. An empty result skips the loop and goes on to the flags below.
        while (buffer->m_hasRows)
        {
            CacheTablesMetadata(catalog, *buffer, io_cache);
            if (!buffer->MoveToNextNonEmptySubPage())
            {
                FetchFromServer(*buffer, fetch, true, nullptr, direct);
                buffer->MoveToNextNonEmptySubPage();
            }
        }
        // Schema names are derived from the nodes that exist once all rows are in. The loop covers
        // the whole cache, so catalogs that were there before this call are marked as fetched too.
        for (auto& catalogNode : io_cache.m_schemasByCatalog)
        {
            DruneSchemasMetadataCache& schemas = *catalogNode.second;
            for (const auto& schemaNode : schemas.m_tablesBySchema)
            {
                schemas.m_schemas.insert(schemaNode.first);
            }
            schemas.m_isFetched = true;
            // For columnar results this is where the catalog names get in, as
            // CacheColumnarTablesMetadata asks CacheTableRows not to add them.
            io_cache.m_catalogs.insert(catalogNode.first);
        }
        // Set last, so an exception during the fetches skips it and a partly filled cache is not
        // marked as having all catalogs.
        io_cache.m_areCatalogsFetched = true;
        return true;
    }
    catch (...)
    {
        ClientErrors::RethrowAsClientError("DruneGetTableNamesError", "%");
    }
}

void DruneTCLIServiceClient::CacheTablesMetadata(const std::string& in_catalog, const DruneRowSetBuffer& in_buffer,
                                                 DruneCatalogMetadataCache& io_cache)
{
    // A Thrift row set carries its data either as columns or as rows, and the two need different
    // bounds checks. Both paths then meet in CacheTableRows, which sees only a function that reads
    // a cell.
    if (m_isColumnarResult)
    {
        CacheColumnarTablesMetadata(in_catalog, in_buffer, io_cache);
        return;
    }
    CacheRowBasedTablesMetadata(in_catalog, in_buffer, io_cache);
}

void DruneTCLIServiceClient::CacheColumnarTablesMetadata(const std::string& in_catalog,
                                                         const DruneRowSetBuffer& in_buffer,
                                                         DruneCatalogMetadataCache& io_cache)
{
    const std::vector<cli::TColumn>& columns = in_buffer.m_fetchResultsResp.results.columns;
    // Columns 0 to 3 are read: catalog, schema, table name and type. A page with fewer is passed
    // over without an error.
    if (columns.size() < 4)
    {
        return;
    }
    size_t available = SIZE_MAX;
    for (size_t column = 0; column < 4; ++column)
    {
        // The shortest of the four columns limits the rows: lengths 100, 100, 100 and 98 allow 98.
        // A column of another type has an empty stringVal, which makes the limit 0, so nothing is
        // read out of range.
        available = std::min(available, columns[column].stringVal.values.size());
    }
    // A negative index is raised to 0 before the cast, since -1 as size_t would become a huge
    // number.
    const size_t begin = static_cast<size_t>(std::max<int64_t>(0, in_buffer.m_subPageStartRowIdx));
    const size_t end = std::min(available, static_cast<size_t>(std::max<int64_t>(0, in_buffer.m_subPageEndRowIdx)));
    // With start 10, end 200 and 150 rows available, rows 10 to 149 are cached. If the limit falls
    // below the start, the range becomes empty rather than reversed.
    CacheTableRows(begin, std::max(begin, end), in_catalog, m_settings->m_isServerSupportsCatalogs, false, *m_settings,
                   io_cache, [&columns](size_t in_row, size_t in_column) -> const std::string& {
                       return columns[in_column].stringVal.values[in_row];
                   });
}

void DruneTCLIServiceClient::CacheRowBasedTablesMetadata(const std::string& in_catalog,
                                                         const DruneRowSetBuffer& in_buffer,
                                                         DruneCatalogMetadataCache& io_cache)
{
    const std::vector<cli::TRow>& rows = in_buffer.m_fetchResultsResp.results.rows;
    const size_t begin = static_cast<size_t>(std::max<int64_t>(0, in_buffer.m_subPageStartRowIdx));
    size_t end = std::min(rows.size(), static_cast<size_t>(std::max<int64_t>(0, in_buffer.m_subPageEndRowIdx)));
    // The cell reader below indexes without a check, so the range is cut at the first row with
    // fewer than four cells. If row 6 of 0 to 9 is short, rows 0 to 5 are cached and the rest of
    // this sub-page is left out.
    for (size_t row = begin; row < end; ++row)
    {
        if (rows[row].colVals.size() < 4)
        {
            end = row;
            break;
        }
    }
    CacheTableRows(begin, std::max(begin, end), in_catalog, m_settings->m_isServerSupportsCatalogs, true, *m_settings,
                   io_cache, [&rows](size_t in_row, size_t in_column) -> const std::string& {
                       return rows[in_row].colVals[in_column].stringVal.value;
                   });
}

} // namespace Drune
} // namespace Tavro
