// The head light: a lit mesh without any light is shaded flat by the cosine between each face's
// outward normal and the direction to the eye, as if a light sat on the camera.
#include <algorithm>

#include "core/fixed.h"
#include "render/lighting/shading.h"

namespace {

// Textured faces take their diffuse colour from the texels; the environment map alone does not count.
inline bool IsTexturedFace(uint32_t renderFlags) {
    const uint32_t bits = renderFlags & MeshTextureMask;
    return bits != 0 && bits != MeshTextureSlot2;
}

inline uint32_t PackChannels(float red, float green, float blue) {
    return ShadeChannel(red) << 16 | ShadeChannel(green) << 8 | ShadeChannel(blue);
}

}  // namespace

void ShadeFaceHeadLight(MeshPolygon *polygon, float intensity, uint32_t renderFlags, Material *material) {
    const float *e = material->emissive;
    const float *d = material->diffuse;
    const float *a = material->ambient;
    const bool textured = IsTexturedFace(renderFlags);
    if ((renderFlags & MeshShadeMask) == MeshShadeUnlit) {
        polygon->colors[0] =
            textured ? 0xFFFFFFu : PackChannels(e[0] + d[0] + a[0], e[1] + d[1] + a[1], e[2] + d[2] + a[2]);
        return;
    }
    polygon->speculars[0] = 0;
    if (!(intensity > 0.0f)) {
        polygon->colors[0] = 0;
        return;
    }
    if (textured) {
        const float light = intensity * 255.0f;
        polygon->colors[0] = PackChannels((e[0] + a[0]) + light, (e[1] + a[1]) + light, (e[2] + a[2]) + light);
    } else {
        polygon->colors[0] = PackChannels(intensity * d[0] + e[0] + a[0], intensity * d[1] + e[1] + a[1],
                                          intensity * d[2] + e[2] + a[2]);
    }
}
