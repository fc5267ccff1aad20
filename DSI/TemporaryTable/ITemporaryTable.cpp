// The cursor arithmetic shared by the temporary tables that know their size.
#include "DSI/TemporaryTable/ITemporaryTable.h"

#include <limits>

namespace Tavro {
namespace DSI {

namespace {

// Computes the new zero-based row for a cursor move, given the row count, and returns false when
// the move cannot be made as asked. Moves past the end stop at the last row and moves before the
// start at row 0. NO_ROW is also what stopping at the last row of an empty table gives, as 0 - 1
// wraps to it.
const uint64_t NO_ROW = std::numeric_limits<uint64_t>::max();

// Ends past the last row on it, false.
bool StopAtLast(uint64_t in_rowCount, uint64_t& io_row)
{
    io_row = in_rowCount - 1;
    return false;
}

// In a table of 10 rows, +1 from row 8 reaches row 9, while +5 stops at row 9 and returns false.
// Going back, -3 from row 5 gives row 2, and from row 2 it stops at row 0 with false.
bool MoveRelative(int64_t in_offset, uint64_t in_rowCount, uint64_t& io_row)
{
    if (in_offset >= 0)
    {
        const uint64_t steps = static_cast<uint64_t>(in_offset);
        // Checked before adding, since a wrapped sum could look like a valid row.
        if (io_row > NO_ROW - steps)
        {
            return false;
        }
        if (io_row + steps < in_rowCount)
        {
            io_row += steps;
            return true;
        }
        return StopAtLast(in_rowCount, io_row);
    }
    // The magnitude, without overflow at the smallest value.
    const uint64_t steps = 0 - static_cast<uint64_t>(in_offset);
    if (io_row >= steps)
    {
        io_row -= steps;
        return true;
    }
    io_row = 0;
    return false;
}

} // namespace

bool ITemporaryTable::MoveRow(DSIDirection in_direction, int64_t in_offset, uint64_t in_rowCount, uint64_t& io_row)
{
    switch (in_direction)
    {
        case DSI_DIR_FIRST:
            io_row = 0;
            return in_rowCount > 0;
        case DSI_DIR_LAST:
            if (in_rowCount > 0)
            {
                io_row = in_rowCount - 1;
            }
            return in_rowCount > 0;
        case DSI_DIR_NEXT:
            // Adding 1 to NO_ROW would wrap to row 0 and pass for a successful move.
            if (NO_ROW == io_row)
            {
                return false;
            }
            if (io_row + 1 < in_rowCount)
            {
                ++io_row;
                return true;
            }
            return StopAtLast(in_rowCount, io_row);
        case DSI_DIR_PRIOR:
            if (0 == io_row)
            {
                return false;
            }
            --io_row;
            return true;
        case DSI_DIR_ABSOLUTE:
            if (in_offset < 0)
            {
                io_row = 0;
                return false;
            }
            if (static_cast<uint64_t>(in_offset) < in_rowCount)
            {
                io_row = static_cast<uint64_t>(in_offset);
                return true;
            }
            return StopAtLast(in_rowCount, io_row);
        case DSI_DIR_RELATIVE:
            return MoveRelative(in_offset, in_rowCount, io_row);
        default:
            return false;
    }
}

} // namespace DSI
} // namespace Tavro
