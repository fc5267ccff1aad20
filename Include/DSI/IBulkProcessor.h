// The data-transfer layer's side of a bulk fetch: one processor per bound
// column, to which a result that fetches in bulk hands the segments of that
// column.
#pragma once

#include <cstdint>

namespace Tavro {
namespace Support {
struct AbstractColumnSegment;
} // namespace Support

namespace DSI {

class IBulkProcessor
{
public:
    virtual ~IBulkProcessor() = default;

    /// The 0-based result column whose segments it takes.
    virtual uint16_t GetColumnIndex() const = 0;

    /// Delivers the segment's rows after those already delivered in the
    /// current rowset; returns the rows delivered.
    virtual uint64_t Process(const Support::AbstractColumnSegment& in_segment) = 0;
};

} // namespace DSI
} // namespace Tavro
