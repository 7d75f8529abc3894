// The example scenes under examples/scenes, each run through kirohost as a user runs it: the preview is
// built and played, the scene (and, where a scene comes with its own script, its single objects) saved, and
// every file written passes kirocheck.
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

class ExampleScenes : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        folder = fs::path(::testing::TempDir()) / ("kirohost examples " + std::to_string(getpid())) / GetParam();
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder.parent_path()); }
    fs::path folder;
};

TEST_P(ExampleScenes, RunThroughKirohostAndWriteFilesThatPassKirocheck) {
    const fs::path scene = kExamples / (GetParam() + ".json");
    fs::path script = kExamples / (GetParam() + ".txt");
    if (!fs::exists(script)) {
        script = folder / "script.txt";
        std::ofstream(script) << kSceneScript;
    }
    std::ostringstream out, err;
    const int status = kirohost::RunKirohost({"--scene", scene.string(), "--script", script.string(), "--out",
                                              (folder / "out").string(), "--modules", KIRO_MODULE_DIR, "--quiet"},
                                             out, err);
    EXPECT_EQ(status, kirohost::kExitDone) << err.str() << out.str();
    EXPECT_NE(out.str().find("scene.scn ("), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("kirocheck: ok"), std::string::npos) << out.str();
    // Every exported file the summary lists passed.
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);) {
        if (line.find("kirocheck: ") != std::string::npos) {
            EXPECT_NE(line.find("kirocheck: ok"), std::string::npos) << line;
        }
    }
}

std::vector<std::string> SceneNames() {
    std::vector<std::string> names;
    for (const fs::path &p : SceneFiles()) names.push_back(p.stem().string());
    return names;
}

INSTANTIATE_TEST_SUITE_P(Examples, ExampleScenes, ::testing::ValuesIn(SceneNames()),
                         [](const ::testing::TestParamInfo<std::string> &info) { return info.param; });

// Each scene of the examples is there, so that a renamed or lost one is noticed.
TEST(ExampleScenesFolder, HoldsTheScenesOfEveryKindOfInput) {
    EXPECT_EQ(SceneNames(), (std::vector<std::string>{"animation", "cameras_lights", "first_use", "materials",
                                                      "not_installed", "skeletons", "transforms_skins"}));
}

}  // namespace
