// The scan-line walk of the textured set-up: the rows and edge steps of WalkTriangle, with the
// interpolants stepped a register at a time (a small triangle's rows cost about as much as its pixels).
#pragma once

#include <cstdint>
#include <utility>

#include <emmintrin.h>
#include <xmmintrin.h>

#include "raster/raster_state.h"
#include "raster/scanline_walk.h"
#include "raster/triangle_edge.h"

// StepTriangleEdgeCarrying<Carried>, bit for bit, except that y and height stay as they were (for
// N >= 4): x by its slope and a carry, and the first Carried interpolants by step, plus stepExtra on a
// carry. The walk counts an edge's rows from its height before the first step and reads no y or
// height of an edge it has stepped, and no span reads them, so a step need not keep them. For N >= 4 the interpolants are worked lane by lane
// (the same additions, the same bitwise choice), a whole left edge (Carried == N) in registers of four
// and two, a right edge (Carried == 3) in one register whose fourth lane must hold +0 in value, step
// and stepExtra (as SetupEdgeValuesLanes leaves it), so that it stays +0.
template <int Carried, int N>
[[gnu::always_inline]] inline void StepEdgeLanes(TriangleEdge<N> &edge) {
    if constexpr (N < 4) {
        StepTriangleEdgeCarrying<Carried>(edge);
    } else {
        static_assert(Carried == N || Carried == 3, "a whole left edge or a textured right edge");
        const uint32_t carryMask =
            StepEdgeColumns(edge.x, edge.errorTerm, edge.xStep, edge.numerator, edge.denominator);
        const __m128 mask = _mm_castsi128_ps(_mm_set1_epi32(static_cast<int32_t>(carryMask)));
        const auto stepped = [mask](__m128 value, __m128 step, __m128 extra) {
            return StepLanes(value, step, extra, mask);
        };
        if constexpr (Carried == 3) {
            // Lane 3 is stepped as well: the set-up leaves its value, step and stepExtra +0, and +0 + +0
            // is +0, so it stays as the scalar step leaves it without a select to keep it.
            _mm_storeu_ps(&edge.value[0], stepped(_mm_loadu_ps(&edge.value[0]), _mm_loadu_ps(&edge.step[0]),
                                                  _mm_loadu_ps(&edge.stepExtra[0])));
        } else {
            int i = 0;
            for (; i + 4 <= N; i += 4) {
                _mm_storeu_ps(&edge.value[i], stepped(_mm_loadu_ps(&edge.value[i]), _mm_loadu_ps(&edge.step[i]),
                                                      _mm_loadu_ps(&edge.stepExtra[i])));
            }
            if constexpr (N % 4 >= 2) {
                // Two lanes through 64-bit loads and a 64-bit store; the upper lanes are never stored.
                const auto pair = [](const float *p) {
                    return _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(p)));
                };
                const __m128 next = stepped(pair(&edge.value[i]), pair(&edge.step[i]), pair(&edge.stepExtra[i]));
                _mm_storel_epi64(reinterpret_cast<__m128i *>(&edge.value[i]), _mm_castps_si128(next));
                i += 2;
            }
            if constexpr (N % 2 == 1) {
                edge.value[i] = SelectStepped(edge.value[i] + edge.step[i], edge.stepExtra[i], carryMask);
            }
        }
    }
}

// StepEdgeLanes as a walk's stepper.
struct LaneEdgeStep {
    template <int Carried, int N>
    static void Step(TriangleEdge<N> &edge) {
        StepEdgeLanes<Carried>(edge);
    }
};

// WalkTriangle<DepthTested, RightCarried> with the interpolants stepped by StepEdgeLanes: the same
// rows, the same edges at every span, the same row pointers in RasterState.
template <bool DepthTested, int RightCarried, int N, class Span>
void WalkTexturedTriangle(TriangleEdges<N> &edges, bool middleOnRight, Span &&span) {
    WalkTriangle<DepthTested, RightCarried, LaneEdgeStep>(edges, middleOnRight, std::forward<Span>(span));
}
