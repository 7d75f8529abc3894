// kirohost as its user runs it: the exit status and messages of bad command lines, scene and script files,
// the main job on each host build, and the checks of the files a run wrote.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "host_paths.h"
#include "job.h"
#include "kiro_testing/scripted_desktop.h"
#include "long_runs.h"
#include "reader/read_back.h"
#include "reader/tags.h"
#include "sample_scene.h"
#include "scene_json/scene_json.h"

namespace {

std::string Lower(std::string text) {
    for (char &c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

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
    const std::string fifo = (folder / "pipe").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Links to nothing there, as a moved scene leaves them: the input is told to be one, as the output folder is.
    const std::string gone = (folder / "gone.json").string();
    std::filesystem::create_symlink(folder / "moved.json", gone);
    std::filesystem::create_symlink(folder / "moved", folder / "scenes");
    const std::string underGone = (folder / "scenes" / "job.txt").string();
    const std::string huge(100000, 'h');
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string message;
    };
    const Case cases[] = {
        {{"--scene", gone, "--out", out},
         kirohost::kExitBadInput,
         "kirohost: " + gone + ": it is a symbolic link to " + (folder / "moved.json").string() +
             ", which is not there\n"},
        {{"--script", underGone, "--out", out},
         kirohost::kExitBadInput,
         "kirohost: " + underGone + ": " + (folder / "scenes").string() + " is a symbolic link to " +
             (folder / "moved").string() + ", which is not there\n"},
        // A word of any length is named once, cut to a line's worth.
        {{"--host", huge},
         kirohost::kExitUsage,
         "kirohost: --host takes 3, 4, 5 or 6, not '" + huge.substr(0, 64) + "...' (100000 bytes)\n"},
        {{huge}, kirohost::kExitUsage, "kirohost: stray argument '" + huge.substr(0, 64) + "...' (100000 bytes): "},
        {{"--host", "9"}, kirohost::kExitUsage, "kirohost: --host takes 3, 4, 5 or 6, not '9'"},
        {{"--colour"}, kirohost::kExitUsage, "unknown option '--colour'"},
        {{"--scene", syntax, "--out", out}, kirohost::kExitBadInput, syntax + ":2:13: syntax error"},
        {{"--scene", cyclic, "--out", out},
         kirohost::kExitBadInput,
         cyclic + ": /nodes/0 (\"A\")/parent: the parents form a cycle"},
        {{"--scene", (folder / "none.json").string(), "--out", out},
         kirohost::kExitBadInput,
         "none.json: no such file"},
        {{"--scene", (folder / "dir.json").string(), "--out", out}, kirohost::kExitBadInput, "is a folder"},
        {{"--script", script, "--out", out}, kirohost::kExitBadInput, script + ":2: unknown command 'fly'"},
        {{"--script", (folder / "none.txt").string(), "--out", out}, kirohost::kExitBadInput, "none.txt: no such file"},
        {{"--out", Write("a file", "x")},
         kirohost::kExitFailed,
         "cannot make the output folder " + (folder / "a file").string() + ": it is a file\n"},
        {{"--out", (folder / "a file" / "under").string()},
         kirohost::kExitFailed,
         "cannot make the output folder " + (folder / "a file" / "under").string() + ": Not a directory\n"},
        {{"--out", (folder / "back\\slash").string()}, kirohost::kExitUsage, "cannot be given to the plug-in"},
        // A FIFO is refused in the same words wherever it is given, never waited on.
        {{"--scene", fifo, "--out", out}, kirohost::kExitBadInput, "kirohost: " + fifo + ": is not a regular file\n"},
        {{"--script", fifo, "--out", out}, kirohost::kExitBadInput, "kirohost: " + fifo + ": is not a regular file\n"},
        {{"--script", (folder / "dir.json").string(), "--out", out},
         kirohost::kExitBadInput,
         "dir.json: is a folder, not a script\n"},
        {{"extra"}, kirohost::kExitUsage, "kirohost: stray argument 'extra': kirohost takes only options"},
        {{"scene.json", "--out", out}, kirohost::kExitUsage, "stray argument 'scene.json'"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : ""));
        const RunResult run = Start(c.args);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "back\\slash")) << "nothing is written for a refused folder";

    // A module folder without the modules: the loader's own reason.
    std::ostringstream said, error;
    EXPECT_EQ(RunKirohost({"--modules", "/nonexistent", "--out", out, "--quiet"}, said, error), kirohost::kExitFailed);
    EXPECT_NE(error.str().find("kirohost: cannot load the plug-in module /nonexistent/Kiro4.so: /nonexistent/Kiro4.so: "
                               "cannot open shared object file: No such file or directory\n"),
              std::string::npos)
        << error.str();
}

TEST_F(KirohostJob, HelpListsTheOptions) {
    for (const char *help : {"--help", "-h", "-qh"}) {
        SCOPED_TRACE(help);
        const RunResult run = Start({help});
        EXPECT_EQ(run.status, kirohost::kExitDone);
        EXPECT_EQ(run.out.rfind("Usage: kirohost", 0), 0u);
        EXPECT_EQ(run.err, "");
    }
    const RunResult version = Start({"--version"});
    EXPECT_EQ(version.status, kirohost::kExitDone);
    EXPECT_EQ(version.out.rfind("kirohost ", 0), 0u) << version.out;
    EXPECT_EQ(std::count(version.out.begin(), version.out.end(), '\n'), 1) << version.out;
}

// Every failure names its file and the system's reason, including what the system's own reason hides (a link to
// a place that is not there is "File exists" to mkdir). These are the ones even root meets.
TEST_F(KirohostJob, FailuresNameTheFileAndTheSystemsReason) {
    const std::filesystem::path f = folder;
    std::filesystem::create_symlink(f / "missing", f / "dangling");
    Write("a file", "x");
    std::filesystem::create_symlink(f / "a file", f / "file link");
    std::filesystem::create_directories(f / "taken");
    Write("taken/kiro", "a file where the registry's folder goes");
    std::filesystem::create_directories(f / "frames out");
    std::filesystem::create_symlink(f / "nowhere", f / "frames out" / "frames");
    const std::string d = f.string();
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {{"--out", d + "/dangling/x"},
         "kirohost: cannot make the output folder " + d + "/dangling/x: " + d + "/dangling is a symbolic link to " + d +
             "/missing, which is not there\n"},
        {{"--out", d + "/dangling"},
         "kirohost: cannot make the output folder " + d + "/dangling: it is a symbolic link to " + d +
             "/missing, which is not there\n"},
        {{"--out", d + "/file link"},
         "kirohost: cannot make the output folder " + d + "/file link: it is a symbolic link to " + d +
             "/a file, which is no folder\n"},
        {{"--out", d + "/taken"},
         "kirohost: cannot keep the plug-in's registry in " + d + "/taken/kiro: it is a file\n"},
        {{"--out", d + "/frames out", "--ticks", "5"},
         "cannot make the folder " + d + "/frames out/frames: it is a symbolic link to " + d +
             "/nowhere, which is not there\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args[1]);
        const RunResult run = Start(c.args);
        EXPECT_EQ(run.status, kirohost::kExitFailed) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
    EXPECT_FALSE(std::filesystem::exists(f / "missing")) << "nothing is made where a link leads";

    // A disk that takes no more than a few bytes, as a file size limit makes it even for root: the sample's
    // bitmap cannot be written, and the run says so with the system's reason.
    struct rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    void (*oldHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const RunResult full = Start({"--out", d + "/full", "--ticks", "0"});
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(full.status, kirohost::kExitFailed);
    EXPECT_NE(full.err.find("kirohost: cannot write " + d + "/full/checker.png: File too large\n"), std::string::npos)
        << full.err;
}

// Names the user gives and names the scene holds reach the terminal escaped, in every message, as every tool
// escapes them.
TEST_F(KirohostJob, NamesInMessagesArePrintedEscaped) {
    const std::string d = folder.string();
    const std::string out = d + "/out";
    const std::string badScene = Write("bad.json", R"({"nodes": [{"name": "Box\u001b[2J\u000a", "type": "mesh"}]})");
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {{"--scene", d + "/x\x1b[1m\ny.json", "--out", out},
         "kirohost: " + d + "/x\\u001b[1m\\u000ay.json: no such file\n"},
        {{"--script", d + "/caf\xe9.txt", "--out", out}, "kirohost: " + d + "/caf\\xe9.txt: no such file\n"},
        {{"--out", d + "/o\x1b[31m\\ut"},
         "kirohost: the output folder " + d + "/o\\u001b[31m\\ut cannot be given to the plug-in"},
        // A node's name is shown as a JSON text writes it.
        {{"--scene", badScene, "--out", out}, "/nodes/0 (\"Box\\u001b[2J\\n\"): a mesh needs its vertices"},
        {{"--ticks", "\x1b[2J"}, "kirohost: --ticks takes a whole number from 0 to 72000, not '\\u001b[2J'\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        const RunResult run = Start(c.args);
        EXPECT_NE(run.status, kirohost::kExitDone);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        for (const char ch : run.err + run.out)
            EXPECT_TRUE(ch == '\n' || static_cast<unsigned char>(ch) >= 0x20) << run.err;
    }
    std::ostringstream said, error;
    EXPECT_EQ(RunKirohost({"--modules", d + "/m\x1b]0;t\x07", "--out", out, "--quiet"}, said, error),
              kirohost::kExitFailed);
    EXPECT_NE(error.str().find("cannot load the plug-in module " + d + "/m\\u001b]0;t\\u0007/Kiro4.so"),
              std::string::npos)
        << error.str();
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
        EXPECT_NE(run.out.find("12 nodes, 4 materials, 1 bitmap map\n"), std::string::npos) << run.out;
        EXPECT_TRUE(std::filesystem::is_regular_file(out + "/checker.png"));
        // The scene with both logs, the first mesh, the skinned mesh and the bone motion, each passing kirocheck.
        for (const char *name : {"scene.scn", "Box01.msh", "Character.skn", "motion.act"}) {
            EXPECT_NE(run.out.find(out + "/" + name + " ("), std::string::npos) << name << "\n" << run.out;
            EXPECT_TRUE(std::filesystem::is_regular_file(out + "/" + name)) << name;
        }
        EXPECT_TRUE(std::filesystem::is_regular_file(out + "/scene.Log"));
        EXPECT_TRUE(std::filesystem::is_regular_file(out + "/scene.Txt"));
        std::vector<std::string> frames;
        for (const auto &entry : std::filesystem::directory_iterator(out + "/frames"))
            frames.push_back(entry.path().filename().string());
        std::sort(frames.begin(), frames.end());
        EXPECT_EQ(frames, (std::vector<std::string>{"frame_0001.png", "frame_0002.png", "index.txt"}))
            << "10 ticks, every 5th saved, with their index";
        EXPECT_EQ(run.out.find("kirocheck: offset"), std::string::npos) << run.out;
        size_t ok = 0;
        for (size_t at = run.out.find("kirocheck: ok"); at != std::string::npos;
             at = run.out.find("kirocheck: ok", at + 1)) {
            ++ok;
        }
        EXPECT_EQ(ok, 4u) << run.out;
        // The sample's second mesh is in the scene file alone, which the summary says; nothing else is left out.
        EXPECT_NE(run.out.find("\ndefault script: no file of its own for the other mesh, \"Floor\": only the first, "
                               "\"Box01\", is saved as one (Box01.msh); scene.scn holds every mesh, and a script of "
                               "--script saves the others with \"Save Mesh as\"\noutput folder:"),
                  std::string::npos)
            << run.out;
        EXPECT_NE(run.out.find("\nthe exporter window's Log page has no notes\n"), std::string::npos) << run.out;

        // The sample written beside the files is a scene file that builds the same scene.
        const RunResult again = Start(
            {"--host", std::to_string(host), "--out", out, "--ticks", "0", "--scene", out + "/sample_scene.json"});
        EXPECT_NE(again.out.find("12 nodes, 4 materials, 1 bitmap map\n"), std::string::npos) << again.out << again.err;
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
        {"reopened window",
         "press Run\npage Nodes\nselect Meshes Box01\npress ID_CLOSE\npress Run\n"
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
    const std::string log = Write("a.Log", "Box01\n");
    const std::string stale = Write("b.Txt", "an earlier run's");
    const std::string motion = (folder / "gone.act").string();
    const auto files = kirohost::CheckWrittenFiles({scene, motion, scene}, {scene, log, scene});
    ASSERT_EQ(files.size(), 3u) << "a.scn once, its log, gone.act; b.Txt was not written by the run";
    EXPECT_EQ(files[0].path, scene);
    EXPECT_TRUE(files[0].checked);
    EXPECT_FALSE(files[0].ok);
    EXPECT_EQ(files[0].verdict.rfind("kirocheck: ", 0), 0u) << files[0].verdict;
    EXPECT_EQ(files[0].bytes, 23u);
    EXPECT_EQ(files[1].path, log);
    EXPECT_FALSE(files[1].checked);
    EXPECT_TRUE(files[1].ok);
    EXPECT_EQ(files[2].path, motion);
    EXPECT_FALSE(files[2].ok);
    EXPECT_EQ(files[2].verdict, "not written");

    // A file that lies in the folder but that the run did not write is not listed, even when it was chosen:
    // it is the one chosen that was not written.
    const auto none = kirohost::CheckWrittenFiles({scene}, {});
    ASSERT_EQ(none.size(), 1u);
    EXPECT_EQ(none[0].verdict, "not written");
    EXPECT_FALSE(none[0].ok);
    // A file the plug-in wrote that is named like an exported file is checked, in any letter case.
    const std::string odd = Write("odd.MSH", "MSH?");
    const auto named = kirohost::CheckWrittenFiles({}, {odd});
    ASSERT_EQ(named.size(), 1u);
    EXPECT_TRUE(named[0].checked);
    EXPECT_FALSE(named[0].ok);
}

// A scene of one mesh, nothing else: no skin, no bones, no SYNCHRO markers.
constexpr const char *kPlateScene = R"({"materials": [{"name": "M", "maps": {"diffuse": "MAP"}}],
 "nodes": [{"name": "Plate", "type": "mesh", "material": "M", "vertices": [[0, 0, 0], [10, 0, 0], [0, 10, 0]],
            "faces": [[0, 1, 2]]}]})";

std::string PlateScene(const std::string &map) {
    std::string text = kPlateScene;
    text.replace(text.find("MAP"), 3, map);
    return text;
}

size_t Count(const std::string &text, const std::string &part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// A second run into the folder of a first lists only what it wrote, and its frames do not mix with the first
// run's; what its scene lacks, the default script leaves out and says so.
TEST_F(KirohostJob, ASecondRunIntoTheSameFolderReportsOnlyItsOwnFiles) {
    const std::string out = (folder / "out").string();
    const RunResult first = Start({"--out", out, "--ticks", "20"});
    ASSERT_EQ(first.status, kirohost::kExitDone) << first.err;
    ASSERT_TRUE(std::filesystem::is_regular_file(out + "/scene.Txt"));
    Write("out/frames/notes.txt", "mine");
    std::filesystem::create_directories(out + "/frames/frame_0100.png");  // a folder, not a frame
    Write("out/frames/frame_12.png", "not a name kirohost gives");

    const RunResult second =
        Start({"--out", out, "--ticks", "10", "--scene", Write("plate.json", PlateScene("x.png"))});
    EXPECT_EQ(second.status, kirohost::kExitDone) << second.err;
    for (const char *name : {"scene.scn (", "scene.Log (", "Plate.msh ("})
        EXPECT_EQ(Count(second.out, out + "/" + name), 1u) << name << "\n" << second.out;
    for (const char *name : {"scene.Txt", "Box01.msh", "Character.skn", "motion.act"})
        EXPECT_EQ(second.out.find(out + "/" + name), std::string::npos) << name << " is the first run's\n"
                                                                        << second.out;
    EXPECT_NE(second.out.find("default script: no skinned mesh is saved"), std::string::npos) << second.out;
    EXPECT_NE(second.out.find("default script: no bone motion is saved"), std::string::npos) << second.out;
    EXPECT_EQ(second.out.find("default script: no mesh is saved"), std::string::npos) << second.out;

    std::vector<std::string> frames;
    for (const auto &entry : std::filesystem::directory_iterator(out + "/frames"))
        frames.push_back(entry.path().filename().string());
    std::sort(frames.begin(), frames.end());
    EXPECT_EQ(frames, (std::vector<std::string>{"frame_0001.png", "frame_0002.png", "frame_0100.png", "frame_12.png",
                                                "index.txt", "notes.txt"}))
        << "the second run's two frames with their index, and what kirohost did not save";
}

TEST_F(KirohostJob, ASaveThatFailsIsReportedWithThePluginsMessage) {
    const std::string out = (folder / "out").string();
    ASSERT_EQ(Start({"--out", out, "--ticks", "0"}).status, kirohost::kExitDone);
    // A folder under the scene's name keeps the finished scene from taking that name.
    std::filesystem::remove(out + "/scene.scn");
    std::filesystem::create_directories(out + "/scene.scn");
    const RunResult run = Start({"--out", out, "--ticks", "0"});
    EXPECT_EQ(run.status, kirohost::kExitFailed);
    const std::string host = kirohost::HostPathOf(out + "/scene.scn");
    // The system's reason follows, for the name the plug-in could not give the scene.
    EXPECT_NE(run.out.find(out + "/scene.scn: not written: the plug-in said \"The file " + host +
                           " could not be written.\" (" + out + "/scene.scn: Is a directory)\n"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.find("scene.scn ("), std::string::npos) << "the earlier run's scene is not this run's\n"
                                                              << run.out;
    // The box the script did not expect is named by its caption and text, not by the answer it could not take.
    EXPECT_NE(run.err.find("unexpected message box \"KiRo\": \"The file " + host + " could not be written.\""),
              std::string::npos)
        << run.err;
}

TEST_F(KirohostJob, AScriptThatEndsWithAnswersNoDialogTookFails) {
    const std::string out = (folder / "out").string();
    const std::string script = Write("job.txt",
                                     "press Run\n"
                                     "answer save scene.scn\n"
                                     "answer message IDNO\n"
                                     "press ID_SAVE_SCENE\n"
                                     "answer message IDYES\n"
                                     "answer save extra.msh\n"
                                     "press ID_CLOSE\n");
    const RunResult run = Start({"--out", out, "--script", script});
    EXPECT_EQ(run.status, kirohost::kExitFailed);
    EXPECT_NE(run.err.find(script + ": the script ended with answers that no dialog took:\n"
                                    "    line 5: answer message IDYES\n"
                                    "    line 6: answer save extra.msh"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.out.find(out + "/scene.scn ("), std::string::npos) << "what was done is still reported\n" << run.out;
}

// Names that differ only in letter case name one file: a scene saved as scene.log would be overwritten by its
// name log, scene.Log, so the exporter refuses that name and writes neither.
TEST_F(KirohostJob, ASceneNamedAsItsCompanionInAnotherLetterCaseIsRefused) {
    const std::string out = (folder / "out").string();
    const std::string script = Write("job.txt",
                                     "press IDC_PREFERENCES\n"
                                     "tick \"Create a Name log\"\n"
                                     "press IDC_PREF_OK\n"
                                     "press Run\n"
                                     "answer save scene.log\n"
                                     "answer message IDNO\n"
                                     "press ID_SAVE_SCENE\n"
                                     "press ID_CLOSE\n");
    const RunResult run = Start({"--out", out, "--script", script});
    EXPECT_EQ(run.status, kirohost::kExitFailed) << run.out << run.err;
    for (const auto &entry : std::filesystem::directory_iterator(out)) {
        const std::string name = entry.path().filename().string();
        EXPECT_NE(Lower(name), "scene.log") << "nothing is written under the refused name";
    }
    EXPECT_NE(run.out.find(out + "/scene.log: not written: the plug-in said \"The scene cannot be saved as " +
                           kirohost::HostPathOf(out + "/scene.log") + ": its name log would be written over it."),
              std::string::npos)
        << run.out;
}

// The installation folder that the registry names, as a user's registry holds it before the run.
void InstallWizardFolder(const std::string &out, const std::string &folder) {
    kiro::testing::ResetDesktop();
    kiro::testing::PersistRegistry(out);
    kiro::testing::WriteRegistryString(HKEY_CURRENT_USER, "Software\\Vendrel\\Vendrel Exporter", "InstallPath",
                                       kirohost::HostPathOf(folder));
    kiro::testing::ResetDesktop();
}

// Where no wizard is installed, the main job's script answers the exporter's box "Can't execute Kiro publish
// wizard" that follows its Yes, saves the rest, and the summary says that the wizard could not be started.
TEST_F(KirohostJob, AWizardThatIsNotInstalledIsAnsweredAndTold) {
    std::filesystem::create_directories(folder / "Kiro");
    struct Case {
        const char *name;
        std::vector<std::string> args;
        std::string why;
        const char *mesh;
    };
    const Case cases[] = {
        {"a folder without the wizard",
         {},
         "the installation folder the registry names, " + kirohost::HostPathOf((folder / "Kiro").string()) +
             ", holds no kirowizard",
         "Box01.msh"},
        {"no installation folder",
         {"--scene", KIRO_SOURCE_DIR "/examples/scenes/not_installed.json"},
         "the registry names no installation folder, InstallPath",
         "Box.msh"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = (folder / c.name).string();
        InstallWizardFolder(out, (folder / "Kiro").string());
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--out", out, "--ticks", "0", "--wizard"});
        const RunResult run = Start(args);
        EXPECT_EQ(run.status, kirohost::kExitFailed);
        EXPECT_NE(run.out.find("the wizard could not be started: the exporter said \"Can't execute Kiro publish "
                               "wizard\" (" +
                               c.why + ")\n"),
                  std::string::npos)
            << run.out;
        EXPECT_NE(run.out.find(out + "/" + c.mesh + " ("), std::string::npos) << "the rest is saved\n" << run.out;
        EXPECT_EQ(run.err.find("unexpected message box"), std::string::npos) << run.err;
        EXPECT_EQ(run.out.find("started "), std::string::npos) << run.out;
    }
}

// A Yes to the offer to publish, given by a script of the user's without --wizard, starts nothing, and the
// summary says so.
TEST_F(KirohostJob, AYesWithoutTheWizardOptionIsToldAndStartsNothing) {
    const std::string out = (folder / "out").string();
    const std::string script = Write("job.txt",
                                     "press Run\n"
                                     "answer save scene.scn\n"
                                     "answer message IDYES\n"
                                     "press ID_SAVE_SCENE\n"
                                     "press ID_CLOSE\n");
    const RunResult run = Start({"--out", out, "--script", script});
    EXPECT_EQ(run.status, kirohost::kExitDone) << run.err;
    EXPECT_NE(run.out.find("the exporter asked for the wizard on \"" + kirohost::HostPathOf(out + "/scene.scn") +
                           "\"; kirohost starts it only with --wizard\n"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.find("started "), std::string::npos) << run.out;
}

// Mistakes of a script on the sample say what would mend them: the buttons there are, the answer a dialog
// awaited.
TEST_F(KirohostJob, ScriptMistakesSayWhatWouldMendThem) {
    struct Case {
        const char *script;
        const char *message;
    };
    const Case cases[] = {
        {"press Runn\n",
         ":1: press Runn: the rollup page (dialog 101) has no button \"Runn\"; its buttons are \"Run\", "
         "\"Preferences\"; "
         "the exporter window (dialog 118) is not open\n"},
        {"press Run\npress ID_SAVE_SCENE\npress ID_CLOSE\n",
         ":2: press ID_SAVE_SCENE: it opened a save dialog for a .scn file, which no answer awaited: give 'answer save "
         "FILE' (or 'answer cancel') before the command\n"},
        {"press Run\npage Nodes\nselect Meshes Box01\nmenu \"Save Mesh as\"\npress ID_CLOSE\n",
         ":4: menu \"Save Mesh as\": it opened a save dialog for a .msh file, which no answer awaited"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.script);
        const std::string script = Write("job.txt", c.script);
        const RunResult run = Start({"--out", (folder / "out").string(), "--script", script});
        EXPECT_EQ(run.status, kirohost::kExitFailed);
        EXPECT_NE(run.err.find(script + c.message), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("the desktop reported"), std::string::npos) << run.err;
    }
}

// A wizard that exits with an error (it stands in for one that cannot open a display, or refuses the file) is
// reported with what it said; it was given the scene file that was written.
TEST_F(KirohostJob, AWizardThatFailsIsReportedWithItsMessage) {
    const std::string out = (folder / "out").string();
    const std::filesystem::path wizard = folder / "Kiro" / "kirowizard";
    std::filesystem::create_directories(wizard.parent_path());
    std::ofstream(wizard) << "#!/bin/sh\nprintf '%s' \"$1\" > \"$(dirname \"$0\")/given.txt\"\n"
                             "echo 'kirowizard: could not connect to display' >&2\nexit 2\n";
    std::filesystem::permissions(wizard, std::filesystem::perms::owner_all);
    InstallWizardFolder(out, wizard.parent_path().string());
    const RunResult run = Start({"--out", out, "--ticks", "0", "--wizard"});
    EXPECT_EQ(run.status, kirohost::kExitFailed);
    EXPECT_NE(run.out.find("started '" + wizard.string() + "' '" + out + "/scene.scn' (process "), std::string::npos)
        << run.out;
    EXPECT_NE(run.err.find(wizard.string() + " ended with status 2, saying (" + out +
                           "/wizard.log):\n"
                           "    kirowizard: could not connect to display"),
              std::string::npos)
        << run.err;
    std::ifstream given(wizard.parent_path() / "given.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(given), {}), out + "/scene.scn");

    // The same wizard, closed without an error: the run is done.
    std::ofstream(wizard) << "#!/bin/sh\nexit 0\n";
    const RunResult closed = Start({"--out", out, "--ticks", "0", "--wizard"});
    EXPECT_EQ(closed.status, kirohost::kExitDone) << closed.err;
    EXPECT_NE(closed.out.find(wizard.string() + " was closed"), std::string::npos) << closed.out;
}

// The started command is printed as exactly what was started, every word as a POSIX shell reads it back, so
// that it can be pasted: a wizard folder holding a space, quotes and a command substitution, an output folder
// holding a quote; the wizard is handed the POSIX path of the scene file, not the exporter's Win32 form.
TEST_F(KirohostJob, TheStartedWizardIsPrintedAsAShellReadsItBack) {
    // A name a shell would split or expand; and one whose bytes are no printable UTF-8 (a Latin-1 letter, a C1
    // control), which the line writes as bash reads escapes back, so that nothing reaches the terminal raw.
    struct Case {
        std::string out;
        const char *shell;
    };
    const Case cases[] = {{"Bob's out", "sh"}, {"caf\xe9 \xc2\x9b 'q'", "bash"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shell);
        const std::string out = (folder / c.out).string();
        const std::filesystem::path wizard = folder / "wiz dir 'q' $(x)" / "kirowizard";
        std::filesystem::create_directories(wizard.parent_path());
        // The wizard notes the words it was started with, one a line.
        std::ofstream(wizard) << "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > \"$(dirname \"$0\")/given.txt\"\nexit 0\n";
        std::filesystem::permissions(wizard, std::filesystem::perms::owner_all);
        // A command x that a shell reading the line wrongly would run.
        const std::filesystem::path bin = folder / "bin", ran = folder / "x ran";
        std::filesystem::create_directories(bin);
        std::ofstream(bin / "x") << "#!/bin/sh\ntouch '" + ran.string() + "'\n";
        std::filesystem::permissions(bin / "x", std::filesystem::perms::owner_all);
        InstallWizardFolder(out, wizard.parent_path().string());
        const RunResult run = Start({"--out", out, "--ticks", "0", "--wizard"});
        ASSERT_EQ(run.status, kirohost::kExitDone) << run.err;
        auto given = [&] {
            std::ifstream in(wizard.parent_path() / "given.txt");
            return std::string(std::istreambuf_iterator<char>(in), {});
        };
        const std::string started = given();
        EXPECT_EQ(started, wizard.string() + "\n" + out + "/scene.scn\n");

        const size_t from = run.out.find("started ");
        const size_t to = run.out.find(" (process ", from);
        ASSERT_TRUE(from != std::string::npos && to != std::string::npos) << run.out;
        const std::string command = run.out.substr(from + 8, to - from - 8);
        for (const char ch : command) EXPECT_TRUE(ch >= 0x20 && ch < 0x7F) << command;
        // The shell itself is the judge of the quoting: the line pasted starts the same program with the same
        // words.
        std::filesystem::remove(wizard.parent_path() / "given.txt");
        const std::string paste = Write("paste.sh", "PATH='" + bin.string() + "':$PATH\n" + command + "\n");
        EXPECT_EQ(std::system((std::string(c.shell) + " '" + paste + "'").c_str()), 0);  // the folder holds no quote
        EXPECT_EQ(given(), started) << command;
        EXPECT_FALSE(std::filesystem::exists(ran)) << command;
    }
}

// A face's front is the side its corners run counter-clockwise from, judged in the mesh's own axes: seen
// through the scene's camera, a node that culls its back faces shows a face that turns its front to the camera
// and hides one that turns its back, also when the node is mirrored; a node that does not cull shows both.
// The material of a face, read back from the files the main job wrote: the slot in its flags names a MAT chunk
// of the same file. A face's material id beyond the multi-material's slots selects the slot id modulo their
// number, in the scene file and in the mesh file alike; an empty slot so selected gives no material.
TEST_F(KirohostJob, AFaceMaterialIdSelectsTheSlotModuloTheirNumber) {
    const std::vector<std::string> slots3 = {"A", "B", "C"};
    const std::vector<std::string> withGap = {"A", "", "C"};
    const std::vector<int> ids = {0, 1, 2, 3, 4, 5, 7, 8, 300, 65535};
    std::string faces;
    for (int id : ids) faces += std::string(faces.empty() ? "" : ", ") + "[0, 1, 2, " + std::to_string(id) + "]";
    const std::string scene = Write("slots.json", R"({"materials": [
        {"name": "A", "diffuse": [1, 0, 0]}, {"name": "B", "diffuse": [0, 1, 0]}, {"name": "C", "diffuse": [0, 0, 1]},
        {"name": "Three", "type": "multi", "slots": ["A", "B", "C"]},
        {"name": "Gap", "type": "multi", "slots": ["A", null, "C"]}],
      "nodes": [
        {"name": "Cube", "type": "mesh", "material": "Three", "vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 0]],
         "faces": [)" + faces + R"(]},
        {"name": "Plate", "type": "mesh", "material": "Gap", "vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 0]],
         "faces": [)" + faces + "]}]}");
    const std::string out = (folder / "out").string();
    const RunResult run = Start({"--scene", scene, "--out", out, "--ticks", "0"});
    ASSERT_EQ(run.status, kirohost::kExitDone) << run.err;

    struct File {
        const char *name;
        std::vector<const std::vector<std::string> *> meshes;  // the slots of each MSH chunk's multi-material
    };
    for (const File &file : {File{"scene.scn", {&slots3, &withGap}}, File{"Cube.msh", {&slots3}}}) {
        SCOPED_TRACE(file.name);
        std::ifstream in(out + "/" + file.name, std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
        const kiro::reader::ReadBackFile read = kiro::reader::ReadBack(bytes);
        // The MAT chunks by their names, in file order: a slot is an index among them.
        std::vector<std::string> materials;
        for (const kiro::reader::Chunk &chunk : read.frame.chunks) {
            if (chunk.tag != kiro::reader::kTagMaterial) continue;
            ASSERT_FALSE(chunk.details.empty());
            const std::string &line = chunk.details[0];
            materials.push_back(
                line.substr(line.find('"') + 1, line.find('"', line.find('"') + 1) - line.find('"') - 1));
        }
        size_t mesh = 0;
        for (const kiro::reader::ReadBackChunk &chunk : read.chunks) {
            if (!chunk.mesh) continue;
            ASSERT_LT(mesh, file.meshes.size());
            const std::vector<std::string> &slots = *file.meshes[mesh++];
            ASSERT_EQ(chunk.mesh->faces.size(), ids.size());
            for (size_t f = 0; f < ids.size(); ++f) {
                SCOPED_TRACE("material id " + std::to_string(ids[f]));
                const uint32_t slot = chunk.mesh->faces[f].flags >> 24;
                const std::string &expected = slots[static_cast<size_t>(ids[f]) % slots.size()];
                if (expected.empty()) {
                    EXPECT_EQ(slot, 0xFFu);
                } else {
                    ASSERT_LT(slot, materials.size());
                    EXPECT_EQ(materials[slot], expected);
                }
            }
        }
        EXPECT_EQ(mesh, file.meshes.size());
    }
}

TEST_F(KirohostJob, ANodeThatCullsShowsTheFrontsOfItsFacesAlone) {
    const std::string script =
        Write("look.txt", "press Run\npress ID_PREVIEW_CAMERA\nframes f 1\nticks 1\npress ID_CLOSE\n");
    struct Case {
        const char *cull;
        const char *corners;
        const char *scale;
        bool shown;
    };
    // The camera looks along +y at a triangle in the x-z plane; corners 0, 1, 2 run counter-clockwise as the
    // camera sees them.
    const Case cases[] = {
        {"true", "[0, 1, 2]", "[1, 1, 1]", true},  {"true", "[0, 2, 1]", "[1, 1, 1]", false},
        {"false", "[0, 1, 2]", "[1, 1, 1]", true}, {"false", "[0, 2, 1]", "[1, 1, 1]", true},
        {"true", "[0, 1, 2]", "[-1, 1, 1]", true}, {"true", "[0, 2, 1]", "[-1, 1, 1]", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.cull) + " " + c.corners + " " + c.scale);
        const std::string scene = Write("cull.json", std::string(R"({"background": [0, 0, 0], "nodes": [
            {"name": "Cam", "type": "camera", "position": [0, -100, 0], "target": [0, 0, 0], "fov": 45},
            {"name": "Tri", "type": "mesh", "backface_cull": )") +
                                                         c.cull + R"(, "scale": )" + c.scale +
                                                         R"(, "vertices": [[-20, 0, -20], [20, 0, -20], [0, 0, 20]],
             "faces": [)" + c.corners + "]}]}");
        // The preview's pixel below its middle, inside the triangle.
        uint32_t pixel = 0x123456;
        const kirohost::FrameSource desktop = kirohost::DesktopFrameSource();
        auto look = [&](HWND window, kirohost::PreviewFrame &frame, std::string &why) {
            if (!desktop(window, frame, why)) return false;
            pixel = frame.pixels[static_cast<size_t>(frame.height) * 3 / 4 * static_cast<size_t>(frame.width) +
                                 static_cast<size_t>(frame.width) / 2];
            return true;
        };
        std::ostringstream out, err;
        const int status = RunKirohost({"--scene", scene, "--script", script, "--out", (folder / "out").string(),
                                        "--modules", KIRO_MODULE_DIR, "--quiet"},
                                       out, err, look);
        ASSERT_EQ(status, kirohost::kExitDone) << err.str();
        ASSERT_NE(pixel, 0x123456u) << "no frame was taken";
        EXPECT_EQ(pixel != 0, c.shown) << std::hex << pixel;
    }
}

// A wizard ended by SIGTERM or SIGINT (kill, or Ctrl-C in the terminal: the ways to end one that nobody sees) is
// closed, and the run is done; one killed by another signal failed.
TEST_F(KirohostJob, AWizardEndedByTermOrIntIsClosed) {
    const std::string out = (folder / "out").string();
    const std::filesystem::path wizard = folder / "Kiro" / "kirowizard";
    std::filesystem::create_directories(wizard.parent_path());
    InstallWizardFolder(out, wizard.parent_path().string());
    struct Case {
        const char *signal;
        int status;
        std::string said;  // on out when the run is done, else on err
    };
    const Case cases[] = {
        {"TERM", kirohost::kExitDone, " was ended by signal 15 (Terminated)\n"},
        {"INT", kirohost::kExitDone, " was ended by signal 2 (Interrupt)\n"},
        {"KILL", kirohost::kExitFailed, " was ended by signal 9 (Killed), saying nothing\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.signal);
        std::ofstream(wizard) << "#!/bin/sh\nkill -" << c.signal << " $$\nsleep 5\n";
        std::filesystem::permissions(wizard, std::filesystem::perms::owner_all);
        const RunResult run = Start({"--out", out, "--ticks", "0", "--wizard"});
        EXPECT_EQ(run.status, c.status) << run.err;
        const std::string &told = c.status == kirohost::kExitDone ? run.out : run.err;
        EXPECT_NE(told.find(wizard.string() + c.said), std::string::npos) << run.out << run.err;
    }
}

// A bitmap that is a FIFO: the run does not wait on it, and the texture is one that cannot be read, which the
// exporter notes on its Log page and the summary repeats.
TEST_F(KirohostJob, ABitmapThatIsAFifoIsATextureThatCannotBeRead) {
    ASSERT_EQ(mkfifo((folder / "pipe.png").c_str(), 0600), 0);
    // Should the run wait on the FIFO, a writer comes after a while, so that the fault fails the test.
    std::atomic<bool> done{false}, released{false};
    std::thread writer([&] {
        for (int i = 0; i < 1000 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        while (!done) {
            const int fd = open((folder / "pipe.png").c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                released = true;
                close(fd);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    const RunResult run = Start(
        {"--out", (folder / "out").string(), "--ticks", "0", "--scene", Write("fifo.json", PlateScene("pipe.png"))});
    done = true;
    writer.join();
    EXPECT_FALSE(released) << "the run waited on the FIFO";
    EXPECT_EQ(run.status, kirohost::kExitDone) << run.err;
    EXPECT_NE(run.out.find("notes on the exporter window's Log page:\n"
                           "  Materials / M: The texture pipe.png has not been found on the hard drive.\n"),
              std::string::npos)
        << run.out;
}

// A map whose file is no image the host can read gets the exporter's note on the Log page, as the exporter writes
// it, and the summary says which map of which material it is, which field of the scene names its file, and why
// the host made no image of it; a map the host reads, or one whose channel is off, is not told.
TEST_F(KirohostJob, TheSummaryTellsWhyAMapHasNoImage) {
    const std::filesystem::path maps = folder / "maps";
    std::filesystem::create_directories(maps / "folder.png");
    ASSERT_TRUE(kirohost::WriteSampleBitmap((maps / "good.png").string()));
    const std::string good = kirohost_test::ReadWhole(maps / "good.png");
    ASSERT_GT(good.size(), 60u);
    Write("maps/text.png", "a text, not an image\n");
    Write("maps/cut.png", good.substr(0, 40));   // its size stated, its pixels cut off
    Write("maps/head.png", good.substr(0, 12));  // cut in its header
    Write("maps/empty.png", "");
    std::string huge = good;  // a header that states 20000 x 20000 pixels
    for (size_t at : {16u, 20u}) huge.replace(at, 4, std::string("\0\0\x4e\x20", 4));
    Write("maps/huge.png", huge);
    const std::string scene = Write("maps.json", R"({"materials": [
        {"name": "M", "maps": {"diffuse": "maps/text.png", "opacity": "maps/cut.png", "reflection": "maps/good.png"}},
        {"name": "Off", "maps": {"diffuse": {"file": "maps/text.png", "on": false}, "opacity": "maps/folder.png"}},
        {"name": "Foreign", "type": "generic", "class": [305419896, 0],
         "maps": [null, "maps/gone.png", "maps/empty.png", "maps/huge.png", "maps/head.png"]}],
      "nodes": [
        {"name": "Plate", "type": "mesh", "material": "M", "vertices": [[0, 0, 0], [10, 0, 0], [0, 10, 0]],
         "faces": [[0, 1, 2]]},
        {"name": "Other", "type": "mesh", "material": "Foreign", "vertices": [[0, 0, 0], [10, 0, 0], [0, 10, 0]],
         "faces": [[0, 1, 2]]}]})");
    const RunResult run = Start({"--out", (folder / "out").string(), "--ticks", "0", "--scene", scene});
    EXPECT_EQ(run.status, kirohost::kExitDone) << run.err;
    // The exporter's own words stay as they are.
    EXPECT_NE(run.out.find("  Materials / M: The texture text.png has not been found on the hard drive.\n"),
              std::string::npos)
        << run.out;
    // Each line in the order of the scene, told from its start (a damaged file's end is the decoder's words).
    const std::string m = maps.string();
    const std::string lines[] = {
        "the diffuse map of material \"M\" (/materials/0/maps/diffuse in " + scene + "): " + m +
            "/text.png: is not a PNG, BMP, TGA or JPEG image\n",
        "the opacity map of material \"M\" (/materials/0/maps/opacity in " + scene + "): " + m +
            "/cut.png: is a PNG image cut short or damaged (the decoder says: ",
        "the opacity map of material \"Off\" (/materials/1/maps/opacity in " + scene + "): " + m +
            "/folder.png: is a folder, not a bitmap\n",
        "sub-map 1 (a diffuse map) of material \"Foreign\" (/materials/2/maps/1 in " + scene + "): " + m +
            "/gone.png: no such file\n",
        "sub-map 2 (a diffuse map) of material \"Foreign\" (/materials/2/maps/2 in " + scene + "): " + m +
            "/empty.png: is empty\n",
        "sub-map 3 (a diffuse map) of material \"Foreign\" (/materials/2/maps/3 in " + scene + "): " + m +
            "/huge.png: has a header that states an image of 20000 x 20000 pixels, beyond the host's 16384 pixels "
            "a side\n",
        "sub-map 4 (a diffuse map) of material \"Foreign\" (/materials/2/maps/4 in " + scene + "): " + m +
            "/head.png: is a PNG file cut short or damaged before its size\n",
    };
    size_t at = run.out.find("\nbitmap maps the host has no image of (the preview and the files go without them):\n");
    ASSERT_NE(at, std::string::npos) << run.out;
    at = run.out.find('\n', at + 1) + 1;
    for (const std::string &line : lines) {
        EXPECT_EQ(run.out.compare(at, line.size() + 2, "  " + line), 0) << line << "\n" << run.out;
        at = run.out.find('\n', at) + 1;
    }
    EXPECT_EQ(at, run.out.size()) << run.out;
    EXPECT_EQ(run.out.find("good.png:"), std::string::npos) << run.out;
}

// A character rigged with four bones a vertex: the exporter notes every vertex on the Log page, and the summary
// tells them in one line with their count and the first few, beside the notes of another kind.
TEST_F(KirohostJob, TheSummaryFoldsTheNotesOfEveryVertexIntoOneLine) {
    std::string scene = R"({"materials": [{"name": "M", "maps": {"diffuse": "gone.png"}}], "nodes": [
        {"name": "Hip", "type": "bone"},
        {"name": "Spine", "type": "bone", "parent": "Hip", "position": [0, 0, 10]},
        {"name": "Neck", "type": "bone", "parent": "Spine", "position": [0, 0, 10]},
        {"name": "Head", "type": "bone", "parent": "Neck", "position": [0, 0, 10]},
        {"name": "Body", "type": "mesh", "material": "M", "faces": [[0, 1, 2], [2, 3, 4]], "vertices": [)";
    std::string weights;
    for (int v = 0; v < 5; ++v) {
        scene += std::string(v ? ", " : "") + "[" + std::to_string(v) + ", 0, 0]";
        weights += std::string(v ? ", " : "") + "[[0, 0.4], [1, 0.3], [2, 0.2], [3, 0.1]]";
    }
    scene += R"(], "skin": {"modifier": "physique", "bones": ["Hip", "Spine", "Neck", "Head"], "weights": [)" +
             weights + "]}}]}";
    const RunResult run =
        Start({"--out", (folder / "out").string(), "--ticks", "0", "--scene", Write("rig.json", scene)});
    EXPECT_EQ(run.status, kirohost::kExitDone) << run.err;
    EXPECT_NE(run.out.find("notes on the exporter window's Log page:\n"
                           "  Meshes / Body: 5 notes that differ only in their numbers: 4 bones were assigned to "
                           "the vertex 1.; 4 bones were assigned to the vertex 2.; 4 bones were assigned to the "
                           "vertex 3.; ...\n"
                           "  Materials / M: The texture gone.png has not been found on the hard drive.\n"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(Count(run.out, "bones were assigned"), 3u) << run.out;
}

// The default script saves the first mesh and the first skinned mesh of the Nodes page: the summary names every
// other one it gives no file of its own, of each kind, and the scene file holds them all.
TEST_F(KirohostJob, TheSummaryNamesTheMeshesTheDefaultScriptDoesNotSave) {
    std::string nodes = R"({"name": "Hip", "type": "bone"},
        {"name": "Thigh", "type": "bone", "parent": "Hip", "position": [0, 0, -10]})";
    const auto mesh = [](const std::string &name, bool skinned) {
        return R"(, {"name": ")" + name +
               R"(", "type": "mesh", "vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 0]], "faces": [[0, 1, 2]])" +
               (skinned ? R"(, "skin": {"modifier": "physique", "bones": ["Hip", "Thigh"],
                            "weights": [[[0, 1]], [[0, 0.5], [1, 0.5]], [[1, 1]]]}})"
                        : "}");
    };
    nodes += mesh("Character", true) + mesh("Box01", false) + mesh("Walker", true) + mesh("Floor", false);
    for (int i = 0; i < 7; ++i) nodes += mesh("Rock" + std::to_string(i), false);
    const std::string out = (folder / "out").string();
    const RunResult run =
        Start({"--out", out, "--ticks", "0", "--scene", Write("two.json", R"({"nodes": [)" + nodes + "]}")});
    EXPECT_EQ(run.status, kirohost::kExitDone) << run.err;
    EXPECT_NE(run.out.find("default script: no file of its own for the 8 other meshes, \"Floor\", \"Rock0\", "
                           "\"Rock1\", \"Rock2\", \"Rock3\" and 3 more: only the first, \"Box01\", is saved as one "
                           "(Box01.msh); scene.scn holds every mesh, and a script of --script saves the others with "
                           "\"Save Mesh as\"\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("default script: no file of its own for the other skinned mesh, \"Walker\": only the "
                           "first, \"Character\", is saved as one (Character.skn); scene.scn holds every skinned "
                           "mesh, and a script of --script saves the others with \"Save Skinned Mesh as\"\n"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.find("left nothing out"), std::string::npos) << run.out;
    EXPECT_TRUE(std::filesystem::exists(out + "/Character.skn"));
    EXPECT_TRUE(std::filesystem::exists(out + "/Box01.msh"));
    EXPECT_FALSE(std::filesystem::exists(out + "/Walker.skn"));
    EXPECT_FALSE(std::filesystem::exists(out + "/Floor.msh"));
}

// Host 3 knows the Physique modifier alone: a mesh under a Skin modifier is saved rigid, and the summary says
// why no skinned mesh is saved. Host 4 saves it skinned.
TEST_F(KirohostJob, HostThreeSavesAMeshOfTheSkinModifierRigid) {
    const std::string scene = Write("leg.json", R"({"nodes": [
        {"name": "Hip", "type": "bone"}, {"name": "Thigh", "type": "bone", "parent": "Hip", "position": [0, 0, -10]},
        {"name": "Leg", "type": "mesh", "vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 0]], "faces": [[0, 1, 2]],
         "skin": {"modifier": "skin", "bones": ["Hip", "Thigh"],
                  "weights": [[[0, 1]], [[0, 0.5], [1, 0.5]], [[1, 1]]]}}]})");
    const std::string out3 = (folder / "out3").string(), out4 = (folder / "out4").string();
    const RunResult three = Start({"--host", "3", "--out", out3, "--ticks", "0", "--scene", scene});
    EXPECT_EQ(three.status, kirohost::kExitDone) << three.err;
    EXPECT_NE(three.out.find("default script: no skinned mesh is saved: no item of the Nodes page offers \"Save "
                             "Skinned Mesh as\" (no mesh is skinned by a skeleton that was found)\n"),
              std::string::npos)
        << three.out;
    EXPECT_NE(three.out.find("the exporter window's Log page has no notes\n"), std::string::npos) << three.out;
    EXPECT_TRUE(std::filesystem::exists(out3 + "/Leg.msh"));
    EXPECT_FALSE(std::filesystem::exists(out3 + "/Leg.skn"));
    const RunResult asked = Start({"--host", "3", "--out", out3, "--scene", scene, "--script",
                                   Write("skinned.txt",
                                         "press Run\npage Nodes\nselect Meshes Leg\n"
                                         "menu \"Save Skinned Mesh as\"\n")});
    EXPECT_EQ(asked.status, kirohost::kExitFailed);
    EXPECT_NE(asked.err.find(":4: menu \"Save Skinned Mesh as\": the menu of the item Meshes / Leg has no entry \"Save "
                             "Skinned Mesh as\"; it offers \"Export Node\", \"Save Mesh\", \"Save Mesh as\"\n"),
              std::string::npos)
        << asked.err;
    const RunResult four = Start({"--host", "4", "--out", out4, "--ticks", "0", "--scene", scene});
    EXPECT_EQ(four.status, kirohost::kExitDone) << four.err;
    EXPECT_TRUE(std::filesystem::exists(out4 + "/Leg.skn"));
    EXPECT_EQ(four.out.find("no skinned mesh is saved"), std::string::npos) << four.out;
}

// A chain of bones under a dummy skins its mesh, but its top bone is no root bone: the Bones page offers no
// bone motion for it. Hung under the scene root, the same chain's motion is saved.
TEST_F(KirohostJob, AChainUnderADummyGetsNoBoneMotionFile) {
    const std::string chain = R"({"name": "Spine00", "type": "bone", PARENT "rotation": {"type": "euler",
          "z": {"type": "linear", "keys": [{"t": 0, "value": 0}, {"t": 4800, "value": 90}]}}},
        {"name": "Spine01", "type": "bone", "parent": "Spine00", "position": [0, 0, 10]},
        {"name": "Body", "type": "mesh", "vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 10]], "faces": [[0, 1, 2]],
         "skin": {"modifier": "physique", "bones": ["Spine00", "Spine01"],
                  "weights": [[[0, 1]], [[0, 0.5], [1, 0.5]], [[1, 1]]]}}]})";
    std::string underDummy =
        R"({"nodes": [{"name": "Rig", "type": "dummy", "box": [[-1, -1, -1], [1, 1, 1]]}, )" + chain;
    underDummy.replace(underDummy.find("PARENT"), 6, R"("parent": "Rig",)");
    std::string atTheRoot = R"({"nodes": [)" + chain;
    atTheRoot.replace(atTheRoot.find("PARENT"), 6, "");
    for (const char *host : {"3", "4"}) {
        SCOPED_TRACE(host);
        const std::string out = (folder / (std::string("dummy") + host)).string();
        const std::string scene = Write("rig.json", underDummy);
        const RunResult run = Start({"--host", host, "--out", out, "--ticks", "0", "--scene", scene});
        EXPECT_EQ(run.status, kirohost::kExitDone) << run.err;
        EXPECT_NE(run.out.find("default script: no bone motion is saved: no root bone of the Bones page offers \"Save "
                               "Bone Motion\"\n"),
                  std::string::npos)
            << run.out;
        EXPECT_TRUE(std::filesystem::exists(out + "/Body.skn"));
        EXPECT_FALSE(std::filesystem::exists(out + "/motion.act"));
        const RunResult asked = Start({"--host", host, "--out", out, "--scene", scene, "--script",
                                       Write("motion.txt",
                                             "press Run\npage Bones\nselect Spine00\n"
                                             "menu \"Save Bone Motion\"\n")});
        EXPECT_EQ(asked.status, kirohost::kExitFailed);
        EXPECT_NE(asked.err.find(":4: menu \"Save Bone Motion\": a right click on the item Spine00 opens no menu, so "
                                 "no entry \"Save Bone Motion\"\n"),
                  std::string::npos)
            << asked.err;
        const std::string rooted = (folder / (std::string("root") + host)).string();
        const RunResult root =
            Start({"--host", host, "--out", rooted, "--ticks", "0", "--scene", Write("root.json", atTheRoot)});
        EXPECT_EQ(root.status, kirohost::kExitDone) << root.err;
        EXPECT_TRUE(std::filesystem::exists(rooted + "/motion.act"));
    }
}

TEST_F(KirohostJob, PrintScriptShowsTheScriptMadeForTheSceneAndWritesNothing) {
    const std::string out = (folder / "out").string();
    const RunResult run =
        Start({"--print-script", "--out", out, "--ticks", "7", "--scene", Write("plate.json", PlateScene("x.png"))});
    EXPECT_EQ(run.status, kirohost::kExitDone) << run.err;
    EXPECT_EQ(run.out.rfind("# The main job", 0), 0u) << run.out;
    for (const char *line : {"\nticks 7\n", "\nselect Meshes Plate\nanswer save Plate.msh\n",
                             "# Left out: no skinned mesh is saved", "# Left out: no bone motion is saved"})
        EXPECT_NE(run.out.find(line), std::string::npos) << line << "\n" << run.out;
    EXPECT_FALSE(std::filesystem::exists(out)) << "nothing is written";
    // The script printed is the one a run with it does.
    const RunResult again =
        Start({"--out", out, "--script", Write("job.txt", run.out), "--scene", (folder / "plate.json").string()});
    EXPECT_EQ(again.status, kirohost::kExitDone) << again.err;
    EXPECT_NE(again.out.find(out + "/Plate.msh ("), std::string::npos) << again.out;
}

}  // namespace
