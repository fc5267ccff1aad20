#include "SQLEngine/Materializer/ETBooleanExprMaterializer.h"

#include "SQLEngine/AETree/Boolean/AEAnd.h"
#include "SQLEngine/ETree/Boolean/ETAnd.h"
#include "SQLEngine/ETree/Boolean/ETBooleanTrue.h"
#include "SQLEngine/Materializer/ETMaterializer.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/Tavro.h"

#include <vector>

namespace Tavro {
namespace SQLEngine {

ETBooleanExprMaterializer::ETBooleanExprMaterializer(ETMaterializer* in_materializer)
    : m_materializer(in_materializer)
{
    if (nullptr == in_materializer)
    {
        SETHROW_INVALID_ARG();
    }
}

ETBooleanExprMaterializer::~ETBooleanExprMaterializer() = default;

Support::AutoPtr<ETBooleanExpr> ETBooleanExprMaterializer::MaterializeOne(AEBooleanExpr* in_node)
{
    in_node->AcceptVisitor(*this);
    TAVRO_ASSERT(!m_etBoolExpr.IsNull());
    in_node->SetMaterializedExpr(m_etBoolExpr.Get());
    return std::move(m_etBoolExpr);
}

Support::AutoPtr<ETBooleanExpr> ETBooleanExprMaterializer::Materialize(AEBooleanExpr* in_node)
{
    if (nullptr == in_node)
    {
        SETHROW_INVALID_ARG();
    }
    return MaterializeOne(in_node);
}

Support::AutoPtr<ETBooleanExpr> ETBooleanExprMaterializer::Materialize(AEBooleanExpr* in_node,
                                                                       const std::set<AEBooleanExpr*>& in_conjuncts)
{
    if (nullptr == in_node)
    {
        SETHROW_INVALID_ARG();
    }
    // Right to left: each conjunct kept becomes the left operand of what was
    // kept after it, so the kept ones stay in their written order.
    Support::AutoPtr<ETBooleanExpr> result;
    std::vector<AEBooleanExpr*> pending{in_node};
    while (!pending.empty())
    {
        AEBooleanExpr* conjunct = pending.back();
        pending.pop_back();
        if (AE_NT_BX_AND == conjunct->GetNodeType())
        {
            AEAnd* conjunction = conjunct->GetAsAnd();
            pending.push_back(conjunction->GetLeftOperand());
            pending.push_back(conjunction->GetRightOperand());
            continue;
        }
        if (0 == in_conjuncts.count(conjunct))
        {
            // Evaluated below, by the relation that took it.
            continue;
        }
        Support::AutoPtr<ETBooleanExpr> kept = MaterializeOne(conjunct);
        if (result.IsNull())
        {
            result = std::move(kept);
        }
        else
        {
            result.Attach(new ETAnd(std::move(kept), std::move(result)));
        }
    }
    if (result.IsNull())
    {
        result.Attach(new ETBooleanTrue());
    }
    return result;
}

#define ET_BOOLEAN_VISIT_BOOLEAN(Class, Visit, Operation)     \
    void ETBooleanExprMaterializer::Visit(Class* in_node)    \
    {                                                        \
        m_etBoolExpr = m_materializer->Operation(in_node);   \
    }
#define ET_BOOLEAN_VISIT_VALUE(Class, Visit, Operation)
#define ET_BOOLEAN_VISIT_RELATIONAL(Class, Visit, Operation)
#define ET_BOOLEAN_VISIT_PROCEDURE(Class, Visit, Operation)
#define ET_BOOLEAN_VISIT_SET_CLAUSE(Class, Visit, Operation)
#define ET_BOOLEAN_VISIT(Kind, Class, Visit, Operation) ET_BOOLEAN_VISIT_##Kind(Class, Visit, Operation)
ET_MATERIALIZER_OPERATIONS(ET_BOOLEAN_VISIT)
#undef ET_BOOLEAN_VISIT

} // namespace SQLEngine
} // namespace Tavro
