// The preview windows as the exporter window needs them so far: their open and close calls keep the flags the
// window and the preview read; the windows themselves come with the preview windows.
#include "plugin/exporter_utility.h"
#include "ui/exporter_dialog.h"
#include "ui/preview_windows.h"

void OpenRenderPreview(int width, int height) {
    (void)width;
    (void)height;
}

void CloseRenderPreview() {
    // The exporter window set the flag when it asked for the window; closing gives its preview area back.
    theExporterDialog.renderPreviewOpen = 0;
}

void OpenTexturePreview(const uint32_t *pixels, int width, int height) {
    (void)width;
    (void)height;
    if (pixels && theExportContext) theExportContext->texturePreviewOpen = 1;
}

void CloseTexturePreview() {
    if (theExportContext) theExportContext->texturePreviewOpen = 0;
}
