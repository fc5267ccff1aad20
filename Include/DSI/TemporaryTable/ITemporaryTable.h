#pragma once

#include "DSI/DSIResultTypes.h"
#include "DSI/IResult.h"

#include <cstdint>

namespace Tavro {
namespace Support {
class SqlData;
} // namespace Support

namespace DSI {

// A result whose rows its owner writes before reading them back.
class ITemporaryTable : public IResult
{
public:
    ~ITemporaryTable() override;

    // Starts a new row, which becomes the current one.
    virtual void AppendRow() = 0;

    // Writes one column of the row just appended, from the byte offset.
    virtual bool WriteData(uint16_t in_column, Support::SqlData* in_sqlData, uint64_t in_offset) = 0;

    // Whether the last appended row filled its block.
    virtual bool LastAppendFilledBlock() = 0;

    // The cursor arithmetic of a table of in_rowCount rows: moves io_row
    // (all ones: no row) as the direction and offset say and answers whether
    // it stands on a row. A move past either end stays on the last (or
    // first) row and answers false; an unknown direction changes nothing.
    static bool MoveRow(DSIDirection in_direction, int64_t in_offset, uint64_t in_rowCount, uint64_t& io_row);
};

} // namespace DSI
} // namespace Tavro
