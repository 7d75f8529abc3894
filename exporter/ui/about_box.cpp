// The About box: placed near the screen's centre, closed by OK or the close box.
#include "ui/about_box.h"

INT_PTR CALLBACK AboutDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    (void)lParam;
    switch (message) {
    case WM_INITDIALOG:
        SetWindowPos(window, nullptr, GetSystemMetrics(SM_CXSCREEN) / 2 - 200, GetSystemMetrics(SM_CYSCREEN) / 2 - 50,
                     0, 0, SWP_NOSIZE | SWP_NOZORDER);
        return 1;
    case WM_CLOSE: EndDialog(window, 0); return 1;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            EndDialog(window, 1);
            return 1;
        }
        return 0;
    default: return 0;
    }
}
