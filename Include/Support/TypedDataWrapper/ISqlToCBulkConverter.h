// Converts every value of a column segment into an application's bound C
// buffers in one call, instead of one converter call per cell. Made by a
// connection's bulk converter factory for one pair of SQL and C types; owned
// by its caller and used by one thread at a time.
#pragma once

#include <cstdint>

namespace Tavro {
namespace Support {

struct AbstractColumnSegment;
class IBulkConversionListener;

class ISqlToCBulkConverter
{
public:
    virtual ~ISqlToCBulkConverter() = default;

    /// Writes row k's value at io_values + k * in_valueStride (nothing when
    /// io_values is null) and its length entry at io_lengths + k *
    /// in_lengthStride bytes, for every row of the segment; in_bufferLength is
    /// the room of one bound value. Outcomes of single rows go to the
    /// listener, whose row counter holds the segment's first row on entry and
    /// is advanced once per row, NULL rows included. Returns the rows
    /// converted.
    virtual uint64_t Convert(const AbstractColumnSegment& in_segment,
                             void* io_values,
                             int64_t in_bufferLength,
                             int64_t in_valueStride,
                             int64_t* io_lengths,
                             int64_t in_lengthStride,
                             IBulkConversionListener& in_listener) = 0;

    /// True when the length entries follow ODBC's conventions: a length,
    /// SQL_NULL_DATA (-1) or SQL_NO_TOTAL (-4).
    virtual bool UsesODBCConventionsForOutputLengths() const = 0;

    /// Convert for a segment of a custom kind.
    virtual uint64_t ConvertCustom(const AbstractColumnSegment& in_segment,
                                   void* io_values,
                                   int64_t in_bufferLength,
                                   int64_t in_valueStride,
                                   int64_t* io_lengths,
                                   int64_t in_lengthStride,
                                   IBulkConversionListener& in_listener) = 0;
};

} // namespace Support
} // namespace Tavro
