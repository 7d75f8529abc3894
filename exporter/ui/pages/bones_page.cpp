// The Bones page: the bone records as trees under their root bones, the bone motion save and the position
// window.
#include "state/exporter_utility.h"
#include "ui/pages/page_state.h"
#include "ui/pages/position_window.h"
#include "ui/tab_pages.h"

namespace {

// One pass in table order. A bone is hung under its parent's pageItem, so the parent's record has
// to come earlier in the table: with root R, then A under R, then B under A, the tree nests R, A,
// B.
void FillBonesPage() {
    for (int i = 0; i < theExporterUtility.GetNodeCount(); ++i) {
        NodeRecord *record = theExporterUtility.GetNodeRecordAt(i);
        const uint32_t kind = record->kindFlags & NODE_KIND_MASK;
        if (kind == NODE_ROOT_BONE) {
            record->pageItem = AddTreeItem(nullptr, record->name, reinterpret_cast<LPARAM>(record));
        } else if (kind == NODE_BONE) {
            NodeRecord *parent = record->parent ? theExporterUtility.FindNodeRecord(record->parent) : nullptr;
            // Only a bone's item is on this page: under any other parent the bone starts at the root.
            const uint32_t parentKind = parent ? parent->kindFlags & NODE_KIND_MASK : 0;
            HTREEITEM under = parentKind == NODE_ROOT_BONE || parentKind == NODE_BONE ? parent->pageItem : nullptr;
            record->pageItem = AddTreeItem(under, record->name, reinterpret_cast<LPARAM>(record));
        }
    }
}

// Only a root bone is offered the motion save. An item without a record gets no menu at all.
void BuildMenu(HWND page, LPARAM point) {
    auto *record = static_cast<NodeRecord *>(ItemRecord(SelectedItem()));
    if (!record) return;
    StartPageMenu();
    if ((record->kindFlags & NODE_KIND_MASK) == NODE_ROOT_BONE) AddMenuEntry(ID_SAVE_BONE_MOTION, "Save Bone Motion");
    TrackPageMenu(page, point);
}

// The selection and its kind are read again here, since the command arrives as a message of its
// own, apart from the building of the menu.
void RunCommand(int command) {
    if (command != ID_SAVE_BONE_MOTION) return;
    auto *record = static_cast<NodeRecord *>(ItemRecord(SelectedItem()));
    if (record && (record->kindFlags & NODE_KIND_MASK) == NODE_ROOT_BONE) thePageFileWriters.saveBoneMotion();
}

}  // namespace

INT_PTR CALLBACK BonesPageDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        StartPage(page);
        FillBonesPage();
        return 1;
    case WM_DESTROY:
        // A double-click opens the position window for a bone of this page, so it is closed
        // together with the page.
        ClosePositionInfo();
        EndPage(page);
        return 1;
    case WM_NOTIFY: {
        auto *header = reinterpret_cast<NMHDR *>(lParam);
        if (!header || header->hwndFrom != thePageState.tree || !theExportContext) return 0;
        if (header->code == TVN_SELCHANGEDA) {
            thePageState.lastItem = reinterpret_cast<NMTREEVIEWA *>(lParam)->itemNew.hItem;
        } else if (header->code == NM_RCLICK) {
            // A right click alone does not move a tree view's selection. Selecting the item first
            // makes BuildMenu and RunCommand, which both ask for SelectedItem, act on the one that
            // was clicked.
            SelectItemUnderCursor();
        } else if (header->code == NM_DBLCLK) {
            HTREEITEM item = SelectedItem();
            if (ItemRecord(item)) ShowBonePosition(page, item);
        }
        return 0;
    }
    case WM_CONTEXTMENU:
    case WM_COMMAND: return AnswerPageMenu(page, message, wParam, lParam, BuildMenu, RunCommand);
    default: return 0;
    }
}
