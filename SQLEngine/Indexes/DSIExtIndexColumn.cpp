/*
 * Presents a table column as a column of an index by pairing it with a sort order. Each metadata
 * request, from size and names to collation and hashing, goes unchanged to the wrapped column, so
 * an index column answers just as its table column does. The sort order is stored at construction
 * and plays no part in these answers.
 */
#include "SQLEngine/DSIExtIndexColumn.h"

#include "DSI/ICollation.h"
#include "Support/IHasher.h"
#include "Support/Tavro.h"

namespace Tavro {
namespace SQLEngine {

DSIExtIndexColumn::DSIExtIndexColumn(DSI::IColumn* in_column, ColumnSortOrder in_order)
    : m_column(in_column), m_sortOrder(in_order)
{
    // The methods below dereference the column without a check of their own, so callers must pass
    // a non-null one.
    TAVRO_ASSERT(in_column);
}

DSIExtIndexColumn::~DSIExtIndexColumn() = default;

uint32_t DSIExtIndexColumn::GetColumnSize()
{
    return m_column->GetColumnSize();
}

DSI::DSISearchable DSIExtIndexColumn::GetSearchable()
{
    return m_column->GetSearchable();
}

void DSIExtIndexColumn::GetLabel(Support::tavro_wstring& out_label)
{
    m_column->GetLabel(out_label);
}

void DSIExtIndexColumn::GetName(Support::tavro_wstring& out_name)
{
    m_column->GetName(out_name);
}

void DSIExtIndexColumn::GetTableName(Support::tavro_wstring& out_tableName)
{
    m_column->GetTableName(out_tableName);
}

void DSIExtIndexColumn::GetCatalogName(Support::tavro_wstring& out_catalogName)
{
    m_column->GetCatalogName(out_catalogName);
}

void DSIExtIndexColumn::GetSchemaName(Support::tavro_wstring& out_schemaName)
{
    m_column->GetSchemaName(out_schemaName);
}

// Passes on the very pointer the wrapped column returns. No copy is made here, so a change made
// through it is not private to the index column.
Support::SqlTypeMetadata* DSIExtIndexColumn::GetMetadata()
{
    return m_column->GetMetadata();
}

DSI::DSIColumnMetadata* DSIExtIndexColumn::GetColumnMetadata()
{
    return m_column->GetColumnMetadata();
}

DSI::DSIColumnUpdatable DSIExtIndexColumn::GetUpdatable()
{
    return m_column->GetUpdatable();
}

void DSIExtIndexColumn::LogColumn(Support::ILogger* in_log)
{
    TAVRO_ASSERT(in_log);
    m_column->LogColumn(in_log);
}

bool DSIExtIndexColumn::IsAutoUnique()
{
    return m_column->IsAutoUnique();
}

bool DSIExtIndexColumn::IsCaseSensitive()
{
    return m_column->IsCaseSensitive();
}

DSI::DSINullable DSIExtIndexColumn::IsNullable()
{
    return m_column->IsNullable();
}

bool DSIExtIndexColumn::IsUnnamed()
{
    return m_column->IsUnnamed();
}

bool DSIExtIndexColumn::IsSortable()
{
    return m_column->IsSortable();
}

DSI::DSICollatingCoercibility DSIExtIndexColumn::GetCollatingCoercibility()
{
    return m_column->GetCollatingCoercibility();
}

Support::SharedPtr<DSI::ICollation> DSIExtIndexColumn::GetCollation()
{
    return m_column->GetCollation();
}

// The seed goes through as given, so for one seed the index column asks for the same hasher as the
// table column would.
Support::AutoPtr<Support::IHasher> DSIExtIndexColumn::CreateHasher(uint32_t in_seed)
{
    return m_column->CreateHasher(in_seed);
}

} // namespace SQLEngine
} // namespace Tavro
