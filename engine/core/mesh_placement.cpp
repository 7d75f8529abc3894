// Model orientation, position and pivot of meshes, and their world transform through the hierarchy.
#include <cmath>

#include "core/elementary.h"
#include "core/hierarchy.h"
#include "core/hierarchy_walk.h"
#include "core/mesh_internal.h"
#include "core/mesh_placement.h"
#include "core/quaternion.h"
#include "kiro/mesh_modes.h"

namespace {

constexpr float kDegreesToRadians = 0.017453292f;

Vector3 initialPivot = {0.0f, 0.0f, 0.0f};

// Leaves the translation column alone, so turning a mesh does not move it.
void SetRotation(Matrix3x4 *m, const float r[3][3]) {
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) m->m[row][col] = r[row][col];
    }
}

// World = parent world applied after the node's own, around the parent's model position: the
// parent's model position is the pivot its children turn about.
void ComposeWithParent(Mesh *mesh, const Mesh *parent) {
    const Matrix3x4 &p = parent->worldMatrix;
    Matrix3x4 &w = mesh->worldMatrix;
    // The child's position is given in the same space as the parent's model position, so that
    // position is subtracted before rotating. With the parent at (10, 0, 0) turned 90 degrees
    // about z and the child at (12, 0, 0), the offset (2, 0, 0) becomes (0, 2, 0) and the child
    // lands at (10, 2, 0).
    const float local[3] = {w.m[0][3] - parent->modelMatrix.m[0][3], w.m[1][3] - parent->modelMatrix.m[1][3],
                            w.m[2][3] - parent->modelMatrix.m[2][3]};
    float translation[3];
    for (int i = 0; i < 3; ++i) {
        translation[i] = p.m[i][0] * local[0] + p.m[i][1] * local[1] + p.m[i][2] * local[2] + p.m[i][3];
    }
    // The product overwrites the child's own rotation, and the translation worked out above is
    // stored last.
    MultiplyRotations(p, w, &w);
    for (int i = 0; i < 3; ++i) w.m[i][3] = translation[i];
}

}  // namespace

void EvaluateMeshHierarchy(NodeHeader *node) {
    WalkNodeTree(node, [](NodeHeader *at) {
        if (!IsMeshNode(at)) return false;
        Mesh *mesh = reinterpret_cast<Mesh *>(at);
        // Rebuilt from the model and animation matrices on each visit, so the parent's transform
        // does not pile up over repeated evaluations.
        CalcMeshWorldMatrix(mesh);
        // The parent's world matrix must be final by now; below a camera or light the mesh keeps
        // its own transform.
        if (at->parent != nullptr && IsMeshNode(at->parent)) {
            ComposeWithParent(mesh, reinterpret_cast<const Mesh *>(at->parent));
        }
        return true;
    });
}

Vector3 GetMeshInitialPivot() { return initialPivot; }

extern "C" {

KIRO_API void SetMeshModelOrientation(Mesh *mesh, const Quaternion *q, int32_t transposed) {
    Matrix3x4 rotation;
    CreateMatrixFromQuaternion(q, &rotation, transposed);
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) mesh->modelMatrix.m[row][col] = rotation.m[row][col];
    }
}

KIRO_API void SetMeshModelAngles(Mesh *mesh, float x, float y, float z) {
    const float p = x * kDegreesToRadians;
    const float q = y * kDegreesToRadians;
    const float r = z * kDegreesToRadians;
    const float sp = Sine(p), cp = Cosine(p);
    const float sq = Sine(q), cq = Cosine(q);
    const float sr = Sine(r), cr = Cosine(r);
    // Rz(r) Ry(q) Rx(p): x turns first, z last.
    const float rotation[3][3] = {
        {cr * cq, cr * sq * sp - sr * cp, cr * sq * cp + sr * sp},
        {sr * cq, sr * sq * sp + cr * cp, sr * sq * cp - cr * sp},
        {-sq, cq * sp, cq * cp},
    };
    // With z = 90 and the other angles 0, the first column is (0, 1, 0): the x axis turns onto y.
    SetRotation(&mesh->modelMatrix, rotation);
}

// The world matrix follows only at the next evaluation, which also turns the children about this
// new point.
KIRO_API void SetMeshModelPosition(Mesh *mesh, float x, float y, float z) {
    mesh->modelMatrix.m[0][3] = x;
    mesh->modelMatrix.m[1][3] = y;
    mesh->modelMatrix.m[2][3] = z;
}

KIRO_API Vector3 *GetMeshModelPosition(Mesh *mesh, Vector3 *out) {
    *out = {mesh->modelMatrix.m[0][3], mesh->modelMatrix.m[1][3], mesh->modelMatrix.m[2][3]};
    return out;
}

KIRO_API void SetMeshPivot(Mesh *mesh, float x, float y, float z) { mesh->pivot = {x, y, z}; }
KIRO_API void GetMeshPivot(Mesh *mesh, Vector3 *out) { *out = mesh->pivot; }

KIRO_API void SetMeshInitialPivot(float x, float y, float z) { initialPivot = {x, y, z}; }

KIRO_API void EvaluateMeshTransform(Mesh *mesh) {
    // Without a parent, only this mesh's matrix is computed; its descendants keep theirs.
    if (mesh->node.parent == nullptr) {
        CalcMeshWorldMatrix(mesh);
        return;
    }
    // A world matrix depends on the meshes above it, so evaluation starts at the topmost mesh and
    // refreshes its other branches too.
    EvaluateMeshHierarchy(&FindMeshRoot(mesh)->node);
}

// Not a plain read: the evaluation rewrites world matrices and clears the culling flags of the
// meshes it visits.
KIRO_API Vector3 *GetMeshPosition(Mesh *mesh, Vector3 *out) {
    EvaluateMeshTransform(mesh);
    *out = {mesh->worldMatrix.m[0][3], mesh->worldMatrix.m[1][3], mesh->worldMatrix.m[2][3]};
    return out;
}

}  // extern "C"
