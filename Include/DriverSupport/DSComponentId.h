// Message components of the driver-support libraries: they select the
// message file in which a key of their errors is looked up.
#pragma once

#include <cstdint>

namespace Tavro {
namespace DriverSupport {

// Errors of the driver-support library; texts in "DSMessages".
constexpr int32_t DS_ERROR = 110;
// Errors of the OAuth library; texts in "DSOAuthMessages".
constexpr int32_t DS_OAUTH_ERROR = 870;

// The message file names the product registers for those components.
extern const char* const DS_MESSAGES_FILE;       // "DSMessages"
extern const char* const DS_OAUTH_MESSAGES_FILE; // "DSOAuthMessages"

// The namespace every driver-support class logs under.
extern const char* const DS_LOG_NAMESPACE; // "Tavro::DriverSupport"

} // namespace DriverSupport
} // namespace Tavro
