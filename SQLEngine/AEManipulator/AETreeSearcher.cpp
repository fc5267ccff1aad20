/*
 * Answers questions about a syntax tree by walking it node by node and changing nothing. The
 * searches that look for a single node share one template, which stops at the first match, while
 * collecting relations walks the whole subtree. Reference tests go through the columns and proxy
 * columns that point at a relation, not through the relation nodes themselves.
 */
#include "SQLEngine/AEManipulator/AETreeSearcher.h"

#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AEProxyColumn.h"

namespace Tavro {
namespace SQLEngine {

namespace {

// The first node of the subtree for which the predicate holds, or null.
template <class Predicate>
AENode* FindFirst(AENode* in_root, const Predicate& in_predicate)
{
    TAVRO_ASSERT(in_root);
    for (AETreeWalker walker(in_root); walker.HasMore();)
    {
        AENode* node = walker.GetNext();
        if (in_predicate(*node))
        {
            return node;
        }
    }
    return nullptr;
}

// The relation a column or proxy column refers to; null for any other node.
const AERelationalExpr* ReferencedRelation(const AENode& in_node)
{
    switch (in_node.GetNodeType())
    {
    case AE_NT_VX_COLUMN:
        return in_node.GetAsValueExpr()->GetAsColumn()->GetNamedRelationalExpr();
    case AE_NT_VX_PROXYCOLUMN:
        return in_node.GetAsValueExpr()->GetAsProxyColumn()->GetRelationalExpr();
    default:
        return nullptr;
    }
}

} // namespace

AENode* AETreeSearcher::FindSubtree(AENode* in_root, const AENode* in_node)
{
    // Compares addresses, so an equal-looking copy elsewhere in the tree does not match.
    return FindFirst(in_root, [in_node](const AENode& in_candidate) { return in_node == &in_candidate; });
}

bool AETreeSearcher::FindNodeTypeInTree(AENodeType in_type, AENode* in_root)
{
    return nullptr != FindSubTreeOfType(in_root, in_type);
}

AENode* AETreeSearcher::FindSubTreeOfType(AENode* in_root, AENodeType in_type)
{
    return FindFirst(in_root, [in_type](const AENode& in_candidate) { return in_type == in_candidate.GetNodeType(); });
}

AETreeSearcher::RelationSet AETreeSearcher::GetAllRelationsInSubtree(AENode* in_root)
{
    TAVRO_ASSERT(in_root);
    RelationSet relations;
    for (AETreeWalker walker(in_root); walker.HasMore();)
    {
        AENode* node = walker.GetNext();
        if (node->IsRelationalExpr())
        {
            relations.insert(node->GetAsRelationalExpr());
        }
    }
    return relations;
}

bool AETreeSearcher::IsRelationReferencedInSubTree(const AERelationalExpr* in_relationalExpr, AENode* in_subtree)
{
    // The relation must not be null: nodes that are no column yield null below, and a null
    // argument would match the first of them.
    TAVRO_ASSERT(in_relationalExpr && in_subtree);
    return nullptr != FindFirst(in_subtree, [in_relationalExpr](const AENode& in_candidate) {
               return in_relationalExpr == ReferencedRelation(in_candidate);
           });
}

// One hit is enough: with relations {A, B}, a subtree holding just a column of B gives true.
bool AETreeSearcher::AreRelationsReferencedInSubTree(const RelationSet& in_relations, AENode& in_subtree)
{
    if (in_relations.empty())
    {
        return false;
    }
    return nullptr != FindFirst(&in_subtree, [&in_relations](const AENode& in_candidate) {
               const AERelationalExpr* relation = ReferencedRelation(in_candidate);
               // Null stands for a node that refers to no relation, so it is ruled out before the
               // lookup.
               return (nullptr != relation) && (0 != in_relations.count(relation));
           });
}

} // namespace SQLEngine
} // namespace Tavro
