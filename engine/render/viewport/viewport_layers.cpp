// The viewport's background and foreground layers: the scissor rectangle filled with a layer
// material as two triangles through the unlit entries, the texture (if any) spanning the rectangle
// with its top-left corner on the scissor's top-left corner.
#include "core/fixed.h"
#include "kiro/draw2d.h"
#include "raster/draw_mode_table.h"
#include "render/viewport/draw2d_scope.h"

namespace {

constexpr float LayerInverseZ = 0.2f;

inline uint32_t LayerChannel(float ambient, float diffuse, float emissive) {
    const int32_t value = kiro_round_to_int(ambient + diffuse + emissive);
    return static_cast<uint32_t>(value < 0 ? 0 : (value > 255 ? 255 : value));
}

// Untextured layers draw the sum of their colours; textured ones draw the texels unmodulated.
uint32_t LayerColor(const Material &material) {
    if ((material.flags & MeshTextureMask) != 0) return 0xFFFFFFu;
    const float *a = material.ambient;
    const float *d = material.diffuse;
    const float *e = material.emissive;
    return LayerChannel(a[0], d[0], e[0]) << 16 | LayerChannel(a[1], d[1], e[1]) << 8 | LayerChannel(a[2], d[2], e[2]);
}

// Layers are drawn flat or textured from slot 0 or 1; other kinds have no meaning as a layer.
bool IsLayerKind(uint32_t kind) {
    return kind == RenderKindSolid || kind == RenderKindTextured0 || kind == RenderKindTextured1;
}

void SetCorner(PolygonCorner *corner, float u, float v, float scaleU, float scaleV) {
    corner->u0 = u * scaleU * LayerInverseZ;
    corner->v0 = v * scaleV * LayerInverseZ;
}

void DrawLayer(const Viewport &viewport, Material &material) {
    const uint32_t flags = material.flags;
    const uint32_t kind = (flags >> RenderKindShift) & RenderKindMask;
    if (!IsLayerKind(kind)) return;
    // The unlit block whatever the material's shade mode, without depth buffer.
    const TriangleEntry entry =
        LookupDrawMode((flags & ~(static_cast<uint32_t>(MeshShadeMask) | RenderFlagSeparateSpecular)) | MeshShadeUnlit,
                       false)
            .draw;

    float scaleU = 0.0f, scaleV = 0.0f;
    const uint32_t textureBits = flags & MeshTextureMask;
    if (textureBits == MeshTextureSlot0 || textureBits == MeshTextureSlot1) {
        const TextureSlot &slot = material.slots[textureBits == MeshTextureSlot0 ? 0 : 1];
        scaleU = static_cast<float>(slot.width) - 0.5f;
        scaleV = static_cast<float>(slot.height) - 0.5f;
    }

    MeshVertex corners[4] = {};
    const float xs[4] = {viewport.scissorX0, viewport.scissorX1, viewport.scissorX1, viewport.scissorX0};
    const float ys[4] = {viewport.scissorY0, viewport.scissorY0, viewport.scissorY1, viewport.scissorY1};
    for (int i = 0; i < 4; ++i) {
        corners[i].screenX = xs[i];
        corners[i].screenY = ys[i];
        corners[i].inverseZ = LayerInverseZ;
    }

    MeshPolygon quad{};
    quad.flags = flags;
    quad.frontMaterial = &material;
    quad.backMaterial = nullptr;
    quad.colors[0] = LayerColor(material);

    // Bottom-right, top-right, top-left; then bottom-left, bottom-right, top-left.
    quad.vertexIndex[0] = 2;
    quad.vertexIndex[1] = 1;
    quad.vertexIndex[2] = 0;
    SetCorner(&quad.corners[0], 1.0f, 1.0f, scaleU, scaleV);
    SetCorner(&quad.corners[1], 1.0f, 0.0f, scaleU, scaleV);
    SetCorner(&quad.corners[2], 0.0f, 0.0f, scaleU, scaleV);
    entry(&quad, corners);
    quad.vertexIndex[0] = 3;
    quad.vertexIndex[1] = 2;
    quad.vertexIndex[2] = 0;
    SetCorner(&quad.corners[0], 0.0f, 1.0f, scaleU, scaleV);
    SetCorner(&quad.corners[1], 1.0f, 1.0f, scaleU, scaleV);
    SetCorner(&quad.corners[2], 0.0f, 0.0f, scaleU, scaleV);
    entry(&quad, corners);
}

}  // namespace

extern "C" {

KIRO_API void DrawViewportPreFX(Viewport *viewport) {
    if (viewport == nullptr) return;
    const Draw2DScope scope(viewport);
    if (viewport->background == nullptr) return;
    // The background covers whatever was there: a private copy drawn without its blend.
    Material unblended = *viewport->background;
    unblended.alphaMode = AlphaModeNone;
    DrawLayer(*viewport, unblended);
}

KIRO_API void DrawViewportPostFX(Viewport *viewport) {
    if (viewport == nullptr) return;
    const Draw2DScope scope(viewport);
    if (viewport->foreground == nullptr) return;
    DrawLayer(*viewport, *viewport->foreground);
}

}  // extern "C"
