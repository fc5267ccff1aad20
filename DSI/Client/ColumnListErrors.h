// The errors of column lookups shared by the column lists.
#pragma once

#include "Support/tavro_wstring.h"

#include <cstdint>

namespace Tavro {
namespace DSI {

[[noreturn]] void ThrowInvalidColumnNumber(uint32_t in_index);
[[noreturn]] void ThrowInvalidColumnName(const Support::tavro_wstring& in_name);

} // namespace DSI
} // namespace Tavro
