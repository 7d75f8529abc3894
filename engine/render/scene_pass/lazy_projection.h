// The per-vertex projection arithmetic and the lazy triangle projection, inline so that the mesh
// processors project a triangle's corners without a call per triangle or per vertex.
#pragma once

#include <emmintrin.h>

#include <cstdint>

#include "core/vector_maths.h"
#include "kiro/mesh.h"
#include "raster/render_state.h"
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

// What ProjectVertexInside does, from the lanes of the projection state: view position, 1/z, screen
// position and outcodes. Each lane of a matrix column belongs to one view axis, so the three view
// coordinates are formed at once, each by the same products and sums in the same order as its row's
// dot product.
inline float ProjectVertexLanes(MeshVertex *vertex) {
    const ProjectionState &lanes = MeshProjection;
    // Three loads rather than one of four floats: the fourth would be the world x, which may be a
    // denormal or a NaN and slow the lane down for nothing.
    const __m128 xy = _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64 *>(&vertex->modelPosition.x));
    const __m128 model = _mm_movelh_ps(xy, _mm_load_ss(&vertex->modelPosition.z));
    const __m128 p = _mm_add_ps(model, lanes.pivotLanes);
    const __m128 px = _mm_shuffle_ps(p, p, _MM_SHUFFLE(0, 0, 0, 0));
    const __m128 py = _mm_shuffle_ps(p, p, _MM_SHUFFLE(1, 1, 1, 1));
    const __m128 pz = _mm_shuffle_ps(p, p, _MM_SHUFFLE(2, 2, 2, 2));
    __m128 view = _mm_add_ps(_mm_mul_ps(lanes.column[0], px), _mm_mul_ps(lanes.column[1], py));
    view = _mm_add_ps(view, _mm_mul_ps(lanes.column[2], pz));
    view = _mm_add_ps(view, lanes.column[3]);
    const float z = _mm_cvtss_f32(_mm_movehl_ps(view, view));
    const float inverseZ = 1.0f / z;
    const float s = lanes.focal * inverseZ;
    // (s, s x ySign): s x 1 is s itself, so both lanes are what the scalar steps give.
    const __m128 scale = _mm_mul_ps(_mm_set1_ps(s), lanes.scaleSigns);
    const __m128 screen = _mm_add_ps(_mm_mul_ps(view, scale), lanes.centreLanes);
    // The four-float store puts a stray lane in screenX; the screen pair overwrites it.
    _mm_storeu_ps(&vertex->viewPosition.x, view);
    _mm_storel_pi(reinterpret_cast<__m64 *>(&vertex->screenX), screen);
    vertex->inverseZ = inverseZ;
    const float screenX = _mm_cvtss_f32(screen);
    const float screenY = _mm_cvtss_f32(_mm_shuffle_ps(screen, screen, _MM_SHUFFLE(1, 1, 1, 1)));
    vertex->word = (vertex->word & ~static_cast<uint32_t>(VertexOutcodeMask)) |
                   ComputeScreenOutcode(screenX, screenY, CurrentClipper);
    return z;
}

// What ProjectTriangleLazy does, and the OR of the three corners' words once projected in
// *cornerWords. The plain projector, the one of nearly every mesh, is inlined; any other installed
// projector is called. The key is summed corner by corner from 0, as stored.
inline int32_t ProjectTriangleCorners(Mesh *mesh, const uint32_t *indices, float *key, uint32_t *cornerWords) {
    uint32_t common = VertexOutcodeMask;
    uint32_t any = 0;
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
            depth = inside ? ProjectVertexLanes(vertex) : projector(vertex);
            MarkProjected(bits, index);
        } else {
            depth = vertex->viewPosition.z;
        }
        sum += depth;
        common &= vertex->word;
        any |= vertex->word;
    }
    if (key != nullptr) *key = sum;
    *cornerWords = any;
    return common != 0 ? 1 : 0;
}

// The same, without the corners' words.
inline int32_t ProjectTriangleCorners(Mesh *mesh, const uint32_t *indices, float *key) {
    uint32_t cornerWords;
    return ProjectTriangleCorners(mesh, indices, key, &cornerWords);
}
