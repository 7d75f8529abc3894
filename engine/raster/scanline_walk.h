// The scan-line walk shared by every filled-triangle set-up.
#pragma once

#include <cstdint>

#include "raster/raster_state.h"
#include "raster/triangle_edge.h"
#include "raster/triangle_sort.h"

// The three edges of a sorted triangle.
template <int N>
struct TriangleEdges {
    TriangleEdge<N> topToBottom;
    TriangleEdge<N> topToMiddle;
    TriangleEdge<N> middleToBottom;
};

// The left edges carry all N interpolants, the right edges only the first RightCarried (the ones the
// family's span fillers read from the right edge).
template <int RightCarried, int N>
void SetupTriangleEdges(TriangleEdges<N> &edges, const TriangleOrder &order, const TriangleCorner<N> *corners,
                        const PlaneGradients<N> &gradients) {
    if (order.middleOnRight()) {
        SetupTriangleEdgeCarrying<N>(edges.topToBottom, order.top, order.bottom, corners, gradients);
        SetupTriangleEdgeCarrying<RightCarried>(edges.topToMiddle, order.top, order.middle, corners, gradients);
        SetupTriangleEdgeCarrying<RightCarried>(edges.middleToBottom, order.middle, order.bottom, corners, gradients);
    } else {
        SetupTriangleEdgeCarrying<RightCarried>(edges.topToBottom, order.top, order.bottom, corners, gradients);
        SetupTriangleEdgeCarrying<N>(edges.topToMiddle, order.top, order.middle, corners, gradients);
        SetupTriangleEdgeCarrying<N>(edges.middleToBottom, order.middle, order.bottom, corners, gradients);
    }
}

inline void AdvanceRasterRows(RasterState &rs, int64_t rows, bool depthTested) {
    rs.colorRow += rows * (rs.pitchBytes / 4);
    if (depthTested) rs.depthRow += rows * rs.pitchPixels;
}

// Walks the upper part (top-to-middle rows) and the lower part (middle-to-bottom rows). colorRow (and
// depthRow when DepthTested) must point at row 0 of the target; they are moved to the first row and
// advance one row after every scan line, drawn or empty. span(left, right, width) runs for each row
// whose width right.x - left.x is positive; the right edge's interpolants past RightCarried stay 0.
template <bool DepthTested, int RightCarried, int N, class Span>
void WalkTriangle(TriangleEdges<N> &edges, bool middleOnRight, Span &&span) {
    RasterState &rs = theRasterState;
    TriangleEdge<N> *left = middleOnRight ? &edges.topToBottom : &edges.topToMiddle;
    TriangleEdge<N> *right = middleOnRight ? &edges.topToMiddle : &edges.topToBottom;
    AdvanceRasterRows(rs, left->y, DepthTested);
    // The row steps, taken once: the walk below only adds them.
    const int64_t colorPitch = rs.pitchBytes / 4;
    [[maybe_unused]] const int64_t depthPitch = rs.pitchPixels;
    for (int part = 0; part < 2; ++part) {
        const int32_t rows = part == 0 ? edges.topToMiddle.height : edges.middleToBottom.height;
        if (part == 1) {
            if (middleOnRight) right = &edges.middleToBottom;
            else left = &edges.middleToBottom;
        }
        for (int32_t row = 0; row < rows; ++row) {
            const int32_t width = right->x - left->x;
            if (width > 0) span(*left, *right, width);
            rs.colorRow += colorPitch;
            if constexpr (DepthTested) rs.depthRow += depthPitch;
            StepTriangleEdgeCarrying<N>(*left);
            StepTriangleEdgeCarrying<RightCarried>(*right);
        }
    }
}
