#pragma once

#include "SQLEngine/AETree/AENodeType.h"

#include <functional>
#include <set>

namespace Tavro {
namespace SQLEngine {

class AENode;
class AERelationalExpr;

// Questions about a subtree of the algebraic tree, each answered by one
// depth-first pre-order walk that includes the subtree's root. A null root
// or relation is the caller's error: the process ends.
class AETreeSearcher
{
public:
    // Transparent, so that a relation read through a const pointer is found.
    using RelationSet = std::set<AERelationalExpr*, std::less<>>;

    // The node when it lies in the subtree, else null.
    static AENode* FindSubtree(AENode* in_root, const AENode* in_node);

    static bool FindNodeTypeInTree(AENodeType in_type, AENode* in_root);

    // The first node of that type in pre-order, or null.
    static AENode* FindSubTreeOfType(AENode* in_root, AENodeType in_type);

    // Every relational node of the subtree.
    static RelationSet GetAllRelationsInSubtree(AENode* in_root);

    // Whether a column of the subtree belongs to the relation, or a proxy
    // column of the subtree stands for a value the relation computes.
    static bool IsRelationReferencedInSubTree(const AERelationalExpr* in_relationalExpr, AENode* in_subtree);

    // The same for any relation of the set.
    static bool AreRelationsReferencedInSubTree(const RelationSet& in_relations, AENode& in_subtree);

private:
    AETreeSearcher() = delete;
};

} // namespace SQLEngine
} // namespace Tavro
