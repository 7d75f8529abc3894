// DrawScene at 512 x 384: one rigid grid of N Gouraud triangles facing the camera, depth-sorted and
// depth-buffered. The frame is split into the scene pass (transforms, culling, projection, queueing),
// the queue sort and the raster (clipping and triangle drawing); the buffer clear is not counted.
// The counters report milliseconds per frame for each part and the engine allocations of one
// steady-state frame (AllocateMemory is wrapped at link time to count them).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

#include "kiro/engine.h"
#include "raster/render_state.h"
#include "render/scene_pass/mesh_processors.h"
#include "render/scene_pass/scene_pass.h"

namespace {

int64_t allocationCount = 0;

}  // namespace

extern "C" void *__real_AllocateMemory(uint32_t size);
extern "C" void *__wrap_AllocateMemory(uint32_t size) {
    ++allocationCount;
    return __real_AllocateMemory(size);
}

namespace {

constexpr int32_t kWidth = 512;
constexpr int32_t kHeight = 384;

struct BenchScene {
    Texture texture{};
    uint32_t *pixels = nullptr;
    Viewport *viewport = nullptr;
    Scene *scene = nullptr;
    Camera *camera = nullptr;
    Light *light = nullptr;

    BenchScene(int32_t rows, int32_t columns, int32_t depth) {
        InitEngine3D();
        pixels = static_cast<uint32_t *>(AllocateMemory(kWidth * kHeight * 4));
        texture.pixels = pixels;
        texture.width = texture.imageWidth = kWidth;
        texture.height = texture.imageHeight = kHeight;
        texture.pitch = kWidth * 4;
        viewport = CreateViewport(&texture, kWidth, kHeight, depth, 0);
        viewport->flags |= VIEWPORT_DRAWABLE;
        scene = CreateScene();
        SetSceneViewport(scene, viewport);
        const Vector3 eye = {0.0f, 0.0f, -400.0f};
        const Vector3 target = {0.0f, 0.0f, 0.0f};
        camera = CreateCamera(&eye, &target, 0.0f, 60.0f, 10.0f);
        AssignCameraToScene(scene, camera);
        SetActiveSceneCamera(scene, camera);

        Mesh *grid = GridCreate(320.0f, nullptr, rows, columns, 0x8080C0);
        SetMeshCullMode(grid, 0x08);
        SetMeshModelAngles(grid, 0.0f, 10.0f, 0.0f);  // slightly turned: a range of depths
        ActivateMesh(grid);
        // A light makes the mesh take its Gouraud path; the corner colours are given here.
        const float white[4] = {1.0f, 1.0f, 1.0f, 0.0f};
        const Vector3 lightPosition = {0.0f, 0.0f, -500.0f};
        light = CreateOmniLight(&lightPosition, white, 1.0f, 0.0f, 0.0f, 0);
        SetLightStatus(light, 1, 0, 1, 0);
        AssignLightToMesh(light, grid);
        for (int32_t i = 0; i < grid->polygonCount; ++i) {
            MeshPolygon &polygon = grid->polygons[i];
            polygon.colors[0] = 0xC04040;
            polygon.colors[1] = 0x40C040;
            polygon.colors[2] = 0x4040C0;
        }
        AssignMeshToScene(scene, grid, 0);
        AssignLightToScene(scene, light, 0);
    }

    ~BenchScene() {
        DeleteWholeScene(scene);
        DeleteViewport(viewport);
        FreeMemory(pixels);
        ReleaseEngine3D();
    }

    void Clear() {
        ClearViewportAABuffer(viewport);
        if (viewport->depthBuffer != nullptr) ClearViewportDepthBuffer(viewport, 0);
    }
};

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// The steps of DrawScene, timed one by one.
void DrawSceneTimed(Scene *scene, double *pass, double *sort, double *raster) {
    Viewport *viewport = scene->viewport;
    Camera *camera = SearchCameraByIndex(scene, scene->activeCamera);
    const bool depthBuffered = (viewport->flags & VIEWPORT_DEPTH_BUFFER) != 0;
    const Clock::time_point start = Clock::now();
    SetRenderInfos(viewport, camera);
    scene->queuedPolygonCount = 0;
    StartRenderQueue(scene->queueStart, scene->totalPolygonCount, depthBuffered);
    BuildRenderQueue(scene);
    const Clock::time_point queued = Clock::now();
    const int32_t sorted = depthBuffered ? QueueCursors.sortedCount : scene->queuedPolygonCount;
    RadixQueueSorter(sorted, scene->queueStart, scene->polygonBuffer);
    const Clock::time_point ordered = Clock::now();
    if (depthBuffered) {
        RenderSceneDepthBuffered(scene, QueueCursors.opaqueCount, QueueCursors.sortedCount);
    } else {
        RenderSceneDepthSorted(scene);
    }
    const Clock::time_point drawn = Clock::now();
    *pass += Seconds(start, queued);
    *sort += Seconds(queued, ordered);
    *raster += Seconds(ordered, drawn);
}

void BM_DrawScene(benchmark::State &state) {
    const int32_t triangles = static_cast<int32_t>(state.range(0));
    const int32_t depth = static_cast<int32_t>(state.range(1));
    // rows x columns quads of two triangles each.
    const int32_t rows = triangles == 1000 ? 20 : triangles == 10000 ? 50 : 200;
    const int32_t columns = triangles / (2 * rows);
    const int64_t beforeSetup = allocationCount;
    BenchScene bench(rows, columns, depth);
    const int64_t setupAllocations = allocationCount - beforeSetup;  // shows that the count works

    // Steady state: the first frame grows the sorter's scratch buffer; the next one allocates nothing.
    double pass = 0.0, sort = 0.0, raster = 0.0;
    bench.Clear();
    const int64_t first = allocationCount;
    DrawSceneTimed(bench.scene, &pass, &sort, &raster);
    const int64_t firstAllocations = allocationCount - first;
    bench.Clear();
    const int64_t before = allocationCount;
    DrawSceneTimed(bench.scene, &pass, &sort, &raster);
    const int64_t steadyAllocations = allocationCount - before;

    pass = sort = raster = 0.0;
    int64_t frames = 0;
    for (auto _ : state) {
        bench.Clear();
        double framePass = 0.0, frameSort = 0.0, frameRaster = 0.0;
        DrawSceneTimed(bench.scene, &framePass, &frameSort, &frameRaster);
        state.SetIterationTime(framePass + frameSort + frameRaster);
        pass += framePass;
        sort += frameSort;
        raster += frameRaster;
        ++frames;
    }
    const double perFrame = frames > 0 ? 1000.0 / static_cast<double>(frames) : 0.0;
    state.counters["pass_ms"] = pass * perFrame;
    state.counters["sort_ms"] = sort * perFrame;
    state.counters["raster_ms"] = raster * perFrame;
    state.counters["queued"] = bench.scene->queuedPolygonCount;
    state.counters["allocs"] = static_cast<double>(steadyAllocations);
    state.counters["first_allocs"] = static_cast<double>(firstAllocations);
    state.counters["setup_allocs"] = static_cast<double>(setupAllocations);
}

BENCHMARK(BM_DrawScene)
    ->ArgNames({"triangles", "depth"})
    ->ArgsProduct({{1000, 10000, 100000}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
