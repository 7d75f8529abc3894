// Dialogs from the modules' templates: creation in dialog units, the modal run driven by the test's handler,
// the dialog manager's default handling and the dialog item calls.
#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>

#include "desktop.h"

using kiro::win32::Desktop;
using kiro::win32::Window;

namespace {

// Fixed base units of 8-point "MS Sans Serif".
constexpr int kBaseX = 6;
constexpr int kBaseY = 13;

// Horizontal dialog units are quarters of the base width, vertical ones eighths of the base
// height. MulDiv rounds to the nearest pixel where plain division would truncate: UnitsX(50) is
// 300 / 4 = 75, and UnitsY(14) is 182 / 8 = 22.75, so 23.
int UnitsX(int x) { return MulDiv(x, kBaseX, 4); }
int UnitsY(int y) { return MulDiv(y, kBaseY, 8); }

// Builds the window, then its controls, and only then attaches the dialog procedure and sends
// WM_INITDIALOG. Returns NULL when the window or a control cannot be made, and also when the
// procedure destroys the dialog while initialising, so callers must not take NULL to mean that the
// procedure never ran.
HWND CreateFromTemplate(HINSTANCE instance, const DialogTemplate &tmpl, HWND parent, DLGPROC proc, LPARAM param,
                        bool modal) {
    Desktop &desktop = Desktop::Get();
    DWORD style = tmpl.style;
    bool child = (style & WS_CHILD) != 0;
    int width = UnitsX(tmpl.cx), height = UnitsY(tmpl.cy);
    int x = UnitsX(tmpl.x), y = UnitsY(tmpl.y);

    // The window starts hidden and without its procedure, so that it sees nothing before WM_INITDIALOG.
    HWND handle = CreateWindowExA(tmpl.exStyle, "#32770", tmpl.caption, style & ~WS_VISIBLE, 0, 0, 0, 0, parent,
                                  nullptr, instance, nullptr);
    if (!handle) return nullptr;
    Window &window = *desktop.FindWindow(handle);
    window.isDialog = true;
    window.templateId = tmpl.id;
    window.modal = modal;
    // Set before the frame is measured, since FrameInsets works from this record.
    window.style = style & ~WS_VISIBLE;
    RECT insets = desktop.FrameInsets(window);
    if (!child) {
        if (style & DS_CENTER) {
            // Centres the client area, not the outer rectangle: 200 units are 300 pixels, so on a
            // 1024-pixel screen the client area starts at 362 and the window one left inset before
            // that.
            x = (desktop.screenWidth - width) / 2 - insets.left;
            y = (desktop.screenHeight - height) / 2 - insets.top;
        } else if (!(style & DS_ABSALIGN) && window.owner) {
            // Without DS_ABSALIGN, an owned pop-up's template position counts from the owner's
            // client area, while rect holds screen coordinates. A child keeps x and y as they are,
            // relative to its parent.
            POINT origin = desktop.ClientOrigin(*desktop.FindWindow(window.owner));
            x += origin.x;
            y += origin.y;
        }
    }
    // The template gives the client size, so the frame is added outside it: a width of 300 with
    // insets of 3 on each side makes an outer width of 306.
    window.rect = {x, y, x + width + insets.left + insets.right, y + height + insets.top + insets.bottom};

    for (size_t i = 0; i < tmpl.itemCount; ++i) {
        const DialogItemTemplate &item = tmpl.items[i];
        // WS_CHILD is forced whatever the template says, and the control's id travels in the menu
        // argument, as CreateWindowEx expects for a child window.
        HWND control = CreateWindowExA(item.exStyle, item.className, item.text, item.style | WS_CHILD, UnitsX(item.x),
                                       UnitsY(item.y), UnitsX(item.cx), UnitsY(item.cy), handle,
                                       reinterpret_cast<HMENU>(static_cast<intptr_t>(item.id)), instance, nullptr);
        // One missing control fails the whole dialog. The last error is set after DestroyTree, so
        // that nothing done during the teardown can overwrite the reason.
        if (!control) {
            desktop.Error("dialog " + std::to_string(tmpl.id) + ": control " + std::to_string(item.id) +
                          " of class \"" + (item.className ? item.className : "") + "\" cannot be created");
            desktop.DestroyTree(handle);
            SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
            return nullptr;
        }
    }

    // Until this assignment DefDlgProcA finds no procedure and falls through to its default
    // handling.
    window.dlgProc = proc;
    HWND first = nullptr;
    for (HWND control : window.children) {
        Window *candidate = desktop.FindWindow(control);
        if (candidate && (candidate->style & WS_TABSTOP) && !(candidate->style & WS_DISABLED)) {
            first = control;
            break;
        }
    }
    // wParam proposes the first enabled tab stop for the focus; a nonzero answer accepts it, and
    // zero means the procedure has placed the focus itself or wants none set. The procedure may
    // destroy the dialog or that control, hence the fresh lookups that follow.
    LRESULT focus = desktop.Send(handle, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param);
    Window *alive = desktop.FindWindow(handle);
    if (!alive) return nullptr;
    if (focus && first && desktop.FindWindow(first)) SetFocus(first);
    // A modal dialog is shown even if its template lacks WS_VISIBLE, but one already ended during
    // WM_INITDIALOG never appears.
    if (((style & WS_VISIBLE) || modal) && !alive->ended) ShowWindow(handle, SW_SHOW);
    return handle;
}

const DialogTemplate *TemplateOrFail(HINSTANCE instance, LPCSTR name) {
    Desktop &desktop = Desktop::Get();
    const DialogTemplate *tmpl = desktop.FindDialogTemplate(instance, name);
    if (!tmpl) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        desktop.Error("dialog template " + kiro::win32::ResourceName(name) + " not found in its module");
    }
    return tmpl;
}

// Searches direct children only; if several share an id, the first in child order wins. The last
// error is set both for a bad dialog handle and for an absent control.
Window *DialogItem(HWND hDlg, int id) {
    Desktop &desktop = Desktop::Get();
    Window *dialog = desktop.CheckedWindow(hDlg);
    if (!dialog) return nullptr;
    for (HWND child : dialog->children) {
        Window *control = desktop.FindWindow(child);
        if (control && control->id == id) return control;
    }
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
}

}  // namespace

extern "C" {

// Runs the whole modal dialog before returning: creation, pending messages, the registered
// handler, then a forced close if it is still open. Returns the EndDialog value, -1 when the
// template is missing or creation fails, and 0 for an invalid parent or a dialog that vanished
// without a result.
INT_PTR WINAPI DialogBoxParamA(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                               LPARAM dwInitParam) {
    Desktop &desktop = Desktop::Get();
    if (hWndParent && !desktop.CheckedWindow(hWndParent)) return 0;
    const DialogTemplate *tmpl = TemplateOrFail(hInstance, lpTemplateName);
    if (!tmpl) return -1;
    const int id = tmpl->id;
    // Recorded before creation, so a dialog that then fails to open is still listed.
    desktop.modalRun.push_back(id);

    // The owner is the parent's top-level window; it stays disabled while the dialog runs.
    HWND owner = hWndParent;
    // Window::parent is set for children only, so the climb stops at a pop-up even when that
    // pop-up has an owner.
    while (Window *window = desktop.FindWindow(owner)) {
        if (!window->parent) break;
        owner = window->parent;
    }
    // EnableWindow reports whether the window was disabled before. An owner that was already
    // disabled, say by an outer modal dialog, must stay so when this one closes.
    bool ownerWasDisabled = owner && EnableWindow(owner, FALSE);

    HWND handle = CreateFromTemplate(hInstance, *tmpl, hWndParent, lpDialogFunc, dwInitParam, true);
    INT_PTR result = -1;
    // The record outlives the window (destroyed windows are kept until a reset), so a dialog destroyed instead
    // of ended can be told apart.
    Window *self = handle ? desktop.FindWindow(handle) : nullptr;
    // A reset frees the kept window records, which would leave self dangling. The check below
    // therefore compares this count before it reads self->ended.
    const uint64_t generation = desktop.resets;
    if (handle) {
        // Messages posted during creation are delivered first; if one of them ends the dialog, the
        // handler is not called.
        desktop.Pump();
        Window *window = desktop.FindWindow(handle);
        if (window && !window->ended) {
            auto handler = desktop.dialogHandlers.find(id);
            if (handler == desktop.dialogHandlers.end()) {
                desktop.Error("modal dialog " + std::to_string(id) + " has no handler: closed");
            } else {
                auto drive = handler->second;  // the handler may register others meanwhile
                drive(handle, id);
                window = desktop.FindWindow(handle);
                if (window && !window->ended)
                    desktop.Error("modal dialog " + std::to_string(id) + " was left open by its handler: closed");
            }
            window = desktop.FindWindow(handle);
            if (window && !window->ended) {
                // WM_CLOSE normally becomes a Cancel command, giving the procedure its usual way
                // out. EndDialog with 0 is the last resort when the dialog ignores it.
                desktop.Send(handle, WM_CLOSE, 0, 0);
                desktop.Pump();
                window = desktop.FindWindow(handle);
                if (window && !window->ended) EndDialog(handle, 0);
            }
        }
        window = desktop.FindWindow(handle);
        if (!window && desktop.resets == generation && self && !self->ended)
            desktop.Error("modal dialog " + std::to_string(id) + " was destroyed instead of ended (EndDialog)");
        result = window ? window->result : 0;
        // The handler may have destroyed the owner, so it is looked up again. It is enabled before
        // the dialog is destroyed, so that activation can return to it.
        if (owner && desktop.FindWindow(owner) && !ownerWasDisabled) EnableWindow(owner, TRUE);
        if (window) desktop.DestroyTree(handle);
        if (owner && desktop.FindWindow(owner)) desktop.Activate(owner);
    } else if (owner && desktop.FindWindow(owner) && !ownerWasDisabled) {
        EnableWindow(owner, TRUE);
    }
    return result;
}

// Returns as soon as WM_INITDIALOG is done: no handler is run and the owner is not disabled.
// Destroying the window is left to the caller.
HWND WINAPI CreateDialogParamA(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                               LPARAM dwInitParam) {
    Desktop &desktop = Desktop::Get();
    if (hWndParent && !desktop.CheckedWindow(hWndParent)) return nullptr;
    const DialogTemplate *tmpl = TemplateOrFail(hInstance, lpTemplateName);
    if (!tmpl) return nullptr;
    return CreateFromTemplate(hInstance, *tmpl, hWndParent, lpDialogFunc, dwInitParam, false);
}

// Only records the result; DialogBoxParamA destroys a modal dialog later, so the procedure that
// called this can go on using its window. A second call replaces the first result.
BOOL WINAPI EndDialog(HWND hDlg, INT_PTR nResult) {
    Desktop &desktop = Desktop::Get();
    Window *window = desktop.CheckedWindow(hDlg);
    if (!window || !window->isDialog) return FALSE;
    window->ended = true;
    window->result = nResult;
    // A modeless dialog is hidden here, not destroyed.
    if (!window->modal) ShowWindow(hDlg, SW_HIDE);
    return TRUE;
}

// Offers each message to the dialog procedure first; a zero return means unhandled and leads to
// the defaults below.
LRESULT WINAPI DefDlgProcA(HWND hDlg, UINT Msg, WPARAM wParam, LPARAM lParam) {
    Desktop &desktop = Desktop::Get();
    Window *window = desktop.FindWindow(hDlg);
    if (!window) return 0;
    DLGPROC proc = window->dlgProc;
    if (proc) {
        // Cleared for each message, so that a result left by an earlier one is not returned for
        // this one.
        window->msgResult = 0;
        INT_PTR handled = proc(hDlg, Msg, wParam, lParam);
        window = desktop.FindWindow(hDlg);
        // The procedure may have destroyed the dialog, and then its raw return value is all there
        // is to pass on.
        if (!window) return handled;
        if (handled) {
            switch (Msg) {
            // These return the procedure's own result; every other handled message returns DWLP_MSGRESULT.
            case WM_INITDIALOG:
            case WM_CTLCOLORSTATIC:
            case 0x0133: /* WM_CTLCOLOREDIT */
            case 0x0134: /* WM_CTLCOLORLISTBOX */
            case 0x0135: /* WM_CTLCOLORBTN */
            case 0x0136: /* WM_CTLCOLORDLG */
            case 0x0039: /* WM_COMPAREITEM */
            case 0x002E: /* WM_VKEYTOITEM */
            case 0x002F: /* WM_CHARTOITEM */
            case 0x0037: /* WM_QUERYDRAGICON */ return handled;
            default: return window->msgResult;
            }
        }
    }
    switch (Msg) {
    case WM_INITDIALOG: return 0;
    case WM_CLOSE: {
        // The close box of a dialog is its Cancel button.
        HWND cancel = nullptr;
        for (HWND child : window->children) {
            Window *control = desktop.FindWindow(child);
            if (control && control->id == IDCANCEL) cancel = child;
        }
        // Sent even when there is no Cancel control, with a NULL lParam. Nothing here ends the
        // dialog; that is up to the procedure's IDCANCEL handling.
        desktop.Send(hDlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
        return 0;
    }
    // A zero answer to WM_NCCREATE would make window creation fail.
    case WM_NCCREATE: return TRUE;
    default: return DefWindowProcA(hDlg, Msg, wParam, lParam);
    }
}

HWND WINAPI GetDlgItem(HWND hDlg, int nIDDlgItem) {
    Window *control = DialogItem(hDlg, nIDDlgItem);
    return control ? control->handle : nullptr;
}

// Top-level windows have no control id, so they give 0.
int WINAPI GetDlgCtrlID(HWND hWnd) {
    Window *window = Desktop::Get().CheckedWindow(hWnd);
    return window && window->parent ? window->id : 0;
}

LRESULT WINAPI SendDlgItemMessageA(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam, LPARAM lParam) {
    Window *control = DialogItem(hDlg, nIDDlgItem);
    return control ? Desktop::Get().Send(control->handle, Msg, wParam, lParam) : 0;
}

BOOL WINAPI SetDlgItemTextA(HWND hDlg, int nIDDlgItem, LPCSTR lpString) {
    Window *control = DialogItem(hDlg, nIDDlgItem);
    return control && SetWindowTextA(control->handle, lpString);
}

UINT WINAPI GetDlgItemTextA(HWND hDlg, int nIDDlgItem, LPSTR lpString, int cchMax) {
    Window *control = DialogItem(hDlg, nIDDlgItem);
    if (!control) {
        // Leaves the caller an empty string instead of an untouched buffer.
        if (lpString && cchMax > 0) lpString[0] = 0;
        return 0;
    }
    return static_cast<UINT>(GetWindowTextA(control->handle, lpString, cchMax));
}

BOOL WINAPI SetDlgItemInt(HWND hDlg, int nIDDlgItem, UINT uValue, BOOL bSigned) {
    // The same bits print differently: 0xFFFFFFFF becomes "-1" when signed and "4294967295" when
    // not.
    std::string text = bSigned ? std::to_string(static_cast<int>(uValue)) : std::to_string(uValue);
    return SetDlgItemTextA(hDlg, nIDDlgItem, text.c_str());
}

// Returns 0 on failure as well as for a real zero; only lpTranslated tells them apart, so it
// starts FALSE and turns TRUE after every check has passed.
UINT WINAPI GetDlgItemInt(HWND hDlg, int nIDDlgItem, BOOL *lpTranslated, BOOL bSigned) {
    if (lpTranslated) *lpTranslated = FALSE;
    Window *control = DialogItem(hDlg, nIDDlgItem);
    if (!control) return 0;
    char buffer[64];
    if (GetWindowTextA(control->handle, buffer, sizeof buffer) <= 0) return 0;
    const char *p = buffer;
    while (*p == ' ') ++p;
    bool negative = false;
    // In unsigned mode a minus sign is not consumed, so "-5" fails the digit test next.
    if (bSigned && *p == '-') {
        negative = true;
        ++p;
    }
    if (!std::isdigit(static_cast<unsigned char>(*p))) return 0;
    unsigned long long value = 0;
    for (; std::isdigit(static_cast<unsigned char>(*p)); ++p) {
        value = value * 10 + static_cast<unsigned>(*p - '0');
        // Checking after each digit keeps value far from overflowing 64 bits, however long the
        // text.
        if (value > 0xFFFFFFFFull) return 0;
    }
    // The number must end the text: "12a" and even "12 " are refused.
    if (*p) return 0;
    // The negative range reaches one further: "-2147483648" passes, "2147483648" does not.
    if (bSigned && (negative ? value > 0x80000000ull : value > 0x7FFFFFFFull)) return 0;
    if (lpTranslated) *lpTranslated = TRUE;
    // Negation is done in unsigned arithmetic, which wraps and so also covers the lowest int: "-5"
    // gives 0xFFFFFFFB.
    return negative ? static_cast<UINT>(0u - static_cast<UINT>(value)) : static_cast<UINT>(value);
}

BOOL WINAPI CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck) {
    Window *control = DialogItem(hDlg, nIDButton);
    if (!control) return FALSE;
    Desktop::Get().Send(control->handle, BM_SETCHECK, uCheck, 0);
    return TRUE;
}

// A missing control gives 0, the same as BST_UNCHECKED.
UINT WINAPI IsDlgButtonChecked(HWND hDlg, int nIDButton) {
    Window *control = DialogItem(hDlg, nIDButton);
    return control ? static_cast<UINT>(Desktop::Get().Send(control->handle, BM_GETCHECK, 0, 0)) : 0;
}

// Both ends of the id range are included. If nIDCheckButton lies outside it, every button in the
// range is cleared.
BOOL WINAPI CheckRadioButton(HWND hDlg, int nIDFirstButton, int nIDLastButton, int nIDCheckButton) {
    Desktop &desktop = Desktop::Get();
    Window *dialog = desktop.CheckedWindow(hDlg);
    if (!dialog) return FALSE;
    for (HWND child : dialog->children) {
        Window *control = desktop.FindWindow(child);
        if (control && control->id >= nIDFirstButton && control->id <= nIDLastButton)
            desktop.Send(child, BM_SETCHECK, control->id == nIDCheckButton ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    return TRUE;
}

// Converts in place, each edge by itself: (0, 0, 4, 8) becomes (0, 0, 6, 13).
BOOL WINAPI MapDialogRect(HWND hDlg, LPRECT lpRect) {
    if (!lpRect || !Desktop::Get().CheckedWindow(hDlg)) return FALSE;
    lpRect->left = UnitsX(lpRect->left);
    lpRect->right = UnitsX(lpRect->right);
    lpRect->top = UnitsY(lpRect->top);
    lpRect->bottom = UnitsY(lpRect->bottom);
    return TRUE;
}

// Width in the low word, height in the high word: 0x000D0006.
LONG WINAPI GetDialogBaseUnits(void) { return MAKELONG(kBaseX, kBaseY); }

}  // extern "C"
