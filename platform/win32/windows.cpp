// Windows of the stand-in: classes, creation and destruction, geometry, text, window words and messages.
#include <algorithm>
#include <cstring>

#include "desktop.h"

using kiro::win32::Desktop;
using kiro::win32::SameText;
using kiro::win32::Window;
using kiro::win32::WindowClass;

namespace {

// Turns the caller's class argument into a name and scans the registered classes for it. A numeric
// argument is no pointer and must not be read as a string; 0x8002 is 32770 in decimal and so
// stands for "#32770". The returned pointer aims into desktop.classes, so use it before anything
// registers or removes a class.
const WindowClass *FindClass(Desktop &desktop, LPCSTR name) {
    std::string wanted = IS_INTRESOURCE(name) ? (reinterpret_cast<uintptr_t>(name) == 0x8002 ? "#32770" : "")
                                              : std::string(name ? name : "");
    for (const WindowClass &cls : desktop.classes) {
        if (!SameText(cls.name, wanted)) continue;
        // A common control class counts as unknown until commonControls is set. The search ends
        // here rather than moving on, so no later class of the same name is taken instead.
        if (cls.commonControl && !desktop.commonControls) return nullptr;
        return &cls;
    }
    return nullptr;
}

// Shared end of both register calls. A class needs a name and a procedure, and its name must
// differ under SameText from each class already listed, whichever instance registered that one.
// The result is 0xC000 plus the size of the list after the insertion: with 12 classes before, the
// new one gets 0xC00D.
ATOM AddClass(const WindowClass &cls) {
    Desktop &desktop = Desktop::Get();
    if (cls.name.empty() || !cls.proc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    for (const WindowClass &existing : desktop.classes) {
        if (SameText(existing.name, cls.name)) {
            SetLastError(ERROR_CLASS_ALREADY_EXISTS);
            return 0;
        }
    }
    desktop.classes.push_back(cls);
    return static_cast<ATOM>(0xC000 + desktop.classes.size());
}

// The top-level window a pop-up's owner must be: a child's owner is its top-level ancestor.
HWND TopLevel(Desktop &desktop, HWND handle) {
    Window *window = desktop.FindWindow(handle);
    while (window && window->parent) window = desktop.FindWindow(window->parent);
    // A null handle, or a parent handle that no longer leads to a window, ends the walk with null,
    // and the new window then has no owner.
    return window ? window->handle : nullptr;
}

// Sends WM_SIZE only when the client area's extent changed, so a pure move stays silent. The new
// rectangle is stored before the message, and a handler that asks for the geometry gets the new
// one. The handler may also destroy the window, so callers must not touch their Window pointer
// after this call.
void Resize(Desktop &desktop, Window &window, RECT rect) {
    RECT before = desktop.ClientRect(window);
    window.rect = rect;
    RECT after = desktop.ClientRect(window);
    if (before.right != after.right || before.bottom != after.bottom)
        desktop.Send(window.handle, WM_SIZE, SIZE_RESTORED, MAKELPARAM(after.right, after.bottom));
}

}  // namespace

extern "C" {

ATOM WINAPI RegisterClassA(const WNDCLASSA *lpWndClass) {
    // A numeric class name is refused here because AddClass gets it as a string, and building one
    // from a small integer would read an invalid address.
    if (!lpWndClass || !lpWndClass->lpszClassName || IS_INTRESOURCE(lpWndClass->lpszClassName)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return AddClass(
        {lpWndClass->lpszClassName, lpWndClass->style, lpWndClass->lpfnWndProc, lpWndClass->hInstance, false});
}

ATOM WINAPI RegisterClassExA(const WNDCLASSEXA *lpWndClass) {
    // The size field must match exactly; a structure whose cbSize was left unset is refused before
    // its other fields are used.
    if (!lpWndClass || lpWndClass->cbSize != sizeof(WNDCLASSEXA) || !lpWndClass->lpszClassName ||
        IS_INTRESOURCE(lpWndClass->lpszClassName)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The closing false marks the class as no common control, so FindClass returns it whether or
    // not commonControls is set.
    return AddClass(
        {lpWndClass->lpszClassName, lpWndClass->style, lpWndClass->lpfnWndProc, lpWndClass->hInstance, false});
}

BOOL WINAPI UnregisterClassA(LPCSTR lpClassName, HINSTANCE hInstance) {
    Desktop &desktop = Desktop::Get();
    if (!lpClassName || IS_INTRESOURCE(lpClassName)) return FALSE;
    auto &classes = desktop.classes;
    // A class goes only to the instance that registered it. A null instance matches nothing, so a
    // class registered without one stays, as does a class with no procedure.
    auto found = std::find_if(classes.begin(), classes.end(), [&](const WindowClass &cls) {
        return cls.proc && SameText(cls.name, lpClassName) && cls.instance == hInstance && cls.instance;
    });
    if (found == classes.end()) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return FALSE;
    }
    // Windows already created keep working: CreateWindowExA gave each its own procedure and class
    // style.
    classes.erase(found);
    return TRUE;
}

// Builds the Window, makes it reachable by its handle, then lets its procedure accept or refuse it
// through WM_NCCREATE and WM_CREATE. Values are read from cls before the first message, because a
// window procedure may itself register or remove classes.
HWND WINAPI CreateWindowExA(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, int X, int Y,
                            int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance,
                            LPVOID lpParam) {
    Desktop &desktop = Desktop::Get();
    const WindowClass *cls = FindClass(desktop, lpClassName);
    if (!cls) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    if (hWndParent && !desktop.CheckedWindow(hWndParent)) return nullptr;
    // A child's position and lifetime hang on its parent, so WS_CHILD without one fails before
    // anything is allocated.
    if ((dwStyle & WS_CHILD) && !hWndParent) {
        SetLastError(1406 /* ERROR_TLW_WITH_WSCHILD */);
        return nullptr;
    }
    auto owned = std::make_unique<Window>();
    Window &window = *owned;
    window.handle = desktop.NewWindowHandle();
    window.className = cls->name;
    window.classStyle = cls->style;
    window.proc = cls->proc;
    window.text = lpWindowName && !IS_INTRESOURCE(lpWindowName) ? lpWindowName : "";
    window.style = dwStyle;
    window.exStyle = dwExStyle;
    window.instance = hInstance;
    // The menu argument has two meanings: for a child it carries the control id. A window without
    // WS_CHILD gets an owner instead of a parent, and a control passed as hWndParent is replaced
    // by the top-level window above it.
    if (dwStyle & WS_CHILD) {
        window.parent = hWndParent;
        window.id = static_cast<int>(reinterpret_cast<intptr_t>(hMenu));
    } else {
        window.owner = TopLevel(desktop, hWndParent);
    }
    // The default marker in X decides for both coordinates, so Y is then ignored. The width does
    // the same for the height below: CW_USEDEFAULT there gives 640 by 480 whatever nHeight says.
    if (X == CW_USEDEFAULT) X = Y = 0;
    if (nWidth == CW_USEDEFAULT) {
        nWidth = 640;
        nHeight = 480;
    }
    // Negative sizes become zero, so right is not left of left: X 10 with width -5 gives left 10
    // and right 10.
    window.rect = {X, Y, X + std::max(0, nWidth), Y + std::max(0, nHeight)};
    if (SameText(cls->name, TRACKBAR_CLASSA)) window.trackbar = std::make_unique<kiro::win32::TrackbarState>();
    if (SameText(cls->name, WC_TREEVIEWA)) window.tree = std::make_unique<kiro::win32::TreeState>();
    // The handle is copied out because the rest of the function must work by handle: once messages
    // are sent, a handler may have destroyed the window.
    HWND handle = window.handle;
    // The desktop takes ownership here, ahead of the first message. DefWindowProcA looks the
    // window up by handle and answers 0 for an unknown one, which would make WM_NCCREATE look
    // refused.
    desktop.windows[reinterpret_cast<uintptr_t>(handle)] = std::move(owned);
    desktop.creationOrder.push_back(handle);
    if (Window *parent = desktop.FindWindow(hWndParent); parent && (dwStyle & WS_CHILD))
        parent->children.push_back(handle);

    // The fields follow the order of CREATESTRUCTA, which puts height before width and y before x.
    // Position and size are the resolved ones, with defaults already replaced, while a numeric
    // class name is passed as null.
    CREATESTRUCTA create{lpParam,
                         hInstance,
                         hMenu,
                         hWndParent,
                         nHeight,
                         nWidth,
                         Y,
                         X,
                         static_cast<LONG>(dwStyle),
                         lpWindowName,
                         IS_INTRESOURCE(lpClassName) ? nullptr : lpClassName,
                         dwExStyle};
    // The two messages refuse in different ways: WM_NCCREATE with 0, WM_CREATE with -1. WM_CREATE
    // is not sent after a refused WM_NCCREATE. In both cases the window is already listed with the
    // desktop and its parent, so it is taken down through DestroyTree.
    if (!desktop.Send(handle, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&create)) ||
        desktop.Send(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
        desktop.DestroyTree(handle);
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Only a visible top-level window is activated; a visible child leaves the activation where it
    // was.
    if ((dwStyle & WS_VISIBLE) && !(dwStyle & WS_CHILD)) desktop.Activate(handle);
    return handle;
}

BOOL WINAPI DestroyWindow(HWND hWnd) {
    Desktop &desktop = Desktop::Get();
    if (!desktop.CheckedWindow(hWnd)) return FALSE;
    desktop.DestroyTree(hWnd);
    return TRUE;
}

BOOL WINAPI IsWindow(HWND hWnd) { return Desktop::Get().FindWindow(hWnd) != nullptr; }

BOOL WINAPI IsWindowVisible(HWND hWnd) {
    Desktop &desktop = Desktop::Get();
    Window *window = desktop.FindWindow(hWnd);
    return window && desktop.Visible(*window);
}

BOOL WINAPI IsWindowEnabled(HWND hWnd) {
    Window *window = Desktop::Get().FindWindow(hWnd);
    return window && !(window->style & WS_DISABLED);
}

// The return value tells whether the window's own WS_VISIBLE bit was set before, not whether the
// call worked: showing a hidden window returns FALSE.
BOOL WINAPI ShowWindow(HWND hWnd, int nCmdShow) {
    Desktop &desktop = Desktop::Get();
    Window *window = desktop.CheckedWindow(hWnd);
    if (!window) return FALSE;
    bool was = (window->style & WS_VISIBLE) != 0;
    bool show = nCmdShow != SW_HIDE;
    if (show) window->style |= WS_VISIBLE;
    else window->style &= ~WS_VISIBLE;
    // Sent only on a real change and after the style was updated, so a handler that reads the
    // style sees the new state.
    if (was != show) desktop.Send(hWnd, WM_SHOWWINDOW, show, 0);
    // Activation concerns top-level windows only. Showing one activates it, even if it was visible
    // already, unless the command is one of the three that must not activate. Hiding the active
    // one hands activation to its owner, or to no window when the owner is gone.
    if (!window->parent) {
        if (show && nCmdShow != SW_SHOWNA && nCmdShow != SW_SHOWNOACTIVATE && nCmdShow != SW_SHOWMINNOACTIVE)
            desktop.Activate(hWnd);
        else if (!show && desktop.active == hWnd)
            desktop.Activate(desktop.FindWindow(window->owner) ? window->owner : nullptr);
    }
    return was;
}

BOOL WINAPI EnableWindow(HWND hWnd, BOOL bEnable) {
    Desktop &desktop = Desktop::Get();
    Window *window = desktop.CheckedWindow(hWnd);
    if (!window) return FALSE;
    bool wasDisabled = (window->style & WS_DISABLED) != 0;
    if (bEnable) window->style &= ~WS_DISABLED;
    else window->style |= WS_DISABLED;
    // The two flags have opposite senses, so equality means a change: disabled before (true) and
    // now enabling (true), or enabled before (false) and now disabling (false). Other pairs leave
    // the state as it was and send nothing.
    if (wasDisabled == static_cast<bool>(bEnable)) desktop.Send(hWnd, WM_ENABLE, bEnable ? TRUE : FALSE, 0);
    return wasDisabled;
}

// Reports only whether the handle is known; no paint message is sent from here.
BOOL WINAPI UpdateWindow(HWND hWnd) { return Desktop::Get().CheckedWindow(hWnd) != nullptr; }

BOOL WINAPI InvalidateRect(HWND hWnd, const RECT *lpRect, BOOL bErase) {
    (void)bErase;
    Desktop &desktop = Desktop::Get();
    Window *window = desktop.CheckedWindow(hWnd);
    if (!window) return FALSE;
    // Each call adds its own entry, and rectangles are neither merged nor clipped. A null
    // rectangle is stored as the client area of this moment, so a later resize does not change it.
    window->invalidations.push_back(lpRect ? *lpRect : desktop.ClientRect(*window));
    return TRUE;
}

BOOL WINAPI MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint) {
    (void)bRepaint;
    Desktop &desktop = Desktop::Get();
    Window *window = desktop.CheckedWindow(hWnd);
    if (!window) return FALSE;
    Resize(desktop, *window, {X, Y, X + std::max(0, nWidth), Y + std::max(0, nHeight)});
    return TRUE;
}

// Starts from the current rectangle and replaces just the parts the flags do not hold back, then
// applies the result in one Resize, so a combined move and size sends at most one WM_SIZE.
BOOL WINAPI SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags) {
    Desktop &desktop = Desktop::Get();
    Window *window = desktop.CheckedWindow(hWnd);
    if (!window) return FALSE;
    RECT rect = window->rect;
    // Moving keeps the size, and sizing then works from the moved corner, so this order matters.
    // From {10, 10, 110, 60}, a move to 50, 40 gives {50, 40, 150, 90}, and a size of 200 by 100
    // then gives {50, 40, 250, 140}.
    if (!(uFlags & SWP_NOMOVE)) {
        LONG width = rect.right - rect.left, height = rect.bottom - rect.top;
        rect = {X, Y, X + width, Y + height};
    }
    if (!(uFlags & SWP_NOSIZE)) {
        rect.right = rect.left + std::max(0, cx);
        rect.bottom = rect.top + std::max(0, cy);
    }
    // Only the topmost style follows from hWndInsertAfter. Any other value leaves the order of the
    // children as it is.
    if (!(uFlags & SWP_NOZORDER)) {
        if (hWndInsertAfter == HWND_TOPMOST) window->exStyle |= WS_EX_TOPMOST;
        else if (hWndInsertAfter == HWND_NOTOPMOST) window->exStyle &= ~WS_EX_TOPMOST;
    }
    Resize(desktop, *window, rect);
    // ShowWindow looks the handle up again, which is needed because a WM_SIZE handler may have
    // destroyed the window. With both flags given, the hide comes last and wins.
    if (uFlags & SWP_SHOWWINDOW) ShowWindow(hWnd, (uFlags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    if (uFlags & SWP_HIDEWINDOW) ShowWindow(hWnd, SW_HIDE);
    return TRUE;
}

BOOL WINAPI GetWindowRect(HWND hWnd, LPRECT lpRect) {
    Desktop &desktop = Desktop::Get();
    // The desktop window is answered from the screen size before the handle lookup, and its window
    // and client rectangles are the same.
    if (hWnd == desktop.desktopWindow && lpRect) {
        *lpRect = {0, 0, desktop.screenWidth, desktop.screenHeight};
        return TRUE;
    }
    Window *window = desktop.CheckedWindow(hWnd);
    if (!window || !lpRect) return FALSE;
    *lpRect = desktop.ScreenRect(*window);
    return TRUE;
}

BOOL WINAPI GetClientRect(HWND hWnd, LPRECT lpRect) {
    Desktop &desktop = Desktop::Get();
    if (hWnd == desktop.desktopWindow && lpRect) {
        *lpRect = {0, 0, desktop.screenWidth, desktop.screenHeight};
        return TRUE;
    }
    Window *window = desktop.CheckedWindow(hWnd);
    if (!window || !lpRect) return FALSE;
    *lpRect = desktop.ClientRect(*window);
    return TRUE;
}

BOOL WINAPI ClientToScreen(HWND hWnd, LPPOINT lpPoint) {
    Desktop &desktop = Desktop::Get();
    // Client coordinates of the desktop window are screen coordinates already, so the point stays
    // unchanged and just its pointer is checked.
    if (hWnd == desktop.desktopWindow) return lpPoint != nullptr;
    Window *window = desktop.CheckedWindow(hWnd);
    if (!window || !lpPoint) return FALSE;
    POINT origin = desktop.ClientOrigin(*window);
    lpPoint->x += origin.x;
    lpPoint->y += origin.y;
    return TRUE;
}

BOOL WINAPI ScreenToClient(HWND hWnd, LPPOINT lpPoint) {
    Desktop &desktop = Desktop::Get();
    if (hWnd == desktop.desktopWindow) return lpPoint != nullptr;
    Window *window = desktop.CheckedWindow(hWnd);
    if (!window || !lpPoint) return FALSE;
    POINT origin = desktop.ClientOrigin(*window);
    lpPoint->x -= origin.x;
    lpPoint->y -= origin.y;
    return TRUE;
}

// Shifts points by the difference of the two client origins, where null or the desktop window
// stands for the screen origin. With origins 100, 50 and 30, 20 each point moves by 70, 30, and
// the result packs this as 30 * 65536 + 70 = 1966150. A result of 0 is ambiguous: an unknown
// handle or equal origins.
int WINAPI MapWindowPoints(HWND hWndFrom, HWND hWndTo, LPPOINT lpPoints, UINT cPoints) {
    Desktop &desktop = Desktop::Get();
    POINT from{0, 0}, to{0, 0};
    if (hWndFrom && hWndFrom != desktop.desktopWindow) {
        Window *window = desktop.CheckedWindow(hWndFrom);
        if (!window) return 0;
        from = desktop.ClientOrigin(*window);
    }
    if (hWndTo && hWndTo != desktop.desktopWindow) {
        Window *window = desktop.CheckedWindow(hWndTo);
        if (!window) return 0;
        to = desktop.ClientOrigin(*window);
    }
    LONG dx = from.x - to.x, dy = from.y - to.y;
    // Both handles were checked before this loop, so on failure no point has been moved. A null
    // array is allowed and still yields the packed offset.
    for (UINT i = 0; lpPoints && i < cPoints; ++i) {
        lpPoints[i].x += dx;
        lpPoints[i].y += dy;
    }
    return MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy));
}

BOOL WINAPI AdjustWindowRectEx(LPRECT lpRect, DWORD dwStyle, BOOL bMenu, DWORD dwExStyle) {
    if (!lpRect) return FALSE;
    // FrameInsets takes a Window, so a temporary one carries the two styles; it gets no handle and
    // is never listed with the desktop.
    Window probe;
    probe.style = dwStyle;
    probe.exStyle = dwExStyle;
    RECT insets = Desktop::Get().FrameInsets(probe);
    lpRect->left -= insets.left;
    // The rectangle grows outward from the wanted client area, and a menu adds 19 rows at the top
    // only. With a top inset of 30, a top of 0 becomes -30, or -49 with a menu.
    lpRect->top -= insets.top + (bMenu ? 19 : 0);
    lpRect->right += insets.right;
    lpRect->bottom += insets.bottom;
    return TRUE;
}

HWND WINAPI GetParent(HWND hWnd) {
    Window *window = Desktop::Get().CheckedWindow(hWnd);
    if (!window) return nullptr;
    // A child answers with its parent; a window without one answers with its owner, which may be
    // null.
    return window->parent ? window->parent : window->owner;
}

HWND WINAPI SetParent(HWND hWndChild, HWND hWndNewParent) {
    Desktop &desktop = Desktop::Get();
    Window *window = desktop.CheckedWindow(hWndChild);
    if (!window) return nullptr;
    // The new parent is checked before the old link is cut, so a bad handle leaves the tree as it
    // was.
    Window *parent = hWndNewParent ? desktop.CheckedWindow(hWndNewParent) : nullptr;
    if (hWndNewParent && !parent) return nullptr;
    // A window without a parent reports the desktop window, which lets the caller tell that case
    // from the null of a failure.
    HWND previous = window->parent ? window->parent : desktop.desktopWindow;
    // The parent field and the parent's children list describe the same link and must change
    // together, since GetWindow reads both. The child joins the end of the new list, even when the
    // parent stays the same. Its style bits are left alone.
    if (Window *old = desktop.FindWindow(window->parent)) {
        old->children.erase(std::remove(old->children.begin(), old->children.end(), hWndChild), old->children.end());
    }
    window->parent = hWndNewParent;
    if (parent) parent->children.push_back(hWndChild);
    return previous;
}

HWND WINAPI GetWindow(HWND hWnd, UINT uCmd) {
    Desktop &desktop = Desktop::Get();
    Window *window = desktop.CheckedWindow(hWnd);
    if (!window) return nullptr;
    if (uCmd == GW_OWNER) return window->owner;
    if (uCmd == GW_CHILD) return window->children.empty() ? nullptr : window->children.front();
    // The remaining commands walk the parent's children list, whose order is that of joining, so
    // the first is the oldest. A top-level window has no such list and gets null.
    Window *parent = desktop.FindWindow(window->parent);
    if (!parent) return nullptr;
    const auto &siblings = parent->children;
    auto self = std::find(siblings.begin(), siblings.end(), hWnd);
    switch (uCmd) {
    case GW_HWNDFIRST: return siblings.front();
    case GW_HWNDLAST: return siblings.back();
    case GW_HWNDNEXT: return self + 1 < siblings.end() ? *(self + 1) : nullptr;
    case GW_HWNDPREV: return self > siblings.begin() ? *(self - 1) : nullptr;
    default: return nullptr;
    }
}

HWND WINAPI GetDesktopWindow(void) { return Desktop::Get().desktopWindow; }
HWND WINAPI GetActiveWindow(void) { return Desktop::Get().active; }

HWND WINAPI SetActiveWindow(HWND hWnd) {
    Desktop &desktop = Desktop::Get();
    if (!desktop.CheckedWindow(hWnd)) return nullptr;
    HWND previous = desktop.active;
    desktop.Activate(hWnd);
    return previous;
}

HWND WINAPI GetFocus(void) { return Desktop::Get().focus; }

HWND WINAPI SetFocus(HWND hWnd) {
    Desktop &desktop = Desktop::Get();
    if (hWnd && !desktop.CheckedWindow(hWnd)) return nullptr;
    HWND previous = desktop.focus;
    if (previous == hWnd) return previous;
    // The focus is switched before either message, so a handler that calls GetFocus sees the new
    // window. Asking for the window that has the focus already returned above and sends nothing.
    desktop.focus = hWnd;
    // The old window may have been destroyed since it got the focus, hence the lookup. A null hWnd
    // only takes the focus away, so no WM_SETFOCUS follows.
    if (previous && desktop.FindWindow(previous))
        desktop.Send(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hWnd), 0);
    if (hWnd) desktop.Send(hWnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
    return previous;
}

HWND WINAPI GetCapture(void) { return Desktop::Get().capture; }

HWND WINAPI SetCapture(HWND hWnd) {
    Desktop &desktop = Desktop::Get();
    if (!desktop.CheckedWindow(hWnd)) return nullptr;
    HWND previous = desktop.capture;
    desktop.capture = hWnd;
    // The loser is told which window took the capture through lParam. A window that captures again
    // gets no message.
    if (previous && previous != hWnd && desktop.FindWindow(previous))
        desktop.Send(previous, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hWnd));
    return previous;
}

BOOL WINAPI ReleaseCapture(void) {
    Desktop &desktop = Desktop::Get();
    HWND previous = desktop.capture;
    // Cleared before the message, so the handler already finds no capture. Releasing when nothing
    // holds it also succeeds.
    desktop.capture = nullptr;
    if (previous && desktop.FindWindow(previous)) desktop.Send(previous, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

BOOL WINAPI GetCursorPos(LPPOINT lpPoint) {
    if (!lpPoint) return FALSE;
    *lpPoint = Desktop::Get().cursor;
    return TRUE;
}

BOOL WINAPI SetCursorPos(int X, int Y) {
    // The position is stored as given, without limiting it to the screen, and no mouse message is
    // sent.
    Desktop::Get().cursor = {X, Y};
    return TRUE;
}

int WINAPI GetSystemMetrics(int nIndex) {
    Desktop &desktop = Desktop::Get();
    if (nIndex == SM_CXSCREEN) return desktop.screenWidth;
    if (nIndex == SM_CYSCREEN) return desktop.screenHeight;
    // Any metric besides the two screen sizes reads as 0.
    return 0;
}

// The text travels as WM_SETTEXT rather than being stored here, so a window procedure can watch or
// replace it; DefWindowProcA does the storing. The two getters go through messages in the same
// way.
BOOL WINAPI SetWindowTextA(HWND hWnd, LPCSTR lpString) {
    Desktop &desktop = Desktop::Get();
    if (!desktop.CheckedWindow(hWnd)) return FALSE;
    return desktop.Send(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpString)) != 0;
}

int WINAPI GetWindowTextA(HWND hWnd, LPSTR lpString, int nMaxCount) {
    Desktop &desktop = Desktop::Get();
    if (!desktop.CheckedWindow(hWnd) || !lpString || nMaxCount <= 0) return 0;
    return static_cast<int>(
        desktop.Send(hWnd, WM_GETTEXT, static_cast<WPARAM>(nMaxCount), reinterpret_cast<LPARAM>(lpString)));
}

int WINAPI GetWindowTextLengthA(HWND hWnd) {
    Desktop &desktop = Desktop::Get();
    if (!desktop.CheckedWindow(hWnd)) return 0;
    return static_cast<int>(desktop.Send(hWnd, WM_GETTEXTLENGTH, 0, 0));
}

int WINAPI GetClassNameA(HWND hWnd, LPSTR lpClassName, int nMaxCount) {
    Window *window = Desktop::Get().CheckedWindow(hWnd);
    if (!window || !lpClassName || nMaxCount <= 0) return 0;
    // One place is kept for the terminator, and the result does not count it: a name of 7
    // characters with nMaxCount 5 is cut to 4 and returns 4.
    size_t count = std::min(window->className.size(), static_cast<size_t>(nMaxCount - 1));
    std::memcpy(lpClassName, window->className.data(), count);
    lpClassName[count] = 0;
    return static_cast<int>(count);
}

LONG_PTR WINAPI GetWindowLongPtrA(HWND hWnd, int nIndex) {
    Window *window = Desktop::Get().CheckedWindow(hWnd);
    if (!window) return 0;
    // Dialog slots have offsets from zero up, while the general ones below are negative, so the
    // two sets cannot collide. A non-negative index that is no dialog slot goes on to the switch
    // and ends as an invalid index.
    if (window->isDialog && nIndex >= 0) {
        if (nIndex == DWLP_MSGRESULT) return window->msgResult;
        if (nIndex == DWLP_DLGPROC) return reinterpret_cast<LONG_PTR>(window->dlgProc);
        if (nIndex == DWLP_USER) return window->dlgUser;
    }
    switch (nIndex) {
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(window->proc);
    case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(window->instance);
    case GWLP_HWNDPARENT: return reinterpret_cast<LONG_PTR>(window->parent ? window->parent : window->owner);
    case GWLP_ID: return window->id;
    // Going through LONG keeps the sign of the 32-bit value: a style with only WS_POPUP,
    // 0x80000000, comes back as -2147483648.
    case GWL_STYLE: return static_cast<LONG>(window->style);
    case GWL_EXSTYLE: return static_cast<LONG>(window->exStyle);
    case GWLP_USERDATA: return window->userData;
    default: SetLastError(1413 /* ERROR_INVALID_INDEX */); return 0;
    }
}

LONG_PTR WINAPI SetWindowLongPtrA(HWND hWnd, int nIndex, LONG_PTR dwNewLong) {
    Window *window = Desktop::Get().CheckedWindow(hWnd);
    if (!window) return 0;
    // Read before the slot is overwritten. The error is cleared after that read, since the read
    // itself may set one, and so a caller can tell a previous value of 0 from a failure.
    LONG_PTR previous = GetWindowLongPtrA(hWnd, nIndex);
    SetLastError(0);
    if (window->isDialog && nIndex >= 0) {
        if (nIndex == DWLP_MSGRESULT) window->msgResult = dwNewLong;
        else if (nIndex == DWLP_DLGPROC) window->dlgProc = reinterpret_cast<DLGPROC>(dwNewLong);
        else if (nIndex == DWLP_USER) window->dlgUser = dwNewLong;
        else SetLastError(1413);
        return previous;
    }
    switch (nIndex) {
    // Replacing the procedure is how a window is subclassed: the returned old one is what the new
    // procedure hands to CallWindowProcA.
    case GWLP_WNDPROC: window->proc = reinterpret_cast<WNDPROC>(dwNewLong); break;
    case GWLP_HINSTANCE: window->instance = reinterpret_cast<HINSTANCE>(dwNewLong); break;
    case GWLP_ID: window->id = static_cast<int>(dwNewLong); break;
    // Style bits are stored raw. Unlike ShowWindow and EnableWindow, this sends no message and
    // moves no activation.
    case GWL_STYLE: window->style = static_cast<DWORD>(dwNewLong); break;
    case GWL_EXSTYLE: window->exStyle = static_cast<DWORD>(dwNewLong); break;
    case GWLP_USERDATA: window->userData = dwNewLong; break;
    case GWLP_HWNDPARENT: window->owner = reinterpret_cast<HWND>(dwNewLong); break;
    default: SetLastError(1413); return 0;
    }
    return previous;
}

// The 32-bit forms cut the value to a LONG, so in a 64-bit build slots holding pointers need the
// Ptr forms.
LONG WINAPI GetWindowLongA(HWND hWnd, int nIndex) { return static_cast<LONG>(GetWindowLongPtrA(hWnd, nIndex)); }
LONG WINAPI SetWindowLongA(HWND hWnd, int nIndex, LONG dwNewLong) {
    return static_cast<LONG>(SetWindowLongPtrA(hWnd, nIndex, dwNewLong));
}

LRESULT WINAPI SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    return Desktop::Get().Send(hWnd, Msg, wParam, lParam);
}

BOOL WINAPI PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    Desktop &desktop = Desktop::Get();
    // A null window is accepted and queued as a message for no window in particular. The entry is
    // only appended here; no procedure runs during the call.
    if (hWnd && !desktop.CheckedWindow(hWnd)) return FALSE;
    desktop.posted.push_back({hWnd, Msg, wParam, lParam});
    return TRUE;
}

LRESULT WINAPI CallWindowProcA(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    // Calls the given procedure directly instead of the window's current one; going through the
    // window would lead a subclass procedure back into itself.
    return lpPrevWndFunc ? lpPrevWndFunc(hWnd, Msg, wParam, lParam) : 0;
}

LRESULT WINAPI DefWindowProcA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    Desktop &desktop = Desktop::Get();
    Window *window = desktop.FindWindow(hWnd);
    if (!window) return 0;
    switch (Msg) {
    // CreateWindowExA gives up on 0, so this answer lets creation go on. WM_CREATE needs no case:
    // the default 0 is not the -1 that refuses.
    case WM_NCCREATE: return TRUE;
    case WM_SETTEXT: window->text = lParam ? reinterpret_cast<LPCSTR>(lParam) : ""; return TRUE;
    case WM_GETTEXT: {
        // A size of 0 must leave here, because the unsigned wParam - 1 below would wrap to a huge
        // count. With "Start" and a size of 4, three characters and the terminator are written and
        // 3 is returned.
        if (wParam == 0 || !lParam) return 0;
        char *buffer = reinterpret_cast<char *>(lParam);
        size_t count = std::min(window->text.size(), static_cast<size_t>(wParam - 1));
        std::memcpy(buffer, window->text.data(), count);
        buffer[count] = 0;
        return static_cast<LRESULT>(count);
    }
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(window->text.size());
    case WM_SETFONT: window->font = reinterpret_cast<HFONT>(wParam); return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(window->font);
    case WM_SETICON: {
        // Any wParam other than ICON_SMALL means the big icon, for setting and for getting alike.
        HICON &slot = wParam == ICON_SMALL ? window->smallIcon : window->bigIcon;
        HICON previous = slot;
        slot = reinterpret_cast<HICON>(lParam);
        return reinterpret_cast<LRESULT>(previous);
    }
    case WM_GETICON: return reinterpret_cast<LRESULT>(wParam == ICON_SMALL ? window->smallIcon : window->bigIcon);
    // Destroys the window, so the pointer found above must not be used after this call.
    case WM_CLOSE: DestroyWindow(hWnd); return 0;
    case WM_CONTEXTMENU:
        // An unhandled context menu request climbs one parent at a time until some procedure takes
        // it or a window without a parent is reached. wParam passes unchanged, so the handler
        // still learns where it began.
        if (window->parent) return desktop.Send(window->parent, WM_CONTEXTMENU, wParam, lParam);
        return 0;
    default: return 0;
    }
}

}  // extern "C"
