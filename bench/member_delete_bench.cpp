// One member that n scenes list, taken out of them all: each member's delete, a mesh removed from
// every scene of the list (a null scene), and a listed mesh linked below another mesh. Every scene also
// lists a small mesh and a camera of its own. The counters give the time of the one call and its time
// per scene: a call that costs time in proportion to the scenes shows the same time per scene at every
// n, one that walks every scene again for each scene it leaves shows a time per scene that grows with n.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "kiro/engine.h"
#include "many_scenes.h"

namespace {

using Clock = std::chrono::steady_clock;

using Scenes = ManyScenes;

Mesh *FindRoot(Mesh *mesh) {
    while (mesh->node.parent != nullptr) mesh = reinterpret_cast<Mesh *>(mesh->node.parent);
    return mesh;
}

Mesh *MakeCube() {
    Mesh *cube = CubeCreate(10.0f, nullptr, 0x808080);
    ActivateMesh(cube);
    return cube;
}

// Each case makes its member, lists it in every scene, and times the one call that takes it out.
struct Case {
    void (*list)(const Scenes &scenes, void **member);
    void (*take)(void *member);             // timed
    void (*after)(void *member) = nullptr;  // what is left to hand back, untimed
};

template <typename Assign>
void ListInEvery(const Scenes &made, Assign assign) {
    for (Scene *scene : made.scenes) assign(scene);
}

const Case kCases[] = {
    // DeleteMesh of a cube every scene lists.
    {[](const Scenes &made, void **member) {
         Mesh *cube = MakeCube();
         ListInEvery(made, [cube](Scene *scene) { AssignMeshToScene(scene, cube, 0); });
         *member = cube;
     },
     [](void *member) { DeleteMesh(static_cast<Mesh *>(member)); }},
    // DeleteMesh of a mesh below the cube every scene lists: it leaves the hierarchy, then every scene.
    {[](const Scenes &made, void **member) {
         Mesh *cube = MakeCube(), *child = MakeCube();
         AttachChildToNode(&cube->node, &child->node);
         ListInEvery(made, [cube](Scene *scene) { AssignMeshToScene(scene, cube, 0); });
         *member = child;
     },
     [](void *member) { DeleteMesh(static_cast<Mesh *>(member)); }},
    // RemoveMeshFromScene with a null scene: every scene of the list.
    {[](const Scenes &made, void **member) {
         Mesh *cube = MakeCube();
         ListInEvery(made, [cube](Scene *scene) { AssignMeshToScene(scene, cube, 0); });
         *member = cube;
     },
     [](void *member) { RemoveMeshFromScene(nullptr, static_cast<Mesh *>(member), 1); },
     [](void *member) { DeleteMesh(static_cast<Mesh *>(member)); }},
    // A cube every scene lists, linked below a mesh no scene lists: it leaves them all.
    {[](const Scenes &made, void **member) {
         Mesh *cube = MakeCube();
         ListInEvery(made, [cube](Scene *scene) { AssignMeshToScene(scene, cube, 0); });
         *member = cube;
     },
     [](void *member) {
         Mesh *cube = static_cast<Mesh *>(member);
         Mesh *parent = MakeCube();
         AttachChildToNode(&parent->node, &cube->node);
     },
     [](void *member) { DeleteMesh(FindRoot(static_cast<Mesh *>(member))); }},
    // DeleteCamera of a camera every scene lists.
    {[](const Scenes &made, void **member) {
         const Vector3 eye = {0.0f, 0.0f, -50.0f}, origin = {0.0f, 0.0f, 0.0f};
         Camera *camera = CreateCamera(&eye, &origin, 0.0f, 60.0f, 10.0f);
         ListInEvery(made, [camera](Scene *scene) { AssignCameraToScene(scene, camera); });
         *member = camera;
     },
     [](void *member) { DeleteCamera(static_cast<Camera *>(member)); }},
    // DeleteLight of a light every scene lists and binds to its meshes.
    {[](const Scenes &made, void **member) {
         const Vector3 lamp = {0.0f, 50.0f, -50.0f};
         const float white[4] = {1.0f, 1.0f, 1.0f, 0.0f};
         Light *light = CreateOmniLight(&lamp, white, 1.0f, 0.0f, 0.0f, 0);
         ListInEvery(made, [light](Scene *scene) { AssignLightToScene(scene, light, SceneBindLights); });
         *member = light;
     },
     [](void *member) { DeleteLight(static_cast<Light *>(member)); }},
    // DeleteMaterial of a material every scene lists.
    {[](const Scenes &made, void **member) {
         Material *material = CreateMaterial(nullptr);
         ListInEvery(made, [material](Scene *scene) { AssignMaterialToScene(scene, material); });
         *member = material;
     },
     [](void *member) { DeleteMaterial(static_cast<Material *>(member)); }},
    // DeleteSkeleton of a skeleton every scene lists.
    {[](const Scenes &made, void **member) {
         Skeleton *skeleton = CreateSkeleton();
         Bone *bone = CreateBone();
         SetBoneRoot(bone);
         AttachBoneToSkeleton(skeleton, nullptr, bone, "root");
         ListInEvery(made, [skeleton](Scene *scene) { AssignSkeletonToScene(scene, skeleton); });
         *member = skeleton;
     },
     [](void *member) { DeleteSkeleton(static_cast<Skeleton *>(member)); }},
};
const char *const kCaseNames[] = {"DeleteMesh",   "DeleteMesh_child", "RemoveMeshFromScene_null", "AttachChildToNode",
                                  "DeleteCamera", "DeleteLight",      "DeleteMaterial",           "DeleteSkeleton"};

void BM_TakeMemberOutOfScenes(benchmark::State &state) {
    const Case &c = kCases[state.range(0)];
    const auto count = static_cast<int32_t>(state.range(1));
    InitEngine3D();
    const Scenes made = MakeScenes(count);
    double seconds = 0.0;
    for (auto _ : state) {
        void *member = nullptr;
        c.list(made, &member);
        const Clock::time_point start = Clock::now();
        c.take(member);
        seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        if (c.after != nullptr) c.after(member);
    }
    state.SetLabel(kCaseNames[state.range(0)]);
    state.counters["scenes"] = static_cast<double>(count);
    state.counters["ns_per_scene"] = seconds * 1e9 / static_cast<double>(count);
    for (Scene *scene : made.scenes) DeleteWholeScene(scene);
    ReleaseEngine3D();
}

void Sizes(benchmark::internal::Benchmark *b) {
    for (int64_t c = 0; c < static_cast<int64_t>(std::size(kCases)); ++c) {
        for (int64_t n : {2500, 10000, 20000}) b->Args({c, n});
    }
    b->ArgNames({"case", "scenes"})->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_TakeMemberOutOfScenes)->Apply(Sizes);

}  // namespace
