#pragma once

#include "SQLEngine/DSIExtColumnCondition.h"
#include "SQLEngine/DSIExtKeyBuffer.h"
#include "SQLEngine/DSIExtKeySegment.h"
#include "Support/AutoPtr.h"

#include <cstdint>
#include <vector>

namespace Tavro {
namespace SQLEngine {

class IUseableIndexMetadata;

// What the engine asks of a driver's index for one seek: equality values for
// the leading key columns and, optionally, one condition on the key column
// that follows them. Refilled before each seek; with copy false a
// variable-length value refers to the caller's bytes, which must outlive the
// seek.
class DSIExtSeekCondition
{
public:
    // Takes the condition (possibly empty). The invalid-argument error when
    // the index cannot take so many (or so few) constrained key columns, or
    // not the condition's type on the column after the segments.
    DSIExtSeekCondition(const IUseableIndexMetadata& in_index, uint16_t in_segmentCount,
                        Support::AutoPtr<DSIExtColumnCondition> in_lastColumnCondition);
    ~DSIExtSeekCondition();

    DSIExtSeekCondition(const DSIExtSeekCondition&) = delete;
    DSIExtSeekCondition& operator=(const DSIExtSeekCondition&) = delete;

    // The equality value of the key column; a null value asks for the entries
    // whose key is NULL. The invalid-operation error beyond the segments.
    void SetSegment(uint16_t in_column, const DSIExtKeySegment& in_value, bool in_copy);

    bool HasLastColumnCondition() const { return !m_lastColumnCondition.IsNull(); }
    // The invalid-operation error without a condition.
    const DSIExtColumnCondition& GetLastColumnCondition() const;
    DSIExtColumnCondition& GetLastColumnCondition();
    // The invalid-argument error for none, the invalid-operation error when
    // one is set. Not checked against the index.
    void SetLastColumnCondition(Support::AutoPtr<DSIExtColumnCondition> in_condition);
    // Hands the condition over; the invalid-operation error without one.
    Support::AutoPtr<DSIExtColumnCondition> TakeLastColumnCondition();

    const IUseableIndexMetadata& GetIndexMetadata() const { return m_index; }
    const std::vector<DSIExtKeySegment>& GetSegments() const { return m_segments; }
    uint16_t GetSegmentCount() const { return static_cast<uint16_t>(m_segments.size()); }

private:
    void Validate() const;

    const IUseableIndexMetadata& m_index;
    std::vector<DSIExtKeySegment> m_segments;
    Support::AutoPtr<DSIExtColumnCondition> m_lastColumnCondition;
    Support::AutoVector<DSIExtKeyBuffer> m_buffers;
};

} // namespace SQLEngine
} // namespace Tavro
