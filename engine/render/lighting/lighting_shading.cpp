// The light-table shading drivers: flat once per face, Gouraud once per corner (rigid and billboard
// meshes in model space, skinned meshes in world space with bone-blended normals). Each resets the
// sums, calls the mesh's shining lights through the LightFunctionTable and combines the sums with the
// material into packed colours.
//
// Textured faces take their diffuse colour from the texels, so the light sums are scaled to 255 and
// a highlight is kept apart in the specular words; the Gouraud drivers then set bit 17 so that the
// triangle family that adds the specular colours draws them.
#include "core/mesh_internal.h"
#include "kiro/camera.h"
#include "kiro/light.h"
#include "kiro/material.h"
#include "kiro/skeleton.h"
#include "raster/render_state.h"
#include "render/lighting/combine_lanes.h"
#include "render/lighting/corner_shades.h"
#include "render/lighting/gouraud_corners.h"
#include "render/lighting/lighting_context.h"
#include "render/lighting/shading.h"

namespace {

constexpr uint32_t SeparateSpecularBit = 0x20000;

// The environment map of slot 2 alone does not count as a texture.
inline bool IsTexturedFace(uint32_t renderFlags) {
    const uint32_t bits = renderFlags & MeshTextureMask;
    return bits != 0 && bits != MeshTextureSlot2;
}

inline bool HasSpecular(const Material *material) { return (material->flags & MaterialFlagSpecular) != 0; }

inline void BeginLighting(const Material *material) {
    Lighting.shininess = material->shininess;
    Lighting.specularEnabled = material->flags & MaterialFlagSpecular;
}

inline void ResetSums(const Vector3 *point) {
    Lighting.point = point;
    Lighting.diffuseRed = 0.0f;
    Lighting.diffuseGreen = 0.0f;
    Lighting.diffuseBlue = 0.0f;
    Lighting.specular = 0.0f;
}

// Calls every light of the table up to its first empty slot that is on and has a switch set. The
// table's slot after the last is always null (the light binding never fills it), so the walk stops at
// the first null without counting slots.
void AccumulateLights(const Mesh *mesh, uint32_t part, const PolygonPlane *surface) {
    Light *const *lights = mesh->lights;
    if (lights == nullptr) return;
    const std::array<LightFunction, LightTypeCount> &functions = LightFunctionTable[part];
    for (const Light *light; (light = *lights) != nullptr; ++lights) {
        const uint32_t flags = light->flags;
        if ((flags & LightFlagOn) == 0 || (flags & (LightFlagDiffuse | LightFlagSpecular)) == 0) continue;
        functions[flags & LightTypeMask](light, surface);
    }
}

// The sums so far combined with the material (combine_lanes.h).
inline ShadedColors CombineSums(uint32_t renderFlags, const Material *material) {
    return CombineLightSums(Lighting.diffuseRed, Lighting.diffuseGreen, Lighting.diffuseBlue, Lighting.specular,
                            IsTexturedFace(renderFlags), material);
}

inline bool SeparatesSpecular(uint32_t renderFlags, const Material *material) {
    return IsTexturedFace(renderFlags) && HasSpecular(material);
}

inline bool HasVertexColor(const MeshVertex &vertex) { return (vertex.word & VertexColorMask) != 0; }

inline uint32_t GouraudPart(const MeshPolygon *polygon) {
    return (polygon->flags & PolygonFlagBackSide) ? LightPartGouraudBack : LightPartGouraudFront;
}

// The corner normal turned by each influencing bone's skinning rotation, weighted, summed and
// normalised; no influence leaves it zero.
Vector3 BlendSkinnedNormal(const Mesh *mesh, uint32_t vertexIndex, const Vector3 &n) {
    const uint32_t influences = mesh->vertices[vertexIndex].word & VertexInfluenceMask;
    const SkinWeight &weight = mesh->skinWeights[vertexIndex];
    Vector3 sum = {0.0f, 0.0f, 0.0f};
    for (uint32_t j = 0; j < influences; ++j) {
        const Bone *bone = mesh->skeleton->bones[(weight.boneIndices >> (8 * j)) & 255u];
        const Matrix3x4 &c = bone->skinningMatrix;
        const float w = weight.weights[j];
        sum.x += (c.m[0][0] * n.x + c.m[0][1] * n.y + c.m[0][2] * n.z) * w;
        sum.y += (c.m[1][0] * n.x + c.m[1][1] * n.y + c.m[1][2] * n.z) * w;
        sum.z += (c.m[2][0] * n.x + c.m[2][1] * n.y + c.m[2][2] * n.z) * w;
    }
    NormalizeVector3(&sum);
    return sum;
}

}  // namespace

void ShadeFaceFlat(Mesh *mesh, MeshPolygon *polygon, uint32_t renderFlags, Material *material) {
    const MeshVertex &first = mesh->vertices[polygon->vertexIndex[0]];
    ResetSums(mesh->kind == MeshKindSkinned ? &first.worldPosition : &first.modelPosition);
    BeginLighting(material);
    const uint32_t part = (polygon->flags & PolygonFlagBackSide) ? LightPartFlatBack : LightPartFlatFront;
    AccumulateLights(mesh, part, &polygon->plane);
    const ShadedColors shaded = CombineSums(renderFlags, material);
    polygon->colors[0] = shaded.color;
    polygon->speculars[0] = shaded.specular;
}

// Out of line: most corners are kept ones, and the driver's path for them then needs none of the
// registers the lights take.
[[gnu::noinline]] CornerColors LightRigidCorner(const Mesh *mesh, const MeshPolygon *polygon, int k, uint32_t part,
                                                uint32_t renderFlags, const Material *material) {
    BeginLighting(material);
    ResetSums(&mesh->vertices[polygon->vertexIndex[k]].modelPosition);
    const PolygonPlane corner = {CornerNormalOf(mesh, polygon, k), 0.0f};
    AccumulateLights(mesh, part, &corner);
    const ShadedColors shaded = CombineSums(renderFlags, material);
    return {shaded.color, shaded.specular};
}

void ShadeFaceGouraud(Mesh *mesh, MeshPolygon *polygon, uint32_t *renderFlags, Material *material) {
    ShadeRigidFaceGouraud(mesh, polygon, renderFlags, material);
}

void ShadeSkinnedFaceGouraud(Mesh *mesh, MeshPolygon *polygon, uint32_t *renderFlags, Material *material) {
    const uint32_t part = GouraudPart(polygon);
    BeginLighting(material);
    for (int k = 0; k < 3; ++k) {
        const uint32_t vertexIndex = polygon->vertexIndex[k];
        const MeshVertex &vertex = mesh->vertices[vertexIndex];
        if (HasVertexColor(vertex)) {
            polygon->colors[k] = vertex.word >> VertexColorShift;
            continue;
        }
        ResetSums(&vertex.worldPosition);
        const PolygonPlane corner = {BlendSkinnedNormal(mesh, vertexIndex, CornerNormalOf(mesh, polygon, k)), 0.0f};
        AccumulateLights(mesh, part, &corner);
        const ShadedColors shaded = CombineSums(*renderFlags, material);
        polygon->colors[k] = shaded.color;
        polygon->speculars[k] = shaded.specular;
        if (SeparatesSpecular(*renderFlags, material)) *renderFlags |= SeparateSpecularBit;
        if ((*renderFlags & MeshTextureMask) == MeshTextureSlot2) {
            // Environment-map coordinates from the view-space x and y of the blended normal.
            const Matrix3x4 &view = CurrentCamera->viewMatrix;
            const Vector3 &n = corner.normal;
            polygon->corners[k].u1 = view.m[0][0] * n.x + view.m[0][1] * n.y + view.m[0][2] * n.z;
            polygon->corners[k].v1 = view.m[1][0] * n.x + view.m[1][1] * n.y + view.m[1][2] * n.z;
        }
    }
}
