/*
 * Reads one server table through a "SELECT * FROM" statement, refuses all writes, and builds the
 * statements that create and drop tables. Columns come from the metadata cache on the first
 * GetSelectColumns and are remembered in m_resultSetSchema, which is also handed to the query
 * context. Reading is lazy: the first MoveToNextRow makes the context and executes it, and later
 * moves only fetch. Rewinding or closing the cursor merely sets a flag, and the next move then
 * drops the old read and builds a new context. CreateTable and DropTable work from their arguments
 * alone and run their statements in short-lived contexts.
 */
#include "driver/DataEngine/DruneTable.h"

#include "driver/Core/DruneConstants.h"
#include "driver/Core/DruneSettings.h"
#include "driver/DataEngine/DruneMetadataCache.h"
#include "driver/DataEngine/DruneTableDescription.h"
#include "driver/HiveClient/DruneHiveResultSetUtilities.h"
#include "driver/HiveClient/DruneQueryExecutionContext.h"
#include "driver/HiveClient/IDruneHiveClient.h"
#include "driver/SQLizer/DruneSQLizer.h"
#include "driver/Utils/DruneUtils.h"

#include "DSI/DSIResultSetColumns.h"
#include "DSI/IColumn.h"
#include "DSI/IColumns.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/DiagState.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/ILogger.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Tools/trace.h"

#include <sqlext.h>

#include <limits>

namespace Tavro {
namespace Drune {

using Support::tavro_wstring;

namespace {

const char CLASS_NAME[] = "FOTable";
const char SOURCE_PATH[] = "DataEngine/DruneTable";
const char DEFAULT_TABLE_TYPE[] = "TABLE";

// Takes the log as an argument so that CreateTable and DropTable, which use no table members, can
// share it. The trace runs on each call, the log entry only above debug level.
void LogTableEntrance(Support::ILogger& in_log, const char* in_function)
{
    TAVRO_TRACE(4, "Entering function");
    if (in_log.GetLogLevel() > Support::LOG_DEBUG)
    {
        in_log.LogFunctionEntrance(DRUNE_LOG_NAMESPACE, CLASS_NAME, in_function);
    }
}

// Throws an error built from a message key and one text parameter. Being noreturn, it lets a
// function with a result, such as WriteData, end in this call without a return statement.
[[noreturn]] void ThrowTableError(Support::DiagState in_state, const char* in_key, const std::string& in_parameter)
{
    TAVROTHROW(Support::ErrorException(in_state, DRUNE_ERROR, tavro_wstring(in_key),
                                       std::vector<tavro_wstring>{DruneUtils::FromUTF8(in_parameter)}));
}

// Works on its own copy, so the caller's name stays unquoted for messages and cache lookups.
std::string Quoted(std::string in_name)
{
    DruneUtils::SurroundWithBackQuotes(in_name);
    return in_name;
}

// A length the server takes; lengths beyond the signed range never are.
bool IsValidLength(uint64_t in_length, bool (*in_isValid)(int64_t))
{
    // The range test has to come first: 9223372036854775808 would turn negative in the cast, and
    // the check would then judge a different number.
    return (in_length <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) &&
           in_isValid(static_cast<int64_t>(in_length));
}

// The size suffix of a column in CREATE TABLE, after the checks the server's
// types need: "(length)" for CHAR and length-bearing VARCHAR columns,
// "(precision, scale)" for DECIMAL at Hive level 4, nothing otherwise.
std::string SizeSuffix(const Support::SqlTypeMetadata& in_type, const DruneSettings& in_settings)
{
    const bool isUnicode = in_settings.m_useUnicodeSqlCharacterTypes;
    const int16_t type = in_type.GetSqlType();
    const uint64_t length = in_type.GetLengthOrIntervalPrecision();
    // The user data type tells VARCHAR from STRING, which share one SQL type: 1 marks VARCHAR, as
    // DruneTypeInfoMetadataSource sets it. A VARCHAR of length 20 gets "(20)", while a STRING
    // column has 0 there and gets no suffix. Only the wide or only the narrow codes match,
    // depending on the Unicode setting.
    const bool isVarchar = (type == (isUnicode ? SQL_WVARCHAR : SQL_VARCHAR)) && (1 == in_type.GetUserDataType());
    const bool isChar = type == (isUnicode ? SQL_WCHAR : SQL_CHAR);
    if (isVarchar || isChar)
    {
        if (!IsValidLength(length, isVarchar ? &DruneHiveResultSetUtilities::IsValidVarcharColLen
                                             : &DruneHiveResultSetUtilities::IsValidCharColLen))
        {
            ThrowTableError(Support::DIAG_GENERAL_ERROR, "InvalidVarcharColLenError", std::to_string(length));
        }
        return "(" + std::to_string(length) + ")";
    }
    // Applies at level 4 exactly; there, precision 10 and scale 2 give "(10, 2)". At other levels
    // DECIMAL is written without a size.
    if ((SQL_DECIMAL == type) && (4 == in_settings.m_hiveVersionClass))
    {
        const int16_t precision = in_type.GetPrecision();
        const int16_t scale = in_type.GetScale();
        if (!DruneHiveResultSetUtilities::IsValidDecimalType(precision, scale))
        {
            ThrowTableError(Support::DIAG_GENERAL_ERROR, "InvalidVarcharColLenError", std::to_string(precision));
        }
        return "(" + std::to_string(precision) + ", " + std::to_string(scale) + ")";
    }
    return std::string();
}

// Joins the columns in their given order, each as quoted name, type name and size suffix. An INT
// column id and a VARCHAR column name of length 20 give "`id` INT, `name` VARCHAR(20)". An invalid
// length or precision throws out of here, before any statement has been sent.
std::string ColumnList(DSI::IColumns& in_columns, const DruneSettings& in_settings)
{
    std::string list;
    const uint16_t count = in_columns.GetColumnCount();
    for (uint16_t i = 0; i < count; ++i)
    {
        DSI::IColumn& column = *in_columns.GetColumn(i);
        tavro_wstring name;
        column.GetName(name);
        const Support::SqlTypeMetadata& type = *column.GetMetadata();
        list += (0 == i ? "" : ", ") + Quoted(name.GetAsUTF8()) + " " + type.GetTypeName().GetAsUTF8() +
                SizeSuffix(type, in_settings);
    }
    return list;
}

// Runs a statement for its effect through a context of its own.
void ExecuteForEffect(IDruneHiveClient& in_client, const std::string& in_statement)
{
    // Owned by this scope, so the context is released on return and also when Execute throws. No
    // schema record is passed, as no rows are read.
    Support::AutoPtr<DruneQueryExecutionContext> context(
        in_client.CreateQueryExecutionContext(in_statement, WILL_NOT_CANCEL, true, nullptr, nullptr, nullptr));
    in_client.Execute(*context);
}

} // namespace

// An empty schema or table name is refused here, so the statements and lookups below can rely on
// both. The base is given no context; one exists only after MakeReadContext has run.
DruneTable::DruneTable(DruneStatement& in_statement, DruneSettings& in_settings, DruneMetadataCache& in_metadataCache,
                       const std::string& in_catalog, const std::string& in_currentCatalog,
                       const std::string& in_schema, const std::string& in_table, bool in_isOpen)
    : DruneResultSetBase(in_statement, in_settings, nullptr),
      m_catalogName(in_catalog),
      m_currentCatalog(in_currentCatalog),
      m_schemaName(in_schema),
      m_tableName(in_table),
      m_metadataCache(in_metadataCache),
      m_wideCatalogName(DruneUtils::FromUTF8(in_catalog)),
      m_wideSchemaName(DruneUtils::FromUTF8(in_schema)),
      m_wideTableName(DruneUtils::FromUTF8(in_table))
{
    LogTableEntrance(*m_log, "FOTable");
    if ((!m_settings.m_isServerSupportsCatalogs && m_catalogName.empty()) || m_schemaName.empty() ||
        m_tableName.empty())
    {
        SETHROW_INVALID_ARG_IN(SOURCE_PATH);
    }
    // The table's own statement, made at the first move: the translated
    // road opens every table it names for its columns only and never reads
    // it. A subclass is not built yet and makes its own.
    m_isReadContextPending = in_isOpen;
}

void DruneTable::MakeReadContext()
{
    // Creates the context without executing it; MoveToNextRow does that. The owner and the plain
    // pointer that the reading code uses must change together, or the pointer would be left on a
    // replaced context.
    m_ownedQueryExecutionContext.Attach(m_client->CreateQueryExecutionContext(
        GetTableDataRetrievalStatment(), WILL_NOT_CANCEL, false, nullptr, &m_resultSetSchema, nullptr));
    m_queryExecutionContext = m_ownedQueryExecutionContext.Get();
}

DruneTable::~DruneTable()
{
    LogTableEntrance(*m_log, "~FOTable");
    // The fetch thread may read the schema record, which goes before the
    // base stops it.
    StopFetchThread();
}

void DruneTable::LogEntrance(const char* in_function) const
{
    LogTableEntrance(*m_log, in_function);
}

std::string DruneTable::QualifiedName() const
{
    // Serves the error texts, hence the plain names; statements quote each part.
    return m_catalogName + DRUNE_TABLE_NAME_DELIMITER + m_schemaName + DRUNE_TABLE_NAME_DELIMITER + m_tableName;
}

const std::string& DruneTable::GetBackendTableName()
{
    LogEntrance("GetBackendTableName");
    // This is the name that goes into the SELECT statement. Cache lookups, error texts and
    // GetTableName use the stored table name directly.
    return m_tableName;
}

const std::string& DruneTable::GetTableDataRetrievalStatment()
{
    LogEntrance("GetTableDataRetrievalStatment");
    if (m_retrievalStatement.empty())
    {
        // Quoted, so that a name holding a blank, a dot, a backquote or a
        // reserved word reads the table it names.
        m_retrievalStatement = std::string("SELECT * FROM ") + Quoted(m_schemaName) + DRUNE_TABLE_NAME_DELIMITER +
                               Quoted(GetBackendTableName());
    }
    return m_retrievalStatement;
}

DSI::IColumns* DruneTable::GetSelectColumns()
{
    LogEntrance("GetSelectColumns");
    // After the first success the same columns are returned without asking the cache again. They
    // are the cache's property, so a caller that wants to change them must copy them first, as
    // DruneSysEnvTable does.
    if (nullptr != m_resultSetSchema.m_preparedColumns)
    {
        return m_resultSetSchema.m_preparedColumns;
    }
    std::string catalog = m_catalogName;
    // The system environment table is looked up under its catalog name exactly as given; other
    // names are first adjusted to the settings and the current catalog.
    if (!DruneUtils::IsSystemEnvironmentTable(m_catalogName, m_schemaName, m_tableName))
    {
        DruneUtils::RectifyCatalogName(m_wideCatalogName, m_currentCatalog, catalog, m_settings, *m_log);
    }
    DSI::DSIResultSetColumns* columns = m_metadataCache.GetTableColumns(catalog, m_schemaName, m_tableName);
    // A missing entry and an entry without columns are treated alike, as a table that no longer
    // exists. The message names the adjusted catalog, the one actually searched.
    if ((nullptr == columns) || (0 == columns->GetColumnCount()))
    {
        ThrowTableError(Support::DIAG_TABLE_OR_VIEW_NOT_FOUND, "DruneTableNoLongerExistError",
                        catalog + DRUNE_TABLE_NAME_DELIMITER + m_schemaName + DRUNE_TABLE_NAME_DELIMITER + m_tableName);
    }
    m_resultSetSchema.m_preparedColumns = columns;
    // Until the server's own columns are learnt; the system environment
    // table never learns them.
    if (nullptr == m_resultSetSchema.m_columns)
    {
        m_resultSetSchema.m_columns = columns;
    }
    return columns;
}

void DruneTable::AppendRow()
{
    LogEntrance("AppendRow");
    ThrowTableError(Support::DIAG_GENERAL_ERROR, "InsertNotSupportedError", QualifiedName());
}

void DruneTable::DeleteRow()
{
    LogEntrance("DeleteRow");
    ThrowTableError(Support::DIAG_GENERAL_ERROR, "DeleteNotSupportedError", QualifiedName());
}

// The parameters are unnamed because none is looked at: each call ends in the error.
bool DruneTable::WriteData(uint16_t, Support::SqlData*, int64_t, bool)
{
    LogEntrance("WriteData");
    ThrowTableError(Support::DIAG_GENERAL_ERROR, "WriteBackNotSupportedError", QualifiedName());
}

void DruneTable::GetCatalogName(tavro_wstring& out_name)
{
    LogEntrance("GetCatalogName");
    out_name = m_wideCatalogName;
}

void DruneTable::GetSchemaName(tavro_wstring& out_name)
{
    LogEntrance("GetSchemaName");
    out_name = m_wideSchemaName;
}

void DruneTable::GetTableName(tavro_wstring& out_name)
{
    LogEntrance("GetTableName");
    out_name = m_wideTableName;
}

void DruneTable::MoveToBeforeFirstRow()
{
    LogEntrance("MoveToBeforeFirstRow");
    // Only notes the wish, so a rewind with no further move sends nothing to the server. If
    // reading has not started, the flag stays false and the first move uses the context at hand.
    m_isReadAgainAsked = HasStartedReading();
}

void DruneTable::DoCloseCursor()
{
    DruneResultSetBase::DoCloseCursor();
    // Evaluated after the base has closed the cursor, so it reflects the state the base leaves
    // behind.
    m_isReadAgainAsked = HasStartedReading();
}

void DruneTable::StartReadAgainIfAsked()
{
    if (m_isReadAgainAsked)
    {
        m_isReadAgainAsked = false;
        // The fetch thread reads the old context until it stops.
        ForgetRead();
        // The new context has not been executed, so in this class MoveToNextRow goes on to send
        // the statement again.
        MakeReadContext();
    }
}

// Prepares whatever is still missing, in order: the first context, a repeated read, the execution.
// Only then does it leave the fetching to the base. The first two steps must precede the test of
// m_hasExecuted, since both replace the context it looks at.
bool DruneTable::MoveToNextRow()
{
    if (m_isReadContextPending)
    {
        m_isReadContextPending = false;
        // Qualified with the class name, so that this version runs and not a subclass's. A
        // subclass passes false for in_isOpen and has no pending context.
        DruneTable::MakeReadContext();
    }
    StartReadAgainIfAsked();
    // True on the first move of each read. The system environment table executes in its own
    // MakeReadContext, so its moves normally pass this by.
    if (!m_queryExecutionContext->m_hasExecuted)
    {
        // The rows are read by the result set's fetches, through FetchNext.
        m_queryExecutionContext->m_isReadByFetchNext = true;
        m_client->Execute(*m_queryExecutionContext);
    }
    return DruneResultSetBase::MoveToNextRow();
}

void DruneTable::CreateTable(const tavro_wstring& in_catalog, const std::string& in_currentCatalog,
                             const std::string& in_schema, const std::string& in_table, DSI::IColumns& in_columns,
                             DruneSettings& in_settings, IDruneHiveClient& in_client,
                             DruneMetadataCache& in_metadataCache, Support::ILogger& in_log, bool in_isRowFormat,
                             const char* in_tableType)
{
    LogTableEntrance(in_log, "CreateTable");
    std::string catalog;
    // Done even when the server has no catalogs and the statement leaves the name out, because the
    // cache entry at the end is filed under it.
    DruneUtils::RectifyCatalogName(in_catalog, in_currentCatalog, catalog, in_settings, in_log);
    std::string statement = "CREATE ";
    // A type of "TEMPORARY" gives "CREATE TEMPORARY TABLE ", and null gives "CREATE TABLE ".
    if (nullptr != in_tableType)
    {
        statement += std::string(in_tableType) + " ";
    }
    statement += "TABLE ";
    if (in_settings.m_isServerSupportsCatalogs)
    {
        statement += Quoted(catalog) + DRUNE_TABLE_NAME_DELIMITER;
    }
    statement += Quoted(in_schema) + DRUNE_TABLE_NAME_DELIMITER + Quoted(in_table) + " (" +
                 ColumnList(in_columns, in_settings) + ")";
    // The four backslashes of the C++ literal below leave two in the statement, which Hive's
    // string literal reads as one.
    if (in_isRowFormat)
    {
        // The delimiters go in as the characters themselves. The data files
        // escape with a backslash, so that a tab, line feed or backslash in
        // a value and the NULL marker "\N" read back as written.
        statement += " ROW FORMAT DELIMITED FIELDS TERMINATED BY '" + in_settings.m_tableFieldDelimiter +
                     "' ESCAPED BY '\\\\' LINES TERMINATED BY '" + in_settings.m_tableRowTerminator + "'";
    }
    // Must come before the cache is told: if the server refuses the statement, the exception
    // leaves here and the cache does not list a table that was never made.
    ExecuteForEffect(in_client, statement);
    in_metadataCache.AddTable(catalog, in_schema, DruneTableDescription(in_table, DEFAULT_TABLE_TYPE));
}

void DruneTable::DropTable(const tavro_wstring& in_catalog, const std::string& in_schema, const std::string& in_table,
                           IDruneHiveClient& in_client, DruneSettings& in_settings, Support::ILogger& in_log)
{
    LogTableEntrance(in_log, "DropTable");
    const std::string catalog = in_catalog.IsNull() ? std::string() : in_catalog.GetAsUTF8();
    // A null catalog is passed on as a null pointer, which keeps it distinct from an empty name.
    ExecuteForEffect(in_client, DruneSQLizer::GenerateDropTableStatement(in_catalog.IsNull() ? nullptr : &catalog,
                                                                         in_schema, in_table, in_settings));
}

} // namespace Drune
} // namespace Tavro
