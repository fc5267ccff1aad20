#pragma once

#include "DSI/IResult.h"

#include <cstdint>

namespace Tavro {
namespace Support {
class SqlData;
} // namespace Support

namespace Drune {

// Reads the values of one result column; one per column, owned by the
// execution context.
class IDruneDataRetriever
{
public:
    virtual ~IDruneDataRetriever();

    // The current row's cell into io_data, or its null flag. Character and
    // binary values are copied from byte in_offset, at most in_maxSize bytes
    // (-1: no limit); true while bytes of the cell remain. in_row only
    // numbers a posted warning.
    virtual bool RetrieveData(Support::SqlData& io_data, uint64_t in_row, int64_t in_offset,
                              int64_t in_maxSize) const = 0;

    // The direct read the column offers (see DSI::IResult). Default: none.
    virtual DSI::DirectCellForm GetDirectForm() const;
    // FIXED: the value RetrieveData would put into the holder, written at
    // out_value; false for a null cell. Default: raises InvalidOperation.
    virtual bool ReadFixed(void* out_value) const;
    // BYTES: the cell's own bytes, in place in the row set; false for a null
    // cell. Default: raises InvalidOperation.
    virtual bool ViewBytes(const void*& out_bytes, uint64_t& out_length) const;
};

} // namespace Drune
} // namespace Tavro
