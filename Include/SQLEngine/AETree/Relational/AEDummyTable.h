#pragma once

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/AETerminalExprT.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"

namespace Tavro {
namespace SQLEngine {

// The relation under a query without FROM (SELECT 1+1): no columns, no
// names, no indexes; the projection above it computes the select list.
class AEDummyTable : public AETerminalExprT<AENamedRelationalExpr>
{
public:
    AEDummyTable();
    // The correlation name and a new empty index list.
    AEDummyTable(const AEDummyTable& in_other);

    AE_DECLARE_NODE_OPERATIONS();
    AE_DOWNCAST_TO_SELF(AEDummyTable, GetAsDummyTable)

    uint16_t GetColumnCount() const override { return 0; }
    void GetCatalogName(Support::tavro_wstring& out_name) const override;
    void GetSchemaName(Support::tavro_wstring& out_name) const override;
    void GetTableName(Support::tavro_wstring& out_name) const override;
    // Unreachable (there are no columns): ends the process.
    DSI::IColumn* GetBaseColumn(uint16_t in_index) const override;
    const IIndexMetadataList& GetIndexes() const override { return m_indexes; }
    void SetDataNeeded(uint16_t, bool) override {}
    // Every dummy table equals every other; the node must not be null.
    bool IsEqual(const AENode* in_another) const override;

private:
    DSIExtIndexMetadataList m_indexes;
};

} // namespace SQLEngine
} // namespace Tavro
