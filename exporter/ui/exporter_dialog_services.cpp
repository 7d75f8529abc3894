// The exporter window's services as the plug-in offers them so far. The scene export is the driver's; the live
// preview, the number formatter, the shell and the drawing calls are not part of the plug-in yet: until they are,
// the window runs without a picture and these keep its state consistent (playback still changes the play state).
#include "ui/exporter_dialog_services.h"

#include <cstdio>

#include "plugin/export_context.h"
#include "plugin/exporter_utility.h"

namespace {

int NoPreview(int, int, int, int, HWND) { return 1; }
void NoFrame(int, int, uint32_t) {}
void PlayStateOnly(int command, int materialPreview) {
    if (materialPreview || !theExportContext) return;
    switch (command) {
    case 1: theExportContext->playState = PLAY_PAUSED; break;
    case 2: theExportContext->playState = PLAY_PLAYING; break;
    case 4:
    case 8: break;  // seeking keeps the state
    default: theExportContext->playState = PLAY_STOPPED; break;
    }
}
void Nothing() {}
void NoMesh(EngineMesh *) {}
void NoShape(int) {}
int WriteScene(int mode) { return theExporterUtility.ExportScene(mode); }
char *PlainNumber(double value, char *text, int decimals) {
    (void)decimals;
    std::snprintf(text, 64, "%f", value);
    return text;
}
void NoDocument(HWND, const char *) {}
void DefaultRenderSize(int *width, int *height) {
    *width = 640;
    *height = 480;
}
void NoBitmap(HDC, const RECT &, HBITMAP, uint32_t) {}
void NoWindowBitmap(HWND, int, int, HBITMAP) {}
int NoPixels(HBITMAP, uint32_t *, size_t) { return 0; }
int NoWrite(HBITMAP, const uint32_t *, size_t) { return 0; }
HBITMAP NoMask(int, int, const uint8_t *) { return nullptr; }

}  // namespace

ExporterDialogServices DefaultExporterDialogServices() {
    return ExporterDialogServices{NoPreview, NoFrame,    PlayStateOnly, Nothing,           Nothing,
                                  NoMesh,    NoShape,    Nothing,       WriteScene,        PlainNumber,
                                  NoDocument, DefaultRenderSize, NoBitmap, NoWindowBitmap, NoPixels,
                                  NoWrite,   NoMask};
}

ExporterDialogServices theExporterDialogServices = DefaultExporterDialogServices();
