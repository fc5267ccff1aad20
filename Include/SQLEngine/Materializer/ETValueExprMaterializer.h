#pragma once

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/Materializer/ETMaterializerOperations.h"

namespace Tavro {
namespace SQLEngine {

class AEValueExpr;
class ETMaterializer;

// Routes one value node to the materializer's operation for its kind and
// links the node to the result. A CAST with a format string is refused;
// relationship columns, value lists and every kind that is not a value reach
// DefaultVisit, which raises.
class ETValueExprMaterializer : public AENodeVisitor
{
public:
    // A null materializer raises the invalid-argument error.
    explicit ETValueExprMaterializer(ETMaterializer* in_materializer);
    ~ETValueExprMaterializer() override;

    // A null node raises the invalid-argument error.
    Support::SharedPtr<ETValueExpr> Materialize(AEValueExpr* in_node);

    // SE_ERR_CAST_FORMAT_NOT_SUPPORTED for a CAST with a format string;
    // otherwise visited as a scalar function.
    void VisitCastFn(AECastFn* in_node) override;

#define ET_VALUE_VISIT_VALUE(Class, Visit) void Visit(Class* in_node) override;
#define ET_VALUE_VISIT_RELATIONAL(Class, Visit)
#define ET_VALUE_VISIT_PROCEDURE(Class, Visit)
#define ET_VALUE_VISIT_BOOLEAN(Class, Visit)
#define ET_VALUE_VISIT_SET_CLAUSE(Class, Visit)
#define ET_VALUE_VISIT(Kind, Class, Visit, Operation) ET_VALUE_VISIT_##Kind(Class, Visit)
    ET_MATERIALIZER_OPERATIONS(ET_VALUE_VISIT)
#undef ET_VALUE_VISIT
#undef ET_VALUE_VISIT_SET_CLAUSE
#undef ET_VALUE_VISIT_BOOLEAN
#undef ET_VALUE_VISIT_PROCEDURE
#undef ET_VALUE_VISIT_RELATIONAL
#undef ET_VALUE_VISIT_VALUE

private:
    ETMaterializer* m_materializer;
    Support::SharedPtr<ETValueExpr> m_etValExpr;
};

} // namespace SQLEngine
} // namespace Tavro
