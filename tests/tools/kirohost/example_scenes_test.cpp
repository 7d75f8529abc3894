// The example scenes under examples/scenes, each run through kirohost as a user runs it, on every host build it
// is for: the preview is built and played, the scene (and, where a scene comes with its own script, its single
// objects) saved, and every file written passes kirocheck. On a build an example is not for, it fails.
#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "job.h"

namespace {

namespace fs = std::filesystem;

const fs::path kExamples = fs::path(KIRO_SOURCE_DIR) / "examples/scenes";

// What a scene without a script of its own is put through.
constexpr const char kSceneScript[] =
    "press Run\n"
    "press IDC_PLAY\n"
    "ticks 6\n"
    "answer save scene.scn\n"
    "answer message IDNO\n"
    "press ID_SAVE_SCENE\n"
    "press ID_CLOSE\n";

std::vector<fs::path> SceneFiles() {
    std::vector<fs::path> scenes;
    for (const auto &entry : fs::directory_iterator(kExamples))
        if (entry.path().extension() == ".json") scenes.push_back(entry.path());
    std::sort(scenes.begin(), scenes.end());
    return scenes;
}

// The host builds a script is for, from its comment line "# Hosts: 4, 5 and 6."; without one, all four.
std::vector<int> HostsOf(const fs::path &script) {
    std::ifstream in(script);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("# Hosts:", 0) != 0) continue;
        std::vector<int> hosts;
        for (char c : line.substr(0, line.find('.')))
            if (c >= '3' && c <= '6') hosts.push_back(c - '0');
        return hosts;
    }
    return {3, 4, 5, 6};
}

struct Example {
    std::string scene;
    int host;
};

// The examples with each host build they are for (forHost), or with each one they are not for.
std::vector<Example> Examples(bool forHost) {
    std::vector<Example> examples;
    for (const fs::path &scene : SceneFiles()) {
        const std::vector<int> hosts = HostsOf(fs::path(scene).replace_extension(".txt"));
        for (int host = 3; host <= 6; ++host)
            if ((std::count(hosts.begin(), hosts.end(), host) > 0) == forHost)
                examples.push_back({scene.stem().string(), host});
    }
    return examples;
}

std::string ExampleName(const ::testing::TestParamInfo<Example> &info) {
    return info.param.scene + "_host" + std::to_string(info.param.host);
}

class ExampleRun : public ::testing::TestWithParam<Example> {
protected:
    void SetUp() override {
        folder = fs::path(::testing::TempDir()) / ("kirohost examples " + std::to_string(getpid())) /
                 (GetParam().scene + " " + std::to_string(GetParam().host));
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder.parent_path()); }

    // The example's run on its host build: the exit status, and what kirohost printed.
    int Run(std::string &printed) {
        const fs::path scene = kExamples / (GetParam().scene + ".json");
        fs::path script = kExamples / (GetParam().scene + ".txt");
        if (!fs::exists(script)) {
            script = folder / "script.txt";
            std::ofstream(script) << kSceneScript;
        }
        std::ostringstream out, err;
        const int status = kirohost::RunKirohost(
            {"--host", std::to_string(GetParam().host), "--scene", scene.string(), "--script", script.string(), "--out",
             (folder / "out").string(), "--modules", KIRO_MODULE_DIR, "--quiet"},
            out, err);
        printed = err.str() + out.str();
        return status;
    }
    fs::path folder;
};

class ExampleScenes : public ExampleRun {};
class ExamplesOnOtherHosts : public ExampleRun {};

TEST_P(ExampleScenes, RunThroughKirohostAndWriteFilesThatPassKirocheck) {
    std::string printed;
    EXPECT_EQ(Run(printed), kirohost::kExitDone) << printed;
    EXPECT_NE(printed.find("scene.scn ("), std::string::npos) << printed;
    EXPECT_NE(printed.find("kirocheck: ok"), std::string::npos) << printed;
    // Every exported file the summary lists passed.
    std::istringstream lines(printed);
    for (std::string line; std::getline(lines, line);) {
        if (line.find("kirocheck: ") != std::string::npos) {
            EXPECT_NE(line.find("kirocheck: ok"), std::string::npos) << line;
        }
    }
}

// A host build left out of an example's hosts is one on which its script cannot run to its end, so that the
// list never hides a failure.
TEST_P(ExamplesOnOtherHosts, FailWhereTheyAreNotFor) {
    std::string printed;
    EXPECT_EQ(Run(printed), kirohost::kExitFailed) << printed;
}

INSTANTIATE_TEST_SUITE_P(Examples, ExampleScenes, ::testing::ValuesIn(Examples(true)), ExampleName);
INSTANTIATE_TEST_SUITE_P(Examples, ExamplesOnOtherHosts, ::testing::ValuesIn(Examples(false)), ExampleName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ExamplesOnOtherHosts);

std::vector<std::string> SceneNames() {
    std::vector<std::string> names;
    for (const fs::path &p : SceneFiles()) names.push_back(p.stem().string());
    return names;
}

// Each scene of the examples is there, so that a renamed or lost one is noticed.
TEST(ExampleScenesFolder, HoldsTheScenesOfEveryKindOfInput) {
    EXPECT_EQ(SceneNames(), (std::vector<std::string>{"aiming", "animation", "cameras_lights", "first_use", "materials",
                                                      "not_installed", "skeletons", "transforms_skins"}));
    EXPECT_EQ(HostsOf(kExamples / "skeletons.txt"), (std::vector<int>{4, 5, 6}))
        << "host 3 has no bone objects, on which Leg is skinned";
}

}  // namespace
