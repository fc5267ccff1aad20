// The shared steps by which a statement obtains a query manager and runs it:
// preparing a text, executing it directly or as prepared, the bookkeeping
// after every execution, and the catalog functions. The steps never choose
// a state; the states choose from their return codes.
#include "ODBC/StatementState.h"

#include "DSI/DSIDriverPropertyKey.h"
#include "DSI/DSIStmtPropertyKey.h"
#include "DSI/IConnection.h"
#include "DSI/IDataEngine.h"
#include "DSI/IResult.h"
#include "DSI/IStatement.h"
#include "ODBC/AppDescriptor.h"
#include "ODBC/CatalogFunctionInfo.h"
#include "ODBC/CatalogFunctionUtilities.h"
#include "ODBC/CatalogQueryManager.h"
#include "ODBC/Connection.h"
#include "ODBC/ImplParamDescriptor.h"
#include "ODBC/ImplRowDescriptor.h"
#include "ODBC/QueryExecutor.h"
#include "ODBC/SQLQueryManager.h"
#include "ODBC/Statement.h"
#include "ODBC/StatementAttributes.h"
#include "Support/AttributeData.h"
#include "Support/DiagState.h"
#include "Support/Exceptions/ComponentId.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/ILogger.h"
#include "Support/Platform.h"
#include "Support/SecretRedaction.h"
#include "Support/ICU/IODBCStringConverter.h"
#include "Support/Tavro.h"
#include "Tools/trace.h"

#include <sqlext.h>

#include <new>

namespace Tavro {
namespace ODBC {

using Support::AutoPtr;
using Support::ErrorException;
using Support::tavro_wstring;

namespace {

const char* const STATE_CLASS = "StatementState";

/// The driver's setting that translates texts to native SQL first.
constexpr int32_t CONVERT_TO_NATIVE_SQL = 1;
/// The driver's setting under which every prepared text is traced and
/// logged at info level.
constexpr int32_t QUERY_TEXT_LOG_INFO = 4;

/// The catalog function SQLTables stands for with these arguments when the
/// application lists catalogs, schemas or table types instead of tables.
CatalogFunctionId MapTablesSpecialCase(const std::vector<Support::Variant>& in_arguments)
{
    const tavro_wstring percent(L"%");
    const tavro_wstring& catalog = in_arguments[0].GetWStringValue();
    const tavro_wstring& schema = in_arguments[1].GetWStringValue();
    const tavro_wstring& table = in_arguments[2].GetWStringValue();
    const tavro_wstring& tableType = in_arguments[3].GetWStringValue();
    if ((percent == catalog) && schema.IsEmpty() && table.IsEmpty())
    {
        return CATALOG_FUNCTION_TABLES_CATALOGS;
    }
    if (catalog.IsEmpty() && (percent == schema) && table.IsEmpty())
    {
        return CATALOG_FUNCTION_TABLES_SCHEMAS;
    }
    if (catalog.IsEmpty() && schema.IsEmpty() && table.IsEmpty() && (percent == tableType))
    {
        return CATALOG_FUNCTION_TABLES_TABLE_TYPES;
    }
    return CATALOG_FUNCTION_TABLES;
}

/// An information value of the connection as text; empty when it has none.
tavro_wstring InfoText(Connection& in_connection, uint16_t in_infoType)
{
    const Support::AttributeData* value = in_connection.GetInfo(in_infoType);
    const tavro_wstring* text = (nullptr == value) ? nullptr : value->GetWStringValue();
    return (nullptr == text) ? tavro_wstring() : *text;
}

} // namespace

DSI::IDataEngine& StatementState::GetOrCreateDataEngine()
{
    if (nullptr == m_statement->GetDataEngine())
    {
        m_statement->SetDataEngine(m_statement->GetDSIStatement()->CreateDataEngine());
    }
    return *m_statement->GetDataEngine();
}

void StatementState::LogQueryText(const tavro_wstring& in_text) const
{
    // The cheap question first: with logging and tracing off the setting
    // is not read.
    Support::ILogger* log = m_statement->GetLog();
    const bool isLogged = (nullptr != log) && (log->GetLogLevel() >= Support::LOG_INFO);
    if (!tavro_trace_on() && !isLogged)
    {
        return;
    }
    if (QUERY_TEXT_LOG_INFO !=
        m_statement->GetParentConnection()->GetDriverPropertyAsInt32(DSI::DSI_DRIVER_QUERY_TEXT_LOG_LEVEL))
    {
        return;
    }
    // A SET statement may carry a secret as its value.
    const std::string text =
        Support::RedactStatementForLog(in_text).GetAsAnsiString(tavro_wstring::s_appCharEncoding.load());
    TAVRO_TRACE(3, "Preparing query: %s", text.c_str());
    if (isLogged)
    {
        log->LogInfo("Tavro::ODBC", STATE_CLASS, "InternalPrepare", "Preparing query: %s", text.c_str());
    }
}

QueryManager* StatementState::InternalPrepare(void* in_text, int32_t in_length, bool in_forDirectExecution)
{
    tavro_wstring text;
    Support::Platform::s_platform->GetODBCStringConverter()->ConvertSQLWCHARCharsToWString(
        static_cast<const uint8_t*>(in_text), in_length, false, text);
    StatementAttributes& attributes = *m_statement->GetAttributes();
    LogQueryText(text);
    Connection& connection = *m_statement->GetParentConnection();
    if (CONVERT_TO_NATIVE_SQL == connection.GetDriverPropertyAsInt32(DSI::DSI_DRIVER_CONVERT_TO_NATIVE_SQL))
    {
        tavro_wstring translated;
        m_statement->GetDSIStatement()->GetParentConnection()->ToNativeSQL(text, translated);
        text = translated;
    }
    try
    {
        DSI::IDataEngine& engine = GetOrCreateDataEngine();
        QueryExecutor::Mode mode = QueryExecutor::MODE_EXECUTE_DIRECT;
        if (!in_forDirectExecution)
        {
            const Support::AttributeData* autoIpd = attributes.GetAttribute(SQL_ATTR_ENABLE_AUTO_IPD);
            mode = ((nullptr != autoIpd) && (SQL_TRUE == autoIpd->GetUIntNativeValue()))
                       ? QueryExecutor::MODE_PREPARE_AUTO_IPD
                       : QueryExecutor::MODE_PREPARE;
        }
        return new SQLQueryManager(mode, engine, text, m_statement);
    }
    catch (std::bad_alloc&)
    {
        TAVROTHROW(ErrorException(Support::DIAG_GENERAL_ERROR, Support::ODBC_ERROR, tavro_wstring(L"MemAllocErr")));
    }
}

int16_t StatementState::DoExecDirect(void* in_text, int32_t in_length)
{
    const int32_t length = CheckQueryText(in_text, in_length);
    m_statement->SetPreparedBySQLPrepare(false);
    m_statement->ReplaceQueryManager(nullptr);
    m_statement->ReplaceQueryManager(InternalPrepare(in_text, length, true));
    try
    {
        const int16_t code = InternalExecute(*m_statement->GetQueryManager());
        if (SQL_ERROR == code)
        {
            m_statement->ReplaceQueryManager(nullptr);
        }
        return code;
    }
    catch (...)
    {
        // A failed direct execution never leaves a half-run query behind.
        LogCurrentException(STATE_CLASS, "DoExecDirect");
        m_statement->ReplaceQueryManager(nullptr);
        throw;
    }
}

int16_t StatementState::InternalExecute(QueryManager& in_manager)
{
    // The parameter bindings cannot change while an execution reads them;
    // every path that takes both locks takes the APD's first.
    AppDescriptor& apd = *m_statement->GetAPD();
    HandleLockHolder apdLock(apd.GetCriticalSection());
    HandleLockHolder ipdLock(m_statement->GetIPD()->GetCriticalSection());
    QueryExecutor& executor = in_manager.GetQueryExecutor();
    // An abandoned cursor reads the results the new execution replaces.
    if (in_manager.HasCursor())
    {
        in_manager.CloseCursor();
    }
    executor.ResetAndCheckExecuteErrors();
    apd.UpdateCurrentBindOffset();
    m_statement->CheckAndThrowCanceledOperation();
    const int16_t code = executor.Execute();
    CompleteExecution(in_manager, code);
    return code;
}

int16_t StatementState::DoExecute()
{
    QueryManager* manager = m_statement->GetQueryManager();
    TAVRO_ASSERT(manager);
    return InternalExecute(*manager);
}

void StatementState::CompleteExecution(QueryManager& in_manager, int16_t in_returnCode)
{
    switch (in_returnCode)
    {
    case SQL_SUCCESS:
    case SQL_SUCCESS_WITH_INFO:
    {
        DSI::IResult* result = in_manager.GetCurrentResult();
        PopulateIRD(result);
        if (nullptr != result)
        {
            m_statement->GetDiagManager().OnNewResult(*result);
        }
        return;
    }
    case SQL_NO_DATA:
        PopulateIRD(nullptr);
        return;
    case SQL_NEED_DATA:
    case SQL_ERROR:
        return;
    default:
        Support::tavro_abort(__func__, __FILE__, __LINE__, "Unexpected return value %d",
                             static_cast<int>(in_returnCode));
    }
}

void StatementState::DoExecuteCatalogFunction(CatalogFunctionId in_function,
                                              const std::vector<Support::Variant>& in_arguments)
{
    const bool isMetadataId = 1 == m_statement->GetStatementAttribute(SQL_ATTR_METADATA_ID);
    CatalogFunctionUtilities::ValidateParametersForCatalogFunction(*m_statement, in_function, in_arguments,
                                                                   isMetadataId);
    CatalogFunctionUtilities::CheckOptionalFeaturesSupportedForCatalogFunction(*m_statement, in_function, in_arguments);
    CatalogFunctionId function = in_function;
    if ((CATALOG_FUNCTION_TABLES == in_function) && !isMetadataId)
    {
        function = MapTablesSpecialCase(in_arguments);
    }
    const DSI::DSIMetadataTableID tableId =
        CatalogFunctionInfo::GetInstance().GetDSIMetadataTableIdForCatalogFunctionId(function);
    m_statement->ReplaceQueryManager(nullptr);
    DSI::IDataEngine& engine = GetOrCreateDataEngine();
    Connection& connection = *m_statement->GetParentConnection();
    const tavro_wstring escape = InfoText(connection, SQL_SEARCH_PATTERN_ESCAPE);
    const tavro_wstring quote = InfoText(connection, SQL_IDENTIFIER_QUOTE_CHAR);
    m_statement->CheckAndThrowCanceledOperation();
    AutoPtr<DSI::IResult> result;
    if (DSI::DSI_SCHEMA_METADATA == tableId)
    {
        // Schemas are listed in the catalog a null catalog stands for.
        std::vector<Support::Variant> arguments(in_arguments);
        arguments[0] = CatalogFunctionUtilities::GetFilterForNullCatalog(DSI::DSI_SCHEMA_METADATA, *m_statement, false);
        result = engine.MakeNewMetadataResult(tableId, arguments, escape, quote, isMetadataId);
    }
    else
    {
        result = engine.MakeNewMetadataResult(tableId, in_arguments, escape, quote, isMetadataId);
    }
    // The manager owns the result before the IRD describes its columns, so
    // that a failure on the way frees neither before the other.
    AutoPtr<QueryManager> manager(new CatalogQueryManager(std::move(result), m_statement));
    PopulateIRD(manager->GetCurrentResult());
    m_statement->ReplaceQueryManager(manager.Detach());
    m_statement->SetPreparedBySQLPrepare(false);
}

} // namespace ODBC
} // namespace Tavro
