// The wizard's starts: the registry's folder looked at as the shell looks at it, and each request of the
// exporter followed to its end.
#include "wizard_requests.h"

#include <sys/wait.h>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <vector>

#include <windows.h>

#include "kiro_testing/scripted_desktop.h"
#include "kiro_testing/scripted_shell.h"
#include "lower_case.h"
#include "scene_json/scene_json.h"
#include "support/printable.h"

namespace kirohost {

namespace {

namespace testing = kiro::testing;
using kiro::support::Printable;

// The lines of the wizard's output repeated when it fails.
constexpr size_t kWizardLinesShown = 20;

// The last lines of a text file, indented for the summary; empty when there are none.
std::string LastLines(const std::string &path, size_t count) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) lines.push_back(Printable(line));
    }
    std::string text;
    for (size_t i = lines.size() > count ? lines.size() - count : 0; i < lines.size(); ++i)
        text += "    " + lines[i] + "\n";
    return text;
}

// A word as a POSIX shell reads it back, so that the started command can be copied from the summary: in
// single quotes, each quote inside closed, escaped and reopened. A word with a character that is not printed
// as it is (support/printable.h) is written as the shells of this system read escapes, $'...' with each such
// byte as \xHH, so that it pastes as the same word and nothing reaches the terminal raw.
std::string ShellQuoted(const std::string &word) {
    if (Printable(word) != word) {
        std::string quoted = "$'";
        for (const char c : word) {
            const auto byte = static_cast<unsigned char>(c);
            if (c == '\'' || c == '\\') {
                quoted += std::string("\\") + c;
            } else if (byte < 0x20 || byte >= 0x7F) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\x%02x", byte);
                quoted += escape;
            } else {
                quoted += c;
            }
        }
        return quoted + "'";
    }
    std::string quoted = "'";
    for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

bool HasDisplay() {
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char *value = std::getenv(name);
        if (value && *value) return true;
    }
    return false;
}

// The installation folder the registry names; nullopt when it names none.
std::optional<std::string> InstallFolder() {
    const auto value = testing::ReadRegistryValue(HKEY_CURRENT_USER, kPluginRegistryKey, "InstallPath");
    if (!value || (value->type != REG_SZ && value->type != REG_EXPAND_SZ)) return std::nullopt;
    std::string text(value->data.begin(), value->data.end());
    text = text.substr(0, text.find('\0'));
    if (text.empty()) return std::nullopt;
    return text;
}

// A folder the exporter builds the wizard's path from: a drive's or a network path.
bool IsAbsoluteFolder(const std::string &folder) {
    const bool drive = folder.size() >= 3 && std::isalpha(static_cast<unsigned char>(folder[0])) && folder[1] == ':' &&
                       (folder[2] == '\\' || folder[2] == '/');
    return drive || folder.rfind("\\\\", 0) == 0 || folder.rfind("//", 0) == 0;
}

// A request to start the wizard, as opposed to the shell's other work (the help file).
bool IsWizardCall(const testing::ShellExecuteCall &call) {
    if (!call.file) return false;
    const std::string file = Lower(*call.file);
    const size_t slash = file.find_last_of("\\/");
    return file.substr(slash == std::string::npos ? 0 : slash + 1) == "kirowizard.exe";
}

// Why the exporter could not start the wizard, as far as a user can tell: what the registry names, or else what
// the shell answered.
std::string WhyNotStarted(const std::vector<const testing::ShellExecuteCall *> &calls) {
    const auto folder = InstallFolder();
    if (!folder) return "the registry names no installation folder, InstallPath";
    if (!IsAbsoluteFolder(*folder))
        return "the installation folder the registry names, " + Printable(*folder) + ", is no full path";
    if (testing::ProgramForFile(*folder + "\\kirowizard.exe").empty())
        return "the installation folder the registry names, " + Printable(*folder) + ", holds no kirowizard";
    for (const testing::ShellExecuteCall *call : calls)
        if (call->processId <= 0)
            return "the shell started nothing for " + Printable(call->file.value_or("")) + ", result " +
                   std::to_string(call->result);
    return "the exporter did not ask the shell to start it";
}

// Waits for the started wizard, the interrupt ignored meanwhile as system() ignores it: Ctrl-C in the terminal
// then ends the wizard alone, and its end is told.
int WaitIgnoringInterrupt(int processId) {
    struct sigaction ignore = {};
    struct sigaction before = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &before);
    const int status = testing::WaitForProgram(processId);
    sigaction(SIGINT, &before, nullptr);
    return status;
}

}  // namespace

bool WizardInstalled() {
    const auto folder = InstallFolder();
    return folder && IsAbsoluteFolder(*folder) && !testing::ProgramForFile(*folder + "\\kirowizard.exe").empty();
}

WizardReport ReportWizardRequests(bool startsAllowed, const std::string &wizardLog, std::ostream &out,
                                  std::ostream &err) {
    size_t asked = 0, refused = 0;
    for (const testing::MessageBoxCall &box : testing::MessageBoxCalls()) {
        if (box.text == kWizardOffer && box.answer == IDYES) ++asked;
        if (box.text == kCannotStartWizard) ++refused;
    }
    std::vector<const testing::ShellExecuteCall *> calls;
    for (const testing::ShellExecuteCall &call : testing::ShellExecuteCalls())
        if (IsWizardCall(call)) calls.push_back(&call);
    WizardReport report;
    report.requested = asked > 0 || !calls.empty();

    if (!startsAllowed) {
        if (!report.requested) return report;
        out << "the exporter asked for the wizard";
        for (size_t i = 0; i < calls.size(); ++i)
            out << (i == 0 ? " on " : " and on ") << Printable(calls[i]->parameters.value_or(""));
        if (refused > 0) out << ", and said \"" << kCannotStartWizard << "\"";
        out << "; kirohost starts it only with --wizard\n";
        return report;
    }

    for (const testing::ShellExecuteCall *call : calls) {
        if (call->processId <= 0) continue;  // the exporter's box follows, told below
        // What was started, word for word: the program and the arguments it was handed, not the exporter's
        // Win32 request.
        out << "started";
        for (const std::string &word : call->argv) out << " " << ShellQuoted(word);
        out << " (process " << call->processId << "); waiting until it is closed\n" << std::flush;
        const int status = WaitIgnoringInterrupt(call->processId);
        if (status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
            out << Printable(call->program) << " was closed\n";
            report.closed = true;
            continue;
        }
        if (status >= 0 && WIFSIGNALED(status) && (WTERMSIG(status) == SIGTERM || WTERMSIG(status) == SIGINT)) {
            out << Printable(call->program) << " was ended by signal " << WTERMSIG(status) << " ("
                << strsignal(WTERMSIG(status)) << ")\n";
            report.closed = true;
            continue;
        }
        report.failed = true;
        err << "kirohost: " << Printable(call->program);
        if (status >= 0 && WIFEXITED(status)) err << " ended with status " << WEXITSTATUS(status);
        else if (status >= 0 && WIFSIGNALED(status))
            err << " was ended by signal " << WTERMSIG(status) << " (" << strsignal(WTERMSIG(status)) << ")";
        else err << " could not be waited for";
        const std::string said = LastLines(wizardLog, kWizardLinesShown);
        err << (said.empty() ? std::string(", saying nothing\n") : ", saying (" + Printable(wizardLog) + "):\n" + said);
        if (!HasDisplay())
            err << "kirohost: no display is set (DISPLAY): the wizard needs one; run kirohost under xvfb-run\n";
    }
    if (refused > 0) {
        out << "the wizard could not be started: the exporter said \"" << kCannotStartWizard << "\" ("
            << WhyNotStarted(calls) << ")\n";
        err << "kirohost: the wizard could not be started\n";
        report.failed = true;
    }
    return report;
}

}  // namespace kirohost
