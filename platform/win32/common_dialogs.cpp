// Message boxes and the save-file dialog, answered from the scripted desktop's queues.
#include <cstring>
#include <string>

#include "desktop.h"

using kiro::win32::Desktop;

namespace {

// The buttons a message box of this type offers.
bool Offers(UINT type, int answer) {
    // Masking drops the icon, default-button and modality flags, which share the same UINT.
    // MB_YESNO | MB_ICONQUESTION is 0x24, and the mask leaves 4, MB_YESNO.
    switch (type & MB_TYPEMASK) {
    case MB_OK: return answer == IDOK;
    case MB_OKCANCEL: return answer == IDOK || answer == IDCANCEL;
    case MB_ABORTRETRYIGNORE: return answer == IDABORT || answer == IDRETRY || answer == IDIGNORE;
    case MB_YESNOCANCEL: return answer == IDYES || answer == IDNO || answer == IDCANCEL;
    case MB_YESNO: return answer == IDYES || answer == IDNO;
    case MB_RETRYCANCEL: return answer == IDRETRY || answer == IDCANCEL;
    // A type outside the six sets accepts nothing, so MessageBoxA reports whatever answer is
    // queued for it and falls back to Dismissal, which gives IDOK.
    default: return false;
    }
}

// A button's name, for messages.
std::string ButtonName(int answer) {
    static const char *const names[] = {"", "IDOK", "IDCANCEL", "IDABORT", "IDRETRY", "IDIGNORE", "IDYES", "IDNO"};
    // The table is indexed by the Win32 values themselves, IDOK being 1 and IDNO 7. Anything
    // outside 1 to 7 comes out as digits, so a queued 9 reads "9".
    return answer > 0 && answer < 8 ? names[answer] : std::to_string(answer);
}

// The buttons of a box of this type, for messages: "IDYES, IDNO".
std::string ButtonsOf(UINT type) {
    std::string list;
    for (int answer = IDOK; answer <= IDNO; ++answer)
        if (Offers(type, answer)) list += (list.empty() ? "" : ", ") + ButtonName(answer);
    return list;
}

// What dismissing a box without choosing gives.
int Dismissal(UINT type) {
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
    case MB_YESNOCANCEL:
    case MB_RETRYCANCEL: return IDCANCEL;
    case MB_YESNO: return IDNO;
    case MB_ABORTRETRYIGNORE: return IDABORT;
    default: return IDOK;
    }
}

bool Rooted(const std::string &path) {
    // A bare drive prefix such as "Z:name" counts as rooted too, so the caller's initial folder is
    // not put in front of it.
    return (path.size() >= 2 && path[1] == ':') || (!path.empty() && (path[0] == '\\' || path[0] == '/'));
}

}  // namespace

extern "C" {

int WINAPI MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType) {
    Desktop &desktop = Desktop::Get();
    kiro::testing::MessageBoxCall call{hWnd, lpText ? lpText : "", lpCaption ? lpCaption : "Error", uType, 0, true};
    // With nothing queued the box still returns, with its dismissal answer, so the program under
    // test runs on and the problem shows up in the error list instead of as a hang.
    if (desktop.boxAnswers.empty()) {
        call.expected = false;
        call.answer = Dismissal(uType);
        desktop.Error("unexpected message box \"" + call.caption + "\": \"" + call.text + "\"");
    } else {
        // Copied before the pop, which destroys the queue's element.
        Desktop::BoxAnswer answer = desktop.boxAnswers.front();
        desktop.boxAnswers.pop_front();
        call.answer = answer.answer;
        // An answer the box cannot take was meant for another box: this one came unexpected.
        if (!Offers(uType, answer.answer)) {
            desktop.Error("unexpected message box \"" + call.caption + "\": \"" + call.text + "\" (buttons " +
                          ButtonsOf(uType) + "; the answer queued, " + ButtonName(answer.answer) +
                          ", is none of them)");
            // The unsuitable answer stays consumed. The program gets a button that its box really
            // has, and the text and caption checks below still run against the queued entry.
            call.answer = Dismissal(uType);
            call.expected = false;
        }
        if (answer.text && *answer.text != call.text)
            desktop.Error("message box text \"" + call.text + "\" where \"" + *answer.text + "\" was expected");
        if (answer.caption && *answer.caption != call.caption)
            desktop.Error("message box caption \"" + call.caption + "\" where \"" + *answer.caption +
                          "\" was expected");
    }
    desktop.boxCalls.push_back(call);
    return call.answer;
}

BOOL WINAPI GetSaveFileNameA(LPOPENFILENAMEA lpofn) {
    Desktop &desktop = Desktop::Get();
    // Cleared on entry so that a cancelled dialog leaves 0. That is how a caller of
    // CommDlgExtendedError tells a cancel from a failure.
    desktop.commDlgError = 0;
    if (!lpofn ||
        (lpofn->lStructSize != sizeof(OPENFILENAMEA) && lpofn->lStructSize != OPENFILENAME_SIZE_VERSION_400A)) {
        desktop.commDlgError = CDERR_STRUCTSIZE;
        return FALSE;
    }
    kiro::testing::SaveFileCall call{};
    call.structSize = lpofn->lStructSize;
    call.owner = lpofn->hwndOwner;
    if (lpofn->lpstrFilter) {
        // Pairs of terminated texts up to the empty one: keep every byte through the double terminator.
        const char *p = lpofn->lpstrFilter;
        // Stops at the first of two adjacent zero bytes. For "Text\0*.txt\0\0" length ends at 10,
        // and the 12 bytes copied below include both terminators.
        size_t length = 0;
        while (p[length] || p[length + 1]) ++length;
        call.filter.assign(p, length + 2);
    }
    call.filterIndex = lpofn->nFilterIndex;
    // The buffer may lack a terminator, so the read is bounded by nMaxFile.
    if (lpofn->lpstrFile && lpofn->nMaxFile)
        call.defaultName.assign(lpofn->lpstrFile, strnlen(lpofn->lpstrFile, lpofn->nMaxFile));
    call.maxFile = lpofn->nMaxFile;
    call.initialDir = lpofn->lpstrInitialDir ? lpofn->lpstrInitialDir : "";
    call.title = lpofn->lpstrTitle ? lpofn->lpstrTitle : "";
    call.defaultExtension = lpofn->lpstrDefExt ? lpofn->lpstrDefExt : "";
    call.flags = lpofn->Flags;

    std::optional<std::string> answer;
    // An empty queue leaves answer without a value, so after the error is recorded the dialog
    // behaves as cancelled.
    if (desktop.saveAnswers.empty()) {
        call.expected = false;
        desktop.Error("unexpected save-file dialog \"" + call.title + "\"");
    } else {
        answer = desktop.saveAnswers.front();
        desktop.saveAnswers.pop_front();
    }
    // A queued entry without a value is a scripted cancel: the call is recorded with no chosen
    // path and the caller's buffers stay untouched.
    if (!answer) {
        desktop.saveCalls.push_back(call);
        return FALSE;
    }
    std::string path = *answer;
    if (!Rooted(path) && !call.initialDir.empty()) {
        std::string folder = call.initialDir;
        if (folder.back() != '\\' && folder.back() != '/') folder += '\\';
        path = folder + path;
    }
    // The colon counts as a separator, so in "Z:log.txt" the name starts at 2.
    size_t nameStart = path.find_last_of("\\/:");
    nameStart = nameStart == std::string::npos ? 0 : nameStart + 1;
    size_t dot = path.rfind('.');
    // A dot in a folder name is no extension. In "Z:\a.b\file" the last dot is at 4 and the name
    // starts at 7, so the file counts as having none.
    if (dot != std::string::npos && dot < nameStart) dot = std::string::npos;
    if (dot == std::string::npos && !call.defaultExtension.empty()) {
        // Taken before the append, this is the index the new dot will have, which nFileExtension
        // needs below.
        dot = path.size();
        path += "." + call.defaultExtension;
    }
    // The terminator needs room too: a path of 20 characters requires nMaxFile of at least 21.
    if (!lpofn->lpstrFile || path.size() + 1 > lpofn->nMaxFile) {
        desktop.commDlgError = FNERR_BUFFERTOOSMALL;
        if (lpofn->lpstrFile && lpofn->nMaxFile >= 2) {
            // By the Win32 contract the first two bytes of a too small buffer receive the required
            // size, so after this failure it holds a number and not a text.
            WORD needed = static_cast<WORD>(path.size() + 1);
            std::memcpy(lpofn->lpstrFile, &needed, sizeof needed);
        }
        desktop.saveCalls.push_back(call);
        return FALSE;
    }
    std::memcpy(lpofn->lpstrFile, path.c_str(), path.size() + 1);
    lpofn->nFileOffset = static_cast<WORD>(nameStart);
    // Both offsets count from the start of the path. "Z:\docs\log.txt" gives 8 for the name and 12
    // for the extension; without a dot the extension offset points at the terminator.
    lpofn->nFileExtension = static_cast<WORD>(dot == std::string::npos ? path.size() : dot + 1);
    if (lpofn->lpstrFileTitle && lpofn->nMaxFileTitle) {
        std::string title = path.substr(nameStart);
        // nMaxFileTitle includes the terminator, so a longer title is cut to one character less.
        size_t count = std::min(title.size(), static_cast<size_t>(lpofn->nMaxFileTitle - 1));
        std::memcpy(lpofn->lpstrFileTitle, title.data(), count);
        lpofn->lpstrFileTitle[count] = 0;
    }
    if (!(lpofn->Flags & OFN_NOCHANGEDIR) && nameStart > 0) {
        std::string folder = path.substr(0, nameStart - 1);
        // Cutting the separator off "Z:\log.txt" leaves "Z:", which means the drive's current
        // folder. The backslash makes it the root again.
        if (folder.size() == 2 && folder[1] == ':') folder += '\\';
        SetCurrentDirectoryA(folder.c_str());
    }
    call.chosen = path;
    desktop.saveCalls.push_back(call);
    return TRUE;
}

DWORD WINAPI CommDlgExtendedError(void) { return Desktop::Get().commDlgError; }

}  // extern "C"
