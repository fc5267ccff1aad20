#pragma once

#include "Support/Tavro.h"

#include <set>
#include <vector>

namespace Tavro {
namespace SQLEngine {

class AERelationalExpr;
class IPushDownFilter;
class IPushDownSort;

// What a parent offers the subtree it materializes (filters and an order)
// and what flows back up (the outside relations whose current row the
// subtree reads).
class IPushDownContainer
{
public:
    virtual ~IPushDownContainer() = default;

    virtual void AddSubtreeDependency(AERelationalExpr* in_relation) = 0;
    virtual const std::vector<IPushDownFilter*>& GetFilters() const = 0;
    virtual IPushDownSort* GetSort() const = 0;
    virtual const std::set<AERelationalExpr*>& GetSubTreeDependencies() const = 0;

    // Every relation of the range; none may be null (an internal assertion).
    template <class Iterator>
    void AddSubtreeDependencies(Iterator in_first, Iterator in_last)
    {
        for (; in_first != in_last; ++in_first)
        {
            AERelationalExpr* curr = *in_first;
            TAVRO_ASSERT(curr);
            AddSubtreeDependency(curr);
        }
    }
};

} // namespace SQLEngine
} // namespace Tavro
