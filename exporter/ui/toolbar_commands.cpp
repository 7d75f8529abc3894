// What the toolbar buttons do: the scene file, the mouse camera, framing, the grids, shade and render modes,
// the material preview's shape and spin, preferences, help, About and the preview windows.
#include <commctrl.h>

#include <cstdio>
#include <cstring>

#include "preview/live_preview.h"
#include "preview/material_views.h"
#include "resources/resource.h"
#include "scene/records.h"
#include "state/exporter_utility.h"
#include "state/module_handle.h"
#include "ui/about_box.h"
#include "ui/exporter_dialog.h"
#include "ui/exporter_dialog_services.h"
#include "ui/preferences.h"
#include "ui/preview_windows.h"
#include "ui/tab_pages.h"
#include "ui/toolbar.h"

namespace {

constexpr uint32_t kMaterialsSpinBits[] = {0x1, 0x2, 0x4, 0x8};

void CheckButton(int command, bool on) {
    if (theExporterDialog.toolbar)
        SendMessageA(theExporterDialog.toolbar, TB_CHECKBUTTON, static_cast<WPARAM>(command),
                     MAKELPARAM(on ? TRUE : FALSE, 0));
}

// The grid of the current tab with its preference bit: the nodes grid on the Nodes tab, the bones grid on any other.
EngineMesh *CurrentGrid(ExportContext &context, uint32_t *bit) {
    const bool nodes = theExporterDialog.currentTab == TAB_NODES;
    *bit = nodes ? PREF_NODES_GRID : PREF_BONES_GRID;
    return nodes ? context.nodesGrid : context.bonesGrid;
}

// The grids are locked against ShowMesh and HideMesh, so their hidden bit is set and cleared directly.
void ShowGrid(EngineMesh *grid, bool shown) {
    if (!grid) return;
    if (shown) grid->flags &= ~kMeshHiddenBit;
    else grid->flags |= kMeshHiddenBit;
}

void ToggleMouseCamera(ExportContext &context) {
    Scene *scene = context.mainScene;
    Camera *own = scene ? SearchCameraByName(scene, "PCamera") : nullptr;
    if (!own) return;
    if (context.mouseCamera && theExporterDialog.savedSceneCamera) {
        SetActiveSceneCamera(scene, theExporterDialog.savedSceneCamera);  // the saved camera is kept
    } else {
        theExporterDialog.savedSceneCamera = GetActiveSceneCamera(scene);
        SetActiveSceneCamera(scene, own);
    }
    context.mouseCamera = context.mouseCamera ? 0 : 1;
}

void FrameView(ExportContext &context) {
    if (!context.mouseCamera) return;
    NodeRecord *node = context.selectedNode;
    if (node && (node->kindFlags & NODE_KIND_MASK) == NODE_MESH && node->engineObject)
        theExporterDialogServices.framePreviewMesh(static_cast<EngineMesh *>(node->engineObject));
    else theExporterDialogServices.framePreviewScene();
}

void ForEachMainMesh(ExportContext &context, void (*set)(EngineMesh *, uint32_t), uint32_t mode) {
    if (!context.mainScene) return;
    // The count is read again each step: a setter never changes it, but nothing here relies on that.
    for (int32_t i = 0; i < GetSceneNumberOfMeshes(context.mainScene); ++i)
        if (EngineMesh *mesh = SearchMeshByIndex(context.mainScene, i)) set(mesh, mode);
}

void ApplyPreferences(HWND dialog, ExportContext &context) {
    ShowPreferencesDialog(GetModuleHandleOfPlugin(), dialog);
    // The dialog may change either grid's bit whichever tab is shown: both grids follow their bits, so the
    // other tab's grid and button agree with its bit when that tab is shown.
    ShowGrid(context.nodesGrid, (context.preferences & PREF_NODES_GRID) != 0);
    ShowGrid(context.bonesGrid, (context.preferences & PREF_BONES_GRID) != 0);
    uint32_t bit = 0;
    CurrentGrid(context, &bit);
    CheckButton(ID_TOGGLE_GRID, (context.preferences & bit) != 0);
    if (context.mainViewport)
        SetViewportDepthState(context.mainViewport, (context.preferences & PREF_DEPTH_BUFFER) ? 1 : 0);
    theExporterDialogServices.applyMarkerMeshVisibility();
}

void OpenHelp(HWND dialog, const ExportContext &context) {
    char path[256];
    if (HelpFilePath(context.installPath, path, sizeof path)) theExporterDialogServices.openDocument(dialog, path);
}

void OpenRenderPreviewWindow(HWND dialog) {
    if (theExporterDialog.currentTab == TAB_MATERIALS || theExporterDialog.renderPreviewOpen) return;
    int width = 0, height = 0;
    theExporterDialogServices.renderOutputSize(&width, &height);
    OpenRenderPreview(width, height);
    // A window that could not be made leaves the exporter window showing and steering its own preview.
    if (!RenderPreviewIsOpen()) return;
    theExporterDialog.renderPreviewOpen = 1;
    if (theExporterDialog.placeholder)
        theExporterDialogServices.drawBitmapInWindow(dialog, 263, 38, theExporterDialog.placeholder);
}

void PreviewSelectedTexture(const ExportContext &context) {
    const TextureRecord *record = context.selectedTexture;
    if (!record || !record->image) return;
    OpenTexturePreview(record->image->pixels, record->image->width, record->image->height);
}

void ChooseShape(int shape) {
    theExporterDialogServices.setMaterialPreviewShape(shape);
    FillMaterialViews();
    theExporterDialog.materialShape = shape;
}

}  // namespace

void ChoosePreviewCamera(NodeRecord *record) {
    if (!theExportContext || !record) return;
    ExportContext &context = *theExportContext;
    SelectPreviewCamera(record);
    Scene *scene = context.mainScene;
    if (!scene || !context.mouseCamera || GetActiveSceneCamera(scene) != record->engineObject) return;
    context.mouseCamera = 0;
    CheckButton(ID_PREVIEW_CAMERA, false);
}

int HelpFilePath(const char *installFolder, char *path, size_t size) {
    if (size == 0) return 0;
    path[0] = 0;
    if (!installFolder || !installFolder[0]) return 0;
    int written = std::snprintf(path, size, "%s\\%s", installFolder, "Kiro.chm");
    if (written < 0 || static_cast<size_t>(written) >= size) {
        path[0] = 0;
        return 0;
    }
    return 1;
}

void RunToolbarCommand(HWND dialog, int command) {
    if (!theExportContext) return;
    ExportContext &context = *theExportContext;
    switch (command) {
    case ID_SAVE_SCENE: theExporterDialogServices.exportScene(0); break;
    case ID_PREVIEW_CAMERA: ToggleMouseCamera(context); break;
    case ID_FRAME_VIEW: FrameView(context); break;
    case ID_RENDER_PREVIEW: OpenRenderPreviewWindow(dialog); break;
    case ID_TOGGLE_GRID: {
        uint32_t bit = 0;
        EngineMesh *grid = CurrentGrid(context, &bit);
        context.preferences ^= bit;  // for this session: the registry keeps its value
        // The bit decides and the grid follows it, so a grid that ever disagreed is not flipped the wrong way.
        ShowGrid(grid, (context.preferences & bit) != 0);
        break;
    }
    case ID_SHADE_UNLIT:
    case ID_SHADE_FLAT:
    case ID_SHADE_GOURAUD: {
        const uint32_t mode = command == ID_SHADE_UNLIT ? 1 : command == ID_SHADE_FLAT ? 3 : 7;
        ForEachMainMesh(context, SetMeshShadeMode, mode);
        theExporterDialog.shadeMode = mode;
        break;
    }
    case ID_RENDER_POINTS:
    case ID_RENDER_WIRE:
    case ID_RENDER_SOLID:
    case ID_RENDER_TEXTURED: {
        const uint32_t modes[] = {0x100000, 0x300000, 0x700000, 0x7800000};
        const uint32_t mode = modes[command - ID_RENDER_POINTS];
        ForEachMainMesh(context, SetMeshRenderMode, mode);
        theExporterDialog.renderMode = mode;
        break;
    }
    case ID_SHAPE_BOX:
    case ID_SHAPE_SPHERE:
    case ID_SHAPE_CYLINDER: ChooseShape(command - ID_SHAPE_BOX); break;
    case ID_SPIN_VIEW1:
    case ID_SPIN_VIEW2:
    case ID_SPIN_VIEW3:
    case ID_SPIN_VIEW4: theExporterDialog.spinMask ^= kMaterialsSpinBits[command - ID_SPIN_VIEW1]; break;
    case ID_PREFERENCES: ApplyPreferences(dialog, context); break;
    case ID_HELP: OpenHelp(dialog, context); break;
    case ID_ABOUT:
        DialogBoxParamA(GetModuleHandleOfPlugin(), MAKEINTRESOURCEA(IDD_ABOUT), dialog, AboutDlgProc, 0);
        break;
    case ID_TEXTURE_PREVIEW: PreviewSelectedTexture(context); break;
    default: break;
    }
}
