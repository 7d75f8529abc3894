// DrawScene and its scene pass: when a scene is drawn at all, hierarchy walks and working copies,
// culling by box and pose sphere, billboard facing, visible counts and the mesh order of
// depth-buffered frames.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "common/small_stack.h"
#include "core/camera_internal.h"
#include "core/skeleton_internal.h"
#include "identity_matrix.h"
#include "raster/render_state.h"
#include "render/scene_pass/scene_pass.h"
#include "scenes/sample_scene.h"

namespace {

constexpr int kSceneWidth = 64;
constexpr int kSceneHeight = 48;

struct DrawSceneFixture : ::testing::Test {
    SampleTarget target{};
    Viewport *viewport = nullptr;
    Scene *scene = nullptr;
    Camera *camera = nullptr;

    void SetUp() override {
        InitEngine3D();
        ASSERT_TRUE(SampleTargetInit(&target, kSceneWidth, kSceneHeight));
        viewport = SampleViewport(&target, 0);
        scene = CreateScene();
        ASSERT_NE(viewport, nullptr);
        ASSERT_NE(scene, nullptr);
        SetSceneViewport(scene, viewport);
        camera = SampleCamera(scene, 200.0f);
        ASSERT_NE(camera, nullptr);
    }
    void TearDown() override {
        DeleteWholeScene(scene);
        DeleteViewport(viewport);
        SampleTargetRelease(&target);
        ReleaseEngine3D();
    }

    int DrawnPixels() {
        SampleClear(viewport);
        DrawScene(scene);
        int drawn = 0;
        for (int i = 0; i < kSceneWidth * kSceneHeight; ++i) drawn += target.pixels[i] != viewport->clearColor ? 1 : 0;
        return drawn;
    }

    // Sets up the frame state as DrawScene does, for calling the pass's stages one by one.
    void StartFrame() {
        SetRenderInfos(viewport, camera);
        camera->eyeWorking = camera->eye;
        camera->targetWorking = camera->target;
        CalcSceneWorldMatrices(scene);
        AdjustCameraFocale(viewport, camera);
        UpdateCameraViewMatrix(camera);
    }
};

TEST_F(DrawSceneFixture, UndrawableScenesDrawNothingAndKeepTheirCounts) {
    ASSERT_NE(SampleCubeHierarchy(scene, 0.0f, 0), nullptr);
    ASSERT_GT(DrawnPixels(), 0);
    struct Breaker {
        const char *what;
        void (*apply)(DrawSceneFixture *);
        void (*undo)(DrawSceneFixture *);
    };
    const Breaker breakers[] = {
        {"no active camera", [](DrawSceneFixture *f) { f->scene->activeCamera = -1; },
         [](DrawSceneFixture *f) { f->scene->activeCamera = 0; }},
        {"active index naming no camera", [](DrawSceneFixture *f) { f->scene->activeCamera = 3; },
         [](DrawSceneFixture *f) { f->scene->activeCamera = 0; }},
        {"viewport not drawable", [](DrawSceneFixture *f) { f->viewport->flags &= ~VIEWPORT_DRAWABLE; },
         [](DrawSceneFixture *f) { f->viewport->flags |= VIEWPORT_DRAWABLE; }},
        {"no viewport", [](DrawSceneFixture *f) { f->scene->viewport = nullptr; },
         [](DrawSceneFixture *f) { f->scene->viewport = f->viewport; }},
        {"not ready", [](DrawSceneFixture *f) { f->scene->flags &= ~1u; },
         [](DrawSceneFixture *f) { f->scene->flags |= 1u; }},
        {"no camera in the list", [](DrawSceneFixture *f) { f->scene->cameras.count = 0; },
         [](DrawSceneFixture *f) { f->scene->cameras.count = 1; }},
    };
    for (const Breaker &b : breakers) {
        b.apply(this);
        scene->queuedPolygonCount = 77;
        scene->visibleMeshCount = 5;
        EXPECT_EQ(DrawnPixels(), 0) << b.what;
        EXPECT_EQ(scene->queuedPolygonCount, 77) << b.what;
        EXPECT_EQ(scene->visibleMeshCount, 5) << b.what;
        b.undo(this);
    }
    EXPECT_GT(DrawnPixels(), 0);
}

TEST_F(DrawSceneFixture, MeshesWithChildrenAreQueuedThroughTheHierarchyButNotCounted) {
    ASSERT_NE(SampleCubeHierarchy(scene, -40.0f, 1), nullptr);
    ASSERT_NE(SampleBillboard(scene, 50.0f, 0.0f), nullptr);
    EXPECT_GT(DrawnPixels(), 0);
    EXPECT_EQ(scene->visibleMeshCount, 1);  // the billboard only
    EXPECT_GE(scene->queuedPolygonCount, 2 + 2 + 2);

    Mesh *hidden = SampleBillboard(scene, -50.0f, 40.0f);
    HideMesh(hidden);
    DrawnPixels();
    EXPECT_EQ(scene->visibleMeshCount, 1);
}

TEST_F(DrawSceneFixture, ABoxWhollyLeftOfTheScreenIsCulledAndOneCrossingNearIsKept) {
    Mesh *cube = SampleCubeHierarchy(scene, 0.0f, 0);
    SetMeshModelAngles(cube, 0.0f, 0.0f, 0.0f);
    SetMeshModelPosition(cube, -2000.0f, 0.0f, 0.0f);
    StartFrame();
    CalcModelViewMatrices(scene);
    EXPECT_EQ(cube->flags & MeshFlagCulled, MeshFlagCulled);
    EXPECT_EQ(DrawnPixels(), 0);
    EXPECT_EQ(scene->queuedPolygonCount, 0);

    // Just in front of the eye: corners nearer than near, others in view.
    SetMeshModelPosition(cube, camera->eye.x, camera->eye.y, camera->eye.z + 45.0f);
    StartFrame();
    CalcModelViewMatrices(scene);
    EXPECT_EQ(cube->flags & MeshFlagCrossesNearFar, MeshFlagCrossesNearFar);
    EXPECT_EQ(cube->flags & MeshFlagCulled, 0u);
    EXPECT_GT(DrawnPixels(), 0);  // clipped against the near plane, not lost
}

TEST_F(DrawSceneFixture, BillboardInModeOneFacesTheCameraAndKeepsItsPosition) {
    Mesh *billboard = SampleBillboard(scene, 5.0f, 0.0f);
    SetMeshModelAngles(billboard, 10.0f, 20.0f, 30.0f);
    StartFrame();
    CalcModelViewMatrices(scene);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(billboard->worldMatrix.m[r][c], r == c ? 1.0f : 0.0f);
            EXPECT_EQ(billboard->modelViewMatrix.m[r][c], r == c ? 1.0f : 0.0f);
        }
    }
    EXPECT_EQ(billboard->worldMatrix.m[0][3], 5.0f);
}

TEST_F(DrawSceneFixture, SkinnedMeshWithItsPoseSphereBehindTheCameraCrossesTheNearPlane) {
    Skeleton *skeleton = nullptr;
    Mesh *strip = SampleSkinnedStrip(scene, -60.0f, 0.0f, 30.0f, &skeleton);
    ASSERT_NE(strip, nullptr);
    StartFrame();
    CalcModelViewMatrices(scene);
    CalcSkeletonPose(strip);
    EXPECT_EQ(strip->flags & (MeshFlagCulled | MeshFlagCrossesNearFar), 0u);
    EXPECT_GT(skeleton->poseSphere->radius, 0.0f);

    strip->animationMatrix.m[2][3] = -400.0f;  // moved behind the eye
    StartFrame();
    CalcModelViewMatrices(scene);
    CalcSkeletonPose(strip);
    EXPECT_EQ(strip->flags & MeshFlagCrossesNearFar, MeshFlagCrossesNearFar);

    strip->animationMatrix.m[2][3] = 0.0f;
    strip->animationMatrix.m[0][3] = 3000.0f;  // far right of the screen
    EXPECT_EQ(DrawnPixels(), 0);
    EXPECT_EQ(strip->flags & MeshFlagCulled, MeshFlagCulled);
    EXPECT_EQ(scene->visibleMeshCount, 1);  // counted before its pose test
}

// A skeleton record filled in by hand, a chain of bones far longer than the engine builds and than a walk
// by recursion finds room for on a stack of one mebibyte. Every bone is posed a quarter turn about z from
// its parent and rests one unit further along x, so that each bone's skinning matrix is exact: the turn
// (k + 1) quarters for bone k, and the place the sum of its parents' x axes.
TEST_F(DrawSceneFixture, EveryBoneOfAChainLongerThanTheStackHasRoomForIsPosed) {
    constexpr int32_t kBones = 30000;
    Skeleton *skeleton = nullptr;
    Mesh *strip = SampleSkinnedStrip(scene, 0.0f, 0.0f, 0.0f, &skeleton);
    ASSERT_NE(strip, nullptr);
    Skeleton *chain = CreateSkeleton();
    ASSERT_NE(chain, nullptr);
    const size_t blockSize = (kBones - 1) * BoneSlotSize(1) + BoneSlotSize(0);
    chain->boneBlock = static_cast<Bone *>(AllocateMemory(static_cast<uint32_t>(blockSize)));
    chain->bones = static_cast<Bone **>(AllocateMemory(kBones * sizeof(Bone *)));
    chain->names = static_cast<BoneName *>(AllocateMemory(kBones * sizeof(BoneName)));
    ASSERT_TRUE(chain->boneBlock && chain->bones && chain->names);
    chain->boneCount = kBones;
    chain->blockSize = static_cast<int32_t>(blockSize);
    Matrix3x4 quarterTurn{};
    quarterTurn.m[0][1] = -1.0f;
    quarterTurn.m[1][0] = 1.0f;
    quarterTurn.m[2][2] = 1.0f;
    auto *slot = reinterpret_cast<unsigned char *>(chain->boneBlock);
    for (int32_t k = 0; k < kBones; ++k) {
        Bone *bone = reinterpret_cast<Bone *>(slot);
        chain->bones[k] = bone;
        bone->parent = k == 0 ? -1 : 0;  // no 8-bit index names a parent this far down; the pose reads none
        bone->childCount = k + 1 < kBones ? 1 : 0;
        bone->restPosition = {static_cast<float>(k), 0.0f, 0.0f};
        bone->restMatrix = IdentityMatrix();
        bone->poseMatrix = quarterTurn;
        for (auto &row : bone->skinningMatrix.m)
            for (float &value : row) value = 7.0f;  // what a bone left out would keep
        if (bone->childCount) reinterpret_cast<uint32_t *>(bone + 1)[0] = static_cast<uint32_t>(k + 1);
        slot += BoneSlotSize(bone->childCount);
    }

    strip->skeleton = chain;
    StartFrame();
    CalcModelViewMatrices(scene);
    strip->worldMatrix = IdentityMatrix();
    ASSERT_TRUE(RunOnStackOf(kSmallStackBytes, [&] { CalcSkeletonPose(strip); }));
    strip->skeleton = skeleton;

    // The reference: the turn and place of bone k from those of bone k - 1, in integers.
    int turn[3][3] = {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}};
    int place[3] = {0, 0, 0};
    for (int32_t k = 0; k < kBones; ++k) {
        const Matrix3x4 &got = chain->bones[k]->skinningMatrix;
        bool same = true;
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) same = same && got.m[r][c] == static_cast<float>(turn[r][c]);
            same = same && got.m[r][3] == static_cast<float>(place[r]);
        }
        if (!same) {
            ADD_FAILURE() << "bone " << k << " posed at (" << got.m[0][3] << ", " << got.m[1][3] << ", " << got.m[2][3]
                          << "), wanted (" << place[0] << ", " << place[1] << ", " << place[2] << ")";
            break;
        }
        for (int r = 0; r < 3; ++r) place[r] += turn[r][0];  // one unit along this bone's x axis
        int next[3][3];
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                next[r][c] = turn[r][0] * static_cast<int>(quarterTurn.m[0][c]) +
                             turn[r][1] * static_cast<int>(quarterTurn.m[1][c]) +
                             turn[r][2] * static_cast<int>(quarterTurn.m[2][c]);
        std::memcpy(turn, next, sizeof(turn));
    }
    DeleteSkeleton(chain);
}

TEST_F(DrawSceneFixture, ACameraBelowAMeshFollowsItAndMeshesBelowTheCameraAreNotQueued) {
    Mesh *cube = SampleCubeHierarchy(scene, 0.0f, 0);
    SetMeshModelAngles(cube, 0.0f, 0.0f, 0.0f);
    DrawnPixels();
    const int32_t alone = scene->queuedPolygonCount;
    const Vector3 eye = {0.0f, 0.0f, -100.0f};
    const Vector3 target = {0.0f, 0.0f, 0.0f};
    Camera *rider = CreateCamera(&eye, &target, 0.0f, 60.0f, 10.0f);
    ASSERT_NE(rider, nullptr);
    AssignCameraToScene(scene, rider);
    AttachChildToNode(&cube->node, &rider->node);
    Mesh *passenger = CubeCreate(10.0f, nullptr, 0xFFFFFF);
    ActivateMesh(passenger);
    AttachChildToNode(&rider->node, &passenger->node);
    cube->animationMatrix.m[1][3] = 25.0f;  // the parent moves up by 25
    StartFrame();
    CalcSceneWorldMatrices(scene);
    EXPECT_EQ(rider->eyeWorking.x, 0.0f);
    EXPECT_EQ(rider->eyeWorking.y, 25.0f);  // (eye - parent's model position) placed by the parent
    EXPECT_EQ(rider->eyeWorking.z, -100.0f);
    DrawnPixels();
    EXPECT_EQ(scene->queuedPolygonCount, alone);  // the cube's faces, not the passenger's
    DetachChildFromNode(&rider->node, &passenger->node);
    DeleteMesh(passenger);
}

TEST_F(DrawSceneFixture, SceneWithoutPolygonsDrawsNothing) {
    Mesh *empty = CreateMesh(3, 0, 0);
    ASSERT_EQ(empty, nullptr);  // a mesh needs polygons once it has vertices
    Mesh *none = CreateMesh(0, 0, 0);
    ASSERT_NE(none, nullptr);
    ActivateMesh(none);
    none->kind = MeshKindRigid;
    ASSERT_NE(AssignMeshToScene(scene, none, 0), nullptr);
    EXPECT_EQ(scene->totalPolygonCount, 0);
    EXPECT_EQ(DrawnPixels(), 0);
    EXPECT_EQ(scene->queuedPolygonCount, 0);
}

TEST_F(DrawSceneFixture, DepthBufferedFramesQueueTopLevelMeshesNearestFirst) {
    SetViewportDepthState(viewport, 1);
    Mesh *farther = SampleBillboard(scene, -30.0f, 0.0f);
    Mesh *nearer = SampleBillboard(scene, 30.0f, 0.0f);
    SetMeshModelPosition(farther, -30.0f, 0.0f, 100.0f);
    SetMeshModelPosition(nearer, 30.0f, 0.0f, -50.0f);
    EXPECT_GT(DrawnPixels(), 0);
    EXPECT_EQ(scene->nodeOrder[0], 1u);
    EXPECT_EQ(scene->nodeOrder[1], 0u);
    // The opaque part is filled from the end in processing order: the nearer mesh's triangles last.
    const RenderQueueEntry *queue = scene->queueStart;
    EXPECT_EQ(queue[scene->totalPolygonCount - 1].mesh, nearer);
    EXPECT_EQ(queue[0].mesh, farther);
    // A depth-sorted frame keeps the list order.
    SetViewportDepthState(viewport, 0);
    DrawnPixels();
    EXPECT_EQ(queue[0].mesh, farther);
    EXPECT_EQ(queue[2].mesh, nearer);
}

}  // namespace
