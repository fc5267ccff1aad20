#pragma once

#include <cstdint>

namespace Tavro {
namespace Support {

// Component identifiers: they select the message file in which a key is
// looked up. 0 is used by pre-formatted messages, which have no component.
constexpr int32_t ODBC_ERROR = 1;
constexpr int32_t DSI_ERROR = 2;
constexpr int32_t SUPPORT_ERROR = 3;
constexpr int32_t SQL_ENGINE_ERROR = 4;

} // namespace Support
} // namespace Tavro
