// The integer parts of a textured triangle's three edges in one pass: SetupTriangleEdgeColumns for
// the small triangles that make up most textured frames.
//
// The three edges share their corners' first rows, so each ceiling is taken once, and the set-up is
// taken into the triangle's own function (the edges of a small triangle are mostly of no row or one,
// and a call per edge cost as much as its arithmetic). An edge with no row gets only the integer
// fields the walk and TriangleHasPixels read; its interpolants are never read and stay unset.
#pragma once

#include <cstdint>

#include "raster/scanline_walk.h"
#include "raster/triangle_edge.h"
#include "raster/triangle_sort.h"

// SetupEdgeStepsOfRows for an edge whose first row y and row count height are already known; an edge
// with no row gets its integer fields zeroed.
template <bool Small, int N>
[[gnu::always_inline]] inline void SetupEdgeColumnsOfRows(TriangleEdge<N> &edge, int32_t tx, int32_t ty, int32_t bx,
                                                          int32_t by, int32_t y, int32_t height) {
    if (height <= 0) {
        edge.y = y;
        edge.height = height;
        edge.x = edge.xStep = edge.numerator = edge.denominator = edge.errorTerm = 0;
        return;
    }
    SetupEdgeStepsOfRows<Small>(edge, tx, ty, bx, by, y, height);
}

template <bool Small, int N>
[[gnu::always_inline]] inline void SetupTexturedEdgeColumnsIn(TriangleEdges<N> &edges, const TriangleOrder &order,
                                                              const TriangleCorner<N> *corners) {
    const TriangleCorner<N> &top = corners[order.top];
    const TriangleCorner<N> &middle = corners[order.middle];
    const TriangleCorner<N> &bottom = corners[order.bottom];
    const int32_t yTop = CeilFixed28_4(top.y);
    const int32_t yMiddle = CeilFixed28_4(middle.y);
    const int32_t yBottom = CeilFixed28_4(bottom.y);
    SetupEdgeColumnsOfRows<Small>(edges.topToBottom, top.x, top.y, bottom.x, bottom.y, yTop, yBottom - yTop);
    SetupEdgeColumnsOfRows<Small>(edges.topToMiddle, top.x, top.y, middle.x, middle.y, yTop, yMiddle - yTop);
    SetupEdgeColumnsOfRows<Small>(edges.middleToBottom, middle.x, middle.y, bottom.x, bottom.y, yMiddle,
                                  yBottom - yMiddle);
}

// Whether every corner coordinate is in [-SmallEdgeCoordinateLimit, SmallEdgeCoordinateLimit), so that
// the edges divide in 32 bits: CornersFitSmallEdges in one comparison. Each coordinate plus the limit is
// below twice the limit (a power of two) exactly when no bit from that power up is set in any of them,
// so the sums are ORed and compared once. A corner at +limit itself fails here and takes the 64-bit
// form, which gives the same results.
template <int N>
[[gnu::always_inline]] inline bool CornersFitSmallEdgesAtOnce(const TriangleCorner<N> *corners) {
    static_assert((SmallEdgeCoordinateLimit & (SmallEdgeCoordinateLimit - 1)) == 0, "a power of two");
    constexpr uint32_t limit = static_cast<uint32_t>(SmallEdgeCoordinateLimit);
    const auto biased = [](int32_t v) { return static_cast<uint32_t>(v) + limit; };
    const uint32_t any = biased(corners[0].x) | biased(corners[0].y) | biased(corners[1].x) | biased(corners[1].y) |
                         biased(corners[2].x) | biased(corners[2].y);
    return any < 2u * limit;
}

// The integer parts SetupTriangleEdgeColumns gives the three edges (x, xStep, numerator, denominator,
// errorTerm, y and height, bit for bit), in 32-bit divisions where it takes them; the interpolants of an
// edge with no row are left as they were.
template <int N>
[[gnu::always_inline]] inline void SetupTexturedEdgeColumns(TriangleEdges<N> &edges, const TriangleOrder &order,
                                                            const TriangleCorner<N> *corners) {
    if (CornersFitSmallEdgesAtOnce(corners)) {
        SetupTexturedEdgeColumnsIn<true>(edges, order, corners);
    } else {
        SetupTexturedEdgeColumnsIn<false>(edges, order, corners);
    }
}

// The integer part of an edge one row further down (the column step of StepEdgeColumns), without
// moving the edge.
template <int N>
[[gnu::always_inline]] inline int32_t NextRowColumn(const TriangleEdge<N> &edge) {
    return edge.x + edge.xStep + (edge.errorTerm + edge.numerator >= edge.denominator ? 1 : 0);
}

// TriangleHasPixels as a call of its own, for the few triangles whose first two rows have no pixel:
// the test of the second row then needs none of the registers the walk of the rows takes.
template <int N>
[[gnu::noinline]] bool TexturedTriangleHasPixelsWalked(const TriangleEdges<N> &edges, bool middleOnRight) {
    return TriangleHasPixels(edges, middleOnRight);
}

// TriangleHasPixels for a triangle whose first row has no pixel: its second row tested here (a sharp
// top corner often leaves the first row empty and the second one not), further rows by the shared
// test, which walks those first two again. Out of line: the set-up it is called from keeps its
// registers for the rows and spans.
template <int N>
[[gnu::noinline]] bool TexturedTriangleHasPixelsBelowFirstRow(const TriangleEdges<N> &edges, bool middleOnRight) {
    const TriangleEdge<N> &upper = edges.topToMiddle;
    const TriangleEdge<N> &lower = edges.middleToBottom;
    const int32_t rows = upper.height + lower.height;
    if (rows < 2) return false;
    // The long edge one step down; the short edge one step down, or the lower edge at its first row
    // when the upper one had just the one.
    const int32_t longX = NextRowColumn(edges.topToBottom);
    const int32_t shortX = upper.height == 1 ? lower.x : NextRowColumn(upper.height > 0 ? upper : lower);
    if (middleOnRight ? shortX > longX : longX > shortX) return true;
    return rows > 2 && TexturedTriangleHasPixelsWalked(edges, middleOnRight);
}

// TriangleHasPixels, with its first row tested here: most small triangles that draw have a pixel on
// their first row, and only the others are walked further.
template <int N>
[[gnu::always_inline]] inline bool TexturedTriangleHasPixels(const TriangleEdges<N> &edges, bool middleOnRight) {
    // The first row lies on the upper edge, or, when that has no row, on the lower one; the long edge
    // is at its first row either way. Heights are never negative (the corners are sorted).
    const TriangleEdge<N> &shortEdge = edges.topToMiddle.height > 0 ? edges.topToMiddle : edges.middleToBottom;
    if (shortEdge.height <= 0) return false;
    const int32_t longX = edges.topToBottom.x;
    if (middleOnRight ? shortEdge.x > longX : longX > shortEdge.x) return true;
    return TexturedTriangleHasPixelsBelowFirstRow(edges, middleOnRight);
}
