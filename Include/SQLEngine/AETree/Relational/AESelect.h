#pragma once

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/AEOperandHolders.h"
#include "SQLEngine/AETree/Boolean/AEBooleanExpr.h"
#include "SQLEngine/AETree/Relational/AEUnaryRelationalExpr.h"

#include <utility>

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

    // The condition's operations are inline: the optimizer moves filters in
    // and out of selects many times per statement.
    AEBooleanExpr* GetSelectCond() const { return m_condition.Get(); }
    // Without a condition raises the invalid-operation error.
    Support::AutoPtr<AEBooleanExpr> TakeSelectCond()
    {
        return AEOperandHolders::Take(m_condition, "TakeSelectCond", SELECT_SOURCE_PATH);
    }
    // A null condition raises the invalid-argument error, and a node that
    // still has one the invalid-operation error; neither changes the node.
    void SetSelectCond(Support::AutoPtr<AEBooleanExpr> in_condition)
    {
        AEOperandHolders::Set(m_condition, std::move(in_condition), this, "SetSelectCond", SELECT_SOURCE_PATH);
    }
    // Both in one step: puts the new condition in and answers the former one,
    // whose parent link is left as it was. Raises as the two do, before
    // anything changes.
    Support::AutoPtr<AEBooleanExpr> ReplaceSelectCond(Support::AutoPtr<AEBooleanExpr> in_condition)
    {
        return AEOperandHolders::Replace(m_condition, std::move(in_condition), this, "ReplaceSelectCond",
                                         SELECT_SOURCE_PATH);
    }

    // The operand's; without an operand AEInvalidAetException.
    uint16_t GetColumnCount() const override;
    DSI::IColumn* GetColumn(uint16_t in_index) const override;
    const IIndexMetadataList& GetIndexes() const override;

    size_t GetChildCount() const override { return 2; }
    AENode* GetChild(size_t in_index) override;
    const AENode* GetChild(size_t in_index) const override;

private:
    static constexpr const char* SELECT_SOURCE_PATH = "AETree/Relational/AESelect";

    Support::AutoPtr<AEBooleanExpr> m_condition;
};

} // namespace SQLEngine
} // namespace Tavro
