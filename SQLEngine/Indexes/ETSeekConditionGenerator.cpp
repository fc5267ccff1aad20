/*
 * Builds an index seek condition from the current values of expressions, with one data source per
 * key segment. GenerateSeekCondition refreshes the sources and reports whether the condition
 * changed, stayed the same or can match no row. GetGeneratedSeekCondition may be called only after
 * one of the first two results. Open, Close and Reset are passed on to the value expressions
 * behind the sources.
 */
#include "SQLEngine/ETSeekConditionGenerator.h"

#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "SQLEngine/ETree/ETValueExpr.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/Tavro.h"

#include <cstdint>
#include <utility>

namespace Tavro {
namespace SQLEngine {

namespace {

const char* const SOURCE = "ETSeekConditionGenerator";

// The seek condition counts its key segments in 16 bits.
uint16_t SegmentCount(const Support::AutoVector<ETSeekConditionDataSource>& in_dataSources)
{
    // A larger count would wrap in the cast: 65536 would become 0 segments.
    TAVRO_ASSERT(in_dataSources.size() <= UINT16_MAX);
    return static_cast<uint16_t>(in_dataSources.size());
}

} // namespace

ET_DEFINE_NODE_OPERATIONS(ETSeekConditionGenerator, ET_NT_SEEK_CONDITION_GENERATOR, VisitSeekConditionGenerator)

ETSeekConditionGenerator::ETSeekConditionGenerator(const IUseableIndexMetadata& in_index,
                                                   Support::AutoVector<ETSeekConditionDataSource>& io_dataSources,
                                                   Support::AutoPtr<DSIExtColumnCondition> in_lastColumnCondition)
    : m_seekCondition(in_index, SegmentCount(io_dataSources), std::move(in_lastColumnCondition)),
      m_dataSources(std::move(io_dataSources)),
      m_isGenerated(false)
{
    // The sources now live in m_dataSources; io_dataSources has been moved from and must not be
    // read here.
    m_children.reserve(m_dataSources.size());
    for (size_t i = 0; i < m_dataSources.size(); ++i)
    {
        // A key sought IS NULL has no source and no value to show.
        if (nullptr != m_dataSources[i])
        {
            m_children.push_back(m_dataSources[i]->GetValueExpr());
        }
    }
}

ETSeekConditionGenerator::~ETSeekConditionGenerator() = default;

// Child positions are not segment positions, since null sources are skipped. With sources a, null
// and b, child 1 is b, which fills segment 2.
ETNode* ETSeekConditionGenerator::GetChild(size_t in_index)
{
    if (in_index >= m_children.size())
    {
        SETHROW_INVALID_ARG_IN(SOURCE);
    }
    return m_children[in_index];
}

void ETSeekConditionGenerator::Open()
{
    for (size_t i = 0; i < m_children.size(); ++i)
    {
        TAVRO_ASSERT(m_children[i]);
        m_children[i]->Open();
    }
}

void ETSeekConditionGenerator::Close()
{
    for (size_t i = 0; i < m_children.size(); ++i)
    {
        TAVRO_ASSERT(m_children[i]);
        m_children[i]->Close();
    }
}

void ETSeekConditionGenerator::Reset()
{
    for (size_t i = 0; i < m_children.size(); ++i)
    {
        TAVRO_ASSERT(m_children[i]);
        m_children[i]->Reset();
    }
}

ETSeekConditionStatus ETSeekConditionGenerator::GenerateSeekCondition()
{
    // Cleared first, so that a NO_MATCH result or an exception leaves no earlier condition to be
    // fetched.
    m_isGenerated = false;
    bool isChanged = false;
    for (size_t i = 0; i < m_dataSources.size(); ++i)
    {
        if (nullptr == m_dataSources[i])
        {
            // The key is sought IS NULL: a null segment, the same every time.
            m_seekCondition.SetSegment(static_cast<uint16_t>(i), DSIExtKeySegment(), false);
            continue;
        }
        ETSeekConditionDataSource& source = *m_dataSources[i];
        ETSeekConditionDataConversionStatus status = ET_SEEK_DATA_EXACT;
        // UpdateData stands to the left of || so that it runs for every source reached. The other
        // way round, the first change would stop later sources from being refreshed.
        isChanged = source.UpdateData(status) || isChanged;
        // An equality with NULL, or with a value the key type cannot hold
        // exactly, matches no row.
        if ((ET_SEEK_DATA_EXACT != status) || source.GetData().IsNull())
        {
            return ET_SEEK_CONDITION_NO_MATCH;
        }
        // Passing false asks for no copy, so the segment may point into the source's own data,
        // which must stay in place while the condition is used.
        m_seekCondition.SetSegment(static_cast<uint16_t>(i), source.GetData(), false);
    }
    // Reached only when every sourced segment has an exact, non-null value.
    const ETSeekConditionStatus lastColumnStatus = UpdateLastColumnConditionData();
    switch (lastColumnStatus)
    {
    case ET_SEEK_CONDITION_NO_MATCH:
        return ET_SEEK_CONDITION_NO_MATCH;
    case ET_SEEK_CONDITION_CHANGED:
        m_isGenerated = true;
        return ET_SEEK_CONDITION_CHANGED;
    default:
        TAVRO_ASSERT(ET_SEEK_CONDITION_UNCHANGED == lastColumnStatus);
        m_isGenerated = true;
        // The last column did not change, so the key segments alone decide: one changed source is
        // enough to report a change.
        return isChanged ? ET_SEEK_CONDITION_CHANGED : ET_SEEK_CONDITION_UNCHANGED;
    }
}

// Returns the generator's own condition, which the next GenerateSeekCondition call updates in
// place.
const DSIExtSeekCondition& ETSeekConditionGenerator::GetGeneratedSeekCondition() const
{
    if (!m_isGenerated)
    {
        SETHROW_INVALID_OPR_IN("GetGeneratedSeekCondition", SOURCE);
    }
    return m_seekCondition;
}

ETSeekConditionStatus ETSeekConditionGenerator::UpdateLastColumnConditionData()
{
    return ET_SEEK_CONDITION_UNCHANGED;
}

} // namespace SQLEngine
} // namespace Tavro
