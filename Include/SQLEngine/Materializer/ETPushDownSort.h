#pragma once

#include "SQLEngine/Materializer/IPushDownSort.h"
#include "Support/AutoPtr.h"

namespace Tavro {
namespace SQLEngine {

// The engine's requested order: a subtree may promise it once, and the
// promise must begin with the requested order (or, when prefixes are
// acceptable, with its first key).
class ETPushDownSort : public IPushDownSort
{
public:
    // An empty order raises the invalid-argument error.
    ETPushDownSort(const std::vector<SESortSpec>& in_sortSpecs, bool in_canTakeAdvantageOfTotalSort,
                   bool in_canPushDownSortPrefix);

    bool CanPushDownSortPrefix() const override { return m_canPushDownSortPrefix; }
    bool CanTakeAdvantageOfTotalSort() const override { return m_canTakeAdvantageOfTotalSort; }
    const std::vector<SESortSpec>* GetPushedDownSort() const override { return m_pushedDownSort.Get(); }
    const std::vector<SESortSpec>& GetSortSpecs() const override { return m_sortSpecs; }
    // Nothing sets a row limit: this answers false.
    bool GetTopRowCount(uint64_t& out_rowCount) const override;
    // A second promise is an invalid operation; an empty one, or one that
    // does not begin as required, an invalid argument. Nothing changes then.
    void SetPushedDownSort(const std::vector<SESortSpec>& in_sortSpecs) override;
    // A promise was made and begins with the whole requested order.
    bool WasFullyPushedDown() const override;

private:
    std::vector<SESortSpec> m_sortSpecs;
    Support::AutoPtr<std::vector<SESortSpec>> m_pushedDownSort;
    bool m_canTakeAdvantageOfTotalSort;
    bool m_canPushDownSortPrefix;
    bool m_hasTopRowCount;
    uint64_t m_topRowCount;
};

} // namespace SQLEngine
} // namespace Tavro
