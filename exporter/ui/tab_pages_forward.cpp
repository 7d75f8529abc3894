// The tab pages as the exporter window needs them so far: each page takes its tree view and empties it when it
// opens and when it closes; filling the trees, their menus and notifications come with the pages themselves.
#include <commctrl.h>

#include "ui/tab_pages.h"

namespace {

// The tree of the page that exists (one page at a time).
HWND g_pageTree = nullptr;

void DeleteAllItems(HWND tree) {
    if (tree && IsWindow(tree)) SendMessageA(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
}

INT_PTR PageProc(HWND page, UINT message) {
    switch (message) {
    case WM_INITDIALOG:
        g_pageTree = GetDlgItem(page, IDC_TREE);
        DeleteAllItems(g_pageTree);
        return 1;
    case WM_DESTROY:
        DeleteAllItems(GetDlgItem(page, IDC_TREE));
        if (g_pageTree == GetDlgItem(page, IDC_TREE)) g_pageTree = nullptr;
        return 1;
    default: return 0;
    }
}

}  // namespace

INT_PTR CALLBACK NodesPageDlgProc(HWND page, UINT message, WPARAM, LPARAM) { return PageProc(page, message); }
INT_PTR CALLBACK BonesPageDlgProc(HWND page, UINT message, WPARAM, LPARAM) { return PageProc(page, message); }
INT_PTR CALLBACK MaterialsPageDlgProc(HWND page, UINT message, WPARAM, LPARAM) { return PageProc(page, message); }
INT_PTR CALLBACK LogPageDlgProc(HWND page, UINT message, WPARAM, LPARAM) { return PageProc(page, message); }

void ClearPageTree() { DeleteAllItems(g_pageTree); }
