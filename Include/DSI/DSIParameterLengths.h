// The length a data store describes a character parameter marker with when
// the marker takes text of any length (its target has no length of its
// own): 0, "no limit", as drivers describe their max-length types. A client
// that sizes an array of values by the description (pyodbc's
// fast_executemany) then sends each value of such a marker at execution
// instead of allocating rows times the longest text; one that binds the
// described size as the column size is not held to it either: a value
// longer than whatever column size it binds is sent whole.
#pragma once

#include <cstdint>

namespace Tavro {
namespace DSI {

constexpr uint32_t DSI_UNBOUNDED_TEXT_PARAMETER_LENGTH = 0;

} // namespace DSI
} // namespace Tavro
