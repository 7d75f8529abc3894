// The export's cost as the scene grows: generated scenes exported through the real plug-in module, loaded
// as kirohost loads it (press Run, save the scene, close). Only the script's run is timed; building the
// scene, loading the module and checking the file are not. The counters give the time per key, per
// bone-frame, per node and per skinned vertex, so that a cost growing with the square of the scene shows as a per-unit time
// that grows with the size. The label is a hash of the scene file written, so that two builds can be
// compared for identical output.
//
// KIRO_EXPORT_BENCH_MODULES names another folder of Kiro<host>.so modules (say, a copy of an earlier
// build's); KIRO_EXPORT_BENCH_OUT the folder the scene files go to.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <utilapi.h>

#include "export_scenes/export_scenes.h"
#include "job.h"
#include "kiro_testing/host_scene.h"
#include "kiro_testing/scripted_desktop.h"
#include "module_host.h"
#include "script.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using kiro::testing::HostScene;

// The plug-in build the benchmark loads.
constexpr int kHost = 4;

constexpr const char *kScript =
    "press Run\n"
    "answer save scene.scn\n"
    "answer message IDNO\n"
    "press ID_SAVE_SCENE\n"
    "press ID_CLOSE\n";

std::string EnvOr(const char *name, const std::string &fallback) {
    const char *value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : fallback;
}

// FNV-1a over the file's bytes, in hexadecimal; "unread" when it cannot be read.
std::string FileHash(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "unread";
    uint64_t hash = 1469598103934665603ull;
    for (std::istreambuf_iterator<char> it(in), end; it != end; ++it) {
        hash ^= static_cast<unsigned char>(*it);
        hash *= 1099511628211ull;
    }
    char text[20];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

// The seconds between two progress lines of the run, found by their command's text.
struct Phases {
    std::vector<std::pair<std::string, Clock::time_point>> marks;
    Clock::time_point end;
    double Between(const std::string &from, const std::string &to) const {
        Clock::time_point a{}, b = end;
        bool found = false;
        for (const auto &[text, at] : marks) {
            if (text.find(from) != std::string::npos) a = at, found = true;
            if (found && !to.empty() && text.find(to) != std::string::npos) {
                b = at;
                break;
            }
        }
        return found ? std::chrono::duration<double>(b - a).count() : 0.0;
    }
};

// One export of the scene that build makes; false with the state's error set when any step failed.
bool ExportOnce(benchmark::State &state, const std::function<void(HostScene &)> &build, Phases &phases,
                std::string &hash) {
    kiro::testing::ResetDesktop();
    const std::string outDir =
        EnvOr("KIRO_EXPORT_BENCH_OUT", (fs::temp_directory_path() / "kiro_export_bench").string());
    std::error_code ec;
    fs::create_directories(outDir, ec);
    fs::remove(fs::path(outDir) / "scene.scn", ec);

    kirohost::PluginModule module;  // outlives the scene, whose host window holds the rollup page
    HostScene scene;
    build(scene);
    const std::string modulePath =
        kirohost::ModulePath(EnvOr("KIRO_EXPORT_BENCH_MODULES", kirohost::DefaultModuleFolder()), kHost);
    if (!module.Load(modulePath)) {
        state.SkipWithError(module.Error().c_str());
        return false;
    }
    IUtil util;
    HWND rollup = module.OpenUtility(scene.Host(), util);
    if (!rollup) {
        state.SkipWithError(module.Error().c_str());
        return false;
    }
    std::string error;
    const std::optional<kirohost::Script> script = kirohost::ParseScript(kScript, "export bench", error);
    if (!script) {
        state.SkipWithError(error.c_str());
        return false;
    }
    kirohost::ScriptEnvironment environment;
    environment.rollup = rollup;
    environment.outDir = outDir;
    environment.progress = [&](const std::string &text) { phases.marks.emplace_back(text, Clock::now()); };
    const kirohost::ScriptOutcome outcome = kirohost::RunScript(*script, environment);
    phases.end = Clock::now();
    module.CloseUtility(scene.Host(), util);
    if (!outcome.ok) {
        state.SkipWithError(outcome.error.c_str());
        return false;
    }
    for (const kirohost::WrittenFile &file :
         kirohost::CheckWrittenFiles(outcome.saved, kiro::testing::FilesWritten())) {
        if (!file.ok) {
            state.SkipWithError((file.path + ": " + file.verdict).c_str());
            return false;
        }
    }
    hash = outcome.saved.empty() ? "nothing saved" : FileHash(outcome.saved.front());
    return true;
}

// A case: its scene, and how many units (keys, bone-frames, nodes) it holds.
void RunCase(benchmark::State &state, const std::function<void(HostScene &)> &build, double units, const char *unit) {
    for (auto _ : state) {
        Phases phases;
        std::string hash;
        if (!ExportOnce(state, build, phases, hash)) return;
        const double total = phases.Between("press Run", "");
        state.SetIterationTime(total);
        state.counters["run_s"] = phases.Between("press Run", "answer save");
        state.counters["save_s"] = phases.Between("ID_SAVE_SCENE", "ID_CLOSE");
        state.counters["close_s"] = phases.Between("ID_CLOSE", "");
        state.counters[std::string("us_per_") + unit] = total * 1e6 / units;
        state.SetLabel(hash);
    }
}

void Register(const std::string &name, std::function<void(HostScene &)> build, double units, const char *unit) {
    benchmark::RegisterBenchmark(name.c_str(),
                                 [build, units, unit](benchmark::State &state) { RunCase(state, build, units, unit); })
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

void RegisterAll() {
    for (int keys : {1000, 10000, 100000}) {
        Register(
            "keys/" + std::to_string(keys), [keys](HostScene &s) { kiro::bench::BuildKeyedMesh(s, keys); }, keys,
            "key");
    }
    for (auto [bones, frames] : {std::pair{30, 300}, {30, 1000}, {30, 3000}, {60, 3000}, {60, 9000}}) {
        Register(
            "bones/" + std::to_string(bones) + "x" + std::to_string(frames),
            [bones, frames](HostScene &s) { kiro::bench::BuildCapturedSkeleton(s, bones, frames); },
            double(bones) * frames, "bone_frame");
    }
    // The scene format's deepest chain against the same bones all under the root, over a minute of
    // frames: a chain's bones are evaluated at each frame, so the deep rig may cost a small factor more
    // but never the square of its depth.
    for (auto [shape, chain] : {std::pair{"flat", 1}, {"deep", 256}}) {
        Register(
            std::string("bone_rig/256x1800/") + shape,
            [chain](HostScene &s) { kiro::bench::BuildCapturedSkeleton(s, 256, 1800, chain); }, 256.0 * 1800,
            "bone_frame");
    }
    for (int meshes : {1000, 3000, 10000}) {
        Register(
            "mesh_chains/" + std::to_string(meshes),
            [meshes](HostScene &s) { kiro::bench::BuildMeshChains(s, meshes); }, meshes, "node");
    }
    // Four bones on every vertex: the exporter notes each vertex on its Log page, which is read once before
    // the window closes (close_s), so that its time grows with the notes.
    for (int vertices : {2050, 8100, 18150}) {
        Register(
            "skin_notes/" + std::to_string(vertices),
            [vertices](HostScene &s) { kiro::bench::BuildFourLinkSkin(s, vertices); }, vertices, "vertex");
    }
    for (int dummies : {1000, 3000, 10000}) {
        Register(
            "dummies/" + std::to_string(dummies),
            [dummies](HostScene &s) { kiro::bench::BuildFlatDummies(s, dummies); }, dummies, "node");
    }
}

}  // namespace

int main(int argc, char **argv) {
    RegisterAll();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
