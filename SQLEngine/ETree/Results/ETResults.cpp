#include "SQLEngine/ETree/Results/ETResults.h"

#include "Support/Tavro.h"

#include <algorithm>

namespace Tavro {
namespace SQLEngine {

namespace {

constexpr uint16_t MAX_TOTAL = 65535;

uint16_t SaturatingSum(uint16_t in_total, uint16_t in_count)
{
    return static_cast<uint16_t>(std::min<uint32_t>(MAX_TOTAL, uint32_t(in_total) + in_count));
}

} // namespace

ETResults::ETResults() : m_position(0), m_total(0) {}

ETResults::~ETResults() = default;

void ETResults::AddResults(Support::AutoPtr<DSI::IResults> in_results)
{
    TAVRO_ASSERT(!in_results.IsNull());
    const uint16_t count = in_results->GetResultsCount();
    m_results.TakeOwnership(in_results.Detach());
    m_total = SaturatingSum(m_total, count);
}

DSI::IResult* ETResults::GetCurrentResult()
{
    return (m_position < m_results.size()) ? m_results[m_position]->GetCurrentResult() : nullptr;
}

bool ETResults::GetSourceParameterSet(uint64_t& out_index) const
{
    TAVRO_ASSERT(m_position < m_results.size());
    return m_results[m_position]->GetSourceParameterSet(out_index);
}

uint16_t ETResults::GetResultsCount()
{
    if (0 == m_total)
    {
        // Members may have gained results since they were added.
        for (DSI::IResults* results : m_results)
        {
            m_total = SaturatingSum(m_total, results->GetResultsCount());
        }
    }
    return m_total;
}

bool ETResults::Next()
{
    if (m_position >= m_results.size())
    {
        return false;
    }
    if (m_results[m_position]->Next())
    {
        return true;
    }
    ++m_position;
    if (m_position >= m_results.size())
    {
        return false;
    }
    m_results[m_position]->Reset();
    return true;
}

void ETResults::Reset()
{
    m_position = 0;
    if (!m_results.empty())
    {
        m_results[0]->Reset();
    }
}

} // namespace SQLEngine
} // namespace Tavro
