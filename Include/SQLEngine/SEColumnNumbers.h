#pragma once

#include <cstdint>

namespace Tavro {
namespace SQLEngine {

// The largest column number of a relation, and the mark of an unset one.
const uint16_t SE_MAX_COLUMN_NUMBER = 65534;
const uint16_t SE_INVALID_COLUMN_NUMBER = 65535;

} // namespace SQLEngine
} // namespace Tavro
