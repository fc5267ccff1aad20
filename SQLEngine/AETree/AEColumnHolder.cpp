#include "SQLEngine/AETree/AEColumnHolder.h"

#include "DSI/ICollation.h"
#include "Support/IHasher.h"
#include "Support/Tavro.h"

namespace Tavro {
namespace SQLEngine {

using Support::tavro_wstring;

AEColumnHolder::AEColumnHolder(DSI::IColumn* in_column) : m_column(in_column)
{
    TAVRO_ASSERT(in_column);
}

AEColumnHolder::~AEColumnHolder() = default;

void AEColumnHolder::Reset(DSI::IColumn* in_column)
{
    TAVRO_ASSERT(in_column);
    m_column = in_column;
}

uint32_t AEColumnHolder::GetColumnSize()
{
    return m_column->GetColumnSize();
}

DSI::DSISearchable AEColumnHolder::GetSearchable()
{
    return m_column->GetSearchable();
}

void AEColumnHolder::GetLabel(tavro_wstring& out_label)
{
    m_column->GetLabel(out_label);
}

tavro_wstring AEColumnHolder::GetBaseName()
{
    return m_column->GetBaseName();
}

void AEColumnHolder::GetName(tavro_wstring& out_name)
{
    m_column->GetName(out_name);
}

const tavro_wstring* AEColumnHolder::PeekName()
{
    return m_column->PeekName();
}

tavro_wstring AEColumnHolder::GetBaseTableName()
{
    return m_column->GetBaseTableName();
}

void AEColumnHolder::GetTableName(tavro_wstring& out_tableName)
{
    m_column->GetTableName(out_tableName);
}

void AEColumnHolder::GetCatalogName(tavro_wstring& out_catalogName)
{
    m_column->GetCatalogName(out_catalogName);
}

void AEColumnHolder::GetSchemaName(tavro_wstring& out_schemaName)
{
    m_column->GetSchemaName(out_schemaName);
}

Support::SqlTypeMetadata* AEColumnHolder::GetMetadata()
{
    return m_column->GetMetadata();
}

DSI::DSIColumnMetadata* AEColumnHolder::GetColumnMetadata()
{
    return m_column->GetColumnMetadata();
}

DSI::DSIColumnUpdatable AEColumnHolder::GetUpdatable()
{
    return m_column->GetUpdatable();
}

void AEColumnHolder::LogColumn(Support::ILogger* in_log)
{
    m_column->LogColumn(in_log);
}

bool AEColumnHolder::IsAutoUnique()
{
    return m_column->IsAutoUnique();
}

bool AEColumnHolder::IsCaseSensitive()
{
    return m_column->IsCaseSensitive();
}

DSI::DSINullable AEColumnHolder::IsNullable()
{
    return m_column->IsNullable();
}

bool AEColumnHolder::IsUnnamed()
{
    return m_column->IsUnnamed();
}

bool AEColumnHolder::IsSortable()
{
    return m_column->IsSortable();
}

DSI::DSICollatingCoercibility AEColumnHolder::GetCollatingCoercibility()
{
    return m_column->GetCollatingCoercibility();
}

Support::SharedPtr<DSI::ICollation> AEColumnHolder::GetCollation()
{
    return m_column->GetCollation();
}

Support::AutoPtr<Support::IHasher> AEColumnHolder::CreateHasher(uint32_t in_seed)
{
    return m_column->CreateHasher(in_seed);
}

} // namespace SQLEngine
} // namespace Tavro
