// The progress line on a terminal: what it draws as a run tells it its steps and their details, on a clock and a
// memory that the test sets; and a real kirohost on a pseudo-terminal, which shows the stages of a long export,
// and on a file, which gets none of it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "long_runs.h"
#include "progress_line.h"

extern char **environ;

namespace {

using kirohost::ProgressLine;
using Clock = ProgressLine::Clock;
using std::chrono::milliseconds;
using std::chrono::seconds;

TEST(ProgressLine, LastingSaysTheTimeAndTheMemory) {
    struct Case {
        Clock::duration elapsed;
        uint64_t memory;
        const char *text;
    };
    const Case cases[] = {
        {seconds(2), 0, " (2 s)"},
        {milliseconds(12999), 350ull << 20, " (12 s, 350 MB in use)"},
        {seconds(125), 1228ull << 20, " (2 min 5 s, 1.2 GB in use)"},
        {seconds(3600 + 120 + 5), 5ull << 30, " (1 h 2 min 5 s, 5.0 GB in use)"},
    };
    for (const Case &c : cases) EXPECT_EQ(ProgressLine::Lasting(c.elapsed, c.memory), c.text);
}

TEST(ProgressLine, DrawsStepsAndDetailsInPlace) {
    std::ostringstream err;
    Clock::time_point now{};
    {
        ProgressLine line(
            err, true, false, 40, [&] { return now; }, [] { return uint64_t(100) << 20; });
        line.Show("press Run");
        EXPECT_EQ(err.str(), "\rpress Run\x1b[K");
        // The step's first detail at once, the next only after a tenth of a second, the heartbeat's the last.
        line.Detail("Creating Node List 0%");
        now += milliseconds(50);
        line.Detail("Creating Node List 16%");
        EXPECT_EQ(err.str(), "\rpress Run\x1b[K\rpress Run: Creating Node List 0%\x1b[K");
        now += milliseconds(100);
        line.Detail("Creating Node List 33%");
        EXPECT_NE(err.str().find("\rpress Run: Creating Node List 33%\x1b[K"), std::string::npos);
        // A step that lasts is told its time and the memory in use, cut to the terminal's width.
        now += seconds(3);
        err.str("");
        line.Redraw();
        EXPECT_EQ(err.str(), "\rpress Run: Creating Node List 33% (3 s,\x1b[K");
        // A new step starts its time again; a name in it is escaped.
        err.str("");
        line.Show("writing a\x1b[2J\nb");
        EXPECT_EQ(err.str(), "\rwriting a\\u001b[2J\\u000ab\x1b[K");
        line.Finish();
        line.Finish();
        EXPECT_EQ(err.str(), "\rwriting a\\u001b[2J\\u000ab\x1b[K\n");
    }
    std::ostringstream off;
    {
        ProgressLine line(off, false, false);
        line.Show("press Run");
        line.Detail("Creating Node List 0%");
    }
    EXPECT_EQ(off.str(), "");
}

// kirohost on the scene with its standard error on a pseudo-terminal (or, with terminal false, a file); what
// reached standard error.
std::string RunWithStandardError(const std::filesystem::path &folder, bool terminal, int &status) {
    const kirohost_test::SpawnWords words({KIROHOST_PROGRAM, "--modules", KIRO_MODULE_DIR, "--scene",
                                           (folder / "long.json").string(), "--out", (folder / "out").string(),
                                           "--ticks", "0"});
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    int master = -1;
    if (terminal) {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return "no pseudo-terminal";
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, ptsname(master), O_RDWR | O_NOCTTY, 0);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, (folder / "err.log").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
    pid_t pid = 0;
    if (posix_spawn(&pid, words.Argv()[0], &actions, nullptr, words.Argv(), environ) != 0) return "not started";
    posix_spawn_file_actions_destroy(&actions);
    std::string said;
    // The terminal is read while the run goes on, as a terminal does, so that the run never waits on it.
    for (bool ended = false; !ended;) {
        if (master >= 0) {
            pollfd wanted{master, POLLIN, 0};
            if (poll(&wanted, 1, 100) > 0) {
                char buffer[4096];
                const ssize_t got = read(master, buffer, sizeof buffer);
                if (got > 0) said.append(buffer, static_cast<size_t>(got));
            }
        } else {
            usleep(100000);
        }
        ended = waitpid(pid, &status, WNOHANG) == pid;
    }
    if (master >= 0) {
        char buffer[4096];
        for (pollfd wanted{master, POLLIN, 0}; poll(&wanted, 1, 0) > 0;) {
            const ssize_t got = read(master, buffer, sizeof buffer);
            if (got <= 0) break;
            said.append(buffer, static_cast<size_t>(got));
        }
        close(master);
        return said;
    }
    return kirohost_test::ReadWhole(folder / "err.log");
}

TEST(ProgressLine, AKirohostRunShowsTheStagesOfALongExportOnATerminalOnly) {
    const std::filesystem::path folder =
        std::filesystem::path(::testing::TempDir()) / ("kirohost progress " + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    // Six meshes sampled at each of 150000 frames: "Run" and the save take a few seconds, as a long range does.
    // The sanitizers' build samples some ten times slower: one mesh lasts as long there.
#if defined(__SANITIZE_ADDRESS__)
    constexpr int kLongRunMeshes = 1;
#else
    constexpr int kLongRunMeshes = 6;
#endif
    std::ofstream(folder / "long.json") << kirohost_test::AnimatedMeshesScene(kLongRunMeshes, 24000000);

    int status = -1;
    const std::string shown = RunWithStandardError(folder, true, status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << shown;
    // The host's progress bar while "Run" samples the range (first when the pages are looked at for the main
    // job's script, then in the script), the scene file growing while it is saved, and the check that follows,
    // each in place of the one before.
    // (The script's lines are counted below its comments, which say what it leaves out of the scene.)
    for (const char *stage :
         {"\rlooking at the pages for the main job's script: Creating Node List ",
          "\rdefault script:[0-9]+: press Run: Creating Node List ",
          "\rdefault script:[0-9]+: press ID_SAVE_SCENE: writing scene\\.scn~: ", "\rchecking the files written"})
        EXPECT_TRUE(std::regex_search(shown, std::regex(stage))) << stage << "\n" << shown;

    const std::string logged = RunWithStandardError(folder, false, status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << logged;
    EXPECT_EQ(logged.find('\r'), std::string::npos) << "a log gets no progress line:\n" << logged;
    EXPECT_EQ(logged.find("Creating Node List"), std::string::npos) << logged;
    std::filesystem::remove_all(folder);
}

}  // namespace
