// The scene reader's cost: kirohost's reading and checking of a scene file (parse, the check for fields
// given twice, the schema, the build of the host scene), on hostile shapes that fill the file limit and on
// scenes at every documented limit. The byte rate shows whether the cost grows with the file's size alone.
//
// KIRO_SCENE_READ_BENCH_MIB sets the size of the hostile shapes (default 16, the file limit), so that an
// earlier build whose cost grows faster can be measured at smaller sizes.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "kiro_testing/host_scene.h"
#include "scene_json/scene_json.h"
#include "scene_texts/scene_texts.h"

namespace {

void ReadScene(benchmark::State &state, const kiro::bench::SceneText &scene) {
    for (auto _ : state) {
        state.PauseTiming();
        auto host = std::make_unique<kiro::testing::HostScene>();
        kirohost::SceneSummary summary;
        state.ResumeTiming();
        const auto error = kirohost::BuildSceneFromText(scene.text, scene.name, ".", *host, summary);
        if (error.has_value() == scene.valid) {
            state.SkipWithError((scene.name + ": " + (error ? error->Text() : "read without an error")).c_str());
            break;
        }
        state.PauseTiming();
        host.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * scene.text.size()));
    state.SetLabel(std::to_string(scene.text.size() >> 10) + " KiB");
}

}  // namespace

int main(int argc, char **argv) {
    const char *mib = std::getenv("KIRO_SCENE_READ_BENCH_MIB");
    const double size = mib != nullptr ? std::atof(mib) : 16.0;
    static const auto shapes = kiro::bench::HostileShapes(static_cast<size_t>(size * (1 << 20)));
    static const auto limits = kiro::bench::LimitScenes();
    for (const auto &shape : shapes)
        benchmark::RegisterBenchmark(("hostile/" + shape.name).c_str(), ReadScene, shape)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(2);
    for (const auto &scene : limits)
        benchmark::RegisterBenchmark(("limit/" + scene.name).c_str(), ReadScene, scene)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(2);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
