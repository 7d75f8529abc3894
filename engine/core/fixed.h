// Numeric conversions shared by the whole engine.
#pragma once

#include <cmath>
#include <cstdint>

#include <emmintrin.h>
#include <xmmintrin.h>

#include "core/target_isa.h"

#if !KIRO_TARGET_X86
#include <wasm_simd128.h>
#endif

// The x86 conversion's result, written out: round to nearest, ties to even (the one rounding mode the
// engine runs in), and INT32_MIN ("integer indefinite") for NaN and for anything outside the 32-bit
// range. A value that rounds to 2^31 is outside; one that rounds to -2^31 is inside and gives the same.
inline int32_t kiro_round_to_int_portable(float v) {
    const float rounded = std::nearbyint(v);
    return rounded >= -2147483648.0f && rounded < 2147483648.0f ? static_cast<int32_t>(rounded) : INT32_MIN;
}

// The one float-to-integer conversion of the engine: round to nearest, ties to even (the default
// rounding mode), and INT32_MIN for NaN or a value outside the 32-bit range, as the x86 conversion does.
// cvtss2si rounds by the current mode like lrintf, inline instead of a library call, and itself gives
// the "integer indefinite" INT32_MIN for NaN and for anything outside the range: no test needed. A
// WebAssembly build rounds by f32.nearest and truncates in range, the same result for every float.
inline int32_t kiro_round_to_int(float v) {
#if KIRO_TARGET_X86
    return _mm_cvtss_si32(_mm_set_ss(v));
#else
    return kiro_round_to_int_portable(v);
#endif
}

// kiro_round_to_int of each of four lanes (cvtps2dq). A WebAssembly build has no conversion that
// rounds: its lanes round by f32x4.nearest, truncate with saturation, and take INT32_MIN wherever the
// rounded value is outside [-2^31, 2^31) or not a number, as cvtps2dq gives.
inline __m128i kiro_round_lanes_to_int(__m128 v) {
#if KIRO_TARGET_X86
    return _mm_cvtps_epi32(v);
#else
    const v128_t rounded = wasm_f32x4_nearest((v128_t)v);
    const v128_t inside = wasm_v128_and(wasm_f32x4_ge(rounded, wasm_f32x4_splat(-2147483648.0f)),
                                        wasm_f32x4_lt(rounded, wasm_f32x4_splat(2147483648.0f)));
    return (__m128i)(wasm_v128_bitselect(wasm_i32x4_trunc_sat_f32x4(rounded), wasm_i32x4_splat(INT32_MIN), inside));
#endif
}
