// The shell's start of programs: every request recorded; a real start, when the scripting surface allows
// it, by posix_spawn of the mapped program with the arguments split as a Windows program would split them.
#include <shellapi.h>

#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cctype>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "desktop.h"
#include "kiro_testing/scripted_shell.h"

// POSIX leaves this declaration to the program. It is handed to posix_spawn so that a started
// program inherits this process's environment.
extern char **environ;

namespace kiro::win32 {
namespace {

// A process id sits in started until it is reaped and then moves to ended with its status.
struct ShellState {
    std::vector<kiro::testing::ShellExecuteCall> calls;
    bool startsAllowed = false;
    std::string outputFile;      // where started programs write; empty: where this process writes
    std::vector<pid_t> started;  // reaped once they end, so that no child stays a zombie
    std::map<pid_t, int> ended;  // the wait status of each started program reaped so far
};

ShellState &Shell() {
    static ShellState state;
    return state;
}

// Collects finished programs without blocking. It runs at each ShellExecuteA call and at reset, so
// there is no signal handler.
void ReapEndedChildren() {
    auto &started = Shell().started;
    for (size_t i = 0; i < started.size();) {
        int status = 0;
        const pid_t reaped = waitpid(started[i], &status, WNOHANG);
        // Zero means still running. An error, such as a child already reaped elsewhere, also drops
        // the id, but without a status.
        if (reaped != 0) {
            if (reaped == started[i]) Shell().ended[reaped] = status;
            // Erasing moves the next id into this position, so the index advances just when an id
            // is kept.
            started.erase(started.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
}

bool IsExecutableFile(const std::string &path) {
    struct stat info {};
    // The regular file test matters because directories usually carry the execute bit too.
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

bool IsRegularFile(const std::string &path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// A Windows program's name without its ".exe" (any letter case); empty when it has none.
std::string WithoutExe(const std::string &win32File) {
    const size_t slash = win32File.find_last_of("\\/");
    const size_t name = slash == std::string::npos ? 0 : slash + 1;
    // Five characters are the least a name can have, one plus ".exe"; a file called just ".exe"
    // gives an empty result.
    if (win32File.size() < name + 5 || strcasecmp(win32File.c_str() + win32File.size() - 4, ".exe") != 0)
        return std::string();
    return win32File.substr(0, win32File.size() - 4);
}

// Returns a value above 32 on success, as ShellExecute does, or an SE_ERR code. The two output
// parameters are written on success alone.
INT_PTR Start(const std::string &program, const std::vector<std::string> &arguments,
              const std::optional<std::string> &directory, int *processId, std::vector<std::string> *started) {
    std::vector<std::string> vector;
    vector.push_back(program);
    // The program runs on this system: an argument naming a mapped drive path ("Z:\\scenes\\a.scn") is
    // handed over as the file's own path here, any other argument as it was split.
    for (const std::string &argument : arguments) {
        const bool drivePath = argument.size() >= 3 && std::isalpha(static_cast<unsigned char>(argument[0])) &&
                               argument[1] == ':' && (argument[2] == '\\' || argument[2] == '/');
        DWORD error = 0;
        const auto posix = drivePath ? ToPosixPath(argument, &error) : std::nullopt;
        // A drive path that cannot be translated is passed on unchanged rather than failing the
        // start.
        vector.push_back(posix ? *posix : argument);
    }
    std::vector<char *> argv;
    // The pointers lead into the strings of the vector, which must not change until posix_spawn
    // has returned.
    for (std::string &argument : vector) argv.push_back(argument.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (directory) {
        DWORD error = 0;
        const auto folder = ToPosixPath(*directory, &error);
        if (!folder) {
            posix_spawn_file_actions_destroy(&actions);
            return SE_ERR_PNF;
        }
        // File actions run in the order they are added, so a relative output file is opened from
        // this folder.
        posix_spawn_file_actions_addchdir_np(&actions, folder->c_str());
    }
    if (!Shell().outputFile.empty()) {
        // Opened for appending, so several programs can share the file. Standard error is then
        // duplicated from the redirected output and lands there too.
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, Shell().outputFile.c_str(),
                                         O_WRONLY | O_CREAT | O_APPEND, 0644);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    }
    pid_t pid = 0;
    // Reports failure through its return value, not errno, and does not search PATH.
    const int failed = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) return failed == ENOMEM ? SE_ERR_OOM : SE_ERR_ACCESSDENIED;
    Shell().started.push_back(pid);
    *processId = static_cast<int>(pid);
    *started = std::move(vector);
    return 42;
}

}  // namespace

// Programs still running stay in the started list, so they can still be reaped or waited for. The
// statuses of ended ones are forgotten, and WaitForProgram then gives -1 for them.
void ResetShell() {
    ReapEndedChildren();
    Shell().calls.clear();
    Shell().startsAllowed = false;
    Shell().outputFile.clear();
    Shell().ended.clear();
}

}  // namespace kiro::win32

namespace kiro::testing {

const std::vector<ShellExecuteCall> &ShellExecuteCalls() { return kiro::win32::Shell().calls; }

void AllowProgramStarts(bool allow) { kiro::win32::Shell().startsAllowed = allow; }

void CaptureProgramOutput(const std::string &posixFile) { kiro::win32::Shell().outputFile = posixFile; }

// Blocks until the program ends and returns the raw wait status, to be read with WIFEXITED and
// WEXITSTATUS; an unknown id gives -1.
int WaitForProgram(int processId) {
    auto &shell = kiro::win32::Shell();
    const pid_t pid = static_cast<pid_t>(processId);
    // The program may have been reaped already, and a second waitpid on it would fail.
    if (auto ended = shell.ended.find(pid); ended != shell.ended.end()) return ended->second;
    auto running = std::find(shell.started.begin(), shell.started.end(), pid);
    if (running == shell.started.end()) return -1;
    int status = 0;
    pid_t reaped = -1;
    do {
        reaped = waitpid(pid, &status, 0);
    } while (reaped < 0 && errno == EINTR);
    shell.started.erase(running);
    if (reaped != pid) return -1;
    // Kept so that waiting again for the same program gives the same answer.
    shell.ended[pid] = status;
    return status;
}

// Splits by the Windows quoting rules, so that a "b c" d\"e gives three arguments: a, then b c,
// then d"e.
std::vector<std::string> SplitWindowsArguments(const std::string &parameters) {
    std::vector<std::string> arguments;
    std::string current;
    bool inArgument = false;
    bool quoted = false;
    size_t i = 0;
    const size_t n = parameters.size();
    while (i < n) {
        const char c = parameters[i];
        if (!quoted && (c == ' ' || c == '\t')) {
            if (inArgument) arguments.push_back(current);
            current.clear();
            inArgument = false;
            ++i;
            continue;
        }
        // Set before the quotes are looked at, so that a bare "" still yields an empty argument.
        inArgument = true;
        if (c == '\\') {
            size_t backslashes = 0;
            while (i < n && parameters[i] == '\\') {
                ++backslashes;
                ++i;
            }
            if (i < n && parameters[i] == '"') {
                // Before a quote, two backslashes stand for one. Two and a quote give one
                // backslash and a delimiter; three and a quote give one backslash and a literal
                // quote.
                current.append(backslashes / 2, '\\');
                if (backslashes % 2 == 1) {
                    current += '"';
                    ++i;
                }
                // An even count leaves the quote to delimit, on the next round.
            } else {
                // Without a quote behind them backslashes are ordinary, so C:\dir survives as
                // written.
                current.append(backslashes, '\\');
            }
            continue;
        }
        if (c == '"') {
            if (quoted && i + 1 < n && parameters[i + 1] == '"') {
                current += '"';  // a doubled quote inside quotes is one quote, and the quoted part ends
                quoted = false;
                i += 2;
                continue;
            }
            quoted = !quoted;
            ++i;
            continue;
        }
        current += c;
        ++i;
    }
    // The last argument has no blank after it; an unclosed quote simply ends with the string.
    if (inArgument) arguments.push_back(current);
    return arguments;
}

// The file as named is tried first, then the name without ".exe"; an empty result means neither is
// an executable file.
std::string ProgramForFile(const std::string &win32File) {
    DWORD error = 0;
    const auto posix = kiro::win32::ToPosixPath(win32File, &error);
    if (posix && kiro::win32::IsExecutableFile(*posix)) return *posix;
    // A program built for this system carries no ".exe": "kirowizard" stands for "kirowizard.exe" beside it.
    const std::string bare = kiro::win32::WithoutExe(win32File);
    const auto program = bare.empty() ? std::nullopt : kiro::win32::ToPosixPath(bare, &error);
    if (program && kiro::win32::IsExecutableFile(*program)) return *program;
    return std::string();
}

}  // namespace kiro::testing

HINSTANCE WINAPI ShellExecuteA(HWND hwnd, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters, LPCSTR lpDirectory,
                               INT nShowCmd) {
    using namespace kiro::win32;
    // Done first, so that statuses of programs that ended since the last call are on record.
    ReapEndedChildren();
    kiro::testing::ShellExecuteCall call{};
    call.owner = hwnd;
    if (lpOperation) call.operation = lpOperation;
    if (lpFile) call.file = lpFile;
    if (lpParameters) call.parameters = lpParameters;
    if (lpDirectory) call.directory = lpDirectory;
    call.showCommand = nShowCmd;
    call.arguments = kiro::testing::SplitWindowsArguments(lpParameters ? lpParameters : "");

    INT_PTR result = 42;
    DWORD error = 0;
    const auto posix = lpFile && lpFile[0] ? ToPosixPath(lpFile, &error) : std::nullopt;
    // No operation means "open"; any other verb, such as "print", is refused before the file is
    // considered.
    if (lpOperation != nullptr && strcasecmp(lpOperation, "open") != 0) {
        result = SE_ERR_NOASSOC;
    } else if (lpFile == nullptr || lpFile[0] == '\0') {
        result = SE_ERR_FNF;
    } else if (!posix) {
        result = SE_ERR_PNF;
    } else {
        const bool allowed = Shell().startsAllowed;
        call.program = kiro::testing::ProgramForFile(lpFile);
        // A document counts as present though it has no program, and "viewer.exe" does when just
        // "viewer" exists. With starts not allowed, both still answer 42 and nothing runs.
        const bool present = IsRegularFile(*posix) || !call.program.empty();
        if (!present) {
            result = SE_ERR_FNF;
        } else if (allowed) {
            result = call.program.empty()
                         ? SE_ERR_NOASSOC
                         : Start(call.program, call.arguments, call.directory, &call.processId, &call.argv);
        }
    }
    call.result = result;
    // Recorded last, so the entry holds the result and any process id and arguments; refused
    // requests are recorded as well.
    Shell().calls.push_back(call);
    return reinterpret_cast<HINSTANCE>(result);
}
