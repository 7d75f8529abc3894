// The scan-line walk of the textured set-up: the rows and edge steps of WalkTriangle, with the
// interpolants stepped a register at a time (a small triangle's rows cost about as much as its pixels).
#pragma once

#include <cstdint>
#include <utility>

#include <emmintrin.h>
#include <xmmintrin.h>

#include "raster/raster_state.h"
#include "raster/scanline_walk.h"
#include "raster/textured_lanes.h"
#include "raster/triangle_edge.h"

// Lanes of -0, as many as a textured edge carries: x + -0 is x itself for every x (+0, -0, infinities
// and a NaN an addition gave included), so adding them is the same as adding nothing.
alignas(16) inline constexpr float NegativeZeroLanes[12] = {-0.0f, -0.0f, -0.0f, -0.0f, -0.0f, -0.0f,
                                                            -0.0f, -0.0f, -0.0f, -0.0f, -0.0f, -0.0f};

// StepTriangleEdgeCarrying<Carried>, bit for bit, except that y and height stay as they were (for
// N >= 4): x by its slope and a carry, and the first Carried interpolants by step, plus stepExtra on a
// carry. The walk counts an edge's rows from its height before the first step and reads no y or height
// of an edge it has stepped, and no span reads them, so a step need not keep them.
// For N >= 4 the interpolants are worked lane by lane in the groups of ForEachLaneGroup: value + step,
// then + stepExtra on a carry and + -0 (NegativeZeroLanes) without one, the carry choosing where the
// second addend is read rather than masking two sums (the same additions, the same results). A whole
// left edge (Carried == N) is stepped in all its groups, a right edge (Carried == 3) in one register
// whose fourth lane must hold +0 in value, step and stepExtra (as SetupEdgeValuesLanes leaves it), so
// that it stays +0 (+0 + +0, then + +0 or -0).
template <int Carried, int N>
[[gnu::always_inline]] inline void StepEdgeLanes(TriangleEdge<N> &edge) {
    if constexpr (N < 4) {
        StepTriangleEdgeCarrying<Carried>(edge);
    } else {
        static_assert(Carried == N || Carried == 3, "a whole left edge or a textured right edge");
        static_assert(N <= 12, "NegativeZeroLanes covers the interpolants");
        const uint32_t carryMask =
            StepEdgeColumns(edge.x, edge.errorTerm, edge.xStep, edge.numerator, edge.denominator);
        // The choice made in the address bits, so that no branch waits on a carry (the carries of an
        // edge come in no pattern a predictor could learn).
        const uintptr_t carried = reinterpret_cast<uintptr_t>(edge.stepExtra.data());
        const uintptr_t none = reinterpret_cast<uintptr_t>(NegativeZeroLanes);
        const uintptr_t wide = static_cast<uintptr_t>(static_cast<intptr_t>(static_cast<int32_t>(carryMask)));
        const float *extra = reinterpret_cast<const float *>(none ^ ((carried ^ none) & wide));
        const auto group = [&edge, extra](int i, auto width) {
            constexpr int W = decltype(width)::value;
            const __m128 v = _mm_add_ps(LoadLanes<W>(&edge.value[i]), LoadLanes<W>(&edge.step[i]));
            StoreLanes<W>(&edge.value[i], _mm_add_ps(v, LoadLanes<W>(extra + i)));
        };
        if constexpr (Carried == 3) {
            group(0, std::integral_constant<int, 4>{});
        } else {
            ForEachLaneGroup<N>(group);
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
