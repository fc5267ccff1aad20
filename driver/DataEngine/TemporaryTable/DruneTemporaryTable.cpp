#include "driver/DataEngine/TemporaryTable/DruneTemporaryTable.h"

#include "driver/Core/DruneConstants.h"
#include "driver/Core/DruneSettings.h"
#include "driver/DataEngine/TemporaryTable/DruneTempTableTextFormat.h"
#include "driver/DataEngine/TemporaryTable/DruneTemporaryTableManager.h"
#include "driver/HiveClient/DruneQueryExecutionContext.h"
#include "driver/HiveClient/IDruneHiveClient.h"

#include "DSI/IColumn.h"
#include "DSI/IColumns.h"
#include "SQLEngine/DSIExtSqlDataEngine.h"
#include "Support/ILogger.h"
#include "Support/TypeConverter.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Tools/trace.h"

#include <sqlext.h>

#include <cstring>

namespace Tavro {
namespace Drune {

namespace {

const char CLASS_NAME[] = "FOTemporaryTable";

void LogTemporaryTableEntrance(Support::ILogger& in_log, const char* in_function)
{
    TAVRO_TRACE(4, "Entering function");
    if (in_log.GetLogLevel() > Support::LOG_DEBUG)
    {
        in_log.LogFunctionEntrance(DRUNE_LOG_NAMESPACE, CLASS_NAME, in_function);
    }
}

Support::SqlDataTypeUtilities& TypeUtilities()
{
    static Support::SqlDataTypeUtilities utilities;
    return utilities;
}

// The value of a fixed-length cell, read without assuming alignment.
template <typename T>
T ValueOf(Support::SqlData& in_value)
{
    T value{};
    std::memcpy(&value, in_value.GetBuffer(), sizeof(value));
    return value;
}

} // namespace

DruneTemporaryTable::DruneTemporaryTable(DruneStatement& in_statement, DruneSettings& in_settings,
                                         DruneMetadataCache& in_metadataCache, DruneTemporaryTableManager& in_manager,
                                         const std::string& in_catalog, const std::string& in_currentCatalog,
                                         const std::string& in_schema, const std::string& in_table,
                                         int32_t in_openType)
    : DruneTable(in_statement, in_settings, in_metadataCache, in_catalog, in_currentCatalog, in_schema, in_table,
                 false),
      m_manager(in_manager)
{
    LogTemporaryTableEntrance(*m_log, "FOTemporaryTable");
    MakeReadContext();
    if (SQLEngine::TABLE_OPEN_READ_ONLY == in_openType)
    {
        m_manager.GetLockedBackendTemporaryTable(m_schemaName, m_tableName)->LoadDataToTable(*m_client);
    }
}

void DruneTemporaryTable::MakeReadContext()
{
    // Reads the server table under its generated name; nothing is sent
    // before the first move.
    m_ownedQueryExecutionContext.Attach(m_client->CreateQueryExecutionContext(
        GetTableDataRetrievalStatment(), WILL_NOT_CANCEL, false, &m_statement, &m_resultSetSchema, nullptr));
    m_queryExecutionContext = m_ownedQueryExecutionContext.Get();
}

DruneTemporaryTable::~DruneTemporaryTable()
{
    LogTemporaryTableEntrance(*m_log, "~FOTemporaryTable");
}

void DruneTemporaryTable::AppendRow()
{
    LogTemporaryTableEntrance(*m_log, "AppendRow");
    // Nothing is written before every value of the row converted: a value
    // refused half-way through a row leaves no trace in the data file.
    const uint16_t columnCount = m_manager.GetLockedBackendTemporaryTable(m_schemaName, m_tableName)->GetColumnCount();
    m_pendingRow.assign(columnCount, PendingCell());
}

bool DruneTemporaryTable::WriteData(uint16_t in_column, Support::SqlData* in_value, int64_t, bool in_isDefault)
{
    LogTemporaryTableEntrance(*m_log, "WriteData");
    PendingCell& cell = m_pendingRow.at(in_column);
    if (in_isDefault || nullptr == in_value || in_value->IsNull())
    {
        cell.text.clear();
        cell.isNull = true;
        return false;
    }
    // A value written in several calls is concatenated; one after a NULL
    // replaces it.
    cell.isNull = false;
    switch (in_value->GetMetadata()->GetSqlType())
    {
    case SQL_BIT:
        cell.text += (0 != *static_cast<const unsigned char*>(in_value->GetBuffer())) ? "true" : "false";
        return false;
    case SQL_REAL:
        AppendDataFileFloatingPoint(cell.text, ValueOf<float>(*in_value));
        return false;
    case SQL_FLOAT:
    case SQL_DOUBLE:
        AppendDataFileFloatingPoint(cell.text, ValueOf<double>(*in_value));
        return false;
    default:
        break;
    }
    Support::TypeConverter::ConvertToUTF8String(TypeUtilities(), in_value, m_conversionBuffer);
    cell.text += m_conversionBuffer;
    return false;
}

void DruneTemporaryTable::OnFinishRowUpdate()
{
    LogTemporaryTableEntrance(*m_log, "OnFinishRowUpdate");
    m_rowText.clear();
    for (const PendingCell& cell : m_pendingRow)
    {
        if (cell.isNull)
        {
            m_rowText += DATA_FILE_NULL_TEXT;
        }
        else
        {
            AppendDataFileText(m_rowText, cell.text.data(), cell.text.size());
        }
        m_rowText += m_settings.m_tableFieldDelimiter;
    }
    m_manager.GetLockedBackendTemporaryTable(m_schemaName, m_tableName)->AppendRowText(m_rowText);
    m_pendingRow.clear();
}

void DruneTemporaryTable::OnStartDMLBatch(DMLType, uint64_t)
{
    LogTemporaryTableEntrance(*m_log, "OnStartDMLBatch");
    m_pendingRow.clear();
    m_manager.GetLockedBackendTemporaryTable(m_schemaName, m_tableName)->LoadDataToTable(*m_client);
}

void DruneTemporaryTable::OnFinishDMLBatch()
{
    LogTemporaryTableEntrance(*m_log, "OnFinishDMLBatch");
    m_pendingRow.clear();
    DruneLockedTemporaryTable table = m_manager.GetLockedBackendTemporaryTable(m_schemaName, m_tableName);
    try
    {
        // Loaded now, so that the statement that wrote the rows is the one
        // that learns when the server refuses them.
        table->LoadDataToTable(*m_client);
    }
    catch (...)
    {
        table->DiscardDataFile();
        throw;
    }
}

void DruneTemporaryTable::OnAbandonDMLBatch()
{
    LogTemporaryTableEntrance(*m_log, "OnAbandonDMLBatch");
    m_pendingRow.clear();
    m_manager.GetLockedBackendTemporaryTable(m_schemaName, m_tableName)->DiscardDataFile();
}

bool DruneTemporaryTable::IsColumnLengthDeclared(uint16_t in_column)
{
    static const Support::tavro_wstring STRING_TYPE_NAME("STRING");
    const Support::SqlTypeMetadata* type = GetSelectColumns()->GetColumn(in_column)->GetMetadata();
    return !(type->IsAnyCharacterType() && type->GetTypeName().IsEqual(STRING_TYPE_NAME, false));
}

const std::string& DruneTemporaryTable::GetBackendTableName()
{
    LogTemporaryTableEntrance(*m_log, "GetBackendTableName");
    return m_manager.GetLockedBackendTemporaryTable(m_schemaName, m_tableName)->GetBackendTableName();
}

} // namespace Drune
} // namespace Tavro
