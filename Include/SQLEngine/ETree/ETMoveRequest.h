#pragma once

#include "DSI/DSIResultTypes.h"

#include <cstdint>

namespace Tavro {
namespace SQLEngine {

// How a relation moves: rows are fetched with DSI_DIR_NEXT and offset 1; the
// offset counts for the absolute and relative directions.
struct ETMoveRequest
{
    ETMoveRequest(DSI::DSIDirection in_direction, int64_t in_offset) : m_direction(in_direction), m_offset(in_offset) {}

    DSI::DSIDirection m_direction;
    int64_t m_offset;
};

} // namespace SQLEngine
} // namespace Tavro
