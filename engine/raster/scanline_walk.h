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

// Whether every corner is within SmallEdgeCoordinateLimit, so that the edges divide in 32 bits: one test
// per triangle (any target of up to 1024 pixels passes it).
template <int N>
inline bool CornersFitSmallEdges(const TriangleCorner<N> *corners) {
    return FitsSmallEdges(corners[0].x) & FitsSmallEdges(corners[0].y) & FitsSmallEdges(corners[1].x) &
           FitsSmallEdges(corners[1].y) & FitsSmallEdges(corners[2].x) & FitsSmallEdges(corners[2].y);
}

// The integer parts of the three edges; in 32-bit divisions when CornersFitSmallEdges.
template <int N>
void SetupTriangleEdgeColumns(TriangleEdges<N> &edges, const TriangleOrder &order, const TriangleCorner<N> *corners) {
    if (CornersFitSmallEdges(corners)) {
        SetupEdgeColumns<true>(edges.topToBottom, corners[order.top], corners[order.bottom]);
        SetupEdgeColumns<true>(edges.topToMiddle, corners[order.top], corners[order.middle]);
        SetupEdgeColumns<true>(edges.middleToBottom, corners[order.middle], corners[order.bottom]);
    } else {
        SetupEdgeColumns(edges.topToBottom, corners[order.top], corners[order.bottom]);
        SetupEdgeColumns(edges.topToMiddle, corners[order.top], corners[order.middle]);
        SetupEdgeColumns(edges.middleToBottom, corners[order.middle], corners[order.bottom]);
    }
}

// Whether the walk of edges whose integer parts are set would draw a pixel: false when every row's width
// right.x - left.x is 0 or less. A set-up can then stop before its gradients, which such a triangle
// (mostly a small or thin one) never reads. Follows the walk row by row and stops at the first pixel,
// mostly on the first row.
template <int N>
bool TriangleHasPixels(const TriangleEdges<N> &edges, bool middleOnRight) {
    struct Columns {
        int32_t x, xStep, numerator, denominator, errorTerm;
        explicit Columns(const TriangleEdge<N> &e)
            : x(e.x), xStep(e.xStep), numerator(e.numerator), denominator(e.denominator), errorTerm(e.errorTerm) {}
        // The integer part of StepTriangleEdgeCarrying, its carry decided on the flags of one subtraction
        // as the walks decide it: a branch on the error term would follow no pattern a predictor learns.
        void Step() { StepEdgeColumnsKept(x, errorTerm, xStep, numerator, denominator); }
    };
    Columns longEdge(edges.topToBottom);
    Columns shortEdge(edges.topToMiddle);
    for (int part = 0; part < 2; ++part) {
        const int32_t rows = part == 0 ? edges.topToMiddle.height : edges.middleToBottom.height;
        if (part == 1) shortEdge = Columns(edges.middleToBottom);
        for (int32_t row = 0; row < rows; ++row) {
            if (middleOnRight ? shortEdge.x > longEdge.x : longEdge.x > shortEdge.x) return true;
            longEdge.Step();
            shortEdge.Step();
        }
    }
    return false;
}

// One edge's interpolants for SetupTriangleEdgeValues. The Gouraud family's small edges (N of 4 at most)
// are set up in line: for a triangle of a few pixels the calls are a good part of its set-up. The textured
// families' larger edges stay calls, which leaves their set-ups' registers to the gradients.
template <int Carried, int N>
[[gnu::always_inline]] inline void SetupWalkEdgeValues(TriangleEdge<N> &edge, const TriangleCorner<N> &t,
                                                       const PlaneGradients<N> &gradients) {
    if constexpr (N <= 4) {
        SetupEdgeValuesInline<Carried>(edge, t, gradients);
    } else {
        SetupEdgeValues<Carried>(edge, t, gradients);
    }
}

// The interpolants of the three edges once SetupTriangleEdgeColumns has set their integer parts: the
// left edges carry all N, the right edges only the first RightCarried (the ones the family's span
// fillers read from the right edge).
template <int RightCarried, int N>
[[gnu::always_inline]] inline void SetupTriangleEdgeValues(TriangleEdges<N> &edges, const TriangleOrder &order,
                                                           const TriangleCorner<N> *corners,
                                                           const PlaneGradients<N> &gradients) {
    if (order.middleOnRight()) {
        SetupWalkEdgeValues<N>(edges.topToBottom, corners[order.top], gradients);
        SetupWalkEdgeValues<RightCarried>(edges.topToMiddle, corners[order.top], gradients);
        SetupWalkEdgeValues<RightCarried>(edges.middleToBottom, corners[order.middle], gradients);
    } else {
        SetupWalkEdgeValues<RightCarried>(edges.topToBottom, corners[order.top], gradients);
        SetupWalkEdgeValues<N>(edges.topToMiddle, corners[order.top], gradients);
        SetupWalkEdgeValues<N>(edges.middleToBottom, corners[order.middle], gradients);
    }
}

// Both parts at once, for set-ups that do not stop early.
template <int RightCarried, int N>
void SetupTriangleEdges(TriangleEdges<N> &edges, const TriangleOrder &order, const TriangleCorner<N> *corners,
                        const PlaneGradients<N> &gradients) {
    SetupTriangleEdgeColumns(edges, order, corners);
    SetupTriangleEdgeValues<RightCarried>(edges, order, corners, gradients);
}

// A depth-tested set-up gives both buffers the one pitch of the viewport (pitchPixels, pitchBytes its
// pixels times 4), so a depth-tested walk steps both rows by pitchPixels.
inline void AdvanceRasterRows(RasterState &rs, int64_t rows, bool depthTested) {
    if (depthTested) {
        rs.colorRow += rows * rs.pitchPixels;
        rs.depthRow += rows * rs.pitchPixels;
    } else {
        rs.colorRow += rows * (rs.pitchBytes / 4);
    }
}

// The edge stepper of a walk: StepTriangleEdgeCarrying, one row down with the first Carried interpolants.
struct CarryingEdgeStep {
    template <int Carried, int N>
    static void Step(TriangleEdge<N> &edge) {
        StepTriangleEdgeCarrying<Carried>(edge);
    }
};

// Walks the upper part (top-to-middle rows) and the lower part (middle-to-bottom rows). colorRow (and
// depthRow when DepthTested) must point at row 0 of the target; they are moved to the first row and
// advance one row after every scan line, drawn or empty. span(left, right, width) runs for each row
// whose width right.x - left.x is positive; the right edge's interpolants past RightCarried stay 0.
// Stepper::Step<Carried> moves an edge one row down (a family may step its lanes its own way, with the
// same results).
template <bool DepthTested, int RightCarried, class Stepper = CarryingEdgeStep, int N, class Span>
void WalkTriangle(TriangleEdges<N> &edges, bool middleOnRight, Span &&span) {
    RasterState &rs = theRasterState;
    TriangleEdge<N> *left = middleOnRight ? &edges.topToBottom : &edges.topToMiddle;
    TriangleEdge<N> *right = middleOnRight ? &edges.topToMiddle : &edges.topToBottom;
    AdvanceRasterRows(rs, left->y, DepthTested);
    // The row steps, taken once: the walk below only adds them.
    const int64_t colorPitch = DepthTested ? rs.pitchPixels : rs.pitchBytes / 4;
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
            if (row + 1 < rows) {
                Stepper::template Step<N>(*left);
                Stepper::template Step<RightCarried>(*right);
            } else if (part == 0 && edges.middleToBottom.height > 0) {
                // The short edge ends here; only the long one goes on into the lower part, and only when
                // that has a row. After the lower part's last row no edge is read again, so none is
                // stepped (a small triangle's rows are few, and a step past them would be a good part of
                // its walk).
                if (middleOnRight) Stepper::template Step<N>(*left);
                else Stepper::template Step<RightCarried>(*right);
            }
        }
    }
}
