// Skinning and projection of a whole skinned mesh: every vertex is blended from up to three bones'
// skinning matrices into world space, then taken to view space and onto the screen.
#include "core/vector_maths.h"
#include "kiro/skeleton.h"
#include "raster/render_state.h"
#include "render/scene_pass/mesh_projection.h"

// Makes one pass over the vertices, storing world and view positions, reciprocal depth and outcode
// bits, plus a screen position for those between the depth planes. Side outcodes are tested
// against the global CurrentClipper, which must be set beforehand. CalcSkinnedFaceNormals reads
// the world positions left here, so it runs afterwards.
void SkinAndProjectMesh(Mesh *mesh, const Viewport *viewport, const Camera *camera) {
    const Skeleton *skeleton = mesh->skeleton;
    const Matrix3x4 &view = camera->viewMatrix;
    const float eyeX = view.m[0][3];
    const float eyeY = view.m[1][3];
    const float eyeZ = view.m[2][3];
    const float focal = camera->focal;
    const float nearPlane = camera->nearPlane;
    const float farPlane = camera->farPlane;
    // Without a skeleton or weights a skinned mesh has nothing to blend: its vertices sit at the origin.
    const bool bound = skeleton != nullptr && skeleton->bones != nullptr && mesh->skinWeights != nullptr;
    for (int32_t i = 0; i < mesh->vertexCount; ++i) {
        MeshVertex *vertex = &mesh->vertices[i];
        // Later steps only OR bits in, so outcodes from an earlier call would otherwise stick.
        vertex->word &= ~static_cast<uint32_t>(VertexOutcodeMask);
        float sx = 0.0f, sy = 0.0f, sz = 0.0f;
        const uint32_t influences = bound ? vertex->word & VertexInfluenceMask : 0u;
        const SkinWeight *weight = bound ? &mesh->skinWeights[i] : nullptr;
        for (uint32_t k = 0; k < influences; ++k) {
            // Indices are packed one byte per influence, lowest first: 0x00050201 gives bones 1, 2
            // and 5.
            const uint32_t boneIndex = (weight->boneIndices >> (8 * k)) & 255u;
            if (boneIndex >= static_cast<uint32_t>(skeleton->boneCount)) continue;  // names no bone
            const Bone *bone = skeleton->bones[boneIndex];
            const Matrix3x4 &c = bone->skinningMatrix;
            const float w = weight->weights[k];
            const float dx = vertex->modelPosition.x - bone->restPosition.x;
            const float dy = vertex->modelPosition.y - bone->restPosition.y;
            const float dz = vertex->modelPosition.z - bone->restPosition.z;
            // Nothing divides by the total weight, so the weights must add up to 1 for an unscaled
            // position.
            sx += w * (DotRow(c.m[0], dx, dy, dz) + c.m[0][3]);
            sy += w * (DotRow(c.m[1], dx, dy, dz) + c.m[1][3]);
            sz += w * (DotRow(c.m[2], dx, dy, dz) + c.m[2][3]);
        }
        vertex->worldPosition = {sx, sy, sz};
        // The view matrix's fourth column is a point subtracted before the rotation, not an offset
        // added after it.
        const float rx = sx - eyeX, ry = sy - eyeY, rz = sz - eyeZ;
        const float vx = DotRow(view.m[0], rx, ry, rz);
        const float vy = DotRow(view.m[1], rx, ry, rz);
        const float vz = DotRow(view.m[2], rx, ry, rz);
        vertex->viewPosition = {vx, vy, vz};
        // At or before the near plane, or past the far one, the screen position keeps its old
        // value and inverseZ takes the plane's.
        if (vz <= nearPlane) {
            vertex->word |= ClipOutcodeNear;
            vertex->inverseZ = 1.0f / nearPlane;
        } else if (vz > farPlane) {
            vertex->word |= ClipOutcodeFar;
            vertex->inverseZ = 1.0f / farPlane;
        } else {
            vertex->inverseZ = 1.0f / vz;
            // With focal 500 and depth 250, s is 2, so vx 10 around centre 320 lands at 340.
            const float s = focal / vz;
            vertex->screenX = vx * s + viewport->centreX;
            vertex->screenY = vy * s * viewport->ySign + viewport->centreY;
            vertex->word |= ComputeScreenOutcode(vertex->screenX, vertex->screenY, CurrentClipper);
        }
    }
}
