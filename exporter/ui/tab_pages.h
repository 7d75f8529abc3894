// The exporter window's tab pages (dialog 202, one tree view each) and what the window asks of them.
#pragma once

#include <windows.h>

#include "resources/resource.h"

// The page procedures of the Nodes, Bones, Materials and Log tabs.
INT_PTR CALLBACK NodesPageDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK BonesPageDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK MaterialsPageDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK LogPageDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

// Deletes every item of the current page's tree.
void ClearPageTree();
