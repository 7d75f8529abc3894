// Numeric conversions shared by the whole engine.
#pragma once

#include <cmath>
#include <cstdint>

#include <xmmintrin.h>

// The one float-to-integer conversion of the engine: round to nearest, ties to even (the default
// rounding mode), and INT32_MIN for NaN or a value outside the 32-bit range, as the x86 conversion does.
// cvtss2si rounds by the current mode like lrintf, inline instead of a library call, and itself gives
// the "integer indefinite" INT32_MIN for NaN and for anything outside the range: no test needed.
inline int32_t kiro_round_to_int(float v) { return _mm_cvtss_si32(_mm_set_ss(v)); }
