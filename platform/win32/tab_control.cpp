// The tab control: items, the current selection, the display area and the user's click on a tab.
#include <algorithm>
#include <cstring>
#include <map>

#include "desktop.h"
#include "kiro_testing/scripted_desktop.h"

namespace kiro::win32 {

namespace {

// The defaults matter: an insertion fills only the fields named in the mask, and the others keep
// these values.
struct TabItem {
    std::string text;
    int image = -1;
    LPARAM param = 0;
    DWORD state = 0;
};

// The selected index is -1 for no selection or a valid position in items; insertions and deletions
// have to move it along with its tab.
struct TabState {
    std::vector<TabItem> items;
    int selected = -1;
};

constexpr LONG kRowHeight = 20;
// Each tab has the same width, whatever the length of its text.
constexpr LONG kTabWidth = 60;

// Keyed by window handle; handles are never reused, so a window dropped by a reset leaves a harmless entry.
std::map<uintptr_t, TabState> &States() {
    static std::map<uintptr_t, TabState> states;
    return states;
}

// Null means the window has no tab state. The pointer must not be kept across anything that could
// destroy the control, since WM_NCDESTROY erases the entry.
TabState *StateOf(HWND handle) {
    auto found = States().find(reinterpret_cast<uintptr_t>(handle));
    return found == States().end() ? nullptr : &found->second;
}

// Serves both insertion and change: fields outside the mask keep their value. For the state only
// bits in dwStateMask move, so state 3 with mask 1 and a new value of 0 becomes 2.
void Fill(TabItem &item, const TCITEMA &fields) {
    if (fields.mask & TCIF_TEXT) item.text = fields.pszText ? fields.pszText : "";
    if (fields.mask & TCIF_IMAGE) item.image = fields.iImage;
    if (fields.mask & TCIF_PARAM) item.param = fields.lParam;
    if (fields.mask & TCIF_STATE)
        item.state = (item.state & ~fields.dwStateMask) | (fields.dwState & fields.dwStateMask);
}

void Read(const TabItem &item, TCITEMA &fields) {
    // The size must be positive before 1 is subtracted, or the cast to size_t would turn a
    // negative number into a huge one. With cchTextMax 4, "General" is cut to "Gen" and its
    // terminator.
    if ((fields.mask & TCIF_TEXT) && fields.pszText && fields.cchTextMax > 0) {
        size_t count = std::min(item.text.size(), static_cast<size_t>(fields.cchTextMax - 1));
        std::memcpy(fields.pszText, item.text.data(), count);
        fields.pszText[count] = 0;
    }
    if (fields.mask & TCIF_IMAGE) fields.iImage = item.image;
    if (fields.mask & TCIF_PARAM) fields.lParam = item.param;
    if (fields.mask & TCIF_STATE) fields.dwState = item.state & fields.dwStateMask;
}

}  // namespace

LRESULT CALLBACK TabControlProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Desktop &desktop = Desktop::Get();
    Window *window = desktop.FindWindow(hWnd);
    if (!window) return 0;
    if (message == WM_NCCREATE) {
        States()[reinterpret_cast<uintptr_t>(hWnd)] = TabState{};
        return TRUE;
    }
    if (message == WM_NCDESTROY) {
        States().erase(reinterpret_cast<uintptr_t>(hWnd));
        return 0;
    }
    TabState *state = StateOf(hWnd);
    if (!state) return DefWindowProcA(hWnd, message, wParam, lParam);
    // Taken before any change, so it is the old number of tabs; an insertion may use it as a
    // position, which appends.
    const int count = static_cast<int>(state->items.size());
    switch (message) {
    case TCM_GETITEMCOUNT: return count;
    case TCM_INSERTITEMA: {
        auto *fields = reinterpret_cast<const TCITEMA *>(lParam);
        if (!fields) return -1;
        // A position past the end appends and a negative one inserts at the front, so an insertion
        // is not refused for its index.
        int at = std::clamp(static_cast<int>(wParam), 0, count);
        TabItem item;
        Fill(item, *fields);
        state->items.insert(state->items.begin() + at, item);
        // The selection follows its tab: with tab 1 current, an insertion at 0 or 1 makes it 2,
        // while one at 2 leaves it alone.
        if (state->selected < 0) state->selected = 0;  // the first tab becomes the current one
        else if (at <= state->selected) ++state->selected;
        return at;
    }
    case TCM_SETITEMA:
    case TCM_GETITEMA: {
        int index = static_cast<int>(wParam);
        if (!lParam || index < 0 || index >= count) return FALSE;
        if (message == TCM_SETITEMA) Fill(state->items[index], *reinterpret_cast<const TCITEMA *>(lParam));
        else Read(state->items[index], *reinterpret_cast<TCITEMA *>(lParam));
        return TRUE;
    }
    case TCM_DELETEITEM: {
        int index = static_cast<int>(wParam);
        if (index < 0 || index >= count) return FALSE;
        state->items.erase(state->items.begin() + index);
        // Deleting the current tab leaves no selection and picks no neighbour. Deleting an earlier
        // one shifts the index, so 2 becomes 1 when tab 0 goes.
        if (state->selected == index) state->selected = -1;
        else if (state->selected > index) --state->selected;
        return TRUE;
    }
    case TCM_DELETEALLITEMS:
        state->items.clear();
        state->selected = -1;
        return TRUE;
    case TCM_GETCURSEL: return state->selected;
    // Sends no notification; SelectTab is the path that does. A result of -1 means either a bad
    // index, which changes nothing, or that no tab was selected before.
    case TCM_SETCURSEL: {
        int previous = state->selected;
        int index = static_cast<int>(wParam);
        if (index < 0 || index >= count) return -1;
        state->selected = index;
        return previous;
    }
    case TCM_GETITEMRECT: {
        int index = static_cast<int>(wParam);
        // Tab 1 gets {62, 2, 122, 22}: the row starts 2 pixels in, and the tabs touch without a
        // gap.
        if (!lParam || index < 0 || index >= count) return FALSE;
        *reinterpret_cast<RECT *>(lParam) = {2 + index * kTabWidth, 2, 2 + (index + 1) * kTabWidth, 2 + kRowHeight};
        return TRUE;
    }
    case TCM_ADJUSTRECT: {
        auto *rect = reinterpret_cast<RECT *>(lParam);
        if (!rect) return 0;
        // A window rectangle {0, 0, 200, 100} gives the display area {2, 24, 198, 98}; the other
        // direction adds the same margins back.
        LONG sign = wParam ? -1 : 1;  // TRUE: display area to window rectangle
        rect->left += sign * 2;
        rect->top += sign * (kRowHeight + 4);
        rect->right -= sign * 2;
        rect->bottom -= sign * 2;
        return 0;
    }
    default: return DefWindowProcA(hWnd, message, wParam, lParam);
    }
}

}  // namespace kiro::win32

namespace kiro::testing {

// Plays the user's click: check the control and index, ask the parent with TCN_SELCHANGING, change
// the selection, then announce TCN_SELCHANGE. A failed check is recorded through desktop.Error and
// sends nothing.
void SelectTab(HWND tab, int index) {
    using kiro::win32::Desktop;
    Desktop &desktop = Desktop::Get();
    kiro::win32::Window *window = desktop.FindWindow(tab);
    kiro::win32::TabState *state = window ? kiro::win32::StateOf(tab) : nullptr;
    if (!state) {
        desktop.Error("select tab: no such tab control");
        return;
    }
    if (!desktop.Visible(*window) || (window->style & WS_DISABLED)) {
        desktop.Error("select tab: control " + std::to_string(window->id) + " is hidden or disabled");
        return;
    }
    if (index < 0 || index >= static_cast<int>(state->items.size())) {
        desktop.Error("select tab: control " + std::to_string(window->id) + " has no tab " + std::to_string(index));
        return;
    }
    desktop.Pump();
    if (state->selected == index) return;  // a click on the current tab changes nothing
    NMHDR header{};
    // A nonzero answer vetoes the change, so the selection stays and TCN_SELCHANGE is not sent.
    if (desktop.Notify(*window, TCN_SELCHANGING, &header)) return;
    // The handler may have destroyed the control, which erases its state; the old pointer would
    // then dangle, so it is looked up again.
    if (!(state = kiro::win32::StateOf(tab))) return;
    state->selected = index;
    // The window is found anew for the same reason, and the header is cleared so that nothing from
    // the first notification carries over.
    if (kiro::win32::Window *alive = desktop.FindWindow(tab)) {
        header = NMHDR{};
        desktop.Notify(*alive, TCN_SELCHANGE, &header);
    }
    desktop.Pump();
}

// Returns copies in tab order; an unknown handle gives an empty list, like a control without tabs.
std::vector<std::string> TabTexts(HWND tab) {
    std::vector<std::string> texts;
    if (kiro::win32::TabState *state = kiro::win32::StateOf(tab))
        for (const auto &item : state->items) texts.push_back(item.text);
    return texts;
}

}  // namespace kiro::testing
