// Screen-space triangles for clients: one flat-coloured or textured triangle drawn into a viewport
// through the unlit triangle entries, clipped at the scissor only where the corners' outcodes ask.
//
// The vertices the clipper creates are marked against the scissor itself (the clip rectangle the call
// made current): marked against the whole viewport, a vertex cut at one side but lying beyond another
// would pass that side's stage as inside, and the fan would reach past the scissor and the buffer.
#include <cmath>

#include "kiro/draw2d.h"
#include "raster/triangle_entries.h"
#include "render/scene_pass/clipper.h"
#include "render/viewport/draw2d_scope.h"

namespace {

// The polygon fields the entries read, nothing else.
MeshPolygon CopyForEntry(const MeshPolygon &polygon) {
    MeshPolygon copy{};
    copy.flags = polygon.flags;
    for (int k = 0; k < 3; ++k) copy.vertexIndex[k] = polygon.vertexIndex[k];
    copy.frontMaterial = polygon.frontMaterial;
    copy.backMaterial = polygon.backMaterial;
    copy.colors[0] = polygon.colors[0];
    return copy;
}

// Fills the clip list from the three corners; the caller adds texture coordinates when it has them.
void FillClipList(const MeshPolygon &polygon, const MeshVertex *vertices) {
    for (int k = 0; k < 3; ++k) {
        const MeshVertex &vertex = vertices[polygon.vertexIndex[k]];
        ClipVertex &out = Clipper.clipList[k];
        out = ClipVertex{};
        out.word = vertex.word;
        out.screenX = vertex.screenX;
        out.screenY = vertex.screenY;
        out.w = vertex.inverseZ;
    }
    Clipper.clipCount = 3;
}

// Clips the clip list at the scissor sides in outcodeOr and draws the result as a fan around its
// first vertex; fan polygons carry the copy's fields and, when textured, the clipped coordinates.
void ClipAndDrawFan(MeshPolygon fan, uint32_t outcodeOr, ClipLayout layout, TriangleEntry entry) {
    Clipper.edgeRow = &ClipEdgeTable[3 * layout];
    Clipper.outcodeOr = outcodeOr;
    ClipPolygonScreen();
    const int32_t count = Clipper.clipCount;
    if (count < 3) return;
    fan.vertexIndex[0] = 0;
    fan.vertexIndex[1] = 1;
    fan.vertexIndex[2] = 2;
    MeshVertex fanVertices[3] = {};
    const bool textured = layout == ClipLayoutTexture;
    for (int32_t i = 1; i + 1 < count; ++i) {
        const ClipVertex *corners[3] = {&Clipper.clipList[0], &Clipper.clipList[i], &Clipper.clipList[i + 1]};
        for (int k = 0; k < 3; ++k) {
            fanVertices[k].screenX = corners[k]->screenX;
            fanVertices[k].screenY = corners[k]->screenY;
            fanVertices[k].inverseZ = corners[k]->w;
            if (textured) {
                fan.corners[k].u0 = corners[k]->u;
                fan.corners[k].v0 = corners[k]->v;
            }
        }
        entry(&fan, fanVertices);
    }
}

// A corner whose place is not a number has none on the screen. It passes the comparisons a caller
// works its outcodes out with, and the entries, which never clip, would draw from it past the buffer:
// such a triangle draws nothing.
bool HasScreenPlace(const MeshPolygon &polygon, const MeshVertex *vertices) {
    for (int k = 0; k < 3; ++k) {
        const MeshVertex &vertex = vertices[polygon.vertexIndex[k]];
        if (std::isnan(vertex.screenX) || std::isnan(vertex.screenY)) return false;
    }
    return true;
}

inline uint32_t OutcodeOr(const MeshPolygon &polygon, const MeshVertex *vertices) {
    return (vertices[polygon.vertexIndex[0]].word | vertices[polygon.vertexIndex[1]].word |
            vertices[polygon.vertexIndex[2]].word) &
           VertexOutcodeMask;
}

}  // namespace

extern "C" {

KIRO_API void DrawTriangle2D(const MeshPolygon *polygon, const MeshVertex *vertices, Viewport *viewport) {
    if (polygon == nullptr || vertices == nullptr || viewport == nullptr) return;
    const Draw2DScope scope(viewport);
    if (!HasScreenPlace(*polygon, vertices)) return;
    const uint32_t any = OutcodeOr(*polygon, vertices);
    const MeshPolygon copy = CopyForEntry(*polygon);
    if (any == 0) {
        DrawFlatTriangle(&copy, vertices);
        return;
    }
    FillClipList(*polygon, vertices);
    ClipAndDrawFan(copy, any, ClipLayoutPosition, &DrawFlatTriangle);
}

KIRO_API void DrawTexturedTriangle2D(const MeshPolygon *polygon, const MeshVertex *vertices, Viewport *viewport) {
    if (polygon == nullptr || vertices == nullptr || viewport == nullptr) return;
    const Draw2DScope scope(viewport);
    if (!HasScreenPlace(*polygon, vertices)) return;
    // The side drawn gives the texture slot, its scale and the entry, so the coordinates are scaled
    // for the very texture the entry reads.
    const Material *material =
        (polygon->flags & PolygonFlagBackSide) != 0 ? polygon->backMaterial : polygon->frontMaterial;
    if (material == nullptr) return;
    const uint32_t textureBits = material->flags & MeshTextureMask;
    int32_t slot;
    TriangleEntry entry;
    if (textureBits == MeshTextureSlot0) {
        slot = 0;
        entry = &DrawUnlitTexturedTriangle0;
    } else if (textureBits == MeshTextureSlot1) {
        slot = 1;
        entry = &DrawUnlitTexturedTriangle1;
    } else {
        return;  // neither texture slot 0 nor 1: nothing to texture from
    }
    const TextureSlot &textureSlot = material->slots[slot];
    Clipper.texelScaleU = static_cast<float>(textureSlot.width - 1);
    Clipper.texelScaleV = static_cast<float>(textureSlot.height - 1);
    Clipper.wrap = (textureSlot.mode & TextureSlotPowerOfTwo) != 0;

    MeshPolygon copy = CopyForEntry(*polygon);
    for (int k = 0; k < 3; ++k) {
        const PolygonCorner &corner = polygon->corners[k];
        ScaleUVToTexels(&copy.corners[k].u0, &copy.corners[k].v0, corner.u0, corner.v0,
                        vertices[polygon->vertexIndex[k]].inverseZ);
    }
    const uint32_t any = OutcodeOr(*polygon, vertices);
    if (any == 0) {
        entry(&copy, vertices);
        return;
    }
    FillClipList(*polygon, vertices);
    for (int k = 0; k < 3; ++k) {
        Clipper.clipList[k].u = copy.corners[k].u0;
        Clipper.clipList[k].v = copy.corners[k].v0;
    }
    ClipAndDrawFan(copy, any, ClipLayoutTexture, entry);
}

}  // extern "C"
