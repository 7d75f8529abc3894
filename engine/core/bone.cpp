// Free-standing bones and the bone setters: rest and pose placement, root mark, user object.
#include "core/quaternion.h"
#include "kiro/bounds.h"
#include "kiro/memory.h"
#include "kiro/skeleton.h"

namespace {

// Creates bone records and writes their placement. The setters always write the pose matrix and
// touch the rest data only when the low flag bit is set. Rotation and translation fill separate
// parts of a 3x4 matrix, so the two setters can be called in either order.
constexpr uint8_t kBoneSetRest = 0x1;

void SetIdentity(Matrix3x4 *m) {
    *m = {};
    m->m[0][0] = 1.0f;
    m->m[1][1] = 1.0f;
    m->m[2][2] = 1.0f;
}

void CopyRotation(Matrix3x4 *to, const Matrix3x4 &from) {
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) to->m[row][col] = from.m[row][col];
    }
}

void SetTranslation(Matrix3x4 *m, const Vector3 &t) {
    m->m[0][3] = t.x;
    m->m[1][3] = t.y;
    m->m[2][3] = t.z;
}

}  // namespace

extern "C" {

KIRO_API Bone *CreateBone(void) {
    // Fields not set below rely on the allocator's zero fill.
    auto *bone = static_cast<Bone *>(AllocateMemory(sizeof(Bone)));
    if (bone == nullptr) return nullptr;
    bone->sphere = CreateBVSphere();
    // The caller gets a bone with its sphere or null, never half a bone.
    if (bone->sphere == nullptr) {
        FreeMemory(bone);
        return nullptr;
    }
    // Zero would be a usable index, so -1 marks a bone without a parent.
    bone->parent = -1;
    SetIdentity(&bone->restMatrix);
    SetIdentity(&bone->skinningMatrix);
    return bone;
}

KIRO_API void SetBoneRoot(Bone *bone) { bone->flags |= BoneFlagRoot; }

KIRO_API void SetBoneQvObject(Bone *bone, QvObject *object) { bone->userObject = object; }
KIRO_API QvObject *GetBoneQvObject(Bone *bone) { return bone->userObject; }

KIRO_API void SetBoneOrientation(Bone *bone, const Quaternion *q, uint8_t flags) {
    Matrix3x4 rotation;
    if ((flags & kBoneSetRest) != 0) {
        CreateMatrixFromQuaternion(q, &rotation, MatrixLayoutNormal);
        CopyRotation(&bone->restMatrix, rotation);
    }
    // The pose keeps the transposed layout and the rest matrix the normal one, so their rotations
    // cannot be copied across unchanged.
    CreateMatrixFromQuaternion(q, &rotation, MatrixLayoutTransposed);
    CopyRotation(&bone->poseMatrix, rotation);
}

KIRO_API void SetBonePosition(Bone *bone, const Vector3 *position, uint8_t flags) {
    SetTranslation(&bone->poseMatrix, *position);
    if ((flags & kBoneSetRest) != 0) {
        bone->restPosition = *position;
        SetTranslation(&bone->restMatrix, *position);
    }
}

}  // extern "C"
