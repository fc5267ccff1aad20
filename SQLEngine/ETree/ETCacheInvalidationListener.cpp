/*
 * Walks an algebraic tree for the columns, proxy columns and parameters in it, then either hands
 * back what they depend on as algebraic nodes or registers this listener with the execution-tree
 * counterparts. ExtractDependencies and RegisterDependencies share one collector, and the pair of
 * sets they put in DependencySets decides which form it gathers. Registration goes through
 * materialized nodes, so it has to come after the relations and parameters concerned have been
 * materialized.
 */
#include "SQLEngine/ETree/ETCacheInvalidationListener.h"

#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/AETree/Value/AEProxyColumn.h"
#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "SQLEngine/ETree/Value/ETParameter.h"
#include "Support/Tavro.h"

namespace Tavro {
namespace SQLEngine {

namespace {

// Where one walk puts what it finds: the algebraic sets, or the execution
// sets, never a mix.
struct DependencySets
{
    // The helpers test the algebraic pointer of their kind and, when it is null, use the execution
    // one unchecked, so a pair must be set as a whole.
    std::set<AERelationalExpr*>* m_aeRelations;
    std::set<AEParameter*>* m_aeParameters;
    std::set<ETRelationalExpr*>* m_etRelations;
    std::set<ETParameter*>* m_etParams;
};

// The relation R a column or proxy belongs to, or in execution-tree mode
// the relation it was materialized against, else R's materialized one. A
// relation no one excluded (a column whose named relation is gone has none)
// is never skipped.
void AddRelation(AERelationalExpr* in_relation, ETRelationalExpr* in_materialized,
                 const AERelationalExpr* in_excludedRelation, const DependencySets& io_sets)
{
    // Without the null test, a column with no named relation would equal an absent exclusion, and
    // its dependency would be lost.
    if ((nullptr != in_excludedRelation) && (in_relation == in_excludedRelation))
    {
        return;
    }
    if (nullptr != io_sets.m_aeRelations)
    {
        // A column without a relation adds nothing in this mode, which keeps null out of the
        // caller's set.
        if (nullptr != in_relation)
        {
            io_sets.m_aeRelations->insert(in_relation);
        }
        return;
    }
    ETRelationalExpr* expr = in_materialized;
    if (nullptr == expr)
    {
        // With no materialized relation of its own, the column must at least name one to ask.
        TAVRO_ASSERT(in_relation);
        expr = in_relation->GetMaterializedExpr();
    }
    TAVRO_ASSERT(expr);
    io_sets.m_etRelations->insert(expr);
}

void AddParameter(AEParameter* in_parameter, const DependencySets& io_sets)
{
    if (nullptr != io_sets.m_aeParameters)
    {
        io_sets.m_aeParameters->insert(in_parameter);
        return;
    }
    // A parameter not yet materialized yields null here, which is carried to the assertion instead
    // of being dereferenced.
    ETValueExpr* materialized = in_parameter->GetMaterializedExpr();
    ETParameter* etParam = (nullptr == materialized) ? nullptr : materialized->GetAsParameter();
    TAVRO_ASSERT(etParam);
    io_sets.m_etParams->insert(etParam);
}

void CollectDependencies(AENode* in_node, AERelationalExpr* in_excludedRelation, const DependencySets& io_sets)
{
    std::set<AEParameter*>* const out_aeParameters = io_sets.m_aeParameters;
    std::set<AERelationalExpr*>* const out_aeRelations = io_sets.m_aeRelations;
    std::set<ETRelationalExpr*>* const out_etRelations = io_sets.m_etRelations;
    std::set<ETParameter*>* const out_etParam = io_sets.m_etParams;
    TAVRO_ASSERT((out_aeParameters && out_aeRelations) || (out_etRelations && out_etParam));
    TAVRO_ASSERT(in_node);
    for (AETreeWalker walker(in_node); walker.HasMore();)
    {
        AENode* node = walker.GetNext();
        TAVRO_ASSERT(node);
        switch (node->GetNodeType())
        {
        case AE_NT_VX_COLUMN:
        {
            AEColumn* column = node->GetAsValueExpr()->GetAsColumn();
            AddRelation(column->GetNamedRelationalExpr(), column->GetMaterializedRelationalExpr(), in_excludedRelation,
                        io_sets);
            break;
        }
        case AE_NT_VX_PROXYCOLUMN:
        {
            AEProxyColumn* proxy = node->GetAsValueExpr()->GetAsProxyColumn();
            AddRelation(proxy->GetRelationalExpr(), proxy->GetMaterializedRelationalExpr(), in_excludedRelation, io_sets);
            break;
        }
        case AE_NT_VX_PARAMETER:
            // The exclusion concerns relations alone, so a parameter is recorded whatever was
            // excluded.
            AddParameter(node->GetAsValueExpr()->GetAsParameter(), io_sets);
            break;
        default:
            break;
        }
    }
}

} // namespace

ETCacheInvalidationListener::~ETCacheInvalidationListener() = default;

void ETCacheInvalidationListener::ExtractDependencies(AENode* in_node, AERelationalExpr* in_excludedRelation,
                                                      std::set<AERelationalExpr*>& out_aeRelations,
                                                      std::set<AEParameter*>& out_aeParameters)
{
    // Nothing clears the sets, so one caller can gather the dependencies of several nodes by
    // passing the same sets again.
    CollectDependencies(in_node, in_excludedRelation, DependencySets{&out_aeRelations, &out_aeParameters, nullptr, nullptr});
}

void ETCacheInvalidationListener::RegisterDependencies(AENode* in_node, AERelationalExpr* in_excludedRelation)
{
    // Collecting into sets first means one registration per node and call: three columns of the
    // same relation register the listener with it once.
    std::set<ETRelationalExpr*> etRelations;
    std::set<ETParameter*> etParams;
    CollectDependencies(in_node, in_excludedRelation, DependencySets{nullptr, nullptr, &etRelations, &etParams});
    for (ETRelationalExpr* relation : etRelations)
    {
        relation->RegisterCacheInvalidationListener(this);
    }
    for (ETParameter* parameter : etParams)
    {
        parameter->RegisterCacheInvalidationListener(this);
    }
}

} // namespace SQLEngine
} // namespace Tavro
