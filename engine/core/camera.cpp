// Cameras: creation, deletion and the eye, target, roll, field of view and clipping planes.
#include <cmath>

#include "core/camera_internal.h"
#include "core/object_name.h"
#include "core/scene_internal.h"
#include "core/scene_listing.h"
#include "kiro/camera.h"
#include "kiro/memory.h"
#include "kiro/scene.h"
#include "kiro/viewport.h"

namespace {

// Creates, edits and deletes camera records. Setters change only the stored values: the view
// matrix is built from the working eye and target, so a new position or roll shows there only once
// the working copies are refreshed and UpdateCameraViewMatrix runs again. Deletion unhooks the
// camera from scenes and node hierarchy before its memory goes.
int32_t cameraCounter = 0;

constexpr float kCreationFarPlane = 100000000.0f;
constexpr float kFallbackFov = 60.0f;
constexpr float kSmallestNearPlane = 10.0f;

CameraDeletionNotice deletionNotice = nullptr;

}  // namespace

void SetCameraDeletionNotice(CameraDeletionNotice notice) { deletionNotice = notice; }

// Takes the last child each time and rereads the count, which the detach is expected to lower. A
// refused detach ends the loop, which would otherwise never finish.
void DetachAllNodeChildren(NodeHeader *node) {
    while (node->childCount > 0) {
        if (DetachChildFromNode(node, node->children[node->childCount - 1]) == 0) break;
    }
}

extern "C" {

KIRO_API Camera *CreateCamera(const Vector3 *eye, const Vector3 *target, float roll, float fov, float nearPlane) {
    auto *camera = static_cast<Camera *>(AllocateMemory(sizeof(Camera)));
    if (camera == nullptr) return nullptr;
    camera->node.type = NodeTypeCamera;
    camera->targetNode.type = NodeTypeCameraTarget;
    camera->eye = *eye;
    camera->target = *target;
    // Creation stores what it is given; only the setters check their values.
    camera->roll = roll;
    camera->fov = fov;
    camera->nearPlane = nearPlane;
    camera->farPlane = kCreationFarPlane;
    FormatObjectName(camera->name, "Camera", cameraCounter);
    // Adding as unsigned lets the counter wrap past 2147483647 without signed overflow.
    cameraCounter = static_cast<int32_t>(static_cast<uint32_t>(cameraCounter) + 1u);
    // The view matrix is computed from these working copies, so they must be filled before the
    // call.
    camera->eyeWorking = camera->eye;
    camera->targetWorking = camera->target;
    UpdateCameraViewMatrix(camera);
    return camera;
}

KIRO_API void DeleteCamera(Camera *camera) {
    if (camera == nullptr) return;
    RemoveFromEveryListingScene(ListedKind::Camera, camera,
                                [camera](Scene *scene) { RemoveCameraFromScene(scene, camera); });
    camera->userObject = nullptr;
    camera->targetUserObject = nullptr;
    DetachAllNodeChildren(&camera->node);
    DetachAllNodeChildren(&camera->targetNode);
    if (camera->node.parent != nullptr) DetachChildFromNode(camera->node.parent, &camera->node);
    if (camera->targetNode.parent != nullptr) DetachChildFromNode(camera->targetNode.parent, &camera->targetNode);
    // Sent while the record still exists, so the receiver can compare or read it.
    if (deletionNotice != nullptr) deletionNotice(camera);
    FreeMemory(camera);
}

KIRO_API char *SetCameraName(Camera *camera, const char *name) { return StoreObjectName(camera->name, name); }

// Zero selects the eye and any other value the target. The user object functions differ: there
// only 1 selects the target, so 2 means target here and eye there.
KIRO_API void SetCameraPosition(Camera *camera, const Vector3 *position, int32_t which) {
    if (which == 0) {
        camera->eye = *position;
    } else {
        camera->target = *position;
    }
}

KIRO_API void GetCameraPosition(Camera *camera, Vector3 *out, int32_t which) {
    *out = which == 0 ? camera->eye : camera->target;
}

KIRO_API void SetCameraRoll(Camera *camera, float degrees) { camera->roll = degrees; }
KIRO_API float GetCameraRoll(Camera *camera) { return camera->roll; }

KIRO_API void SetCameraFov(Camera *camera, float degrees) {
    // The comparison is false for NaN, which therefore falls back too.
    camera->fov = (degrees > 0.0f && degrees <= 180.0f) ? degrees : kFallbackFov;
}
KIRO_API float GetCameraFov(Camera *camera) { return camera->fov; }

KIRO_API void SetCameraNear(Camera *camera, float nearPlane) {
    // A value outside 10 to the far plane is ignored and the old one stays.
    if (nearPlane >= kSmallestNearPlane && nearPlane <= camera->farPlane) camera->nearPlane = nearPlane;
}

KIRO_API void SetCameraFar(Camera *camera, float farPlane) {
    // To move from planes 10 and 1000 to 2000 and 5000, set the far plane first, or the near one
    // is refused.
    if (farPlane >= camera->nearPlane) camera->farPlane = farPlane;
}

KIRO_API float GetCameraNear(Camera *camera) { return camera->nearPlane; }
KIRO_API float GetCameraFar(Camera *camera) { return camera->farPlane; }

KIRO_API void SetCameraQvObject(Camera *camera, QvObject *object, int32_t which) {
    if (which == 1) {
        camera->targetUserObject = object;
    } else {
        camera->userObject = object;
    }
}

KIRO_API QvObject *GetCameraQvObject(Camera *camera, int32_t which) {
    return which == 1 ? camera->targetUserObject : camera->userObject;
}

// The focal length is stored, not tracked, so call this again after changing the field of view or
// viewport. A half width of 320, aspect -1 and 90 degrees give about 320.
KIRO_API void AdjustCameraFocale(Viewport *viewport, Camera *camera) {
    camera->focal = ComputeCameraFocal(viewport->centreX, viewport->aspect, camera->fov);
}

}  // extern "C"
