// The exporter window's tab switch: the page of the new tab, the scene it shows, playback and the toolbar.
#include <commctrl.h>

#include "state/exporter_utility.h"
#include "ui/exporter_dialog.h"
#include "ui/exporter_dialog_parts.h"
#include "ui/preview_windows.h"
#include "ui/toolbar.h"

namespace {

// A null scene leaves the viewport untouched. A scene without a camera named "PCamera" is still
// tied to the viewport, which then keeps the camera it had.
void ShowScene(ExportContext &context, Scene *scene) {
    Camera *camera = scene ? SearchCameraByName(scene, "PCamera") : nullptr;
    if (context.currentViewport && camera) SetViewportCamera(context.currentViewport, camera);
    if (scene && context.currentViewport) SetSceneViewport(scene, context.currentViewport);
}

KfGroup *MainGroup(const ExportContext &context) {
    return context.mainScene ? static_cast<KfGroup *>(context.mainScene->clientData) : nullptr;
}

}  // namespace

void SwitchExporterTab(HWND dialog) {
    const int tab = static_cast<int>(SendMessageA(theExporterDialog.tabControl, TCM_GETCURSEL, 0, 0));
    // Nothing is rebuilt when the chosen tab is already shown, when the result lies outside
    // TAB_NODES..TAB_LOG or when there is no export context.
    if (tab == theExporterDialog.currentPage || tab < TAB_NODES || tab > TAB_LOG || !theExportContext) return;
    ExportContext &context = *theExportContext;
    // DestroyWindow runs the old page's WM_DESTROY before it returns. The pages share
    // thePageState, so the old page's EndPage has to be over before the new page's StartPage.
    if (theExporterDialog.page && IsWindow(theExporterDialog.page)) DestroyWindow(theExporterDialog.page);
    theExporterDialog.page = nullptr;
    theExporterDialog.currentPage = theExporterDialog.currentTab = tab;
    CreateExporterPage(tab);

    KfGroup *group = MainGroup(context);
    if (tab == TAB_MATERIALS) {
        if (theExporterDialog.renderPreviewOpen) CloseRenderPreview();
        // The playing flag stays: leaving the tab resumes playback.
        if (group) KfGroupPause(group);
        if (CreateMaterialsToolbar(dialog)) ShowWindow(theExporterDialog.toolbar, SW_SHOW);
        return;
    }
    // The Bones tab changes only the scene shown: the playback resumed below is still that of the
    // main scene's group.
    ShowScene(context, tab == TAB_BONES ? context.bonesScene : context.mainScene);
    if (theExporterDialog.playing == 1 && group) KfGroupResume(group);
    if (CreateExporterToolbar(dialog)) ShowWindow(theExporterDialog.toolbar, SW_SHOW);
}
