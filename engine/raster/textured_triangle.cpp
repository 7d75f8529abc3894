// The textured triangle set-up shared by the unlit, flat-textured, Gouraud textured and Gouraud
// specular textured entries, and the entries themselves (texture slot, coordinate set, variant).
#include "kiro/material.h"
#include "raster/blend.h"
#include "raster/plane_gradients.h"
#include "raster/raster_state.h"
#include "raster/render_state.h"
#include "raster/scanline_walk.h"
#include "raster/span_filler_table.h"
#include "raster/texture_binding.h"
#include "raster/textured_edge_columns.h"
#include "raster/textured_fillers.h"
#include "raster/textured_gradients.h"
#include "raster/textured_lanes.h"
#include "raster/textured_span.h"
#include "raster/textured_span_lanes.h"
#include "raster/textured_walk.h"
#include "raster/triangle_corners.h"
#include "raster/triangle_entries.h"

namespace {

// The rows of a triangle through the plain, unblended filler of its family, taken into the row loop.
// setupOf(addressing) gives the span constants, addressing a std::integral_constant of TexelAddressing.
template <TexturedColor Family, bool DepthTested, bool Wraps, bool SmallWrap, int N, class SetupOf>
[[gnu::always_inline]] inline void WalkPlainTexturedTriangle(TriangleEdges<N> &edges, bool middleOnRight,
                                                             SetupOf &setupOf) {
    const auto setup = setupOf(std::integral_constant<TexelAddressing, AddressingOf<Wraps, SmallWrap>>{});
    WalkTexturedTriangle<DepthTested, TexturedRightInterpolants>(
        edges, middleOnRight, [&setup](const TriangleEdge<N> &left, const TriangleEdge<N> &right, int32_t width) {
            FillTexturedSpan<Family, TexelTest::Plain, DepthTested, Wraps, BlendMode::None, SmallWrap>(&left, &right,
                                                                                                       width, setup);
        });
}

// The plain, unblended members are taken into the row loop, with their span constants taken once.
template <TexturedColor Family, bool DepthTested, int N, class SetupOf>
[[gnu::always_inline]] inline void WalkPlainTexturedTriangleOf(bool wraps, TriangleEdges<N> &edges, bool middleOnRight,
                                                               SetupOf &&setupOf) {
    if (!wraps) {
        WalkPlainTexturedTriangle<Family, DepthTested, false, false>(edges, middleOnRight, setupOf);
    } else if (TexelWrapFitsWords(theRasterState)) {
        // The texture's addressing decided once for the triangle, not per span as the table's member does.
        WalkPlainTexturedTriangle<Family, DepthTested, true, true>(edges, middleOnRight, setupOf);
    } else {
        WalkPlainTexturedTriangle<Family, DepthTested, true, false>(edges, middleOnRight, setupOf);
    }
}

// One textured triangle of the family: texture slot 0, 1 or 2, coordinate set 0 or 1, variant offset
// 0, 8, 16 or 24 (the set-up adds the mask or flat-specular offset where the material asks for it).
template <TexturedColor Family, bool DepthTested>
void DrawTexturedTriangle(const MeshPolygon *polygon, const MeshVertex *vertices, int32_t textureSlot,
                          int32_t cornerSet, int32_t variant) {
    constexpr int N = TexturedInterpolants<Family>;
    using Filler = EdgePairSpanFiller<N>;

    const Viewport *viewport = CurrentViewport;
    if (viewport == nullptr || viewport->frameBuffer == nullptr) return;
    if (DepthTested && viewport->depthBuffer == nullptr) return;
    RasterState &rs = theRasterState;

    const TriangleSide side = ChooseTriangleSide(polygon);
    const Material *material = side.material;
    if (material == nullptr) return;
    // PrepareCornerPositions, with each corner's vertex kept for its interpolants below.
    TriangleCorner<N> corners[3];
    const MeshVertex *cornerVertices[3];
    for (int i = 0; i < 3; ++i) {
        cornerVertices[i] = &CornerVertex(polygon, vertices, side, i);
        corners[i].x = ToFixed28_4(cornerVertices[i]->screenX);
        corners[i].y = ToFixed28_4(cornerVertices[i]->screenY);
    }

    if constexpr (Family == TexturedColor::Unlit) {
        // Slot 1 without depth buffer draws the colour-op colour through the texture's key.
        if (textureSlot == 1 && !DepthTested && (material->flags & MaterialFlagColorOp) != 0) {
            variant = SpanVariantMask;
            rs.maskColor = material->colorOpColor;
        }
    }
    if constexpr (Family == TexturedColor::Flat) {
        const uint32_t face = polygon->colors[0];
        rs.modulateRed = (face >> 16) & 0xFFu;
        rs.modulateGreen = (face >> 8) & 0xFFu;
        rs.modulateBlue = face & 0xFFu;
        if ((material->flags & MaterialFlagSpecular) != 0) {
            const uint32_t specular = polygon->speculars[0];
            rs.flatSpecularRed = specular & 0xFF0000u;
            rs.flatSpecularGreen = specular & 0xFF00u;
            rs.flatSpecularBlue = specular & 0xFFu;
            variant += SpanVariantFlatSpecular;
        }
    }
    if (CornersShareOneRow(corners[0].y, corners[1].y, corners[2].y)) return;
    const TriangleOrder order = SortTriangleCorners(corners[0].y, corners[1].y, corners[2].y);
    TriangleEdges<N> edges;
    SetupTexturedEdgeColumns(edges, order, corners);
    if (!TexturedTriangleHasPixels(edges, order.middleOnRight())) return;

    bool wraps = false;
    if (textureSlot < 0 || textureSlot > 2 || !BindTextureTexels(&material->slots[textureSlot], wraps)) return;
    BlendMode mode = BlendMode::None;
    if (!ResolveBlend(material, mode)) return;
    // The plain, unblended members are known by their slot, without the table: TexturedPlainSlot holds
    // them. The others are looked up and called through the table.
    const int32_t index =
        TexturedFamilyBase<Family> + variant + (wraps ? SpanWrapOffset : 0) + static_cast<int32_t>(mode);
    const bool plain =
        index == (wraps ? TexturedPlainSlot<Family, DepthTested, true> : TexturedPlainSlot<Family, DepthTested, false>);
    Filler filler = nullptr;
    if (!plain) {
        filler = LookupSpanFiller<Filler>(index);
        if (filler == nullptr) return;
    }

    rs.colorRow = viewport->frameBuffer;
    rs.pitchPixels = static_cast<int32_t>(viewport->pitch);
    rs.pitchBytes = rs.pitchPixels * 4;
    if constexpr (DepthTested) rs.depthRow = viewport->depthBuffer;

    // The interpolants only now: a triangle that stopped above never reads them.
    for (int i = 0; i < 3; ++i) {
        const int32_t polygonCorner = side.polygonCorner[i];
        const PolygonCorner &coordinates = polygon->corners[polygonCorner];
        PutCornerValuesLanes(corners[i], cornerVertices[i]->inverseZ, cornerSet == 0 ? coordinates.u0 : coordinates.u1,
                             cornerSet == 0 ? coordinates.v0 : coordinates.v1, polygon->colors[polygonCorner],
                             polygon->speculars[polygonCorner]);
    }
    const bool middleOnRight = order.middleOnRight();
    const auto walkTable = [&edges, middleOnRight, filler] {
        WalkTexturedTriangle<DepthTested, TexturedRightInterpolants>(
            edges, middleOnRight, [filler](const TriangleEdge<N> &left, const TriangleEdge<N> &right, int32_t width) {
                filler(&left, &right, width);
            });
    };
    if constexpr (Family == TexturedColor::Gouraud) {
        // The span constants stay in registers for the plain members, and are stored for the table's.
        const TexturedConstantLanes<N> constants =
            SetupTexturedInterpolantsKeeping<TexturedRightInterpolants>(edges, order, corners);
        const auto setupOf = [&rs, &constants](auto addressing) {
            return TexturedSpanSetupFromLanes<BlendMode::None, decltype(addressing)::value>(rs, constants);
        };
        if (plain) return WalkPlainTexturedTriangleOf<Family, DepthTested>(wraps, edges, middleOnRight, setupOf);
        StoreTexturedConstantLanes(constants);
        walkTable();
    } else {
        SetupTexturedInterpolants<TexturedRightInterpolants>(edges, order, corners);
        const auto setupOf = [&rs](auto addressing) {
            return TexturedSpanSetup<Family, BlendMode::None, decltype(addressing)::value>::FromRasterState(rs);
        };
        if (plain) return WalkPlainTexturedTriangleOf<Family, DepthTested>(wraps, edges, middleOnRight, setupOf);
        walkTable();
    }
}

// The six entries of a family: slots 0 and 1 read coordinate set 0, the environment map set 1;
// slot 1 is the colour-keyed one.
template <TexturedColor Family, int32_t TextureSlot, bool DepthTested>
void DrawFamilyTriangle(const MeshPolygon *polygon, const MeshVertex *vertices) {
    constexpr int32_t cornerSet = TextureSlot == 2 ? 1 : 0;
    constexpr int32_t variant = (TextureSlot == 1 ? SpanVariantKey : 0) + (DepthTested ? SpanVariantDepth : 0);
    DrawTexturedTriangle<Family, DepthTested>(polygon, vertices, TextureSlot, cornerSet, variant);
}

}  // namespace

void StepTexturedEdge(TriangleEdge<3> *edge) { StepTriangleEdge(*edge); }

#define KIRO_TEXTURED_ENTRIES(Name, family)                                                                 \
    void Name##0(const MeshPolygon *p, const MeshVertex *v) { DrawFamilyTriangle<family, 0, false>(p, v); } \
    void Name##0Z(const MeshPolygon *p, const MeshVertex *v) { DrawFamilyTriangle<family, 0, true>(p, v); } \
    void Name##1(const MeshPolygon *p, const MeshVertex *v) { DrawFamilyTriangle<family, 1, false>(p, v); } \
    void Name##1Z(const MeshPolygon *p, const MeshVertex *v) { DrawFamilyTriangle<family, 1, true>(p, v); } \
    void Name##2(const MeshPolygon *p, const MeshVertex *v) { DrawFamilyTriangle<family, 2, false>(p, v); } \
    void Name##2Z(const MeshPolygon *p, const MeshVertex *v) { DrawFamilyTriangle<family, 2, true>(p, v); }

KIRO_TEXTURED_ENTRIES(DrawUnlitTexturedTriangle, TexturedColor::Unlit)
KIRO_TEXTURED_ENTRIES(DrawFlatTexturedTriangle, TexturedColor::Flat)
KIRO_TEXTURED_ENTRIES(DrawGouraudTexturedTriangle, TexturedColor::Gouraud)
KIRO_TEXTURED_ENTRIES(DrawGouraudSpecularTexturedTriangle, TexturedColor::GouraudSpecular)
