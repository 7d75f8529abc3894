// Triangle corners in 28.4 fixed point and the edge stepper that walks them, shared by every family.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

#include <emmintrin.h>
#include <xmmintrin.h>

#include "core/fixed.h"

// One corner as a set-up sees it: x and y in 28.4 fixed point and N float interpolants (1/z first
// when the family carries it, then the family's others).
template <int N>
struct TriangleCorner {
    int32_t x;
    int32_t y;
    std::array<float, N> value;
};

// Screen coordinate to 28.4 fixed point: times 16, rounded to nearest (halves to even).
inline int32_t ToFixed28_4(float screen) { return kiro_round_to_int(screen * 16.0f); }

// dP/dx and dP/dy of each interpolant, per pixel.
template <int N>
struct PlaneGradients {
    std::array<float, N> dX;
    std::array<float, N> dY;
};

// The walker of one edge from its top corner to its bottom corner.
template <int N>
struct TriangleEdge {
    int32_t x;                       // first pixel column at or right of the edge on the current row
    int32_t xStep;                   // floor of the columns moved per row
    int32_t numerator;               // remainder of that slope, 0 <= numerator < denominator
    int32_t denominator;             // 16 x the edge height in 28.4 units
    int32_t errorTerm;               // accumulated remainder, 0 <= errorTerm < denominator
    int32_t y;                       // current pixel row
    int32_t height;                  // rows left to walk
    std::array<float, N> value;      // interpolants at pixel (x, y)
    std::array<float, N> step;       // change per row when x moves by xStep
    std::array<float, N> stepExtra;  // change for the extra column of a carry
};

struct FloorQuotient {
    int64_t quotient;
    int64_t remainder;  // 0 <= remainder < divisor
};

// Floor division with a non-negative remainder, exact for negative dividends; divisor > 0.
inline FloorQuotient FloorDivMod(int64_t dividend, int64_t divisor) {
    int64_t quotient, remainder;
    if (dividend >= INT32_MIN && dividend <= INT32_MAX && divisor <= INT32_MAX) {
        // The usual case: a 32-bit division, several times faster than the 64-bit one, same result.
        quotient = static_cast<int32_t>(dividend) / static_cast<int32_t>(divisor);
        remainder = static_cast<int32_t>(dividend) % static_cast<int32_t>(divisor);
    } else {
        quotient = dividend / divisor;
        remainder = dividend % divisor;
    }
    if (remainder < 0) {
        quotient -= 1;
        remainder += divisor;
    }
    return {quotient, remainder};
}

// ceil(v / 16) of a 28.4 value: the first pixel row (or column) at or after it.
inline int32_t CeilFixed28_4(int32_t v) {
    // The arithmetic shift of a signed value is the floor division by 16 (C++20 defines it so).
    return static_cast<int32_t>((static_cast<int64_t>(v) + 15) >> 4);
}

// CeilFixed28_4 of a coordinate within SmallEdgeCoordinateLimit, in 32 bits: v + 15 cannot overflow.
inline int32_t CeilSmallFixed28_4(int32_t v) { return (v + 15) >> 4; }

// The largest 28.4 coordinate, in magnitude, of corners whose edge set-up fits 32 bits: 1024 pixels.
// With every corner coordinate within it, |dM| and |dN| are at most 2^15 and a row at most 2^10, so each
// of the products of an edge's start dividend is at most 2^29, the dividend below 2^31, and the
// denominator 16 dN at most 2^19.
constexpr int32_t SmallEdgeCoordinateLimit = 1 << 14;

inline bool FitsSmallEdges(int32_t v) {
    // In unsigned arithmetic, so that INT32_MIN (a corner that could not be converted) is simply large.
    return static_cast<uint32_t>(v) + static_cast<uint32_t>(SmallEdgeCoordinateLimit) <=
           2u * static_cast<uint32_t>(SmallEdgeCoordinateLimit);
}

// The exact floor division of the start and slope dividends in the width the corners allow.
template <bool Small>
inline FloorQuotient EdgeDivision(int64_t dividend, int64_t divisor) {
    if constexpr (Small) {
        const int32_t n = static_cast<int32_t>(dividend), d = static_cast<int32_t>(divisor);
        int32_t quotient = n / d, remainder = n % d;
        if (remainder < 0) {
            quotient -= 1;
            remainder += d;
        }
        return {quotient, remainder};
    } else {
        return FloorDivMod(dividend, divisor);
    }
}

// The integer part of an edge from (tx, ty) to (bx, by) whose first row y and positive row count height
// are known. The products are formed in 64 bits so that large (supersampled) targets cannot overflow
// them; inside the 32-bit range the results are the same. Small (every coordinate within
// SmallEdgeCoordinateLimit, which the caller has checked) divides in 32 bits without testing each
// dividend's range; with Narrow too it forms the dividend in 32 bits, where (see SmallEdgeCoordinateLimit)
// it and its products fit: fewer instructions in the Gouraud set-up, while the textured set-ups, short of
// registers, were measured a little longer with it. An edge of height 1 gets a slope of 0: walkers step an
// edge only height times, so its slope moves it only past its last row.
template <bool Small = false, bool Narrow = false, int N>
[[gnu::always_inline]] inline void SetupEdgeStepsOfRows(TriangleEdge<N> &edge, int32_t tx, int32_t ty, int32_t bx,
                                                        int32_t by, int32_t y, int32_t height) {
    static_assert(Small || !Narrow);
    edge.y = y;
    edge.height = height;
    // 16 y dM - ty dM + tx dN - 1 + 16 dN, gathered as dM (16 y - ty) + dN (tx + 16) - 1: two products
    // instead of three (16 y - ty is the row's prestep in 28.4 units, 0..15), the same value.
    int64_t dM, denominator, dividend;
    if constexpr (Narrow) {
        const int32_t dN32 = by - ty, dM32 = bx - tx;
        dM = dM32;
        denominator = dN32 * 16;
        dividend = dM32 * (y * 16 - ty) + dN32 * (tx + 16) - 1;
    } else {
        const int64_t dN = static_cast<int64_t>(by) - ty;
        dM = static_cast<int64_t>(bx) - tx;
        denominator = dN * 16;
        dividend = dM * (static_cast<int64_t>(y) * 16 - ty) + dN * (static_cast<int64_t>(tx) + 16) - 1;
    }
    const FloorQuotient start = EdgeDivision<Small>(dividend, denominator);
    edge.x = static_cast<int32_t>(start.quotient);
    edge.errorTerm = static_cast<int32_t>(start.remainder);
    edge.denominator = static_cast<int32_t>(denominator);
    if (height == 1) {
        // An edge of one row is never stepped to a row it draws: the slope's division is left out, the
        // slope taken as 0 (most edges of a small triangle are of one row).
        edge.xStep = 0;
        edge.numerator = 0;
        return;
    }
    const FloorQuotient slope = EdgeDivision<Small>(dM * 16, denominator);
    edge.xStep = static_cast<int32_t>(slope.quotient);
    edge.numerator = static_cast<int32_t>(slope.remainder);
}

// The same with the first row and the rows counted from the corners. Returns false for an edge of height
// 0, which gets only y and height.
template <bool Small = false, int N>
[[gnu::always_inline]] inline bool SetupEdgeSteps(TriangleEdge<N> &edge, int32_t tx, int32_t ty, int32_t bx,
                                                  int32_t by) {
    const int32_t y = CeilFixed28_4(ty);
    const int32_t height = CeilFixed28_4(by) - y;
    if (height <= 0) {
        edge.y = y;
        edge.height = height;
        return false;
    }
    SetupEdgeStepsOfRows<Small>(edge, tx, ty, bx, by, y, height);
    return true;
}

// The integer part of the edge from t to b (SetupEdgeSteps); an edge with no row to walk gets only y
// and height, everything else 0.
template <bool Small = false, int N>
[[gnu::always_inline]] inline void SetupEdgeColumns(TriangleEdge<N> &edge, const TriangleCorner<N> &t,
                                                    const TriangleCorner<N> &b) {
    if (SetupEdgeSteps<Small>(edge, t.x, t.y, b.x, b.y)) return;
    const int32_t y = edge.y, height = edge.height;
    edge = TriangleEdge<N>{};
    edge.y = y;
    edge.height = height;
}

// The interpolants of an edge whose integer part is set, from its top corner t: they start at the edge's
// first pixel centre (pre-stepped from t along y, then x) and step with the edge. Only the first Carried
// are set up, the others are 0; an edge with no row to walk keeps all of them 0. This body is taken into
// its caller; SetupEdgeValues below is the same as a call.
template <int Carried, int N>
[[gnu::always_inline]] inline void SetupEdgeValuesInline(TriangleEdge<N> &edge, const TriangleCorner<N> &t,
                                                         const PlaneGradients<N> &gradients) {
    static_assert(Carried >= 0 && Carried <= N);
    if (edge.height <= 0) return;
    for (int i = Carried; i < N; ++i) edge.value[i] = edge.step[i] = edge.stepExtra[i] = 0.0f;
    if constexpr (Carried > 0) {
        const float yPrestep = static_cast<float>(static_cast<int64_t>(edge.y) * 16 - t.y) / 16.0f;
        const float xPrestep = static_cast<float>(static_cast<int64_t>(edge.x) * 16 - t.x) / 16.0f;
        const float xStep = static_cast<float>(edge.xStep);
        for (int i = 0; i < Carried; ++i) {
            float v = t.value[i] + yPrestep * gradients.dY[i];
            v = v + xPrestep * gradients.dX[i];
            edge.value[i] = v;
            edge.step[i] = xStep * gradients.dX[i] + gradients.dY[i];
            edge.stepExtra[i] = gradients.dX[i];
        }
    }
}

template <int Carried, int N>
void SetupEdgeValues(TriangleEdge<N> &edge, const TriangleCorner<N> &t, const PlaneGradients<N> &gradients) {
    SetupEdgeValuesInline<Carried>(edge, t, gradients);
}

// Builds the edge from corners[top] to corners[bottom]: its integer part, then the first Carried
// interpolants (a right edge carries just those its span fillers read).
template <int Carried, int N>
void SetupTriangleEdgeCarrying(TriangleEdge<N> &edge, int32_t top, int32_t bottom, const TriangleCorner<N> *corners,
                               const PlaneGradients<N> &gradients) {
    SetupEdgeColumns(edge, corners[top], corners[bottom]);
    SetupEdgeValues<Carried>(edge, corners[top], gradients);
}

template <int N>
void SetupTriangleEdge(TriangleEdge<N> &edge, int32_t top, int32_t bottom, const TriangleCorner<N> *corners,
                       const PlaneGradients<N> &gradients) {
    SetupTriangleEdgeCarrying<N>(edge, top, bottom, corners, gradients);
}

// v + extra when carry, else v itself, bit for bit (also a -0.0f stays -0.0f), without a branch:
// the carries of an edge come in no pattern a predictor could learn.
inline float SelectStepped(float v, float extra, uint32_t carryMask) {
    const uint32_t stepped = std::bit_cast<uint32_t>(v + extra);
    const uint32_t kept = std::bit_cast<uint32_t>(v);
    return std::bit_cast<float>((stepped & carryMask) | (kept & ~carryMask));
}

// StepEdgeColumns in portable form: the same unsigned arithmetic as its x86-64 instructions, for every
// input (a build without them takes it; the tests hold the two together).
inline uint32_t StepEdgeColumnsPortable(int32_t &x, int32_t &errorTerm, int32_t xStep, int32_t numerator,
                                        int32_t denominator) {
    const uint32_t error = static_cast<uint32_t>(errorTerm) + static_cast<uint32_t>(numerator);
    const uint32_t carryMask = 0u - (error >= static_cast<uint32_t>(denominator) ? 1u : 0u);
    x = static_cast<int32_t>(static_cast<uint32_t>(x) + static_cast<uint32_t>(xStep) + (carryMask & 1u));
    errorTerm = static_cast<int32_t>(error - (static_cast<uint32_t>(denominator) & carryMask));
    return carryMask;
}

// The integer part of one row down: x by its slope and, on a carry of the error term, one column more.
// Returns the carry as a mask, all ones when the extra column was taken. On x86-64 the carry is decided
// on the flags of one subtraction (see StepEdgeColumnsKept), the borrow flipped into the carry; the
// compare is unsigned, the signed one for 0 <= errorTerm + numerator <= INT32_MAX and denominator > 0.
inline uint32_t StepEdgeColumns(int32_t &x, int32_t &errorTerm, int32_t xStep, int32_t numerator, int32_t denominator) {
#if defined(__GNUC__) && defined(__x86_64__)
    uint32_t error = static_cast<uint32_t>(errorTerm), column = static_cast<uint32_t>(x), reduced, carryMask;
    asm("addl %[numerator], %[error]\n\t"
        "movl %[error], %[reduced]\n\t"
        "subl %[denominator], %[reduced]\n\t"  // a borrow: below the denominator, no carry
        "cmovael %[reduced], %[error]\n\t"     // a carry takes the denominator off
        "cmc\n\t"                              // the flag now says carry
        "sbbl %[mask], %[mask]\n\t"            // all ones on a carry, which stays in the flags
        "adcl $0, %[column]\n\t"               // one column more on a carry
        "addl %[xStep], %[column]"
        : [error] "+&r"(error), [reduced] "=&r"(reduced), [mask] "=&r"(carryMask), [column] "+&r"(column)
        : [numerator] "rm"(numerator), [denominator] "rm"(denominator), [xStep] "rme"(xStep)
        : "cc");
    errorTerm = static_cast<int32_t>(error);
    x = static_cast<int32_t>(column);
    return carryMask;
#else
    return StepEdgeColumnsPortable(x, errorTerm, xStep, numerator, denominator);
#endif
}

// StepEdgeColumns for a walker that keeps its edge in registers, the carry decided on the flags of one
// subtraction: from a compare the compiler forms the carry in a byte and widens it, three instructions
// more per row. Returns the opposite of the carry mask: all ones when the extra column was NOT taken.
// The compare is unsigned, which is the signed one for 0 <= errorTerm + numerator <= INT32_MAX and
// denominator > 0 (an edge's error term and numerator are below its denominator).
[[gnu::always_inline]] inline uint32_t StepEdgeColumnsKept(int32_t &x, int32_t &errorTerm, int32_t xStep,
                                                           int32_t numerator, int32_t denominator) {
#if defined(__GNUC__) && defined(__x86_64__)
    uint32_t error = static_cast<uint32_t>(errorTerm), column = static_cast<uint32_t>(x), reduced, keep;
    asm("addl %[numerator], %[error]\n\t"
        "movl %[error], %[reduced]\n\t"
        "subl %[denominator], %[reduced]\n\t"  // a borrow: below the denominator, no carry
        "sbbl %[keep], %[keep]\n\t"            // all ones on a borrow, which stays in the flags
        "cmovael %[reduced], %[error]\n\t"     // a carry takes the denominator off
        "sbbl $-1, %[column]\n\t"              // one column more unless a borrow
        "addl %[xStep], %[column]"
        : [error] "+&r"(error), [reduced] "=&r"(reduced), [keep] "=&r"(keep), [column] "+&r"(column)
        : [numerator] "rm"(numerator), [denominator] "rm"(denominator), [xStep] "rme"(xStep)
        : "cc");
    errorTerm = static_cast<int32_t>(error);
    x = static_cast<int32_t>(column);
    return keep;
#else
    return ~StepEdgeColumns(x, errorTerm, xStep, numerator, denominator);
#endif
}

// SelectStepped four lanes at a time: value + step, plus extra where the mask (a carry mask in every
// lane) is set; the same single-precision additions lane by lane and the same bitwise choice.
inline __m128 StepLanes(__m128 value, __m128 step, __m128 extra, __m128 mask) {
    const __m128 v = _mm_add_ps(value, step);
    return _mm_or_ps(_mm_and_ps(mask, _mm_add_ps(v, extra)), _mm_andnot_ps(mask, v));
}

// StepLanes with the carry's choice made by an addition instead of a bitwise choice: value + step, then
// + extra where keepMask (StepEdgeColumnsKept's) is clear and + -0.0 where it is set. Adding -0.0 leaves
// every value as it is (+0.0, -0.0 and NaN included), so the lanes are StepLanes' bit for bit with one
// operation less. flippedExtra is extra with every sign bit flipped; negativeZero is -0.0 in every lane.
[[gnu::always_inline]] inline __m128 StepLanesKept(__m128 value, __m128 step, __m128 flippedExtra, __m128 keepMask,
                                                   __m128 negativeZero) {
    const __m128 v = _mm_add_ps(value, step);
    return _mm_add_ps(v, _mm_xor_ps(_mm_andnot_ps(keepMask, flippedExtra), negativeZero));
}

// One row down: the integer part (StepEdgeColumns), and the first Carried interpolants step with it.
template <int Carried, int N>
inline void StepTriangleEdgeCarrying(TriangleEdge<N> &edge) {
    edge.y += 1;
    edge.height -= 1;
    const uint32_t carryMask = StepEdgeColumns(edge.x, edge.errorTerm, edge.xStep, edge.numerator, edge.denominator);
    // Four interpolants at a time in one register.
    constexpr int Vector = Carried / 4 * 4;
    if constexpr (Vector > 0) {
        const __m128 mask = _mm_castsi128_ps(_mm_set1_epi32(static_cast<int32_t>(carryMask)));
        for (int i = 0; i < Vector; i += 4) {
            _mm_storeu_ps(&edge.value[i], StepLanes(_mm_loadu_ps(&edge.value[i]), _mm_loadu_ps(&edge.step[i]),
                                                    _mm_loadu_ps(&edge.stepExtra[i]), mask));
        }
    }
    for (int i = Vector; i < Carried; ++i) {
        edge.value[i] = SelectStepped(edge.value[i] + edge.step[i], edge.stepExtra[i], carryMask);
    }
}

template <int N>
inline void StepTriangleEdge(TriangleEdge<N> &edge) {
    StepTriangleEdgeCarrying<N>(edge);
}
