#pragma once

#include "SQLEngine/AETree/AEUnaryExprT.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"

namespace Tavro {
namespace SQLEngine {

using AEUnaryRelationalOperand = AEUnaryExprT<AERelationalExpr, AERelationalExpr>;

// The base of the relations over exactly one relational operand (child 0,
// owned): sorts, projections, selections, aggregations, DISTINCT and TOP.
// Subqueries, pivots and unpivots have one operand too but are named
// relations, not unary ones.
class AEUnaryRelationalExpr : public AEUnaryRelationalOperand
{
public:
    bool IsUnaryRelationalExpr() const override { return true; }
    AE_DOWNCAST_TO_SELF(AEUnaryRelationalExpr, GetAsUnaryRelationalExpr)

    // Passes the column number on to the operand unchanged, through
    // projections and aggregations too; without an operand raises
    // AEInvalidAetException.
    void SetDataNeeded(uint16_t in_column, bool in_isNeeded) override;

protected:
    // A null operand raises the invalid-argument error.
    explicit AEUnaryRelationalExpr(Support::AutoPtr<AERelationalExpr> in_operand)
        : AEUnaryRelationalOperand(std::move(in_operand))
    {
    }
    AEUnaryRelationalExpr(const AEUnaryRelationalExpr&) = default;

    // The operand; while it is taken out AEInvalidAetException.
    AERelationalExpr& PresentOperand() const;
};

} // namespace SQLEngine
} // namespace Tavro
