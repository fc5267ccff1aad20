#pragma once

namespace Tavro {
namespace SQLEngine {

// The doubles nearest to pi, 180 / pi and pi / 180.
inline constexpr double SE_PI = 3.141592653589793;
inline constexpr double SE_RADIANS_TO_DEGREES = 57.29577951308232;
inline constexpr double SE_DEGREES_TO_RADIANS = 0.017453292519943295;

} // namespace SQLEngine
} // namespace Tavro
