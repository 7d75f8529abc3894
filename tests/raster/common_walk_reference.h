// The two ways the identity tests draw a common (depth-tested, unblended) Gouraud triangle: the
// register walk under test, and the shared edge walk with the plain span it replaces.
#pragma once

#include "raster/gouraud_depth_walk.h"
#include "raster/raster_state.h"
#include "raster/scanline_walk.h"
#include "raster/span_gouraud.h"
#include "raster/triangle_sort.h"

// The register walk, on the side the sorted corners give; draws at rs.colorRow / rs.depthRow.
inline void WalkCommonGouraudTriangle(TriangleEdges<4> &edges, const TriangleOrder &order,
                                      const TriangleCorner<4> (&corners)[3], const PlaneGradients<4> &gradients,
                                      const GouraudSpanConstants &constants) {
    if (order.middleOnRight()) {
        WalkGouraudDepthTriangle<true>(edges, order, corners, gradients, constants);
    } else {
        WalkGouraudDepthTriangle<false>(edges, order, corners, gradients, constants);
    }
}

// The reference: edges whose interpolants are already set up, walked by the shared walk with the
// plain depth-tested span; draws at, and advances, rs.colorRow / rs.depthRow.
inline void WalkThroughEdgeWalk(TriangleEdges<4> &edges, bool middleOnRight, const GouraudSpanConstants &constants) {
    RasterState &rs = theRasterState;
    WalkTriangle<true, 0>(edges, middleOnRight,
                          [&constants, &rs](const TriangleEdge<4> &left, const TriangleEdge<4> &, int32_t width) {
                              FillGouraudSpan<BlendMode::None, true>(constants, &left, width, rs.colorRow, rs.depthRow);
                          });
}
