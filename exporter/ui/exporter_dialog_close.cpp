// The exporter window's close, in its fixed order: timer, preview windows, preview, page tree, records, key
// tracks, keyframer, the context's preview references, then the end of the dialog.
#include "animation/key_track.h"
#include "state/exporter_utility.h"
#include "ui/exporter_dialog.h"
#include "ui/exporter_dialog_parts.h"
#include "ui/exporter_dialog_services.h"
#include "ui/preview_windows.h"
#include "ui/tab_pages.h"

void CloseExporterDialog(HWND dialog) {
    KillTimer(dialog, IDT_PREVIEW);
    CloseTexturePreview();
    CloseRenderPreview();
    theExporterDialogServices.releasePreview();
    ClearPageTree();
    theExporterUtility.FreeAllRecords();
    FreeKeyTracks(theExporterUtility.nodeTracks);
    FreeKeyTracks(theExporterUtility.boneTracks);
    KfRelease();
    if (ExportContext *context = theExportContext) {
        context->firstFrame = 0;
        context->lastFrame = 0;
        context->mainScene = nullptr;
        context->bonesScene = nullptr;
        context->defaultFrameBuffer = nullptr;
        context->renderFrameBuffer = nullptr;
        context->mainViewport = nullptr;
        context->renderViewport = nullptr;
    }
    EndDialog(dialog, 0);
}
