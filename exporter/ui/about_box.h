// The About box (dialog 186), which the exporter window's toolbar opens.
#pragma once

#include <windows.h>

// Its procedure: moved to (screen width / 2 - 200, screen height / 2 - 50) when it opens; ends with 1 for
// OK and 0 for the close box.
INT_PTR CALLBACK AboutDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
