// The length a data store describes a character parameter marker with when
// the marker takes text of any length (its target has no length of its
// own): the longest text the ODBC layer sends. An application may bind such
// a marker with any column size; a value longer than that size is sent
// whole, as the description promised.
#pragma once

#include <cstdint>

namespace Tavro {
namespace DSI {

constexpr uint32_t DSI_UNBOUNDED_TEXT_PARAMETER_LENGTH = 2147483647;

} // namespace DSI
} // namespace Tavro
