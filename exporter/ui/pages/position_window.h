// The Bones page's modeless position window (dialog 201): a bone record's animated position and rotation.
#pragma once

#include <commctrl.h>
#include <windows.h>

// Opens the window for the item's record, owned by page; when it is open already its fields are refilled.
void ShowBonePosition(HWND page, HTREEITEM item);
// Destroys the window when it is open.
void ClosePositionInfo();
// The window's dialog procedure; WM_INITDIALOG's lParam is the tree item whose record it shows.
INT_PTR CALLBACK PositionInfoDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
