// The twelve mesh processors, one template over mesh kind, lighting and depth mode.
//
// For every polygon, in array order: choose the side the camera sees and its material (billboards
// always show their front), drop it when that side is culled, fully transparent (depth-buffered rigid
// meshes) or wholly beyond one clip plane, give it its colours, and queue it with its render flags.
#include <emmintrin.h>

#include <cmath>

#include "core/vector_maths.h"
#include "kiro/camera.h"
#include "kiro/material.h"
#include "raster/render_state.h"
#include "render/lighting/corner_shades.h"
#include "render/lighting/gouraud_corners.h"
#include "render/lighting/shading.h"
#include "render/scene_pass/face_side.h"
#include "render/scene_pass/lazy_projection.h"
#include "render/scene_pass/mesh_processors.h"
#include "render/scene_pass/mesh_projection.h"

RenderQueueCursors QueueCursors;
const MeshProcessor *MeshProcessorTable = DepthSortedProcessors;

namespace {

constexpr uint32_t LitFlagMask = MeshRenderMask | MeshShadeMask;  // 0x7F00007
constexpr uint32_t AntialiasBit = MeshFlagAntialiasedWire;
constexpr uint32_t BackSideBit = PolygonFlagBackSide;
constexpr uint32_t ProcessorMask = LitFlagMask | AntialiasBit;  // 0x7F00047

// The eye in the mesh's model space: W.R transposed applied to (eye - W.t).
Vector3 EyeInModelSpace(const Mesh *mesh, const Vector3 &eye) {
    const Matrix3x4 &w = mesh->worldMatrix;
    const float dx = eye.x - w.m[0][3];
    const float dy = eye.y - w.m[1][3];
    const float dz = eye.z - w.m[2][3];
    return {w.m[0][0] * dx + w.m[1][0] * dy + w.m[2][0] * dz, w.m[0][1] * dx + w.m[1][1] * dy + w.m[2][1] * dz,
            w.m[0][2] * dx + w.m[1][2] * dy + w.m[2][2] * dz};
}

// Emissive + diffuse + ambient, or white for textured faces so that the texels are not tinted.
uint32_t UnlitColor(uint32_t renderFlags, const Material *material) {
    const uint32_t textureBits = renderFlags & MeshTextureMask;
    if (textureBits != 0 && textureBits != MeshTextureSlot2) return 0xFFFFFFu;
    const float *e = material->emissive;
    const float *d = material->diffuse;
    const float *a = material->ambient;
    return ShadeChannel(e[0] + d[0] + a[0]) << 16 | ShadeChannel(e[1] + d[1] + a[1]) << 8 |
           ShadeChannel(e[2] + d[2] + a[2]);
}

// Blended, additive, subtractive and antialiased triangles are drawn after the opaque ones, far first.
inline bool NeedsSorting(uint32_t polygonFlags, const Material *material) {
    if (polygonFlags & MeshFlagAntialiasedWire) return true;
    const uint32_t mode = material->alphaMode;
    return mode == AlphaModeAdd || mode == AlphaModeSub || (mode == AlphaModeBlend && material->alphaLevel != 255);
}

template <int32_t Kind, bool Lit, bool DepthBuffered>
int32_t QueueMesh(Mesh *mesh) {
    constexpr bool Skinned = Kind == MeshKindSkinned;
    constexpr bool Billboard = Kind == MeshKindBillboard;
    Camera *camera = CurrentCamera;
    // Skinned positions are already in world space, so their lighting space is world space.
    const Vector3 eye = Skinned ? camera->eyeWorking : EyeInModelSpace(mesh, camera->eyeWorking);
    camera->eyeLighting = eye;
    const __m128 eyeLanes = _mm_setr_ps(eye.x, eye.y, eye.z, 0.0f);
    float inverseEyeDistance = 0.0f;
    bool hasLights = false;
    KeptCorners keptCorners{nullptr, 0u, 0u};
    if constexpr (Lit) {
        inverseEyeDistance = 1.0f / std::sqrt(Dot(eye, eye));
        SetupMeshLights(mesh);
        if constexpr (!Skinned) {
            BeginCornerShadePass(mesh);
            keptCorners = KeptCornersOf(mesh);
        }
        hasLights = mesh->lights != nullptr && mesh->lights[0] != nullptr;
    }
    // Nothing the loop calls writes the mesh's flags or the queue cursors: both are kept in locals.
    const uint32_t meshFlags = mesh->flags;
    const uint32_t mask = meshFlags & ProcessorMask;
    const uint32_t cull = meshFlags & MeshCullMask;
    const uint32_t drawnSides = DrawnSides(cull);
    Material *MeshPolygon::*const cullSide = CullMaterialSide(cull);
    const Vector3 pivot = mesh->pivot;
    const float shortSideLimit = ShortSideLimit(pivot);
    // The sorted entries grow from the queue's start, the opaque ones down from its end: each end a
    // cursor, the opaque one just past its next entry, so that an empty queue (null, capacity 0)
    // forms no pointer before it.
    RenderQueueEntry *const queue = QueueCursors.queue;
    RenderQueueEntry *const queueEnd = queue + QueueCursors.capacity;
    RenderQueueEntry *const sortedStart = queue + QueueCursors.sortedCount;
    RenderQueueEntry *const opaqueStart = queueEnd - QueueCursors.opaqueCount;
    RenderQueueEntry *sortedNext = sortedStart;
    RenderQueueEntry *opaqueEnd = opaqueStart;
    if constexpr (!Skinned) LoadProjectionLanes();
    MeshPolygon *polygons = mesh->polygons;
    const int32_t polygonCount = mesh->polygonCount;
    for (int32_t i = 0; i < polygonCount; ++i) {
        MeshPolygon *polygon = &polygons[i];
        const Vector3 &n = polygon->plane.normal;
        const PlaneSide planeSide = EyeSideOfPlane(polygon->plane, eyeLanes);
        Material *material;
        bool backSide = false;
        if constexpr (Billboard) {
            material = polygon->frontMaterial;
            if constexpr (Lit) backSide = EyeOnBackSideBelow(planeSide.side, n, pivot, shortSideLimit);
        } else {
            const float side = planeSide.side;
            backSide = Skinned ? side >= 0.0f : EyeOnBackSideBelow(side, n, pivot, shortSideLimit);
            if (!FaceDrawn(*polygon, backSide, drawnSides, cullSide)) continue;
            material = backSide ? polygon->backMaterial : polygon->frontMaterial;
        }
        uint32_t polygonFlags = polygon->flags & ~(AntialiasBit | BackSideBit);
        if (!Billboard && backSide) polygonFlags |= BackSideBit;
        polygonFlags |= material->flags & mask & MeshFlagAntialiasedWire;
        polygon->flags = polygonFlags;

        bool sorted = true;  // a depth-sorted frame queues everything with a key
        if constexpr (DepthBuffered) {
            if (material->alphaMode == AlphaModeBlend && material->alphaLevel == 0) {
                if constexpr (Kind == MeshKindRigid) continue;  // fully transparent: nothing to draw
                // skinned and billboard meshes queue it among the sorted ones; the set-ups drop it
            } else {
                sorted = NeedsSorting(polygonFlags, material);
            }
        }
        RenderQueueEntry *entry = sorted ? sortedNext : opaqueEnd - 1;

        // The OR of the corners' words, as the projection finds them; every colour bit until then.
        uint32_t cornerWords = VertexColorMask;
        if constexpr (Skinned) {
            const MeshVertex *vertices = mesh->vertices;
            const MeshVertex &a = vertices[polygon->vertexIndex[0]];
            const MeshVertex &b = vertices[polygon->vertexIndex[1]];
            const MeshVertex &c = vertices[polygon->vertexIndex[2]];
            if ((a.word & b.word & c.word & VertexOutcodeMask) != 0) continue;
            if (sorted) entry->depthKey = a.viewPosition.z + b.viewPosition.z + c.viewPosition.z;
        } else {
            if (ProjectTriangleCorners(mesh, polygon->vertexIndex, sorted ? &entry->depthKey : nullptr, &cornerWords)) {
                continue;
            }
        }

        uint32_t flags;
        if constexpr (Lit) {
            flags = meshFlags & material->flags & polygonFlags & LitFlagMask;
            if (!hasLights) {
                // Formed again rather than kept from the side test: kept, it would live across the
                // loop's calls for the few faces that read it.
                const float normalDotEye = EyeSideOfPlane(polygon->plane, eyeLanes).normalDotEye;
                const float intensity =
                    backSide ? normalDotEye * inverseEyeDistance : -(normalDotEye * inverseEyeDistance);
                ShadeFaceHeadLight(polygon, intensity, flags, material);
                flags = (flags & ~4u) | MeshShadeFlat;
            } else {
                switch (flags & MeshShadeMask) {
                case MeshShadeUnlit: polygon->colors[0] = UnlitColor(flags, material); break;
                case MeshShadeFlat: ShadeFaceFlat(mesh, polygon, flags, material); break;
                case MeshShadeGouraud:
                    if constexpr (Skinned) {
                        ShadeSkinnedFaceGouraud(mesh, polygon, &flags, material);
                    } else {
                        ShadeRigidFaceGouraud(mesh, polygon, &flags, material, keptCorners, cornerWords);
                    }
                    break;
                default: break;
                }
            }
        } else {
            flags = (meshFlags & material->flags & polygonFlags & MeshRenderMask) | MeshShadeUnlit;
            polygon->colors[0] = UnlitColor(flags, material);
        }
        if ((flags & MeshTextureMask) == MeshTextureSlot2) {
            if constexpr (Skinned) {
                CalcSkinnedEnvMapUV(mesh, polygon);
            } else {
                CalcEnvMapUV(mesh, polygon);
            }
        }

        entry->mesh = mesh;
        entry->polygon = polygon;
        entry->flags = flags;
        if (sorted) {
            ++sortedNext;
        } else {
            --opaqueEnd;
        }
    }
    QueueCursors.sortedCount = static_cast<int32_t>(sortedNext - queue);
    QueueCursors.opaqueCount = static_cast<int32_t>(queueEnd - opaqueEnd);
    const int32_t queued = static_cast<int32_t>((sortedNext - sortedStart) + (opaqueStart - opaqueEnd));
    if constexpr (Lit && !Skinned) EndCornerShadePass();
    return queued;
}

}  // namespace

int32_t QueueRigidMeshUnlitDepthSorted(Mesh *mesh) { return QueueMesh<MeshKindRigid, false, false>(mesh); }
int32_t QueueRigidMeshLitDepthSorted(Mesh *mesh) { return QueueMesh<MeshKindRigid, true, false>(mesh); }
int32_t QueueRigidMeshUnlitDepthBuffered(Mesh *mesh) { return QueueMesh<MeshKindRigid, false, true>(mesh); }
int32_t QueueRigidMeshLitDepthBuffered(Mesh *mesh) { return QueueMesh<MeshKindRigid, true, true>(mesh); }
int32_t QueueSkinnedMeshUnlitDepthSorted(Mesh *mesh) { return QueueMesh<MeshKindSkinned, false, false>(mesh); }
int32_t QueueSkinnedMeshLitDepthSorted(Mesh *mesh) { return QueueMesh<MeshKindSkinned, true, false>(mesh); }
int32_t QueueSkinnedMeshUnlitDepthBuffered(Mesh *mesh) { return QueueMesh<MeshKindSkinned, false, true>(mesh); }
int32_t QueueSkinnedMeshLitDepthBuffered(Mesh *mesh) { return QueueMesh<MeshKindSkinned, true, true>(mesh); }
int32_t QueueBillboardMeshUnlitDepthSorted(Mesh *mesh) { return QueueMesh<MeshKindBillboard, false, false>(mesh); }
int32_t QueueBillboardMeshLitDepthSorted(Mesh *mesh) { return QueueMesh<MeshKindBillboard, true, false>(mesh); }
int32_t QueueBillboardMeshUnlitDepthBuffered(Mesh *mesh) { return QueueMesh<MeshKindBillboard, false, true>(mesh); }
int32_t QueueBillboardMeshLitDepthBuffered(Mesh *mesh) { return QueueMesh<MeshKindBillboard, true, true>(mesh); }

const MeshProcessor DepthSortedProcessors[MeshProcessorSlots] = {
    QueueRigidMeshUnlitDepthSorted, QueueRigidMeshLitDepthSorted,       QueueSkinnedMeshUnlitDepthSorted,
    QueueSkinnedMeshLitDepthSorted, QueueBillboardMeshUnlitDepthSorted, QueueBillboardMeshLitDepthSorted,
};

const MeshProcessor DepthBufferedProcessors[MeshProcessorSlots] = {
    QueueRigidMeshUnlitDepthBuffered, QueueRigidMeshLitDepthBuffered,       QueueSkinnedMeshUnlitDepthBuffered,
    QueueSkinnedMeshLitDepthBuffered, QueueBillboardMeshUnlitDepthBuffered, QueueBillboardMeshLitDepthBuffered,
};

void StartRenderQueue(RenderQueueEntry *queue, int32_t capacity, bool depthBuffered) {
    MeshProcessorTable = depthBuffered ? DepthBufferedProcessors : DepthSortedProcessors;
    QueueCursors.queue = queue;
    QueueCursors.capacity = capacity;
    QueueCursors.sortedCount = 0;
    QueueCursors.opaqueCount = 0;
}
