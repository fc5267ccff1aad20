// The result-set schema of the HiveServer2 client: the server's metadata of
// an executed operation, a LIMIT 0 probe at prepare time, the prepared
// columns, or an execution; and the cache of the schemas of internal
// requests.
#include "driver/HiveClient/DruneTCLIServiceClient.h"

#include "DruneClientErrors.h"
#include "DruneClientLog.h"
#include "DruneResultSetSchemaSteps.h"
#include "driver/Core/DruneSettings.h"
#include "driver/HiveClient/DruneHS2AutoQueryExecutionContext.h"
#include "driver/HiveClient/DruneHiveResultSetUtilities.h"
#include "driver/HiveClient/DruneSessionManager.h"
#include "driver/HiveClient/DruneTCLIServiceIf.h"
#include "driver/HiveClient/DruneTCLIServiceUtils.h"

#include "DSI/DSIColumn.h"
#include "DSI/DSIResultSetColumns.h"
#include "Support/CriticalSectionLock.h"
#include "Tools/trace.h"

#include <thrift-generated/TCLIService_constants.h>

#include <sqlext.h>

#include <algorithm>

namespace Tavro {
namespace Drune {

namespace cli = apache::hive::service::cli::thrift;
using apache::thrift::transport::TTransportException;
using Support::AutoPtr;

namespace {

const char CLASS_NAME[] = "FOTCLIServiceClient";
const char RESULT_SET_SCHEMA_NAME[] = "ResultSetSchema";
const char RESULT_SET_TABLE_NAME[] = "ResultSetTable";
const char SYNTHETIC_CATALOG[] = "SPARK";

// The catalog, schema and table names of every result's columns, converted
// once rather than for each statement: an empty catalog when the server has
// catalogs of its own, the synthetic one when not.
const DruneColumnNames& ResultSetColumnNames(bool in_isServerSupportsCatalogs)
{
    // Function-local statics are built once, on the first call, even when several threads arrive
    // together, and live until the process ends. The returned reference can therefore be held
    // while columns are built from it.
    static const DruneColumnNames ownCatalogs(std::string(), RESULT_SET_SCHEMA_NAME, RESULT_SET_TABLE_NAME);
    static const DruneColumnNames syntheticCatalog(SYNTHETIC_CATALOG, RESULT_SET_SCHEMA_NAME, RESULT_SET_TABLE_NAME);
    return in_isServerSupportsCatalogs ? ownCatalogs : syntheticCatalog;
}

// The i32 value of a type qualifier; in_default when the server gave none.
int32_t Qualifier(const cli::TPrimitiveTypeEntry& in_entry, const std::string& in_name, int32_t in_default)
{
    // A qualifier that is present but holds no i32 value counts as missing too. A decimal sent
    // with precision 10 and scale 2 yields those numbers; one sent with an empty map yields the
    // caller's defaults.
    const auto found = in_entry.typeQualifiers.qualifiers.find(in_name);
    if (in_entry.typeQualifiers.qualifiers.end() == found || !found->second.__isset.i32Value)
    {
        return in_default;
    }
    return found->second.i32Value;
}

bool IsSuccessStatus(const cli::TStatus& in_status)
{
    // In the HiveServer2 protocol the codes below STILL_EXECUTING_STATUS are success and success
    // with info, so a reply that says the operation is still running counts as not answered.
    return in_status.statusCode < cli::TStatusCode::STILL_EXECUTING_STATUS;
}

const char* Flag(bool in_value)
{
    return in_value ? "true" : "false";
}

// The column of one server column description.
DruneHiveResultSetUtilities::ColumnPtr TypeColumn(const cli::TColumnDesc& in_description,
                                                  const DruneColumnNames& in_names,
                                                  const Support::tavro_wstring& in_name,
                                                  const DruneSettings& in_settings)
{
    using Utilities = DruneHiveResultSetUtilities;
    const std::vector<cli::TTypeEntry>& types = in_description.typeDesc.types;
    // Only the first type entry is looked at. A column whose first entry is not primitive, or that
    // has no entry, skips the type map and ends as a basic column with the character type chosen
    // below.
    const bool hasPrimitive = !types.empty() && types.front().__isset.primitiveEntry;
    // Read in place: a copy would copy its qualifiers' map for every column.
    static const cli::TPrimitiveTypeEntry NO_PRIMITIVE;
    const cli::TPrimitiveTypeEntry& primitive = hasPrimitive ? types.front().primitiveEntry : NO_PRIMITIVE;
    int16_t sqlType = in_settings.m_useUnicodeSqlCharacterTypes ? int16_t(SQL_WVARCHAR) : int16_t(SQL_VARCHAR);
    if (hasPrimitive)
    {
        const auto found = HIVE_TYPE_ID_TO_SQL_TYPE_MAP.find(primitive.type);
        // A type id that the map lacks starts as SQL_VARCHAR instead of failing the whole schema,
        // then passes through the same two adjustments as a mapped one. Both adjustments change
        // sqlType in place.
        sqlType = HIVE_TYPE_ID_TO_SQL_TYPE_MAP.end() == found ? int16_t(SQL_VARCHAR) : found->second;
        Utilities::RectifySqlTypeBaseOnOdbcVer(sqlType, in_settings);
        Utilities::RectifySqlCharacterTypes(sqlType, in_settings);
    }
    // The qualifiers of a reply that lacks them default as the type names do.
    switch (hasPrimitive ? primitive.type : cli::TTypeId::BOOLEAN_TYPE)
    {
    case cli::TTypeId::DECIMAL_TYPE:
        // Below version class 4 the qualifiers are not read: the case breaks out and the decimal
        // becomes a basic column of its mapped SQL type. From 4 on, a reply without qualifiers
        // gives precision 38 and the scale of the settings.
        if (4 <= in_settings.m_hiveVersionClass)
        {
            const int16_t precision =
                static_cast<int16_t>(Qualifier(primitive, cli::g_TCLIService_constants.QUALIFIER_PRECISION, 38));
            const int16_t scale = static_cast<int16_t>(
                Qualifier(primitive, cli::g_TCLIService_constants.QUALIFIER_SCALE, in_settings.m_decimalColumnScale));
            return Utilities::CreateResultSetDecimalColumn(in_names, in_name, in_settings, precision, scale);
        }
        break;
    case cli::TTypeId::CHAR_TYPE:
        // The character and varchar builders take a length and no SQL type, so the sqlType worked
        // out above has no effect on them. A CHAR without a length qualifier gets 255, while a
        // VARCHAR takes the configured default string length.
        return Utilities::CreateResultSetCharColumn(
            in_names, in_name, in_settings,
            Qualifier(primitive, cli::g_TCLIService_constants.QUALIFIER_CHARACTER_MAXIMUM_LENGTH, 255));
    case cli::TTypeId::VARCHAR_TYPE:
        return Utilities::CreateResultSetVarcharColumn(
            in_names, in_name, in_settings,
            Qualifier(primitive, cli::g_TCLIService_constants.QUALIFIER_CHARACTER_MAXIMUM_LENGTH,
                      in_settings.m_defaultStringColumnLength));
    case cli::TTypeId::INTERVAL_YEAR_MONTH_TYPE:
    case cli::TTypeId::INTERVAL_DAY_TIME_TYPE:
        // Both interval types share one builder, and sqlType is what tells them apart there.
        return Utilities::CreateResultSetIntervalColumn(in_names, in_name, sqlType, in_settings);
    default:
        break;
    }
    return Utilities::CreateResultSetBasicColumn(in_names, in_name, sqlType, in_settings);
}

// Whether the first in_described prepared columns carry in_kept, read in
// place.
bool ArePreparedNamesKept(DSI::IColumns& in_prepared, size_t in_described,
                          const std::vector<Support::tavro_wstring>& in_kept)
{
    // Uses the same bound as PreparedNames, so both sides are cut alike. With 4 prepared columns,
    // 3 described and 3 kept names, the first 3 are compared and the fourth is ignored; with 2
    // kept names the lists differ at once.
    const size_t count = std::min<size_t>(in_prepared.GetColumnCount(), in_described);
    if (count != in_kept.size())
    {
        return false;
    }
    // One scratch string serves the whole loop, so that comparing names need not build a new
    // string per column.
    Support::tavro_wstring scratch;
    for (size_t i = 0; i < count; ++i)
    {
        if (in_prepared.GetColumn(static_cast<uint16_t>(i))->ReadName(scratch) != in_kept[i])
        {
            return false;
        }
    }
    return true;
}

} // namespace

DSI::IColumns* DruneTCLIServiceClient::GetResultSetSchema(DruneQueryExecutionContext& io_context)
{
    ClientLog::Entrance(*m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "GetResultSetSchema");
    // The shared base routine gets the HiveServer2 step as a callback. The context is converted to
    // its HiveServer2 form inside the callback, so that happens only if the base routine calls it.
    return GetResultSetSchemaBase(io_context, *this, *m_settings,
                                  [&] { GetResultSetSchemaInternal(AsHS2AutoContext(io_context)); });
}

bool DruneTCLIServiceClient::GetResultSetSchemaWithLimitZeroQuery(DruneQueryExecutionContext& io_context)
{
    ClientLog::Entrance(*m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "GetResultSetSchemaWithLimitZeroQuery");
    return GetResultSetSchemaWithLimitZeroQueryBase(io_context, *this, *m_settings);
}

std::vector<Support::tavro_wstring> DruneTCLIServiceClient::PreparedNames(DSI::IColumns& in_prepared,
                                                                          size_t in_described)
{
    // Limits the list to columns that have both a prepared name and a server description, which
    // lets the caller index the descriptions with the same i. For 5 prepared and 3 described
    // columns it returns 3 names.
    const size_t count = std::min<size_t>(in_prepared.GetColumnCount(), in_described);
    std::vector<Support::tavro_wstring> names(count);
    for (size_t i = 0; i < count; ++i)
    {
        in_prepared.GetColumn(static_cast<uint16_t>(i))->GetName(names[i]);
    }
    return names;
}

void DruneTCLIServiceClient::GetResultSetSchemaInternal(DruneHS2AutoQueryExecutionContext& io_context)
{
    ClientLog::Entrance(*m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "GetResultSetSchemaInternal");
    _DruneResultSetSchema& schema = *io_context.m_resultSetSchema;
    // Columns already built for this schema are left as they are. Callers may hold pointers to
    // them, and a LIMIT 0 reply would otherwise have its names rectified a second time.
    if (!schema.m_ownedColumns.IsNull())
    {
        return;
    }
    try
    {
        cli::TGetResultSetMetadataResp* reply = GetHiveResultSetSchema(io_context);
        DSI::IColumns* prepared = schema.m_preparedColumns;
        std::vector<cli::TColumnDesc>& descriptions = reply->schema.columns;
        // A LIMIT 0 probe's names are rectified in its reply: not kept.
        const bool isKeepable = !io_context.m_isLimitZeroQuery;
        schema.m_isNamedByPrepared = (nullptr != prepared);
        // The kept names are compared in place: a statement that takes the
        // kept columns makes no list of its own.
        if (isKeepable && !m_keptColumns.IsNull() && (m_keptDescriptions == descriptions) &&
            (m_keptColumnSettings == CurrentColumnSettings()) && (m_isKeptNamedByPrepared == (nullptr != prepared)) &&
            ((nullptr == prepared) ? m_keptNames.empty()
                                   : ArePreparedNamesKept(*prepared, descriptions.size(), m_keptNames)))
        {
            // Ownership moves from the client to this schema, so one kept set serves one statement
            // at a time. The next statement finds nothing kept until KeepResultColumns has handed
            // the columns back.
            schema.m_ownedColumns = std::move(m_keptColumns);
            schema.m_describedColumns = schema.m_ownedColumns.Get();
            // The reply is recorded along with the columns because KeepResultColumns later checks
            // that the context still holds this very reply before it pairs the two.
            schema.m_describingReply = reply;
            schema.m_describingNames = std::move(m_keptNames);
            m_keptNames.clear();
            schema.m_columns = schema.m_ownedColumns.Get();
            return;
        }
        // The prepared columns name the columns; the server types them.
        std::vector<Support::tavro_wstring> preparedNames;
        if (nullptr != prepared)
        {
            preparedNames = PreparedNames(*prepared, descriptions.size());
        }
        // The set is filled in a local and handed to the schema only when complete. An exception
        // halfway leaves m_ownedColumns null, so a later call builds again instead of returning
        // early with part of the columns.
        AutoPtr<DSI::DSIResultSetColumns> columns(new DSI::DSIResultSetColumns(true));
        const DruneColumnNames& names = ResultSetColumnNames(m_settings->m_isServerSupportsCatalogs);
        // With prepared columns the count is the smaller of the two lists: 3 prepared and 5
        // described columns give 3. Either way i stays within descriptions, which TypeColumn
        // reads.
        const size_t count = (nullptr != prepared) ? preparedNames.size() : descriptions.size();
        for (size_t i = 0; i < count; ++i)
        {
            Support::tavro_wstring name;
            if (nullptr != prepared)
            {
                name = preparedNames[i];
            }
            else
            {
                if (io_context.m_isLimitZeroQuery)
                {
                    // This rewrites the name inside the context's reply, not in a copy. Such
                    // descriptions would no longer match a fresh reply of the server, which is why
                    // these columns are barred from keeping.
                    DruneHiveResultSetUtilities::RectifyLimitZeroResultSetColumnName(descriptions[i].columnName);
                }
                name = Support::tavro_wstring(descriptions[i].columnName);
            }
            columns->AddColumn(TypeColumn(descriptions[i], names, name, *m_settings).Detach());
        }
        schema.m_ownedColumns = std::move(columns);
        // A null m_describedColumns is the mark that makes KeepResultColumns pass this schema
        // over.
        schema.m_describedColumns = isKeepable ? schema.m_ownedColumns.Get() : nullptr;
        schema.m_describingReply = reply;
        schema.m_describingNames = std::move(preparedNames);
    }
    catch (...)
    {
        ClientErrors::RethrowAsClientError("DruneGetRSSchemaError");
    }
    schema.m_columns = schema.m_ownedColumns.Get();
}

bool DruneTCLIServiceClient::ColumnSettings::operator==(const ColumnSettings& in_other) const
{
    // Equality here decides whether kept columns may be used again, so each setting that shapes a
    // column has to take part. If the default string length changes from 255 to 1000, the
    // comparison fails and the columns are built anew with the new length.
    return (isServerSupportsCatalogs == in_other.isServerSupportsCatalogs) &&
           (useUnicodeSqlCharacterTypes == in_other.useUnicodeSqlCharacterTypes) &&
           (updatableColumns == in_other.updatableColumns) &&
           (defaultStringColumnLength == in_other.defaultStringColumnLength) &&
           (binaryColumnLength == in_other.binaryColumnLength) && (odbcVersion == in_other.odbcVersion) &&
           (hiveVersionClass == in_other.hiveVersionClass) && (decimalColumnScale == in_other.decimalColumnScale);
}

DruneTCLIServiceClient::ColumnSettings DruneTCLIServiceClient::CurrentColumnSettings() const
{
    // Must stay in step with ColumnSettings and its comparison. A setting that TypeColumn or the
    // column builders start to read has to be added in both places, or columns built under the old
    // value would be taken for a statement that runs under the new one.
    ColumnSettings settings;
    settings.isServerSupportsCatalogs = m_settings->m_isServerSupportsCatalogs;
    settings.useUnicodeSqlCharacterTypes = m_settings->m_useUnicodeSqlCharacterTypes;
    settings.updatableColumns = m_settings->m_updatableColumns;
    settings.defaultStringColumnLength = m_settings->m_defaultStringColumnLength;
    settings.binaryColumnLength = m_settings->m_binaryColumnLength;
    settings.odbcVersion = m_settings->m_odbcVersion;
    settings.hiveVersionClass = m_settings->m_hiveVersionClass;
    settings.decimalColumnScale = m_settings->m_decimalColumnScale;
    return settings;
}

void DruneTCLIServiceClient::KeepResultColumns(DruneQueryExecutionContext& io_context) noexcept
{
    _DruneResultSetSchema* const schema = io_context.m_resultSetSchema;
    DruneHS2AutoQueryExecutionContext* const context = io_context.AsHS2AutoContext();
    // Keeping requires that the schema still owns the columns it described and that the context
    // still holds the reply they came from. If either was replaced, descriptions and columns would
    // no longer belong together, and a later match would hand out wrong types. A schema that was
    // never described, or already kept, also stops here.
    if ((nullptr == schema) || (nullptr == context) || (nullptr == schema->m_describedColumns) ||
        (schema->m_ownedColumns.Get() != schema->m_describedColumns) || context->m_resultSetMetadataResp.IsNull() ||
        (context->m_resultSetMetadataResp.Get() != schema->m_describingReply))
    {
        return;
    }
    // The context goes next: its descriptions are moved, not copied.
    m_keptDescriptions = std::move(context->m_resultSetMetadataResp->schema.columns);
    m_keptColumnSettings = CurrentColumnSettings();
    // Replaces whatever set was kept before, so the client holds at most one: that of the latest
    // statement to pass the checks above.
    m_keptColumns = std::move(schema->m_ownedColumns);
    m_isKeptNamedByPrepared = schema->m_isNamedByPrepared;
    m_keptNames = std::move(schema->m_describingNames);
    // Clearing the mark makes a second call for the same schema return early. The visible columns
    // fall back to the prepared ones, or to null, so the schema no longer points at columns that
    // the client now owns.
    schema->m_describedColumns = nullptr;
    schema->m_columns = schema->m_preparedColumns;
}

cli::TGetResultSetMetadataResp*
DruneTCLIServiceClient::GetHiveResultSetSchema(DruneHS2AutoQueryExecutionContext& io_context)
{
    ClientLog::Entrance(*m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "GetHiveResultSetSchema");
    // The system table query is let through unexecuted because its columns may come from the
    // client's cache.
    if (!io_context.m_hasExecuted && !io_context.m_isSysEnvTableQuery)
    {
        ClientErrors::Throw(Support::DIAG_GENERAL_ERROR, "DruneQueryNotExecutedError", "GetHiveResultSetSchema");
    }
    // One reply serves the whole life of the context. Later callers get the same object, which
    // also keeps the pointer comparison in KeepResultColumns meaningful.
    if (!io_context.m_resultSetMetadataResp.IsNull())
    {
        return io_context.m_resultSetMetadataResp.Get();
    }
    io_context.m_resultSetMetadataResp.Attach(new cli::TGetResultSetMetadataResp());
    cli::TGetResultSetMetadataResp& reply = *io_context.m_resultSetMetadataResp;
    cli::TSparkDirectResults* direct = io_context.m_hasDirectResultSetMetadata ? io_context.m_directResults : nullptr;
    if (io_context.m_isSysEnvTableQuery)
    {
        reply.__isset.schema = true;
        // The assignment copies the cached descriptions into the context's own reply, so whatever
        // is later changed or moved there leaves the shared cache slot as it was.
        reply.schema.columns = RetrieveAndCacheResultSetMetadata(io_context.m_executeResp.operationHandle,
                                                                 DRUNE_SCHEMA_SLOT_SYS_ENV_TABLE, direct);
        return nullptr;
    }
    // The direct columns are swapped out when used and can serve only once. The flag is cleared
    // after direct was read from it above, so this call still uses them and no later one does.
    io_context.m_hasDirectResultSetMetadata = false;
    const bool isAnswered =
        (nullptr == direct && AskColumnsWithFirstPage(io_context, reply))
            ? IsSuccessStatus(reply.status)
            // The request is sent only without direct columns.
            : GetHiveResultSetSchemaWithProtocolShortCut(nullptr == direct ? io_context.MetadataRequest()
                                                                           : io_context.m_resultSetMetadataReq,
                                                         reply, direct, &io_context);
    // Running the operation again starts its result afresh, so it is done only while no row has
    // been fetched. After that a failed status goes straight to the check below and is reported.
    if (!isAnswered && !io_context.m_hasFetchedRows)
    {
        // The operation was lost on the server: run it again and ask once more.
        ExecuteWithConnRetry(io_context);
        // The failed reply is wiped first, so that no field or __isset flag of it survives into
        // the second answer. The request is also taken anew from the context, after the new
        // execution.
        reply = cli::TGetResultSetMetadataResp();
        CallWithinQueryTimeout(&io_context, true, "GetResultSetMetadata",
                               [&] { GetBackendCxn().GetResultSetMetadata(reply, io_context.MetadataRequest()); });
    }
    DruneTCLIServiceUtils::ThrowOnNotSuccess(reply.status, "GetResultSetMetadata", *m_log, *m_settings);
    // The flag is optional in the reply: when the server leaves it out, the context keeps the
    // value it had.
    if (reply.__isset.lz4Compressed)
    {
        io_context.m_isLZ4Compressed = reply.lz4Compressed;
    }
    return &reply;
}

bool DruneTCLIServiceClient::IsFirstPageAskedWithColumns(const DruneHS2AutoQueryExecutionContext& in_context) const
{
    // Only a result read by FetchNext takes the page; one answering to the
    // extension protocol's page marks is left to its own fetches, and so are
    // the system table, a query for columns only, a fetch resumed or already
    // begun, and the fetch-speed hook's reads.
    const cli::TOperationHandle& handle = in_context.m_executeResp.operationHandle;
    // One false condition is enough to have the columns asked for alone. A resume offset of 0 or
    // more stands for a fetch to be resumed, so only a negative one passes.
    return in_context.m_isReadByFetchNext && in_context.m_executeResp.__isset.operationHandle && handle.hasResultSet &&
           nullptr == in_context.m_directResults && !in_context.m_isSysEnvTableQuery &&
           !in_context.m_isLimitZeroQuery && !in_context.m_hasFetchedRows && 0 == in_context.m_driverRowOffset &&
           m_resumeStartRowOffset < 0 && !m_settings->m_fetchPerformanceBaselineTest &&
           m_sessionManager.GetProtocolVersion() < cli::TProtocolVersion::SPARK_CLI_SERVICE_PROTOCOL_V1 &&
           in_context.RequestsCarryExecutionHandle();
}

bool DruneTCLIServiceClient::AskColumnsWithFirstPage(DruneHS2AutoQueryExecutionContext& io_context,
                                                     cli::TGetResultSetMetadataResp& out_response)
{
    // The return value tells whether the columns were asked for, not whether the server answered
    // well. True with a failed status is possible, and the caller then runs the operation again;
    // false sends the caller to the separate request.
    if (!IsFirstPageAskedWithColumns(io_context))
    {
        return false;
    }
    // The page the first fetch would ask for.
    io_context.FetchRequest().__set_startRowOffset(0);
    // A failure of the page is carried apart from the columns, so good columns can be used at once
    // while the exception waits in the context for the fetch it belongs to.
    std::exception_ptr pageFailure;
    bool isAsked = false;
    try
    {
        // The columns are one more wait of the statement, under its bound and
        // its cancel; the page's text is read as the column retrievers read
        // it.
        CallWithinQueryTimeout(&io_context, true, "GetResultSetMetadata", [&] {
            const Thrift::PackedCells::Scope packed(true);
            isAsked = GetBackendCxn().GetResultSetMetadataAndFirstPage(
                out_response, io_context.MetadataRequest(), io_context.m_firstPage, io_context.m_fetchReq, pageFailure);
        });
    }
    catch (TTransportException& e)
    {
        // As for the columns asked alone: the connection is made again, and
        // the columns asked alone.
        m_log->LogError(DRUNE_LOG_NAMESPACE, CLASS_NAME, "AskColumnsWithFirstPage", "TTransportException: %s",
                        e.what());
        Reconnect(e, true);
        // The reply may be partly read when the connection breaks, so it is emptied before the
        // caller passes it on to the separate request.
        out_response = cli::TGetResultSetMetadataResp();
        return false;
    }
    // A failed reply is the first fetch's failure.
    io_context.m_hasFirstPage = isAsked && IsSuccessStatus(out_response.status);
    io_context.m_firstPageFailure = io_context.m_hasFirstPage ? pageFailure : nullptr;
    return isAsked;
}

bool DruneTCLIServiceClient::GetHiveResultSetSchemaWithProtocolShortCut(
    cli::TGetResultSetMetadataReq& in_request, cli::TGetResultSetMetadataResp& out_response,
    cli::TSparkDirectResults* in_direct, const DruneHS2AutoQueryExecutionContext* in_context)
{
    ClientLog::Entrance(*m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "GetHiveResultSetSchemaWithProtocolShortCut");
    if (nullptr != in_direct && in_direct->__isset.resultSetMetadata)
    {
        TAVRO_TRACE(3, "Using ResultSetMetadataResp from TSparkDirectResults");
        ClientLog::Debug(*m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "GetHiveResultSetSchema",
                         "Using ResultSetMetadataResp from TSparkDirectResults");
        using std::swap;
        // Swapping avoids copying the column list, but leaves the former content of out_response
        // in the direct results. They must not be read for columns a second time.
        swap(in_direct->resultSetMetadata, out_response);
    }
    else
    {
        // The columns of a result are one more wait of its statement or
        // catalog request, under its bound and its cancel.
        const auto ask = [&] {
            // The connection is looked up inside the lambda, so the second attempt uses the one in
            // place after Reconnect.
            CallWithinQueryTimeout(in_context, true, "GetResultSetMetadata",
                                   [&] { GetBackendCxn().GetResultSetMetadata(out_response, in_request); });
        };
        try
        {
            ask();
        }
        catch (TTransportException& e)
        {
            TAVRO_TRACE(1, "TTransportException: %s", e.what());
            m_log->LogError(DRUNE_LOG_NAMESPACE, CLASS_NAME, "GetHiveResultSetSchemaWithProtocolShortCut",
                            "TTransportException: %s", e.what());
            // There is one retry. A second transport error is reported as a lost communication
            // link, and exceptions of other kinds pass through from either attempt.
            Reconnect(e, true);
            try
            {
                out_response = cli::TGetResultSetMetadataResp();
                ask();
            }
            catch (const TTransportException& again)
            {
                ClientErrors::Throw(Support::DIAG_COMM_LINK_FAILURE, "DruneConnFailedWithError", again.what());
            }
        }
    }
    // A failed status is returned, not thrown, since the callers differ: GetHiveResultSetSchema
    // may run the operation again, while RetrieveAndCacheResultSetMetadata leaves its slot empty.
    return IsSuccessStatus(out_response.status);
}

std::vector<cli::TColumnDesc>& DruneTCLIServiceClient::RetrieveAndCacheResultSetMetadata(
    const cli::TOperationHandle& in_handle, DruneSchemaCacheSlot in_slot, cli::TSparkDirectResults* in_direct)
{
    ClientLog::Entrance(*m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "RetrieveAndCacheResultSetMetadata");
    std::vector<cli::TColumnDesc>& slot = m_metadataCache[in_slot];
    bool isEmpty = false;
    {
        Support::CriticalSectionLock lock(m_metadataCacheLock);
        // The answer is copied into a local so that the lock can be released before the server is
        // asked; a slow reply then does not block users of the other slots.
        isEmpty = slot.empty();
    }
    const bool hasDirect = nullptr != in_direct && in_direct->__isset.resultSetMetadata;
    if (isEmpty && !hasDirect && in_handle.operationId.guid.empty())
    {
        // No operation (the statement was refused): nothing to ask about.
        ClientLog::Debug(*m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "RetrieveAndCacheResultSetMetadata",
                         "No operation handle: the result set metadata is not asked for.");
        return slot;
    }
    if (isEmpty)
    {
        // The server call runs without the lock; the first reply stored wins.
        cli::TGetResultSetMetadataReq request;
        request.operationHandle = in_handle;
        cli::TGetResultSetMetadataResp reply;
        // A failed status stores nothing, so the slot stays empty and the next call asks again.
        // There is no context for this request, hence the nullptr.
        if (GetHiveResultSetSchemaWithProtocolShortCut(request, reply, in_direct, nullptr))
        {
            Support::CriticalSectionLock lock(m_metadataCacheLock);
            // Two threads can both find the slot empty and both ask. The second to arrive here
            // drops its reply, so the vector behind references already handed out is not replaced.
            if (slot.empty())
            {
                slot = reply.schema.columns;
            }
        }
    }
    return slot;
}

void DruneTCLIServiceClient::LogHiveResultSetSchema(const cli::TTableSchema& in_schema)
{
    // Checked first because the loops build several strings for each column and type entry, which
    // would be wasted when debug logging is off.
    if (!ClientLog::IsDebug(*m_log))
    {
        return;
    }
    auto line = [this](const char* in_function, const std::string& in_text) {
        TAVRO_TRACE(3, "%s", in_text.c_str());
        m_log->LogDebug(DRUNE_LOG_NAMESPACE, CLASS_NAME, in_function, "%s", in_text.c_str());
    };
    for (const cli::TColumnDesc& column : in_schema.columns)
    {
        line("LogHiveResultSetSchema", "TColumnDesc.columnName: " + column.columnName);
        line("LogHiveResultSetSchema", "TColumnDesc.position: " + std::to_string(column.position));
        line("LogHiveResultSetSchema", "TColumnDesc.comment: " + column.comment);
        for (const cli::TTypeEntry& entry : column.typeDesc.types)
        {
            line("LogTTypeEntry",
                 std::string("TTypeEntry.__isset.primitiveEntry: ") + Flag(entry.__isset.primitiveEntry));
            line("LogTTypeEntry", std::string("TTypeEntry.__isset.arrayEntry: ") + Flag(entry.__isset.arrayEntry));
            line("LogTTypeEntry", std::string("TTypeEntry.__isset.mapEntry: ") + Flag(entry.__isset.mapEntry));
            line("LogTTypeEntry", std::string("TTypeEntry.__isset.structEntry: ") + Flag(entry.__isset.structEntry));
            line("LogTTypeEntry", std::string("TTypeEntry.__isset.unionEntry: ") + Flag(entry.__isset.unionEntry));
            line("LogTTypeEntry",
                 std::string("TTypeEntry.__isset.userDefinedTypeEntry: ") + Flag(entry.__isset.userDefinedTypeEntry));
            if (entry.__isset.primitiveEntry)
            {
                const auto& names = cli::g_TCLIService_constants.TYPE_ID_NAMES;
                const auto found = names.find(entry.primitiveEntry.type);
                // An id missing from the name table is logged as unknown, so logging a newer
                // server's type does not fail.
                line("LogTTypeEntry", "TTypeEntry.primitiveEntry.type: " +
                                          (names.end() == found ? std::string("UNKNOWN type") : found->second));
            }
        }
    }
}

} // namespace Drune
} // namespace Tavro
