// Cameras: creation, the checked setters, names, user objects, deletion and the active camera.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "kiro/camera.h"
#include "kiro/mesh.h"
#include "kiro/node.h"
#include "kiro/scene.h"
#include "small_meshes.h"

namespace {

Camera *MakeCamera(float roll = 0, float fov = 60, float nearPlane = 10) {
    const Vector3 eye = {1, 2, 3}, target = {4, 5, 6};
    return CreateCamera(&eye, &target, roll, fov, nearPlane);
}

std::string NumberedName(const char *word, int counter) {
    return std::string(word) + (counter < 10 ? "0" : "") + std::to_string(counter);
}

TEST(CameraCreate, StoresItsArgumentsUnchecked) {
    Camera *camera = MakeCamera(15, 200, 1);  // creation does not apply the setters' checks
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->node.type, NodeTypeCamera);
    EXPECT_EQ(camera->targetNode.type, NodeTypeCameraTarget);
    EXPECT_EQ(GetCameraRoll(camera), 15.0f);
    EXPECT_EQ(GetCameraFov(camera), 200.0f);
    EXPECT_EQ(GetCameraNear(camera), 1.0f);
    EXPECT_EQ(GetCameraFar(camera), 1e8f);
    EXPECT_EQ(camera->clientAngleX, 0.0f);
    EXPECT_EQ(camera->clientAngleY, 0.0f);
    EXPECT_EQ(camera->eyeWorking.x, 1.0f);
    EXPECT_EQ(camera->targetWorking.z, 6.0f);
    Vector3 eye, target;
    GetCameraPosition(camera, &eye, 0);
    GetCameraPosition(camera, &target, 7);
    EXPECT_EQ(eye.y, 2.0f);
    EXPECT_EQ(target.y, 5.0f);
    DeleteCamera(camera);
}

TEST(CameraCreate, NamesCountUpWithTwoDigits) {
    std::vector<Camera *> cameras;
    for (int i = 0; i < 12; ++i) cameras.push_back(MakeCamera());
    const std::string first = cameras[0]->name;
    ASSERT_EQ(first.rfind("Camera", 0), 0u) << first;
    const int counter = std::stoi(first.substr(6));
    for (int i = 0; i < 12; ++i) EXPECT_EQ(std::string(cameras[i]->name), NumberedName("Camera", counter + i));
    if (counter == 0) {
        EXPECT_EQ(std::string(cameras[11]->name), "Camera11");
    }
    for (Camera *camera : cameras) DeleteCamera(camera);
}

TEST(CameraSetters, FovOutsideTheRangeFallsBackTo60) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float given, stored;
    } cases[] = {{180, 180}, {180.5f, 60}, {0, 60}, {-10, 60}, {nan, 60}, {0.001f, 0.001f}, {45, 45}};
    Camera *camera = MakeCamera();
    ASSERT_NE(camera, nullptr);
    for (const auto &c : cases) {
        SetCameraFov(camera, c.given);
        EXPECT_EQ(GetCameraFov(camera), c.stored) << c.given;
    }
    DeleteCamera(camera);
}

TEST(CameraSetters, NearAndFarKeepTheirOrder) {
    const struct {
        float nearBefore, farBefore;
        bool setNear;  // else the far plane is set
        float value;
        float nearAfter, farAfter;
    } cases[] = {
        {20, 1000, true, 9.99f, 20, 1000},  // below 10: refused
        {20, 1000, true, 10, 10, 1000},
        {20, 1000, true, 1000, 1000, 1000},   // equal to the far plane
        {20, 1000, true, 1000.5f, 20, 1000},  // beyond the far plane: refused
        {20, 5, true, 10, 20, 5},             // far plane below 10: no near plane fits
        {20, 1000, false, 19.5f, 20, 1000},   // below the near plane: refused
        {20, 1000, false, 20, 20, 20},
        {20, 1000, false, 5e8f, 20, 5e8f},
    };
    Camera *camera = MakeCamera();
    ASSERT_NE(camera, nullptr);
    for (const auto &c : cases) {
        camera->nearPlane = c.nearBefore;
        camera->farPlane = c.farBefore;
        if (c.setNear) {
            SetCameraNear(camera, c.value);
        } else {
            SetCameraFar(camera, c.value);
        }
        EXPECT_EQ(GetCameraNear(camera), c.nearAfter) << (c.setNear ? "near " : "far ") << c.value;
        EXPECT_EQ(GetCameraFar(camera), c.farAfter) << (c.setNear ? "near " : "far ") << c.value;
    }
    DeleteCamera(camera);
}

TEST(CameraSetters, PositionsRollNameAndUserObjects) {
    Camera *camera = MakeCamera();
    ASSERT_NE(camera, nullptr);
    const Vector3 eye = {-1, -2, -3}, target = {9, 8, 7};
    SetCameraPosition(camera, &eye, 0);
    SetCameraPosition(camera, &target, 2);
    Vector3 out;
    GetCameraPosition(camera, &out, 0);
    EXPECT_EQ(out.x, -1.0f);
    GetCameraPosition(camera, &out, 1);
    EXPECT_EQ(out.x, 9.0f);
    EXPECT_EQ(camera->eyeWorking.x, 1.0f) << "the working copies follow at the next frame";
    SetCameraRoll(camera, -33);
    EXPECT_EQ(GetCameraRoll(camera), -33.0f);

    EXPECT_EQ(SetCameraName(camera, "a_camera_name_well_beyond_thirty_one_chars"), camera->name);
    EXPECT_EQ(std::string(camera->name), "a_camera_name_well_beyond_thirt");

    QvObject *one = reinterpret_cast<QvObject *>(&camera->eye);
    QvObject *two = reinterpret_cast<QvObject *>(&camera->target);
    SetCameraQvObject(camera, one, 0);
    SetCameraQvObject(camera, two, 1);
    EXPECT_EQ(GetCameraQvObject(camera, 0), one);
    EXPECT_EQ(GetCameraQvObject(camera, 5), one);
    EXPECT_EQ(GetCameraQvObject(camera, 1), two);
    SetCameraQvObject(camera, nullptr, 3);
    EXPECT_EQ(camera->userObject, nullptr);
    DeleteCamera(camera);  // deletion does not care about the user objects
}

TEST(CameraDelete, DetachesEverythingHungOnItsTwoNodes) {
    Mesh *parent = MakeTriangleMesh();
    Mesh *belowCamera = MakeTriangleMesh();
    Mesh *belowTarget = MakeTriangleMesh();
    Camera *camera = MakeCamera();
    ASSERT_TRUE(parent && belowCamera && belowTarget && camera);
    AttachChildToNode(&parent->node, &camera->node);
    AttachChildToNode(&parent->node, &camera->targetNode);
    AttachChildToNode(&camera->node, &belowCamera->node);
    AttachChildToNode(&camera->targetNode, &belowTarget->node);
    ASSERT_EQ(parent->node.childCount, 2);

    DeleteCamera(camera);
    EXPECT_EQ(parent->node.childCount, 0);
    EXPECT_EQ(belowCamera->node.parent, nullptr);
    EXPECT_EQ(belowTarget->node.parent, nullptr);
    DeleteMesh(parent);
    DeleteMesh(belowCamera);
    DeleteMesh(belowTarget);
}

TEST(CameraDelete, LeavesEveryScene) {
    Scene *a = CreateScene();
    Scene *b = CreateScene();
    Camera *camera = MakeCamera();
    Camera *other = MakeCamera();
    ASSERT_TRUE(a && b && camera && other);
    AssignCameraToScene(a, other);
    AssignCameraToScene(a, camera);
    AssignCameraToScene(b, camera);
    SetActiveSceneCamera(b, camera);
    DeleteCamera(camera);
    EXPECT_EQ(GetSceneNumberOfCameras(a), 1);
    EXPECT_EQ(SearchCameraByIndex(a, 0), other);
    EXPECT_EQ(GetSceneNumberOfCameras(b), 0);
    EXPECT_EQ(GetActiveSceneCamera(b), nullptr);
    DeleteScene(b);
    DeleteScene(a);  // deletes other
}

// The active camera after one camera leaves a scene: the removed one's successor rule.
TEST(CameraRemoval, ActiveCameraRule) {
    const struct {
        int count;        // cameras A, B, C, ... in the scene
        int active;       // index before, -1 for none
        int removed;      // index of the camera removed
        int activeAfter;  // index after
        int cameraAfter;  // which original camera is then active, -1 for none
    } cases[] = {
        {3, 2, 0, 0, 1},     // A, B, C with C active: removing A makes B active
        {4, 2, 0, 2, 3},     // A, B, C, D with C active: index 2 stays, now D
        {3, 1, 1, 0, 0},     // removing the active camera: the first becomes active
        {3, 0, 2, 0, 0},     // removing a later camera keeps the active one
        {3, 2, 2, 0, 0},     // removing the active last camera
        {1, 0, 0, -1, -1},   // removing the only camera: none active
        {2, -1, 0, -1, -1},  // none active before: still none
    };
    for (const auto &c : cases) {
        Scene *scene = CreateScene();
        ASSERT_NE(scene, nullptr);
        std::vector<Camera *> cameras;
        for (int i = 0; i < c.count; ++i) {
            cameras.push_back(MakeCamera());
            AssignCameraToScene(scene, cameras.back());
        }
        SetActiveSceneCamera(scene, c.active >= 0 ? cameras[c.active] : nullptr);
        ASSERT_EQ(scene->activeCamera, c.active);
        DeleteCamera(cameras[c.removed]);
        EXPECT_EQ(scene->activeCamera, c.activeAfter) << c.count << " " << c.active << " " << c.removed;
        EXPECT_EQ(GetActiveSceneCamera(scene), c.cameraAfter >= 0 ? cameras[c.cameraAfter] : nullptr);
        DeleteWholeScene(scene);
    }
}

}  // namespace
