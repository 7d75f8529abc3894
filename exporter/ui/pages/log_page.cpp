// The Log page: the notes the conversion left on node and material records, grouped by kind, in table order.
#include <cstdio>

#include "state/exporter_utility.h"
#include "ui/pages/page_state.h"
#include "ui/tab_pages.h"

namespace {

// The lines carry 0 in place of a record, so selecting one leaves selectedNode as it was.
void AddLogLines(HTREEITEM item, const List &log) {
    for (int32_t i = 0; i < log.count; ++i) AddTreeItem(item, static_cast<const LogEntry *>(log.items[i])->text, 0);
}

// The target becomes a neighbour of its node inside the group and carries the same record; the
// notes are listed under the node's item only.
void AddTarget(HTREEITEM group, NodeRecord *record) {
    AddTreeItem(group, TargetItemText(record), reinterpret_cast<LPARAM>(record));
}

// Nodes come first, then materials. A group heading is asked for only when a record with notes
// belongs under it, so a kind without notes gets no heading.
void FillLogPage() {
    for (int i = 0; i < theExporterUtility.GetNodeCount(); ++i) {
        NodeRecord *record = theExporterUtility.GetNodeRecordAt(i);
        if (record->log.count == 0) continue;
        HTREEITEM group = nullptr;
        switch (record->kindFlags & NODE_KIND_MASK) {
        case NODE_MESH: group = GroupItem(thePageState.meshes, "Meshes"); break;
        case NODE_CAMERA: group = GroupItem(thePageState.cameras, "Cameras"); break;
        case NODE_LIGHT: group = GroupItem(thePageState.lights, "Lights"); break;
        case NODE_SYNCHRO: group = GroupItem(thePageState.synchro, "Synchro"); break;
        case NODE_ROOT_BONE:
        case NODE_BONE: group = GroupItem(thePageState.bones, "Bones"); break;
        // This continues the loop over the records, so a record of another kind adds nothing and
        // group is set whenever the code below is reached.
        default: continue;
        }
        HTREEITEM item = AddTreeItem(group, record->name, reinterpret_cast<LPARAM>(record));
        const uint32_t kind = record->kindFlags & NODE_KIND_MASK;
        // A camera gets a target item in every case, a light only when LightHasTarget says so.
        if (kind == NODE_CAMERA || (kind == NODE_LIGHT && LightHasTarget(record))) AddTarget(group, record);
        AddLogLines(item, record->log);
    }
    for (int i = 0; i < theExporterUtility.GetMaterialCount(); ++i) {
        MaterialRecord *record = theExporterUtility.GetMaterialRecordAt(i);
        if (!(record->flags & MAT_USED) || record->log.count == 0) continue;
        HTREEITEM item =
            AddTreeItem(GroupItem(thePageState.materials, "Materials"), record->name, reinterpret_cast<LPARAM>(record));
        AddLogLines(item, record->log);
    }
}

}  // namespace

INT_PTR CALLBACK LogPageDlgProc(HWND page, UINT message, WPARAM, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        StartPage(page);
        FillLogPage();
        return 1;
    case WM_DESTROY: EndPage(page); return 1;
    case WM_NOTIFY: {
        auto *header = reinterpret_cast<NMHDR *>(lParam);
        if (!header || header->hwndFrom != thePageState.tree || !theExportContext) return 0;
        if (header->code == TVN_SELCHANGEDA) {
            HTREEITEM item = reinterpret_cast<NMTREEVIEWA *>(lParam)->itemNew.hItem;
            thePageState.lastItem = item;
            // Material items sit under "Materials"; every other record item is a node record's.
            HTREEITEM parent = ParentItem(item);
            void *record = ItemRecord(item);
            // Three kinds of item are kept from the cast to NodeRecord: note lines have no record,
            // group headings have no parent, and the items directly under "Materials" hold a
            // MaterialRecord. A mesh item under "Meshes" passes all three tests.
            if (record && parent && parent != thePageState.materials)
                theExportContext->selectedNode = static_cast<NodeRecord *>(record);
        } else if (header->code == NM_RCLICK || header->code == NM_DBLCLK) {
            // This page has no menu and no double-click action; both clicks only remember the item
            // under the cursor.
            thePageState.lastItem = ItemUnderCursor();
        }
        return 0;
    }
    default: return 0;
    }
}
