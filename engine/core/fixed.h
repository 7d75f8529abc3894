// Numeric conversions shared by the whole engine.
#pragma once

#include <cmath>
#include <cstdint>

#include <xmmintrin.h>

// The one float-to-integer conversion of the engine: round to nearest, ties to even (the default
// rounding mode), and INT32_MIN for NaN or a value outside the 32-bit range, as the x86 conversion does.
inline int32_t kiro_round_to_int(float v) {
    if (!(v >= -2147483648.0f && v < 2147483648.0f)) return INT32_MIN;
    // cvtss2si rounds by the current mode like lrintf, but inline instead of a library call.
    return _mm_cvtss_si32(_mm_set_ss(v));
}
