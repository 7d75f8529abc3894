// The Texture Preview window: one 32-bit image at its own size, painted from the pixels of its texture record,
// which keeps them.
#include "state/exporter_utility.h"
#include "ui/preview_windows.h"
#include "ui/preview_windows/preview_window_class.h"

// Shows one texture at a time in its own window. OpenTexturePreview stores the pixel pointer and
// size, then creates and paints the window; the window procedure repaints from the same pointer
// and turns WM_CLOSE into CloseTexturePreview. The context's texturePreviewOpen flag is raised
// before creation and cleared on failure or closing.
LRESULT CALLBACK TexturePreviewWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

namespace {

bool theClassRegistered = false;
HWND theWindow = nullptr;
HICON theIcon = nullptr;
// Borrowed, neither copied nor freed here: the buffer must outlive the window, since each WM_PAINT
// reads it again.
const uint32_t *thePixels = nullptr;
int theWidth = 0;
int theHeight = 0;

void SetOpen(int32_t open) {
    if (theExportContext) theExportContext->texturePreviewOpen = open;
}

void Paint(HWND window) {
    if (!thePixels) return;
    HDC dc = GetDC(window);
    if (!dc) return;
    BITMAPINFO info{};
    info.bmiHeader.biSize = 40;
    info.bmiHeader.biWidth = theWidth;
    info.bmiHeader.biHeight = -theHeight;  // rows top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    info.bmiHeader.biXPelsPerMeter = 72;
    info.bmiHeader.biYPelsPerMeter = 72;
    StretchDIBits(dc, 0, 0, theWidth, theHeight, 0, 0, theWidth, theHeight, thePixels, &info, DIB_RGB_COLORS, SRCCOPY);
    ReleaseDC(window, dc);
}

}  // namespace

void OpenTexturePreview(const uint32_t *pixels, int width, int height) {
    if (!pixels || width <= 0 || height <= 0) return;
    // Closing comes before the new values are stored, because it nulls thePixels.
    if (theWindow) CloseTexturePreview();
    if (!RegisterPreviewClass("PreviewTex", TexturePreviewWndProc, theClassRegistered)) return;
    thePixels = pixels;
    theWidth = width;
    theHeight = height;
    SetOpen(1);
    theWindow = CreatePreviewWindow("PreviewTex", "Texture Preview", width, height, theIcon);
    if (!theWindow) {
        SetOpen(0);
        thePixels = nullptr;
        return;
    }
    Paint(theWindow);
}

void CloseTexturePreview() {
    DestroyPreviewWindow(theWindow, theIcon);
    thePixels = nullptr;
    SetOpen(0);
}

LRESULT CALLBACK TexturePreviewWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (window == theWindow) {
        // Paint draws through GetDC, which leaves the update region invalid; DefWindowProcA below
        // validates it, otherwise WM_PAINT would keep coming.
        if (message == WM_PAINT) Paint(window);
        if (message == WM_CLOSE) CloseTexturePreview();  // the default procedure then finds no window left
    }
    return DefWindowProcA(window, message, wParam, lParam);
}
