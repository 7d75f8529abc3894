// The toolbar: buttons from TBBUTTON entries, check and check-group buttons, states, sizing and the user's click.
#include <algorithm>
#include <map>

#include "desktop.h"
#include "kiro_testing/scripted_desktop.h"

namespace kiro::win32 {

namespace {

// Applies to each separator, regardless of the values in its TBBUTTON.
constexpr LONG kSeparatorWidth = 8;

// Buttons are held in display order, separators included, so a position counts separators too.
// Messages address a button either by this position or by its command id.
struct ToolbarState {
    std::vector<TBBUTTON> buttons;
    // Stays 0 until TB_BUTTONSTRUCTSIZE arrives, and TB_ADDBUTTONSA refuses to add buttons until
    // it equals sizeof(TBBUTTON).
    size_t structSize = 0;
    SIZE buttonSize{24, 22};
    SIZE bitmapSize{16, 15};
    int images = 0;  // images added through TB_ADDBITMAP or at creation
};

std::map<uintptr_t, ToolbarState> &States() {
    static std::map<uintptr_t, ToolbarState> states;
    return states;
}

ToolbarState *StateOf(HWND handle) {
    auto found = States().find(reinterpret_cast<uintptr_t>(handle));
    return found == States().end() ? nullptr : &found->second;
}

// Separators are skipped because their idCommand does not name a button and might equal a real
// command. If two buttons share a command, the first one wins.
int IndexOf(const ToolbarState &state, int command) {
    for (size_t i = 0; i < state.buttons.size(); ++i)
        if (!(state.buttons[i].fsStyle & TBSTYLE_SEP) && state.buttons[i].idCommand == command)
            return static_cast<int>(i);
    return -1;
}

// TBSTYLE_CHECKGROUP combines the group and check bits, so the whole mask is compared; a plain
// nonzero test would also accept an ordinary check button.
bool InCheckGroup(const TBBUTTON &button) {
    return !(button.fsStyle & TBSTYLE_SEP) && (button.fsStyle & TBSTYLE_CHECKGROUP) == TBSTYLE_CHECKGROUP;
}

// Checking a check-group button unchecks its neighbours of the same group.
void UncheckGroup(ToolbarState &state, int index) {
    // Walks outwards in both directions until a button outside a check group, such as a separator,
    // ends the run. With A, B, separator, C, checking B clears A and leaves C alone. The button at
    // index is not touched; the caller sets it.
    for (int i = index - 1; i >= 0 && InCheckGroup(state.buttons[i]); --i) state.buttons[i].fsState &= ~TBSTATE_CHECKED;
    for (size_t i = static_cast<size_t>(index) + 1; i < state.buttons.size() && InCheckGroup(state.buttons[i]); ++i)
        state.buttons[i].fsState &= ~TBSTATE_CHECKED;
}

void SetFlag(TBBUTTON &button, BYTE flag, bool on) {
    if (on) button.fsState |= flag;
    else button.fsState &= ~flag;
}

// Adds up the widths of the visible entries before index, which must be in range. With buttons 24
// by 22, a button, a separator and a button put the last at {32, 2, 56, 24}. Hidden entries take
// no room.
RECT ItemRect(const ToolbarState &state, size_t index) {
    LONG x = 0;
    for (size_t i = 0; i < index; ++i) {
        if (state.buttons[i].fsState & TBSTATE_HIDDEN) continue;
        x += (state.buttons[i].fsStyle & TBSTYLE_SEP) ? kSeparatorWidth : state.buttonSize.cx;
    }
    LONG width = (state.buttons[index].fsStyle & TBSTYLE_SEP) ? kSeparatorWidth : state.buttonSize.cx;
    return {x, 2, x + width, 2 + state.buttonSize.cy};
}

}  // namespace

// State is created in WM_NCCREATE and erased in WM_NCDESTROY; in between, the commands below work
// on that one entry.
LRESULT CALLBACK ToolbarProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Desktop &desktop = Desktop::Get();
    Window *window = desktop.FindWindow(hWnd);
    if (!window) return 0;
    if (message == WM_NCCREATE) {
        States()[reinterpret_cast<uintptr_t>(hWnd)] = ToolbarState{};
        return TRUE;
    }
    if (message == WM_NCDESTROY) {
        States().erase(reinterpret_cast<uintptr_t>(hWnd));
        return 0;
    }
    ToolbarState *state = StateOf(hWnd);
    if (!state) return DefWindowProcA(hWnd, message, wParam, lParam);
    // Reads wParam as a command id for each message, although some pass a position, count or size
    // there; those cases must not use index or button. The pointer refers into the vector, so it
    // would not survive an insertion or deletion.
    const int index = IndexOf(*state, static_cast<int>(wParam));
    TBBUTTON *button = index >= 0 ? &state->buttons[static_cast<size_t>(index)] : nullptr;
    switch (message) {
    case TB_BUTTONSTRUCTSIZE: state->structSize = wParam; return 0;
    case TB_SETBUTTONSIZE: state->buttonSize = {LOWORD(lParam), HIWORD(lParam)}; return TRUE;
    case TB_SETBITMAPSIZE: state->bitmapSize = {LOWORD(lParam), HIWORD(lParam)}; return TRUE;
    case TB_ADDBITMAP: {
        auto *bitmap = reinterpret_cast<const TBADDBITMAP *>(lParam);
        // A bitmap without a module instance skips the resource lookup; with one, a missing
        // resource gives -1 and leaves the image count unchanged.
        if (!bitmap || (bitmap->hInst &&
                        !desktop.FindBitmap(bitmap->hInst, MAKEINTRESOURCEA(static_cast<WORD>(bitmap->nID)), false)))
            return -1;
        // Returns the index of the first new image: with 3 images present, adding 2 returns 3 and
        // leaves 5.
        int first = state->images;
        state->images += static_cast<int>(wParam);
        return first;
    }
    case TB_ADDBUTTONSA: {
        if (state->structSize != sizeof(TBBUTTON)) {
            desktop.Error("toolbar " + std::to_string(window->id) + ": TB_BUTTONSTRUCTSIZE was not sent");
            return FALSE;
        }
        auto *added = reinterpret_cast<const TBBUTTON *>(lParam);
        if (!added) return FALSE;
        // Copies wParam entries, so lParam must point to at least that many.
        state->buttons.insert(state->buttons.end(), added, added + wParam);
        return TRUE;
    }
    case TB_DELETEBUTTON:
        // Here wParam is a position, not a command id, and later buttons move down by one.
        if (wParam >= state->buttons.size()) return FALSE;
        state->buttons.erase(state->buttons.begin() + static_cast<long>(wParam));
        return TRUE;
    case TB_BUTTONCOUNT: return static_cast<LRESULT>(state->buttons.size());
    case TB_GETBUTTON:
        if (wParam >= state->buttons.size() || !lParam) return FALSE;
        *reinterpret_cast<TBBUTTON *>(lParam) = state->buttons[wParam];
        return TRUE;
    case TB_COMMANDTOINDEX: return index;
    case TB_GETITEMRECT:
        if (wParam >= state->buttons.size() || !lParam) return FALSE;
        *reinterpret_cast<RECT *>(lParam) = ItemRect(*state, wParam);
        return TRUE;
    case TB_AUTOSIZE: {
        // The bar takes the full client width of its parent and the button height plus 4, so 22
        // becomes 26. That leaves 2 pixels below the buttons to match the 2 above them in
        // ItemRect.
        if (Window *parent = desktop.FindWindow(window->parent); parent && !(window->style & CCS_NORESIZE)) {
            RECT client = desktop.ClientRect(*parent);
            window->rect = {0, 0, client.right, state->buttonSize.cy + 4};
        }
        return 0;
    }
    case TB_ENABLEBUTTON:
    case TB_CHECKBUTTON:
    case TB_PRESSBUTTON:
    case TB_HIDEBUTTON: {
        if (!button) return FALSE;
        // Only the low word counts; anything in the high word is ignored.
        bool on = LOWORD(lParam) != 0;
        if (message == TB_ENABLEBUTTON) SetFlag(*button, TBSTATE_ENABLED, on);
        if (message == TB_PRESSBUTTON) SetFlag(*button, TBSTATE_PRESSED, on);
        if (message == TB_HIDEBUTTON) SetFlag(*button, TBSTATE_HIDDEN, on);
        if (message == TB_CHECKBUTTON) {
            // Only checking clears the neighbours. Unchecking a group button by message can leave
            // the group with none checked.
            if (on && InCheckGroup(*button)) UncheckGroup(*state, index);
            SetFlag(*button, TBSTATE_CHECKED, on);
        }
        return TRUE;
    }
    case TB_ISBUTTONENABLED: return button ? (button->fsState & TBSTATE_ENABLED) != 0 : FALSE;
    case TB_ISBUTTONCHECKED: return button ? (button->fsState & TBSTATE_CHECKED) != 0 : FALSE;
    case TB_ISBUTTONPRESSED: return button ? (button->fsState & TBSTATE_PRESSED) != 0 : FALSE;
    case TB_ISBUTTONHIDDEN: return button ? (button->fsState & TBSTATE_HIDDEN) != 0 : FALSE;
    // -1 marks an unknown command, since 0 is a possible state.
    case TB_GETSTATE: return button ? button->fsState : -1;
    case TB_SETSTATE:
        if (!button) return FALSE;
        // Replaces the whole state byte, so flags absent from lParam are cleared, TBSTATE_ENABLED
        // among them. Group neighbours are not unchecked on this path.
        button->fsState = static_cast<BYTE>(LOWORD(lParam));
        return TRUE;
    default: return DefWindowProcA(hWnd, message, wParam, lParam);
    }
}

}  // namespace kiro::win32

namespace kiro::testing {

// Lists separators as well, so list positions match those used by TB_GETBUTTON and TB_GETITEMRECT.
std::vector<ToolbarButtonInfo> ToolbarButtons(HWND toolbar) {
    std::vector<ToolbarButtonInfo> out;
    if (kiro::win32::ToolbarState *state = kiro::win32::StateOf(toolbar))
        for (const TBBUTTON &button : state->buttons)
            out.push_back({button.idCommand, button.iBitmap, button.fsStyle, button.fsState});
    return out;
}

// Plays the user's click: check that the button can be reached, update its check state, then send
// WM_COMMAND to the parent. A failed check is recorded through desktop.Error and changes nothing.
void ClickToolbarButton(HWND toolbar, int command) {
    using kiro::win32::Desktop;
    Desktop &desktop = Desktop::Get();
    kiro::win32::Window *window = desktop.FindWindow(toolbar);
    kiro::win32::ToolbarState *state = window ? kiro::win32::StateOf(toolbar) : nullptr;
    if (!state) {
        desktop.Error("toolbar click: no such toolbar");
        return;
    }
    int index = kiro::win32::IndexOf(*state, command);
    const std::string name = "toolbar click: button " + std::to_string(command);
    if (index < 0) {
        desktop.Error(name + " does not exist");
        return;
    }
    TBBUTTON &button = state->buttons[static_cast<size_t>(index)];
    if (!desktop.Visible(*window) || !(button.fsState & TBSTATE_ENABLED) || (button.fsState & TBSTATE_HIDDEN)) {
        desktop.Error(name + " is hidden or disabled");
        return;
    }
    desktop.Pump();
    // The group test must come first, because group buttons carry the check bit too and would
    // otherwise toggle. A click on a checked group button leaves it checked, while an ordinary
    // check button flips.
    if (kiro::win32::InCheckGroup(button)) {
        kiro::win32::UncheckGroup(*state, index);
        button.fsState |= TBSTATE_CHECKED;
    } else if (button.fsStyle & TBSTYLE_CHECK) {
        button.fsState ^= TBSTATE_CHECKED;
    }
    // Sent after the check state has changed, so a handler that asks TB_ISBUTTONCHECKED gets the
    // new state.
    if (window->parent)
        desktop.Send(window->parent, WM_COMMAND, MAKEWPARAM(command, BN_CLICKED), reinterpret_cast<LPARAM>(toolbar));
    desktop.Pump();
}

}  // namespace kiro::testing

// Checks its arguments, creates the window, then configures it by messages whose order matters.
// Failure gives null, with an error code set here when an argument or the bitmap is at fault.
extern "C" HWND WINAPI CreateToolbarEx(HWND hwnd, DWORD ws, UINT wID, int nBitmaps, HINSTANCE hBMInst, UINT_PTR wBMID,
                                       LPCTBBUTTON lpButtons, int iNumButtons, int dxButton, int dyButton, int dxBitmap,
                                       int dyBitmap, UINT uStructSize) {
    if (uStructSize != sizeof(TBBUTTON) || iNumButtons < 0 || (iNumButtons > 0 && !lpButtons)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Looked up before the window exists, so a missing bitmap leaves no half-built toolbar; the
    // result of TB_ADDBITMAP below is not examined.
    if (hBMInst &&
        !kiro::win32::Desktop::Get().FindBitmap(hBMInst, MAKEINTRESOURCEA(static_cast<WORD>(wBMID)), false)) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    // WS_CHILD is added because only for a child window is the menu argument taken as the control
    // id. The 100 by 30 size holds until something resizes the bar, such as TB_AUTOSIZE.
    HWND toolbar = CreateWindowExA(0, TOOLBARCLASSNAMEA, nullptr, ws | WS_CHILD, 0, 0, 100, 30, hwnd,
                                   reinterpret_cast<HMENU>(static_cast<uintptr_t>(wID)), hBMInst, nullptr);
    if (!toolbar) return nullptr;
    // Has to precede TB_ADDBUTTONSA, which rejects buttons while the structure size is unknown.
    SendMessageA(toolbar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    SendMessageA(toolbar, TB_SETBITMAPSIZE, 0, MAKELPARAM(dxBitmap, dyBitmap));
    // A zero button size is derived from the bitmap: 16 by 15 gives 23 by 21. Width and height are
    // decided separately.
    SendMessageA(toolbar, TB_SETBUTTONSIZE, 0,
                 MAKELPARAM(dxButton ? dxButton : dxBitmap + 7, dyButton ? dyButton : dyBitmap + 6));
    TBADDBITMAP bitmap{hBMInst, wBMID};
    SendMessageA(toolbar, TB_ADDBITMAP, static_cast<WPARAM>(nBitmaps), reinterpret_cast<LPARAM>(&bitmap));
    // With no buttons and a null array this message answers FALSE, but the result is ignored and
    // the empty toolbar is still returned.
    SendMessageA(toolbar, TB_ADDBUTTONSA, static_cast<WPARAM>(iNumButtons), reinterpret_cast<LPARAM>(lpButtons));
    return toolbar;
}
