// Bringing a mesh's lights into its lighting space once per mesh and frame, so that the per-face and
// per-corner work needs no matrix product: model space for rigid and billboard meshes, world space for
// skinned meshes (their vertices are skinned into world space).
#include "core/fast_sqrt.h"
#include "core/vector_maths.h"
#include "kiro/light.h"
#include "kiro/mesh.h"
#include "render/lighting/lighting_context.h"
#include "render/lighting/shading.h"

namespace {

inline bool IsOmniType(uint32_t type) { return type == 2 || type == 3 || type == 18 || type == 19; }
inline bool IsDirectType(uint32_t type) { return type == 4 || type == 5 || type == 20 || type == 21; }

// R transposed applied to ((p - pivot) - T), R and T the rotation and translation of the world matrix.
Vector3 IntoModelSpace(const Mesh *mesh, const Vector3 &p) {
    const Matrix3x4 &w = mesh->worldMatrix;
    const float x = (p.x - mesh->pivot.x) - w.m[0][3];
    const float y = (p.y - mesh->pivot.y) - w.m[1][3];
    const float z = (p.z - mesh->pivot.z) - w.m[2][3];
    return {w.m[0][0] * x + w.m[1][0] * y + w.m[2][0] * z, w.m[0][1] * x + w.m[1][1] * y + w.m[2][1] * z,
            w.m[0][2] * x + w.m[1][2] * y + w.m[2][2] * z};
}

void SetupInModelSpace(const Mesh *mesh, Light *light, uint32_t type) {
    light->lightingPosition = IntoModelSpace(mesh, light->positionWorking);
    if (!IsDirectType(type)) return;
    const Vector3 target = IntoModelSpace(mesh, light->targetWorking);
    Vector3 direction = {target.x - light->lightingPosition.x, target.y - light->lightingPosition.y,
                         target.z - light->lightingPosition.z};
    const float scale = CalcFastRSqrt(Dot(direction, direction));
    light->lightingDirection = {direction.x * scale, direction.y * scale, direction.z * scale};
}

void SetupInWorldSpace(Light *light, uint32_t type) {
    light->lightingPosition = light->positionWorking;
    if (!IsDirectType(type)) return;
    light->lightingDirection = light->targetWorking;
    SubtractVector3(&light->lightingDirection, &light->positionWorking);
    NormalizeVector3(&light->lightingDirection);
}

}  // namespace

void SubtractVector3(Vector3 *a, const Vector3 *b) {
    a->x -= b->x;
    a->y -= b->y;
    a->z -= b->z;
}

void NormalizeVector3(Vector3 *v) {
    const float scale = CalcFastRSqrt(Dot(*v, *v));
    v->x *= scale;
    v->y *= scale;
    v->z *= scale;
}

void SetupMeshLights(Mesh *mesh) {
    const bool modelSpace = mesh->kind == MeshKindRigid || mesh->kind == MeshKindBillboard;
    if (!modelSpace && mesh->kind != MeshKindSkinned) return;
    if (mesh->lights == nullptr) return;
    for (int32_t slot = 0; slot < KIRO_MESH_MAX_LIGHTS; ++slot) {
        Light *light = mesh->lights[slot];
        if (light == nullptr) break;
        if ((light->flags & LightFlagOn) == 0) continue;
        const uint32_t type = light->flags & LightTypeMask;
        if (!IsOmniType(type) && !IsDirectType(type)) continue;
        if (modelSpace) {
            SetupInModelSpace(mesh, light, type);
        } else {
            SetupInWorldSpace(light, type);
        }
    }
}
