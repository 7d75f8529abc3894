// The status bar: parts with their right edges, texts per part, simple mode, and its place along the bottom.
#include <algorithm>
#include <cstring>
#include <map>

#include "desktop.h"
#include "kiro_testing/scripted_desktop.h"

namespace kiro::win32 {

namespace {

// Height in pixels that Place gives the bar, whatever its text; a later change of size does not
// alter it.
constexpr LONG kHeight = 20;
// Text messages carry the part number in one byte, 0 to 255, and 255 is SB_SIMPLEID, which selects
// the simple text instead of a part.
constexpr int kMaxParts = 256;

// The three vectors run in parallel: index i in each describes the same part. They must keep equal
// lengths and at least one element, because WM_SETTEXT writes texts[0] without a check.
struct StatusState {
    std::vector<int> edges{-1};  // one part over the whole bar until SB_SETPARTS
    std::vector<std::string> texts{std::string()};
    std::vector<WORD> kinds{0};  // SBT_* drawing kind per part
    bool simple = false;
    std::string simpleText;
};

// Map nodes stay put, so a pointer from StateOf survives the creation or removal of other bars and
// dies only with its own entry.
std::map<uintptr_t, StatusState> &States() {
    static std::map<uintptr_t, StatusState> states;
    return states;
}

// Uses find rather than operator[], so asking about an unknown handle yields null and adds no
// entry.
StatusState *StateOf(HWND handle) {
    auto found = States().find(reinterpret_cast<uintptr_t>(handle));
    return found == States().end() ? nullptr : &found->second;
}

// The bar follows its parent: along the bottom of the client area, as wide as it.
void Place(Desktop &desktop, Window &window) {
    // With a parent client area of 400 by 300 the bar becomes {0, 280, 400, 300}. Without a
    // parent, or with CCS_NOPARENTALIGN, the rectangle stays as it was.
    Window *parent = desktop.FindWindow(window.parent);
    if (!parent || (window.style & CCS_NOPARENTALIGN)) return;
    RECT client = desktop.ClientRect(*parent);
    window.rect = {0, client.bottom - kHeight, client.right, client.bottom};
}

// The message carries no buffer size, so the caller must provide the text length plus one byte.
// The result packs the length in the low word and the kind in the high word: "Ready" with kind
// 0x0100 gives 0x01000005.
LRESULT CopyText(const std::string &text, WORD kind, LPARAM lParam) {
    if (lParam) {
        std::memcpy(reinterpret_cast<char *>(lParam), text.c_str(), text.size() + 1);
    }
    return MAKELRESULT(text.size(), kind);
}

}  // namespace

// State exists from WM_NCCREATE to WM_NCDESTROY; a message outside that span goes to
// DefWindowProcA.
LRESULT CALLBACK StatusBarProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Desktop &desktop = Desktop::Get();
    Window *window = desktop.FindWindow(hWnd);
    if (!window) return 0;
    if (message == WM_NCCREATE) {
        States()[reinterpret_cast<uintptr_t>(hWnd)] = StatusState{};
        Place(desktop, *window);
        return TRUE;
    }
    if (message == WM_NCDESTROY) {
        States().erase(reinterpret_cast<uintptr_t>(hWnd));
        return 0;
    }
    StatusState *state = StateOf(hWnd);
    if (!state) return DefWindowProcA(hWnd, message, wParam, lParam);
    switch (message) {
    // The size in the message is ignored; Place measures the parent again.
    case WM_SIZE: Place(desktop, *window); return 0;
    case SB_SETPARTS: {
        int count = static_cast<int>(wParam);
        auto *edges = reinterpret_cast<const int *>(lParam);
        // Tested before anything is changed, so a refused call leaves the old parts intact.
        if (count <= 0 || count > kMaxParts || !edges) return FALSE;
        state->edges.assign(edges, edges + count);
        // Parts that remain keep their text and kind; going from three to two drops the third, and
        // added parts start blank with kind 0.
        state->texts.resize(static_cast<size_t>(count));
        state->kinds.resize(static_cast<size_t>(count));
        return TRUE;
    }
    case SB_GETPARTS: {
        int count = static_cast<int>(state->edges.size());
        auto *edges = reinterpret_cast<int *>(lParam);
        // Copies no more than wParam edges but returns the full count, so a null pointer serves to
        // ask for the count alone.
        for (int i = 0; edges && i < count && i < static_cast<int>(wParam); ++i) edges[i] = state->edges[i];
        return count;
    }
    case SB_SETTEXTA: {
        int part = LOBYTE(wParam);
        // A wParam of 0x0101 means part 1 with kind 0x0100.
        WORD kind = static_cast<WORD>(wParam & 0xFF00);
        std::string text = lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
        if (part == SB_SIMPLEID) {
            state->simpleText = text;
            return TRUE;
        }
        if (part >= static_cast<int>(state->edges.size())) return FALSE;
        state->texts[part] = text;
        state->kinds[part] = kind;
        return TRUE;
    }
    case SB_GETTEXTA:
    case SB_GETTEXTLENGTHA: {
        int part = LOBYTE(wParam);
        // Passing 0 as the buffer makes CopyText only report the length.
        if (part == SB_SIMPLEID) return CopyText(state->simpleText, 0, message == SB_GETTEXTA ? lParam : 0);
        if (part >= static_cast<int>(state->edges.size())) return 0;
        return CopyText(state->texts[part], state->kinds[part], message == SB_GETTEXTA ? lParam : 0);
    }
    case SB_GETRECT: {
        int part = static_cast<int>(wParam);
        auto *rect = reinterpret_cast<RECT *>(lParam);
        if (!rect || part < 0 || part >= static_cast<int>(state->edges.size())) return FALSE;
        RECT client = desktop.ClientRect(*window);
        // A part starts where the previous one ends. With edges {100, 200, -1} and a client width
        // of 400, part 1 spans 100 to 200 and part 2 spans 200 to 400.
        LONG left = part == 0 ? 0 : state->edges[part - 1];
        LONG right = state->edges[part] < 0 ? client.right : state->edges[part];
        *rect = {left, 0, right, client.bottom};
        return TRUE;
    }
    case SB_SIMPLE: state->simple = wParam != 0; return 0;
    case SB_ISSIMPLE: return state->simple ? TRUE : FALSE;
    case WM_SETTEXT:
        // A status bar's window text is the text of its first part.
        state->texts[0] = lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
        return DefWindowProcA(hWnd, message, wParam, lParam);
    default: return DefWindowProcA(hWnd, message, wParam, lParam);
    }
}

}  // namespace kiro::win32

namespace kiro::testing {

// Reads the state directly, without sending a message. An unknown bar or part gives an empty
// string, the same as a blank part.
std::string StatusText(HWND bar, int part) {
    kiro::win32::StatusState *state = kiro::win32::StateOf(bar);
    if (!state) return {};
    if (part == SB_SIMPLEID) return state->simpleText;
    if (part < 0 || part >= static_cast<int>(state->texts.size())) return {};
    return state->texts[part];
}

}  // namespace kiro::testing
