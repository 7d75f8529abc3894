// Work that a client repeats n times, timed at n and at 4n: members that scenes of their own list,
// deleted one by one; keyframer groups freed oldest first; many cubes linked below one cube. A call
// whose cost is constant, or grows with what it touches alone, takes four times as long at 4n; one that
// walks everything made so far takes sixteen times as long.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "kiro/engine.h"

namespace {

using ScaleClock = std::chrono::steady_clock;

double ScaleSecondsSince(ScaleClock::time_point start) {
    return std::chrono::duration<double>(ScaleClock::now() - start).count();
}

Mesh *ScaleActiveCube() {
    Mesh *cube = CubeCreate(10.0f, nullptr, 0x808080);
    if (cube != nullptr) ActivateMesh(cube);
    return cube;
}

// n scenes, each listing a cube of its own; every cube deleted, in the order they were made.
double ScaleDeleteOwnCubes(int32_t n) {
    std::vector<Scene *> scenes;
    std::vector<Mesh *> cubes;
    for (int32_t i = 0; i < n; ++i) {
        Scene *scene = CreateScene();
        Mesh *cube = ScaleActiveCube();
        AssignMeshToScene(scene, cube, 0);
        scenes.push_back(scene);
        cubes.push_back(cube);
    }
    const ScaleClock::time_point start = ScaleClock::now();
    for (Mesh *cube : cubes) DeleteMesh(cube);
    const double seconds = ScaleSecondsSince(start);
    for (Scene *scene : scenes) DeleteScene(scene);
    return seconds;
}

// n scenes, each listing a camera of its own; every camera deleted.
double ScaleDeleteOwnCameras(int32_t n) {
    const Vector3 eye = {0.0f, 0.0f, -100.0f}, origin = {0.0f, 0.0f, 0.0f};
    std::vector<Scene *> scenes;
    std::vector<Camera *> cameras;
    for (int32_t i = 0; i < n; ++i) {
        Scene *scene = CreateScene();
        Camera *camera = CreateCamera(&eye, &origin, 0.0f, 60.0f, 10.0f);
        AssignCameraToScene(scene, camera);
        SetActiveSceneCamera(scene, camera);
        scenes.push_back(scene);
        cameras.push_back(camera);
    }
    const ScaleClock::time_point start = ScaleClock::now();
    for (Camera *camera : cameras) DeleteCamera(camera);
    const double seconds = ScaleSecondsSince(start);
    for (Scene *scene : scenes) DeleteScene(scene);
    return seconds;
}

// n groups created, then freed oldest first; both timed.
double ScaleCreateAndFreeGroups(int32_t n) {
    KfInit();
    std::vector<KfGroup *> groups;
    const ScaleClock::time_point start = ScaleClock::now();
    for (int32_t i = 0; i < n; ++i) groups.push_back(KfGroupCreate());
    for (KfGroup *group : groups) KfGroupFree(group);
    const double seconds = ScaleSecondsSince(start);
    KfRelease();
    return seconds;
}

// n cubes linked below one cube that no scene lists.
double ScaleAttachBelowOne(int32_t n) {
    Mesh *parent = ScaleActiveCube();
    std::vector<Mesh *> children;
    for (int32_t i = 0; i < n; ++i) children.push_back(ScaleActiveCube());
    const ScaleClock::time_point start = ScaleClock::now();
    for (Mesh *child : children) AttachChildToNode(&parent->node, &child->node);
    const double seconds = ScaleSecondsSince(start);
    DeleteMesh(parent);
    return seconds;
}

struct ScaleRow {
    const char *name;
    double (*run)(int32_t n);
    int32_t n;  // the smaller size; each row runs at n and 4n
};

const ScaleRow kScaleRows[] = {
    {"own_cubes_deleted", ScaleDeleteOwnCubes, 2500},
    {"own_cameras_deleted", ScaleDeleteOwnCameras, 5000},
    {"groups_created_and_freed", ScaleCreateAndFreeGroups, 5000},
    {"cubes_attached_below_one", ScaleAttachBelowOne, 2500},
};

void BM_ScaleCost(benchmark::State &state) {
    const ScaleRow &row = kScaleRows[state.range(0)];
    const auto n = static_cast<int32_t>(row.n * state.range(1));
    InitEngine3D();
    double seconds = 0.0;
    for (auto _ : state) {
        seconds = row.run(n);
        state.SetIterationTime(seconds);
    }
    ReleaseEngine3D();
    state.SetLabel(row.name);
    state.counters["n"] = static_cast<double>(n);
    state.counters["us_per_item"] = seconds * 1e6 / static_cast<double>(n);
}

void ScaleSizes(benchmark::internal::Benchmark *b) {
    for (int64_t r = 0; r < static_cast<int64_t>(std::size(kScaleRows)); ++r) {
        for (int64_t times : {1, 4}) b->Args({r, times});
    }
    b->ArgNames({"row", "times"})->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_ScaleCost)->Apply(ScaleSizes);

}  // namespace
