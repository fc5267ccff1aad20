#pragma once

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/Materializer/ETMaterializerOperations.h"

namespace Tavro {
namespace SQLEngine {

class AERelationalExpr;
class ETMaterializer;

// Routes one relational node to the materializer's operation for its kind,
// passing the parent's push-down container along. Pivot, unpivot and every
// kind that is not a relation reach DefaultVisit, which raises.
class ETRelationalExprMaterializer : public AENodeVisitor
{
public:
    // A null materializer raises the invalid-argument error; the container
    // may be null.
    ETRelationalExprMaterializer(ETMaterializer* in_materializer, IPushDownContainer* in_pushDownContainer);
    ~ETRelationalExprMaterializer() override;

    // A null node raises the invalid-argument error.
    Support::AutoPtr<ETRelationalExpr> Materialize(AERelationalExpr* in_node);

#define ET_RELATIONAL_VISIT_RELATIONAL(Class, Visit) void Visit(Class* in_node) override;
#define ET_RELATIONAL_VISIT_PROCEDURE(Class, Visit) void Visit(Class* in_node) override;
#define ET_RELATIONAL_VISIT_BOOLEAN(Class, Visit)
#define ET_RELATIONAL_VISIT_VALUE(Class, Visit)
#define ET_RELATIONAL_VISIT_SET_CLAUSE(Class, Visit)
#define ET_RELATIONAL_VISIT(Kind, Class, Visit, Operation) ET_RELATIONAL_VISIT_##Kind(Class, Visit)
    ET_MATERIALIZER_OPERATIONS(ET_RELATIONAL_VISIT)
#undef ET_RELATIONAL_VISIT
#undef ET_RELATIONAL_VISIT_SET_CLAUSE
#undef ET_RELATIONAL_VISIT_VALUE
#undef ET_RELATIONAL_VISIT_BOOLEAN
#undef ET_RELATIONAL_VISIT_PROCEDURE
#undef ET_RELATIONAL_VISIT_RELATIONAL

private:
    ETMaterializer* m_materializer;
    IPushDownContainer* m_pushDownContainer;
    Support::AutoPtr<ETRelationalExpr> m_etRelExpr;
};

} // namespace SQLEngine
} // namespace Tavro
