#pragma once

#include <cstdint>

namespace Tavro {
namespace SQLEngine {

// How a sorted temporary table moves once sorted.
enum ETMoveMode : int32_t
{
    // Forward only, serving a row only when its keys differ from the row
    // before it.
    ET_MOVE_DISTINCT = 0,
    // Forward only, every row, releasing the blocks passed.
    ET_MOVE_FORWARD = 1,
    // Every direction of the base table.
    ET_MOVE_ANY = 2,

    ET_MOVE_MIN = ET_MOVE_DISTINCT,
    ET_MOVE_MAX = ET_MOVE_ANY
};

} // namespace SQLEngine
} // namespace Tavro
