#pragma once

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/AETerminalExprT.h"
#include "SQLEngine/AETree/Value/AEUnaryValueExpr.h"
#include "SQLEngine/SEFunctionNames.h"

namespace Tavro {
namespace SQLEngine {

class ICoercionHandler;
// ALL or DISTINCT; defined with the data engine.
enum SESetQuantifier : int32_t;

// One of the engine's aggregates (AVG, COUNT, MAX, MIN, the statistical ones,
// SUM) over one operand (child 0), with ALL or DISTINCT. Its result type and
// column metadata are computed once, when it is made, and never again.
class AEAggrFunction : public AEUnaryValueExpr
{
public:
    // Checks the operand's type (as Validate does), then types the result, asking the
    // coercion handler (not owned, may be null) first. An operand type the
    // aggregate does not take raises SE_ERR_INVALID_OPERAND_TYPE_FOR_SET_FN
    // with the type's name and the aggregate's; COUNT(*) (no name) raises the
    // invalid-argument error, a missing operand the invalid-operation error.
    AEAggrFunction(SEAggrFunctionID in_functionId, SESetQuantifier in_setQuantifier,
                   Support::SharedPtr<AEValueExpr> in_operand, ICoercionHandler* in_coercionHandler);
    // A copy keeps the computed types; nothing is checked or typed again.
    AEAggrFunction(const AEAggrFunction&) = default;

    AE_DECLARE_NODE_OPERATIONS();
    AE_VALUE_DOWNCAST_TO_SELF(AEAggrFunction, GetAsAggrFunction)

    // Refuses an operand type the aggregate does not take, then validates
    // the operand's subtree.
    void Validate() override;
    // The same aggregate with the same quantifier; the operands are the tree
    // walk's to compare.
    bool IsEqual(const AENode* in_another) const override;

    // The result's own type and column metadata, not the operand's.
    uint32_t GetColumnSize() override;
    Support::SqlTypeMetadata* GetMetadata() override;
    DSI::DSIColumnMetadata* GetColumnMetadata() override;

    SEAggrFunctionID GetFunctionID() const { return m_functionID; }
    SESetQuantifier GetSetQuantifier() const { return m_setQuantifier; }

private:
    // Validate's own check, which the constructor runs without the subtree's.
    void CheckOperandType() const;
    void InitializeMetadata();

    SEAggrFunctionID m_functionID;
    Support::tavro_wstring m_functionStr;
    SESetQuantifier m_setQuantifier;
    ICoercionHandler* m_coercionHandler;
};

// COUNT(*): no operand, a signed BIGINT (COUNT of an expression is unsigned).
// Any two are equal.
class AECountStarAggrFunction : public AETerminalExprT<AEValueExpr>
{
public:
    AECountStarAggrFunction();
    AECountStarAggrFunction(const AECountStarAggrFunction&) = default;

    AE_DECLARE_NODE_OPERATIONS();
    AE_VALUE_DOWNCAST_TO_SELF(AECountStarAggrFunction, GetAsCountStarAggrFunction)
};

// "ALL" or "DISTINCT"; another value raises the logic error naming the
// source path given.
const Support::tavro_wstring& AESetQuantifierText(SESetQuantifier in_setQuantifier, const char* in_sourcePath);

} // namespace SQLEngine
} // namespace Tavro
