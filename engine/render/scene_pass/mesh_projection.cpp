// Lazy projection of rigid and billboard mesh vertices: a vertex is transformed when the first
// triangle that uses it is queued, so vertices of rejected triangles and culled meshes cost nothing.
#include "render/scene_pass/mesh_projection.h"
#include "core/vector_maths.h"
#include "raster/render_target.h"

ProjectionState MeshProjection;

namespace {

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

}  // namespace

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
    const uint32_t words = (static_cast<uint32_t>(mesh->vertexCount) + 31u) >> 5;
    for (uint32_t i = 0; i < words; ++i) mesh->projectedBits[i] = 0;
}

float ProjectMeshVertex(MeshVertex *vertex) {
    vertex->word &= ~static_cast<uint32_t>(VertexOutcodeMask);
    Vector3 p;
    const float z = ViewDepth(vertex, &p);
    ProjectToScreen(vertex, p, z);
    return z;
}

float ProjectMeshVertexClamped(MeshVertex *vertex) {
    vertex->word &= ~static_cast<uint32_t>(VertexOutcodeMask);
    Vector3 p;
    const float z = ViewDepth(vertex, &p);
    const ProjectionState &state = MeshProjection;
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

int32_t ProjectTriangleLazy(Mesh *mesh, const uint32_t *indices, float *key) {
    if (key != nullptr) *key = 0.0f;
    uint32_t common = VertexOutcodeMask;
    MeshVertex *vertices = mesh->vertices;
    uint32_t *bits = mesh->projectedBits;
    const VertexProjector projector = MeshProjection.projector;
    for (int corner = 0; corner < 3; ++corner) {
        const uint32_t index = indices[corner];
        MeshVertex *vertex = &vertices[index];
        if (!IsProjected(bits, index)) {
            const float depth = projector(vertex);
            MarkProjected(bits, index);
            if (key != nullptr) *key += depth;
        } else if (key != nullptr) {
            *key += vertex->viewPosition.z;
        }
        common &= vertex->word;
    }
    return common != 0 ? 1 : 0;
}

int32_t ProjectTriangleLazyKey(Mesh *mesh, int32_t a, int32_t b, int32_t c, float *key) {
    const uint32_t indices[3] = {static_cast<uint32_t>(a), static_cast<uint32_t>(b), static_cast<uint32_t>(c)};
    return ProjectTriangleLazy(mesh, indices, key);
}

int32_t ProjectTriangleLazyNoKey(Mesh *mesh, int32_t a, int32_t b, int32_t c) {
    const uint32_t indices[3] = {static_cast<uint32_t>(a), static_cast<uint32_t>(b), static_cast<uint32_t>(c)};
    return ProjectTriangleLazy(mesh, indices, nullptr);
}
