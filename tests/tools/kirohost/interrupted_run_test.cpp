// A real kirohost, interrupted by a real signal while the plug-in saves a large scene: what it was staging is
// gone, the user's files are as they were, and the process ends by the signal, as a shell expects (128 + its
// number). Every signal whose default action ends a process does so; one that was ignored when the run began
// (nohup's SIGHUP) is ignored still.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "long_runs.h"

extern char **environ;

namespace {

namespace fs = std::filesystem;

using kirohost_test::AnimatedMeshesScene;
using kirohost_test::SpawnWords;
std::string Read(const fs::path &path) { return kirohost_test::ReadWhole(path); }

class InterruptedRun : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        // SIGQUIT and SIGXCPU end a process with a core dump: none is wanted from these runs.
        struct rlimit noCore = {0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        folder = fs::path(::testing::TempDir()) / ("kirohost interrupted " + std::to_string(getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        // Two meshes sampled at each of 100000 frames: a scene file of some 3 MB, whose write the test catches
        // and holds still (SIGSTOP) to send its signal there.
        std::ofstream(folder / "large.json") << AnimatedMeshesScene(2, 16000000);
        // "Run" once, then the save: the main job's script would look at the pages first, pressing "Run" twice.
        std::ofstream(folder / "save.txt") << "press Run\n"
                                              "answer save scene.scn\n"
                                              "answer message IDNO\n"
                                              "press ID_SAVE_SCENE\n"
                                              "press ID_CLOSE\n";
    }
    void TearDown() override { fs::remove_all(folder); }

    // kirohost saving the large scene into out, its output in run.log; with the signal ignored from the start when
    // ignored is not 0, as nohup starts a program.
    pid_t Start(const fs::path &out, int ignored = 0) {
        const SpawnWords words({KIROHOST_PROGRAM, "--modules", KIRO_MODULE_DIR, "--scene",
                                (folder / "large.json").string(), "--out", out.string(), "--quiet", "--script",
                                (folder / "save.txt").string()});
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, (folder / "run.log").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        struct sigaction before = {};
        if (ignored != 0) {
            struct sigaction ignore = {};
            ignore.sa_handler = SIG_IGN;
            sigaction(ignored, &ignore, &before);
        }
        pid_t pid = 0;
        const int spawned = posix_spawn(&pid, words.Argv()[0], &actions, nullptr, words.Argv(), environ);
        if (ignored != 0) sigaction(ignored, &before, nullptr);
        posix_spawn_file_actions_destroy(&actions);
        return spawned == 0 ? pid : -1;
    }

    // Waits until the staged file appears, or the run ends (then status is set and the result false).
    bool WaitForStaged(pid_t pid, const fs::path &staged, int &status) {
        // Far beyond a run's time on a busy machine in the sanitizers' build, which samples some ten times slower.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(10);
        while (std::chrono::steady_clock::now() < deadline) {
            std::error_code ec;
            if (fs::exists(staged, ec)) return true;
            if (waitpid(pid, &status, WNOHANG) == pid) return false;
            // Looked for often enough to catch a write of some milliseconds, not so often as to slow it.
            usleep(100);
        }
        return false;
    }

    // The run stopped where it is (SIGSTOP), signal sent to it, then let go on (SIGCONT), so that the signal is
    // taken at that point of the run, however short its write; the wait status once it ended.
    static int SendWhileStopped(pid_t pid, int signal) {
        kill(pid, SIGSTOP);
        int status = 0;
        if (waitpid(pid, &status, WUNTRACED) != pid) return -1;
        if (!WIFSTOPPED(status)) return status;  // it had ended before it could be stopped
        kill(pid, signal);
        kill(pid, SIGCONT);
        return waitpid(pid, &status, 0) == pid ? status : -1;
    }

    // An earlier run's scene file, and a file of the user's under the staged name, which the save passes
    // over: it stages under "scene.scn~2".
    void UsersFiles(const fs::path &out) {
        fs::remove_all(out);
        fs::create_directories(out);
        std::ofstream(out / "scene.scn") << "an earlier scene";
        std::ofstream(out / "scene.scn~") << "the user's own";
    }

    fs::path folder;
};

TEST_P(InterruptedRun, RemovesWhatItWasStagingAndEndsByTheSignal) {
    const int signal = GetParam();
    const fs::path out = folder / "out";
    const fs::path staged = out / "scene.scn~2";
    // A machine busy enough to hold the signal back until the file is in place makes the attempt say nothing:
    // a few attempts are made.
    for (int attempt = 0; attempt < 3; ++attempt) {
        UsersFiles(out);
        const pid_t pid = Start(out);
        ASSERT_GT(pid, 0);
        // The signal goes as soon as the staged file exists, while the scene file is being written.
        int status = 0;
        const bool seen = WaitForStaged(pid, staged, status);
        if (seen) {
            status = SendWhileStopped(pid, signal);
            ASSERT_NE(status, -1);
        } else if (waitpid(pid, &status, WNOHANG) == 0) {
            kill(pid, SIGKILL);
            ASSERT_EQ(waitpid(pid, &status, 0), pid);
        }
        ASSERT_TRUE(seen) << "no staged file appeared; the run said:\n" << Read(folder / "run.log");
        if (Read(out / "scene.scn") != "an earlier scene") continue;  // the save was done when the run stopped

        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "wait status " << status << "\n"
                                                                       << Read(folder / "run.log");
        EXPECT_FALSE(fs::exists(staged));
        EXPECT_EQ(Read(out / "scene.scn~"), "the user's own");
        // The run's last words say what it removed and that the rest is as it was.
        const std::string said = Read(folder / "run.log");
        const std::string told = "kirohost: interrupted: removed the part-written file " + staged.string() +
                                 "; the files there before are as they were\n";
        EXPECT_TRUE(said.size() >= told.size() && said.compare(said.size() - told.size(), told.size(), told) == 0)
            << said;
        // Nothing else was left half made: only the user's files and the run's own folders remain.
        for (const fs::directory_entry &entry : fs::directory_iterator(out)) {
            const std::string name = entry.path().filename().string();
            EXPECT_TRUE(name == "scene.scn" || name == "scene.scn~" || entry.is_directory()) << name;
        }
        return;
    }
    FAIL() << "the signal came after the save in every attempt";
}

// The signals a user, a terminal or a job manager sends, the timers' and the limits', the real-time ones at both
// ends of their range, and the faults, sent from outside (tests/support/staged_files_test.cpp sends every one of
// them to the same handler).
std::vector<int> InterruptedRunSignals() {
    return {SIGHUP,   SIGINT,  SIGQUIT,   SIGTERM, SIGPIPE, SIGALRM, SIGUSR1,   SIGUSR2,
            SIGXCPU,  SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSTKFLT, SIGRTMIN,
            SIGRTMAX, SIGABRT, SIGSEGV,   SIGBUS,  SIGFPE,  SIGILL,  SIGTRAP,   SIGSYS};
}

std::string InterruptedRunSignalName(int signal) {
    if (signal == SIGRTMIN) return "RTMIN";
    if (signal == SIGRTMAX) return "RTMAX";
    return sigabbrev_np(signal);
}

INSTANTIATE_TEST_SUITE_P(EndingSignals, InterruptedRun, ::testing::ValuesIn(InterruptedRunSignals()),
                         [](const ::testing::TestParamInfo<int> &info) {
                             return InterruptedRunSignalName(info.param);
                         });

// Ctrl-C on a terminal, where the progress line shows the file being written: the line is ended, and the run's
// one last line says what it removed and that the files there before are as they were.
TEST_F(InterruptedRun, OnATerminalTheProgressLineIsEndedAndTheRemovalTold) {
    const fs::path out = folder / "out";
    for (int attempt = 0; attempt < 3; ++attempt) {
        UsersFiles(out);
        const SpawnWords words({KIROHOST_PROGRAM, "--modules", KIRO_MODULE_DIR, "--scene",
                                (folder / "large.json").string(), "--out", out.string(), "--script",
                                (folder / "save.txt").string()});
        const int master = posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(master, 0);
        ASSERT_EQ(grantpt(master), 0);
        ASSERT_EQ(unlockpt(master), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, ptsname(master), O_RDWR | O_NOCTTY, 0);
        pid_t pid = 0;
        ASSERT_EQ(posix_spawn(&pid, words.Argv()[0], &actions, nullptr, words.Argv(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        // The terminal is read as the run goes on, as a terminal is, so that the run never waits on it.
        std::string shown;
        const auto readTerminal = [&](int waitMs) {
            char buffer[4096];
            for (pollfd wanted{master, POLLIN, 0}; poll(&wanted, 1, waitMs) > 0;) {
                const ssize_t got = read(master, buffer, sizeof buffer);
                if (got <= 0) break;
                shown.append(buffer, static_cast<size_t>(got));
            }
        };
        int status = 0;
        bool seen = false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(10);
        while (!seen && std::chrono::steady_clock::now() < deadline) {
            readTerminal(0);
            std::error_code ec;
            seen = fs::exists(out / "scene.scn~2", ec);
            if (!seen && waitpid(pid, &status, WNOHANG) == pid) break;
            if (!seen) usleep(100);
        }
        if (seen) {
            kill(pid, SIGSTOP);
            waitpid(pid, &status, WUNTRACED);
            kill(pid, SIGINT);
            kill(pid, SIGCONT);
            while (waitpid(pid, &status, WNOHANG) != pid) readTerminal(50);
        } else if (waitpid(pid, &status, WNOHANG) == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
        readTerminal(0);
        close(master);
        ASSERT_TRUE(seen) << "no staged file appeared; the terminal showed:\n" << shown;
        if (Read(out / "scene.scn") != "an earlier scene") continue;  // the save was done when the run stopped
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << "wait status " << status;
        // The terminal turns each line end into "\r\n".
        const std::string told = "\r\nkirohost: interrupted: removed the part-written file " +
                                 (out / "scene.scn~2").string() + "; the files there before are as they were\r\n";
        ASSERT_GE(shown.size(), told.size()) << shown;
        EXPECT_EQ(shown.substr(shown.size() - told.size()), told) << shown;
        // What came before is the progress line, on the save.
        const std::string before = shown.substr(0, shown.size() - told.size());
        EXPECT_NE(before.substr(before.rfind('\r')).find("press ID_SAVE_SCENE"), std::string::npos) << shown;
        return;
    }
    FAIL() << "the signal came after the save in every attempt";
}

// nohup starts a program with SIGHUP ignored, so that it outlives the terminal: the save goes on to its end.
TEST_F(InterruptedRun, ASignalIgnoredFromTheStartStaysIgnored) {
    const fs::path out = folder / "out";
    UsersFiles(out);
    const pid_t pid = Start(out, SIGHUP);
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_TRUE(WaitForStaged(pid, out / "scene.scn~2", status)) << Read(folder / "run.log");
    status = SendWhileStopped(pid, SIGHUP);
    ASSERT_NE(status, -1);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status << "\n"
                                                               << Read(folder / "run.log");
    EXPECT_EQ(Read(out / "scene.scn").substr(0, 3), "SCN");
    EXPECT_EQ(Read(out / "scene.scn~"), "the user's own");
    EXPECT_FALSE(fs::exists(out / "scene.scn~2"));
}

// "kirohost | head -1": the output it prints to is closed while it runs. Its saves are done by the time it
// writes there, and it ends by SIGPIPE, as the programs of a pipeline do, with nothing left staged.
TEST_F(InterruptedRun, AClosedOutputEndsTheRunByTheSignalWithNothingStaged) {
    const fs::path out = folder / "out";
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    const SpawnWords words({KIROHOST_PROGRAM, "--modules", KIRO_MODULE_DIR, "--out", out.string(), "--ticks", "0"});
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, (folder / "run.log").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addclose(&actions, ends[0]);
    // The run starts with SIGPIPE at its default, whatever this test program was given.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &pipeSignal);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, words.Argv()[0], &actions, &attributes, words.Argv(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    close(ends[0]);
    close(ends[1]);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE) << "wait status " << status << "\n"
                                                                    << Read(folder / "run.log");
    EXPECT_EQ(Read(out / "scene.scn").substr(0, 3), "SCN");
    for (const fs::directory_entry &entry : fs::directory_iterator(out))
        EXPECT_EQ(entry.path().filename().string().find('~'), std::string::npos) << entry.path();
}

}  // namespace
