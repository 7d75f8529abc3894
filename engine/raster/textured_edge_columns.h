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

// SetupEdgeSteps for the edge from (tx, ty) to (bx, by) whose first row y and row count height are
// already known: the same 64-bit products and floor divisions, the same slope 0 for an edge of one row.
template <int N>
[[gnu::always_inline]] inline void SetupEdgeColumnsOfRows(TriangleEdge<N> &edge, int32_t tx, int32_t ty, int32_t bx,
                                                          int32_t by, int32_t y, int32_t height) {
    edge.y = y;
    edge.height = height;
    if (height <= 0) {
        edge.x = edge.xStep = edge.numerator = edge.denominator = edge.errorTerm = 0;
        return;
    }
    const int64_t dN = static_cast<int64_t>(by) - ty;
    const int64_t dM = static_cast<int64_t>(bx) - tx;
    const int64_t denominator = dN * 16;
    const FloorQuotient start = FloorDivMod(dM * 16 * y - dM * ty + dN * tx - 1 + denominator, denominator);
    edge.x = static_cast<int32_t>(start.quotient);
    edge.errorTerm = static_cast<int32_t>(start.remainder);
    edge.denominator = static_cast<int32_t>(denominator);
    if (height == 1) {
        edge.xStep = 0;
        edge.numerator = 0;
        return;
    }
    const FloorQuotient slope = FloorDivMod(dM * 16, denominator);
    edge.xStep = static_cast<int32_t>(slope.quotient);
    edge.numerator = static_cast<int32_t>(slope.remainder);
}

// The integer parts SetupTriangleEdgeColumns gives the three edges (x, xStep, numerator, denominator,
// errorTerm, y and height, bit for bit); the interpolants of an edge with no row are left as they were.
template <int N>
[[gnu::always_inline]] inline void SetupTexturedEdgeColumns(TriangleEdges<N> &edges, const TriangleOrder &order,
                                                            const TriangleCorner<N> *corners) {
    const TriangleCorner<N> &top = corners[order.top];
    const TriangleCorner<N> &middle = corners[order.middle];
    const TriangleCorner<N> &bottom = corners[order.bottom];
    const int32_t yTop = CeilFixed28_4(top.y);
    const int32_t yMiddle = CeilFixed28_4(middle.y);
    const int32_t yBottom = CeilFixed28_4(bottom.y);
    SetupEdgeColumnsOfRows(edges.topToBottom, top.x, top.y, bottom.x, bottom.y, yTop, yBottom - yTop);
    SetupEdgeColumnsOfRows(edges.topToMiddle, top.x, top.y, middle.x, middle.y, yTop, yMiddle - yTop);
    SetupEdgeColumnsOfRows(edges.middleToBottom, middle.x, middle.y, bottom.x, bottom.y, yMiddle, yBottom - yMiddle);
}

// TriangleHasPixels, with its first row tested here: most small triangles that draw have a pixel on
// their first row, and only the others are walked further (the shared test walks that row again).
template <int N>
[[gnu::always_inline]] inline bool TexturedTriangleHasPixels(const TriangleEdges<N> &edges, bool middleOnRight) {
    // The first row lies on the upper edge, or, when that has no row, on the lower one; the long edge
    // is at its first row either way.
    const TriangleEdge<N> &shortEdge = edges.topToMiddle.height > 0 ? edges.topToMiddle : edges.middleToBottom;
    if (shortEdge.height > 0) {
        const int32_t longX = edges.topToBottom.x;
        if (middleOnRight ? shortEdge.x > longX : longX > shortEdge.x) return true;
    }
    return TriangleHasPixels(edges, middleOnRight);
}
