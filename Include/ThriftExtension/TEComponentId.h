// Message component and log namespace of the transport extension.
#pragma once

#include <cstdint>

namespace Tavro {
namespace ThriftExtension {

// Errors of the transport extension; texts in "ThriftExtensionMessages".
constexpr int32_t TE_ERROR = 200;
extern const char* const TE_MESSAGES_FILE; // "ThriftExtensionMessages"
extern const char* const TE_LOG_NAMESPACE; // "Tavro::ThriftExtension"

} // namespace ThriftExtension
} // namespace Tavro
