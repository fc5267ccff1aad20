#pragma once

#include "SQLEngine/AETree/AEBinaryExprT.h"
#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/Boolean/AEBooleanExpr.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/SEFunctionNames.h"

namespace Tavro {
namespace SQLEngine {

class DSIExtDataEngineContext;

using AEComparisonOperands = AEBinaryExprT<AEBooleanExpr, AEValueList, AEValueList>;

// left op right over two row values (child 0 and child 1, owned). The type
// both sides are compared in, and its column attributes, are set when the
// node is made and again when a marker is retyped, from the first value of
// each list: the driver's coercion handler is asked first, the engine's
// comparison rules second.
class AEComparison : public AEComparisonOperands
{
public:
    // The context is not owned, must not be null and must outlive the node.
    // A null or empty list, a binary operand or a pair without a comparison
    // type raises, and the lists are deleted.
    AEComparison(DSIExtDataEngineContext* in_context, SEComparisonType in_operator,
                 Support::AutoPtr<AEValueList> in_left, Support::AutoPtr<AEValueList> in_right);
    // Keeps the context and operator and copies the metadata.
    AEComparison(const AEComparison&) = default;

    AE_DECLARE_NODE_OPERATIONS();
    AE_DOWNCAST_TO_SELF(AEComparison, GetAsComparison)
    bool IsPredicate() const override { return true; }

    // A marker's type may change at execution, to the type the application
    // bound: the compared type follows it rather than cut the value.
    using AEComparisonOperands::UpdateMetadata;
    void UpdateMetadata(DSIExtDataEngineContext& in_context) override;

    SEComparisonType GetComparisonOp() const { return m_operator; }
    DSIExtDataEngineContext* GetDataEngineContext() const { return m_context; }

    // Turns the operator into its negation in place (= into <>, > into <=);
    // operands and metadata stay.
    void Negate();

    // The same comparison, or the mirrored one with the operands exchanged:
    // a = b matches b = a and a > b matches b < a, but a > b never b > a.
    bool IsEquivalent(const AENode* in_another) const override;

private:
    void InitializeMetadata();

    DSIExtDataEngineContext* m_context;
    SEComparisonType m_operator;
};

} // namespace SQLEngine
} // namespace Tavro
