#pragma once

#include "SQLEngine/AETree/AEBinaryExprT.h"
#include "SQLEngine/AETree/AESqlTypesLookupTable.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"

namespace Tavro {
namespace SQLEngine {

class ICoercionHandler;

// A value over two shared value operands, left (child 0) and right (child 1).
using AEBinaryValueOperands = AEBinaryExprT<AEValueExpr, AEValueExpr, AEValueExpr, Support::SharedPtr<AEValueExpr>,
                                            Support::SharedPtr<AEValueExpr>>;

// The base of the arithmetic nodes: derives the result's type and column
// metadata from the operands, asking the driver's coercion handler first and
// the engine's result-type table of the node's lookup code second.
class AEBinaryValueExpr : public AEBinaryValueOperands
{
public:
    bool IsBinaryValueExpr() const override { return true; }
    AE_VALUE_DOWNCAST_TO_SELF(AEBinaryValueExpr, GetAsBinaryValueExpr)

    ICoercionHandler* GetCoercionHandler() const { return m_coercionHandler; }
    // Whether both operands are converted to types derived from the result
    // type before the operation; cleared for date-time arithmetic and for
    // products and quotients of an interval and a number.
    bool IsConvertOperands() const { return m_convertOperands; }

protected:
    // The handler is not owned and must not be null; both operands are
    // required and attached to the node.
    AEBinaryValueExpr(ICoercionHandler* in_coercionHandler, Support::SharedPtr<AEValueExpr> in_left,
                      Support::SharedPtr<AEValueExpr> in_right);
    // A deep copy with the same handler and operand-conversion flag.
    AEBinaryValueExpr(const AEBinaryValueExpr&) = default;

    // Computes the type and column metadata from the operands; a NULL operand
    // makes the node the NULL value with the other operand's metadata.
    void InitializeMetadata(AELookupTableCode in_code);
    // Recomputes them only when the table's result type has changed.
    void DoUpdateMetadata(AELookupTableCode in_code);
    // A numeric literal beside a number of another type takes the result's
    // type: the data source's when it chose one (in_driverType), else the
    // other operand's exact type or the engine's table entry.
    void UpdateLiteralMetadata(AELookupTableCode in_code, const Support::SqlTypeMetadata* in_driverType);

    // The equivalence of commutative operators: the operands of another node
    // of the same kind, in either order.
    bool IsEquivalentInEitherOrder(const AENode* in_another) const;

private:
    void ComputeTableMetadata(AELookupTableCode in_code, const Support::SqlTypeMetadata& in_left,
                              const Support::SqlTypeMetadata& in_right);
    void KeepUnboundedLength();

    ICoercionHandler* m_coercionHandler;
    bool m_convertOperands;
};

// The coercion handler's type and column-metadata operations of an arithmetic
// lookup code (plus, minus, divide, multiply); another code raises the
// invalid-argument error. The type is the handler's, owned by the caller, or
// null when the handler leaves the choice to the engine.
Support::AutoPtr<Support::SqlTypeMetadata> DSIICoerceType(ICoercionHandler* in_handler,
                                                          const Support::SqlTypeMetadata& in_left,
                                                          const Support::SqlTypeMetadata& in_right,
                                                          uint32_t in_leftSize,
                                                          uint32_t in_rightSize, AELookupTableCode in_code);
void DSIICoerceColumnMetadata(ICoercionHandler* in_handler, const DSI::DSIColumnMetadata& in_left,
                              const DSI::DSIColumnMetadata& in_right, DSI::DSIColumnMetadata& io_result,
                              AELookupTableCode in_code);

} // namespace SQLEngine
} // namespace Tavro
