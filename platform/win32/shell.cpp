// The shell's start of programs: every request recorded; a real start, when the scripting surface allows
// it, by posix_spawn of the mapped program with the arguments split as a Windows program would split them.
#include <shellapi.h>

#include <cctype>
#include <errno.h>
#include <spawn.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "desktop.h"
#include "kiro_testing/scripted_shell.h"

extern char **environ;

namespace kiro::win32 {
namespace {

struct ShellState {
    std::vector<kiro::testing::ShellExecuteCall> calls;
    bool startsAllowed = false;
    std::vector<pid_t> started;  // reaped once they end, so that no child stays a zombie
};

ShellState& Shell() {
    static ShellState state;
    return state;
}

void ReapEndedChildren() {
    auto& started = Shell().started;
    for (size_t i = 0; i < started.size();) {
        int status = 0;
        if (waitpid(started[i], &status, WNOHANG) != 0) {
            started.erase(started.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
}

bool IsExecutableFile(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

bool IsRegularFile(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The last part of a Win32 path, after '\' or '/'.
std::string FileNamePart(const std::string& path) {
    const size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool NamesTheWizard(const std::string& win32File) {
    return strcasecmp(FileNamePart(win32File).c_str(), "kirowizard.exe") == 0;
}

// The installed wizard: beside the running program first, then on PATH (absolute entries only: an empty
// or relative entry would make the current folder decide what starts).
std::string InstalledWizard() {
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length > 0) {
        std::string folder(self, static_cast<size_t>(length));
        folder = folder.substr(0, folder.find_last_of('/'));
        if (IsExecutableFile(folder + "/kirowizard")) return folder + "/kirowizard";
    }
    const char* path = std::getenv("PATH");
    std::string entries = path != nullptr ? path : "";
    size_t start = 0;
    while (start <= entries.size()) {
        size_t end = entries.find(':', start);
        if (end == std::string::npos) end = entries.size();
        const std::string entry = entries.substr(start, end - start);
        if (!entry.empty() && entry[0] == '/' && IsExecutableFile(entry + "/kirowizard")) return entry + "/kirowizard";
        start = end + 1;
    }
    return std::string();
}

INT_PTR Start(const std::string& program, const std::vector<std::string>& arguments,
              const std::optional<std::string>& directory, int* processId) {
    std::vector<std::string> vector;
    vector.push_back(program);
    // The program runs on this system: an argument naming a mapped drive path ("Z:\\scenes\\a.scn") is
    // handed over as the file's own path here, any other argument as it was split.
    for (const std::string& argument : arguments) {
        const bool drivePath = argument.size() >= 3 && std::isalpha(static_cast<unsigned char>(argument[0])) &&
                               argument[1] == ':' && (argument[2] == '\\' || argument[2] == '/');
        DWORD error = 0;
        const auto posix = drivePath ? ToPosixPath(argument, &error) : std::nullopt;
        vector.push_back(posix ? *posix : argument);
    }
    std::vector<char*> argv;
    for (std::string& argument : vector) argv.push_back(argument.data());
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
        posix_spawn_file_actions_addchdir_np(&actions, folder->c_str());
    }
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) return failed == ENOMEM ? SE_ERR_OOM : SE_ERR_ACCESSDENIED;
    Shell().started.push_back(pid);
    *processId = static_cast<int>(pid);
    return 42;
}

}  // namespace

void ResetShell() {
    ReapEndedChildren();
    Shell().calls.clear();
    Shell().startsAllowed = false;
}

}  // namespace kiro::win32

namespace kiro::testing {

const std::vector<ShellExecuteCall>& ShellExecuteCalls() { return kiro::win32::Shell().calls; }

void AllowProgramStarts(bool allow) { kiro::win32::Shell().startsAllowed = allow; }

std::vector<std::string> SplitWindowsArguments(const std::string& parameters) {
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
        inArgument = true;
        if (c == '\\') {
            size_t backslashes = 0;
            while (i < n && parameters[i] == '\\') {
                ++backslashes;
                ++i;
            }
            if (i < n && parameters[i] == '"') {
                current.append(backslashes / 2, '\\');
                if (backslashes % 2 == 1) {
                    current += '"';
                    ++i;
                }
                // An even count leaves the quote to delimit, on the next round.
            } else {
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
    if (inArgument) arguments.push_back(current);
    return arguments;
}

std::string ProgramForFile(const std::string& win32File) {
    if (kiro::win32::NamesTheWizard(win32File)) return kiro::win32::InstalledWizard();
    DWORD error = 0;
    const auto posix = kiro::win32::ToPosixPath(win32File, &error);
    if (posix && kiro::win32::IsExecutableFile(*posix)) return *posix;
    return std::string();
}

}  // namespace kiro::testing

HINSTANCE WINAPI ShellExecuteA(HWND hwnd, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters, LPCSTR lpDirectory,
                               INT nShowCmd) {
    using namespace kiro::win32;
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
    if (lpOperation != nullptr && strcasecmp(lpOperation, "open") != 0) {
        result = SE_ERR_NOASSOC;
    } else if (lpFile == nullptr || lpFile[0] == '\0') {
        result = SE_ERR_FNF;
    } else if (!posix) {
        result = SE_ERR_PNF;
    } else {
        const bool allowed = Shell().startsAllowed;
        call.program = kiro::testing::ProgramForFile(lpFile);
        // The wizard's installed program stands for its Windows executable when real starts are allowed.
        const bool present = IsRegularFile(*posix) || (allowed && NamesTheWizard(lpFile) && !call.program.empty());
        if (!present) {
            result = SE_ERR_FNF;
        } else if (allowed) {
            result = call.program.empty() ? SE_ERR_NOASSOC
                                          : Start(call.program, call.arguments, call.directory, &call.processId);
        }
    }
    call.result = result;
    Shell().calls.push_back(call);
    return reinterpret_cast<HINSTANCE>(result);
}
