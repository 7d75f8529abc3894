// Lazy projection of rigid and billboard mesh vertices: a vertex is transformed when the first
// triangle that uses it is queued, so vertices of rejected triangles and culled meshes cost nothing.
#include "render/scene_pass/mesh_projection.h"
#include "core/vector_maths.h"
#include "raster/render_state.h"
#include "render/scene_pass/lazy_projection.h"

// Holds the one projection state that the functions here share for the mesh being queued.
// SetupMeshProjection fills it and picks the projector, LoadProjectionLanes derives the SIMD
// copies, and the triangle functions reload those lanes before projecting. Setup must come first,
// because the lanes are read through the matrix and pivot pointers it stores. Setting up another
// mesh overwrites the state, so meshes are projected one after another.
ProjectionState MeshProjection;

void SetupMeshProjection(Mesh *mesh, const Viewport *viewport, const Camera *camera) {
    ProjectionState &state = MeshProjection;
    state.modelView = &mesh->modelViewMatrix;
    state.pivot = &mesh->pivot;
    state.centreX = viewport->centreX;
    state.centreY = viewport->centreY;
    state.ySign = viewport->ySign;
    state.focal = camera->focal;
    state.nearPlane = camera->nearPlane;
    state.farPlane = camera->farPlane;
    state.projector = (mesh->flags & MeshFlagCrossesNearFar) ? ProjectMeshVertexClamped : ProjectMeshVertex;
    // One bit per vertex, rounded up to whole words: 32 vertices take 1 word, 33 take 2. A bit
    // left set would let a vertex keep its position from an earlier frame.
    const uint32_t words = (static_cast<uint32_t>(mesh->vertexCount) + 31u) >> 5;
    for (uint32_t i = 0; i < words; ++i) mesh->projectedBits[i] = 0;
}

float ProjectMeshVertex(MeshVertex *vertex) { return ProjectVertexInside(vertex); }

float ProjectMeshVertexClamped(MeshVertex *vertex) {
    // The near and far branches only OR their outcode in, so the old ones must go first.
    vertex->word &= ~static_cast<uint32_t>(VertexOutcodeMask);
    Vector3 p;
    const float z = ViewDepth(vertex, &p);
    const ProjectionState &state = MeshProjection;
    // A depth equal to the near plane counts as outside, one equal to the far plane as inside.
    // Clamping bounds the key: with planes 1 and 1000, depths -5, 10 and 2000 add up to 1 + 10 +
    // 1000 = 1011.
    if (z <= state.nearPlane) {
        vertex->word |= ClipOutcodeNear;
        vertex->inverseZ = 1.0f / state.nearPlane;
        StoreViewXY(vertex, p);
        return state.nearPlane;
    }
    if (z > state.farPlane) {
        vertex->word |= ClipOutcodeFar;
        vertex->inverseZ = 1.0f / state.farPlane;
        StoreViewXY(vertex, p);
        return state.farPlane;
    }
    ProjectToScreen(vertex, p, z);
    return z;
}

void LoadProjectionLanes() {
    ProjectionState &state = MeshProjection;
    const Matrix3x4 &mv = *state.modelView;
    for (int j = 0; j < 4; ++j) state.column[j] = _mm_setr_ps(mv.m[0][j], mv.m[1][j], mv.m[2][j], 0.0f);
    state.pivotLanes = _mm_setr_ps(state.pivot->x, state.pivot->y, state.pivot->z, 0.0f);
    state.centreLanes = _mm_setr_ps(state.centreX, state.centreY, 0.0f, 0.0f);
    state.scaleSigns = _mm_setr_ps(1.0f, state.ySign, 0.0f, 0.0f);
}

int32_t ProjectTriangleLazy(Mesh *mesh, const uint32_t *indices, float *key) {
    LoadProjectionLanes();  // the matrix and pivot as they stand now
    return ProjectTriangleCorners(mesh, indices, key);
}

int32_t ProjectTriangleLazyKey(Mesh *mesh, int32_t a, int32_t b, int32_t c, float *key) {
    const uint32_t indices[3] = {static_cast<uint32_t>(a), static_cast<uint32_t>(b), static_cast<uint32_t>(c)};
    return ProjectTriangleLazy(mesh, indices, key);
}

int32_t ProjectTriangleLazyNoKey(Mesh *mesh, int32_t a, int32_t b, int32_t c) {
    const uint32_t indices[3] = {static_cast<uint32_t>(a), static_cast<uint32_t>(b), static_cast<uint32_t>(c)};
    return ProjectTriangleLazy(mesh, indices, nullptr);
}
