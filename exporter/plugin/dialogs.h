// The plug-in's dialog procedures.
#pragma once

#include <windows.h>

// The rollup page in the host's Utilities panel (dialog 101).
INT_PTR CALLBACK RollupDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The procedure "Run" opens dialog 118 with; a test may put its own in place.
extern DLGPROC theExporterWindowProc;
