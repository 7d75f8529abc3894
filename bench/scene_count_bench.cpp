// Many scenes at once: n scenes, each with a camera and a small mesh. Every scene call looks the scene
// up among those CreateScene made, and a scene is taken out of the global list and the engine's records
// when it is deleted; the counters give the time per call or per scene, so that a cost growing with
// the number of scenes shows as a per-call time that grows with n. A member's delete takes the member
// out of every scene, so it visits them all: its time per scene is given, and deleting n scenes with
// their members costs time in n squared (sizes are kept to what that allows).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include "kiro/engine.h"
#include "many_scenes.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

using Scenes = ManyScenes;

void DeleteAll(const std::vector<Scene *> &scenes) {
    for (Scene *scene : scenes) DeleteWholeScene(scene);
}

// Counts, searches, a refused assignment and the active camera, on every scene in turn.
void BM_SceneCalls(benchmark::State &state) {
    const auto count = static_cast<int32_t>(state.range(0));
    InitEngine3D();
    const Scenes made = MakeScenes(count);
    double seconds = 0.0;
    int64_t calls = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        int64_t sum = 0;
        for (size_t i = 0; i < made.scenes.size(); ++i) {
            Scene *scene = made.scenes[i];
            sum += GetSceneNumberOfCameras(scene);
            sum += SearchCameraByIndex(scene, 0) != nullptr;
            sum += AssignCameraToScene(scene, made.cameras[i]);  // there already: 0
            sum += GetActiveSceneCamera(scene) != nullptr;
        }
        benchmark::DoNotOptimize(sum);
        seconds = Seconds(start, Clock::now());
        calls = 4 * static_cast<int64_t>(count);
        state.SetIterationTime(seconds);
    }
    state.counters["scenes"] = static_cast<double>(count);
    state.counters["ns_per_call"] = seconds * 1e9 / static_cast<double>(calls);
    DeleteAll(made.scenes);
    ReleaseEngine3D();
}

// n scenes made, then deleted last first (each then at the tail of the list), or after a second start
// that left them all out of it.
void BM_CreateAndDeleteScenes(benchmark::State &state) {
    const auto count = static_cast<int32_t>(state.range(0));
    const bool afterSecondStart = state.range(1) != 0;
    double create = 0.0, remove = 0.0;
    for (auto _ : state) {
        InitEngine3D();
        Clock::time_point start = Clock::now();
        Scenes made = MakeScenes(count);
        create = Seconds(start, Clock::now());
        if (afterSecondStart) InitEngine3D();
        std::reverse(made.scenes.begin(), made.scenes.end());
        start = Clock::now();
        DeleteAll(made.scenes);
        remove = Seconds(start, Clock::now());
        ReleaseEngine3D();
        state.SetIterationTime(create + remove);
    }
    state.counters["scenes"] = static_cast<double>(count);
    state.counters["create_us_per_scene"] = create * 1e6 / static_cast<double>(count);
    state.counters["delete_us_per_scene"] = remove * 1e6 / static_cast<double>(count);
}

// One camera deleted among n scenes: it is taken out of every scene CreateScene made, listed or not.
void BM_DeleteCameraAmongScenes(benchmark::State &state) {
    const auto count = static_cast<int32_t>(state.range(0));
    InitEngine3D();
    const Scenes made = MakeScenes(count);
    InitEngine3D();  // half of the walk's scenes out of the global list, half in it
    const Scenes more = MakeScenes(count);
    const Vector3 eye = {0.0f, 0.0f, -100.0f}, origin = {0.0f, 0.0f, 0.0f};
    double seconds = 0.0;
    for (auto _ : state) {
        Camera *camera = CreateCamera(&eye, &origin, 0.0f, 60.0f, 10.0f);
        AssignCameraToScene(made.scenes[0], camera);
        const Clock::time_point start = Clock::now();
        DeleteCamera(camera);
        seconds = Seconds(start, Clock::now());
        state.SetIterationTime(seconds);
    }
    state.counters["scenes"] = static_cast<double>(2 * count);
    state.counters["ns_per_scene"] = seconds * 1e9 / static_cast<double>(2 * count);
    DeleteAll(made.scenes);
    DeleteAll(more.scenes);
    ReleaseEngine3D();
}

void Timed(benchmark::internal::Benchmark *b) { b->UseManualTime()->Unit(benchmark::kMillisecond); }

BENCHMARK(BM_SceneCalls)->Arg(10)->Arg(1000)->Arg(20000)->Apply(Timed);
BENCHMARK(BM_CreateAndDeleteScenes)->Args({1000, 0})->Args({10000, 0})->Args({10000, 1})->Iterations(1)->Apply(Timed);
BENCHMARK(BM_DeleteCameraAmongScenes)->Arg(50)->Arg(10000)->Iterations(200)->Apply(Timed);

}  // namespace
