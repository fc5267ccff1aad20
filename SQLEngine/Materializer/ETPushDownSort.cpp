/*
 * Holds a requested sort order and records the order that was delivered for it. A request needs at
 * least one key. SetPushedDownSort accepts a delivered order once, and WasFullyPushedDown then
 * tells whether that order meets the whole request.
 */
#include "SQLEngine/Materializer/ETPushDownSort.h"

#include "SQLEngine/SESqlEngineException.h"

#include <limits>

namespace Tavro {
namespace SQLEngine {

namespace {

// The requested order, key for key, begins the delivered one; the delivered
// one may be longer.
bool BeginsWith(const std::vector<SESortSpec>& in_delivered, const std::vector<SESortSpec>& in_requested)
{
    if (in_delivered.size() < in_requested.size())
    {
        return false;
    }
    for (size_t index = 0; index < in_requested.size(); ++index)
    {
        if (in_delivered[index] != in_requested[index])
        {
            return false;
        }
    }
    return true;
}

} // namespace

ETPushDownSort::ETPushDownSort(const std::vector<SESortSpec>& in_sortSpecs, bool in_canTakeAdvantageOfTotalSort,
                               bool in_canPushDownSortPrefix)
    : m_sortSpecs(in_sortSpecs),
      m_canTakeAdvantageOfTotalSort(in_canTakeAdvantageOfTotalSort),
      m_canPushDownSortPrefix(in_canPushDownSortPrefix),
      m_hasTopRowCount(false),
      m_topRowCount(std::numeric_limits<uint64_t>::max())
{
    if (m_sortSpecs.empty())
    {
        SETHROW_INVALID_ARG();
    }
}

bool ETPushDownSort::GetTopRowCount(uint64_t& out_rowCount) const
{
    // out_rowCount is left untouched when there is no limit, so callers must look at the return
    // value first.
    if (m_hasTopRowCount)
    {
        out_rowCount = m_topRowCount;
    }
    return m_hasTopRowCount;
}

void ETPushDownSort::SetPushedDownSort(const std::vector<SESortSpec>& in_sortSpecs)
{
    if (!m_pushedDownSort.IsNull())
    {
        SETHROW_INVALID_OPR("SetPushedDownSort");
    }
    if (in_sortSpecs.empty())
    {
        SETHROW_INVALID_ARG();
    }
    // For a request (A, B), a delivered (A, B, C) passes in either mode, while (A) passes only if
    // prefixes are allowed and then leaves WasFullyPushedDown false.
    if (!m_canPushDownSortPrefix && !BeginsWith(in_sortSpecs, m_sortSpecs))
    {
        SETHROW_INVALID_ARG();
    }
    // Even in prefix mode the leading key has to match. Both front calls rely on the emptiness
    // checks here and in the constructor.
    if (in_sortSpecs.front() != m_sortSpecs.front())
    {
        SETHROW_INVALID_ARG();
    }
    m_pushedDownSort.Attach(new std::vector<SESortSpec>(in_sortSpecs));
}

bool ETPushDownSort::WasFullyPushedDown() const
{
    return !m_pushedDownSort.IsNull() && BeginsWith(*m_pushedDownSort, m_sortSpecs);
}

} // namespace SQLEngine
} // namespace Tavro
