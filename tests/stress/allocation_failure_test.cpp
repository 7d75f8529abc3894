// Out of memory: the n-th allocation of an operation fails, for every n until the operation needs no
// more, during mesh building, validation, viewport creation and supersampling, picking and key
// insertion. What existed before is still whole and usable afterwards, and when everything is handed
// back every block the engine took is back too (the leak checker of the asan build sees the rest).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "common/guarded_target.h"
#include "common/test_allocator.h"
#include "keyframer/kf_records.h"
#include "kiro/engine.h"
#include "kiro/keyframer.h"
#include "kiro/picking.h"
#include "kiro/timer.h"

namespace {

class AllocationFailure : public ::testing::Test {
protected:
    void SetUp() override {
        TestAllocator::Install();
        TestAllocator::FailAt(0);
        live = TestAllocator::Live();
    }
    void TearDown() override {
        TestAllocator::FailAt(0);
        EXPECT_EQ(TestAllocator::SpoiltGuards(), 0);
        EXPECT_EQ(TestAllocator::Live(), live) << "blocks not handed back";
    }
    // For n = 1, 2, ...: prepare runs with memory to spare, then op with its n-th allocation failing,
    // then check(n, failed); until op makes all its allocations without reaching the failing one.
    // Returns how many runs had an allocation fail.
    static int ForEveryAllocation(const std::function<void()> &prepare, const std::function<void()> &op,
                                  const std::function<void(int, bool)> &check) {
        int failedRuns = 0;
        for (int n = 1; n < 10000; ++n) {
            prepare();
            const uint64_t failedBefore = TestAllocator::Failed();
            TestAllocator::FailAt(static_cast<uint64_t>(n));
            op();
            TestAllocator::FailAt(0);
            const bool reached = TestAllocator::Failed() != failedBefore;
            check(n, reached);
            if (!reached) break;
            ++failedRuns;
        }
        return failedRuns;
    }
    size_t live = 0;
};

// A small mesh built vertex by vertex and polygon by polygon, not yet validated.
Mesh *BuildQuadMesh(float offset) {
    Mesh *mesh = CreateMesh(0, 0, 0x808080);
    if (mesh == nullptr) return nullptr;
    const float xy[4][2] = {{-10, -10}, {10, -10}, {10, 10}, {-10, 10}};
    for (const auto &p : xy) {
        if (!AddMeshVertex(mesh, p[0] + offset, p[1], 0.0f)) return mesh;
    }
    // Both windings, so that a ray meets the front of one of them from either side.
    AddMeshTriPolygon(mesh, 0, 1, 2, 0x808080, 0);
    AddMeshTriPolygon(mesh, 0, 2, 3, 0x808080, 0);
    AddMeshTriPolygon(mesh, 0, 2, 1, 0x808080, 0);
    AddMeshTriPolygon(mesh, 0, 3, 2, 0x808080, 0);
    return mesh;
}

// A scene drawn once into a target: one validated, pickable mesh seen by a camera.
struct DrawnScene {
    GuardedTarget target{64, 48, 2, 0, 0};
    Viewport *viewport = nullptr;
    Scene *scene = nullptr;
    Camera *camera = nullptr;
    Mesh *mesh = nullptr;
    std::vector<uint32_t> frame;  // the first frame, drawn with memory to spare

    DrawnScene() {
        InitEngine3D();
        viewport = CreateViewport(&target.texture, 64, 48, 1, 0);
        viewport->flags |= VIEWPORT_DRAWABLE;
        scene = CreateScene();
        SetSceneViewport(scene, viewport);
        const Vector3 eye = {0, 0, -200}, at = {0, 0, 0};
        camera = CreateCamera(&eye, &at, 0.0f, 60.0f, 10.0f);
        AssignCameraToScene(scene, camera);
        SetActiveSceneCamera(scene, camera);
        mesh = ValidateMesh(BuildQuadMesh(0.0f));
        SetMeshCullMode(mesh, MeshCullBoth);
        SetMeshPickable(mesh, 1);
        AssignMeshToScene(scene, mesh, 0);
        AdjustCameraFocale(viewport, camera);
        ClearViewportAABuffer(viewport);
        DrawScene(scene);
        frame = target.Picture();
    }
    ~DrawnScene() {
        DeleteWholeScene(scene);
        DeleteViewport(viewport);
        ReleaseEngine3D();
    }
    Rayon CentreRay() {
        Rayon ray;
        const float screen[2] = {32.0f, 24.0f};
        CreateRayonFromMouse(&ray, screen, viewport, camera);
        return ray;
    }
    // The scene still draws its mesh and picks it at the centre.
    void ExpectWhole(int n) {
        ClearViewportAABuffer(viewport);
        ClearViewportDepthBuffer(viewport, 0);
        DrawScene(scene);
        EXPECT_EQ(GetSceneNumberOfMeshes(scene), 1) << n;
        EXPECT_EQ(target.Picture(), frame) << n << ": the frame changed";
        Rayon ray = CentreRay();
        EXPECT_EQ(PickSceneMesh(scene, &ray), mesh) << n;
        EXPECT_EQ(target.SpoiltGuards(), 0) << n;
    }
};

TEST_F(AllocationFailure, MeshBuildingAndPrimitives) {
    DrawnScene drawn;
    ASSERT_NE(std::count(drawn.frame.begin(), drawn.frame.end(), 0x808080u), 0) << "the mesh is drawn";
    struct Builder {
        const char *name;
        std::function<Mesh *()> build;
    };
    const Vector3 one = {1, 1, 1};
    const Builder builders[] = {
        {"by hand",
         [] {
             Mesh *m = BuildQuadMesh(5.0f);
             if (m == nullptr) return m;
             Mesh *valid = ValidateMesh(m);  // a mesh half-built for want of memory is refused here
             if (valid == nullptr) DeleteMesh(m);
             return valid;
         }},
        {"packed",
         [] {
             Mesh *m = CreateMesh(3, 1, 0xFF0000);
             if (m == nullptr) return m;
             SetMeshVertex(m, 0, 0, 0, 0);
             SetMeshVertex(m, 1, 10, 0, 0);
             SetMeshVertex(m, 2, 0, 10, 0);
             SetMeshTriPolygon(m, 0, 0, 1, 2, 0xFF0000, 0);
             Mesh *valid = ValidateMesh(m);
             if (valid == nullptr) DeleteMesh(m);
             return valid;
         }},
        {"sphere", [&] { return SphereCreate(20, &one, 4, 6, 0xFF); }},
        {"torus", [&] { return TorusCreate(20, 5, &one, 4, 5, 0xFF); }},
        {"geosphere", [&] { return GeoSphereCreate(20, &one, 2, 0xFF, 0); }},
        {"cylinder", [&] { return CylinderCreate(10, 5, 20, &one, 6, 0xFF); }},
    };
    for (const Builder &b : builders) {
        Mesh *made = nullptr;
        const int runs = ForEveryAllocation([] {}, [&] { made = b.build(); },
                                            [&](int n, bool failed) {
                                                if (!failed) {
                                                    EXPECT_NE(made, nullptr) << b.name;
                                                }
                                                if (made != nullptr) {
                                                    EXPECT_GT(made->vertexCount, 0) << b.name << " " << n;
                                                    EXPECT_NE(made->sphere, nullptr) << b.name << " " << n;
                                                    EXPECT_NE(made->box, nullptr) << b.name << " " << n;
                                                    DeleteMesh(made);
                                                    made = nullptr;
                                                }
                                                drawn.ExpectWhole(n);
                                            });
        EXPECT_GT(runs, 0) << b.name;
    }
}

TEST_F(AllocationFailure, ValidationLeavesTheMeshUsable) {
    DrawnScene drawn;
    Mesh *mesh = nullptr;
    Mesh *valid = nullptr;
    const int runs = ForEveryAllocation([&] { mesh = BuildQuadMesh(3.0f); }, [&] { valid = ValidateMesh(mesh); },
                                        [&](int n, bool) {
                                            if (valid == nullptr) {
                                                // Refused for want of memory: the mesh is as it was and validates later.
                                                ASSERT_EQ(mesh->vertexCount, 4) << n;
                                                EXPECT_EQ(mesh->vertices[1].modelPosition.x, 13.0f) << n;
                                                valid = ValidateMesh(mesh);
                                                ASSERT_NE(valid, nullptr) << n;
                                            }
                                            EXPECT_EQ(valid->polygonCount, 4) << n;
                                            EXPECT_NE(valid->sphere, nullptr) << n;
                                            DeleteMesh(valid);
                                            drawn.ExpectWhole(n);
                                        });
    EXPECT_GT(runs, 0);
}

TEST_F(AllocationFailure, ViewportsAndTheirBuffers) {
    GuardedTarget target(40, 30, 2, 0, 0);
    Viewport *viewport = nullptr;
    // Creation with a depth buffer and supersampling: null, or a viewport that works.
    for (const int32_t mode : {0, 1, 2}) {
        const int runs = ForEveryAllocation([] {}, [&] { viewport = CreateViewport(&target.texture, 40, 30, 1, mode); },
                                            [&](int n, bool failed) {
                                                if (viewport == nullptr) {
                                                    EXPECT_TRUE(failed) << n;
                                                    return;
                                                }
                                                ClearViewportAABuffer(viewport);
                                                if (viewport->depthBuffer) ClearViewportDepthBuffer(viewport, 0);
                                                if (viewport->flags & VIEWPORT_SUPERSAMPLED)
                                                    DownSampleAAViewport(viewport);
                                                EXPECT_EQ(target.SpoiltGuards(), 0) << n;
                                                DeleteViewport(viewport);
                                            });
        EXPECT_GT(runs, 0) << mode;
    }
    // Switching an existing viewport's supersampling and depth buffer.
    ForEveryAllocation([&] { viewport = CreateViewport(&target.texture, 40, 30, 1, 0); },
                       [&] {
                           SetViewportSuperSampleState(viewport, 2);
                           SetViewportSuperSampleState(viewport, 0);
                           SetViewportDepthState(viewport, 0);
                           SetViewportDepthState(viewport, 1);
                       },
                       [&](int n, bool) {
                           EXPECT_EQ(viewport->flags & VIEWPORT_SUPERSAMPLED, 0u) << n;
                           EXPECT_EQ(viewport->frameBuffer, target.texture.pixels) << n;
                           EXPECT_EQ(viewport->width, 40.0f) << n;
                           ClearViewportAABuffer(viewport);
                           if (viewport->depthBuffer) ClearViewportDepthBuffer(viewport, 0);
                           EXPECT_EQ(target.SpoiltGuards(), 0) << n;
                           DeleteViewport(viewport);
                       });
}

TEST_F(AllocationFailure, PickingWithoutItsBuffers) {
    PickHit *hit = nullptr;
    Mesh *picked = nullptr;
    DrawnScene *drawn = nullptr;
    const int runs =
        ForEveryAllocation([&] { drawn = new DrawnScene; },  // a fresh engine: the first pick makes its buffers
                           [&] {
                               Rayon ray = drawn->CentreRay();
                               picked = PickSceneMesh(drawn->scene, &ray);
                               hit = PickSceneMeshPolygon(drawn->scene, &ray);
                           },
                           [&](int n, bool failed) {
                               if (!failed) {
                                   EXPECT_EQ(picked, drawn->mesh);
                                   EXPECT_NE(hit, nullptr);
                               }
                               if (hit != nullptr) {
                                   EXPECT_EQ(hit->mesh, drawn->mesh) << n;
                               }
                               drawn->ExpectWhole(n);  // and a pick with memory to spare finds the mesh
                               delete drawn;
                           });
    EXPECT_GT(runs, 0);
}

TEST_F(AllocationFailure, SceneMembersAreListedOrRefused) {
    InitEngine3D();
    Scene *scene = CreateScene();
    const Vector3 eye = {0, 0, -10}, at = {0, 0, 0};
    const float color[4] = {1, 1, 1, 1};
    Camera *camera = CreateCamera(&eye, &at, 0.0f, 60.0f, 10.0f);
    Light *light = CreateOmniLight(&eye, color, 1.0f, 0.0f, 100.0f, 0);
    Material *material = CreateMaterial(nullptr);
    Skeleton *skeleton = CreateSkeleton();
    struct Member {
        const char *name;
        std::function<int32_t()> assign;
        std::function<int32_t()> count;
    };
    const Member members[] = {
        {"camera", [&] { return AssignCameraToScene(scene, camera); }, [&] { return GetSceneNumberOfCameras(scene); }},
        {"light", [&] { return AssignLightToScene(scene, light, 0); }, [&] { return GetSceneNumberOfLights(scene); }},
        {"material", [&] { return AssignMaterialToScene(scene, material); },
         [&] { return GetSceneNumberOfMaterials(scene); }},
        {"skeleton", [&] { return AssignSkeletonToScene(scene, skeleton); }, [&] { return scene->skeletons.count; }},
    };
    for (const Member &m : members) {
        TestAllocator::FailAt(1);  // the scene's list cannot grow
        EXPECT_EQ(m.assign(), 0) << m.name << ": refused, not reported as listed";
        TestAllocator::FailAt(0);
        EXPECT_EQ(m.count(), 0) << m.name;
        EXPECT_EQ(m.assign(), 1) << m.name;
        EXPECT_EQ(m.count(), 1) << m.name;
    }
    // Everything listed goes with the scene.
    DeleteWholeScene(scene);

    // A skeleton that the registry cannot take is not handed out: ReleaseEngine3D would miss it.
    Skeleton *made = nullptr;
    const int runs = ForEveryAllocation([] {}, [&] { made = CreateSkeleton(); },
                                        [&](int n, bool failed) {
                                            if (!failed) {
                                                EXPECT_NE(made, nullptr) << n;
                                            }
                                        });
    EXPECT_GT(runs, 0);
    ReleaseEngine3D();  // deletes every skeleton of the registry
}

// A mesh is made only with its place in the registry of meshes with light tables, through which a
// light being deleted leaves every table: one made without it would keep the freed light. Meshes are
// made one after another, so that the registry's growth falls on each allocation of some mesh.
TEST_F(AllocationFailure, EveryMeshMadeLetsGoOfADeletedLight) {
    InitEngine3D();
    const Vector3 lamp = {0, 50, -50};
    const float white[4] = {1, 1, 1, 0};
    std::vector<Mesh *> kept;
    int grown = 0;
    for (int i = 0; i < 40; ++i) {
        Mesh *made = nullptr;
        grown += ForEveryAllocation([] {}, [&] { made = CreateMesh(3, 1, 0x808080); },
                                    [&](int n, bool failed) {
                                        if (made == nullptr) {
                                            EXPECT_TRUE(failed) << "mesh " << i << ", allocation " << n;
                                            return;
                                        }
                                        Light *light = CreateOmniLight(&lamp, white, 1.0f, 0.0f, 0.0f, 0);
                                        ASSERT_NE(light, nullptr);
                                        AssignLightToMesh(light, made);
                                        ASSERT_NE(GetMeshLightList(made), nullptr);
                                        DeleteLight(light);
                                        EXPECT_EQ(GetMeshLightList(made), nullptr)
                                            << "mesh " << i << " keeps a deleted light, allocation " << n;
                                        if (failed) DeleteMesh(made);
                                        else kept.push_back(made);
                                    });
    }
    EXPECT_GT(grown, 40) << "no mesh met a registry that had to grow";
    for (Mesh *mesh : kept) DeleteMesh(mesh);
    ReleaseEngine3D();  // the sorter's scratch buffer, which the meshes' render buffers grew
}

TEST_F(AllocationFailure, AMeshWhoseCornerNormalsWereNotHadStillDraws) {
    DrawnScene drawn;
    const float white[4] = {1, 1, 1, 1};
    const Vector3 at = {0, 0, -100};
    Light *light = CreateOmniLight(&at, white, 1.0f, 0.0f, 1000.0f, 0);
    SetLightStatus(light, 1, 0, 1, 0);
    ASSERT_EQ(AssignLightToScene(drawn.scene, light, 1), 1);
    Texture *texture = CreateCheckerTexture(8, 8, 2, 0xFFFFFF, 0);
    ASSERT_NE(texture, nullptr);
    SetMaterialTexture(GetMeshDefaultMaterial(drawn.mesh), 2, texture, 0);
    TestAllocator::FailAt(1);
    CalcMeshVerticesNormal(drawn.mesh);  // recomputed without memory: the mesh has none now
    TestAllocator::FailAt(0);
    ASSERT_EQ(drawn.mesh->cornerNormals, nullptr);
    for (const uint32_t render : {0x700000u, 0x2700000u}) {  // solid, environment-mapped
        SetMeshRenderMode(drawn.mesh, render);
        SetMeshShadeMode(drawn.mesh, MeshShadeGouraud);
        ClearViewportAABuffer(drawn.viewport);
        ClearViewportDepthBuffer(drawn.viewport, 0);
        DrawScene(drawn.scene);  // lit by the face normals
        const std::vector<uint32_t> frame = drawn.target.Picture();
        EXPECT_NE(std::count(frame.begin(), frame.end(), 0x80000000u), static_cast<long>(frame.size())) << render;
        EXPECT_EQ(drawn.target.SpoiltGuards(), 0);
    }
    SetMaterialTexture(GetMeshDefaultMaterial(drawn.mesh), 2, nullptr, 0);
    FreeMemory(texture->pixels);
    FreeMemory(texture);
}

// Linking a mesh below a drawn mesh and unlinking it again, then drawing, with one allocation failing
// anywhere on the way: a scene that says it is ready has the buffers the scene pass writes into, and
// once the child is gone and the mesh re-assigned with memory to spare the frame is as before.
TEST_F(AllocationFailure, LinkingBelowADrawnMeshLeavesNoReadySceneWithoutBuffers) {
    DrawnScene drawn;
    Mesh *child = nullptr;
    auto expectBuffersIfReady = [&](int n, const char *when) {
        const Scene *scene = drawn.scene;
        if ((scene->flags & SceneFlagReady) == 0) return;
        EXPECT_TRUE(scene->totalPolygonCount == 0 || scene->polygonBuffer != nullptr) << n << " " << when;
        EXPECT_TRUE(scene->nodeDepthKeys != nullptr && scene->nodeOrder != nullptr) << n << " " << when;
    };
    const int runs = ForEveryAllocation(
        [&] { child = ValidateMesh(BuildQuadMesh(5000.0f)); },  // far to the side: never in the frame
        [&] {
            AttachChildToNode(&drawn.mesh->node, &child->node);
            DrawScene(drawn.scene);
            DetachChildFromNode(&drawn.mesh->node, &child->node);
            DrawScene(drawn.scene);
        },
        [&](int n, bool) {
            expectBuffersIfReady(n, "after the calls");
            if (child->node.parent != nullptr) DetachChildFromNode(child->node.parent, &child->node);
            DeleteMesh(child);
            RemoveMeshFromScene(drawn.scene, drawn.mesh, 0);
            ASSERT_EQ(AssignMeshToScene(drawn.scene, drawn.mesh, 0), drawn.mesh) << n;
            drawn.ExpectWhole(n);
        });
    EXPECT_GT(runs, 4);
}

// A scene whose queue could not be laid out for a mesh more is not ready and has no queue: a client's
// own calls of the queue routines, with counts up to its polygon count, draw nothing of it.
TEST_F(AllocationFailure, TheQueueRoutinesDrawNothingOfASceneWithoutItsQueue) {
    DrawnScene drawn;
    Mesh *second = nullptr;
    const int runs = ForEveryAllocation(
        [&] { second = ValidateMesh(BuildQuadMesh(30.0f)); }, [&] { AssignMeshToScene(drawn.scene, second, 0); },
        [&](int n, bool) {
            Scene *scene = drawn.scene;
            ClearViewportAABuffer(drawn.viewport);
            const std::vector<uint32_t> cleared = drawn.target.Picture();
            const int32_t capacity = scene->totalPolygonCount;
            RenderSceneDepthBuffered(scene, capacity, capacity);
            scene->queuedPolygonCount = capacity;  // a count of the client's own
            RenderSceneDepthSorted(scene);
            if (scene->queueStart == nullptr) {
                EXPECT_EQ(drawn.target.Picture(), cleared) << n << ": drawn from a queue that is not there";
            }
            EXPECT_EQ(drawn.target.SpoiltGuards(), 0) << n;
            RemoveMeshFromScene(scene, second, 0);
            DeleteMesh(second);
            drawn.ExpectWhole(n);
        });
    EXPECT_GT(runs, 0);
}

float g_clock = 0.0f;
float ReadClock() { return g_clock; }
int32_t BindValue(void **target, KfSequence *, int32_t, void *context) {
    *target = context;
    return 1;
}

TEST_F(AllocationFailure, KeyInsertionKeepsTheKeysThere) {
    TimerSetCustom(ReadClock);
    ASSERT_EQ(KfInit(), 1);
    KfRefreshSet(0.0f);
    float value = 0.0f;
    KfSequence *sequence = KfSequenceCreate();
    const int32_t k = KfCreateKey(sequence, KfFormatFloat, BindValue);
    ASSERT_NE(k, 0);
    // Keys at 0 s, 0.1 s, ...: each run adds one more, 20 times as many as the channel's first block.
    int32_t keys = 0;
    for (int i = 0; i < 40; ++i) {
        const float v = static_cast<float>(i);
        ASSERT_EQ(KfAddKey(sequence, k, &v, 0.1f * static_cast<float>(i), 0), 1);
        ++keys;
    }
    int runs = 0;
    for (int round = 0; round < 40; ++round) {
        int32_t added = 0;
        runs += ForEveryAllocation([] {},
                                   [&] {
                                       const float v = static_cast<float>(keys);
                                       added = KfAddKey(sequence, k, &v, 0.1f * static_cast<float>(keys), 0);
                                       const int32_t created = KfCreateKey(sequence, KfFormatVector3, BindValue);
                                       (void)created;
                                   },
                                   [&](int n, bool) {
                                       if (added) ++keys;
                                       const KfKeyChannel &channel = sequence->channels[k - 1];
                                       ASSERT_EQ(channel.keyCount, keys) << n;
                                       for (int32_t i = 0; i < keys; ++i) {
                                           ASSERT_EQ(channel.keys[i].values.f[0], static_cast<float>(i))
                                               << n << " key " << i;
                                       }
                                   });
    }
    EXPECT_GT(runs, 0);
    // The sequence still plays its keys.
    KfSequence *played = KfSequencePlay(sequence, &value, 1);
    ASSERT_NE(played, nullptr);
    g_clock = 1.0f;
    KfFlush(2);
    EXPECT_FLOAT_EQ(value, 10.0f);
    KfRelease();
    TimerSetCustom(nullptr);
}

// A sequence moved from one group to another whose listing cannot be had stays in its first group,
// listed by it: freeing that group frees the sequence too, and nothing plays on from the freed group.
TEST_F(AllocationFailure, ASequenceMovedBetweenGroupsStaysListedByTheGroupItNames) {
    TimerSetCustom(ReadClock);
    ASSERT_EQ(KfInit(), 1);
    KfRefreshSet(0.0f);
    KfGroup *first = nullptr, *second = nullptr;
    KfSequence *sequence = nullptr, *moved = nullptr;
    const int runs = ForEveryAllocation(
        [&] {
            first = KfGroupCreate();
            second = KfGroupCreate();
            sequence = KfSequenceCreate();
            ASSERT_EQ(KfGroupAssignSequence(first, sequence, KfAssignItself), sequence);
        },
        [&] { moved = KfGroupAssignSequence(second, sequence, KfAssignItself); },
        [&](int n, bool) {
            EXPECT_TRUE(moved == nullptr || moved == sequence) << n;
            KfGroupPlay(first);
            KfGroupPlay(second);
            KfGroupFree(first);
            g_clock += 0.5f;
            KfFlush(2);  // the sequence went with the first group, or plays in the second
            EXPECT_EQ(KfCheckSequence(sequence) != nullptr, moved != nullptr) << n;
            KfGroupFree(second);
        });
    EXPECT_GT(runs, 0);
    KfRelease();
    TimerSetCustom(nullptr);
}

}  // namespace
