// The skeleton pose of a skinned mesh: every bone's skinning matrix for this frame, the pose sphere
// merged from the bones' spheres, and the frustum test of that sphere.
#include "core/vector_maths.h"
#include "kiro/bounds.h"
#include "kiro/camera.h"
#include "raster/render_state.h"
#include "render/scene_pass/scene_pass.h"

namespace {

inline const uint32_t *ChildIndices(const Bone *bone) { return reinterpret_cast<const uint32_t *>(bone + 1); }

}  // namespace

// Down a chain root, b1 ... bk the rotation is W.R (B0 B1 ... Bk) (Ak ... A1 A0): pose rotations
// accumulate from the root outward and rest rotations from the bone inward.
void CalcBonePose(Skeleton *skeleton, Bone *bone, const Bone *parent, const Matrix3x4 &x, const Matrix3x4 &y,
                  const Matrix3x4 &world) {
    Matrix3x4 restChain;
    Matrix3x4 poseChain;
    MultiplyRotations(bone->restMatrix, x, &restChain);
    MultiplyRotations(y, bone->poseMatrix, &poseChain);
    Matrix3x4 &c = bone->skinningMatrix;
    MultiplyRotations(world, poseChain, &c);
    MultiplyRotations(c, restChain, &c);
    const Vector3 t = TransformPoint(parent->skinningMatrix, Sub(bone->restPosition, parent->restPosition));
    SetMatrixTranslation(&c, &t);
    if (bone->sphere != nullptr && skeleton->poseSphere != nullptr) {
        const Vector3 centre = TransformPoint(c, Sub(bone->sphere->centre, bone->restPosition));
        MergeBVSphere(skeleton->poseSphere, &centre, bone->sphere->radius);
    }
    const uint32_t *children = ChildIndices(bone);
    for (int32_t i = 0; i < bone->childCount; ++i) {
        CalcBonePose(skeleton, skeleton->bones[children[i]], bone, restChain, poseChain, world);
    }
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
