// Building a scene of many meshes: n small meshes assigned to one scene, dummy cubes assigned one by
// one as the exporter's preview builds them, and meshes linked into chains of ten after assignment.
// Only the engine calls named in each case are timed; the counters give the time per mesh, so that a
// cost growing with the square of the scene shows as a per-mesh time that grows with n.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "kiro/engine.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// An active mesh of four triangles (a fan over six vertices), placed apart from the others.
Mesh *MakeSmallMesh(int32_t index) {
    constexpr int32_t kPolygons = 4;
    Mesh *mesh = CreateMesh(kPolygons + 2, kPolygons, 0x8080C0);
    if (mesh == nullptr) return nullptr;
    const float x = static_cast<float>(index % 100) * 10.0f;
    const float z = static_cast<float>(index / 100) * 10.0f;
    for (int32_t v = 0; v < kPolygons + 2; ++v) {
        SetMeshVertex(mesh, v, x + static_cast<float>(v), static_cast<float>(v % 2), z);
    }
    for (int32_t p = 0; p < kPolygons; ++p) SetMeshTriPolygon(mesh, p, 0, p + 1, p + 2, 0, 0);
    ActivateMesh(mesh);
    return mesh;
}

// A dummy's preview cube as the exporter makes it: not drawn, locked, placed, activated.
Mesh *MakeDummyCube(int32_t index) {
    const Vector3 unit = {1.0f, 1.0f, 1.0f};
    Mesh *cube = CubeCreate(4.0f, &unit, 0x00FF00);
    if (cube == nullptr) return nullptr;
    cube->flags |= MeshFlagSkipped | MeshFlagLocked;
    SetMeshModelPosition(cube, static_cast<float>(index % 100) * 10.0f, 0.0f, static_cast<float>(index / 100) * 10.0f);
    ActivateMesh(cube);
    return cube;
}

void Report(benchmark::State &state, int64_t meshes, double assign, double remove) {
    state.counters["meshes"] = static_cast<double>(meshes);
    state.counters["assign_ms"] = assign * 1e3;
    state.counters["assign_us_per_mesh"] = meshes > 0 ? assign * 1e6 / static_cast<double>(meshes) : 0.0;
    state.counters["delete_ms"] = remove * 1e3;
}

// A new scene with count small meshes, made first and then assigned; the seconds the assignments took.
double AssignSmallMeshes(int32_t count, Scene **scene, std::vector<Mesh *> *meshes) {
    meshes->clear();
    meshes->reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) meshes->push_back(MakeSmallMesh(i));
    *scene = CreateScene();
    const Clock::time_point start = Clock::now();
    for (Mesh *mesh : *meshes) AssignMeshToScene(*scene, mesh, 0);
    const double seconds = Seconds(start, Clock::now());
    benchmark::DoNotOptimize((*scene)->totalPolygonCount);
    return seconds;
}

// Deletes the scene with its meshes; the seconds that took.
double TimedDelete(Scene *scene) {
    const Clock::time_point start = Clock::now();
    DeleteWholeScene(scene);
    return Seconds(start, Clock::now());
}

// n meshes made first, then assigned to one scene; the scene is deleted with them afterwards.
void BM_AssignMeshes(benchmark::State &state) {
    const auto count = static_cast<int32_t>(state.range(0));
    double assign = 0.0, remove = 0.0;
    std::vector<Mesh *> meshes;
    for (auto _ : state) {
        Scene *scene = nullptr;
        assign = AssignSmallMeshes(count, &scene, &meshes);
        remove = TimedDelete(scene);
        state.SetIterationTime(assign);
    }
    Report(state, count, assign, remove);
}

// Dummy cubes made and assigned one by one, as the preview build does for every dummy.
void BM_AssignDummyCubes(benchmark::State &state) {
    const auto count = static_cast<int32_t>(state.range(0));
    double assign = 0.0, build = 0.0, remove = 0.0;
    for (auto _ : state) {
        Scene *scene = CreateScene();
        assign = 0.0;
        const Clock::time_point start = Clock::now();
        for (int32_t i = 0; i < count; ++i) {
            Mesh *cube = MakeDummyCube(i);
            const Clock::time_point before = Clock::now();
            AssignMeshToScene(scene, cube, 0);
            assign += Seconds(before, Clock::now());
        }
        build = Seconds(start, Clock::now());
        remove = TimedDelete(scene);
        state.SetIterationTime(build);
    }
    Report(state, count, assign, remove);
    state.counters["build_ms"] = build * 1e3;
}

// n meshes assigned, then each tenth one made the parent of the nine after it (chains of ten), the
// order in which the preview build links its hierarchy once every node is in the scene.
void BM_AssignThenLinkChains(benchmark::State &state) {
    const auto count = static_cast<int32_t>(state.range(0));
    double assign = 0.0, link = 0.0, remove = 0.0;
    std::vector<Mesh *> meshes;
    for (auto _ : state) {
        Scene *scene = nullptr;
        assign = AssignSmallMeshes(count, &scene, &meshes);
        const Clock::time_point start = Clock::now();
        for (size_t i = 1; i < meshes.size(); ++i) {
            if (i % 10 != 0) AttachChildToNode(&meshes[i - 1]->node, &meshes[i]->node);
        }
        link = Seconds(start, Clock::now());
        remove = TimedDelete(scene);
        state.SetIterationTime(assign + link);
    }
    Report(state, count, assign, remove);
    state.counters["link_ms"] = link * 1e3;
    state.counters["link_us_per_mesh"] = count > 0 ? link * 1e6 / static_cast<double>(count) : 0.0;
}

// One run each: a cost that grows with the square of the scene takes minutes at the largest size.
void OneRun(benchmark::internal::Benchmark *b) { b->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond); }
void Sizes(benchmark::internal::Benchmark *b) { b->Arg(1000)->Arg(10000)->Arg(100000)->Apply(OneRun); }

BENCHMARK(BM_AssignMeshes)->Apply(Sizes);
BENCHMARK(BM_AssignDummyCubes)->Arg(10000)->Apply(OneRun);
BENCHMARK(BM_AssignThenLinkChains)->Apply(Sizes);

}  // namespace
