// The depth-buffered flat triangle: one face colour, 1/z interpolated for the depth test.
#include "raster/blend.h"
#include "raster/depth.h"
#include "raster/plane_gradients.h"
#include "raster/raster_state.h"
#include "raster/render_state.h"
#include "raster/scanline_walk.h"
#include "raster/span_filler_table.h"
#include "raster/triangle_corners.h"
#include "raster/triangle_entries.h"

// Draws a one-colour triangle with a depth value per pixel. Each corner carries 1/z as its single
// interpolant; the plane through the three corners gives the edge values and one constant depth
// step along a row. Target, colour and depth step go through theRasterState, which must be filled
// before WalkTriangle calls the filler with a left edge and a width.
void DrawFlatTriangleZ(const MeshPolygon *polygon, const MeshVertex *vertices) {
    const Viewport *viewport = CurrentViewport;
    if (viewport == nullptr || viewport->frameBuffer == nullptr || viewport->depthBuffer == nullptr) return;
    RasterState &rs = theRasterState;
    // The walk leaves the row pointers moved on, so they are set back to the buffers for each
    // triangle.
    rs.colorRow = viewport->frameBuffer;
    rs.depthRow = viewport->depthBuffer;
    rs.pitchPixels = static_cast<int32_t>(viewport->pitch);
    rs.pitchBytes = rs.pitchPixels * 4;

    const TriangleSide side = ChooseTriangleSide(polygon);
    TriangleCorner<1> corners[3];
    PrepareCornerPositions(corners, polygon, vertices, side);
    // CornerVertex takes the same side as PrepareCornerPositions, so each 1/z belongs to the
    // position at the same index.
    for (int i = 0; i < 3; ++i) corners[i].value[0] = CornerVertex(polygon, vertices, side, i).inverseZ;

    BlendMode mode = BlendMode::None;
    // Unlike DrawFlatTriangle, this applies to every face, so a missing material draws nothing
    // whatever the colour.
    if (!ResolveBlend(side.material, mode)) return;
    const FlatDepthSpanFiller filler =
        LookupSpanFiller<FlatDepthSpanFiller>(SpanFlatZBase + static_cast<int32_t>(mode));
    if (filler == nullptr) return;

    // The colour key gets no special case here: the face colour is always masked.
    const uint32_t face = polygon->colors[0];
    rs.flatColor = face & 0xFFFFFFu;
    rs.flatRed = face & 0xFF0000u;
    rs.flatGreen = face & 0xFF00u;
    rs.flatBlue = face & 0xFFu;
    if (CornersShareOneRow(corners[0].y, corners[1].y, corners[2].y)) return;

    const TriangleOrder order = SortTriangleCorners(corners[0].y, corners[1].y, corners[2].y);
    const PlaneGradients<1> gradients = ComputeAreaGradients(corners);
    // 1/z is linear across the screen, so one step serves all rows: a gradient of 1/1024 per pixel
    // becomes 1048576.
    rs.depthStep = DepthStepFromGradient(gradients.dX[0]);
    TriangleEdges<1> edges;
    SetupTriangleEdges<0>(edges, order, corners, gradients);
    WalkTriangle<true, 0>(
        edges, order.middleOnRight(),
        [filler](const TriangleEdge<1> &left, const TriangleEdge<1> &, int32_t width) { filler(&left, width); });
}
