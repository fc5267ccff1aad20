#pragma once

#include <cstdint>

namespace Tavro {
namespace Support {
class SqlData;
} // namespace Support

namespace DSI {

// A table being created row by row (CREATE TABLE AS SELECT), handed out by a
// data engine that supports it. The engine appends a row, writes every value
// of it piece by piece, finishes the table after the last row and then
// destroys the template; one destroyed without Finish was abandoned. What a
// template does with the rows is the data engine's choice.
class ITableTemplate
{
public:
    virtual ~ITableTemplate() = default;

    // Starts the next row.
    virtual void AppendRow() = 0;
    // One piece of the value of the column in the current row, from the byte
    // offset; a null value with in_isDefault asks for the column's default.
    // True when the value had to be truncated.
    virtual bool WriteData(uint16_t in_column, Support::SqlData* in_data, int64_t in_offset, bool in_isDefault) = 0;
    // After the last row.
    virtual void Finish() = 0;
};

} // namespace DSI
} // namespace Tavro
