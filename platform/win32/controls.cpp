// The plain controls: buttons (push, check, radio, group, owner-drawn), statics with pictures, edit fields.
#include <cstring>

#include <wingdi.h>

#include "desktop.h"

using kiro::win32::Desktop;
using kiro::win32::Window;

namespace kiro::win32 {

namespace {

// Button types are numbers within the low style bits and not separate flags, so they have to be
// masked and compared as a whole.
UINT ButtonType(const Window &window) { return window.style & BS_TYPEMASK; }

// Radio buttons of one group: from the last WS_GROUP sibling at or before the button to the next WS_GROUP.
void UncheckGroup(Desktop &desktop, Window &button) {
    Window *parent = desktop.FindWindow(button.parent);
    if (!parent) return;
    auto &siblings = parent->children;
    size_t self = 0;
    while (self < siblings.size() && siblings[self] != button.handle) ++self;
    // With children A (WS_GROUP), B, C and D (WS_GROUP), a click on C walks back from 2 to 0. The
    // sweep below then clears A and B and stops at D. Without a WS_GROUP sibling the group starts
    // at the first child.
    size_t first = self;
    while (first > 0) {
        Window *candidate = desktop.FindWindow(siblings[first]);
        if (candidate && (candidate->style & WS_GROUP)) break;
        --first;
    }
    for (size_t i = first; i < siblings.size(); ++i) {
        Window *other = desktop.FindWindow(siblings[i]);
        if (!other) continue;
        // The first member normally carries WS_GROUP itself, so only a later one ends the group.
        if (i > first && (other->style & WS_GROUP)) break;
        // Other controls inside the group are passed over without ending it. The clicked button is
        // left to the caller, which checks it afterwards.
        if (other != &button && SameText(other->className, "BUTTON") && ButtonType(*other) == BS_AUTORADIOBUTTON)
            other->check = BST_UNCHECKED;
    }
}

// An owner-drawn button is drawn by its parent: WM_DRAWITEM with the button's state and whole client area.
void DrawOwnerButton(Desktop &desktop, Window &button) {
    if (!button.parent) return;
    DRAWITEMSTRUCT draw{};
    draw.CtlType = ODT_BUTTON;
    draw.CtlID = static_cast<UINT>(button.id);
    draw.itemAction = ODA_DRAWENTIRE;
    draw.itemState = (button.pushed ? ODS_SELECTED : 0) | ((button.style & WS_DISABLED) ? ODS_DISABLED : 0) |
                     (desktop.focus == button.handle ? ODS_FOCUS : 0);
    draw.hwndItem = button.handle;
    // The parent's handler may destroy the button while drawing, so the device context is released
    // through this copy of the handle.
    HWND handle = button.handle;
    draw.hDC = GetDC(handle);  // the parent draws into the button's own surface
    draw.rcItem = desktop.ClientRect(button);
    desktop.Send(button.parent, WM_DRAWITEM, static_cast<WPARAM>(button.id), reinterpret_cast<LPARAM>(&draw));
    ReleaseDC(handle, draw.hDC);
}

// The left button pressed on an owner-drawn button captures the mouse and draws it pressed; released over it, it
// draws it raised again and clicks it.
LRESULT PressOwnerButton(Desktop &desktop, Window &button, bool down) {
    HWND handle = button.handle;
    // A disabled button ignores both press and release, so it neither takes the capture nor
    // clicks.
    if (button.style & WS_DISABLED) return 0;
    if (down) {
        SetCapture(handle);
        button.pushed = true;
        DrawOwnerButton(desktop, button);
        return 0;
    }
    // Read before it is cleared, since a release clicks only if the button was pushed. A lone
    // WM_LBUTTONUP therefore sends no command.
    bool wasPushed = button.pushed;
    button.pushed = false;
    if (desktop.capture == handle) ReleaseCapture();
    // Looked up again by handle, because messages sent while the capture is released can destroy
    // the button.
    Window *alive = desktop.FindWindow(handle);
    if (!alive || !wasPushed) return 0;
    DrawOwnerButton(desktop, *alive);
    // Drawing runs the parent's WM_DRAWITEM handler, so the button is looked up once more. If that
    // handler destroyed it, no click is sent.
    if ((alive = desktop.FindWindow(handle))) desktop.Command(*alive, BN_CLICKED);
    return 0;
}

}  // namespace

LRESULT CALLBACK ButtonProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Desktop &desktop = Desktop::Get();
    Window *window = desktop.FindWindow(hWnd);
    if (!window) return 0;
    switch (message) {
    case BM_GETCHECK: return window->check;
    case BM_SETCHECK: {
        UINT type = ButtonType(*window);
        // Push buttons, group boxes and owner-drawn buttons have no check state, so the message
        // leaves them unchanged.
        if (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON ||
            type == BS_3STATE || type == BS_AUTO3STATE) {
            UINT state = static_cast<UINT>(wParam);
            // Only the three-state types can hold the indeterminate value; on the others it
            // becomes a plain check mark.
            if (state == BST_INDETERMINATE && type != BS_3STATE && type != BS_AUTO3STATE) state = BST_CHECKED;
            window->check = state & 3;
        }
        return 0;
    }
    case BM_GETSTATE:
        // The check state fills the low two bits, with pushed (4) and focus (8) above it. A
        // checked button with the focus gives 9.
        return window->check | (window->pushed ? BST_PUSHED : 0) | (desktop.focus == hWnd ? BST_FOCUS : 0);
    case BM_SETSTATE: window->pushed = wParam != 0; return 0;
    // Only the low word is replaced, so window styles in the high word, such as WS_VISIBLE and
    // WS_DISABLED, survive.
    case BM_SETSTYLE: window->style = (window->style & ~0xFFFFu) | (static_cast<DWORD>(wParam) & 0xFFFF); return 0;
    case BM_GETIMAGE: return reinterpret_cast<LRESULT>(window->image);
    case BM_SETIMAGE: {
        // The old handle goes back to the caller. The button frees neither picture, so the caller
        // has to keep track of them.
        HANDLE previous = window->image;
        window->image = reinterpret_cast<HANDLE>(lParam);
        return reinterpret_cast<LRESULT>(previous);
    }
    case WM_PAINT:
        if (ButtonType(*window) == BS_OWNERDRAW) DrawOwnerButton(desktop, *window);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
        if (ButtonType(*window) == BS_OWNERDRAW) return PressOwnerButton(desktop, *window, message == WM_LBUTTONDOWN);
        return DefWindowProcA(hWnd, message, wParam, lParam);
    case BM_CLICK: {
        // A disabled button changes no check state and sends no command.
        if (window->style & WS_DISABLED) return 0;
        switch (ButtonType(*window)) {
        // The automatic types change state before the command goes out, so a parent that asks
        // BM_GETCHECK in its handler sees the new value. The plain check and radio types leave
        // that change to the parent.
        case BS_AUTOCHECKBOX: window->check = window->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED; break;
        // Cycles unchecked (0), checked (1), indeterminate (2) and back to 0.
        case BS_AUTO3STATE: window->check = (window->check + 1) % 3; break;
        case BS_AUTORADIOBUTTON:
            UncheckGroup(desktop, *window);
            window->check = BST_CHECKED;
            break;
        default: break;
        }
        desktop.Command(*window, BN_CLICKED);
        return 0;
    }
    default: return DefWindowProcA(hWnd, message, wParam, lParam);
    }
}

LRESULT CALLBACK StaticProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Desktop &desktop = Desktop::Get();
    Window *window = desktop.FindWindow(hWnd);
    if (!window) return 0;
    switch (message) {
    case WM_CREATE: {
        // A picture static names its picture "#id" in its text and takes the picture's size.
        DWORD type = window->style & SS_TYPEMASK;
        if ((type == SS_BITMAP || type == SS_ICON) && !window->text.empty()) {
            LPCSTR name = window->text.c_str();
            int id = ResourceId(name);
            // A text of "#101" loads resource 101 by number. A text that is no number gives -1 and
            // is looked up by name.
            LPCSTR resource = id >= 0 ? MAKEINTRESOURCEA(id) : name;
            HANDLE picture =
                LoadImageA(window->instance, resource, type == SS_BITMAP ? IMAGE_BITMAP : IMAGE_ICON, 0, 0, 0);
            if (!picture) {
                desktop.Error("static control " + std::to_string(window->id) + ": picture " + window->text +
                              " not found");
            } else {
                window->image = picture;
                auto found = desktop.pictures.find(reinterpret_cast<uintptr_t>(picture));
                if (found != desktop.pictures.end() &&
                    !(window->style & (SS_CENTERIMAGE | 0x40 /* SS_REALSIZECONTROL */))) {
                    // The window's rectangle includes its frame, so the insets are added to the
                    // picture's size. A 32 by 32 picture in a static whose only edge is
                    // WS_EX_CLIENTEDGE makes it 36 by 36.
                    RECT insets = desktop.FrameInsets(*window);
                    window->rect.right = window->rect.left + found->second.width + insets.left + insets.right;
                    window->rect.bottom = window->rect.top + found->second.height + insets.top + insets.bottom;
                }
            }
            // Cleared so that the resource name does not show up as the control's text, even if
            // loading failed. This must come after the load and the error message, since name
            // points into this string.
            window->text.clear();
        }
        return 0;
    }
    case STM_GETIMAGE:
    case STM_GETICON: return reinterpret_cast<LRESULT>(window->image);
    case STM_SETIMAGE:
    case STM_SETICON: {
        HANDLE previous = window->image;
        // The two messages carry the new handle in different parameters: STM_SETICON in wParam,
        // STM_SETIMAGE in lParam.
        window->image = reinterpret_cast<HANDLE>(message == STM_SETICON ? static_cast<LPARAM>(wParam) : lParam);
        return reinterpret_cast<LRESULT>(previous);
    }
    default: return DefWindowProcA(hWnd, message, wParam, lParam);
    }
}

LRESULT CALLBACK EditProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Desktop &desktop = Desktop::Get();
    Window *window = desktop.FindWindow(hWnd);
    if (!window) return 0;
    switch (message) {
    case WM_SETTEXT: {
        std::string text = lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
        // A limit of 0 means none was set, and the default of 32767 applies. Longer text is cut to
        // the limit without an error.
        size_t limit = window->editLimit > 0 ? static_cast<size_t>(window->editLimit) : 32767;
        if (text.size() > limit) text.resize(limit);
        window->text = text;
        // A single-line edit reports a text set by the program as a change too.
        if (!(window->style & ES_MULTILINE)) {
            // The new text is already stored, so a handler that reads the field sees it. The
            // handler may also destroy the field, hence the lookup before EN_CHANGE.
            desktop.Command(*window, EN_UPDATE);
            if (Window *alive = desktop.FindWindow(hWnd)) desktop.Command(*alive, EN_CHANGE);
        }
        return TRUE;
    }
    // Text already in the field is not shortened; the limit takes effect at the next WM_SETTEXT. A
    // wParam of 0 brings back the default.
    case EM_LIMITTEXT: window->editLimit = static_cast<int>(wParam); return 0;
    case EM_GETLIMITTEXT: return window->editLimit > 0 ? window->editLimit : 32767;
    case EM_SETREADONLY:
        if (wParam) window->style |= ES_READONLY;
        else window->style &= ~static_cast<DWORD>(ES_READONLY);
        return TRUE;
    default: return DefWindowProcA(hWnd, message, wParam, lParam);
    }
}

}  // namespace kiro::win32
