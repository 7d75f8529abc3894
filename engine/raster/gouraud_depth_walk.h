// The walk of the common Gouraud triangle (depth-tested, not blended) with both edges in registers.
#pragma once

#include <cstdint>

#include <emmintrin.h>
#include <xmmintrin.h>

#include "raster/raster_state.h"
#include "raster/row_prefetch.h"
#include "raster/scanline_walk.h"
#include "raster/span_gouraud.h"

// An edge's integer walker in locals: the integer part of StepTriangleEdgeCarrying.
struct WalkerColumns {
    int32_t x, xStep, numerator, denominator, errorTerm;

    template <int N>
    explicit WalkerColumns(const TriangleEdge<N> &e)
        : x(e.x), xStep(e.xStep), numerator(e.numerator), denominator(e.denominator), errorTerm(e.errorTerm) {}

    // One row down; returns the opposite of the carry as a mask (all ones when the extra column was not
    // taken).
    uint32_t Step() { return StepEdgeColumnsKept(x, errorTerm, xStep, numerator, denominator); }
};

// A left edge's 1/z, red, green and blue in one register, set up from its integer part, its top corner
// and the gradients as SetupEdgeValues does, and stepped as StepTriangleEdgeCarrying<4> does: lane by
// lane the same single-precision operations, the carry's choice made by StepLanesKept (its extra step is
// kept with the signs flipped).
struct WalkerEdge4 {
    WalkerColumns columns;
    __m128 value, step, flippedExtra;

    WalkerEdge4(const TriangleEdge<4> &e, const TriangleCorner<4> &t, __m128 dX, __m128 dY)
        : columns(e), flippedExtra(_mm_xor_ps(dX, _mm_set1_ps(-0.0f))) {
        const float yPrestep = static_cast<float>(static_cast<int64_t>(e.y) * 16 - t.y) / 16.0f;
        const float xPrestep = static_cast<float>(static_cast<int64_t>(e.x) * 16 - t.x) / 16.0f;
        const __m128 v = _mm_add_ps(_mm_loadu_ps(t.value.data()), _mm_mul_ps(_mm_set1_ps(yPrestep), dY));
        value = _mm_add_ps(v, _mm_mul_ps(_mm_set1_ps(xPrestep), dX));
        step = _mm_add_ps(_mm_mul_ps(_mm_set1_ps(static_cast<float>(e.xStep)), dX), dY);
    }

    void Step() {
        const __m128 keep = _mm_castsi128_ps(_mm_set1_epi32(static_cast<int32_t>(columns.Step())));
        value = StepLanesKept(value, step, flippedExtra, keep, _mm_set1_ps(-0.0f));
    }
};

// The rows of one part of the triangle between left and right; after its last row the long edge (the
// left one when LongOnLeft) is stepped into the next part, as WalkTriangle does. The colour and depth rows
// advance by the one pitch of the target: both buffers hold one 32-bit word per pixel, so a register less
// is held across the rows. The rows are counted down, which keeps no second count. After each drawn
// row the line beside it is prefetched (row_prefetch.h).
template <bool LongOnLeft, bool PrefetchLeftward>
[[gnu::always_inline]] inline void WalkGouraudDepthPart(WalkerEdge4 &left, WalkerColumns &right, int32_t rows,
                                                        const GouraudSpanConstants &k, TrueColorPixel *&colorRow,
                                                        DepthBufferValue *&depthRow, int64_t pitch) {
    for (int32_t rowsLeft = rows; rowsLeft > 0; --rowsLeft) {
        const int32_t width = right.x - left.columns.x;
        if (width > 0) {
            FillGouraudSpanFrom<BlendMode::None, true>(k, left.value, left.columns.x, width, colorRow, depthRow);
            PrefetchBesideRow<PrefetchLeftward, true>(colorRow, depthRow, left.columns.x, right.x);
        }
        colorRow += pitch;
        depthRow += pitch;
        if (rowsLeft > 1) {
            left.Step();
            right.Step();
        } else if constexpr (LongOnLeft) {
            left.Step();
        } else {
            right.Step();
        }
    }
}

// SetupTriangleEdgeValues<0> and WalkTriangle<true, 0> with the common filler, in one: the same rows,
// widths, interpolants and pixels, and the row pointers left in the raster state as WalkTriangle leaves
// them. The edges' integer parts must be set; the left edges' interpolants are formed here, in registers.
// The rows are prefetched on the side StartRowPrefetch chose.
template <bool MiddleOnRight, bool PrefetchLeftward>
[[gnu::always_inline]] inline void WalkGouraudDepthSides(const TriangleEdges<4> &edges, const TriangleOrder &order,
                                                         const TriangleCorner<4> *corners,
                                                         const PlaneGradients<4> &gradients,
                                                         const GouraudSpanConstants &k) {
    RasterState &rs = theRasterState;
    const __m128 dX = _mm_loadu_ps(gradients.dX.data()), dY = _mm_loadu_ps(gradients.dY.data());
    // The set-up gives both rows the one pitch of the viewport (pitchBytes is its pixels times 4).
    const int64_t pitch = rs.pitchPixels;
    const int64_t top = edges.topToBottom.y;
    TrueColorPixel *colorRow = rs.colorRow + top * pitch;
    DepthBufferValue *depthRow = rs.depthRow + top * pitch;
    // A left edge's interpolants are formed only for a part with rows: most small triangles have a part
    // without any.
    if constexpr (MiddleOnRight) {
        WalkerEdge4 left(edges.topToBottom, corners[order.top], dX, dY);
        WalkerColumns upper(edges.topToMiddle);
        WalkGouraudDepthPart<true, PrefetchLeftward>(left, upper, edges.topToMiddle.height, k, colorRow, depthRow,
                                                     pitch);
        WalkerColumns lower(edges.middleToBottom);
        WalkGouraudDepthPart<true, PrefetchLeftward>(left, lower, edges.middleToBottom.height, k, colorRow, depthRow,
                                                     pitch);
    } else {
        WalkerColumns right(edges.topToBottom);
        if (edges.topToMiddle.height > 0) {
            WalkerEdge4 upper(edges.topToMiddle, corners[order.top], dX, dY);
            WalkGouraudDepthPart<false, PrefetchLeftward>(upper, right, edges.topToMiddle.height, k, colorRow, depthRow,
                                                          pitch);
        }
        if (edges.middleToBottom.height > 0) {
            WalkerEdge4 lower(edges.middleToBottom, corners[order.middle], dX, dY);
            WalkGouraudDepthPart<false, PrefetchLeftward>(lower, right, edges.middleToBottom.height, k, colorRow,
                                                          depthRow, pitch);
        }
    }
    rs.colorRow = colorRow;
    rs.depthRow = depthRow;
}

// WalkGouraudDepthSides for the side the rows are prefetched on.
template <bool MiddleOnRight>
[[gnu::always_inline]] inline void WalkGouraudDepthTriangle(const TriangleEdges<4> &edges, const TriangleOrder &order,
                                                            const TriangleCorner<4> *corners,
                                                            const PlaneGradients<4> &gradients,
                                                            const GouraudSpanConstants &k) {
    if (StartRowPrefetch(theRasterState, edges.topToBottom.x)) {
        WalkGouraudDepthSides<MiddleOnRight, true>(edges, order, corners, gradients, k);
    } else {
        WalkGouraudDepthSides<MiddleOnRight, false>(edges, order, corners, gradients, k);
    }
}
