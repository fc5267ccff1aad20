#include "DriverSupportSQLEngine/DSDSIExtMetadataSources.h"

#include "DSI/DSITypeUtilities.h"
#include "DSI/IColumn.h"
#include "DSI/IColumns.h"
#include "SQLEngine/DSIExtResultSet.h"
#include "Support/TypedDataWrapper/SqlData.h"

namespace Tavro {
namespace DriverSupport {

using Support::tavro_wstring;

DSDSIExtTablesMetadataSource::DSDSIExtTablesMetadataSource(
    const DSI::DSIMetadataRestrictions& in_restrictions,
    Support::AutoPtr<SQLEngine::DSIExtMetadataHelper> in_metadataHelper, ITableTypeMetadataHelper& in_tableTypeHelper,
    SQLEngine::DSIExtSqlDataEngine* in_dataEngine, Support::ILogger& in_log)
    : DSIExtTablesMetadataSource(in_restrictions, std::move(in_metadataHelper), in_dataEngine),
      m_tableTypeHelper(in_tableTypeHelper),
      m_log(in_log)
{
}

DSDSIExtTablesMetadataSource::~DSDSIExtTablesMetadataSource() = default;

bool DSDSIExtTablesMetadataSource::GetMetadata(DSI::DSIOutputMetadataColumnTag in_tag, Support::SqlData* io_data,
                                               int64_t in_offset, int64_t in_maxSize)
{
    m_log.LogFunctionEntrance("Tavro::DriverSupport", "DSDSIExtTablesMetadataSource", "GetMetadata");
    if (DSI::DSI_TABLE_TYPE_COLUMN_TAG != in_tag)
    {
        return DSIExtTablesMetadataSource::GetMetadata(in_tag, io_data, in_offset, in_maxSize);
    }
    return DSI::DSITypeUtilities::OutputVarCharStringData(
        m_tableTypeHelper.GetTableType(m_currentIdentifier.m_catalog, m_currentIdentifier.m_schema,
                                       m_currentIdentifier.m_name),
        io_data, in_offset, in_maxSize);
}

DSDSIExtColumnMetadataSource::DSDSIExtColumnMetadataSource(
    const DSI::DSIMetadataRestrictions& in_restrictions,
    Support::AutoPtr<SQLEngine::DSIExtMetadataHelper> in_metadataHelper, IRemarksMetadataHelper& in_remarksHelper,
    SQLEngine::DSIExtSqlDataEngine* in_dataEngine, Support::ILogger& in_log)
    : DSIExtColumnsMetadataSource(in_restrictions, std::move(in_metadataHelper), in_dataEngine),
      m_remarksHelper(in_remarksHelper),
      m_log(in_log)
{
}

DSDSIExtColumnMetadataSource::~DSDSIExtColumnMetadataSource() = default;

bool DSDSIExtColumnMetadataSource::GetMetadata(DSI::DSIOutputMetadataColumnTag in_tag, Support::SqlData* io_data,
                                               int64_t in_offset, int64_t in_maxSize)
{
    m_log.LogFunctionEntrance("Tavro::DriverSupport", "DSDSIExtColumnMetadataSource", "GetMetadata");
    if (DSI::DSI_REMARKS_COLUMN_TAG != in_tag)
    {
        return DSIExtColumnsMetadataSource::GetMetadata(in_tag, io_data, in_offset, in_maxSize);
    }
    tavro_wstring catalog;
    tavro_wstring schema;
    tavro_wstring table;
    m_currentTable->GetCatalogName(catalog);
    m_currentTable->GetSchemaName(schema);
    m_currentTable->GetTableName(table);
    tavro_wstring column;
    m_currentTable->GetSelectColumns()->GetColumn(static_cast<uint16_t>(m_currentColumn))->GetName(column);
    const tavro_wstring& remarks = m_remarksHelper.GetColumnRemarks(catalog, schema, table, column, m_currentColumn);
    if (remarks.IsNull())
    {
        io_data->SetNull(true);
        return false;
    }
    return DSI::DSITypeUtilities::OutputWVarCharStringData(remarks, io_data, in_offset, in_maxSize);
}

} // namespace DriverSupport
} // namespace Tavro
