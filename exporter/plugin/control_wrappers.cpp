// Trackbar and tree-view wrappers.
#include "plugin/control_wrappers.h"

#include <cstring>

namespace {

// Scratch record for reading and setting items. Each user clears it first, so no field of an
// earlier message carries over; sharing it means the wrappers must not run on two threads at once.
TVITEMA sharedItem;
TVINSERTSTRUCTA sharedInsert;
char sharedText[256];

HTREEITEM Insert(HWND tree, HTREEITEM parent, const char *text, HTREEITEM after) {
    std::memset(&sharedInsert, 0, sizeof sharedInsert);
    // A null parent puts the item at the top level.
    sharedInsert.hParent = parent ? parent : TVI_ROOT;
    sharedInsert.hInsertAfter = after;
    sharedInsert.item.mask = TVIF_TEXT;
    // Null text becomes an empty string, which the strlen below needs.
    sharedInsert.item.pszText = const_cast<char *>(text ? text : "");
    sharedInsert.item.cchTextMax = static_cast<int>(std::strlen(sharedInsert.item.pszText));
    return reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&sharedInsert)));
}

// The caret and root queries do not depend on an item, so their callers pass null.
HTREEITEM NextItem(HWND tree, HTREEITEM item, UINT code) {
    return reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(item)));
}

}  // namespace

LRESULT TrackbarSetPos(HWND trackbar, int position) { return SendMessageA(trackbar, TBM_SETPOS, TRUE, position); }
int TrackbarGetPos(HWND trackbar) { return static_cast<int>(SendMessageA(trackbar, TBM_GETPOS, 0, 0)); }
// Both limits travel in one LPARAM, the minimum in the low word and the maximum in the high word,
// hence the 16-bit parameters. The WORD casts keep the bits of a negative limit: -10 to 10 is sent
// as 0x000AFFF6.
LRESULT TrackbarSetRange(HWND trackbar, int16_t minimum, int16_t maximum) {
    return SendMessageA(trackbar, TBM_SETRANGE, TRUE,
                        MAKELPARAM(static_cast<WORD>(minimum), static_cast<WORD>(maximum)));
}
LRESULT TrackbarSetTic(HWND trackbar, int position) { return SendMessageA(trackbar, TBM_SETTIC, 0, position); }

HTREEITEM TreeInsertItem(HWND tree, HTREEITEM parent, const char *text) { return Insert(tree, parent, text, TVI_LAST); }
HTREEITEM TreeInsertItemSorted(HWND tree, HTREEITEM parent, const char *text) {
    return Insert(tree, parent, text, TVI_SORT);
}

// Deleting TVI_ROOT removes every item of the tree.
LRESULT TreeDeleteAll(HWND tree) { return SendMessageA(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT)); }
LRESULT TreeExpandItem(HWND tree, HTREEITEM item) {
    return SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(item));
}
LRESULT TreeCollapseItem(HWND tree, HTREEITEM item) {
    return SendMessageA(tree, TVM_EXPAND, TVE_COLLAPSE, reinterpret_cast<LPARAM>(item));
}

const char *TreeGetItemText(HWND tree, HTREEITEM item) {
    // Cleared before the test, so that a null item yields empty text and not that of the previous
    // call.
    std::memset(sharedText, 0, sizeof sharedText);
    if (item) {
        std::memset(&sharedItem, 0, sizeof sharedItem);
        sharedItem.mask = TVIF_TEXT | TVIF_HANDLE;
        sharedItem.hItem = item;
        sharedItem.pszText = sharedText;
        sharedItem.cchTextMax = sizeof sharedText;
        SendMessageA(tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&sharedItem));
        // Longer text is cut to 255 characters; the last byte is always the terminator.
        sharedText[sizeof sharedText - 1] = '\0';
    }
    return sharedText;
}

void TreeSetItemData(HWND tree, HTREEITEM item, LPARAM value) {
    if (!item) return;
    std::memset(&sharedItem, 0, sizeof sharedItem);
    sharedItem.mask = TVIF_PARAM | TVIF_HANDLE;
    sharedItem.hItem = item;
    sharedItem.lParam = value;
    SendMessageA(tree, TVM_SETITEM, 0, reinterpret_cast<LPARAM>(&sharedItem));
}

LPARAM TreeGetItemData(HWND tree, HTREEITEM item) {
    if (!item) return 0;
    std::memset(&sharedItem, 0, sizeof sharedItem);
    sharedItem.mask = TVIF_PARAM | TVIF_HANDLE;
    sharedItem.hItem = item;
    SendMessageA(tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&sharedItem));
    // The record was cleared above, so a failed query also gives 0. A caller cannot tell that from
    // a stored 0.
    return sharedItem.lParam;
}

HTREEITEM TreeGetSelection(HWND tree) { return NextItem(tree, nullptr, TVGN_CARET); }

HTREEITEM TreeGetParent(HWND tree, HTREEITEM item) {
    // A top-level item has no parent and gives null; only a null item gives the tree's first
    // top-level item.
    return item ? NextItem(tree, item, TVGN_PARENT) : NextItem(tree, nullptr, TVGN_ROOT);
}

int TreeIsItemExpanded(HWND tree, HTREEITEM item) {
    if (!item) return 0;
    std::memset(&sharedItem, 0, sizeof sharedItem);
    sharedItem.mask = TVIF_STATE | TVIF_HANDLE;
    sharedItem.hItem = item;
    sharedItem.stateMask = 0xF000;
    SendMessageA(tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&sharedItem));
    return (sharedItem.state & TVIS_EXPANDED) ? 1 : 0;
}

// A null item clears the selection.
LRESULT TreeSelectItem(HWND tree, HTREEITEM item) {
    return SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
}

// To walk one level, start here and follow TreeGetNextSibling until it returns null.
HTREEITEM TreeGetFirstChild(HWND tree, HTREEITEM item) { return NextItem(tree, item ? item : TVI_ROOT, TVGN_CHILD); }

HTREEITEM TreeGetNextSibling(HWND tree, HTREEITEM item) { return NextItem(tree, item, TVGN_NEXT); }
