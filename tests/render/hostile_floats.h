// The float values no ordinary scene holds, for the tests that hand them to the engine.
#pragma once

#include <limits>

inline constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
inline constexpr float Inf = std::numeric_limits<float>::infinity();
