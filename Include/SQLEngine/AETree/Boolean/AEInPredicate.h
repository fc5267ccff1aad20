#pragma once

#include "SQLEngine/AETree/AEBinaryExprT.h"
#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/Boolean/AEBooleanExpr.h"
#include "SQLEngine/AETree/Value/AEValueList.h"

namespace Tavro {
namespace SQLEngine {

class DSIExtDataEngineContext;

using AEInPredicateOperands = AEBinaryExprT<AEBooleanExpr, AEValueList, AENode>;

// row value IN (value, ...) or row value IN (subquery): the tested row value
// (child 0) and either a value list with one value per IN-list element or a
// subquery node over the query (child 1), both owned. The compared type is
// set when the node is made and again when a marker is retyped, from the
// left list's first value and every element of the right side.
class AEInPredicate : public AEInPredicateOperands
{
public:
    // The context is not owned, must not be null and must outlive the node.
    // A right side that is neither a value list nor a subquery raises
    // AEInvalidAetException; an empty left list, a binary operand or a pair
    // without a comparison type raise their errors; the operands are deleted
    // on any failure.
    AEInPredicate(DSIExtDataEngineContext* in_context, Support::AutoPtr<AEValueList> in_left,
                  Support::AutoPtr<AENode> in_right);
    AEInPredicate(const AEInPredicate&) = default;

    AE_DECLARE_NODE_OPERATIONS();
    AE_DOWNCAST_TO_SELF(AEInPredicate, GetAsInPredicate)
    bool IsPredicate() const override { return true; }

    // A marker's type may change at execution, to the type the application
    // bound: the compared type follows it rather than cut the value.
    using AEInPredicateOperands::UpdateMetadata;
    void UpdateMetadata(DSIExtDataEngineContext& in_context) override;

    DSIExtDataEngineContext* GetDataEngineContext() const { return m_context; }

private:
    void InitializeMetadata();

    DSIExtDataEngineContext* m_context;
};

} // namespace SQLEngine
} // namespace Tavro
