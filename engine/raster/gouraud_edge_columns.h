// The integer parts of a Gouraud triangle's three edges: SetupTriangleEdgeColumns with a cheaper range
// test and the corners' first rows taken once.
//
// The edges of a small triangle are mostly of no row or a few, and their set-up is a good part of the
// triangle's: the six range comparisons become one or-ed word, each corner's first row is formed once for
// the two edges that start or end on it, and an edge with no row gets only its integer fields.
#pragma once

#include <cstdint>

#include "raster/scanline_walk.h"
#include "raster/triangle_edge.h"
#include "raster/triangle_sort.h"

// Whether every corner coordinate lies in [-SmallEdgeCoordinateLimit, SmallEdgeCoordinateLimit): a little
// less than CornersFitSmallEdges allows (the limit itself is left out), tested on one or-ed word instead
// of six comparisons. Corners that fail take the 64-bit edges, which give the same result.
template <int N>
[[gnu::always_inline]] inline bool CornersFitSmallEdgesQuick(const TriangleCorner<N> *c) {
    constexpr uint32_t bias = static_cast<uint32_t>(SmallEdgeCoordinateLimit);
    const uint32_t any = (static_cast<uint32_t>(c[0].x) + bias) | (static_cast<uint32_t>(c[0].y) + bias) |
                         (static_cast<uint32_t>(c[1].x) + bias) | (static_cast<uint32_t>(c[1].y) + bias) |
                         (static_cast<uint32_t>(c[2].x) + bias) | (static_cast<uint32_t>(c[2].y) + bias);
    return any < 2u * bias;
}

// One 32-bit edge whose first row y and end row yEnd are known: with rows, SetupEdgeStepsOfRows<true, true>;
// without, y, height and the other integer fields 0 (its interpolants are never read and stay unset).
template <int N>
[[gnu::always_inline]] inline void SetupSmallEdgeColumnsOfRows(TriangleEdge<N> &edge, int32_t tx, int32_t ty,
                                                               int32_t bx, int32_t by, int32_t y, int32_t yEnd) {
    const int32_t height = yEnd - y;
    if (height <= 0) {
        edge.y = y;
        edge.height = height;
        edge.x = edge.xStep = edge.numerator = edge.denominator = edge.errorTerm = 0;
        return;
    }
    SetupEdgeStepsOfRows<true, true>(edge, tx, ty, bx, by, y, height);
}

// The integer parts SetupTriangleEdgeColumns gives the three edges (x, xStep, numerator, denominator,
// errorTerm, y and height, field for field); the interpolants of an edge with no row are left unset.
template <int N>
[[gnu::always_inline]] inline void SetupGouraudEdgeColumns(TriangleEdges<N> &edges, const TriangleOrder &order,
                                                           const TriangleCorner<N> *corners) {
    if (!CornersFitSmallEdgesQuick(corners)) {
        SetupTriangleEdgeColumns(edges, order, corners);
        return;
    }
    const TriangleCorner<N> &top = corners[order.top];
    const TriangleCorner<N> &middle = corners[order.middle];
    const TriangleCorner<N> &bottom = corners[order.bottom];
    const int32_t yTop = CeilSmallFixed28_4(top.y);
    const int32_t yMiddle = CeilSmallFixed28_4(middle.y);
    const int32_t yBottom = CeilSmallFixed28_4(bottom.y);
    SetupSmallEdgeColumnsOfRows(edges.topToBottom, top.x, top.y, bottom.x, bottom.y, yTop, yBottom);
    SetupSmallEdgeColumnsOfRows(edges.topToMiddle, top.x, top.y, middle.x, middle.y, yTop, yMiddle);
    SetupSmallEdgeColumnsOfRows(edges.middleToBottom, middle.x, middle.y, bottom.x, bottom.y, yMiddle, yBottom);
}
