#include "MemoryDataEngine.h"

#include "metadata_source_testing.h"

#include "DSI/DSIColumn.h"
#include "DSI/DSIColumnMetadata.h"
#include "DSI/DSIResultSetColumns.h"
#include "DSI/DSITypeUtilities.h"
#include "DSI/IConnection.h"
#include "DSI/IStatement.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <sqlext.h>

#include <cstring>

namespace FerrowTest {

using Tavro::DSI::DSIMetadataSource;
using Tavro::DSI::DSIMetadataTableID;
using Tavro::Support::AutoPtr;
using Tavro::Support::SharedPtr;
using Tavro::Support::tavro_wstring;

std::shared_ptr<MemoryCatalog> MemoryCatalog::Sample()
{
    auto catalog = std::make_shared<MemoryCatalog>();
    catalog->m_types = {{L"BIGINT", SQL_BIGINT},
                        {L"BOOLEAN", SQL_BIT},
                        {L"DATE", SQL_TYPE_DATE},
                        {L"DECIMAL", SQL_DECIMAL},
                        {L"DOUBLE", SQL_DOUBLE},
                        {L"INT", SQL_INTEGER},
                        {L"INTEGER", SQL_INTEGER},
                        {L"SMALLINT", SQL_SMALLINT},
                        {L"STRING", SQL_WVARCHAR},
                        {L"VARCHAR", SQL_VARCHAR},
                        {L"TIMESTAMP", SQL_TYPE_TIMESTAMP},
                        {L"BINARY", SQL_BINARY},
                        {L"INTERVAL DAY TO SECOND", SQL_INTERVAL_DAY_TO_SECOND},
                        {L"INTERVAL DAY TO HOUR", SQL_INTERVAL_DAY_TO_HOUR}};
    catalog->m_tables = {
        {L"SPARK", L"default", L"people", {L"id", L"name"}, {{L"1", L"Ada"}, {L"2", L"Grace"}}},
        {L"SPARK", L"default", L"orders", {L"id", L"person_id", L"item"}, {{L"10", L"1", L"book"}}},
    };
    return catalog;
}

MemoryTable::MemoryTable(Tavro::DSI::IConnection& in_connection, const MemoryTableData& in_data)
    : m_data(in_data), m_columns(new Tavro::DSI::DSIResultSetColumns()), m_position(0), m_isStarted(false)
{
    auto* columns = static_cast<Tavro::DSI::DSIResultSetColumns*>(m_columns.Get());
    for (const std::wstring& name : in_data.m_columns)
    {
        AutoPtr<Tavro::DSI::DSIColumnMetadata> metadata(new Tavro::DSI::DSIColumnMetadata());
        metadata->m_catalogName = tavro_wstring(in_data.m_catalog);
        metadata->m_schemaName = tavro_wstring(in_data.m_schema);
        metadata->m_tableName = tavro_wstring(in_data.m_name);
        metadata->m_name = tavro_wstring(name);
        metadata->m_label = tavro_wstring(name);
        columns->AddColumn(AutoPtr<Tavro::DSI::IColumn>(new Tavro::DSI::DSIResultSetColumn(
            in_connection.GetSqlTypeMetadataFactory()->CreateNewSqlTypeMetadata(SQL_WVARCHAR), std::move(metadata))));
    }
}

MemoryTable::~MemoryTable() = default;

void MemoryTable::DoCloseCursor()
{
    m_isStarted = false;
}

void MemoryTable::MoveToBeforeFirstRow()
{
    m_isStarted = false;
}

bool MemoryTable::MoveToNextRow()
{
    if (!m_isStarted)
    {
        m_isStarted = true;
        m_position = 0;
    }
    else if (m_position < m_data.m_rows.size())
    {
        ++m_position;
    }
    return m_position < m_data.m_rows.size();
}

bool MemoryTable::RetrieveData(uint16_t in_column, Tavro::Support::SqlData* io_data, int64_t in_offset,
                               int64_t in_maxSize)
{
    const tavro_wstring& cell = m_data.m_rows.at(m_position).at(in_column);
    if (cell.IsNull())
    {
        io_data->SetNull(true);
        return false;
    }
    return Tavro::DSI::DSITypeUtilities::OutputWVarCharStringData(cell, io_data, in_offset, in_maxSize);
}

bool MemoryTable::HasRowCount()
{
    return true;
}

uint64_t MemoryTable::GetRowCount()
{
    return m_data.m_rows.size();
}

Tavro::DSI::IColumns* MemoryTable::GetSelectColumns()
{
    return m_columns.Get();
}

void MemoryTable::GetCatalogName(tavro_wstring& out_name)
{
    out_name = tavro_wstring(m_data.m_catalog);
}

void MemoryTable::GetSchemaName(tavro_wstring& out_name)
{
    out_name = tavro_wstring(m_data.m_schema);
}

void MemoryTable::GetTableName(tavro_wstring& out_name)
{
    out_name = tavro_wstring(m_data.m_name);
}

uint32_t MemoryTable::GetBookmarkSize()
{
    return sizeof(m_position);
}

void MemoryTable::GetBookmark(unsigned char* out_bookmark)
{
    std::memcpy(out_bookmark, &m_position, sizeof(m_position));
}

bool MemoryTable::GotoBookmark(const unsigned char* in_bookmark)
{
    std::memcpy(&m_position, in_bookmark, sizeof(m_position));
    m_isStarted = true;
    return m_position < m_data.m_rows.size();
}

MemoryDataEngine::MemoryDataEngine(Tavro::DSI::IStatement* in_statement, std::shared_ptr<MemoryCatalog> in_catalog,
                                   bool in_setDefaults)
    : DSIExtSqlDataEngine(in_statement, in_setDefaults), m_catalog(std::move(in_catalog))
{
}

AutoPtr<DSIMetadataSource> MemoryDataEngine::MakeNewMetadataTable(DSIMetadataTableID in_tableId,
                                                                  Tavro::DSI::DSIMetadataRestrictions& in_restrictions,
                                                                  const tavro_wstring&, const tavro_wstring&, bool)
{
    ++m_catalogCalls[in_tableId];
    std::vector<SourceRow> rows;
    if (Tavro::DSI::DSI_TYPE_INFO_METADATA == in_tableId)
    {
        for (const MemoryCatalog::TypeRow& type : m_catalog->m_types)
        {
            rows.push_back({{Tavro::DSI::DSI_TYPE_NAME_COLUMN_TAG, type.m_name.c_str()},
                            {Tavro::DSI::DSI_DATA_TYPE_COLUMN_TAG, type.m_sqlType}});
        }
    }
    else if (Tavro::DSI::DSI_TABLE_METADATA == in_tableId)
    {
        for (const MemoryTableData& table : m_catalog->m_tables)
        {
            rows.push_back({{Tavro::DSI::DSI_CATALOG_NAME_COLUMN_TAG, table.m_catalog.c_str()},
                            {Tavro::DSI::DSI_SCHEMA_NAME_COLUMN_TAG, table.m_schema.c_str()},
                            {Tavro::DSI::DSI_TABLE_NAME_COLUMN_TAG, table.m_name.c_str()},
                            {Tavro::DSI::DSI_TABLE_TYPE_COLUMN_TAG, L"TABLE"}});
        }
    }
    else
    {
        return AutoPtr<DSIMetadataSource>();
    }
    return AutoPtr<DSIMetadataSource>(new RowsSource(in_restrictions, std::move(rows)));
}

SharedPtr<Tavro::SQLEngine::DSIExtResultSet> MemoryDataEngine::OpenTable(const tavro_wstring& in_catalog,
                                                                         const tavro_wstring& in_schema,
                                                                         const tavro_wstring& in_table,
                                                                         Tavro::SQLEngine::DSIExtTableOpenType)
{
    for (const MemoryTableData& table : m_catalog->m_tables)
    {
        if ((tavro_wstring(table.m_catalog) == in_catalog) && (tavro_wstring(table.m_schema) == in_schema) &&
            (tavro_wstring(table.m_name) == in_table))
        {
            return SharedPtr<Tavro::SQLEngine::DSIExtResultSet>(
                new MemoryTable(*m_statement->GetParentConnection(), table));
        }
    }
    return SharedPtr<Tavro::SQLEngine::DSIExtResultSet>();
}

int MemoryDataEngine::CatalogCalls(DSIMetadataTableID in_tableId) const
{
    const auto found = m_catalogCalls.find(in_tableId);
    return (m_catalogCalls.end() == found) ? 0 : found->second;
}

} // namespace FerrowTest
