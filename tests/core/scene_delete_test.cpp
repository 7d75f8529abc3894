// DeleteScene and DeleteWholeScene: which members die with the scene and which a client keeps.
// A member that should have been deleted and was not shows as a leak under the sanitizer build; a
// member that should have been kept is used afterwards, which shows a use after free.
#include <gtest/gtest.h>

#include <cstring>

#include "core/scene_internal.h"
#include "kiro/engine.h"
#include "kiro/qvobject.h"
#include "scene_model_fixtures.h"

namespace {

// Populate stores only its address, so a non-null userObject marks a member as held by a client.
QvObject client{};

// Plain pointers that own nothing. After the scene is deleted, only the members the case expects
// to be kept may still be read.
struct Members {
    Mesh *mesh;
    Light *light;
    Material *material;
    Camera *camera;
    Skeleton *skeleton;
};

// Builds one member of each kind and puts it in the scene. With clientHeld false the userObject
// slots are left as the create calls set them, and the scene's deletion is expected to free all
// five.
Members Populate(Scene *scene, bool clientHeld) {
    const Vector3 origin{0, 0, 0}, ahead{0, 0, 10};
    const float white[4] = {1, 1, 1, 0};
    Members m{kiro_test::MakeActiveMesh(2), CreateOmniLight(&origin, white, 1, 0, 0, 0), CreateMaterial(nullptr),
              CreateCamera(&origin, &ahead, 0, 60, 10), CreateSkeleton()};
    AssignMeshToScene(scene, m.mesh, 0);
    // SceneBindLights is what puts the light into the mesh's own light slots; OwnershipMatrix
    // relies on finding it in lights[0].
    AssignLightToScene(scene, m.light, SceneBindLights);
    AssignMaterialToScene(scene, m.material);
    AssignCameraToScene(scene, m.camera);
    // Assigning a camera does not make it active, and a camera outside the scene is ignored here,
    // so this call has to follow the assignment.
    SetActiveSceneCamera(scene, m.camera);
    AssignSkeletonToScene(scene, m.skeleton);
    if (clientHeld) {
        m.mesh->userObject = &client;
        m.light->userObject = &client;
        m.material->userObject = &client;
        m.camera->userObject = &client;
        m.skeleton->userObject = &client;
    }
    return m;
}

TEST(SceneDeletion, OwnershipMatrix) {
    struct Case {
        const char *what;
        bool whole;
        bool clientHeld;
        // Two flags are needed because DeleteWholeScene treats a client's mesh differently from a
        // client's light, material, camera or skeleton.
        bool meshKept, othersKept;
    };
    const Case cases[] = {
        {"DeleteScene, slots empty: everything deleted", false, false, false, false},
        {"DeleteScene, slots set: everything kept", false, true, true, true},
        {"DeleteWholeScene, slots empty: everything deleted", true, false, false, false},
        {"DeleteWholeScene, slots set: only the mesh kept", true, true, true, false},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.what);
        Scene *scene = CreateScene();
        const Members m = Populate(scene, test.clientHeld);
        // Proves the light was bound beforehand; otherwise the later null check on lights[0] would
        // show nothing.
        ASSERT_EQ(m.mesh->lights[0], m.light);
        if (test.whole) {
            DeleteWholeScene(scene);
        } else {
            DeleteScene(scene);
        }
        // Holds only if no scene is left in the global list, so each case must clean up before the
        // next one starts.
        EXPECT_EQ(GetFirstScene(), nullptr);
        if (test.meshKept) {
            EXPECT_EQ(IsMeshAssigned(m.mesh), 0);
            EXPECT_EQ(m.mesh->lights[0], nullptr);  // unbound from the scene's lights
            // A root mesh that is in no scene is queued on its own, so it has its own render
            // buffer again.
            EXPECT_NE(m.mesh->renderBuffer, nullptr);
            DeleteMesh(m.mesh);
        }
        // These reads touch each survivor's memory before the test frees it. Only the start of
        // each name is compared, so whatever follows the prefix is left open.
        if (test.othersKept) {
            EXPECT_EQ(std::strncmp(m.light->name, "Omni", 4), 0);
            EXPECT_EQ(std::strncmp(m.material->name, "Material", 8), 0);
            EXPECT_EQ(std::strncmp(m.camera->name, "Camera", 6), 0);
            EXPECT_EQ(m.skeleton->boneCount, 0);
            DeleteLight(m.light);
            DeleteMaterial(m.material);
            DeleteCamera(m.camera);
            DeleteSkeleton(m.skeleton);
        }
    }
}

TEST(SceneDeletion, MembersSharedWithAnotherSceneLeaveItCleanly) {
    Scene *first = CreateScene();
    Scene *second = CreateScene();
    const Members m = Populate(first, false);
    AssignMeshToScene(second, m.mesh, 0);
    AssignLightToScene(second, m.light, 0);
    AssignMaterialToScene(second, m.material);
    AssignCameraToScene(second, m.camera);
    AssignSkeletonToScene(second, m.skeleton);
    // Three polygons against the shared mesh's two: the second scene totals 5 before the first is
    // deleted and must drop to 3.
    Mesh *own = kiro_test::MakeActiveMesh(3);
    AssignMeshToScene(second, own, 0);

    DeleteWholeScene(first);
    // Nothing the first scene deleted is still listed by the second.
    EXPECT_EQ(GetSceneNumberOfMeshes(second), 1);
    EXPECT_EQ(SearchMeshByIndex(second, 0), own);
    EXPECT_EQ(second->totalPolygonCount, 3);
    EXPECT_EQ(GetSceneNumberOfLights(second), 0);
    EXPECT_EQ(GetSceneNumberOfMaterials(second), 0);
    EXPECT_EQ(GetSceneNumberOfCameras(second), 0);
    EXPECT_EQ(GetActiveSceneCamera(second), nullptr);
    EXPECT_EQ(second->skeletons.count, 0);
    DeleteWholeScene(second);
}

// The chain is root (1 polygon), child (2), kept (3). Only the root is listed in the scene, yet
// the total is 1 + 2 + 3 = 6 because meshes below it count too.
TEST(SceneDeletion, HierarchiesGoWithTheirRoot) {
    Scene *scene = CreateScene();
    Mesh *root = kiro_test::MakeActiveMesh(1);
    Mesh *child = kiro_test::MakeActiveMesh(2);
    Mesh *kept = kiro_test::MakeActiveMesh(3);
    AttachChildToNode(&root->node, &child->node);
    AttachChildToNode(&child->node, &kept->node);
    // Only the deepest mesh has its slot set, so the deletion has to free root and child but stop
    // at this one.
    kept->userObject = &client;
    AssignMeshToScene(scene, root, 0);
    EXPECT_EQ(scene->totalPolygonCount, 6);
    DeleteScene(scene);
    EXPECT_EQ(kept->node.parent, nullptr);  // a client's mesh below is detached and survives
    EXPECT_EQ(kept->subtreePolygonCount, 3);
    DeleteMesh(kept);
}

}  // namespace
