/*
 * Gathers the filters, at most one sort and the outside relations of a subtree, so that they can
 * be offered to whatever materializes it. Containers chain through m_parent, and a dependency
 * travels up that chain until it reaches a container that holds the relation as local.
 */
#include "SQLEngine/Materializer/ETPushDownContainer.h"

#include "SQLEngine/SESqlEngineException.h"

#include <utility>

namespace Tavro {
namespace SQLEngine {

ETPushDownContainer::ETPushDownContainer(IPushDownContainer* in_parent) : m_parent(in_parent), m_sort(nullptr) {}

ETPushDownContainer::ETPushDownContainer(IPushDownContainer* in_parent, std::set<AERelationalExpr*> in_localRelations)
    : m_parent(in_parent), m_sort(nullptr), m_localRelations(std::move(in_localRelations))
{
}

void ETPushDownContainer::AddFilter(IPushDownFilter* in_filter)
{
    if (nullptr == in_filter)
    {
        SETHROW_INVALID_ARG();
    }
    m_filters.push_back(in_filter);
}

void ETPushDownContainer::SetSort(IPushDownSort* in_sort)
{
    if (nullptr == in_sort)
    {
        SETHROW_INVALID_ARG();
    }
    if (nullptr != m_sort)
    {
        SETHROW_INVALID_OPR("SetSort");
    }
    m_sort = in_sort;
}

void ETPushDownContainer::AddSubtreeDependency(AERelationalExpr* in_relation)
{
    if (nullptr == in_relation)
    {
        SETHROW_INVALID_ARG();
    }
    if (0 != m_localRelations.count(in_relation))
    {
        return;
    }
    // A relation already recorded was passed up when it was first seen, so a repeat ends here
    // without another walk to the parent.
    const bool isNew = m_subTreeDependencies.insert(in_relation).second;
    if (isNew && (nullptr != m_parent))
    {
        m_parent->AddSubtreeDependency(in_relation);
    }
}

} // namespace SQLEngine
} // namespace Tavro
