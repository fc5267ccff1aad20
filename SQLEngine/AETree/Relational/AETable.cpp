#include "SQLEngine/AETree/Relational/AETable.h"

#include "SQLEngine/AEBuilder/AEInvalidAetException.h"
#include "SQLEngine/AETree/AEColumnHolder.h"
#include "SQLEngine/AETree/Value/AEColumnForwarding.h"
#include "Support/Tavro.h"

namespace Tavro {
namespace SQLEngine {

using Support::SharedPtr;
using Support::tavro_wstring;

namespace {

const char* const SOURCE_PATH = "AETree/Relational/AETable";

struct DriverNames
{
    tavro_wstring m_catalog;
    tavro_wstring m_schema;
    tavro_wstring m_table;
};

DriverNames NamesOf(DSIExtResultSet& in_table)
{
    DriverNames names;
    in_table.GetCatalogName(names.m_catalog);
    in_table.GetSchemaName(names.m_schema);
    in_table.GetTableName(names.m_table);
    return names;
}

} // namespace

AETable::AETable(SharedPtr<DSIExtResultSet> in_table) : AETable(std::move(in_table), nullptr, SESortInfo()) {}

AETable::AETable(SharedPtr<DSIExtResultSet> in_table, AENamedRelationalExpr* in_replaced, SESortInfo in_sortInfo)
    : m_table(std::move(in_table)), m_dmlKind(AE_TABLE_PLAIN), m_sortInfo(std::move(in_sortInfo))
{
    InitializeColumns();
    if (nullptr != in_replaced)
    {
        OverrideCorrelationSpec(in_replaced);
    }
}

AETable::AETable(const AETable& in_other)
    : AETerminalExprT<AENamedRelationalExpr>(in_other),
      m_table(in_other.m_table),
      m_updatedColumns(in_other.m_updatedColumns),
      m_dmlKind(in_other.m_dmlKind),
      m_sortInfo(in_other.m_sortInfo)
{
    InitializeColumns();
}

AETable::~AETable() = default;

AE_DEFINE_NODE_OPERATIONS_BUT_LOG(AETable, AE_NT_RX_TABLE, VisitTable)

void AETable::InitializeColumns()
{
    if (m_table.IsNull())
    {
        SETHROW_INVALID_ARG_IN(SOURCE_PATH);
    }
    DSI::IColumns* columns = m_table->GetSelectColumns();
    if (nullptr == columns)
    {
        AETHROW_INVALID_AET();
    }
    const uint16_t count = columns->GetColumnCount();
    // All the holders in one block, reserved in full so that none moves: a
    // wide table costs one allocation, not one per column.
    m_columns.clear();
    m_columns.reserve(count);
    for (uint16_t index = 0; index < count; ++index)
    {
        m_columns.emplace_back(columns->GetColumn(index));
    }
}

void AETable::SetTable(SharedPtr<DSIExtResultSet> in_table)
{
    if (in_table.IsNull())
    {
        SETHROW_INVALID_ARG_IN(SOURCE_PATH);
    }
    DSI::IColumns* columns = in_table->GetSelectColumns();
    TAVRO_ASSERT(columns);
    if (!m_table.IsNull() && (columns->GetColumnCount() != GetColumnCount()))
    {
        SETHROW_INVALID_ARG_IN(SOURCE_PATH);
    }
    m_table = std::move(in_table);
    const uint16_t count = GetColumnCount();
    for (uint16_t index = 0; index < count; ++index)
    {
        m_columns[index].Reset(columns->GetColumn(index));
    }
}

tavro_wstring AETable::GetLogString() const
{
    tavro_wstring catalog;
    tavro_wstring schema;
    tavro_wstring table;
    GetCatalogName(catalog);
    GetSchemaName(schema);
    GetTableName(table);
    TAVRO_ASSERT(!table.IsEmpty());
    return tavro_wstring("AETable: ") + Impl::JoinQualifier(catalog, schema, tavro_wstring(), false) + table;
}

uint16_t AETable::GetColumnCount() const
{
    // At most the 16-bit count of the result set's columns.
    return static_cast<uint16_t>(m_columns.size());
}

DSI::IColumn* AETable::GetBaseColumn(uint16_t in_index) const
{
    if (in_index >= m_columns.size())
    {
        SETHROW_INVALID_ARG_IN(SOURCE_PATH);
    }
    return const_cast<AEColumnHolder*>(&m_columns[in_index]);
}

void AETable::GetCatalogName(tavro_wstring& out_name) const
{
    if (GetCorName().IsEmpty())
    {
        m_table->GetCatalogName(out_name);
        return;
    }
    out_name.Clear();
}

void AETable::GetSchemaName(tavro_wstring& out_name) const
{
    if (GetCorName().IsEmpty())
    {
        m_table->GetSchemaName(out_name);
        return;
    }
    out_name.Clear();
}

void AETable::GetTableName(tavro_wstring& out_name) const
{
    if (GetCorName().IsEmpty())
    {
        m_table->GetTableName(out_name);
        return;
    }
    out_name = GetCorName();
}

const IIndexMetadataList& AETable::GetIndexes() const
{
    TAVRO_ASSERT(!m_table.IsNull());
    return m_table->GetIndexes();
}

void AETable::SetDataNeeded(uint16_t in_column, bool in_isNeeded)
{
    m_table->SetDataNeeded(in_column, in_isNeeded);
}

const AEColumnNameIndex* AETable::KeepColumnNames() const
{
    return HasRenamedColumns() ? nullptr : &m_table->GetSelectColumnNames();
}

const AEColumnNameIndex* AETable::FindKeptColumnNames() const
{
    return HasRenamedColumns() ? nullptr : m_table->FindSelectColumnNames();
}

bool AETable::AreColumnsKnownNamed() const
{
    return !HasRenamedColumns() && m_table->AreSelectColumnsKnownNamed();
}

bool AETable::IsEqual(const AENode* in_another) const
{
    return (nullptr != in_another) && (AE_NT_RX_TABLE == in_another->GetNodeType()) &&
           IsEqualComprehensive(*static_cast<const AETable*>(in_another));
}

bool AETable::IsEqualComprehensive(const AETable& in_other) const
{
    const DriverNames mine = NamesOf(*m_table);
    const DriverNames theirs = NamesOf(*in_other.m_table);
    return (mine.m_table == theirs.m_table) && (mine.m_schema == theirs.m_schema) &&
           (mine.m_catalog == theirs.m_catalog);
}

void AETable::SetUpdatedColumnIndexes(const std::set<uint16_t>& in_columns)
{
    if (!IsUpdate() && !IsUpsert())
    {
        SETHROW_INVALID_ARG_IN(SOURCE_PATH);
    }
    if (&in_columns != &m_updatedColumns)
    {
        m_updatedColumns = in_columns;
    }
}

} // namespace SQLEngine
} // namespace Tavro
