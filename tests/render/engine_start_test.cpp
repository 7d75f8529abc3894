// Starting and releasing the engine: lists emptied without leaving dangling links, skeletons
// deleted at release, repeated calls harmless.
#include <gtest/gtest.h>

#include "core/radix_sort.h"
#include "core/scene_internal.h"
#include "core/skeleton_internal.h"
#include "kiro/mesh.h"
#include "kiro/mesh_modes.h"
#include "kiro/primitives.h"
#include "kiro/qvobject.h"
#include "kiro/renderer.h"
#include "kiro/scene.h"
#include "kiro/skeleton.h"
#include "kiro/sort.h"
#include "render/engine_start.h"

namespace {

struct EngineStartFixture : ::testing::Test {
    void SetUp() override { InitEngine3D(); }
    void TearDown() override { ReleaseEngine3D(); }
};

TEST_F(EngineStartFixture, ReleaseTwiceOrBeforeAStartDoesNothing) {
    ReleaseEngine3D();
    ReleaseEngine3D();  // not ready: nothing happens
    Skeleton *skeleton = CreateSkeleton();
    ASSERT_NE(skeleton, nullptr);
    ReleaseEngine3D();  // still not ready: the skeleton is not deleted
    EXPECT_EQ(GetSkeletonList()->count, 1);
    InitEngine3D();
    EXPECT_EQ(GetSkeletonList()->count, 0);  // a new start begins with an empty registry
    DeleteSkeleton(skeleton);                // the client's own skeleton, deleted by the client
}

TEST_F(EngineStartFixture, RenderTablesAreBuiltOnce) {
    EXPECT_EQ(LineTablesBuilt, 1);
    InitRenderTables();
    EXPECT_EQ(LineTablesBuilt, 1);
    ReleaseRenderTables();  // static storage: nothing is freed
    EXPECT_EQ(LineTablesBuilt, 1);
}

TEST_F(EngineStartFixture, ReleaseDeletesEverySkeletonLeftInTheRegistry) {
    Skeleton *a = CreateSkeleton();
    Skeleton *b = CreateSkeleton();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(GetSkeletonList()->count, 2);
    ReleaseEngine3D();  // ASan reports it if either is left or freed twice
    EXPECT_EQ(GetSkeletonList()->count, 0);
    InitEngine3D();
}

TEST_F(EngineStartFixture, ReleaseFreesTheSortersScratchBuffer) {
    uint32_t order[4];
    ResetRadixSort(4, order);
    EXPECT_EQ(GetRadixScratchCapacity(), 4);
    ReleaseEngine3D();
    EXPECT_EQ(GetRadixScratchCapacity(), 0);
    InitEngine3D();
}

TEST_F(EngineStartFixture, ScenesLeftAtReleaseAreUnlinkedAndCanStillBeDeleted) {
    Scene *first = CreateScene();
    Scene *middle = CreateScene();
    Scene *last = CreateScene();
    Skeleton *skeleton = CreateSkeleton();
    ASSERT_EQ(AssignSkeletonToScene(middle, skeleton), 1);
    ReleaseEngine3D();
    EXPECT_EQ(GetFirstScene(), nullptr);
    for (Scene *scene : {first, middle, last}) {
        EXPECT_EQ(scene->previous, nullptr);
        EXPECT_EQ(scene->next, nullptr);
    }
    EXPECT_EQ(middle->skeletons.count, 0);  // the deleted skeleton is not left behind in the scene
    InitEngine3D();
    Scene *fresh = CreateScene();
    // Deleting the orphans touches neither each other nor the new list.
    DeleteScene(middle);
    DeleteScene(first);
    DeleteScene(last);
    EXPECT_EQ(GetFirstScene(), fresh);
    EXPECT_EQ(fresh->next, nullptr);
    DeleteScene(fresh);
    EXPECT_EQ(GetFirstScene(), nullptr);
}

TEST_F(EngineStartFixture, AScenesMeshesLeaveItWhenItIsDeletedAfterARelease) {
    Scene *scene = CreateScene();
    Mesh *mesh = CubeCreate(10.0f, nullptr, 0x808080);
    ASSERT_NE(mesh, nullptr);
    ActivateMesh(mesh);
    QvObject holder{};
    SetMeshQvObject(mesh, &holder);  // the client holds it: the delete only takes it out
    ASSERT_EQ(AssignMeshToScene(scene, mesh, 0), mesh);
    EXPECT_EQ(mesh->renderBuffer, nullptr);  // queued into the scene's buffer
    ReleaseEngine3D();
    InitEngine3D();
    // Out of the list, the scene still has its books: the mesh is taken out of it, and queued into a
    // buffer of its own again.
    DeleteScene(scene);
    EXPECT_EQ(GetFirstScene(), nullptr);
    EXPECT_NE(mesh->renderBuffer, nullptr);
    DeleteMesh(mesh);
}

TEST_F(EngineStartFixture, ASecondStartEmptiesTheSceneList) {
    Scene *scene = CreateScene();
    Scene *other = CreateScene();
    InitEngine3D();
    EXPECT_EQ(GetFirstScene(), nullptr);
    DeleteScene(other);
    DeleteScene(scene);
    EXPECT_EQ(GetFirstScene(), nullptr);
}

}  // namespace
