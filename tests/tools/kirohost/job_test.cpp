// kirohost as its user runs it: the exit status and messages of bad command lines, scene and script files,
// the main job on each host build, and the checks of the files a run wrote.
#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "job.h"
#include "scene_file.h"

namespace {

using kirohost::RunKirohost;

struct RunResult {
    int status = -1;
    std::string out, err;
};

class KirohostJob : public ::testing::Test {
protected:
    void SetUp() override {
        folder = std::filesystem::path(::testing::TempDir()) / ("kirohost job " + std::to_string(getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    RunResult Start(std::vector<std::string> args) {
        args.insert(args.end(), {"--modules", KIRO_MODULE_DIR, "--quiet"});
        std::ostringstream out, err;
        RunResult run;
        run.status = RunKirohost(args, out, err);
        run.out = out.str();
        run.err = err.str();
        return run;
    }
    std::string Write(const std::string &name, const std::string &text) {
        const auto path = folder / name;
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }
    std::filesystem::path folder;
};

TEST_F(KirohostJob, BadInputEndsWithItsMessageAndStatus) {
    std::filesystem::create_directories(folder / "dir.json");
    const std::string syntax = Write("syntax.json", "{\n  \"nodes\": [,]\n}\n");
    const std::string cyclic = Write("cyclic.json", R"({"nodes": [{"name": "A", "type": "dummy", "parent": "A"}]})");
    const std::string script = Write("job.txt", "press Run\nfly away\n");
    const std::string out = (folder / "out").string();
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string message;
    };
    const Case cases[] = {
        {{"--host", "9"}, kirohost::kExitUsage, "kirohost: --host takes 3, 4, 5 or 6, not '9'"},
        {{"--colour"}, kirohost::kExitUsage, "unknown option '--colour'"},
        {{"--scene", syntax, "--out", out}, kirohost::kExitBadInput, syntax + ":2:13: syntax error"},
        {{"--scene", cyclic, "--out", out},
         kirohost::kExitBadInput,
         cyclic + ": /nodes/0/parent: the parents form a cycle"},
        {{"--scene", (folder / "none.json").string(), "--out", out},
         kirohost::kExitBadInput,
         "none.json: no such file"},
        {{"--scene", (folder / "dir.json").string(), "--out", out}, kirohost::kExitBadInput, "is a folder"},
        {{"--script", script, "--out", out}, kirohost::kExitBadInput, script + ":2: unknown command 'fly'"},
        {{"--script", (folder / "none.txt").string(), "--out", out}, kirohost::kExitBadInput, "none.txt: no such file"},
        {{"--out", Write("a file", "x")}, kirohost::kExitFailed, "cannot make the output folder"},
        {{"--out", (folder / "back\\slash").string()}, kirohost::kExitUsage, "cannot be given to the plug-in"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : ""));
        const RunResult run = Start(c.args);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "back\\slash")) << "nothing is written for a refused folder";
}

TEST_F(KirohostJob, HelpListsTheOptions) {
    const RunResult run = Start({"--help"});
    EXPECT_EQ(run.status, kirohost::kExitDone);
    EXPECT_EQ(run.out.rfind("Usage: kirohost", 0), 0u);
    EXPECT_EQ(run.err, "");
}

// The main job on every build: the module of the build is loaded, the sample is built and written beside the
// files, and the run either writes files that kirocheck passes or stops at a window or control it names.
TEST_F(KirohostJob, TheMainJobRunsOnEveryBuild) {
    const char *versions[] = {"0xc1c0700", "0x10680800", "0x13880800", "0x13880800"};
    for (int host = 3; host <= 6; ++host) {
        SCOPED_TRACE(host);
        const std::string out = (folder / ("host " + std::to_string(host))).string();
        const RunResult run = Start({"--host", std::to_string(host), "--out", out, "--ticks", "10"});
        EXPECT_EQ(run.status, kirohost::kExitDone) << run.err;
        EXPECT_NE(run.out.find("Kiro" + std::to_string(host) + ".so (version word " + versions[host - 3]),
                  std::string::npos)
            << run.out;
        EXPECT_NE(run.out.find("12 nodes, 4 materials, 1 bitmap maps"), std::string::npos) << run.out;
        EXPECT_TRUE(std::filesystem::is_regular_file(out + "/checker.png"));
        // The scene with both logs, one mesh, the skinned mesh and the bone motion, each passing kirocheck.
        for (const char *name : {"scene.scn", "box.msh", "character.skn", "motion.act"}) {
            EXPECT_NE(run.out.find(out + "/" + name + " ("), std::string::npos) << name << "\n" << run.out;
            EXPECT_TRUE(std::filesystem::is_regular_file(out + "/" + name)) << name;
        }
        EXPECT_TRUE(std::filesystem::is_regular_file(out + "/scene.Log"));
        EXPECT_TRUE(std::filesystem::is_regular_file(out + "/scene.Txt"));
        const auto frames = std::distance(std::filesystem::directory_iterator(out + "/frames"), {});
        EXPECT_EQ(frames, 2) << "10 ticks, every 5th saved";
        EXPECT_EQ(run.out.find("kirocheck: offset"), std::string::npos) << run.out;
        size_t ok = 0;
        for (size_t at = run.out.find("kirocheck: ok"); at != std::string::npos;
             at = run.out.find("kirocheck: ok", at + 1)) {
            ++ok;
        }
        EXPECT_EQ(ok, 4u) << run.out;

        // The sample written beside the files is a scene file that builds the same scene.
        const RunResult again = Start(
            {"--host", std::to_string(host), "--out", out, "--ticks", "0", "--scene", out + "/sample_scene.json"});
        EXPECT_NE(again.out.find("12 nodes, 4 materials, 1 bitmap maps"), std::string::npos) << again.out << again.err;
    }
}

// Faults a user meets through scripts on the sample scene: each script ends as its user expects it to.
TEST_F(KirohostJob, UserScriptsOnTheSampleRunToTheirEnd) {
    struct Case {
        const char *name;
        const char *script;
    };
    const Case cases[] = {
        // A node chosen in a closed window must not be framed in the next one.
        {"reopened window", "press Run\npage Nodes\nselect Meshes Box01\npress ID_CLOSE\npress Run\n"
                            "press ID_PREVIEW_CAMERA\npress ID_FRAME_VIEW\nticks 2\npress ID_CLOSE\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string script = Write("job.txt", c.script);
        const RunResult run = Start({"--script", script, "--out", (folder / c.name).string()});
        EXPECT_EQ(run.status, kirohost::kExitDone) << run.err;
    }
}

TEST_F(KirohostJob, WrittenFilesAreCheckedAndMissingOnesReported) {
    const std::string scene = Write("a.scn", "not a scene file at all");
    Write("a.Log", "Box01\n");
    const std::string motion = (folder / "gone.act").string();
    const auto files = kirohost::CheckWrittenFiles({scene, motion, scene});
    ASSERT_EQ(files.size(), 3u) << "a.scn once, its log, gone.act";
    EXPECT_EQ(files[0].path, scene);
    EXPECT_TRUE(files[0].checked);
    EXPECT_FALSE(files[0].ok);
    EXPECT_EQ(files[0].verdict.rfind("kirocheck: ", 0), 0u) << files[0].verdict;
    EXPECT_EQ(files[0].bytes, 23u);
    EXPECT_EQ(files[1].path, (folder / "a.Log").string());
    EXPECT_FALSE(files[1].checked);
    EXPECT_TRUE(files[1].ok);
    EXPECT_EQ(files[2].path, motion);
    EXPECT_FALSE(files[2].ok);
    EXPECT_EQ(files[2].verdict, "not written");
}

}  // namespace
