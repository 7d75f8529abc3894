// A real kirohost, interrupted by a real signal while the plug-in saves a large scene: what it was staging is
// gone, the user's files are as they were, and the process ends by the signal.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

extern char **environ;

namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Twenty meshes whose Bezier positions the exporter samples at each of 100000 frames: a scene file of some
// 34 MB, whose write lasts long enough to be interrupted.
std::string LargeScene() {
    std::string nodes;
    for (int i = 0; i < 20; ++i)
        nodes += std::string(i ? "," : "") + R"({"name": "M)" + std::to_string(i) +
                 R"(", "type": "mesh", "vertices": [[0,0,0],[1,0,0],[0,1,0]], "faces": [[0,1,2]],
                  "position": {"type": "bezier", "keys": [{"t": 0, "value": [0,0,0]},
                                                          {"t": 16000000, "value": [100,)" +
                 std::to_string(i) + ",0]}]}}";
    return R"({"range": [0, 16000000], "nodes": [)" + nodes + "]}";
}

class InterruptedRun : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        folder = fs::path(::testing::TempDir()) / ("kirohost interrupted " + std::to_string(getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        std::ofstream(folder / "large.json") << LargeScene();
    }
    void TearDown() override { fs::remove_all(folder); }
    fs::path folder;
};

TEST_P(InterruptedRun, RemovesWhatItWasStagingAndEndsByTheSignal) {
    const int signal = GetParam();
    const fs::path out = folder / "out";
    const fs::path staged = out / "scene.scn~2";
    std::vector<std::string> words = {KIROHOST_PROGRAM, "--modules", KIRO_MODULE_DIR, "--scene",
                                      (folder / "large.json").string(), "--out", out.string(), "--quiet",
                                      "--ticks", "0"};
    std::vector<char *> argv;
    for (std::string &word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    // A machine busy enough to hold the signal back until the file is in place makes the attempt say nothing:
    // a few attempts are made.
    for (int attempt = 0; attempt < 3; ++attempt) {
        fs::remove_all(out);
        fs::create_directories(out);
        // An earlier run's scene file, and a file of the user's under the staged name, which the save passes
        // over: it stages under "scene.scn~2".
        std::ofstream(out / "scene.scn") << "an earlier scene";
        std::ofstream(out / "scene.scn~") << "the user's own";

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, (folder / "run.log").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        pid_t pid = 0;
        ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);

        // The signal goes as soon as the staged file exists, while the scene file is being written.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
        bool seen = false, ended = false;
        int status = 0;
        while (!seen && !ended && std::chrono::steady_clock::now() < deadline) {
            std::error_code ec;
            seen = fs::exists(staged, ec);
            ended = !seen && waitpid(pid, &status, WNOHANG) == pid;
        }
        if (!ended) {
            kill(pid, seen ? signal : SIGKILL);
            ASSERT_EQ(waitpid(pid, &status, 0), pid);
        }
        ASSERT_TRUE(seen) << "no staged file appeared; the run said:\n" << Read(folder / "run.log");
        if (Read(out / "scene.scn") != "an earlier scene") continue;  // the save was done when the signal came

        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "wait status " << status << "\n"
                                                                       << Read(folder / "run.log");
        EXPECT_FALSE(fs::exists(staged));
        EXPECT_EQ(Read(out / "scene.scn~"), "the user's own");
        // Nothing else was left half made: only the user's files and the run's own folders remain.
        for (const fs::directory_entry &entry : fs::directory_iterator(out)) {
            const std::string name = entry.path().filename().string();
            EXPECT_TRUE(name == "scene.scn" || name == "scene.scn~" || entry.is_directory()) << name;
        }
        return;
    }
    FAIL() << "the signal came after the save in every attempt";
}

INSTANTIATE_TEST_SUITE_P(IntAndTerm, InterruptedRun, ::testing::Values(SIGINT, SIGTERM),
                         [](const ::testing::TestParamInfo<int> &info) {
                             return info.param == SIGINT ? std::string("SIGINT") : std::string("SIGTERM");
                         });

}  // namespace
