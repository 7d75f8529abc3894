// Scenes: the global list, mesh assignment and the buffers it sizes, cameras and the active camera,
// the viewport rule, counts and searches.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "core/scene_internal.h"
#include "kiro/engine.h"
#include "scene_model_fixtures.h"

namespace {

using kiro_test::BareNode;
using kiro_test::HoldsIdentityOrder;
using kiro_test::MakeActiveMesh;

std::vector<Scene *> GlobalScenes() {
    std::vector<Scene *> scenes;
    for (Scene *scene = GetFirstScene(); scene != nullptr; scene = scene->next) scenes.push_back(scene);
    return scenes;
}

TEST(Scenes, CreatedEmptyAtTheTailOfTheGlobalList) {
    Scene *a = CreateScene();
    Scene *b = CreateScene();
    Scene *c = CreateScene();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->flags, 0u);
    EXPECT_EQ(a->activeCamera, -1);
    EXPECT_EQ(a->viewport, nullptr);
    EXPECT_EQ(a->clientData, nullptr);
    EXPECT_EQ(a->userCallback, nullptr);
    EXPECT_NE(a->hook, nullptr);
    EXPECT_EQ(GetSceneNumberOfMeshes(a), 0);
    EXPECT_EQ(GlobalScenes(), (std::vector<Scene *>{a, b, c}));
    EXPECT_EQ(c->previous, b);

    DeleteScene(b);  // from the middle
    EXPECT_EQ(GlobalScenes(), (std::vector<Scene *>{a, c}));
    EXPECT_EQ(c->previous, a);
    DeleteScene(a);  // the head
    DeleteScene(c);  // the tail, and the last one
    EXPECT_EQ(GetFirstScene(), nullptr);
}

TEST(Scenes, AnInactiveMeshIsRefused) {
    Scene *scene = CreateScene();
    Mesh *mesh = MakeActiveMesh(3);
    mesh->flags &= ~static_cast<uint32_t>(MeshFlagActive);
    EXPECT_EQ(AssignMeshToScene(scene, mesh, 0), nullptr);
    EXPECT_EQ(GetSceneNumberOfMeshes(scene), 0);
    EXPECT_EQ(scene->totalPolygonCount, 0);
    EXPECT_EQ(scene->flags, 0u);
    DeleteMesh(mesh);
    DeleteScene(scene);
}

// The header lets a client make a Scene record itself. It has none of the books CreateScene keeps
// beside its records, and no delete of a member would reach it, so every scene call refuses it, each
// with its result for failure, and leaves the record and what it lists to the client.
TEST(Scenes, ARecordTheClientMadeIsRefusedByEveryCall) {
    auto record = std::make_unique<Scene>();  // on the heap at its own size: a write past it is seen
    record->activeCamera = -1;
    Mesh *mesh = MakeActiveMesh(3);
    EXPECT_EQ(AssignMeshToScene(record.get(), mesh, 0), nullptr);
    EXPECT_EQ(record->polygonBuffer, nullptr);
    EXPECT_EQ(record->flags, 0u);
    // A mesh the client listed by hand stays listed, and alive; no call reads it through the record.
    AddListElement(&record->meshes, mesh);
    EXPECT_EQ(RemoveMeshFromScene(record.get(), mesh, 0), 0);
    DeleteScene(record.get());
    DeleteWholeScene(record.get());
    EXPECT_EQ(record->meshes.count, 1);
    EXPECT_EQ(GetSceneNumberOfMeshes(record.get()), 0);
    EXPECT_EQ(SearchMeshByIndex(record.get(), 0), nullptr);
    EXPECT_EQ(mesh->polygonCount, 3);
    EXPECT_EQ(IsMeshAssigned(mesh), 0);
    RemoveListElement(&record->meshes, mesh);
    // A scene CreateScene made takes the same mesh.
    Scene *scene = CreateScene();
    EXPECT_EQ(AssignMeshToScene(scene, mesh, 0), mesh);
    EXPECT_EQ(GetSceneNumberOfMeshes(scene), 1);
    EXPECT_EQ(RemoveMeshFromScene(scene, mesh, 0), 1);
    // NULL is no scene CreateScene made either.
    EXPECT_EQ(AssignMeshToScene(nullptr, mesh, 0), nullptr);
    EXPECT_EQ(GetSceneNumberOfMeshes(nullptr), 0);
    DeleteScene(nullptr);
    DeleteWholeScene(nullptr);
    DeleteMesh(mesh);
    DeleteScene(scene);
}

TEST(Scenes, AssigningAChildAddsItsRootOnce) {
    Scene *scene = CreateScene();
    Mesh *root = MakeActiveMesh(1);
    Mesh *child = MakeActiveMesh(2);
    Mesh *sibling = MakeActiveMesh(3);
    AttachChildToNode(&root->node, &child->node);
    AttachChildToNode(&root->node, &sibling->node);
    EXPECT_EQ(AssignMeshToScene(scene, child, 0), root);
    EXPECT_EQ(AssignMeshToScene(scene, sibling, 0), nullptr);
    EXPECT_EQ(AssignMeshToScene(scene, root, 0), nullptr);
    EXPECT_EQ(GetSceneNumberOfMeshes(scene), 1);
    EXPECT_EQ(GetSceneTotalNumberOfMeshes(scene), 3);
    EXPECT_EQ(scene->totalPolygonCount, 6);
    EXPECT_EQ(scene->totalVertexCount, 3);  // the root's own vertices only
    EXPECT_EQ(scene->flags & SceneFlagReady, SceneFlagReady);
    EXPECT_EQ(root->renderBuffer, nullptr);
    EXPECT_EQ(RemoveMeshFromScene(scene, child, 0), 0);  // a mesh below another is never removed this way
    DeleteWholeScene(scene);
}

TEST(Scenes, AMeshBelowACameraIsItsOwnTopLevelMesh) {
    Scene *scene = CreateScene();
    BareNode camera(NodeTypeCamera);
    Mesh *mesh = MakeActiveMesh(2);
    AttachChildToNode(&camera.node, &mesh->node);
    EXPECT_EQ(AssignMeshToScene(scene, mesh, 0), mesh);  // the walk stops at the camera
    EXPECT_EQ(scene->totalPolygonCount, 2);
    RemoveMeshFromScene(scene, mesh, 0);
    DetachChildFromNode(&camera.node, &mesh->node);
    DeleteMesh(mesh);
    DeleteScene(scene);
}

TEST(Scenes, QueueSlotsFollowTheTopLevelMeshes) {
    Scene *scene = CreateScene();
    Mesh *ten = MakeActiveMesh(10);
    Mesh *twenty = MakeActiveMesh(20);
    AssignMeshToScene(scene, ten, 0);
    AssignMeshToScene(scene, twenty, 0);
    EXPECT_EQ(scene->totalPolygonCount, 30);
    ASSERT_NE(scene->polygonBuffer, nullptr);
    EXPECT_TRUE(HoldsIdentityOrder(scene->polygonBuffer, 30));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(scene->queueStart) % 8, 0u);
    EXPECT_LE(reinterpret_cast<char *>(scene->polygonBuffer + 30), reinterpret_cast<char *>(scene->queueStart));
    EXPECT_TRUE(HoldsIdentityOrder(scene->nodeOrder, 2));

    EXPECT_EQ(RemoveMeshFromScene(scene, ten, 0), 1);
    EXPECT_EQ(scene->totalPolygonCount, 20);
    EXPECT_EQ(scene->totalVertexCount, 22);
    ASSERT_NE(ten->renderBuffer, nullptr);  // in no scene: queued on its own again
    EXPECT_TRUE(HoldsIdentityOrder(ten->renderBuffer, 10));
    EXPECT_EQ(RemoveMeshFromScene(scene, ten, 0), 0);
    EXPECT_EQ(scene->flags & SceneFlagReady, SceneFlagReady);
    DeleteMesh(ten);
    DeleteWholeScene(scene);
}

TEST(Scenes, AccountingAcrossTwoScenes) {
    Scene *first = CreateScene();
    Scene *second = CreateScene();
    Mesh *shared = MakeActiveMesh(4);
    Mesh *own = MakeActiveMesh(6);
    AssignMeshToScene(first, shared, 0);
    AssignMeshToScene(second, shared, 0);
    AssignMeshToScene(second, own, 0);
    EXPECT_EQ(IsMeshAssigned(shared), 1);
    EXPECT_EQ(IsMeshAssignedToScene(own), 1);
    EXPECT_EQ(first->totalPolygonCount, 4);
    EXPECT_EQ(second->totalPolygonCount, 10);

    RemoveMeshFromScene(first, shared, 0);
    EXPECT_EQ(shared->renderBuffer, nullptr);  // the second scene still queues it
    EXPECT_EQ(first->totalPolygonCount, 0);
    EXPECT_EQ(first->totalVertexCount, 0);

    AssignMeshToScene(first, shared, 0);
    EXPECT_EQ(RemoveMeshFromScene(nullptr, shared, 0), 1);  // every scene
    EXPECT_EQ(IsMeshAssigned(shared), 0);
    EXPECT_EQ(first->totalPolygonCount, 0);
    EXPECT_EQ(second->totalPolygonCount, 6);
    EXPECT_NE(shared->renderBuffer, nullptr);
    EXPECT_EQ(RemoveMeshFromScene(nullptr, shared, 0), 1);  // also when no scene holds it

    DeleteMesh(shared);
    DeleteWholeScene(first);
    DeleteWholeScene(second);
}

TEST(Scenes, RemovingCamerasMovesTheActiveIndex) {
    // Only the pointers are stored, so bare records stand in for cameras here.
    BareNode cameras[4] = {BareNode(NodeTypeCamera), BareNode(NodeTypeCamera), BareNode(NodeTypeCamera),
                           BareNode(NodeTypeCamera)};
    auto camera = [&](int i) { return reinterpret_cast<Camera *>(&cameras[i]); };
    struct Case {
        const char *what;
        int count, active, removed, activeAfter;
    };
    const Case cases[] = {
        {"A, B, C with C active, remove A: B", 3, 2, 0, 0},
        {"A, B, C, D with C active, remove A: index 2, now D", 4, 2, 0, 2},
        {"the active one", 4, 1, 1, 0},
        {"one before the active, index still in range", 4, 2, 1, 2},
        {"one before the active, index now out of range", 4, 3, 2, 0},
        {"no active camera stays none", 3, -1, 1, -1},
        {"the last one", 1, 0, 0, -1},
        {"after the active", 3, 0, 2, 0},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.what);
        Scene *scene = CreateScene();
        for (int i = 0; i < test.count; ++i) EXPECT_EQ(AssignCameraToScene(scene, camera(i)), 1);
        EXPECT_EQ(AssignCameraToScene(scene, camera(0)), 0);
        EXPECT_EQ(scene->activeCamera, -1);  // assigning does not make a camera active
        if (test.active >= 0) SetActiveSceneCamera(scene, camera(test.active));
        EXPECT_EQ(RemoveCameraFromScene(scene, camera(test.removed)), 1);
        EXPECT_EQ(scene->activeCamera, test.activeAfter);
        EXPECT_EQ(RemoveCameraFromScene(scene, camera(test.removed)), 0);
        while (GetSceneNumberOfCameras(scene) > 0) RemoveCameraFromScene(scene, SearchCameraByIndex(scene, 0));
        DeleteScene(scene);  // the bare cameras were taken out first: they are not the engine's to free
    }
}

TEST(Scenes, ActiveCameraSetAndGet) {
    Scene *scene = CreateScene();
    Camera a{}, b{}, stranger{};
    AssignCameraToScene(scene, &a);
    AssignCameraToScene(scene, &b);
    EXPECT_EQ(GetActiveSceneCamera(scene), nullptr);
    SetActiveSceneCamera(scene, &b);
    EXPECT_EQ(GetActiveSceneCamera(scene), &b);
    SetActiveSceneCamera(scene, &stranger);  // not in the scene: nothing changes
    EXPECT_EQ(scene->activeCamera, 1);
    scene->activeCamera = 5;
    EXPECT_EQ(GetActiveSceneCamera(scene), nullptr);
    SetActiveSceneCamera(scene, nullptr);
    EXPECT_EQ(scene->activeCamera, -1);
    EXPECT_EQ(GetActiveSceneCamera(nullptr), nullptr);
    EXPECT_EQ(RemoveCameraFromScene(nullptr, &a), 1);         // every scene
    EXPECT_EQ(RemoveCameraFromScene(nullptr, &stranger), 1);  // also when no scene holds it
    EXPECT_EQ(GetSceneNumberOfCameras(scene), 1);
    RemoveCameraFromScene(scene, &b);
    DeleteScene(scene);
}

TEST(Scenes, ViewportCameraIsAdoptedOnlyWithoutAnActiveCamera) {
    Scene *scene = CreateScene();
    Camera own{}, viewed{};
    Viewport viewport{};
    viewport.camera = &viewed;

    SetSceneViewport(scene, &viewport);
    EXPECT_EQ(GetSceneViewport(scene), &viewport);
    EXPECT_EQ(GetActiveSceneCamera(scene), &viewed);
    EXPECT_EQ(GetSceneNumberOfCameras(scene), 1);

    SetSceneViewport(scene, nullptr);
    EXPECT_EQ(GetSceneViewport(scene), nullptr);
    EXPECT_EQ(GetActiveSceneCamera(scene), &viewed);

    RemoveCameraFromScene(scene, &viewed);
    AssignCameraToScene(scene, &own);
    SetActiveSceneCamera(scene, &own);
    SetSceneViewport(scene, &viewport);  // an active camera: only the viewport is stored
    EXPECT_EQ(GetActiveSceneCamera(scene), &own);
    EXPECT_EQ(GetSceneNumberOfCameras(scene), 1);

    RemoveCameraFromScene(scene, &own);
    AssignCameraToScene(scene, &viewed);  // already listed: made active without a second entry
    SetSceneViewport(scene, &viewport);
    EXPECT_EQ(GetSceneNumberOfCameras(scene), 1);
    EXPECT_EQ(GetActiveSceneCamera(scene), &viewed);
    RemoveCameraFromScene(scene, &viewed);
    DeleteScene(scene);
}

TEST(Scenes, SearchesByIndexAndName) {
    Scene *scene = CreateScene();
    Mesh *a = MakeActiveMesh(1);
    Mesh *b = MakeActiveMesh(1);
    std::strcpy(a->name, "Box");
    std::strcpy(b->name, "Box");
    AssignMeshToScene(scene, a, 0);
    AssignMeshToScene(scene, b, 0);
    Material *material = CreateMaterial(nullptr);
    SetMaterialName(material, "Wood");
    AssignMaterialToScene(scene, material);
    EXPECT_EQ(AssignMaterialToScene(scene, material), 0);
    Camera camera{};
    std::strcpy(camera.name, "Eye");
    AssignCameraToScene(scene, &camera);
    Light light{};
    std::strcpy(light.name, "Sun");
    AssignLightToScene(scene, &light, 0);
    EXPECT_EQ(AssignLightToScene(scene, &light, 0), 0);

    EXPECT_EQ(SearchMeshByIndex(scene, 0), a);
    EXPECT_EQ(SearchMeshByIndex(scene, 1), b);
    EXPECT_EQ(SearchMeshByIndex(scene, 2), nullptr);
    EXPECT_EQ(SearchMeshByIndex(scene, -1), nullptr);
    EXPECT_EQ(SearchMaterialByIndex(scene, 0), material);
    EXPECT_EQ(SearchMaterialByIndex(scene, 1), nullptr);
    EXPECT_EQ(SearchCameraByIndex(scene, 0), &camera);
    EXPECT_EQ(SearchLightByIndex(scene, 0), &light);
    EXPECT_EQ(SearchLightByIndex(scene, -1), nullptr);

    EXPECT_EQ(SearchMeshByName(scene, "Box"), a);  // the first from index 0
    EXPECT_EQ(SearchMeshByName(scene, "box"), nullptr);
    EXPECT_EQ(SearchMaterialByName(scene, "Wood"), material);
    EXPECT_EQ(SearchCameraByName(scene, "Eye"), &camera);
    EXPECT_EQ(SearchLightByName(scene, "Sun"), &light);
    EXPECT_EQ(SearchLightByName(scene, "Moon"), nullptr);
    EXPECT_EQ(SearchMeshByName(scene, nullptr), nullptr);

    EXPECT_EQ(GetSceneNumberOfMaterials(scene), 1);
    EXPECT_EQ(GetSceneNumberOfLights(scene), 1);
    EXPECT_EQ(GetSceneNumberOfVisibleMeshes(scene), 0);
    EXPECT_EQ(RemoveMaterialFromScene(scene, material), 1);
    EXPECT_EQ(RemoveMaterialFromScene(scene, material), 0);
    EXPECT_EQ(RemoveLightFromScene(scene, &light), 1);
    EXPECT_EQ(RemoveLightFromScene(scene, &light), 0);
    RemoveCameraFromScene(scene, &camera);
    DeleteMaterial(material);
    DeleteWholeScene(scene);
}

TEST(Scenes, SkeletonsAreFoundByTheirRootBoneName) {
    Scene *scene = CreateScene();
    BoneName names[2] = {};
    std::strcpy(names[0].text, "Pelvis");
    std::strcpy(names[1].text, "Spine");
    Skeleton named{}, empty{};
    named.names = names;
    named.boneCount = 2;
    EXPECT_EQ(AssignSkeletonToScene(scene, &empty), 1);
    EXPECT_EQ(AssignSkeletonToScene(scene, &named), 1);
    EXPECT_EQ(AssignSkeletonToScene(scene, &named), 0);
    EXPECT_EQ(SearchSkeletonByName(scene, "Pelvis"), &named);
    EXPECT_EQ(SearchSkeletonByName(scene, "Spine"), nullptr);
    EXPECT_EQ(RemoveSkeletonFromScene(scene, &named), 1);
    EXPECT_EQ(RemoveSkeletonFromScene(scene, &named), 0);
    EXPECT_EQ(RemoveSkeletonFromScene(nullptr, &empty), 1);
    EXPECT_EQ(GetSceneTotalNumberOfMeshes(scene), 0);
    DeleteScene(scene);
}

TEST(Scenes, DefaultHookForwardsTheRoundedValue) {
    static int32_t seenIndex, seenValue;
    static void *seenArgument;
    Scene *scene = CreateScene();
    int argument = 0;
    scene->hook(&argument, 1, scene);  // no user callback: nothing happens
    scene->userCallback = [](void *arg, int32_t index, int32_t value) {
        seenArgument = arg;
        seenIndex = index;
        seenValue = value;
    };
    scene->hook(&argument, 1, scene);  // no value table either
    EXPECT_EQ(seenArgument, nullptr);
    scene->valueTable = static_cast<SceneValuePair *>(AllocateMemory(2 * sizeof(SceneValuePair)));
    scene->valueTable[1] = SceneValuePair{9.0f, 2.5f};
    scene->hook(&argument, 2, scene);
    EXPECT_EQ(seenArgument, &argument);
    EXPECT_EQ(seenIndex, 2);
    EXPECT_EQ(seenValue, 2);  // ties to even
    DeleteScene(scene);       // frees the value table
}

}  // namespace

namespace {

// Polygons of a mesh and of every mesh below it, recomputed from the own counts (the reference the
// engine's running counts are checked against).
int32_t ExpectedSubtree(Mesh *mesh) {
    int32_t count = mesh->polygonCount;
    for (int32_t i = 0; i < mesh->node.childCount; ++i) {
        NodeHeader *child = mesh->node.children[i];
        if ((child->type & NodeTypeMask) == NodeTypeMesh) count += ExpectedSubtree(reinterpret_cast<Mesh *>(child));
    }
    return count;
}

bool ListedAnywhere(Mesh *mesh, const std::vector<Scene *> &scenes) {
    for (Scene *scene : scenes) {
        if (GetListElementIndex(&scene->meshes, mesh) >= 0) return true;
    }
    return false;
}

// The scenes are the test's own, in the global list or left out of it by an engine start: the books
// of both kinds must hold.
void ExpectConsistentBooks(const std::vector<Mesh *> &meshes, const std::vector<Scene *> &scenes) {
    for (Mesh *mesh : meshes) {
        EXPECT_EQ(mesh->subtreePolygonCount, ExpectedSubtree(mesh));
        const bool isRoot = mesh->node.parent == nullptr;
        // A root in no scene is queued on its own; every other mesh is queued through a scene or its root.
        const bool ownBuffer = isRoot && !ListedAnywhere(mesh, scenes);
        EXPECT_EQ(mesh->renderBuffer != nullptr, ownBuffer);
        if (ownBuffer) {
            EXPECT_TRUE(HoldsIdentityOrder(mesh->renderBuffer, mesh->subtreePolygonCount));
        }
    }
    for (Scene *scene : scenes) {
        int32_t polygons = 0, vertices = 0;
        for (int32_t i = 0; i < scene->meshes.count; ++i) {
            auto *listed = static_cast<Mesh *>(scene->meshes.items[i]);
            EXPECT_EQ(listed->node.parent, nullptr);  // only roots are listed
            polygons += ExpectedSubtree(listed);
            vertices += listed->vertexCount;
        }
        EXPECT_EQ(scene->totalPolygonCount, polygons);
        EXPECT_EQ(scene->totalVertexCount, vertices);
        EXPECT_TRUE(HoldsIdentityOrder(scene->polygonBuffer, polygons));
        EXPECT_TRUE(HoldsIdentityOrder(scene->nodeOrder, GetSceneTotalNumberOfMeshes(scene)));
        EXPECT_EQ(GetSceneNumberOfMeshes(scene), scene->meshes.count);
        if (scene->meshes.count > 0) {
            EXPECT_EQ(scene->flags & SceneFlagReady, SceneFlagReady);
        }
    }
}

// Links, unlinks, assigns and removes, with now and then a second engine start or a release and a
// start between them: a scene left out of the global list keeps its books as a listed one does.
TEST(SceneAccounting, RandomEditsKeepTheBooksOfTwoScenes) {
    for (uint32_t seed : {12345u, 1u, 777u, 4242u, 99u}) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        InitEngine3D();
        std::vector<Scene *> scenes = {CreateScene(), CreateScene()};
        std::vector<Mesh *> meshes;
        for (int32_t i = 1; i <= 6; ++i) meshes.push_back(MakeActiveMesh(i));
        uint32_t state = seed;
        auto next = [&state](uint32_t range) {
            state = state * 1664525u + 1013904223u;
            return (state >> 8) % range;
        };
        int attached = 0, restarts = 0;
        for (int step = 0; step < 400 && !HasFailure(); ++step) {
            Mesh *a = meshes[next(6)];
            Mesh *b = meshes[next(6)];
            Scene *scene = scenes[next(static_cast<uint32_t>(scenes.size()))];
            switch (next(11)) {
            case 0:
            case 1:
            case 2: attached += AttachChildToNode(&a->node, &b->node); break;  // a cycle is refused
            case 3:
            case 4:
                if (b->node.parent != nullptr) DetachChildFromNode(b->node.parent, &b->node);
                break;
            case 5:
            case 6: AssignMeshToScene(scene, b, next(2)); break;
            case 7: RemoveMeshFromScene(scene, b, 0); break;
            case 8: RemoveMeshFromScene(nullptr, b, 1); break;  // the scenes of the global list only
            case 9:
                // The scenes made so far leave the list and live on; a new one joins the new list.
                if (next(2) == 0) ReleaseEngine3D();
                InitEngine3D();
                ++restarts;
                if (scenes.size() < 5) scenes.push_back(CreateScene());
                break;
            default: {
                // A mesh deleted, and a fresh one in its place; its children are let go first,
                // which the delete would free with it.
                const size_t slot = next(6);
                NodeHeader *node = &meshes[slot]->node;
                while (node->childCount > 0) DetachChildFromNode(node, node->children[0]);
                DeleteMesh(meshes[slot]);
                meshes[slot] = MakeActiveMesh(static_cast<int32_t>(next(6)) + 1);
                break;
            }
            }
            SCOPED_TRACE(testing::Message() << "step " << step);
            ExpectConsistentBooks(meshes, scenes);
        }
        EXPECT_GT(attached, 20);  // the walk really builds hierarchies
        EXPECT_GT(restarts, 10);
        for (Mesh *mesh : meshes) {
            if (mesh->node.parent != nullptr) DetachChildFromNode(mesh->node.parent, &mesh->node);
        }
        for (Mesh *mesh : meshes) DeleteMesh(mesh);
        for (Scene *each : scenes) {
            EXPECT_EQ(each->totalPolygonCount, 0);
            DeleteScene(each);
        }
        ReleaseEngine3D();
    }
}

}  // namespace
