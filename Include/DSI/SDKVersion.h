#pragma once

namespace Tavro {
namespace DSI {

// The version of the driver framework itself: logged at start-up, and the
// driver version a driver reports until it sets its own.
constexpr int SDK_VERSION_MAJOR = 1;
constexpr int SDK_VERSION_MINOR = 0;
constexpr int SDK_VERSION_REVISION = 0;
constexpr int SDK_VERSION_BUILD = 1;

} // namespace DSI
} // namespace Tavro
