// A real kirohost run by an ordinary user, where folders and files refuse it: each failure names the file and
// the system's reason ("Permission denied"), which root, whom nothing refuses, never meets. The runs switch to
// the user "nobody" with setpriv; where that cannot be done (not root, no setpriv), the test is skipped.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Makes one shell word of any text. Nothing is special inside single quotes except the quote
// itself, which is written by closing, adding an escaped quote and opening again: a'b becomes
// 'a'\''b'.
std::string Quoted(const std::string &word) {
    std::string quoted = "'";
    for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

struct NobodysRun {
    // Stays -1 when the pipe cannot be opened or the program is ended by a signal, so it never
    // looks like an exit code.
    int status = -1;
    std::string output;  // standard output and error together
};

// The arguments go into the shell command as they are, so callers must pass each path through
// Quoted.
NobodysRun AsNobody(const std::string &arguments) {
    const std::string command = "setpriv --reuid=nobody --regid=nogroup --clear-groups " + Quoted(KIROHOST_PROGRAM) +
                                " --modules " + Quoted(KIRO_MODULE_DIR) + " --quiet " + arguments + " 2>&1";
    NobodysRun run;
    FILE *pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    char buffer[4096];
    // Reads until the program closes its output, before pclose waits for it; otherwise a long
    // output could fill the pipe and block the program. The count is passed on because the buffer
    // has no terminating null.
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.output.append(buffer, n);
    const int raw = pclose(pipe);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

class UnprivilegedRun : public ::testing::Test {
protected:
    // Each skip returns from here at once, so the later steps can rely on the earlier checks.
    void SetUp() override {
        if (geteuid() != 0) GTEST_SKIP() << "only root can run a program as another user here";
        if (std::system("setpriv --reuid=nobody --regid=nogroup --clear-groups true 2>/dev/null") != 0)
            GTEST_SKIP() << "setpriv cannot switch to the user nobody";
        // The spaces in the name put the quoting of paths to the test, and the process number
        // keeps runs at the same time apart.
        folder = fs::path(::testing::TempDir()) / ("kirohost unprivileged " + std::to_string(getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        // Set separately because the umask limits the mode of a newly made folder, and nobody must
        // be able to write here.
        fs::permissions(folder, fs::perms::all);
        // Switching users may work while the program or its modules lie where nobody cannot reach
        // them; a trial run finds that out before any case is judged.
        if (AsNobody("--version").status != 0) GTEST_SKIP() << "the user nobody cannot run this build's kirohost";
    }
    void TearDown() override {
        // TearDown also runs after a skip, when the folder may not have been named yet.
        if (!folder.empty()) fs::remove_all(folder);
    }
    // A folder anybody may write into, or only read.
    fs::path Folder(const std::string &name, bool writable) {
        const fs::path path = folder / name;
        fs::create_directories(path);
        // Root makes the folder and stays its owner, so nobody falls under the rights of others:
        // read and enter, but not write.
        fs::permissions(path, writable ? fs::perms::all
                                       : fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                             fs::perms::others_read | fs::perms::others_exec);
        return path;
    }
    fs::path folder;
};

TEST_F(UnprivilegedRun, EveryRefusalNamesTheFileAndPermissionDenied) {
    const fs::path readOnly = Folder("RO", false);
    const fs::path out = Folder("out", true);
    // The read-only folder lies inside a writable one, so the run accepts its output folder and is
    // refused only when a command reaches ro.
    Folder("out/ro", false);
    const fs::path framesOut = Folder("frames out", true);
    // This folder exists already, so making it succeeds and the refusal comes at the first file
    // written into it.
    Folder("frames out/frames", false);
    const std::string script = (folder / "job.txt").string();
    // The temporary stream closes at the end of the statement, so the whole script is on disk
    // before a run reads it.
    std::ofstream(script) << "press Run\n"
                             "frames ro/frames 1\n"
                             "close\n";
    const std::string saves = (folder / "saves.txt").string();
    // The answers stand before the press that brings up the dialogs: first the path, then OK to
    // the message that the file could not be written.
    std::ofstream(saves) << "press Run\n"
                            "answer save ro/scene.scn\n"
                            "answer message IDOK\n"
                            "press ID_SAVE_SCENE\n"
                            "close\n";
    const std::string ro = readOnly.string(), o = out.string(), f = framesOut.string();
    struct Case {
        std::string arguments;
        std::string message;
    };
    const Case cases[] = {
        {"--out " + Quoted(ro), "kirohost: cannot keep the plug-in's registry in " + ro + "/kiro: Permission denied\n"},
        {"--out " + Quoted(ro + "/sub"), "kirohost: cannot make the output folder " + ro + "/sub: Permission denied\n"},
        {"--out " + Quoted(o) + " --script " + Quoted(script), "kirohost: " + script +
                                                                   ":2: frames ro/frames 1: cannot make the folder " +
                                                                   o + "/ro/frames: Permission denied\n"},
        {"--out " + Quoted(f) + " --ticks 5",
         "kirohost: default script:11: frames frames 5: cannot write " + f + "/frames/index.txt: Permission denied\n"},
        {"--out " + Quoted(o) + " --script " + Quoted(saves),
         "  " + o + "/ro/scene.scn: not written: the plug-in said \"The file Z:" +
             [&] {
                 // The plug-in names the file by its Windows path, so /tmp/x is expected as
                 // Z:\tmp\x, while the reason in brackets keeps the slashes of the host.
                 std::string host = o;
                 for (char &c : host) c = c == '/' ? '\\' : c;
                 return host;
             }() +
             "\\ro\\scene.scn could not be written.\" (" + o + "/ro/scene.scn~: Permission denied)\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments);
        const NobodysRun run = AsNobody(c.arguments);
        EXPECT_EQ(run.status, 3) << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
    }
}

}  // namespace
