#pragma once

#include "SQLEngine/SESortKeys.h"

#include <cstdint>
#include <vector>

namespace Tavro {
namespace SQLEngine {

// An order an enclosing ORDER BY asks a subtree to deliver; the subtree
// states the order it promises, and the requester then sorts only when that
// order does not begin with the requested one.
class IPushDownSort
{
public:
    virtual ~IPushDownSort() = default;

    virtual bool CanPushDownSortPrefix() const = 0;
    virtual bool CanTakeAdvantageOfTotalSort() const = 0;
    // The promised order; null until one is set.
    virtual const std::vector<SESortSpec>* GetPushedDownSort() const = 0;
    virtual const std::vector<SESortSpec>& GetSortSpecs() const = 0;
    // Whether a row limit is known; out_rowCount is written only then.
    virtual bool GetTopRowCount(uint64_t& out_rowCount) const = 0;
    virtual void SetPushedDownSort(const std::vector<SESortSpec>& in_sortSpecs) = 0;
    virtual bool WasFullyPushedDown() const = 0;
};

} // namespace SQLEngine
} // namespace Tavro
