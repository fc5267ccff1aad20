#pragma once

#include "SQLEngine/AETree/AEBinaryExprT.h"
#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/Boolean/AEBooleanExpr.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/SEFunctionNames.h"
#include "SQLEngine/SEQuantifierType.h"

namespace Tavro {
namespace SQLEngine {

class DSIExtDataEngineContext;

using AEQuantifiedComparisonOperands = AEBinaryExprT<AEBooleanExpr, AEValueList, AERelationalExpr>;

// left op ALL (subquery) or left op ANY (subquery): a row value (child 0)
// against the rows of a subquery (child 1, a subquery node over the query),
// both owned. The compared type is set when the node is made and again when a
// marker is retyped, from the left list's first value and the query's columns.
class AEQuantifiedComparison : public AEQuantifiedComparisonOperands
{
public:
    // The context is not owned, must not be null and must outlive the node.
    // A query without columns raises AEInvalidAetException; type errors
    // raise as for comparisons; the operands are deleted on any failure.
    AEQuantifiedComparison(DSIExtDataEngineContext* in_context, SEComparisonType in_operator,
                           SEQuantifierType in_quantifier, Support::AutoPtr<AEValueList> in_left,
                           Support::AutoPtr<AERelationalExpr> in_right);
    AEQuantifiedComparison(const AEQuantifiedComparison&) = default;

    AE_DECLARE_NODE_OPERATIONS();
    AE_DOWNCAST_TO_SELF(AEQuantifiedComparison, GetAsQuantifiedComparison)
    bool IsPredicate() const override { return true; }

    SEComparisonType GetComparisonOp() const { return m_operator; }
    SEQuantifierType GetQuantifierType() const { return m_quantifier; }
    DSIExtDataEngineContext* GetDataEngineContext() const { return m_context; }

    // Another quantified comparison with the same operator and quantifier;
    // there is no mirrored form.
    bool IsEqual(const AENode* in_another) const override;

    // A marker's type may change at execution, to the type the application
    // bound: the compared type follows it rather than cut the value.
    using AEQuantifiedComparisonOperands::UpdateMetadata;
    void UpdateMetadata(DSIExtDataEngineContext& in_context) override;

private:
    void InitializeMetadata();

    DSIExtDataEngineContext* m_context;
    SEComparisonType m_operator;
    SEQuantifierType m_quantifier;
};

} // namespace SQLEngine
} // namespace Tavro
