// Scene files the real plug-in module writes, for the benchmarks of what reads them: a host scene run through
// the exporter window as kirohost runs it (the grids and markers hidden, "Play" for some ticks, the scene
// saved), with the seconds its ticks and its save took. Each export is made once a run.
//
// KIRO_PLAYER_BENCH_OUT names the folder the scene files go to.
#pragma once

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <triobj.h>
#include <utilapi.h>

#include "export_scenes/export_scenes.h"
#include "job.h"
#include "kiro_testing/host_scene.h"
#include "kiro_testing/scripted_desktop.h"
#include "module_host.h"
#include "sample_scene.h"
#include "scene_json/scene_json.h"
#include "script.h"

namespace exported_scenes {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using kiro::testing::HostScene;

constexpr int kHost = 4;
constexpr int kPlayTicks = 200;  // ten seconds of preview
constexpr int kWidth = 512, kHeight = 384;

// The preferences dialog with the grids and markers switched off (they are on in a fresh registry).
constexpr const char *kHideGuides =
    "press IDC_PREFERENCES\npress \"Display the Nodes Grid\"\npress \"Display the Bones Grid\"\n"
    "press \"Show Lights\"\npress \"Show Cameras\"\npress IDC_PREF_OK\n";

inline std::string OutFolder() {
    const char *out = std::getenv("KIRO_PLAYER_BENCH_OUT");
    return out && *out ? out : (fs::temp_directory_path() / "kiro_player_bench").string();
}

// What one export gave: the scene file, the seconds the preview's ticks and the save took.
struct Exported {
    std::string file;
    std::vector<uint8_t> bytes;
    double playSeconds = 0.0;  // kPlayTicks ticks of the playing preview
    double saveSeconds = 0.0;
    std::string error;
};

// Builds the scene, runs the exporter window on it (the guides hidden, "Play", the ticks, the scene saved)
// and reads the file back.
inline Exported Export(const std::string &name, const std::function<void(HostScene &)> &build, int ticks) {
    Exported result;
    kiro::testing::ResetDesktop();
    const fs::path out = fs::path(OutFolder()) / name;
    std::error_code ec;
    fs::create_directories(out, ec);
    kirohost::PluginModule module;
    HostScene scene;
    build(scene);
    if (!module.Load(kirohost::ModulePath(kirohost::DefaultModuleFolder(), kHost))) {
        result.error = module.Error();
        return result;
    }
    IUtil util;
    HWND rollup = module.OpenUtility(scene.Host(), util);
    if (!rollup) {
        result.error = module.Error();
        return result;
    }
    const std::string text = std::string(kHideGuides) + "press Run\npress IDC_PLAY\nticks " + std::to_string(ticks) +
                             "\nanswer save scene.scn\nanswer message IDNO\npress ID_SAVE_SCENE\npress ID_CLOSE\n";
    std::string error;
    const std::optional<kirohost::Script> script = kirohost::ParseScript(text, name, error);
    std::vector<std::pair<std::string, Clock::time_point>> marks;
    kirohost::ScriptEnvironment environment;
    environment.rollup = rollup;
    environment.outDir = out.string();
    environment.progress = [&](const std::string &line) {
        if (line.find("playing:") == std::string::npos) marks.emplace_back(line, Clock::now());
    };
    const kirohost::ScriptOutcome outcome = kirohost::RunScript(*script, environment);
    marks.emplace_back("end", Clock::now());
    module.CloseUtility(scene.Host(), util);
    if (!outcome.ok) {
        result.error = outcome.error;
        return result;
    }
    const auto between = [&](const std::string &from) {
        for (size_t i = 0; i + 1 < marks.size(); ++i)
            if (marks[i].first.find(from) != std::string::npos)
                return std::chrono::duration<double>(marks[i + 1].second - marks[i].second).count();
        return 0.0;
    };
    result.playSeconds = between(": ticks ");
    result.saveSeconds = between("ID_SAVE_SCENE");
    result.file = (out / "scene.scn").string();
    std::ifstream in(result.file, std::ios::binary);
    result.bytes.assign(std::istreambuf_iterator<char>(in), {});
    if (result.bytes.empty()) result.error = "no scene file was written";
    return result;
}

// Square grid meshes of `vertices` vertices each, side by side.
inline void BuildGridMeshes(HostScene &scene, int meshes, int vertices) {
    int side = 1;
    while (side * side < vertices) ++side;
    for (int m = 0; m < meshes; ++m) {
        const int faces = 2 * (side - 1) * (side - 1);
        kiro::testing::NodeBuilder node = scene.AddMesh("Grid" + std::to_string(m), side * side, faces);
        Mesh &mesh = static_cast<TriObject *>(node.Node()->GetObjectRef())->mesh;
        for (int v = 0; v < side * side; ++v)
            mesh.setVert(v, Point3(static_cast<float>(v % side), static_cast<float>(m) * 2.0f,
                                   static_cast<float>(v / side) + 0.01f * static_cast<float>((v * 7919) % 13)));
        int f = 0;
        for (int r = 0; r + 1 < side; ++r) {
            for (int c = 0; c + 1 < side; ++c) {
                const int a = r * side + c;
                mesh.faces[f++].setVerts(a, a + 1, a + side + 1);
                mesh.faces[f++].setVerts(a, a + side + 1, a + side);
            }
        }
    }
}

// The exports, made once for the whole run.
inline const Exported &ExportOf(const std::string &name) {
    static std::map<std::string, Exported> made;
    if (auto found = made.find(name); found != made.end()) return found->second;
    std::function<void(HostScene &)> build;
    if (name == "sample") {
        build = [](HostScene &scene) {
            const fs::path folder = fs::path(OutFolder()) / "sample";
            std::error_code ec;
            fs::create_directories(folder, ec);
            const std::string bitmap = (folder / kirohost::kSampleBitmapName).string();
            kirohost::WriteSampleBitmap(bitmap);
            kirohost::SceneSummary summary;
            kirohost::BuildSceneFromText(kirohost::SampleSceneText(bitmap), "sample", folder.string(), scene, summary);
        };
    } else if (name == "bones_60x9000") {
        build = [](HostScene &scene) { kiro::bench::BuildCapturedSkeleton(scene, 60, 9000); };
    } else if (name == "mesh_chains_10000") {
        build = [](HostScene &scene) { kiro::bench::BuildMeshChains(scene, 10000); };
    } else if (name == "meshes_1MB") {
        build = [](HostScene &scene) { BuildGridMeshes(scene, 2, 16384); };
    } else if (name == "meshes_10MB") {
        build = [](HostScene &scene) { BuildGridMeshes(scene, 20, 16384); };
    } else if (name == "meshes_60MB") {
        build = [](HostScene &scene) { BuildGridMeshes(scene, 120, 16384); };
    }
    return made[name] = Export(name, build, name.rfind("meshes_", 0) == 0 ? 1 : kPlayTicks);
}

}  // namespace exported_scenes
