// Environment-map coordinates: the view-space x and y of each corner normal, between -1 and 1 for a
// unit normal; the polygon clipper maps them onto the texture.
#include <cmath>

#include "core/mesh_internal.h"
#include "core/vector_maths.h"
#include "kiro/skeleton.h"
#include "raster/render_state.h"
#include "render/scene_pass/mesh_projection.h"

// Fills u1 and v1 of a polygon's three corners from the corner normals. Rigid and billboard
// normals go straight through the model-view matrix; skinned ones are first blended over their
// bones, then turned by the current camera's view matrix. Translation is left out in both, since a
// normal is a direction.
void CalcEnvMapUV(const Mesh *mesh, MeshPolygon *polygon) {
    const Matrix3x4 &mv = mesh->modelViewMatrix;
    for (int corner = 0; corner < 3; ++corner) {
        const Vector3 &n = CornerNormalOf(mesh, polygon, corner);
        polygon->corners[corner].u1 = DotRow(mv.m[0], n);
        polygon->corners[corner].v1 = DotRow(mv.m[1], n);
    }
}

void CalcSkinnedEnvMapUV(const Mesh *mesh, MeshPolygon *polygon) {
    const Matrix3x4 &view = CurrentCamera->viewMatrix;
    const Skeleton *skeleton = mesh->skeleton;
    // An unbound mesh gets zero influences below, so its corners all take the fallback direction.
    const bool bound = skeleton != nullptr && skeleton->bones != nullptr && mesh->skinWeights != nullptr;
    for (int corner = 0; corner < 3; ++corner) {
        const uint32_t vertexIndex = polygon->vertexIndex[corner];
        const MeshVertex &vertex = mesh->vertices[vertexIndex];
        const Vector3 &n = CornerNormalOf(mesh, polygon, corner);
        Vector3 blended = {0.0f, 0.0f, 0.0f};
        const uint32_t influences = bound ? vertex.word & VertexInfluenceMask : 0u;
        for (uint32_t k = 0; k < influences; ++k) {
            const SkinWeight &weight = mesh->skinWeights[vertexIndex];
            // Bone indices are packed one per byte, lowest first: 0x0503 gives bone 3 for k = 0
            // and bone 5 for k = 1.
            const uint32_t boneIndex = (weight.boneIndices >> (8 * k)) & 255u;
            // A skipped influence leaves the weights summing to less; the normalisation below
            // makes up for the lost length.
            if (boneIndex >= static_cast<uint32_t>(skeleton->boneCount)) continue;
            const Bone *bone = skeleton->bones[boneIndex];
            const Matrix3x4 &c = bone->skinningMatrix;
            const float w = weight.weights[k];
            blended.x += w * DotRow(c.m[0], n);
            blended.y += w * DotRow(c.m[1], n);
            blended.z += w * DotRow(c.m[2], n);
        }
        const float length = std::sqrt(blended.x * blended.x + blended.y * blended.y + blended.z * blended.z);
        // The sum is zero without usable influences or when they cancel out, and dividing by it
        // would give NaNs.
        if (length != 0.0f) {
            blended = {blended.x / length, blended.y / length, blended.z / length};
        } else {
            blended = {1.0f, 1.0f, 1.0f};
        }
        polygon->corners[corner].u1 = DotRow(view.m[0], blended);
        polygon->corners[corner].v1 = DotRow(view.m[1], blended);
    }
}
