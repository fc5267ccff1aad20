#pragma once

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/AERowLimit.h"
#include "SQLEngine/AETree/Relational/AEUnaryRelationalExpr.h"

namespace Tavro {
namespace SQLEngine {

// The first rows of an unordered operand: TOP n [PERCENT] or LIMIT skip, n.
// Its values are attached to it but are not children (walkers do not reach
// them; readers ask GetTopValueExpr and GetSkipValueExpr): its only child is
// the operand.
class AETop : public AEUnaryRelationalExpr
{
public:
    // TOP n [PERCENT]; the top value must not be null.
    AETop(Support::AutoPtr<AERelationalExpr> in_operand, Support::SharedPtr<AEValueExpr> in_topValue,
          bool in_isPercent);
    // LIMIT skip, n: the skip value first; neither value may be null.
    AETop(Support::AutoPtr<AERelationalExpr> in_operand, Support::SharedPtr<AEValueExpr> in_skipValue,
          Support::SharedPtr<AEValueExpr> in_topValue);
    // The copy owns copies of the values.
    AETop(const AETop& in_other);
    ~AETop() override;

    AE_DECLARE_NODE_OPERATIONS();
    AE_DOWNCAST_TO_SELF(AETop, GetAsTop)

    AEValueExpr* GetTopValueExpr() const { return m_limit.GetTopValueExpr(); }
    AEValueExpr* GetSkipValueExpr() const { return m_limit.GetSkipValueExpr(); }
    bool IsPercent() const { return m_limit.IsPercent(); }

    // Each stores the new value (attached to this node) and answers the
    // former one, whose parent link is left as it was; a null value raises the
    // invalid-argument error and changes nothing.
    Support::SharedPtr<AEValueExpr> ReplaceTopValueExpr(Support::SharedPtr<AEValueExpr> in_topValue);
    Support::SharedPtr<AEValueExpr> ReplaceSkipValueExpr(Support::SharedPtr<AEValueExpr> in_skipValue);

    // The operand's.
    uint16_t GetColumnCount() const override;
    DSI::IColumn* GetColumn(uint16_t in_index) const override;

private:
    AERowLimit m_limit;
};

} // namespace SQLEngine
} // namespace Tavro
