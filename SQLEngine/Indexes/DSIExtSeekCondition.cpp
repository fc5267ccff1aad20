/*
 * Describes a seek in an index: one value for each leading key column and, optionally, a condition
 * on the column that follows them. The constructor fixes the number of segments and checks the
 * shape against what the index supports. SetSegment then fills in the values through one buffer
 * per column.
 */
#include "SQLEngine/DSIExtSeekCondition.h"

#include "DSI/IColumn.h"
#include "SQLEngine/IIndexMetadata.h"
#include "SQLEngine/SESqlEngineException.h"

namespace Tavro {
namespace SQLEngine {

DSIExtSeekCondition::DSIExtSeekCondition(const IUseableIndexMetadata& in_index, uint16_t in_segmentCount,
                                         Support::AutoPtr<DSIExtColumnCondition> in_lastColumnCondition)
    : m_index(in_index), m_segments(in_segmentCount), m_lastColumnCondition(std::move(in_lastColumnCondition))
{
    m_buffers.DeleteResize(in_segmentCount, nullptr);
    Validate();
}

DSIExtSeekCondition::~DSIExtSeekCondition() = default;

void DSIExtSeekCondition::Validate() const
{
    const size_t keyColumns = m_index.GetIndexColumns().size();
    // The last column condition uses up one key column. On a three-column index, two segments and
    // a condition make 3 and pass, while three segments and a condition make 4 and throw.
    const size_t constrained = m_segments.size() + (HasLastColumnCondition() ? 1 : 0);
    if ((0 == constrained) || (constrained > keyColumns))
    {
        SETHROW_INVALID_ARG();
    }
    // Such an index needs a value for every key column. With the limit above, that also rules out
    // a last column condition.
    if (!m_index.CanSeekOnKeyPrefix() && (m_segments.size() != keyColumns))
    {
        SETHROW_INVALID_ARG();
    }
    // The segment count is also the zero-based position of the column the condition applies to.
    if (HasLastColumnCondition() &&
        !m_index.SupportsColumnCondition(m_lastColumnCondition->GetConditionType(), GetSegmentCount()))
    {
        SETHROW_INVALID_ARG();
    }
}

void DSIExtSeekCondition::SetSegment(uint16_t in_column, const DSIExtKeySegment& in_value, bool in_copy)
{
    if (in_column >= m_segments.size())
    {
        SETHROW_INVALID_OPR("SetSegment");
    }
    DSIExtKeyBuffer& buffer =
        Impl::PrepareKeyBuffer(m_buffers, in_column, *m_index.GetIndexColumns()[in_column]->GetMetadata(), in_copy);
    buffer.SetValue(in_value);
    // Read back only after SetValue, because storing a value can move the buffer's storage.
    m_segments[in_column] = buffer.GetSegment();
}

const DSIExtColumnCondition& DSIExtSeekCondition::GetLastColumnCondition() const
{
    if (!HasLastColumnCondition())
    {
        SETHROW_INVALID_OPR("GetLastColumnCondition");
    }
    return *m_lastColumnCondition;
}

DSIExtColumnCondition& DSIExtSeekCondition::GetLastColumnCondition()
{
    if (!HasLastColumnCondition())
    {
        SETHROW_INVALID_OPR("GetLastColumnCondition");
    }
    return *m_lastColumnCondition;
}

// Works only while the place is empty, so take the old condition out before setting another.
// Validate ran in the constructor, so the new condition must be one the index supports at this
// position.
void DSIExtSeekCondition::SetLastColumnCondition(Support::AutoPtr<DSIExtColumnCondition> in_condition)
{
    if (in_condition.IsNull())
    {
        SETHROW_INVALID_ARG();
    }
    if (HasLastColumnCondition())
    {
        SETHROW_INVALID_OPR("SetLastColumnCondition");
    }
    m_lastColumnCondition = std::move(in_condition);
}

Support::AutoPtr<DSIExtColumnCondition> DSIExtSeekCondition::TakeLastColumnCondition()
{
    if (!HasLastColumnCondition())
    {
        SETHROW_INVALID_OPR("TakeLastColumnCondition");
    }
    return std::move(m_lastColumnCondition);
}

} // namespace SQLEngine
} // namespace Tavro
