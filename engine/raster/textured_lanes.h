// The per-interpolant loops of the textured set-up, four interpolants to a register.
//
// The textured families carry 6 or 9 interpolants. Each function below does the very same single-
// precision operations as its scalar form, in the same order, one lane per interpolant: only the
// number of instructions changes, not a bit of any result (the build contracts no multiply-add, and
// SSE rounds by the same MXCSR mode as the scalar code). Interpolant counts under 4 take the scalar
// forms, which would otherwise read past the corner's values.
#pragma once

#include <cstdint>
#include <type_traits>

#include <emmintrin.h>
#include <xmmintrin.h>

#include "core/fixed.h"
#include "raster/plane_gradients.h"
#include "raster/raster_state.h"
#include "raster/scanline_walk.h"
#include "raster/textured_gradients.h"
#include "raster/triangle_corners.h"
#include "raster/triangle_edge.h"

// Lanes W of a group of interpolants: a register of four, the low two of one (a 64-bit access) or
// the lowest one. The unused lanes of a load are 0 and those of a store are left alone.
template <int W>
[[gnu::always_inline]] inline __m128 LoadLanes(const float *p) {
    if constexpr (W == 4) return _mm_loadu_ps(p);
    else if constexpr (W == 2) return _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(p)));
    else return _mm_load_ss(p);
}

template <int W>
[[gnu::always_inline]] inline void StoreLanes(float *p, __m128 v) {
    if constexpr (W == 4) _mm_storeu_ps(p, v);
    else if constexpr (W == 2) _mm_storel_epi64(reinterpret_cast<__m128i *>(p), _mm_castps_si128(v));
    else _mm_store_ss(p, v);
}

// Calls group(i, width) for the groups of interpolants that cover 0..N-1 (N >= 4): fours from 0,
// then a two and a one for what is left (width a std::integral_constant for LoadLanes and
// StoreLanes). Every array of interpolants is read and written in these same groups, so that a load
// always finds its values in one earlier store (a load across two stores waits for both to land).
template <int N, class Group>
[[gnu::always_inline]] inline void ForEachLaneGroup(Group &&group) {
    static_assert(N >= 4, "one register at least");
    constexpr int whole = N / 4 * 4;
    for (int i = 0; i < whole; i += 4) group(i, std::integral_constant<int, 4>{});
    if constexpr (N % 4 >= 2) group(whole, std::integral_constant<int, 2>{});
    if constexpr (N % 2 == 1) group(N - 1, std::integral_constant<int, 1>{});
}

// Stores lanes 0 to 2 of v at out[0..2], leaving out[3] alone; LoadThreeLanes reads them back in the
// same two accesses, lane 3 as 0.
inline void StoreThreeLanes(int32_t *out, __m128i v) {
    _mm_storel_epi64(reinterpret_cast<__m128i *>(out), v);
    out[2] = _mm_cvtsi128_si32(_mm_srli_si128(v, 8));
}

inline __m128i LoadThreeLanes(const int32_t *in) {
    return _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(in)), _mm_cvtsi32_si128(in[2]));
}

// ColorRed, ColorGreen and ColorBlue of the word in lanes 0 to 2, converted in one register (a
// channel 0..255 is the same float either way).
inline __m128 CornerColorLanes(uint32_t color) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i bytes = _mm_cvtsi32_si128(static_cast<int32_t>(color));
    const __m128i channels = _mm_unpacklo_epi16(_mm_unpacklo_epi8(bytes, zero), zero);  // blue, green, red, top
    return _mm_cvtepi32_ps(_mm_shuffle_epi32(channels, _MM_SHUFFLE(3, 0, 1, 2)));
}

// A textured corner's interpolants: 1/z, u/z, v/z, then for N >= 6 the colour's channels and for
// N == 9 the specular's, written in the groups of ForEachLaneGroup.
template <int N>
void PutCornerValuesLanes(TriangleCorner<N> &corner, float inverseZ, float u, float v, uint32_t color,
                          uint32_t specular) {
    static_assert(N == 3 || N == 6 || N == 9, "textured interpolants");
    if constexpr (N == 3) {
        corner.value = {inverseZ, u, v};
    } else {
        const __m128 rgb = CornerColorLanes(color);
        const __m128 first = _mm_unpacklo_ps(_mm_set_ss(inverseZ), _mm_set_ss(u));  // 1/z, u/z
        const __m128 second = _mm_unpacklo_ps(_mm_set_ss(v), rgb);                  // v/z, red
        _mm_storeu_ps(&corner.value[0], _mm_movelh_ps(first, second));
        const __m128 greenBlue = _mm_shuffle_ps(rgb, rgb, _MM_SHUFFLE(3, 3, 2, 1));
        if constexpr (N == 6) {
            StoreLanes<2>(&corner.value[4], greenBlue);
        } else {
            const __m128 specularRgb = CornerColorLanes(specular);
            _mm_storeu_ps(&corner.value[4], _mm_movelh_ps(greenBlue, specularRgb));
            StoreLanes<1>(&corner.value[8], _mm_movehl_ps(specularRgb, specularRgb));
        }
    }
}

// ComputeAreaGradients with the interpolants worked a register at a time: the same corner differences,
// the same area reciprocal, the same products in the same order, bit for bit.
template <int N>
[[gnu::always_inline]] inline PlaneGradients<N> ComputeAreaGradientsLanes(const TriangleCorner<N> *c) {
    if constexpr (N < 4) {
        return ComputeAreaGradients(c);
    } else {
        const float dx02 = static_cast<float>(c[0].x - c[2].x);
        const float dx12 = static_cast<float>(c[1].x - c[2].x);
        const float dy02 = static_cast<float>(c[0].y - c[2].y);
        const float dy12 = static_cast<float>(c[1].y - c[2].y);
        const float oneOverDx = 1.0f / ((dy02 * dx12) * 0.00390625f - (dy12 * dx02) * 0.00390625f);
        const float oneOverDy = -oneOverDx;
        const __m128 sixteenth = _mm_set1_ps(0.0625f);
        const __m128 vdx02 = _mm_set1_ps(dx02), vdx12 = _mm_set1_ps(dx12);
        const __m128 vdy02 = _mm_set1_ps(dy02), vdy12 = _mm_set1_ps(dy12);
        const __m128 vOverDx = _mm_set1_ps(oneOverDx), vOverDy = _mm_set1_ps(oneOverDy);
        PlaneGradients<N> g;
        ForEachLaneGroup<N>([&](int i, auto width) {
            constexpr int W = decltype(width)::value;
            const __m128 c2 = LoadLanes<W>(&c[2].value[i]);
            const __m128 p02 = _mm_sub_ps(LoadLanes<W>(&c[0].value[i]), c2);
            const __m128 p12 = _mm_sub_ps(LoadLanes<W>(&c[1].value[i]), c2);
            const __m128 x = _mm_sub_ps(_mm_mul_ps(_mm_mul_ps(p12, vdy02), sixteenth),
                                        _mm_mul_ps(_mm_mul_ps(p02, vdy12), sixteenth));
            const __m128 y = _mm_sub_ps(_mm_mul_ps(_mm_mul_ps(p12, vdx02), sixteenth),
                                        _mm_mul_ps(_mm_mul_ps(p02, vdx12), sixteenth));
            StoreLanes<W>(&g.dX[i], _mm_mul_ps(vOverDx, x));
            StoreLanes<W>(&g.dY[i], _mm_mul_ps(vOverDy, y));
        });
        return g;
    }
}

// SetupEdgeValues<Carried> for the two forms the textured set-up uses, all N interpolants (a left
// edge) or the first three (a right edge, 1/z, u/z and v/z), with the same pre-step and step sums.
// A right edge's fourth interpolant is set +0 like the scalar form's; those after it are not written.
template <int Carried, int N>
[[gnu::always_inline]] inline void SetupEdgeValuesLanes(TriangleEdge<N> &edge, const TriangleCorner<N> &t,
                                                        const PlaneGradients<N> &gradients) {
    static_assert(Carried == N || Carried == 3, "a whole left edge or a textured right edge");
    if constexpr (N < 4) {
        SetupEdgeValues<Carried>(edge, t, gradients);
    } else {
        if (edge.height <= 0) return;
        const float yPrestep = static_cast<float>(static_cast<int64_t>(edge.y) * 16 - t.y) / 16.0f;
        const float xPrestep = static_cast<float>(static_cast<int64_t>(edge.x) * 16 - t.x) / 16.0f;
        const float xStep = static_cast<float>(edge.xStep);
        const __m128 vy = _mm_set1_ps(yPrestep), vx = _mm_set1_ps(xPrestep), vs = _mm_set1_ps(xStep);
        // value = t + yPrestep dY, then + xPrestep dX; step = xStep dX + dY; stepExtra = dX.
        // keep masks the lanes a right edge carries; a whole left edge is stored as it is formed.
        auto group = [&](int i, auto width, auto masked, __m128 keep) {
            constexpr int W = decltype(width)::value;
            const auto kept = [keep](__m128 v) { return decltype(masked)::value ? _mm_and_ps(keep, v) : v; };
            const __m128 dX = LoadLanes<W>(&gradients.dX[i]);
            const __m128 dY = LoadLanes<W>(&gradients.dY[i]);
            const __m128 v = _mm_add_ps(LoadLanes<W>(&t.value[i]), _mm_mul_ps(vy, dY));
            StoreLanes<W>(&edge.value[i], kept(_mm_add_ps(v, _mm_mul_ps(vx, dX))));
            StoreLanes<W>(&edge.step[i], kept(_mm_add_ps(_mm_mul_ps(vs, dX), dY)));
            StoreLanes<W>(&edge.stepExtra[i], kept(dX));
        };
        if constexpr (Carried == N) {
            ForEachLaneGroup<N>([&](int i, auto width) { group(i, width, std::false_type{}, __m128{}); });
        } else {
            // Lanes 0 to 2 carried; lane 3 +0, as the scalar form leaves it, so that StepEdgeLanes keeps
            // it +0. The interpolants after it are left as they were: no span reads a right edge's
            // colours, and no step touches them.
            group(0, std::integral_constant<int, 4>{}, std::true_type{},
                  _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1)));
        }
    }
}

// SetupTriangleEdgeValues<RightCarried> through SetupEdgeValuesLanes.
template <int RightCarried, int N>
[[gnu::always_inline]] inline void SetupTriangleEdgeValuesLanes(TriangleEdges<N> &edges, const TriangleOrder &order,
                                                                const TriangleCorner<N> *corners,
                                                                const PlaneGradients<N> &gradients) {
    if (order.middleOnRight()) {
        SetupEdgeValuesLanes<N>(edges.topToBottom, corners[order.top], gradients);
        SetupEdgeValuesLanes<RightCarried>(edges.topToMiddle, corners[order.top], gradients);
        SetupEdgeValuesLanes<RightCarried>(edges.middleToBottom, corners[order.middle], gradients);
    } else {
        SetupEdgeValuesLanes<RightCarried>(edges.topToBottom, corners[order.top], gradients);
        SetupEdgeValuesLanes<N>(edges.topToMiddle, corners[order.top], gradients);
        SetupEdgeValuesLanes<N>(edges.middleToBottom, corners[order.middle], gradients);
    }
}

// The span constants of a textured triangle of 6 or 9 interpolants as they are formed, in registers:
// what StoreTexturedGradients stores, before it is stored. A set-up that runs its spans in line hands
// them on from here; the table's fillers read them from RasterState (StoreTexturedConstantLanes).
template <int N>
struct TexturedConstantLanes {
    static_assert(N == 6 || N == 9, "textured interpolants with colours");
    __m128 dX;         // dX of 1/z, u/z and v/z in lanes 0 to 2
    __m128i rounding;  // uRounding and vRounding in lanes 0 and 1, 0 above (TexelRoundingPair)
    // ColorRoundingBias of the colour channels in lanes 0 to 2: bias[0] blue, green and red (the byte
    // order of a pixel, which the spans work in), bias[1] (N == 9) the specular's red, green and blue.
    __m128i bias[N / 3 - 1];
    __m128i step[N / 3 - 1];  // the 16.16 steps of the same channels
    int32_t depthStep;
};

// The constants of StoreTexturedGradients with the rounding biases and colour steps worked a register
// at a time: the same differences, products, comparisons (each false for NaN, as in C++) and
// conversions.
template <int N>
[[gnu::always_inline]] inline TexturedConstantLanes<N> FormTexturedConstantLanes(const PlaneGradients<N> &g,
                                                                                 const TriangleCorner<N> *corners) {
    TexturedConstantLanes<N> out;
    const __m128 zero = _mm_setzero_ps();
    const __m128 dX = _mm_loadu_ps(&g.dX[0]);
    const __m128 dY = _mm_loadu_ps(&g.dY[0]);
    const __m128 c0 = _mm_loadu_ps(&corners[0].value[0]);
    out.dX = dX;
    // TexelRoundingBias in lanes 1 (u) and 2 (v): x = dPdX w0 - p0 dWdX, y = dPdY w0 - p0 dWdY.
    {
        const __m128 w0 = _mm_shuffle_ps(c0, c0, 0);
        const __m128 dWdX = _mm_shuffle_ps(dX, dX, 0);
        const __m128 dWdY = _mm_shuffle_ps(dY, dY, 0);
        const __m128 x = _mm_sub_ps(_mm_mul_ps(dX, w0), _mm_mul_ps(c0, dWdX));
        const __m128 y = _mm_sub_ps(_mm_mul_ps(dY, w0), _mm_mul_ps(c0, dWdY));
        const __m128 below = _mm_cmplt_ps(x, zero);
        const __m128 level = _mm_andnot_ps(_mm_or_ps(_mm_cmpgt_ps(x, zero), below), _mm_cmplt_ps(y, zero));
        const __m128i down = _mm_castps_si128(_mm_or_ps(below, level));  // all ones where down
        const __m128i bias = _mm_add_epi32(_mm_set1_epi32(0x8000), down);
        out.rounding = _mm_move_epi64(_mm_srli_si128(bias, 4));
    }
    // ColorRoundingBias and the 16.16 step of each colour channel, interpolants 3 to N-1, three
    // channels to a register: lanes 0 to 2 of x (dX), y (dY) and corner (the corner's values).
    const auto channels = [&](__m128 x, __m128 y, __m128 corner, __m128i &bias, __m128i &step) {
        const __m128 a = _mm_sub_ps(x, corner);
        const __m128 b = _mm_sub_ps(y, corner);
        const __m128 up = _mm_or_ps(_mm_cmpgt_ps(a, zero), _mm_and_ps(_mm_cmpeq_ps(a, zero), _mm_cmpge_ps(b, zero)));
        bias = _mm_sub_epi32(_mm_set1_epi32(0x7FFF), _mm_castps_si128(up));
        step = kiro_round_lanes_to_int(_mm_mul_ps(x, _mm_set1_ps(65536.0f)));
    };
    // Interpolants 5, 4 and 3 (blue, green, red) from the groups 4..5 and 0..3, in one shuffle each.
    const auto blueGreenRed = [](__m128 fourToFive, __m128 zeroToThree) {
        return _mm_shuffle_ps(fourToFive, zeroToThree, _MM_SHUFFLE(3, 3, 0, 1));
    };
    const __m128 x45 = LoadLanes<2>(&g.dX[4]), y45 = LoadLanes<2>(&g.dY[4]);
    const __m128 c45 = LoadLanes<2>(&corners[0].value[4]);
    channels(blueGreenRed(x45, dX), blueGreenRed(y45, dY), blueGreenRed(c45, c0), out.bias[0], out.step[0]);
    if constexpr (N == 9) {
        // Interpolants 6 to 8 from the groups 4..7 and 8.
        const auto sixToEight = [](const float *p) {
            return _mm_shuffle_ps(LoadLanes<4>(p), LoadLanes<1>(p + 4), _MM_SHUFFLE(1, 0, 3, 2));
        };
        channels(sixToEight(&g.dX[4]), sixToEight(&g.dY[4]), sixToEight(&corners[0].value[4]), out.bias[1],
                 out.step[1]);
    }
    out.depthStep = DepthStepFromGradient(g.dX[0]);
    return out;
}

// Stores the constants where StoreTexturedGradients stores them, for the table's fillers.
template <int N>
[[gnu::always_inline]] inline void StoreTexturedConstantLanes(const TexturedConstantLanes<N> &c) {
    RasterState &rs = theRasterState;
    TexturedSpanConstants &t = rs.texturedSpan;
    t.dOneOverZdX = _mm_cvtss_f32(c.dX);
    t.dUOverZdX = _mm_cvtss_f32(_mm_shuffle_ps(c.dX, c.dX, _MM_SHUFFLE(1, 1, 1, 1)));
    t.dVOverZdX = _mm_cvtss_f32(_mm_movehl_ps(c.dX, c.dX));
    t.uRounding = _mm_cvtsi128_si32(c.rounding);
    t.vRounding = _mm_cvtsi128_si32(_mm_srli_si128(c.rounding, 4));
    // Red, green and blue in RasterChannel order.
    StoreThreeLanes(&rs.channelBias[0], _mm_shuffle_epi32(c.bias[0], _MM_SHUFFLE(3, 0, 1, 2)));
    StoreThreeLanes(&rs.channelStep[0], _mm_shuffle_epi32(c.step[0], _MM_SHUFFLE(3, 0, 1, 2)));
    if constexpr (N == 9) {
        StoreThreeLanes(&rs.channelBias[3], c.bias[1]);
        StoreThreeLanes(&rs.channelStep[3], c.step[1]);
    }
    rs.depthStep = c.depthStep;
}

// StoreTexturedGradients with the constants formed by FormTexturedConstantLanes.
template <int N>
[[gnu::always_inline]] inline void StoreTexturedGradientsLanes(const PlaneGradients<N> &g,
                                                               const TriangleCorner<N> *corners) {
    static_assert(N == 3 || N == 6 || N == 9, "textured interpolants");
    if constexpr (N < 4) {
        StoreTexturedGradients(g, corners);
    } else {
        StoreTexturedConstantLanes(FormTexturedConstantLanes(g, corners));
    }
}

// The whole interpolant set-up of a textured triangle whose edges' integer parts are set: its plane
// gradients, the span constants they give, and the edges' interpolants, so that the gradients pass
// from one to the next in registers. Taken into the triangle's function: once the spans keep their
// constants in locals, the call and its reloads of the corners and edges cost more than the registers
// it would leave to the walk.
template <int RightCarried, int N>
[[gnu::always_inline]] inline void SetupTexturedInterpolants(TriangleEdges<N> &edges, const TriangleOrder &order,
                                                             const TriangleCorner<N> *corners) {
    const PlaneGradients<N> gradients = ComputeAreaGradientsLanes(corners);
    StoreTexturedGradientsLanes(gradients, corners);
    SetupTriangleEdgeValuesLanes<RightCarried>(edges, order, corners, gradients);
}

// The same for 6 or 9 interpolants, with the span constants handed back in registers instead of
// stored (StoreTexturedConstantLanes stores them where they are wanted).
template <int RightCarried, int N>
[[gnu::always_inline]] inline TexturedConstantLanes<N> SetupTexturedInterpolantsKeeping(
    TriangleEdges<N> &edges, const TriangleOrder &order, const TriangleCorner<N> *corners) {
    const PlaneGradients<N> gradients = ComputeAreaGradientsLanes(corners);
    const TexturedConstantLanes<N> constants = FormTexturedConstantLanes(gradients, corners);
    SetupTriangleEdgeValuesLanes<RightCarried>(edges, order, corners, gradients);
    return constants;
}
