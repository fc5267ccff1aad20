#pragma once

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/Relational/AEBinaryRelationalExpr.h"

namespace Tavro {
namespace SQLEngine {

// The Cartesian product of its operands (a FROM list, CROSS JOIN).
class AECrossJoin : public AEBinaryRelationalExpr
{
public:
    // Both operands must be present, else the invalid-argument error.
    AECrossJoin(Support::AutoPtr<AERelationalExpr> in_left, Support::AutoPtr<AERelationalExpr> in_right);
    AECrossJoin(const AECrossJoin&) = default;

    AE_DECLARE_NODE_OPERATIONS();
    AE_DOWNCAST_TO_SELF(AECrossJoin, GetAsCrossJoin)

    // The left operand's columns, then the right's; a detached operand
    // raises AEInvalidAetException.
    uint16_t GetColumnCount() const override;
    DSI::IColumn* GetColumn(uint16_t in_index) const override;
    void SetDataNeeded(uint16_t in_column, bool in_isNeeded) override;
    bool FindQColumn(const AEQColumnName& in_name, bool in_isIdentifierCaseSensitive, bool in_isQuotedCaseSensitive,
                     AEColumnInfo& out_info) override;
    // The right operand is read again for every left row.
    void EvaluateUseCaching() override;
};

} // namespace SQLEngine
} // namespace Tavro
