#include "SQLEngine/AETree/Relational/AERenamedColumn.h"

#include "DSI/ICollation.h"
#include "Support/IHasher.h"
#include "Support/Tavro.h"

namespace Tavro {
namespace SQLEngine {

using Support::tavro_wstring;

namespace {

Support::AutoPtr<DSI::DSIColumnMetadata> RenamedMetadata(DSI::IColumn* in_column, const tavro_wstring& in_name)
{
    TAVRO_ASSERT(in_column);
    DSI::DSIColumnMetadata* source = in_column->GetColumnMetadata();
    TAVRO_ASSERT(source);
    Support::AutoPtr<DSI::DSIColumnMetadata> copy = source->Clone();
    copy->m_name = in_name;
    copy->m_label = in_name;
    copy->m_unnamed = false;
    return copy;
}

} // namespace

AERenamedColumn::AERenamedColumn(DSI::IColumn* in_column, const tavro_wstring& in_name)
    : m_column(in_column), m_name(in_name), m_columnMetadata(RenamedMetadata(in_column, in_name))
{
}

AERenamedColumn::~AERenamedColumn() = default;

uint32_t AERenamedColumn::GetColumnSize() { return m_column->GetColumnSize(); }
DSI::DSISearchable AERenamedColumn::GetSearchable() { return m_column->GetSearchable(); }
void AERenamedColumn::GetLabel(tavro_wstring& out_label) { out_label = m_name; }
tavro_wstring AERenamedColumn::GetBaseName() { return m_column->GetBaseName(); }
void AERenamedColumn::GetName(tavro_wstring& out_name) { out_name = m_name; }
tavro_wstring AERenamedColumn::GetBaseTableName() { return m_column->GetBaseTableName(); }
void AERenamedColumn::GetTableName(tavro_wstring& out_tableName) { m_column->GetTableName(out_tableName); }
void AERenamedColumn::GetCatalogName(tavro_wstring& out_catalogName) { m_column->GetCatalogName(out_catalogName); }
void AERenamedColumn::GetSchemaName(tavro_wstring& out_schemaName) { m_column->GetSchemaName(out_schemaName); }
Support::SqlTypeMetadata* AERenamedColumn::GetMetadata() { return m_column->GetMetadata(); }
DSI::DSIColumnMetadata* AERenamedColumn::GetColumnMetadata() { return m_columnMetadata.Get(); }
DSI::DSIColumnUpdatable AERenamedColumn::GetUpdatable() { return m_column->GetUpdatable(); }
void AERenamedColumn::LogColumn(Support::ILogger* in_log) { m_column->LogColumn(in_log); }
bool AERenamedColumn::IsAutoUnique() { return m_column->IsAutoUnique(); }
bool AERenamedColumn::IsCaseSensitive() { return m_column->IsCaseSensitive(); }
DSI::DSINullable AERenamedColumn::IsNullable() { return m_column->IsNullable(); }
bool AERenamedColumn::IsUnnamed() { return false; }
bool AERenamedColumn::IsSortable() { return m_column->IsSortable(); }
DSI::DSICollatingCoercibility AERenamedColumn::GetCollatingCoercibility()
{
    return m_column->GetCollatingCoercibility();
}
Support::SharedPtr<DSI::ICollation> AERenamedColumn::GetCollation() { return m_column->GetCollation(); }
Support::AutoPtr<Support::IHasher> AERenamedColumn::CreateHasher(uint32_t in_seed)
{
    return m_column->CreateHasher(in_seed);
}

} // namespace SQLEngine
} // namespace Tavro
