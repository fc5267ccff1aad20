#pragma once

#include "SQLEngine/AETree/AEBinaryExprT.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"

namespace Tavro {
namespace SQLEngine {

using AEBinaryRelationalOperands = AEBinaryExprT<AERelationalExpr, AERelationalExpr, AERelationalExpr>;

// The base of the relations over two relational operands (children 0 and 1,
// owned): joins and set operations. For the joins it also holds their column
// rule: the left operand's columns, then the right's.
class AEBinaryRelationalExpr : public AEBinaryRelationalOperands
{
public:
    bool IsBinaryRelationalExpr() const override { return true; }
    AE_DOWNCAST_TO_SELF(AEBinaryRelationalExpr, GetAsBinaryRelationalExpr)

protected:
    // Both operands must be present, else the invalid-argument error.
    AEBinaryRelationalExpr(Support::AutoPtr<AERelationalExpr> in_left, Support::AutoPtr<AERelationalExpr> in_right)
        : AEBinaryRelationalOperands(std::move(in_left), std::move(in_right))
    {
    }
    AEBinaryRelationalExpr(const AEBinaryRelationalExpr&) = default;

    // While an operand is taken out, AEInvalidAetException.
    AERelationalExpr& PresentLeft() const;
    AERelationalExpr& PresentRight() const;

    // The sum of both counts; more than 65,535 columns raise
    // SE_ERR_MAX_COLUMNS_IN_SELECT_EXCEEDED.
    uint16_t JoinedColumnCount() const;
    // Column i of the left, then of the right; an index beyond both raises
    // the invalid-argument error.
    DSI::IColumn* JoinedColumn(uint16_t in_index) const;
    void JoinedSetDataNeeded(uint16_t in_column, bool in_isNeeded);
    // Both operands are asked (the right into a scratch record); a name both
    // resolve is ambiguous and raises SE_ERR_NON_UNIQUE_COL_REF with the name.
    bool JoinedFindQColumn(const AEQColumnName& in_name, bool in_isIdentifierCaseSensitive,
                           bool in_isQuotedCaseSensitive, AEColumnInfo& out_info);
};

} // namespace SQLEngine
} // namespace Tavro
