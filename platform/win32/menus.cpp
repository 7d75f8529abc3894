// Pop-up menus built at run time and tracked from the scripted queue, with the system colours, stock objects and
// system cursors the plug-in's windows ask for.
#include <algorithm>
#include <deque>
#include <map>
#include <optional>
#include <string>

#include "desktop.h"
#include "kiro_testing/scripted_desktop.h"

using kiro::testing::MenuEntryInfo;
using kiro::testing::PopupMenuCall;
using kiro::win32::Desktop;

namespace {

// Menu state lives beside the desktop and is dropped whenever the desktop is reset.
// A queued answer: the entry by its command id or by its text; neither dismisses the menu.
struct MenuAnswer {
    std::optional<UINT> command;
    std::optional<std::string> text;
};

struct MenuState {
    uint64_t resets = ~uint64_t{0};
    std::map<uintptr_t, std::vector<MenuEntryInfo>> menus;
    std::deque<MenuAnswer> answers;
    std::vector<PopupMenuCall> calls;
};

std::string Quoted(const std::string &text) { return "\"" + text + "\""; }

// The entries a user can pick, for messages: "Export Node", "Save Mesh" (greyed ones marked).
std::string EntryList(const std::vector<MenuEntryInfo> &entries) {
    std::string list;
    for (const MenuEntryInfo &e : entries) {
        if (e.separator) continue;
        list += (list.empty() ? "" : ", ") + Quoted(e.text) + (e.grayed ? " (greyed)" : "");
    }
    return list;
}

// The command the answer picks in the menu, 0 (with an error recorded) when the menu offers no such enabled
// entry.
UINT Pick(const MenuAnswer &answer, const std::vector<MenuEntryInfo> &entries) {
    auto found = std::find_if(entries.begin(), entries.end(), [&](const MenuEntryInfo &e) {
        return !e.separator && (answer.text ? e.text == *answer.text : e.id == *answer.command);
    });
    const std::string what = answer.text ? "entry " + Quoted(*answer.text) : "entry " + std::to_string(*answer.command);
    if (found == entries.end()) {
        Desktop::Get().Error("pop-up menu: no " + what + "; it offers " + EntryList(entries));
        return 0;
    }
    if (found->grayed) {
        Desktop::Get().Error("pop-up menu: the " + what + " is greyed");
        return 0;
    }
    return found->id;
}

MenuState &Menus() {
    static MenuState state;
    Desktop &desktop = Desktop::Get();
    if (state.resets != desktop.resets) {
        state = MenuState{};
        state.resets = desktop.resets;
    }
    return state;
}

std::vector<MenuEntryInfo> *FindMenu(HMENU menu) {
    auto &menus = Menus().menus;
    auto found = menus.find(reinterpret_cast<uintptr_t>(menu));
    return found == menus.end() ? nullptr : &found->second;
}

// Stock objects: fixed handles outside the range of made objects, never freed.
constexpr uintptr_t kStockBase = 0x7F000000;
constexpr uintptr_t kSystemCursorBase = 0x7E000000;

}  // namespace

extern "C" {

HMENU WINAPI CreatePopupMenu(void) {
    HMENU menu = reinterpret_cast<HMENU>(Desktop::Get().NewObjectHandle());
    Menus().menus[reinterpret_cast<uintptr_t>(menu)];
    return menu;
}

BOOL WINAPI DestroyMenu(HMENU hMenu) {
    if (Menus().menus.erase(reinterpret_cast<uintptr_t>(hMenu)) == 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

BOOL WINAPI AppendMenuA(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem) {
    auto *entries = FindMenu(hMenu);
    if (!entries) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    MenuEntryInfo entry{};
    entry.separator = (uFlags & MF_SEPARATOR) != 0;
    entry.id = entry.separator ? 0 : static_cast<UINT>(uIDNewItem);
    if (!entry.separator && lpNewItem) entry.text = lpNewItem;
    entry.checked = (uFlags & MF_CHECKED) != 0;
    entry.grayed = (uFlags & (MF_GRAYED | MF_DISABLED)) != 0;
    entries->push_back(std::move(entry));
    return TRUE;
}

DWORD WINAPI CheckMenuItem(HMENU hMenu, UINT uIDCheckItem, UINT uCheck) {
    auto *entries = FindMenu(hMenu);
    if (!entries) return static_cast<DWORD>(-1);
    MenuEntryInfo *entry = nullptr;
    if (uCheck & MF_BYPOSITION) {
        if (uIDCheckItem < entries->size()) entry = &(*entries)[uIDCheckItem];
    } else {
        auto found = std::find_if(entries->begin(), entries->end(),
                                  [&](const MenuEntryInfo &e) { return !e.separator && e.id == uIDCheckItem; });
        if (found != entries->end()) entry = &*found;
    }
    if (!entry) return static_cast<DWORD>(-1);
    DWORD previous = entry->checked ? MF_CHECKED : MF_UNCHECKED;
    entry->checked = (uCheck & MF_CHECKED) != 0;
    return previous;
}

int WINAPI GetMenuItemCount(HMENU hMenu) {
    auto *entries = FindMenu(hMenu);
    return entries ? static_cast<int>(entries->size()) : -1;
}

BOOL WINAPI TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int nReserved, HWND hWnd, const RECT *prcRect) {
    (void)nReserved;
    (void)prcRect;
    Desktop &desktop = Desktop::Get();
    MenuState &state = Menus();
    auto *entries = FindMenu(hMenu);
    if (!entries || !desktop.FindWindow(hWnd)) {
        SetLastError(entries ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (entries->empty()) return FALSE;
    PopupMenuCall call{hWnd, {x, y}, uFlags, *entries, 0, true};
    if (state.answers.empty()) {
        call.expected = false;
        desktop.Error("unexpected pop-up menu: " + EntryList(*entries));
    } else {
        const MenuAnswer answer = state.answers.front();
        state.answers.pop_front();
        if (answer.command || answer.text) call.chosen = Pick(answer, *entries);
    }
    const UINT chosen = call.chosen;
    state.calls.push_back(std::move(call));
    // With TPM_RETURNCMD the choice is the result and no command is sent. Otherwise the menu posts the chosen
    // command to its owner, which gets it once TrackPopupMenu has returned; a menu dismissed without a choice
    // is no failure.
    if (uFlags & TPM_RETURNCMD) return static_cast<BOOL>(chosen);
    if (chosen != 0) PostMessageA(hWnd, WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
    return TRUE;
}

DWORD WINAPI GetSysColor(int nIndex) {
    switch (nIndex) {
    case COLOR_WINDOW: return RGB(255, 255, 255);
    case COLOR_BTNFACE: return RGB(192, 192, 192);
    default: return RGB(0, 0, 0);
    }
}

HGDIOBJ WINAPI GetStockObject(int i) {
    if (i < 0 || i > DEFAULT_GUI_FONT) return nullptr;
    return reinterpret_cast<HGDIOBJ>(kStockBase + static_cast<uintptr_t>(i) * 16);
}

HCURSOR WINAPI LoadCursorA(HINSTANCE hInstance, LPCSTR lpCursorName) {
    if (hInstance) return LoadIconA(hInstance, lpCursorName);
    if (!IS_INTRESOURCE(lpCursorName)) return nullptr;
    return reinterpret_cast<HCURSOR>(kSystemCursorBase + reinterpret_cast<uintptr_t>(lpCursorName));
}

}  // extern "C"

namespace kiro::testing {

void QueuePopupMenuAnswer(UINT command) { Menus().answers.push_back({command, std::nullopt}); }
void QueuePopupMenuChoice(const std::string &text) { Menus().answers.push_back({std::nullopt, text}); }
void QueuePopupMenuDismiss() { Menus().answers.push_back({}); }
size_t QueuedPopupMenuAnswers() { return Menus().answers.size(); }
void DropPopupMenuAnswers() { Menus().answers.clear(); }
const std::vector<PopupMenuCall> &PopupMenuCalls() { return Menus().calls; }
size_t LiveMenuCount() { return Menus().menus.size(); }

}  // namespace kiro::testing
