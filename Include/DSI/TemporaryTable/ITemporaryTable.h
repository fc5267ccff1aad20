#pragma once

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
};

} // namespace DSI
} // namespace Tavro
