// One-message wrappers for the trackbars and tree views of the exporter's dialogs.
//
// The tree-view wrappers share one item record, and TreeGetItemText one 256-byte text buffer that its
// next call overwrites. "No item" is a null HTREEITEM.
#pragma once

#include <cstdint>

#include <commctrl.h>
#include <windows.h>

LRESULT TrackbarSetPos(HWND trackbar, int position);  // with redraw
int TrackbarGetPos(HWND trackbar);
LRESULT TrackbarSetRange(HWND trackbar, int16_t minimum, int16_t maximum);  // with redraw
LRESULT TrackbarSetTic(HWND trackbar, int position);

HTREEITEM TreeInsertItem(HWND tree, HTREEITEM parent, const char *text);        // after the last child
HTREEITEM TreeInsertItemSorted(HWND tree, HTREEITEM parent, const char *text);  // in sorted order
LRESULT TreeDeleteAll(HWND tree);
LRESULT TreeExpandItem(HWND tree, HTREEITEM item);
LRESULT TreeCollapseItem(HWND tree, HTREEITEM item);
const char *TreeGetItemText(HWND tree, HTREEITEM item);  // empty text for no item
void TreeSetItemData(HWND tree, HTREEITEM item, LPARAM value);
LPARAM TreeGetItemData(HWND tree, HTREEITEM item);  // 0 for no item
HTREEITEM TreeGetSelection(HWND tree);
HTREEITEM TreeGetParent(HWND tree, HTREEITEM item);  // the root item for no item
int TreeIsItemExpanded(HWND tree, HTREEITEM item);   // 0 for no item
LRESULT TreeSelectItem(HWND tree, HTREEITEM item);
HTREEITEM TreeGetFirstChild(HWND tree, HTREEITEM item);  // of the root for no item
HTREEITEM TreeGetNextSibling(HWND tree, HTREEITEM item);
