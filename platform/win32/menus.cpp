// Pop-up menus built at run time and tracked from the scripted queue, with the system colours, stock objects and
// system cursors the plug-in's windows ask for.
#include <algorithm>
#include <deque>
#include <map>
#include <optional>

#include "desktop.h"
#include "kiro_testing/scripted_desktop.h"

using kiro::testing::MenuEntryInfo;
using kiro::testing::PopupMenuCall;
using kiro::win32::Desktop;

namespace {

// Menu state lives beside the desktop and is dropped whenever the desktop is reset.
struct MenuState {
    uint64_t resets = ~uint64_t{0};
    std::map<uintptr_t, std::vector<MenuEntryInfo>> menus;
    std::deque<std::optional<UINT>> answers;  // nullopt: dismiss
    std::vector<PopupMenuCall> calls;
};

MenuState& Menus() {
    static MenuState state;
    Desktop& desktop = Desktop::Get();
    if (state.resets != desktop.resets) {
        state = MenuState{};
        state.resets = desktop.resets;
    }
    return state;
}

std::vector<MenuEntryInfo>* FindMenu(HMENU menu) {
    auto& menus = Menus().menus;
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
    auto* entries = FindMenu(hMenu);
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
    auto* entries = FindMenu(hMenu);
    if (!entries) return static_cast<DWORD>(-1);
    MenuEntryInfo* entry = nullptr;
    if (uCheck & MF_BYPOSITION) {
        if (uIDCheckItem < entries->size()) entry = &(*entries)[uIDCheckItem];
    } else {
        auto found = std::find_if(entries->begin(), entries->end(),
                                  [&](const MenuEntryInfo& e) { return !e.separator && e.id == uIDCheckItem; });
        if (found != entries->end()) entry = &*found;
    }
    if (!entry) return static_cast<DWORD>(-1);
    DWORD previous = entry->checked ? MF_CHECKED : MF_UNCHECKED;
    entry->checked = (uCheck & MF_CHECKED) != 0;
    return previous;
}

int WINAPI GetMenuItemCount(HMENU hMenu) {
    auto* entries = FindMenu(hMenu);
    return entries ? static_cast<int>(entries->size()) : -1;
}

BOOL WINAPI TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int nReserved, HWND hWnd, const RECT* prcRect) {
    (void)nReserved;
    (void)prcRect;
    Desktop& desktop = Desktop::Get();
    MenuState& state = Menus();
    auto* entries = FindMenu(hMenu);
    if (!entries || !desktop.FindWindow(hWnd)) {
        SetLastError(entries ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (entries->empty()) return FALSE;
    PopupMenuCall call{hWnd, {x, y}, uFlags, *entries, 0, true};
    if (state.answers.empty()) {
        call.expected = false;
        desktop.Error("unexpected pop-up menu of " + std::to_string(entries->size()) + " entries");
    } else {
        std::optional<UINT> answer = state.answers.front();
        state.answers.pop_front();
        if (answer) {
            auto found = std::find_if(entries->begin(), entries->end(), [&](const MenuEntryInfo& e) {
                return !e.separator && e.id == *answer;
            });
            if (found == entries->end() || found->grayed)
                desktop.Error("pop-up menu: no enabled entry " + std::to_string(*answer));
            else
                call.chosen = *answer;
        }
    }
    const UINT chosen = call.chosen;
    state.calls.push_back(std::move(call));
    if (uFlags & TPM_RETURNCMD) return static_cast<BOOL>(chosen);
    if (chosen == 0) return FALSE;
    desktop.Send(hWnd, WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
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

void QueuePopupMenuAnswer(UINT command) { Menus().answers.push_back(command); }
void QueuePopupMenuDismiss() { Menus().answers.push_back(std::nullopt); }
const std::vector<PopupMenuCall>& PopupMenuCalls() { return Menus().calls; }
size_t LiveMenuCount() { return Menus().menus.size(); }

}  // namespace kiro::testing
