#pragma once

#include <cstdint>

namespace Tavro {
namespace DSI {

// What a result is: a row count or a set of rows.
enum DSIResultType : int32_t
{
    ROW_COUNT = 0,
    RESULT_SET = 1
};

// The cursor type asked of a result. Only forward-only cursors are named so
// far; the type holds any other ODBC cursor kind a driver adds.
enum DSICursorType : int32_t
{
    DSI_FORWARD_ONLY = 0
};

// Where IResult::Move goes. The offset counts for the absolute direction (a
// row number) and the relative one (added to the current row); 5 is a
// further direction that no built-in result accepts.
enum DSIDirection : int32_t
{
    DSI_DIR_FIRST = 0,
    DSI_DIR_LAST = 1,
    DSI_DIR_NEXT = 2,
    DSI_DIR_PRIOR = 3,
    DSI_DIR_ABSOLUTE = 4,
    DSI_DIR_RELATIVE = 6
};

} // namespace DSI
} // namespace Tavro
