#pragma once

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/Materializer/ETMaterializerOperations.h"

#include <set>

namespace Tavro {
namespace SQLEngine {

class AEBooleanExpr;
class ETMaterializer;

// Routes one condition to the materializer's operation for its kind and
// links the node to the result; in its second form it builds only the
// top-level conjuncts it is told to keep. Kinds that are not conditions
// reach DefaultVisit, which raises.
class ETBooleanExprMaterializer : public AENodeVisitor
{
public:
    // A null materializer raises the invalid-argument error.
    explicit ETBooleanExprMaterializer(ETMaterializer* in_materializer);
    ~ETBooleanExprMaterializer() override;

    // A null node raises the invalid-argument error.
    Support::AutoPtr<ETBooleanExpr> Materialize(AEBooleanExpr* in_node);
    // The conjuncts of the condition's top-level ANDs that are in the set,
    // as a right-deep AND in their order in the condition; TRUE when none
    // is. The ANDs themselves are not linked to any node.
    Support::AutoPtr<ETBooleanExpr> Materialize(AEBooleanExpr* in_node, const std::set<AEBooleanExpr*>& in_conjuncts);

#define ET_BOOLEAN_VISIT_BOOLEAN(Class, Visit) void Visit(Class* in_node) override;
#define ET_BOOLEAN_VISIT_VALUE(Class, Visit)
#define ET_BOOLEAN_VISIT_RELATIONAL(Class, Visit)
#define ET_BOOLEAN_VISIT_PROCEDURE(Class, Visit)
#define ET_BOOLEAN_VISIT_SET_CLAUSE(Class, Visit)
#define ET_BOOLEAN_VISIT(Kind, Class, Visit, Operation) ET_BOOLEAN_VISIT_##Kind(Class, Visit)
    ET_MATERIALIZER_OPERATIONS(ET_BOOLEAN_VISIT)
#undef ET_BOOLEAN_VISIT
#undef ET_BOOLEAN_VISIT_SET_CLAUSE
#undef ET_BOOLEAN_VISIT_PROCEDURE
#undef ET_BOOLEAN_VISIT_RELATIONAL
#undef ET_BOOLEAN_VISIT_VALUE
#undef ET_BOOLEAN_VISIT_BOOLEAN

private:
    // The node's own execution node, linked to it.
    Support::AutoPtr<ETBooleanExpr> MaterializeOne(AEBooleanExpr* in_node);

    ETMaterializer* m_materializer;
    Support::AutoPtr<ETBooleanExpr> m_etBoolExpr;
};

} // namespace SQLEngine
} // namespace Tavro
