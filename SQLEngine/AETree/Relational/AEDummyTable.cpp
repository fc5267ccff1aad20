/*
 * A named relation whose catalog, schema and table names are all empty, so a table-qualified
 * column name cannot match it.
 */
#include "SQLEngine/AETree/Relational/AEDummyTable.h"

#include "Support/Tavro.h"

namespace Tavro {
namespace SQLEngine {

AEDummyTable::AEDummyTable() : m_indexes(false) {}

// The copy starts its own m_indexes instead of taking over that of in_other.
AEDummyTable::AEDummyTable(const AEDummyTable& in_other)
    : AETerminalExprT<AENamedRelationalExpr>(in_other), m_indexes(false)
{
}

AE_DEFINE_NODE_OPERATIONS(AEDummyTable, AE_NT_RX_DUMMYTABLE, VisitDummyTable)

void AEDummyTable::GetCatalogName(Support::tavro_wstring& out_name) const
{
    out_name.Clear();
}

void AEDummyTable::GetSchemaName(Support::tavro_wstring& out_name) const
{
    out_name.Clear();
}

void AEDummyTable::GetTableName(Support::tavro_wstring& out_name) const
{
    out_name.Clear();
}

// Asking for a column here ends the process, so callers must not do so.
DSI::IColumn* AEDummyTable::GetBaseColumn(uint16_t) const
{
    Support::tavro_abort(__func__, __FILE__, __LINE__, "Should never be called");
}

// The node type alone decides, as one dummy table has nothing to tell it from another.
bool AEDummyTable::IsEqual(const AENode* in_another) const
{
    TAVRO_ASSERT(in_another);
    return AE_NT_RX_DUMMYTABLE == in_another->GetNodeType();
}

} // namespace SQLEngine
} // namespace Tavro
