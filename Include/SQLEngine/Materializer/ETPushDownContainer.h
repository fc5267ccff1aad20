#pragma once

#include "SQLEngine/Materializer/IPushDownContainer.h"

namespace Tavro {
namespace SQLEngine {

// The engine's container, made by a materialization step for one child and
// living on its stack. A dependency on a relation of the container's own
// scope (its local relations) stops here; any other is recorded and passed
// to the parent the first time, so it climbs to the container whose scope
// holds the relation. Nothing pointed to is owned.
class ETPushDownContainer : public IPushDownContainer
{
public:
    explicit ETPushDownContainer(IPushDownContainer* in_parent);
    ETPushDownContainer(IPushDownContainer* in_parent, std::set<AERelationalExpr*> in_localRelations);

    // A null filter raises the invalid-argument error.
    void AddFilter(IPushDownFilter* in_filter);
    // None may be null (an internal assertion).
    template <class Iterator>
    void AddFilters(Iterator in_first, Iterator in_last)
    {
        for (; in_first != in_last; ++in_first)
        {
            IPushDownFilter* curr = *in_first;
            TAVRO_ASSERT(curr);
            AddFilter(curr);
        }
    }
    // A null sort raises the invalid-argument error, a second one the
    // invalid-operation error ("SetSort").
    void SetSort(IPushDownSort* in_sort);

    // A null relation raises the invalid-argument error.
    void AddSubtreeDependency(AERelationalExpr* in_relation) override;
    const std::vector<IPushDownFilter*>& GetFilters() const override { return m_filters; }
    IPushDownSort* GetSort() const override { return m_sort; }
    const std::set<AERelationalExpr*>& GetSubTreeDependencies() const override { return m_subTreeDependencies; }

private:
    IPushDownContainer* m_parent;
    std::vector<IPushDownFilter*> m_filters;
    IPushDownSort* m_sort;
    std::set<AERelationalExpr*> m_subTreeDependencies;
    std::set<AERelationalExpr*> m_localRelations;
};

} // namespace SQLEngine
} // namespace Tavro
