// The skeleton pose of a skinned mesh: every bone's skinning matrix for this frame, the pose sphere
// merged from the bones' spheres, and the frustum test of that sphere.
#include "core/skeleton_internal.h"
#include "core/vector_maths.h"
#include "kiro/bounds.h"
#include "kiro/camera.h"
#include "kiro/memory.h"
#include "raster/render_state.h"
#include "render/scene_pass/scene_pass.h"

namespace {

inline const uint32_t *ChildIndices(const Bone *bone) { return reinterpret_cast<const uint32_t *>(bone + 1); }

// Down a chain root, b1 ... bk the rotation is W.R (B0 B1 ... Bk) (Ak ... A1 A0): pose rotations
// accumulate from the root outward and rest rotations from the bone inward. One bone, from its parent's
// skinning matrix and the chains down to the parent (x, y); its own chains go to restChain and poseChain.
void PoseBone(Skeleton *skeleton, Bone *bone, const Bone *parent, const Matrix3x4 &x, const Matrix3x4 &y,
              const Matrix3x4 &world, Matrix3x4 *restChain, Matrix3x4 *poseChain) {
    MultiplyRotations(bone->restMatrix, x, restChain);
    MultiplyRotations(y, bone->poseMatrix, poseChain);
    Matrix3x4 &c = bone->skinningMatrix;
    MultiplyRotations(world, *poseChain, &c);
    MultiplyRotations(c, *restChain, &c);
    const Vector3 t = TransformPoint(parent->skinningMatrix, Sub(bone->restPosition, parent->restPosition));
    SetMatrixTranslation(&c, &t);
    if (bone->sphere != nullptr && skeleton->poseSphere != nullptr) {
        const Vector3 centre = TransformPoint(c, Sub(bone->sphere->centre, bone->restPosition));
        MergeBVSphere(skeleton->poseSphere, &centre, bone->sphere->radius);
    }
}

// A bone on the way down, with the next of its children to pose and its chains for them.
struct PoseLevel {
    Bone *bone;
    int32_t next;
    Matrix3x4 restChain;
    Matrix3x4 poseChain;
};

// A skeleton the engine built holds at most this many bones (AttachBoneToSkeleton refuses more), so no chain
// of its bones is longer and its walk needs no memory of its own.
constexpr int32_t kPoseLevels = kMaxSkeletonBones;

}  // namespace

void CalcBonePose(Skeleton *skeleton, Bone *bone, const Bone *parent, const Matrix3x4 &x, const Matrix3x4 &y,
                  const Matrix3x4 &world) {
    // Each bone before its children and the children in their order, as a recursive walk would. A record
    // of more bones than the engine builds gets a level for each of its bones, which no chain of them can
    // outgrow; without memory for them, the bones further down keep the skinning matrices they had.
    PoseLevel local[kPoseLevels];
    PoseLevel *levels = local;
    int32_t capacity = kPoseLevels;
    if (skeleton->boneCount > kPoseLevels) {
        const size_t bytes = sizeof(PoseLevel) * static_cast<size_t>(skeleton->boneCount);
        if (auto *more = static_cast<PoseLevel *>(AllocateMemory(static_cast<uint32_t>(bytes)))) {
            levels = more;
            capacity = skeleton->boneCount;
        }
    }
    PoseBone(skeleton, bone, parent, x, y, world, &levels[0].restChain, &levels[0].poseChain);
    levels[0].bone = bone;
    levels[0].next = 0;
    int32_t depth = 1;
    while (depth > 0) {
        PoseLevel &level = levels[depth - 1];
        if (level.next >= level.bone->childCount || depth == capacity) {
            --depth;
            continue;
        }
        Bone *child = skeleton->bones[ChildIndices(level.bone)[level.next++]];
        PoseLevel &below = levels[depth];
        PoseBone(skeleton, child, level.bone, level.restChain, level.poseChain, world, &below.restChain,
                 &below.poseChain);
        below.bone = child;
        below.next = 0;
        ++depth;
    }
    if (levels != local) FreeMemory(levels);
}

void CalcSkeletonPose(Mesh *mesh) {
    Skeleton *skeleton = mesh->skeleton;
    if (skeleton == nullptr || skeleton->boneBlock == nullptr || skeleton->boneCount < 1) return;
    const Matrix3x4 &world = mesh->worldMatrix;
    Bone *root = skeleton->boneBlock;
    Matrix3x4 &c = root->skinningMatrix;
    MultiplyRotations(world, root->poseMatrix, &c);
    MultiplyRotations(c, root->restMatrix, &c);
    const Vector3 poseTranslation = {root->poseMatrix.m[0][3], root->poseMatrix.m[1][3], root->poseMatrix.m[2][3]};
    const Vector3 rotated = RotateVector(world, poseTranslation);
    const Vector3 t = {rotated.x + world.m[0][3], rotated.y + world.m[1][3], rotated.z + world.m[2][3]};
    SetMatrixTranslation(&c, &t);

    BVSphere *sphere = skeleton->poseSphere;
    if (sphere != nullptr && root->sphere != nullptr) {
        sphere->centre = TransformPoint(c, Sub(root->sphere->centre, root->restPosition));
        sphere->radius = root->sphere->radius;
    }
    const uint32_t *children = ChildIndices(root);
    for (int32_t i = 0; i < root->childCount; ++i) {
        CalcBonePose(skeleton, skeleton->bones[children[i]], root, root->restMatrix, root->poseMatrix, world);
    }
    if (sphere == nullptr) return;  // nothing to test against the frustum

    const Camera *camera = CurrentCamera;
    const Viewport *viewport = CurrentViewport;
    const Matrix3x4 &view = camera->viewMatrix;
    const Vector3 d = {sphere->centre.x - view.m[0][3], sphere->centre.y - view.m[1][3],
                       sphere->centre.z - view.m[2][3]};
    const float z = DotRow(view.m[2], d);
    float depth = z;
    if (z <= camera->nearPlane) {
        mesh->flags |= MeshFlagCrossesNearFar;
        depth = camera->nearPlane;
    } else if (z > camera->farPlane) {
        mesh->flags |= MeshFlagCrossesNearFar;
        depth = camera->farPlane;
    }
    const float s = camera->focal / depth;
    const float r = s * sphere->radius;
    const float x = DotRow(view.m[0], d) * s + viewport->centreX;
    const float y = DotRow(view.m[1], d) * s * viewport->ySign + viewport->centreY;
    const ClipperInfo &rect = CurrentClipper;
    if (x + r < rect.xmin || x - r > rect.xmax || y + r < rect.ymin || y - r > rect.ymax) mesh->flags |= MeshFlagCulled;
}
