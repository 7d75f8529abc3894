// The pages' shared state and the tree helpers every page fills its tree with.
#include <cstdarg>
#include <cstdio>

#include "engine_access.h"
#include "state/export_context.h"
#include "ui/exporter_dialog_services.h"
#include "ui/pages/page_state.h"
#include "ui/tab_pages.h"

// Keeps one global record for the page that exists and wraps the tree view's messages in small
// helpers. StartPage has to run first, because the helpers send to thePageState.tree and, apart
// from ClearPageTree, do not check it. An item's data carries a record pointer, which ItemRecord
// reads back and custom drawing hands to the red test. The menu lives in the same record, from
// StartPageMenu through AddMenuEntry to TrackPageMenu, and its command returns through
// AnswerPageMenu.
PageState thePageState = {};

void StartPage(HWND page) {
    HWND positionWindow = thePageState.positionWindow;
    // This drops the menu handle without freeing it and nulls the group slots, so EndPage must
    // have run for the page before.
    thePageState = PageState{};
    thePageState.positionWindow = positionWindow;  // a window that outlived its page is still closed by it
    HWND tree = GetDlgItem(page, IDC_TREE);
    thePageState.tree = tree;
    thePageState.font = static_cast<HFONT>(GetStockObject(OEM_FIXED_FONT));
    SendMessageA(tree, WM_SETFONT, reinterpret_cast<WPARAM>(thePageState.font), 0);
    SendMessageA(tree, TVM_SETBKCOLOR, 0, static_cast<LPARAM>(GetSysColor(COLOR_WINDOW)));
    SendMessageA(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
}

void EndPage(HWND page) {
    HWND tree = GetDlgItem(page, IDC_TREE);
    if (tree) SendMessageA(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
    if (thePageState.menu) DestroyMenu(thePageState.menu);
    thePageState.menu = nullptr;
    // Only the page that owns the current tree forgets it; a page started meanwhile keeps its own.
    if (tree == thePageState.tree) thePageState.tree = nullptr;
}

// The group slots keep their handles here, so a caller must null them before GroupItem can make
// new groups.
void ClearPageTree() {
    if (thePageState.tree && IsWindow(thePageState.tree))
        SendMessageA(thePageState.tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
}

HTREEITEM AddTreeItem(HTREEITEM parent, const char *text, LPARAM param, bool sorted) {
    char cut[PAGE_TEXT_LENGTH + 1];
    // Null text becomes an empty item, and a text of 300 characters keeps its first 255. The tree
    // copies the text during the insert, so a stack buffer is enough.
    std::snprintf(cut, sizeof cut, "%s", text ? text : "");
    TVINSERTSTRUCTA insert{};
    insert.hParent = parent ? parent : TVI_ROOT;
    insert.hInsertAfter = sorted ? TVI_SORT : TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_PARAM;
    insert.item.pszText = cut;
    insert.item.lParam = param;
    return reinterpret_cast<HTREEITEM>(
        SendMessageA(thePageState.tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
}

HTREEITEM AddTreeLine(HTREEITEM parent, const char *format, ...) {
    char line[PAGE_TEXT_LENGTH + 1];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    return AddTreeItem(parent, line, 0);
}

const char *TargetItemText(const NodeRecord *record) {
    static char text[PAGE_TEXT_LENGTH + 1];
    // A name near the longest is cut: the item text keeps its room.
    if (std::snprintf(text, sizeof text, "%s.Target", record->name) >= static_cast<int>(sizeof text))
        text[PAGE_TEXT_LENGTH] = '\0';
    // The next call overwrites this buffer. A name of 250 characters needs 257, so the result ends
    // in ".Targ" at 255.
    return text;
}

bool LightHasTarget(const NodeRecord *record) {
    constexpr uint32_t kTargetBits = 0x4 | 0x8;
    const auto *light = static_cast<const Light *>(record->engineObject);
    // An engine light decides alone, even if the host node has a target: flags 0x9 give true
    // through bit 0x8, flags 0x3 give false.
    if (light) return (light->flags & kTargetBits) != 0;
    return record->node && record->node->GetTarget();
}

HTREEITEM GroupItem(HTREEITEM &slot, const char *text) {
    if (!slot) slot = AddTreeItem(nullptr, text, 0);
    return slot;
}

// The pointer comes back untyped; the caller must know which record type its page stored.
void *ItemRecord(HTREEITEM item) {
    if (!item) return nullptr;
    TVITEMA fields{};
    fields.mask = TVIF_HANDLE | TVIF_PARAM;
    fields.hItem = item;
    if (!SendMessageA(thePageState.tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&fields))) return nullptr;
    return reinterpret_cast<void *>(fields.lParam);
}

HTREEITEM ParentItem(HTREEITEM item) {
    return reinterpret_cast<HTREEITEM>(
        SendMessageA(thePageState.tree, TVM_GETNEXTITEM, TVGN_PARENT, reinterpret_cast<LPARAM>(item)));
}

const char *ItemText(HTREEITEM item) {
    static char text[PAGE_TEXT_LENGTH + 1];
    // Emptied first, so a null item or a failed query gives "" and not the previous item's text.
    text[0] = '\0';
    TVITEMA fields{};
    fields.mask = TVIF_HANDLE | TVIF_TEXT;
    fields.hItem = item;
    fields.pszText = text;
    fields.cchTextMax = sizeof text;
    if (item) SendMessageA(thePageState.tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&fields));
    return text;
}

HTREEITEM ItemUnderCursor() {
    TVHITTESTINFO test{};
    GetCursorPos(&test.pt);
    // The cursor comes in screen coordinates, while the hit test expects the tree's client
    // coordinates.
    ScreenToClient(thePageState.tree, &test.pt);
    return reinterpret_cast<HTREEITEM>(
        SendMessageA(thePageState.tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&test)));
}

const char *PageNumber(double value, int decimals, int slot) {
    static char numbers[4][64];
    // The mask keeps any slot within the four buffers, so slot 5 shares buffer 1. Numbers used in
    // one format call need different slots.
    char *text = numbers[slot & 3];
    return theExporterDialogServices.formatFloat(value, text, sizeof numbers[0], decimals);
}

int32_t RoundComponent(float value) { return kiro_round_to_int(value); }

HTREEITEM SelectedItem() {
    return reinterpret_cast<HTREEITEM>(SendMessageA(thePageState.tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
}

void SelectItemUnderCursor() {
    HTREEITEM item = ItemUnderCursor();
    // A click beside the items stores null here but leaves the tree's selection alone.
    thePageState.lastItem = item;
    if (item) SendMessageA(thePageState.tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
}

INT_PTR AnswerCustomDraw(HWND page, NMTVCUSTOMDRAW *draw, RedItemTest red) {
    LRESULT answer = CDRF_DODEFAULT;
    if (draw->nmcd.dwDrawStage == CDDS_PREPAINT) {
        // Without this answer the tree sends no per-item stage, and no item would turn red.
        answer = CDRF_NOTIFYITEMDRAW;
    } else if (draw->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
        HTREEITEM item = reinterpret_cast<HTREEITEM>(draw->nmcd.dwItemSpec);
        if (red && red(item, draw->nmcd.lItemlParam)) draw->clrText = RGB(255, 0, 0);
        answer = CDRF_NEWFONT;
    }
    // A dialog procedure's return value does not reach the tree; the answer travels in
    // DWLP_MSGRESULT, and the 1 returned marks it as valid.
    SetWindowLongPtrA(page, DWLP_MSGRESULT, answer);
    return 1;
}

bool NodeRecordHasLog(HTREEITEM, LPARAM record) {
    return record != 0 && reinterpret_cast<const NodeRecord *>(record)->log.count > 0;
}

HMENU StartPageMenu() {
    if (thePageState.menu) DestroyMenu(thePageState.menu);
    thePageState.menu = CreatePopupMenu();
    return thePageState.menu;
}

void AddMenuEntry(UINT command, const char *text, bool checked) {
    AppendMenuA(thePageState.menu, MF_STRING | (checked ? MF_CHECKED : MF_UNCHECKED), command, text);
}

void TrackPageMenu(HWND page, LPARAM screenPoint) {
    if (!thePageState.menu) return;
    // The choice arrives at the page as WM_COMMAND, and the menu stays allocated until the next
    // StartPageMenu or EndPage.
    TrackPopupMenu(thePageState.menu, TPM_LEFTALIGN | TPM_RIGHTBUTTON, GET_X_LPARAM(screenPoint),
                   GET_Y_LPARAM(screenPoint), 0, page, nullptr);
}

INT_PTR AnswerPageMenu(HWND page, UINT message, WPARAM wParam, LPARAM lParam, PageMenuBuilder build,
                       PageCommandRunner run) {
    if (message == WM_CONTEXTMENU) {
        if (theExportContext) build(page, lParam);
        return 1;
    }
    // Every message other than WM_CONTEXTMENU is taken as a command here, so callers should pass
    // only WM_COMMAND besides it.
    if (!theExportContext || HIWORD(wParam) != 0) return 0;
    run(LOWORD(wParam));
    return 1;
}
