// Queued polygon drawing: trivial rejection, texel conversion, near/far and screen clipping, fans.
#include <algorithm>

#include "core/fixed.h"
#include "kiro/camera.h"
#include "kiro/material.h"
#include "kiro/viewport.h"
#include "raster/render_state.h"
#include "render/scene_pass/clipper.h"
#include "render/scene_pass/texel_lanes.h"

ClipperState Clipper;

namespace {

constexpr uint32_t OutcodeMask = VertexOutcodeMask;
constexpr uint32_t NearFarBits = ClipOutcodeNear | ClipOutcodeFar;

enum ClipPlane : int32_t { PlaneX = 0, PlaneY = 1, PlaneZ = 2 };

inline float Lerp(float a, float b, float t) { return a + (b - a) * t; }

// NaN counts as outside (left, above), as the projectors count it.
inline uint32_t OutcodeX(float x) {
    if (!(x >= CurrentClipper.xmin)) return ClipOutcodeLeft;
    if (x > CurrentClipper.xmax) return ClipOutcodeRight;
    return 0;
}

inline uint32_t OutcodeY(float y) {
    if (!(y >= CurrentClipper.ymin)) return ClipOutcodeAbove;
    if (y > CurrentClipper.ymax) return ClipOutcodeBelow;
    return 0;
}

constexpr bool LayoutHasTexture(int32_t layout) {
    return layout == ClipLayoutTexture || layout >= ClipLayoutTextureColor;
}
constexpr bool LayoutHasColor(int32_t layout) { return layout >= ClipLayoutColor; }
constexpr bool LayoutHasSpecular(int32_t layout) { return layout == ClipLayoutTextureColorSpecular; }

// One intersection function per layout and plane, so that none of them tests what to interpolate.
template <int32_t Layout, int32_t Plane>
void ClipEdge(const ClipVertex *a, const ClipVertex *b) {
    ClipVertex *out = &Clipper.output[Clipper.outputCount];
    const float plane = Clipper.planeValue;
    float t;
    if constexpr (Plane == PlaneX) {
        t = (plane - a->screenX) / (b->screenX - a->screenX);
        out->screenX = plane;
        out->screenY = Lerp(a->screenY, b->screenY, t);
        out->w = Lerp(a->w, b->w, t);
        // The x bits are those of the plane itself: a vertex cut at the left side of an inverted
        // rectangle (x0 > x1) lies right of it, and the right stage must see it so, or it would
        // extrapolate its edges far past the buffer.
        out->word = (out->word & ~0xF0u) | OutcodeX(plane) | OutcodeY(out->screenY);
    } else if constexpr (Plane == PlaneY) {
        t = (plane - a->screenY) / (b->screenY - a->screenY);
        out->screenY = plane;
        out->screenX = Lerp(a->screenX, b->screenX, t);
        out->w = Lerp(a->w, b->w, t);
        out->word = (out->word & ~0xF0u) | OutcodeX(out->screenX) | OutcodeY(plane);
    } else {
        t = (plane - a->cameraZ) / (b->cameraZ - a->cameraZ);
        out->cameraZ = plane;
        out->cameraX = Lerp(a->cameraX, b->cameraX, t);
        out->cameraY = Lerp(a->cameraY, b->cameraY, t);
        out->screenX = CurrentViewport->centreX + out->cameraX * Clipper.focalOverPlane;
        out->screenY = CurrentViewport->centreY + out->cameraY * Clipper.focalOverPlaneY;
        out->w = Clipper.inversePlane;
        out->word = (out->word & ~0xF0u) | OutcodeX(out->screenX) | OutcodeY(out->screenY);
    }
    if constexpr (LayoutHasTexture(Layout)) {
        out->u = Lerp(a->u, b->u, t);
        out->v = Lerp(a->v, b->v, t);
    }
    if constexpr (LayoutHasColor(Layout)) {
        out->red = Lerp(a->red, b->red, t);
        out->green = Lerp(a->green, b->green, t);
        out->blue = Lerp(a->blue, b->blue, t);
    }
    if constexpr (LayoutHasSpecular(Layout)) {
        out->specularRed = Lerp(a->specularRed, b->specularRed, t);
        out->specularGreen = Lerp(a->specularGreen, b->specularGreen, t);
        out->specularBlue = Lerp(a->specularBlue, b->specularBlue, t);
    }
    Clipper.lastT = t;
}

// How one triangle is clipped and drawn: chosen once from its render flags.
struct TriangleSetup {
    int32_t layout;
    bool textured;
    bool gouraud;
    bool separateSpecular;
    int32_t uvSet;     // 1 for the environment map, else 0
    bool convert;      // texture coordinates are scaled to texels
    bool environment;  // with the environment-map rule
};

// Inline: its record is read field by field, and the textured triangles ask for it every time.
[[gnu::always_inline]] inline TriangleSetup ChooseSetup(RenderFlags flags, const MeshPolygon *polygon) {
    TriangleSetup setup{};
    setup.textured = (flags & MeshTextureMask) != 0;
    setup.gouraud = (flags & MeshShadeMask) == MeshShadeGouraud;
    setup.separateSpecular = setup.gouraud && (flags & RenderFlagSeparateSpecular) != 0;
    if (!setup.textured) {
        setup.layout = setup.gouraud ? ClipLayoutColor : ClipLayoutPosition;
        return setup;
    }
    setup.layout = !setup.gouraud           ? ClipLayoutTexture
                   : setup.separateSpecular ? ClipLayoutTextureColorSpecular
                                            : ClipLayoutTextureColor;
    const uint32_t textureBits = flags & MeshTextureMask;
    setup.uvSet = textureBits == MeshTextureSlot2 ? 1 : 0;
    int32_t slot = -1;
    if (textureBits == MeshTextureSlot0) slot = 0;
    if (textureBits == MeshTextureSlot1) slot = 1;
    if (textureBits == MeshTextureSlot2) slot = 2;
    if (slot < 0) return setup;  // these kinds reach only empty entries: nothing to convert
    const Material *material = (polygon->flags & PolygonFlagBackSide) ? polygon->backMaterial : polygon->frontMaterial;
    const TextureSlot &textureSlot = material->slots[slot];
    Clipper.texelScaleU = static_cast<float>(textureSlot.width - 1);
    Clipper.texelScaleV = static_cast<float>(textureSlot.height - 1);
    Clipper.wrap = (textureSlot.mode & TextureSlotPowerOfTwo) != 0;
    setup.convert = true;
    setup.environment = slot == 2;
    return setup;
}

inline float CornerU(const PolygonCorner &corner, int32_t set) { return set == 1 ? corner.u1 : corner.u0; }
inline float CornerV(const PolygonCorner &corner, int32_t set) { return set == 1 ? corner.v1 : corner.v0; }

inline void SetCornerUV(PolygonCorner *corner, int32_t set, float u, float v) {
    if (set == 1) {
        corner->u1 = u;
        corner->v1 = v;
    } else {
        corner->u0 = u;
        corner->v0 = v;
    }
}

inline void ConvertUV(const TriangleSetup &setup, float *u, float *v, float w) {
    if (!setup.convert) return;
    if (setup.environment) {
        ScaleEnvUVToTexels(u, v, *u, *v, w);
    } else {
        ScaleUVToTexels(u, v, *u, *v, w);
    }
}

inline void UnpackColor(uint32_t color, float *red, float *green, float *blue) {
    *red = static_cast<float>((color >> 16) & 0xFFu);
    *green = static_cast<float>((color >> 8) & 0xFFu);
    *blue = static_cast<float>(color & 0xFFu);
}

inline uint32_t RoundChannel(float value) {
    const float limited = std::min(std::max(value, 0.0f), 255.0f);
    return static_cast<uint32_t>(kiro_round_to_int(limited));
}

inline uint32_t PackColor(float red, float green, float blue) {
    return RoundChannel(red) << 16 | RoundChannel(green) << 8 | RoundChannel(blue);
}

// Fills one clip vertex from a projected mesh vertex and the polygon's corner data.
void FillClipVertex(ClipVertex *out, const MeshVertex &vertex, const MeshPolygon &polygon, int32_t corner,
                    const TriangleSetup &setup, bool withCamera) {
    out->word = vertex.word;
    if (withCamera) {
        out->cameraX = vertex.viewPosition.x;
        out->cameraY = vertex.viewPosition.y;
        out->cameraZ = vertex.viewPosition.z;
    }
    out->screenX = vertex.screenX;
    out->screenY = vertex.screenY;
    out->w = vertex.inverseZ;
    if (setup.textured) {
        out->u = CornerU(polygon.corners[corner], setup.uvSet);
        out->v = CornerV(polygon.corners[corner], setup.uvSet);
    }
    if (setup.gouraud) {
        UnpackColor(polygon.colors[corner], &out->red, &out->green, &out->blue);
        if (setup.separateSpecular) {
            UnpackColor(polygon.speculars[corner], &out->specularRed, &out->specularGreen, &out->specularBlue);
        }
    }
}

void SetFanCorner(MeshPolygon *fan, int32_t corner, const ClipVertex &vertex, const TriangleSetup &setup) {
    MeshVertex &fanVertex = Clipper.fanVertices[corner];
    fanVertex.screenX = vertex.screenX;
    fanVertex.screenY = vertex.screenY;
    fanVertex.inverseZ = vertex.w;
    if (setup.textured) SetCornerUV(&fan->corners[corner], setup.uvSet, vertex.u, vertex.v);
    if (setup.gouraud) {
        fan->colors[corner] = PackColor(vertex.red, vertex.green, vertex.blue);
        if (setup.separateSpecular) {
            fan->speculars[corner] = PackColor(vertex.specularRed, vertex.specularGreen, vertex.specularBlue);
        }
    }
}

// The clipped polygon's first vertex is the pivot of the fan (0, i, i + 1), i increasing.
void EmitFan(const MeshPolygon &queued, const ClipVertex *list, int32_t count, const TriangleSetup &setup,
             TriangleEntry draw) {
    MeshPolygon fan;
    fan.flags = queued.flags | PolygonEdgeVisible01 | PolygonEdgeVisible12 | PolygonEdgeVisible20;
    fan.plane = queued.plane;
    fan.vertexIndex[0] = 0;
    fan.vertexIndex[1] = 1;
    fan.vertexIndex[2] = 2;
    fan.normalIndex[0] = fan.normalIndex[1] = fan.normalIndex[2] = 0;
    fan.corners[0] = fan.corners[1] = fan.corners[2] = PolygonCorner{};
    fan.frontMaterial = queued.frontMaterial;
    fan.backMaterial = queued.backMaterial;
    fan.colors[0] = queued.colors[0];
    fan.speculars[0] = queued.speculars[0];
    fan.colors[1] = fan.colors[2] = fan.speculars[1] = fan.speculars[2] = 0;
    SetFanCorner(&fan, 0, list[0], setup);
    for (int32_t i = 1; i + 1 < count; ++i) {
        SetFanCorner(&fan, 1, list[i], setup);
        SetFanCorner(&fan, 2, list[i + 1], setup);
        draw(&fan, Clipper.fanVertices);
    }
}

// Clips the clip list against one plane into the given output list.
void RunStage(ClipVertex *output, uint32_t planeBit, float planeValue, ClipEdgeFunction intersect) {
    Clipper.output = output;
    Clipper.outputCount = 0;
    Clipper.planeBit = planeBit;
    Clipper.planeValue = planeValue;
    Clipper.intersect = intersect;
    const int32_t count = Clipper.clipCount;
    for (int32_t i = 0; i < count; ++i) {
        ClipPolygonEdge(&Clipper.clipList[i], &Clipper.clipList[i + 1 < count ? i + 1 : 0]);
    }
}

void CopyOutputToClipList() {
    std::copy(Clipper.output, Clipper.output + Clipper.outputCount, Clipper.clipList);
    Clipper.clipCount = Clipper.outputCount;
}

void SetNearFarPlane(uint32_t planeBit, float distance) {
    Clipper.inversePlane = 1.0f / distance;
    Clipper.focalOverPlane = CurrentCamera->focal / distance;
    Clipper.focalOverPlaneY = Clipper.focalOverPlane * CurrentViewport->ySign;
    RunStage(Clipper.nearFarOutput, planeBit, distance, Clipper.edgeRow[PlaneZ]);
}

}  // namespace

const ClipEdgeFunction ClipEdgeTable[15] = {
    ClipEdge<ClipLayoutPosition, PlaneX>,
    ClipEdge<ClipLayoutPosition, PlaneY>,
    ClipEdge<ClipLayoutPosition, PlaneZ>,
    ClipEdge<ClipLayoutTexture, PlaneX>,
    ClipEdge<ClipLayoutTexture, PlaneY>,
    ClipEdge<ClipLayoutTexture, PlaneZ>,
    ClipEdge<ClipLayoutColor, PlaneX>,
    ClipEdge<ClipLayoutColor, PlaneY>,
    ClipEdge<ClipLayoutColor, PlaneZ>,
    ClipEdge<ClipLayoutTextureColor, PlaneX>,
    ClipEdge<ClipLayoutTextureColor, PlaneY>,
    ClipEdge<ClipLayoutTextureColor, PlaneZ>,
    ClipEdge<ClipLayoutTextureColorSpecular, PlaneX>,
    ClipEdge<ClipLayoutTextureColorSpecular, PlaneY>,
    ClipEdge<ClipLayoutTextureColorSpecular, PlaneZ>,
};

void ScaleUVToTexels(float *outU, float *outV, float u, float v, float w) {
    if (!Clipper.wrap) {
        if (u > 1.0f) u = 1.0f;
        if (u < 0.0f) u = 0.0f;
        if (v > 1.0f) v = 1.0f;
        if (v < 0.0f) v = 0.0f;
    }
    *outU = u * Clipper.texelScaleU * w;
    *outV = v * Clipper.texelScaleV * w;
}

void ScaleEnvUVToTexels(float *outU, float *outV, float u, float v, float w) {
    *outU = (0.5f - 0.5f * u) * Clipper.texelScaleU * w;
    *outV = (v + 1.0f) * Clipper.texelScaleV * 0.5f * w;
}

void ClipPolygonEdge(const ClipVertex *a, const ClipVertex *b) {
    const uint32_t bit = Clipper.planeBit;
    const bool aOutside = (a->word & bit) != 0;
    const bool bOutside = (b->word & bit) != 0;
    if (aOutside) {
        if (bOutside) return;
        ClipVertex *slot = &Clipper.output[Clipper.outputCount];
        slot->word = a->word;
        Clipper.intersect(a, b);
        slot->word &= ~bit;
        ++Clipper.outputCount;
        return;
    }
    Clipper.output[Clipper.outputCount++] = *a;
    if (!bOutside) return;
    ClipVertex *slot = &Clipper.output[Clipper.outputCount];
    slot->word = b->word;
    Clipper.intersect(a, b);
    if (slot->screenX == a->screenX && slot->screenY == a->screenY) return;  // the edge ends on the line
    slot->word &= ~bit;
    ++Clipper.outputCount;
}

void ClipPolygonScreen() {
    const uint32_t code = Clipper.outcodeOr;
    const ClipEdgeFunction *row = Clipper.edgeRow;
    const Viewport *viewport = CurrentViewport;
    struct Stage {
        uint32_t bit;
        float plane;
        ClipEdgeFunction intersect;
    };
    const Stage stages[4] = {
        {ClipOutcodeLeft, viewport->scissorX0, row[PlaneX]},
        {ClipOutcodeRight, viewport->scissorX1, row[PlaneX]},
        {ClipOutcodeAbove, viewport->scissorY0, row[PlaneY]},
        {ClipOutcodeBelow, viewport->scissorY1, row[PlaneY]},
    };
    for (const Stage &stage : stages) {
        // A side is clipped when the outcode OR asks for it, and also when a vertex an earlier stage
        // made lies beyond it: an edge from a far-off corner (1e38 pixels away) is interpolated with
        // an error of many pixels, which can carry the new vertex past a side no corner was beyond.
        uint32_t present = 0;
        for (int32_t i = 0; i < Clipper.clipCount; ++i) present |= Clipper.clipList[i].word;
        if (!((code | present) & stage.bit)) continue;
        RunStage(Clipper.stageOutput, stage.bit, stage.plane, stage.intersect);
        CopyOutputToClipList();
    }
    // Exactly, every vertex now lies inside the scissor. Edges between corners near the ends of the
    // float range are interpolated with errors as large as the picture, or overflow to infinities and
    // NaNs; the entries do not clip, so what is left is held inside (NaN goes to the low side).
    if (Clipper.clipCount < 3) return;
    for (int32_t i = 0; i < Clipper.clipCount; ++i) {
        ClipVertex &v = Clipper.clipList[i];
        if (!(v.screenX >= viewport->scissorX0)) v.screenX = viewport->scissorX0;
        if (v.screenX > viewport->scissorX1) v.screenX = viewport->scissorX1;
        if (!(v.screenY >= viewport->scissorY0)) v.screenY = viewport->scissorY0;
        if (v.screenY > viewport->scissorY1) v.screenY = viewport->scissorY1;
    }
}

void ClipPolygonNearFar(const RenderQueueEntry *entry, TriangleEntry draw) {
    const MeshPolygon &polygon = *entry->polygon;
    ClipVertex *list = Clipper.nearFarOutput;
    const int32_t count = Clipper.outputCount;
    uint32_t common = OutcodeMask;
    uint32_t any = 0;
    for (int32_t i = 0; i < count; ++i) {
        common &= list[i].word;
        any |= list[i].word;
    }
    if (common & OutcodeMask) return;
    const TriangleSetup setup = ChooseSetup(entry->flags, &polygon);
    for (int32_t i = 0; i < count; ++i) ConvertUV(setup, &list[i].u, &list[i].v, list[i].w);
    any &= OutcodeMask;
    if (any == 0) {
        EmitFan(polygon, list, count, setup, draw);
        return;
    }
    std::copy(list, list + count, Clipper.clipList);
    Clipper.clipCount = count;
    Clipper.outcodeOr = any;
    ClipPolygonScreen();
    if (Clipper.clipCount >= 3) EmitFan(polygon, Clipper.clipList, Clipper.clipCount, setup, draw);
}

namespace {

// The texture coordinates of a private copy of the polygon, scaled to texels. They are read from the
// polygon itself, not from the copy just written: a pair of floats read back from a copy stored in
// sixteen-byte pieces straddles two of them and would wait for both stores to retire.
inline void ConvertCopy(MeshPolygon *copy, const MeshPolygon &source, const TriangleSetup &setup,
                        const MeshVertex *const *corners) {
    if (!setup.convert) return;
    if (!setup.environment) {
        // Slots 0 and 1: UV set 0, every corner the same conversion.
#pragma GCC unroll 3
        for (int32_t k = 0; k < 3; ++k) {
            const PolygonCorner &corner = source.corners[k];
            ScaleUVToTexels(&copy->corners[k].u0, &copy->corners[k].v0, corner.u0, corner.v0, corners[k]->inverseZ);
        }
        return;
    }
    for (int32_t k = 0; k < 3; ++k) {
        float u = CornerU(source.corners[k], setup.uvSet);
        float v = CornerV(source.corners[k], setup.uvSet);
        ConvertUV(setup, &u, &v, corners[k]->inverseZ);
        SetCornerUV(&copy->corners[k], setup.uvSet, u, v);
    }
}

// A textured triangle inside the scissor: drawn from a copy with texel coordinates. Out of line, as the
// clipped one, so that the untextured triangle passes through DrawQueuedPolygon without saving
// registers for this work.
[[gnu::noinline]] void DrawConverted(const MeshPolygon *polygon, const MeshVertex *vertices, RenderFlags flags,
                                     TriangleEntry draw) {
    const MeshVertex *corners[3] = {&vertices[polygon->vertexIndex[0]], &vertices[polygon->vertexIndex[1]],
                                    &vertices[polygon->vertexIndex[2]]};
    MeshPolygon copy = *polygon;
    const uint32_t textureBits = flags & MeshTextureMask;
    if (textureBits == MeshTextureSlot0 || textureBits == MeshTextureSlot1) {
        // Nearly every textured triangle: its slot's conversion in lanes, without the whole choice.
        const Material *material =
            (polygon->flags & PolygonFlagBackSide) ? polygon->backMaterial : polygon->frontMaterial;
        // Slot 0's bit is half slot 1's: the quotient is the slot.
        static_assert(MeshTextureSlot1 == 2 * MeshTextureSlot0, "slot 1's bit follows slot 0's");
        const TextureSlot &slot = material->slots[textureBits / MeshTextureSlot1];
        ScaleCornerUVsToTexels(copy.corners, polygon->corners, slot, corners[0]->inverseZ, corners[1]->inverseZ,
                               corners[2]->inverseZ);
    } else {
        const TriangleSetup setup = ChooseSetup(flags, polygon);
        ConvertCopy(&copy, *polygon, setup, corners);
    }
    draw(&copy, vertices);
}

// A solid triangle that crosses the near or far plane or a scissor side.
[[gnu::noinline]] void DrawClipped(const RenderQueueEntry *entry, TriangleEntry draw, uint32_t any) {
    MeshPolygon *polygon = entry->polygon;
    const MeshVertex *vertices = entry->mesh->vertices;
    const MeshVertex *corners[3] = {&vertices[polygon->vertexIndex[0]], &vertices[polygon->vertexIndex[1]],
                                    &vertices[polygon->vertexIndex[2]]};
    const RenderFlags flags = entry->flags;
    if (any & NearFarBits) {
        TriangleSetup setup = ChooseSetup(flags, polygon);
        setup.convert = false;  // raw coordinates are interpolated; they are converted afterwards
        for (int32_t k = 0; k < 3; ++k) FillClipVertex(&Clipper.clipList[k], *corners[k], *polygon, k, setup, true);
        Clipper.clipCount = 3;
        Clipper.edgeRow = &ClipEdgeTable[3 * setup.layout];
        const Camera *camera = CurrentCamera;
        const uint32_t bits = any & NearFarBits;
        if (bits & ClipOutcodeNear) {
            SetNearFarPlane(ClipOutcodeNear, camera->nearPlane);
            if ((bits & ClipOutcodeFar) && Clipper.outputCount >= 3) {
                CopyOutputToClipList();
                SetNearFarPlane(ClipOutcodeFar, camera->farPlane);
            }
        } else {
            SetNearFarPlane(ClipOutcodeFar, camera->farPlane);
        }
        if (Clipper.outputCount < 3) return;
        ClipPolygonNearFar(entry, draw);
        return;
    }
    MeshPolygon copy = *polygon;
    const TriangleSetup setup = ChooseSetup(flags, polygon);
    ConvertCopy(&copy, *polygon, setup, corners);
    for (int32_t k = 0; k < 3; ++k) FillClipVertex(&Clipper.clipList[k], *corners[k], copy, k, setup, false);
    Clipper.clipCount = 3;
    Clipper.edgeRow = &ClipEdgeTable[3 * setup.layout];
    Clipper.outcodeOr = any;
    ClipPolygonScreen();
    if (Clipper.clipCount < 3) return;
    EmitFan(*polygon, Clipper.clipList, Clipper.clipCount, setup, draw);
}

}  // namespace

void DrawQueuedPolygon(const RenderQueueEntry *entry, TriangleEntry draw) {
    MeshPolygon *polygon = entry->polygon;
    MeshVertex *vertices = entry->mesh->vertices;
    const uint32_t word0 = vertices[polygon->vertexIndex[0]].word;
    const uint32_t word1 = vertices[polygon->vertexIndex[1]].word;
    const uint32_t word2 = vertices[polygon->vertexIndex[2]].word;
    if ((word0 & word1 & word2 & OutcodeMask) != 0) return;  // all corners beyond one plane
    const uint32_t any = (word0 | word1 | word2) & OutcodeMask;
    const RenderFlags flags = entry->flags;
    if ((flags & MeshRenderSolid) != MeshRenderSolid) {
        draw(polygon, vertices);  // points and wireframes clip themselves
        return;
    }
    if (any != 0) {
        DrawClipped(entry, draw, any);
    } else if ((flags & MeshTextureMask) != 0) {
        DrawConverted(polygon, vertices, flags, draw);
    } else {
        const MeshPolygon copy = *polygon;  // entries get a private copy even when nothing is converted
        draw(&copy, vertices);
    }
}
