// The per-vertex projection arithmetic and the lazy triangle projection, inline so that the mesh
// processors project a triangle's corners without a call per triangle or per vertex.
#pragma once

#include <cstdint>

#include "core/vector_maths.h"
#include "kiro/mesh.h"
#include "raster/render_target.h"
#include "render/scene_pass/mesh_projection.h"

inline bool IsProjected(const uint32_t *bits, uint32_t index) { return (bits[index >> 5] >> (index & 31)) & 1u; }

inline void MarkProjected(uint32_t *bits, uint32_t index) { bits[index >> 5] |= 1u << (index & 31); }

// p = model position + pivot; returns the view z and stores it.
inline float ViewDepth(MeshVertex *vertex, Vector3 *p) {
    const ProjectionState &state = MeshProjection;
    p->x = vertex->modelPosition.x + state.pivot->x;
    p->y = vertex->modelPosition.y + state.pivot->y;
    p->z = vertex->modelPosition.z + state.pivot->z;
    const float z = DotRow(state.modelView->m[2], *p) + state.modelView->m[2][3];
    vertex->viewPosition.z = z;
    return z;
}

inline void StoreViewXY(MeshVertex *vertex, const Vector3 &p) {
    const Matrix3x4 &mv = *MeshProjection.modelView;
    vertex->viewPosition.x = DotRow(mv.m[0], p) + mv.m[0][3];
    vertex->viewPosition.y = DotRow(mv.m[1], p) + mv.m[1][3];
}

// Screen position and outcodes of a vertex whose view z lies between the planes.
inline void ProjectToScreen(MeshVertex *vertex, const Vector3 &p, float z) {
    const ProjectionState &state = MeshProjection;
    const Matrix3x4 &mv = *state.modelView;
    const float inverseZ = 1.0f / z;
    vertex->inverseZ = inverseZ;
    const float s = state.focal * inverseZ;
    const float x = DotRow(mv.m[0], p) + mv.m[0][3];
    vertex->viewPosition.x = x;
    vertex->screenX = x * s + state.centreX;
    const float y = DotRow(mv.m[1], p) + mv.m[1][3];
    vertex->viewPosition.y = y;
    vertex->screenY = y * (s * state.ySign) + state.centreY;
    vertex->word |= ComputeScreenOutcode(vertex->screenX, vertex->screenY, CurrentClipper);
}

// What ProjectMeshVertex does: view z and screen outcodes of a mesh that lies between the planes.
inline float ProjectVertexInside(MeshVertex *vertex) {
    vertex->word &= ~static_cast<uint32_t>(VertexOutcodeMask);
    Vector3 p;
    const float z = ViewDepth(vertex, &p);
    ProjectToScreen(vertex, p, z);
    return z;
}

// What ProjectTriangleLazy does. The plain projector, the one of nearly every mesh, is inlined; any
// other installed projector is called. The key is summed corner by corner from 0, as stored.
inline int32_t ProjectTriangleCorners(Mesh *mesh, const uint32_t *indices, float *key) {
    uint32_t common = VertexOutcodeMask;
    MeshVertex *vertices = mesh->vertices;
    uint32_t *bits = mesh->projectedBits;
    const VertexProjector projector = MeshProjection.projector;
    const bool inside = projector == &ProjectMeshVertex;
    float sum = 0.0f;
#pragma GCC unroll 3
    for (int corner = 0; corner < 3; ++corner) {
        const uint32_t index = indices[corner];
        MeshVertex *vertex = &vertices[index];
        float depth;
        if (!IsProjected(bits, index)) {
            depth = inside ? ProjectVertexInside(vertex) : projector(vertex);
            MarkProjected(bits, index);
        } else {
            depth = vertex->viewPosition.z;
        }
        sum += depth;
        common &= vertex->word;
    }
    if (key != nullptr) *key = sum;
    return common != 0 ? 1 : 0;
}
