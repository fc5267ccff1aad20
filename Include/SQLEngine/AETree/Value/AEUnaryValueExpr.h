#pragma once

#include "SQLEngine/AETree/AEUnaryExprT.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"

namespace Tavro {
namespace SQLEngine {

// A value over one shared value operand (child 0), which describes the
// value's type: the type, column metadata, size, searchability, nullability,
// case sensitivity, uniqueness and collation are the operand's. The names,
// the label, updatability, naming and sorting stay the node's own.
class AEUnaryValueExpr : public AEUnaryExprT<AEValueExpr, AEValueExpr, Support::SharedPtr<AEValueExpr>>
{
    using Base = AEUnaryExprT<AEValueExpr, AEValueExpr, Support::SharedPtr<AEValueExpr>>;

public:
    bool IsUnaryValueExpr() const override { return true; }
    AE_VALUE_DOWNCAST_TO_SELF(AEUnaryValueExpr, GetAsUnaryValueExpr)

    // Each raises the invalid-operation error while there is no operand.
    DSI::DSISearchable GetSearchable() override;
    uint32_t GetColumnSize() override;
    bool IsAutoUnique() override;
    bool IsCaseSensitive() override;
    DSI::DSINullable IsNullable() override;
    DSI::DSICollatingCoercibility GetCollatingCoercibility() override;
    Support::SharedPtr<DSI::ICollation> GetCollation() override;
    Support::SqlTypeMetadata* GetMetadata() override;
    DSI::DSIColumnMetadata* GetColumnMetadata() override;

protected:
    // The operand must not be null; it is attached to the new node.
    explicit AEUnaryValueExpr(Support::SharedPtr<AEValueExpr> in_operand) : Base(std::move(in_operand)) {}
    // For a node that sets its operand itself.
    AEUnaryValueExpr() : Base(NoOperand()) {}
    AEUnaryValueExpr(const AEUnaryValueExpr&) = default;

private:
    AEValueExpr& Operand(const char* in_operation) const;
};

} // namespace SQLEngine
} // namespace Tavro
