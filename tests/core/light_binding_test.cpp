// Light tables: one entry per light, 64 at most, kept without gaps, maintained through hierarchies
// and the scenes that draw them.
#include <gtest/gtest.h>

#include <vector>

#include "kiro/camera.h"
#include "kiro/light.h"
#include "kiro/list.h"
#include "kiro/mesh.h"
#include "kiro/mesh_modes.h"
#include "kiro/node.h"
#include "kiro/scene.h"
#include "small_meshes.h"

namespace {

// Checks which lights a mesh's table holds after lights are assigned and removed directly, through
// the node hierarchy, through scenes and by deletion. Each test builds its own meshes and lights,
// calls the engine, then compares the table, read out by TableOf, with an expected vector, so
// order counts as well as membership. DeleteWholeScene also deletes the meshes and lights its
// scene still lists, so the tests delete by hand only what no scene will take along.
const Vector3 kOrigin = {0, 0, 0};
const float kWhite[4] = {1, 1, 1, 0};

Light *MakeWhiteOmni() { return CreateOmniLight(&kOrigin, kWhite, 1.0f, 0.0f, 100.0f, 0); }

// Copies entries up to the first null slot, so a gap left in the middle of a table would cut the
// vector short and fail the comparison. The index is tested first, which keeps the loop off the
// terminator slot at KIRO_MESH_MAX_LIGHTS.
std::vector<Light *> TableOf(const Mesh *mesh) {
    std::vector<Light *> lights;
    for (int i = 0; i < KIRO_MESH_MAX_LIGHTS && mesh->lights[i] != nullptr; ++i) lights.push_back(mesh->lights[i]);
    return lights;
}

class LightTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        mesh = MakeTriangleMesh();
        ASSERT_NE(mesh, nullptr);
        // One light more than a table can hold: indices 0 to 63 fill it, and the last one serves
        // as the light that is refused or was never entered.
        for (int i = 0; i < KIRO_MESH_MAX_LIGHTS + 1; ++i) {
            lights.push_back(MakeWhiteOmni());
            ASSERT_NE(lights.back(), nullptr);
        }
    }
    void TearDown() override {
        // The lights go while the mesh still exists, because a test may end with some of them in
        // its table.
        for (Light *light : lights) DeleteLight(light);
        DeleteMesh(mesh);
    }
    // Assigns in index order, so on an empty table slot i ends up holding lights[i]. The count
    // must not exceed the number of lights made in SetUp.
    void Fill(int count) {
        for (int i = 0; i < count; ++i) AssignLightToMesh(lights[i], mesh);
    }

    Mesh *mesh = nullptr;
    std::vector<Light *> lights;
};

TEST_F(LightTableTest, SameLightTwiceGivesOneEntry) {
    EXPECT_EQ(AssignLightToMesh(lights[0], mesh), 0);
    AssignLightToMesh(lights[0], mesh);
    EXPECT_EQ(TableOf(mesh), std::vector<Light *>{lights[0]});
    // Pointer equality: the caller gets the mesh's own array and not a copy. For an empty table
    // the same call gives null, as the removal test checks.
    EXPECT_EQ(GetMeshLightList(mesh), mesh->lights);
}

TEST_F(LightTableTest, SixtyFifthLightIsRefused) {
    Fill(KIRO_MESH_MAX_LIGHTS + 1);
    const std::vector<Light *> expected(lights.begin(), lights.begin() + KIRO_MESH_MAX_LIGHTS);
    EXPECT_EQ(TableOf(mesh), expected);
    EXPECT_EQ(mesh->lights[KIRO_MESH_MAX_LIGHTS], nullptr) << "the terminator stays null";
}

TEST_F(LightTableTest, RemovalClosesTheGapInOrder) {
    Fill(KIRO_MESH_MAX_LIGHTS);
    EXPECT_EQ(RemoveLightFromMesh(lights[0], mesh), 0);
    // With the first of 64 lights gone, lights[1] to lights[63] move down to slots 0 to 62, and
    // slot 63 must become null.
    const std::vector<Light *> afterFirst(lights.begin() + 1, lights.begin() + KIRO_MESH_MAX_LIGHTS);
    EXPECT_EQ(TableOf(mesh), afterFirst);
    EXPECT_EQ(mesh->lights[KIRO_MESH_MAX_LIGHTS - 1], nullptr);

    RemoveLightFromMesh(lights[KIRO_MESH_MAX_LIGHTS], mesh);  // never in the table
    EXPECT_EQ(TableOf(mesh), afterFirst);

    RemoveLightFromMesh(lights[10], mesh);
    std::vector<Light *> afterMiddle = afterFirst;
    // lights[10] sits at position 9 here, because lights[0] has already left and everything behind
    // it moved down by one.
    afterMiddle.erase(afterMiddle.begin() + 9);
    EXPECT_EQ(TableOf(mesh), afterMiddle);

    // Runs over all 65 lights, including three that are not in the table at this point (0, 10 and
    // the refused one), so removing an absent light has to leave the others alone.
    for (Light *light : lights) RemoveLightFromMesh(light, mesh);
    EXPECT_EQ(mesh->lights[0], nullptr);
    EXPECT_EQ(GetMeshLightList(mesh), nullptr);
}

TEST(LightHierarchy, ReachesChildrenAndOnlyTheScenesOfTheRoot) {
    Mesh *parent = MakeTriangleMesh();
    Mesh *child = MakeTriangleMesh();
    Mesh *belowCamera = MakeTriangleMesh();
    Mesh *unrelated = MakeTriangleMesh();
    const Vector3 eye = {0, 0, 0}, target = {0, 0, 1};
    Camera *camera = CreateCamera(&eye, &target, 0, 60, 10);
    Scene *withParent = CreateScene();
    Scene *withoutParent = CreateScene();
    Light *light = MakeWhiteOmni();
    ASSERT_TRUE(parent && child && belowCamera && unrelated && camera && withParent && withoutParent && light);
    // Builds the chain parent, child, camera, belowCamera. The camera has no light table, so
    // belowCamera is lit only if the walk continues through nodes that are not meshes.
    AttachChildToNode(&parent->node, &child->node);
    AttachChildToNode(&child->node, &camera->node);
    AttachChildToNode(&camera->node, &belowCamera->node);
    AssignMeshToScene(withParent, parent, 0);
    AssignMeshToScene(withoutParent, unrelated, 0);

    AssignLightToMesh(light, parent);
    for (Mesh *mesh : {parent, child, belowCamera}) EXPECT_EQ(TableOf(mesh), std::vector<Light *>{light});
    EXPECT_EQ(unrelated->lights[0], nullptr);
    // Assigning to a root mesh also enters the light in the scene that lists this root; the scene
    // with the unrelated mesh stays at 0.
    EXPECT_EQ(GetSceneNumberOfLights(withParent), 1);
    EXPECT_EQ(GetSceneNumberOfLights(withoutParent), 0);

    // Through a child only the child's subtree is lit, and no scene lists the child as a root.
    Light *second = MakeWhiteOmni();
    ASSERT_NE(second, nullptr);
    AssignLightToMesh(second, child);
    EXPECT_EQ(TableOf(parent), std::vector<Light *>{light});
    EXPECT_EQ(TableOf(child), (std::vector<Light *>{light, second}));
    EXPECT_EQ(TableOf(belowCamera), (std::vector<Light *>{light, second}));
    EXPECT_EQ(GetSceneNumberOfLights(withParent), 1);

    // Removal walks the same subtree as assignment. In the two lower tables the second light moves
    // from slot 1 to slot 0, while the parent never had it and ends up empty.
    RemoveLightFromMesh(light, parent);
    for (Mesh *mesh : {child, belowCamera}) EXPECT_EQ(TableOf(mesh), std::vector<Light *>{second});
    EXPECT_EQ(parent->lights[0], nullptr);

    DeleteLight(second);
    DeleteLight(light);
    DeleteCamera(camera);
    DeleteMesh(belowCamera);
    DeleteWholeScene(withoutParent);
    DeleteWholeScene(withParent);
}

// SceneBindLights works from both sides: a light added with it goes to the meshes already in the
// scene, and a mesh added with it receives every light already listed. That is why the second mesh
// gets b as well, although b itself was added with 0, which only lists it.
TEST(LightHierarchy, SceneOptionsBindTheSceneLights) {
    Scene *scene = CreateScene();
    Mesh *first = MakeTriangleMesh();
    Mesh *second = MakeTriangleMesh();
    Light *a = MakeWhiteOmni();
    Light *b = MakeWhiteOmni();
    ASSERT_TRUE(scene && first && second && a && b);
    AssignMeshToScene(scene, first, 0);
    AssignLightToScene(scene, a, SceneBindLights);
    EXPECT_EQ(TableOf(first), std::vector<Light *>{a});
    AssignLightToScene(scene, b, 0);
    EXPECT_EQ(TableOf(first), std::vector<Light *>{a});
    AssignMeshToScene(scene, second, SceneBindLights);
    EXPECT_EQ(TableOf(second), (std::vector<Light *>{a, b}));
    // Taking a light out of the scene also takes it out of the tables of the scene's meshes. The
    // scene no longer lists it afterwards, so it needs its own DeleteLight.
    RemoveLightFromScene(scene, a);
    EXPECT_EQ(TableOf(first), std::vector<Light *>{});
    EXPECT_EQ(TableOf(second), std::vector<Light *>{b});
    DeleteLight(a);
    DeleteWholeScene(scene);  // deletes b and both meshes
}

// A deleted light leaves every table it was in, also those of meshes in scenes that do not list it.
TEST(LightDelete, NoTableKeepsADeletedLight) {
    Scene *listing = CreateScene();
    Scene *notListing = CreateScene();
    Mesh *lit = MakeTriangleMesh();
    Mesh *litChild = MakeTriangleMesh();
    Mesh *elsewhere = MakeTriangleMesh();
    Light *light = MakeWhiteOmni();
    Light *kept = MakeWhiteOmni();
    ASSERT_TRUE(listing && notListing && lit && litChild && elsewhere && light && kept);
    AttachChildToNode(&lit->node, &litChild->node);
    AssignMeshToScene(listing, lit, 0);
    AssignLightToScene(listing, light, SceneBindLights);
    AssignLightToMesh(kept, elsewhere);  // while elsewhere belongs to no scene
    AssignLightToMesh(light, elsewhere);
    // Adding the mesh only now, and without the bind option, leaves this scene with no lights
    // although the mesh carries two. A deletion that looked only at scenes listing the light would
    // miss this table.
    AssignMeshToScene(notListing, elsewhere, 0);
    ASSERT_EQ(GetSceneNumberOfLights(notListing), 0);
    ASSERT_EQ(TableOf(elsewhere), (std::vector<Light *>{kept, light}));

    DeleteLight(light);
    EXPECT_EQ(GetSceneNumberOfLights(listing), 0);
    EXPECT_EQ(TableOf(lit), std::vector<Light *>{});
    EXPECT_EQ(TableOf(litChild), std::vector<Light *>{});
    EXPECT_EQ(TableOf(elsewhere), std::vector<Light *>{kept});
    DeleteLight(kept);
    DeleteWholeScene(notListing);
    DeleteWholeScene(listing);
}

TEST(LightDelete, MeshInNoSceneAndOutsideTheHierarchyLosesItToo) {
    // No scene knows these meshes, and the light's own nodes are attached to neither of them, so
    // DeleteLight can find the tables through neither scenes nor parent links.
    Mesh *loose = MakeTriangleMesh();
    Mesh *looseChild = MakeTriangleMesh();
    Light *light = MakeWhiteOmni();
    ASSERT_TRUE(loose && looseChild && light);
    AttachChildToNode(&loose->node, &looseChild->node);
    AssignLightToMesh(light, loose);
    ASSERT_EQ(TableOf(looseChild), std::vector<Light *>{light});

    DeleteLight(light);
    EXPECT_EQ(TableOf(loose), std::vector<Light *>{});
    EXPECT_EQ(TableOf(looseChild), std::vector<Light *>{});
    DeleteMesh(loose);
}

}  // namespace
