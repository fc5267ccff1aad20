#pragma once

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/Boolean/AEBooleanExpr.h"
#include "SQLEngine/AETree/Relational/AEUnaryRelationalExpr.h"

namespace Tavro {
namespace SQLEngine {

// The rows of the operand for which a condition holds: child 0 the operand,
// child 1 the condition (owned; absent only between TakeSelectCond and
// SetSelectCond). It has its operand's columns.
class AESelect : public AEUnaryRelationalExpr
{
public:
    // A null operand or condition raises the invalid-argument error.
    AESelect(Support::AutoPtr<AERelationalExpr> in_operand, Support::AutoPtr<AEBooleanExpr> in_condition);
    AESelect(const AESelect& in_other);

    AE_DECLARE_NODE_OPERATIONS();
    AE_DOWNCAST_TO_SELF(AESelect, GetAsSelect)

    AEBooleanExpr* GetSelectCond() const { return m_condition.Get(); }
    // Without a condition raises the invalid-operation error.
    Support::AutoPtr<AEBooleanExpr> TakeSelectCond();
    // A null condition raises the invalid-argument error, and a node that
    // still has one the invalid-operation error; neither changes the node.
    void SetSelectCond(Support::AutoPtr<AEBooleanExpr> in_condition);

    // The operand's; without an operand AEInvalidAetException.
    uint16_t GetColumnCount() const override;
    DSI::IColumn* GetColumn(uint16_t in_index) const override;
    const IIndexMetadataList& GetIndexes() const override;

    size_t GetChildCount() const override { return 2; }
    AENode* GetChild(size_t in_index) override;
    const AENode* GetChild(size_t in_index) const override;

private:
    Support::AutoPtr<AEBooleanExpr> m_condition;
};

} // namespace SQLEngine
} // namespace Tavro
