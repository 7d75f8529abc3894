// A program that stages a file, ended by each signal whose default action ends a process: the staged file is
// gone, the user's file beside it is as it was, and the program ends by that very signal (a shell shows
// 128 + its number). A signal ignored from the start stays ignored, and a fault of the program's own still
// ends it by that fault.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/staged_files.h"

namespace staged_files_test {

namespace fs = std::filesystem;

// Every signal whose default action ends the process, from the system's own table of default actions: all
// of them but those that stop the process (SIGSTOP, SIGTSTP, SIGTTIN, SIGTTOU), continue it (SIGCONT) or are
// ignored (SIGCHLD, SIGURG, SIGWINCH), and SIGKILL, which cannot be caught. The numbers below SIGRTMIN that the
// C library keeps for itself are no signal of the system's table.
std::vector<int> SignalsThatEndAProcess() {
    const int notEnding[] = {SIGKILL, SIGSTOP, SIGTSTP, SIGTTIN, SIGTTOU, SIGCONT, SIGCHLD, SIGURG, SIGWINCH};
    std::vector<int> signals;
    for (int signal = 1; signal < 32; ++signal)
        if (std::find(std::begin(notEnding), std::end(notEnding), signal) == std::end(notEnding))
            signals.push_back(signal);
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) signals.push_back(signal);
    return signals;
}

std::string SignalName(int signal) {
    if (signal >= SIGRTMIN) return "RTMIN_plus_" + std::to_string(signal - SIGRTMIN);
    const char *name = sigabbrev_np(signal);
    return name != nullptr ? name : "signal_" + std::to_string(signal);
}

std::string ReadWhole(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What a child that stages a file does before the signal; it tells the parent when the file is listed.
enum class ChildDoes { Waits, IgnoresFirst, Faults, IsSignalledWhileMaking };

class StagedFilesSignal : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        folder = fs::path(::testing::TempDir()) /
                 ("staged files " + std::to_string(getpid()) + " " + SignalName(GetParam()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        std::ofstream(folder / "scene.scn") << "the user's own";
    }
    void TearDown() override { fs::remove_all(folder); }

    // Forks a child that removes its staged files on a signal, stages "scene.scn~" and then does what it is
    // told; the wait status once it ended (after the signal, or after SIGKILL when it outlived it).
    int RunChild(int signal, ChildDoes does) {
        int ready[2];
        if (pipe(ready) != 0) return -1;
        std::fflush(nullptr);
        const pid_t pid = fork();
        if (pid == 0) {
            close(ready[0]);
            const struct rlimit noCore = {0, 0};  // SIGQUIT, SIGSEGV and the others that dump one
            setrlimit(RLIMIT_CORE, &noCore);
            if (does == ChildDoes::IgnoresFirst) std::signal(signal, SIG_IGN);
            kiro::support::RemoveStagedFilesWhenInterrupted();
            const std::string staged = (folder / "scene.scn~").string();
            if (does == ChildDoes::IsSignalledWhileMaking) {
                // The signal comes as the file exists and is not listed yet, sent as from outside.
                const kiro::support::SignalsHeld hold;
                std::ofstream(staged) << "half a scene";
                kill(getpid(), signal);
                kiro::support::StagedFileMade(staged);
            } else {
                std::ofstream(staged) << "half a scene";
                kiro::support::StagedFileMade(staged);
            }
            if (does == ChildDoes::Faults) Fault(signal);
            const char byte = 1;
            if (write(ready[1], &byte, 1) != 1) _exit(3);
            for (int i = 0; i < 100; ++i) usleep(100000);  // ten seconds, far beyond the signal
            _exit(0);
        }
        close(ready[1]);
        char byte = 0;
        const bool listed = pid > 0 && read(ready[0], &byte, 1) == 1;
        close(ready[0]);
        if (pid <= 0) return -1;
        if (listed && does != ChildDoes::IsSignalledWhileMaking) kill(pid, signal);
        int status = 0;
        // An ignored signal leaves the child sleeping: it is ended once it had the time to act on the signal.
        if (does == ChildDoes::IgnoresFirst) {
            usleep(300000);
            kill(pid, SIGKILL);
        }
        waitpid(pid, &status, 0);
        return status;
    }

    // The fault itself, as the processor raises it, in instructions of its own that no sanitizer checks
    // first (a store to address 0, a division by 0, an undefined instruction).
    static void Fault(int signal) {
#if defined(__x86_64__)
        if (signal == SIGSEGV) asm volatile("movl $1, 0" ::: "memory");
        if (signal == SIGFPE) asm volatile("xorl %%ecx, %%ecx\n\tcltd\n\tidivl %%ecx" : : "a"(1) : "ecx", "edx");
        if (signal == SIGILL) asm volatile("ud2");
#endif
        _exit(4);  // no such fault here
    }

    fs::path folder;
};

TEST_P(StagedFilesSignal, RemovesTheStagedFileAndEndsByTheSignal) {
    const int signal = GetParam();
    const int status = RunChild(signal, ChildDoes::Waits);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "wait status " << status;
    EXPECT_FALSE(fs::exists(folder / "scene.scn~"));
    EXPECT_EQ(ReadWhole(folder / "scene.scn"), "the user's own");
}

INSTANTIATE_TEST_SUITE_P(EveryEndingSignal, StagedFilesSignal, ::testing::ValuesIn(SignalsThatEndAProcess()),
                         [](const ::testing::TestParamInfo<int> &info) { return SignalName(info.param); });

// A signal that comes between the making of a staged file and its listing (the faults too, which no hold
// blocks) waits until the file is listed, and then removes it.
class StagedFilesSignalWhileMaking : public StagedFilesSignal {};

TEST_P(StagedFilesSignalWhileMaking, WaitsUntilTheFileIsListed) {
    const int signal = GetParam();
    const int status = RunChild(signal, ChildDoes::IsSignalledWhileMaking);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "wait status " << status;
    EXPECT_FALSE(fs::exists(folder / "scene.scn~"));
    EXPECT_EQ(ReadWhole(folder / "scene.scn"), "the user's own");
}

INSTANTIATE_TEST_SUITE_P(EveryEndingSignal, StagedFilesSignalWhileMaking, ::testing::ValuesIn(SignalsThatEndAProcess()),
                         [](const ::testing::TestParamInfo<int> &info) { return SignalName(info.param); });

// nohup's SIGHUP, and any other signal a program is started with ignored, is ignored still: the staged file
// stays for the program to finish.
class StagedFilesIgnoredSignal : public StagedFilesSignal {};

TEST_P(StagedFilesIgnoredSignal, StaysIgnored) {
    const int status = RunChild(GetParam(), ChildDoes::IgnoresFirst);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "wait status " << status;
    EXPECT_EQ(ReadWhole(folder / "scene.scn~"), "half a scene");
}

INSTANTIATE_TEST_SUITE_P(SomeIgnoredSignals, StagedFilesIgnoredSignal, ::testing::Values(SIGHUP, SIGPROF, SIGRTMIN),
                         [](const ::testing::TestParamInfo<int> &info) { return SignalName(info.param); });

// A fault of the program's own removes the staged file too, and then is told as it would have been: the
// process ends by the fault (with a sanitizer, by the sanitizer's report of it).
class StagedFilesOwnFault : public StagedFilesSignal {};

TEST_P(StagedFilesOwnFault, RemovesTheStagedFileAndIsToldAsTheFault) {
#if !defined(__x86_64__)
    GTEST_SKIP() << "the faults are made by x86-64 instructions";
#endif
    const int signal = GetParam();
    // A sanitizer in this build handles the fault in the child as it does here.
    struct sigaction here = {};
    sigaction(signal, nullptr, &here);
    const bool sanitizerHandles = (here.sa_flags & SA_SIGINFO) != 0 || here.sa_handler != SIG_DFL;
    const int status = RunChild(signal, ChildDoes::Faults);
    EXPECT_FALSE(fs::exists(folder / "scene.scn~"));
    EXPECT_EQ(ReadWhole(folder / "scene.scn"), "the user's own");
    if (sanitizerHandles) {
        // It reports the fault and ends the process its own way, not by the fault's default action.
        EXPECT_FALSE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "wait status " << status;
        EXPECT_FALSE(WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 4))
            << "wait status " << status;
    } else {
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "wait status " << status;
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, StagedFilesOwnFault, ::testing::Values(SIGSEGV, SIGFPE, SIGILL),
                         [](const ::testing::TestParamInfo<int> &info) { return SignalName(info.param); });

// What the removal says on standard error: the line a progress line left open is ended, and one line names what
// was removed (made printable) and says that the rest is as it was; with nothing staged, the line is only ended;
// a program that did not ask for the words gets none.
TEST(StagedFilesSaid, TheLineIsEndedAndTheRemovalToldInOneLine) {
    const fs::path folder = fs::path(::testing::TempDir()) / ("staged files said " + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string a = (folder / "scene.scn~").string(), b = (folder / "scene\x1b[2J.Log~").string();
    const std::string shownB = (folder / "scene\\u001b[2J.Log~").string();
    struct Case {
        const char *name;
        bool told;                        // the program asked for the words
        std::vector<std::string> staged;  // the files staged when the signal comes
        bool lineOpen;
        int signal;
        std::string said;  // standard error after the progress line's text
    };
    const std::string progress = "writing scene.scn~: 511 bytes";
    const std::string rest = "; the files there before are as they were\n";
    const Case cases[] = {
        {"one file",
         true,
         {a},
         true,
         SIGINT,
         progress + "\nprog: interrupted: removed the part-written file " + a + rest},
        {"two files",
         true,
         {a, b},
         true,
         SIGTERM,
         progress + "\nprog: interrupted: removed the part-written files " + a + ", " + shownB + rest},
        {"no line open",
         true,
         {a},
         false,
         SIGHUP,
         progress + "prog: interrupted: removed the part-written file " + a + rest},
        {"nothing staged", true, {}, true, SIGINT, progress + "\n"},
        {"no words asked for", false, {a}, false, SIGINT, progress},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path err = folder / "err.txt";
        std::fflush(nullptr);
        const pid_t pid = fork();
        if (pid == 0) {
            const int fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd < 0 || dup2(fd, STDERR_FILENO) < 0) _exit(3);
            if (c.told) kiro::support::TellRemovalWhenInterrupted("prog");
            kiro::support::RemoveStagedFilesWhenInterrupted();
            for (const std::string &path : c.staged) {
                std::ofstream(path) << "half";
                kiro::support::StagedFileMade(path);
            }
            if (write(STDERR_FILENO, progress.data(), progress.size()) < 0) _exit(3);
            kiro::support::LineOpenOnStandardError(c.lineOpen);
            raise(c.signal);
            _exit(4);
        }
        ASSERT_GT(pid, 0);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << "wait status " << status;
        EXPECT_EQ(ReadWhole(err), c.said);
        for (const std::string &path : c.staged) EXPECT_FALSE(fs::exists(path)) << path;
    }
    fs::remove_all(folder);
}

}  // namespace staged_files_test
