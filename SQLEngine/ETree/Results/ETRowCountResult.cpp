#include "SQLEngine/ETree/Results/ETRowCountResult.h"

#include "SQLEngine/SESqlEngineException.h"
#include "Support/Tavro.h"

#include <algorithm>
#include <limits>

namespace Tavro {
namespace SQLEngine {

namespace {

const char* const SOURCE = "ETree/Results/ETRowCountResult";

} // namespace

ETRowCountResult::ETRowCountResult(uint64_t in_numParamSets, bool in_isCumulative,
                                   const DSI::ExecutedSQLInfo& in_executedSQLInfo)
    : m_numParamSets(in_numParamSets),
      m_executedSQLInfo(in_executedSQLInfo),
      m_isCumulative(in_isCumulative),
      m_rowCounts(in_numParamSets, std::make_pair(NONE, uint64_t(0))),
      m_currentResult(0),
      m_total(0),
      m_numResults(-1),
      m_isTotalValid(true),
      m_isFrozen(false)
{
}

ETRowCountResult::~ETRowCountResult() = default;

void ETRowCountResult::CheckRecording(const char* in_operation) const
{
    if (m_isFrozen)
    {
        SETHROW_INVALID_OPR_IN(in_operation, SOURCE);
    }
}

void ETRowCountResult::CheckFrozen(const char* in_operation) const
{
    if (!m_isFrozen)
    {
        SETHROW_INVALID_OPR_IN(in_operation, SOURCE);
    }
}

void ETRowCountResult::AddRowCount(uint64_t in_paramSet, uint64_t in_rowCount, bool in_isKnown)
{
    CheckRecording("AddRowCount");
    TAVRO_ASSERT(in_paramSet < m_rowCounts.size());
    m_rowCounts[in_paramSet] = std::make_pair(in_isKnown ? KNOWN : UNKNOWN, in_rowCount);
    m_numResults = -1;
}

void ETRowCountResult::EraseRowCount(uint64_t in_paramSet)
{
    CheckRecording("EraseRowCount");
    TAVRO_ASSERT(in_paramSet < m_rowCounts.size());
    m_rowCounts[in_paramSet].first = NONE;
    m_numResults = -1;
}

void ETRowCountResult::Freeze()
{
    if (m_isFrozen)
    {
        return;
    }
    if (m_isCumulative)
    {
        SumTotal();
        std::vector<std::pair<State, uint64_t>>().swap(m_rowCounts);
    }
    else
    {
        SkipUnrecorded();
    }
    m_isFrozen = true;
}

// Every entry with a count takes part, whatever became of its set: the
// total says how many rows the whole array changed.
void ETRowCountResult::SumTotal()
{
    m_total = 0;
    m_isTotalValid = true;
    for (const std::pair<State, uint64_t>& entry : m_rowCounts)
    {
        if (0 == entry.second)
        {
            continue;
        }
        if ((UNKNOWN == entry.first) || (entry.second > std::numeric_limits<uint64_t>::max() - m_total))
        {
            m_isTotalValid = false;
            return;
        }
        m_total += entry.second;
    }
}

void ETRowCountResult::SkipUnrecorded()
{
    while ((m_currentResult < m_rowCounts.size()) && (NONE == m_rowCounts[m_currentResult].first))
    {
        ++m_currentResult;
    }
}

bool ETRowCountResult::RetrieveData(uint16_t, Support::SqlData*, int64_t, int64_t)
{
    SETHROW_INVALID_OPR_IN("RetrieveData", SOURCE);
}

void ETRowCountResult::MarkCell(uint16_t)
{
    SETHROW_INVALID_OPR_IN("MarkCell", SOURCE);
}

void ETRowCountResult::SetCursorType(DSI::DSICursorType)
{
    SETHROW_INVALID_OPR_IN("SetCursorType", SOURCE);
}

bool ETRowCountResult::Move(DSI::DSIDirection, int64_t)
{
    SETHROW_INVALID_OPR_IN("Move", SOURCE);
}

bool ETRowCountResult::HasRowCount()
{
    uint64_t scratch = 0;
    return GetRowCount(scratch);
}

bool ETRowCountResult::GetRowCount(uint64_t& out_rowCount)
{
    if (m_isCumulative)
    {
        TAVRO_ASSERT(0 == m_currentResult);
        if (m_isTotalValid)
        {
            out_rowCount = m_total;
        }
        return m_isTotalValid;
    }
    TAVRO_ASSERT(m_currentResult < m_rowCounts.size());
    const std::pair<State, uint64_t>& entry = m_rowCounts[m_currentResult];
    TAVRO_ASSERT(NONE != entry.first);
    if (UNKNOWN == entry.first)
    {
        return false;
    }
    out_rowCount = entry.second;
    return true;
}

DSI::IResult* ETRowCountResult::GetCurrentResult()
{
    const uint64_t end = m_isCumulative ? 1 : m_rowCounts.size();
    return (m_currentResult < end) ? this : nullptr;
}

bool ETRowCountResult::GetSourceParameterSet(uint64_t& out_index) const
{
    if (m_isCumulative || (m_currentResult >= m_rowCounts.size()))
    {
        return false;
    }
    out_index = m_currentResult + 1;
    return true;
}

uint16_t ETRowCountResult::GetResultsCount()
{
    CheckFrozen("GetResultsCount");
    if (m_isCumulative)
    {
        return 1;
    }
    if (m_numResults < 0)
    {
        uint64_t recorded = 0;
        for (const std::pair<State, uint64_t>& entry : m_rowCounts)
        {
            recorded += (NONE != entry.first) ? 1 : 0;
        }
        m_numResults = static_cast<int32_t>(std::min<uint64_t>(recorded, std::numeric_limits<int32_t>::max()));
    }
    // The interface counts in 16 bits; the walk with Next reaches every
    // result of a larger array.
    return static_cast<uint16_t>(std::min<int32_t>(m_numResults, std::numeric_limits<uint16_t>::max()));
}

bool ETRowCountResult::Next()
{
    CheckFrozen("Next");
    if (m_isCumulative)
    {
        m_currentResult = 1;
        return false;
    }
    if (m_currentResult + 1 >= m_rowCounts.size())
    {
        return false;
    }
    ++m_currentResult;
    SkipUnrecorded();
    return m_currentResult < m_rowCounts.size();
}

void ETRowCountResult::Reset()
{
    m_currentResult = 0;
    SkipUnrecorded();
}

} // namespace SQLEngine
} // namespace Tavro
