// The Nodes page: meshes, cameras and lights with the properties of their engine objects, their export ticks,
// the mesh and skinned-mesh saves, the position read-out and the choice of the preview camera.
#include <cstdio>
#include <cstring>

#include "convert/mesh_skin.h"
#include "files/save_dialog.h"
#include "preview/live_preview.h"
#include "scene/names.h"
#include "state/exporter_utility.h"
#include "ui/exporter_dialog.h"
#include "ui/pages/page_state.h"
#include "ui/tab_pages.h"
#include "ui/toolbar.h"

namespace {

// The bit has the opposite sense to the export tick: ToggleExport clears it when the node is to be
// exported and sets it when not.
constexpr uint32_t kMeshExcludedBit = 0x2000;
constexpr uint32_t kLightAttenuationBit = 0x1;

uint32_t Kind(const NodeRecord *record) { return record->kindFlags & NODE_KIND_MASK; }

const char *ParentName(const NodeRecord *, INode *parent) { return SanitizeName(parent->GetName()); }

// The target item holds the same record as the node's own item. Only targetPageItem tells the two
// apart, which ShowSelection relies on to show the target's position instead of the node's.
void AddTargetItem(NodeRecord *record, HTREEITEM group) {
    record->targetPageItem = AddTreeItem(group, TargetItemText(record), reinterpret_cast<LPARAM>(record), true);
    if (record->engineObject && record->targetLink)
        AddTreeLine(record->targetPageItem, "Parent : %s", ParentName(record, record->targetLink));
}

void AddMesh(NodeRecord *record) {
    HTREEITEM item =
        AddTreeItem(GroupItem(thePageState.meshes, "Meshes"), record->name, reinterpret_cast<LPARAM>(record), true);
    record->pageItem = item;
    auto *mesh = static_cast<EngineMesh *>(record->engineObject);
    // A record that has no engine object keeps its item, only without the lines read from the
    // mesh.
    if (!mesh) return;
    if (record->parent) AddTreeLine(item, "Parent   : %s", ParentName(record, record->parent));
    AddTreeLine(item, "Vertices : %d", mesh->vertexCount);
    AddTreeLine(item, "Polygons : %d", mesh->polygonCount);
    AddTreeLine(item, "Normals  : %d", mesh->cornerNormalCount);
}

void AddCamera(NodeRecord *record) {
    HTREEITEM group = GroupItem(thePageState.cameras, "Cameras");
    HTREEITEM item = AddTreeItem(group, record->name, reinterpret_cast<LPARAM>(record), true);
    record->pageItem = item;
    auto *camera = static_cast<Camera *>(record->engineObject);
    if (camera) {
        if (record->parent) AddTreeLine(item, "Parent : %s", ParentName(record, record->parent));
        AddTreeLine(item, "Fov    : %s", PageNumber(GetCameraFov(camera), 2));
        AddTreeLine(item, "Roll   : %s", PageNumber(GetCameraRoll(camera), 2));
    }
    // The target is added beside the camera, not below it, and also when the engine object is
    // missing.
    AddTargetItem(record, group);
}

void AddLightLines(HTREEITEM item, const NodeRecord *record, Light *light);

// Unlike a camera, a light gets a target item only when LightHasTarget accepts its record.
void AddLight(NodeRecord *record) {
    HTREEITEM group = GroupItem(thePageState.lights, "Lights");
    HTREEITEM item = AddTreeItem(group, record->name, reinterpret_cast<LPARAM>(record), true);
    record->pageItem = item;
    auto *light = static_cast<Light *>(record->engineObject);
    if (light) AddLightLines(item, record, light);
    if (LightHasTarget(record)) AddTargetItem(record, group);
}

void AddLightLines(HTREEITEM item, const NodeRecord *record, Light *light) {
    if (record->parent) AddTreeLine(item, "Parent     : %s", ParentName(record, record->parent));
    float colour[4];
    GetLightColor(light, colour);
    AddTreeLine(item, "Color   (%d,%d,%d)", RoundComponent(colour[0]), RoundComponent(colour[1]),
                RoundComponent(colour[2]));
    AddTreeLine(item, "Multiplier : %s", PageNumber(GetLightIntensity(light), 2));
    // The near and far distances are listed only for a light whose attenuation bit is set.
    if (light->flags & kLightAttenuationBit) {
        AddTreeLine(item, "Atten Near : %s", PageNumber(GetLightNearAttenuation(light), 2));
        AddTreeLine(item, "Atten Far  : %s", PageNumber(GetLightFarAttenuation(light), 2));
    }
}

// The three kinds share one pass over the node table; bones, synchro records and other kinds get
// no item here.
void FillNodesPage() {
    for (int i = 0; i < theExporterUtility.GetNodeCount(); ++i) {
        NodeRecord *record = theExporterUtility.GetNodeRecordAt(i);
        switch (Kind(record)) {
        case NODE_MESH: AddMesh(record); break;
        case NODE_CAMERA: AddCamera(record); break;
        case NODE_LIGHT: AddLight(record); break;
        default: break;
        }
    }
}

NodeRecord *SelectedRecord() { return static_cast<NodeRecord *>(ItemRecord(SelectedItem())); }

// Makes the item's record the selected node and shows its position. A heading or property line has
// no record: it shows zeros and leaves selectedNode as it was. A record without an engine object
// is selected but also shows zeros.
void ShowSelection(HTREEITEM item) {
    auto *record = static_cast<NodeRecord *>(ItemRecord(item));
    if (!record) {
        ShowPositionInfo(0.0f, 0.0f, 0.0f);
        return;
    }
    theExportContext->selectedNode = record;
    Vector3 at{0.0f, 0.0f, 0.0f};
    // Node and target items share a record, so the handle decides which point is meant. The second
    // test lets the node's own position win should both handles be the same.
    const bool target = item == record->targetPageItem && item != record->pageItem;
    if (record->engineObject) {
        switch (Kind(record)) {
        case NODE_MESH: {
            const Matrix3x4 &m = static_cast<EngineMesh *>(record->engineObject)->modelMatrix;
            // The translation is the fourth column of the 3x4 matrix, one component per row; x is
            // m[0][3], y is m[1][3] and z is m[2][3].
            at = {m.m[0][3], m.m[1][3], m.m[2][3]};
            break;
        }
        case NODE_CAMERA: {
            auto *camera = static_cast<Camera *>(record->engineObject);
            at = target ? camera->target : camera->eye;
            break;
        }
        case NODE_LIGHT: {
            auto *light = static_cast<Light *>(record->engineObject);
            at = target ? light->target : light->position;
            break;
        }
        default: break;
        }
    }
    ShowPositionInfo(at.x, at.y, at.z);
}

// A mesh is offered either the skinned saves or the plain ones, never both, depending on whether
// FindSkinBones finds bones for its record. Cameras and lights get the export tick alone.
void BuildMenu(HWND page, LPARAM point) {
    NodeRecord *record = SelectedRecord();
    if (!record) return;
    StartPageMenu();
    AddMenuEntry(ID_EXPORT_NODE, "Export Node", (record->kindFlags & NODE_EXPORT) != 0);
    if (Kind(record) == NODE_MESH) {
        if (FindSkinBones(record, 0)) {
            AddMenuEntry(ID_SAVE_SKINNED_MESH, "Save Skinned Mesh");
            AddMenuEntry(ID_SAVE_SKINNED_MESH_AS, "Save Skinned Mesh as");
        } else {
            AddMenuEntry(ID_SAVE_MESH, "Save Mesh");
            AddMenuEntry(ID_SAVE_MESH_AS, "Save Mesh as");
        }
    }
    TrackPageMenu(page, point);
}

// Flips the record's tick, then brings the engine object into line with the new state. Ticking a
// mesh off sets its excluded bit (0x2000), while ticking a light off clears LightFlagOn. For a
// camera, or a record without an engine object, only the record changes.
void ToggleExport(NodeRecord *record) {
    record->kindFlags ^= NODE_EXPORT;
    const bool exported = (record->kindFlags & NODE_EXPORT) != 0;
    if (!record->engineObject) return;
    if (Kind(record) == NODE_MESH) {
        auto *mesh = static_cast<EngineMesh *>(record->engineObject);
        if (exported) mesh->flags &= ~kMeshExcludedBit;
        else mesh->flags |= kMeshExcludedBit;
    } else if (Kind(record) == NODE_LIGHT) {
        auto *light = static_cast<Light *>(record->engineObject);
        if (exported) light->flags |= LightFlagOn;
        else light->flags &= ~LightFlagOn;
    }
}

// The remembered export path, asked for when always is set or when none has been chosen yet. False when the
// user cancelled: the path and its mark are then as they were.
bool ExportPath(const NodeRecord *record, bool always, const char *extension, const char *filter) {
    ExportContext &context = *theExportContext;
    if (!always && context.fileNameChosen) return true;
    char before[FILE_PATH_SIZE];
    // The dialog is handed currentPath itself to work in, so the old path is saved first and put
    // back on cancel. The copy takes sizeof before bytes, so currentPath must hold at least
    // FILE_PATH_SIZE.
    std::memcpy(before, context.currentPath, sizeof before);
    context.currentPath[0] = '\0';
    const char *chosen = AskSaveFileName(GetActiveWindow(), extension, filter, context.currentPath, record->name);
    if (!chosen) {
        std::memcpy(context.currentPath, before, sizeof before);
        return false;
    }
    std::snprintf(context.currentPath, sizeof context.currentPath, "%s", chosen);
    // From now on the plain save commands reuse this path without asking; the "as" commands still
    // ask each time.
    context.fileNameChosen = 1;
    return true;
}

// Acts on the record selected when the command arrives. The four saves share one path: the command
// decides whether a name must be asked for, which extension and filter the dialog gets, and which
// writer runs. A cancelled dialog writes nothing.
void RunCommand(int command) {
    NodeRecord *record = SelectedRecord();
    if (!record) return;
    const bool skinned = command == ID_SAVE_SKINNED_MESH || command == ID_SAVE_SKINNED_MESH_AS;
    switch (command) {
    case ID_EXPORT_NODE: ToggleExport(record); return;
    case ID_SAVE_MESH:
    case ID_SAVE_MESH_AS:
    case ID_SAVE_SKINNED_MESH:
    case ID_SAVE_SKINNED_MESH_AS: {
        // Only mesh records offer the saves; a command reaching another record writes nothing.
        if (Kind(record) != NODE_MESH) return;
        const bool always = command == ID_SAVE_MESH_AS || command == ID_SAVE_SKINNED_MESH_AS;
        if (!ExportPath(record, always, skinned ? "skn" : "msh", skinned ? "Files skn|*.skn||" : "Files msh|*.msh||"))
            return;
        if (skinned) thePageFileWriters.saveSkinnedMesh(record, theExportContext->currentPath);
        else thePageFileWriters.saveMesh(record, theExportContext->currentPath);
        return;
    }
    default: return;
    }
}

}  // namespace

INT_PTR CALLBACK NodesPageDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        StartPage(page);
        FillNodesPage();
        return 1;
    case WM_DESTROY: EndPage(page); return 1;
    case WM_NOTIFY: {
        auto *header = reinterpret_cast<NMHDR *>(lParam);
        if (!header || header->hwndFrom != thePageState.tree || !theExportContext) return 0;
        switch (header->code) {
        // The clicked item has to be selected before the menu is built, since a right click alone
        // leaves the tree's selection where it was.
        case NM_RCLICK: SelectItemUnderCursor(); return 0;
        case NM_CUSTOMDRAW: return AnswerCustomDraw(page, reinterpret_cast<NMTVCUSTOMDRAW *>(lParam), NodeRecordHasLog);
        case TVN_SELCHANGEDA: {
            auto *note = reinterpret_cast<NMTREEVIEWA *>(lParam);
            thePageState.lastItem = note->itemNew.hItem;
            // The new item is taken from the notification and passed on, so ShowSelection does not
            // depend on what the tree reports as selected.
            ShowSelection(note->itemNew.hItem);
            return 0;
        }
        case NM_DBLCLK: {
            NodeRecord *record = SelectedRecord();
            // A camera's target item carries the camera's record, so a double-click on either of
            // the two chooses that camera.
            if (record && Kind(record) == NODE_CAMERA) ChoosePreviewCamera(record);
            return 0;
        }
        default: return 0;
        }
    }
    case WM_CONTEXTMENU:
    case WM_COMMAND: return AnswerPageMenu(page, message, wParam, lParam, BuildMenu, RunCommand);
    default: return 0;
    }
}
