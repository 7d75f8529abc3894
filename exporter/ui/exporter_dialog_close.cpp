// The exporter window's close, in its fixed order: timer, preview windows, preview, page tree, records, key
// tracks, keyframer, the context's preview references, then the end of the dialog.
#include "animation/key_track.h"
#include "state/exporter_utility.h"
#include "ui/exporter_dialog.h"
#include "ui/exporter_dialog_parts.h"
#include "ui/exporter_dialog_services.h"
#include "ui/preview_windows.h"
#include "ui/tab_pages.h"

namespace {

void EmptyTrackList(List &tracks) {
    while (tracks.count > 0) {
        auto *track = static_cast<KeyTrack *>(tracks.items[tracks.count - 1]);
        FreeKeyRecords(track);
        RemoveListElement(&tracks, track);
        FreeMemory(track);
    }
    // A build reserves the list's slots before it appends: a list left without tracks still holds them.
    FreeMemory(tracks.items);
    InitList(&tracks);
}

}  // namespace

void CloseExporterDialog(HWND dialog) {
    KillTimer(dialog, IDT_PREVIEW);
    CloseTexturePreview();
    CloseRenderPreview();
    theExporterDialogServices.releasePreview();
    ClearPageTree();
    theExporterUtility.FreeAllRecords();
    EmptyTrackList(theExporterUtility.nodeTracks);
    EmptyTrackList(theExporterUtility.boneTracks);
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
