#pragma once

#include <set>

namespace Tavro {
namespace SQLEngine {

class AENode;
class AEParameter;
class AERelationalExpr;

// The flag of an object that caches what it derived from relations and
// parameters: they set it when they move or change, the owner clears it
// after refreshing. Set at construction, so the first use computes.
class ETCacheInvalidationListener
{
public:
    ETCacheInvalidationListener() : m_isInvalidated(true) {}
    virtual ~ETCacheInvalidationListener();

    bool IsInvalidated() const { return m_isInvalidated; }
    void SetInvalidated(bool in_isInvalidated) { m_isInvalidated = in_isInvalidated; }

    // The algebraic relations and parameters the subtree depends on: the
    // relations of its columns and proxy columns (but the excluded one, which
    // may be null) and its parameters. The sets are ordered by address.
    static void ExtractDependencies(AENode* in_node, AERelationalExpr* in_excludedRelation,
                                    std::set<AERelationalExpr*>& out_aeRelations,
                                    std::set<AEParameter*>& out_aeParameters);

    // Registers this listener, once each, with the execution relations and
    // then the parameters materialized for the subtree's dependencies. The
    // tree's relations and parameters must already be materialized (internal
    // assertions); listeners are never unregistered, as they, the relations
    // and the parameters belong to one execution tree.
    void RegisterDependencies(AENode* in_node, AERelationalExpr* in_excludedRelation);

private:
    bool m_isInvalidated;
};

} // namespace SQLEngine
} // namespace Tavro
