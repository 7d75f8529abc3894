// The preview windows' class registration and window creation: topmost application windows placed by the
// system, sized from the wanted client area.
#include "ui/preview_windows/preview_window_class.h"

#include "state/module_handle.h"
#include "ui/exporter_dialog.h"

namespace {

// Registers a preview window class and creates and destroys its top-level window. The caller owns
// the registered flag, the window handle and the icon and passes them by reference, so nothing is
// kept here. Registration must succeed before a window of that class is created.
constexpr DWORD kStyle = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kExStyle = WS_EX_TOPMOST | WS_EX_APPWINDOW;

}  // namespace

bool RegisterPreviewClass(const char *name, WNDPROC procedure, bool &registered) {
    if (registered) return true;
    WNDCLASSA cls{};
    cls.style = CS_DBLCLKS;
    cls.lpfnWndProc = procedure;
    cls.hInstance = GetModuleHandleOfPlugin();
    cls.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
    cls.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    cls.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    cls.lpszClassName = name;
    // A class left registered by an earlier load of the module is reused.
    registered = RegisterClassA(&cls) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    return registered;
}

HWND CreatePreviewWindow(const char *className, const char *title, int width, int height, HICON &icon) {
    RECT outer{0, 0, width, height};
    // Grows the client rectangle by caption and borders. Its left and top become negative, so the
    // size is a difference: -3 to 643 gives 646 for a 640 client width.
    AdjustWindowRectEx(&outer, kStyle, FALSE, WS_EX_APPWINDOW);
    HWND window =
        CreateWindowExA(kExStyle, className, title, kStyle, CW_USEDEFAULT, CW_USEDEFAULT, outer.right - outer.left,
                        outer.bottom - outer.top, nullptr, nullptr, GetModuleHandleOfPlugin(), nullptr);
    if (!window) return nullptr;
    // Loaded without LR_SHARED, so the caller holds an icon that DestroyPreviewWindow has to free.
    icon = static_cast<HICON>(LoadImageA(GetModuleHandleOfPlugin(), MAKEINTRESOURCEA(IDI_EXPORTER_SMALL), IMAGE_ICON,
                                         16, 16, LR_DEFAULTCOLOR));
    SendMessageA(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
    return window;
}

void DestroyPreviewWindow(HWND &window, HICON &icon) {
    HWND going = window;
    // Nulled first, so messages sent during destruction no longer match the caller's handle.
    window = nullptr;
    if (going && IsWindow(going)) DestroyWindow(going);
    if (icon) DestroyIcon(icon);
    icon = nullptr;
}
