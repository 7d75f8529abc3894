// RunPublishWizard: the question, the two texts of the start request and the shell's answer.
#include "files/publish_wizard.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include <shellapi.h>
#include <windows.h>

#include "engine_access.h"
#include "state/export_context.h"

namespace {

// Both texts are built in blocks of this size, which exist only during the call.
constexpr int kWizardTextSize = 260;

// Builds the text into a fresh block; null when memory is short, the text does not fit whole (a cut
// program path would start something else, a cut argument would lose its closing quote) or a quote in
// the part would break the quoting.
char *BuildText(const char *format, const char *part) {
    if (std::strchr(part, '"') != nullptr) return nullptr;
    auto *text = static_cast<char *>(AllocateMemory(kWizardTextSize));
    if (text == nullptr) return nullptr;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    const int length = std::snprintf(text, kWizardTextSize, format, part);
#pragma GCC diagnostic pop
    if (length < 0 || length >= kWizardTextSize) {
        FreeMemory(text);
        return nullptr;
    }
    return text;
}

void ReportCannotStart(HWND owner) {
    MessageBoxA(owner, "Can't execute Kiro publish wizard", "KiRo", MB_OK | MB_ICONERROR);
}

}  // namespace

bool IsAbsoluteWindowsPath(const char *path) {
    if (path == nullptr) return false;
    const auto drive = static_cast<unsigned char>(path[0]);
    if (std::isalpha(drive) && path[1] == ':' && (path[2] == '\\' || path[2] == '/')) return true;
    return (path[0] == '\\' && path[1] == '\\') || (path[0] == '/' && path[1] == '/');
}

void RunPublishWizard(const char *path) {
    HWND owner = GetActiveWindow();
    if (path == nullptr) return;
    if (MessageBoxA(owner, "Would you like to run the Kiro publish wizard ?", "KiRo", MB_YESNO | MB_ICONQUESTION) !=
        IDYES) {
        return;
    }

    // The folder comes from the registry: anything but an absolute folder would let the current folder
    // decide which program starts.
    const char *folder = theExportContext != nullptr ? theExportContext->installPath : "";
    char *program = IsAbsoluteWindowsPath(folder) ? BuildText("%s\\kirowizard.exe", folder) : nullptr;
    char *argument = program != nullptr ? BuildText("\"%s\"", path) : nullptr;
    if (program == nullptr || argument == nullptr) {
        ReportCannotStart(owner);
    } else {
        HINSTANCE result = ShellExecuteA(owner, nullptr, program, argument, nullptr, SW_SHOW);
        if (reinterpret_cast<INT_PTR>(result) <= 32) ReportCannotStart(owner);
    }
    if (program != nullptr) FreeMemory(program);
    if (argument != nullptr) FreeMemory(argument);
}
