// The exporter window's services as the plug-in offers them: the live preview, the scene export, the number
// formatter, the shell and the drawing calls of GDI.
#include "ui/exporter_dialog_services.h"

#include <shellapi.h>
#include <wingdi.h>

#include <vector>

#include "preview/live_preview.h"
#include "state/export_context.h"
#include "state/exporter_utility.h"
#include "state/format_float.h"

namespace {

// Binds the calls the window's code makes through theExporterDialogServices to the preview, the
// exporter utility, the shell and GDI. Some entries merely forward; the bitmap ones do the work
// here. Both drawing entries end in Blit, and both pixel entries in AccessBitmap, which handles
// pixels as 0xRRGGBB words, row by row from the top. Device contexts are given back before a
// function returns, while a mask made by CreateMask passes to the caller.
int Create(int x, int y, int width, int height, HWND window) { return CreatePreview(x, y, width, height, window); }
void Frame(int materialMode, int bonesMode, uint32_t spinMask) {
    RenderPreviewFrame(materialMode, bonesMode, spinMask);
}
void Playback(int command, int materialPreview) { ControlPlayback(command, materialPreview); }
void Shape(int shape) { SetMaterialPreviewShape(shape); }
int WriteScene(int mode) { return theExporterUtility.ExportScene(mode); }
void OpenWithShell(HWND owner, const char *path) {
    // A null operation picks the default action for the file's type. The result is dropped, so a
    // failed launch goes unreported.
    ShellExecuteA(owner, nullptr, path, nullptr, nullptr, SW_SHOWNORMAL);
}
void HostRenderSize(int *width, int *height) {
    // Without a host interface the size falls back to 640 × 480.
    Interface *ip = theExporterUtility.GetHostInterface();
    *width = ip ? ip->GetRendWidth() : 640;
    *height = ip ? ip->GetRendHeight() : 480;
}

// Copies the whole bitmap through a memory context into (x, y) of the destination.
void Blit(HDC dc, int x, int y, int width, int height, HBITMAP bitmap, uint32_t rop) {
    HDC memory = CreateCompatibleDC(dc);
    if (!memory) return;
    HGDIOBJ previous = SelectObject(memory, bitmap);
    BitBlt(dc, x, y, width, height, memory, 0, 0, rop);
    // The bitmap has to leave the context before the context goes: while selected it can neither
    // be deleted nor be selected into another one.
    SelectObject(memory, previous);
    DeleteDC(memory);
}

void DrawBitmap(HDC dc, const RECT &rect, HBITMAP bitmap, uint32_t rop) {
    // Right and bottom lie just outside the rectangle, so 312 to 336 is a width of 24. Nothing is
    // scaled; the bitmap is copied one to one.
    Blit(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, bitmap, rop);
}

void DrawBitmapInWindow(HWND window, int x, int y, HBITMAP bitmap) {
    BITMAP info{};
    if (!GetObjectA(bitmap, sizeof info, &info)) return;
    // Draws through the window's own context instead of a paint context, so the output is not
    // limited to the area being repainted.
    HDC dc = GetDC(window);
    if (!dc) return;
    Blit(dc, x, y, info.bmWidth, info.bmHeight, bitmap, SRCCOPY);
    ReleaseDC(window, dc);
}

// A COLORREF holds red in its lowest byte, so red and blue change places: 0x563412 becomes
// 0x123456, and ToColorRef turns it back.
uint32_t FromColorRef(COLORREF c) { return (c & 0xFF) << 16 | (c & 0xFF00) | ((c >> 16) & 0xFF); }
COLORREF ToColorRef(uint32_t p) { return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF); }

// Pixels go through a memory context, whatever depth the bitmap was loaded with.
int AccessBitmap(HBITMAP bitmap, uint32_t *read, const uint32_t *write, size_t count) {
    BITMAP info{};
    if (!GetObjectA(bitmap, sizeof info, &info) || info.bmWidth <= 0 || info.bmHeight <= 0) return 0;
    // The caller's array has to match the bitmap exactly; otherwise the loops would run past its
    // end or leave part of it unfilled.
    if (static_cast<size_t>(info.bmWidth) * static_cast<size_t>(info.bmHeight) != count) return 0;
    HDC memory = CreateCompatibleDC(nullptr);
    if (!memory) return 0;
    // Selecting works only while the bitmap is in no other context.
    HGDIOBJ previous = SelectObject(memory, bitmap);
    for (int y = 0; y < info.bmHeight; ++y) {
        for (int x = 0; x < info.bmWidth; ++x) {
            const size_t i = static_cast<size_t>(y) * static_cast<size_t>(info.bmWidth) + static_cast<size_t>(x);
            // Exactly one of the two pointers is set, by ReadBitmap or WriteBitmap, and a null
            // read means writing.
            if (read) read[i] = FromColorRef(GetPixel(memory, x, y));
            else SetPixel(memory, x, y, ToColorRef(write[i]));
        }
    }
    SelectObject(memory, previous);
    DeleteDC(memory);
    return 1;
}

int ReadBitmap(HBITMAP bitmap, uint32_t *pixels, size_t count) { return AccessBitmap(bitmap, pixels, nullptr, count); }
int WriteBitmap(HBITMAP bitmap, const uint32_t *pixels, size_t count) {
    return AccessBitmap(bitmap, nullptr, pixels, count);
}

// Monochrome rows are padded to 16 bits; a set bit is white.
HBITMAP CreateMask(int width, int height, const uint8_t *bits) {
    if (width <= 0 || height <= 0) return nullptr;
    // A width of 24 gives 39 / 16 = 2 words, so 4 bytes a row. The leftmost pixel is the highest
    // bit: x = 10 lands in byte 1 as 0x20.
    const size_t row = (static_cast<size_t>(width) + 15) / 16 * 2;
    std::vector<uint8_t> rows(row * static_cast<size_t>(height), 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (bits[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)])
                rows[static_cast<size_t>(y) * row + static_cast<size_t>(x) / 8] |=
                    static_cast<uint8_t>(0x80 >> (x % 8));
    // CreateBitmap copies the bits, so the rows may go out of scope; the mask is the caller's to
    // delete.
    return CreateBitmap(width, height, 1, 1, rows.data());
}

}  // namespace

ExporterDialogServices DefaultExporterDialogServices() {
    // The entries are matched by position, so their order has to follow the fields of
    // ExporterDialogServices.
    return ExporterDialogServices{Create,
                                  Frame,
                                  Playback,
                                  ReleasePreview,
                                  FramePreviewScene,
                                  FramePreviewMesh,
                                  Shape,
                                  ApplyMarkerMeshVisibility,
                                  WriteScene,
                                  FormatFloat,
                                  OpenWithShell,
                                  HostRenderSize,
                                  DrawBitmap,
                                  DrawBitmapInWindow,
                                  ReadBitmap,
                                  WriteBitmap,
                                  CreateMask};
}

// The drawing code looks its functions up here at each call, so a replaced entry takes effect from
// the next one.
ExporterDialogServices theExporterDialogServices = DefaultExporterDialogServices();
