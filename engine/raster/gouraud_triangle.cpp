// The untextured Gouraud triangles: corner colours interpolated in screen space, with and without
// the depth buffer.
#include "core/fixed.h"
#include "raster/blend.h"
#include "raster/depth.h"
#include "raster/gouraud_depth_walk.h"
#include "raster/gouraud_edge_columns.h"
#include "raster/gouraud_setup_wide.h"
#include "raster/plane_gradients.h"
#include "raster/raster_state.h"
#include "raster/render_state.h"
#include "raster/scanline_walk.h"
#include "raster/span_filler_table.h"
#include "raster/span_fillers.h"
#include "raster/span_gouraud.h"
#include "raster/triangle_corners.h"
#include "raster/triangle_entries.h"

namespace {

// The span constants of the triangle, stored in the raster state for the table's fillers and returned for
// the common filler.
template <bool DepthTested>
GouraudSpanConstants StoreGouraudConstants(RasterState &rs,
                                           const PlaneGradients<GouraudInterpolants<DepthTested>> &gradients,
                                           const TriangleCorner<GouraudInterpolants<DepthTested>> &corner0) {
    if constexpr (DepthTested) {
        return StoreGouraudDepthConstants(rs, gradients, corner0);
    } else {
        for (int ch = 0; ch < 3; ++ch) {
            rs.channelBias[ch] = ColorRoundingBias(gradients.dX[ch], gradients.dY[ch], corner0.value[ch]);
            rs.channelStep[ch] = kiro_round_to_int(gradients.dX[ch] * 65536.0f);
        }
        return GouraudSpanConstants::FromRasterState(rs);
    }
}

template <bool DepthTested>
void DrawGouraud(const MeshPolygon *polygon, const MeshVertex *vertices) {
    constexpr int N = GouraudInterpolants<DepthTested>;
    using Filler = SingleEdgeSpanFiller<N>;

    const Viewport *viewport = CurrentViewport;
    if (viewport == nullptr || viewport->frameBuffer == nullptr) return;
    if (DepthTested && viewport->depthBuffer == nullptr) return;
    RasterState &rs = theRasterState;
    rs.colorRow = viewport->frameBuffer;
    rs.pitchBytes = static_cast<int32_t>(viewport->pitch * 4);
    if constexpr (DepthTested) {
        rs.depthRow = viewport->depthBuffer;
        rs.pitchPixels = static_cast<int32_t>(viewport->pitch);
    }

    const TriangleSide side = ChooseTriangleSide(polygon);
    TriangleCorner<N> corners[3];
    PrepareCornerPositions(corners, polygon, vertices, side);
    for (int i = 0; i < 3; ++i) {
        const uint32_t color = polygon->colors[side.polygonCorner[i]];
        if constexpr (DepthTested) {
            const float inverseZ = CornerVertex(polygon, vertices, side, i).inverseZ;
            _mm_storeu_ps(corners[i].value.data(), GouraudCornerValues(color, inverseZ));
        } else {
            corners[i].value[0] = ColorRed(color);
            corners[i].value[1] = ColorGreen(color);
            corners[i].value[2] = ColorBlue(color);
        }
    }

    BlendMode mode = BlendMode::None;
    if (!ResolveBlend(side.material, mode)) return;
    const int32_t base = DepthTested ? SpanGouraudZBase : SpanGouraudBase;
    const Filler filler = LookupSpanFiller<Filler>(base + static_cast<int32_t>(mode));
    if (filler == nullptr || CornersShareOneRow(corners[0].y, corners[1].y, corners[2].y)) return;

    const TriangleOrder order = SortTriangleCorners(corners[0].y, corners[1].y, corners[2].y);
    TriangleEdges<N> edges;
    SetupGouraudEdgeColumns(edges, order, corners);
    // No TriangleHasPixels here: this family's gradients and constants (four lanes wide with depth) cost less than
    // the test, and a triangle that draws nothing still draws nothing (the walk calls no span for it).
    const PlaneGradients<N> gradients = ComputePixelGradients(corners);

    if constexpr (DepthTested) {
        if (filler == &SpanGouraud<BlendMode::None, true>) {
            // The common filler is taken into the row loop; its constants and both edges stay in registers,
            // and the raster state's copies of the constants, which only the table's fillers read, are not
            // written.
            const GouraudSpanConstants constants = GouraudDepthConstants(rs, gradients, corners[0]);
            if (order.middleOnRight()) {
                WalkGouraudDepthTriangle<true>(edges, order, corners, gradients, constants);
            } else {
                WalkGouraudDepthTriangle<false>(edges, order, corners, gradients, constants);
            }
            return;
        }
    }
    const GouraudSpanConstants constants = StoreGouraudConstants<DepthTested>(rs, gradients, corners[0]);
    SetupTriangleEdgeValues<0>(edges, order, corners, gradients);
    if (filler == &SpanGouraud<BlendMode::None, DepthTested>) {
        // The common filler is taken into the row loop, its constants kept in registers.
        WalkTriangle<DepthTested, 0>(
            edges, order.middleOnRight(),
            [&constants, &rs](const TriangleEdge<N> &left, const TriangleEdge<N> &, int32_t width) {
                FillGouraudSpan<BlendMode::None, DepthTested>(constants, &left, width, rs.colorRow, rs.depthRow);
            });
        return;
    }
    WalkTriangle<DepthTested, 0>(
        edges, order.middleOnRight(),
        [filler](const TriangleEdge<N> &left, const TriangleEdge<N> &, int32_t width) { filler(&left, width); });
}

}  // namespace

void DrawGouraudTriangle(const MeshPolygon *polygon, const MeshVertex *vertices) {
    DrawGouraud<false>(polygon, vertices);
}

void DrawGouraudTriangleZ(const MeshPolygon *polygon, const MeshVertex *vertices) {
    DrawGouraud<true>(polygon, vertices);
}
