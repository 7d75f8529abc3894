// Drawing: window surfaces, device contexts, bitmaps, BitBlt and StretchDIBits, and frames saved as PNG.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>

#include "desktop.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

using kiro::win32::Desktop;
using kiro::win32::DeviceContext;
using kiro::win32::Picture;
using kiro::win32::Window;

namespace {

// Bitmaps and DIBs larger than this many pixels are refused, so that no size computation can overflow.
constexpr size_t kMaxPixels = size_t{1} << 28;

// A COLORREF holds red in its low byte and a surface pixel holds it in bits 16 to 23, so red and
// blue change places while green stays: 0x112233 becomes 0x332211. The top byte is dropped. The
// swap undoes itself, which is why both functions have the same form.
uint32_t ToPixel(COLORREF color) { return (color & 0xFFu) << 16 | (color & 0xFF00u) | ((color >> 16) & 0xFFu); }
COLORREF ToColorRef(uint32_t pixel) { return ((pixel >> 16) & 0xFFu) | (pixel & 0xFF00u) | (pixel & 0xFFu) << 16; }

// Whether a width and height make a picture the stand-in will hold.
bool SaneSize(int width, int height) {
    // The sign tests come first, as a negative int turned into size_t would be huge. The product
    // is taken in size_t because 70000 by 70000 no longer fits an int.
    return width > 0 && height > 0 && static_cast<size_t>(width) * static_cast<size_t>(height) <= kMaxPixels;
}

// Where a context draws: pixels with their size, and whether they are monochrome.
struct Target {
    // Points into the storage of the window or bitmap, one value per pixel even when monochrome.
    // It goes stale when FitSurface resizes that window or the bitmap is removed.
    uint32_t *pixels = nullptr;
    int width = 0;
    int height = 0;
    bool mono = false;
    // Set by TargetOf. Convert takes the text and background colours from it, so a Target must
    // have been through TargetOf before it gets there.
    DeviceContext *dc = nullptr;
};

DeviceContext *FindContext(HDC hdc) {
    Desktop &desktop = Desktop::Get();
    auto found = desktop.deviceContexts.find(reinterpret_cast<uintptr_t>(hdc));
    return found == desktop.deviceContexts.end() ? nullptr : &found->second;
}

Picture *FindBitmap(uintptr_t handle) {
    Desktop &desktop = Desktop::Get();
    auto found = desktop.pictures.find(handle);
    // Icons live in the same table, but a bitmap call must not reach them, so an icon's handle
    // counts as not found.
    return found == desktop.pictures.end() || found->second.icon ? nullptr : &found->second;
}

// The window's surface at its current client size; the pixels already drawn keep their places.
void FitSurface(Window &window) {
    RECT client = Desktop::Get().ClientRect(window);
    const int width = client.right;
    const int height = client.bottom;
    // An unchanged size leaves the storage alone, so pointers taken earlier stay good. A blit from
    // a window to itself calls TargetOf twice and relies on this.
    if (width == window.surfaceWidth && height == window.surfaceHeight) return;
    // Pixels that are newly uncovered start as 0, which is black. Those cut off by shrinking are
    // lost, and growing again does not bring them back.
    std::vector<uint32_t> resized(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    for (int y = 0; y < std::min(height, window.surfaceHeight); ++y)
        for (int x = 0; x < std::min(width, window.surfaceWidth); ++x)
            resized[static_cast<size_t>(y) * width + x] =
                window.surface[static_cast<size_t>(y) * window.surfaceWidth + x];
    window.surface = std::move(resized);
    window.surfaceWidth = width;
    window.surfaceHeight = height;
}

// The context's target; false when it draws nowhere (the screen, a gone window, the stock bitmap).
bool TargetOf(DeviceContext &dc, Target &target) {
    target.dc = &dc;
    if (dc.screen) return false;
    if (dc.window) {
        Window *window = Desktop::Get().FindWindow(dc.window);
        if (!window) return false;
        // This may replace the vector, so it has to run before the pointer and the size are taken.
        FitSurface(*window);
        target.pixels = window->surface.data();
        target.width = window->surfaceWidth;
        target.height = window->surfaceHeight;
        return target.width > 0 && target.height > 0;
    }
    // A bitmap value of 0 stands for the stock bitmap (see SelectObject), which has no pixels to
    // draw on.
    Picture *picture = FindBitmap(dc.bitmap);
    if (!picture || picture->pixels.empty()) return false;
    target.pixels = picture->pixels.data();
    target.width = picture->width;
    target.height = picture->height;
    target.mono = picture->bitsPerPixel == 1;
    return true;
}

HDC NewContext(const DeviceContext &dc) {
    // The context is copied into the table and is known by its handle from then on. It stays there
    // until ReleaseDC, DeleteDC or ResetDrawing takes it out.
    Desktop &desktop = Desktop::Get();
    uintptr_t handle = desktop.NewObjectHandle();
    desktop.deviceContexts[handle] = dc;
    return reinterpret_cast<HDC>(handle);
}

// The truth table of a ternary raster operation, or -1 when it reads the brush.
int RopTable(DWORD rop) {
    // Bits 16 to 23 of the code hold the result for each mix of brush, source and destination,
    // with the brush choosing the upper or lower four bits. Equal halves mean that the brush does
    // not matter. SRCCOPY has 0xCC and gives 12; PATCOPY has 0xF0 and gives -1.
    const int table = static_cast<int>((rop >> 16) & 0xFFu);
    return (table >> 4) == (table & 0xF) ? table & 0xF : -1;
}
// Compares the two results for a set source bit with the two for a clear one. SRCCOPY (12) has 3
// against 0 and reads the source; DSTINVERT (5) has 1 against 1 and does not.
bool RopReadsSource(int table) { return ((table >> 2) & 3) != (table & 3); }

// One pixel through the operation: bit 3 of the table is S and D, bit 2 S and not D, bit 1 not S and D, bit 0
// neither.
uint32_t Combine(int table, uint32_t s, uint32_t d) {
    // Each table bit adds its own share, and all 24 colour bits are worked on at once. SRCAND has
    // table 8, which leaves s & d; SRCINVERT has 6, the sum of the two middle terms, which is s ^
    // d.
    uint32_t result = 0;
    if (table & 1) result |= ~s & ~d;
    if (table & 2) result |= ~s & d;
    if (table & 4) result |= s & ~d;
    if (table & 8) result |= s & d;
    return result & 0xFFFFFFu;
}

// Draws a width by height block at (x, y) of the target; source(i, j) gives the source pixel for offset (i, j)
// as a colour pixel, or false when that pixel has no source (it is then left alone).
void Compose(Target &target, int x, int y, int width, int height, int table,
             const std::function<bool(int, int, uint32_t *)> &source) {
    // Clipping happens per pixel, so the block may lie partly or wholly outside the target. source
    // is not called for clipped pixels and still gets offsets within the block, not target
    // coordinates.
    for (int j = 0; j < height; ++j) {
        const int ty = y + j;
        if (ty < 0 || ty >= target.height) continue;
        for (int i = 0; i < width; ++i) {
            const int tx = x + i;
            if (tx < 0 || tx >= target.width) continue;
            uint32_t s = 0;
            if (!source(i, j, &s)) continue;
            uint32_t &d = target.pixels[static_cast<size_t>(ty) * target.width + tx];
            uint32_t result = Combine(table, s, d & 0xFFFFFFu);
            // A monochrome target stores just black or white, so a result with any bit set becomes
            // white.
            if (target.mono) result = result ? 0xFFFFFFu : 0u;
            d = result;
        }
    }
}

// A source pixel as the destination sees it (monochrome and colour conversions of GDI).
uint32_t Convert(uint32_t pixel, bool sourceMono, const DeviceContext &source, const Target &target) {
    // From monochrome to colour, a set pixel takes the destination's background colour and a clear
    // one its text colour.
    if (sourceMono && !target.mono) return pixel ? ToPixel(target.dc->backColor) : ToPixel(target.dc->textColor);
    // From colour to monochrome, pixels equal to the source context's background colour become
    // white and the rest black. The background of the source decides, not that of the destination.
    if (!sourceMono && target.mono) return (pixel & 0xFFFFFFu) == ToPixel(source.backColor) ? 0xFFFFFFu : 0u;
    return pixel & 0xFFFFFFu;
}

bool WritePng(const std::string &path, const uint32_t *pixels, int pitch, int width, int height) {
    if (width <= 0 || height <= 0) return false;
    std::vector<unsigned char> rgb(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // pitch is the distance between rows in pixels, not bytes. It may exceed width, which
            // lets SaveArea write part of a surface without copying it first.
            const uint32_t p = pixels[static_cast<size_t>(y) * pitch + x];
            unsigned char *out = &rgb[(static_cast<size_t>(y) * width + x) * 3];
            out[0] = static_cast<unsigned char>(p >> 16);
            out[1] = static_cast<unsigned char>(p >> 8);
            out[2] = static_cast<unsigned char>(p);
        }
    }
    return stbi_write_png(path.c_str(), width, height, 3, rgb.data(), width * 3) != 0;
}

// Saves the area of the window's surface (clipped to it) as a PNG file.
bool SaveArea(Window &window, const std::string &path, RECT area) {
    FitSurface(window);
    area.left = std::max<LONG>(area.left, 0);
    area.top = std::max<LONG>(area.top, 0);
    area.right = std::min<LONG>(area.right, window.surfaceWidth);
    area.bottom = std::min<LONG>(area.bottom, window.surfaceHeight);
    // After clipping, an area wholly outside the surface has its edges crossed or equal; no file
    // is written for it.
    if (area.right <= area.left || area.bottom <= area.top) return false;
    // Starts at the area's top left pixel, while the pitch stays the full surface width so that
    // each step lands in the same column one row down.
    const uint32_t *first = window.surface.data() + static_cast<size_t>(area.top) * window.surfaceWidth + area.left;
    return WritePng(path, first, window.surfaceWidth, area.right - area.left, area.bottom - area.top);
}

// Counts a DIB blit into a window (a frame: the preview shows each of its frames with one) and, every n-th
// time when frames are being saved, saves the area it drew.
void CountWindowBlit(Window &window, RECT area) {
    Desktop &desktop = Desktop::Get();
    // Counted even when nothing is saved, since WindowFrameCount reports this number.
    ++desktop.windowBlits;
    // The test for 0 has to come before the remainder, which would divide by it. With frameEvery
    // at 3, blits 3, 6 and 9 are saved, the first as frame_000003.png.
    if (desktop.frameFolder.empty() || desktop.frameEvery == 0 || desktop.windowBlits % desktop.frameEvery != 0) return;
    std::error_code ignored;
    // An error here is not passed on: the folder usually exists already, and if it cannot be made,
    // the save fails without disturbing the blit.
    std::filesystem::create_directories(desktop.frameFolder, ignored);
    char name[32];
    std::snprintf(name, sizeof name, "frame_%06llu.png", static_cast<unsigned long long>(desktop.windowBlits));
    SaveArea(window, (std::filesystem::path(desktop.frameFolder) / name).string(), area);
}

// Bytes per row of a bitmap as CreateBitmap and GetBitmapBits lay it out (rows padded to 16 bits).
LONG RowBytes(const Picture &picture) {
    // Rounds the bits up to whole 16-bit words, two bytes each. A monochrome row of 17 pixels
    // takes 4 bytes, and a 32-bit row of 3 pixels takes 12. The product is 64-bit so that a wide
    // row does not overflow.
    return static_cast<LONG>(((static_cast<int64_t>(picture.width) * picture.bitsPerPixel + 15) / 16) * 2);
}

// Component of a DIB pixel under a mask, scaled to 0..255.
uint32_t MaskedComponent(uint32_t value, uint32_t mask) {
    // A mask without bits would keep the search for its lowest bit from ending.
    if (mask == 0) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1u)) ++shift;
    // The largest value the mask can hold. With mask 0x7C00 the shift is 10 and top is 31, so a
    // component of 16 becomes (16 * 255 + 15) / 31 = 132 and one of 31 becomes 255. Half of top is
    // added to round to the nearest.
    const uint32_t top = mask >> shift;
    const uint64_t component = (value & mask) >> shift;
    return static_cast<uint32_t>((component * 255 + top / 2) / top);
}

}  // namespace

namespace kiro::win32 {

// Brings drawing back to its start: open contexts are dropped and the blit count begins again. The
// stock bitmap's handle is made once and kept over later resets, and pictures are not touched
// here.
void Desktop::ResetDrawing() {
    deviceContexts.clear();
    if (!stockBitmap) stockBitmap = NewObjectHandle();
    windowBlits = 0;
    // The test host program saves its frames through the environment; tests use SaveWindowFrames.
    const char *folder = std::getenv("KIRO_FRAME_FOLDER");
    const char *every = std::getenv("KIRO_FRAME_EVERY");
    frameFolder = folder ? folder : "";
    // Without a separate interval each frame is saved. A text that strtoul cannot read as a number
    // gives 0, which turns saving off.
    frameEvery = frameFolder.empty() ? 0 : 1;
    if (!frameFolder.empty() && every) frameEvery = static_cast<uint32_t>(std::strtoul(every, nullptr, 10));
}

}  // namespace kiro::win32

extern "C" {

HDC WINAPI GetDC(HWND hWnd) {
    Desktop &desktop = Desktop::Get();
    DeviceContext dc;
    // No window means the screen: the context is valid and can be released, but TargetOf finds
    // nothing to draw on, so blits to it succeed without effect.
    if (!hWnd) {
        dc.screen = true;
        return NewContext(dc);
    }
    if (!desktop.CheckedWindow(hWnd)) return nullptr;
    dc.window = hWnd;
    return NewContext(dc);
}

int WINAPI ReleaseDC(HWND hWnd, HDC hDC) {
    Desktop &desktop = Desktop::Get();
    DeviceContext *dc = FindContext(hDC);
    // The window has to be the one the context was made for. Memory contexts have no window
    // either, so the last test keeps a null window from releasing one; they belong to DeleteDC.
    if (!dc || dc->window != hWnd || (!hWnd && !dc->screen)) return 0;
    desktop.deviceContexts.erase(reinterpret_cast<uintptr_t>(hDC));
    return 1;
}

HDC WINAPI BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint) {
    Desktop &desktop = Desktop::Get();
    Window *window = desktop.CheckedWindow(hWnd);
    if (!window || !lpPaint) return nullptr;
    // Fields that are not set below reach the caller as zero.
    std::memset(lpPaint, 0, sizeof *lpPaint);
    RECT client = desktop.ClientRect(*window);
    RECT paint = client;
    if (!window->invalidations.empty()) {
        // The smallest rectangle around all invalid ones: (0, 0, 10, 10) and (20, 5, 30, 40) give
        // (0, 0, 30, 40). When nothing is invalid, the whole client area is reported.
        paint = window->invalidations.front();
        for (const RECT &r : window->invalidations) {
            paint.left = std::min(paint.left, r.left);
            paint.top = std::min(paint.top, r.top);
            paint.right = std::max(paint.right, r.right);
            paint.bottom = std::max(paint.bottom, r.bottom);
        }
        // The window counts as painted from here on, not from EndPaint, so an area invalidated
        // while painting is kept for the next round.
        window->invalidations.clear();
    }
    DeviceContext dc;
    dc.window = hWnd;
    lpPaint->hdc = NewContext(dc);
    lpPaint->rcPaint = paint;
    return lpPaint->hdc;
}

BOOL WINAPI EndPaint(HWND hWnd, const PAINTSTRUCT *lpPaint) {
    if (!lpPaint) return FALSE;
    // The context made by BeginPaint is an ordinary window context, so releasing it is all there
    // is to do. The same window has to be passed.
    return ReleaseDC(hWnd, lpPaint->hdc) ? TRUE : FALSE;
}

HDC WINAPI CreateCompatibleDC(HDC hdc) {
    (void)hdc;
    // The new context is neither screen nor window and has the stock bitmap selected, so it draws
    // nowhere until SelectObject gives it a bitmap.
    return NewContext(DeviceContext{});
}

BOOL WINAPI DeleteDC(HDC hdc) {
    DeviceContext *dc = FindContext(hdc);
    // Window and screen contexts are refused; those go back through ReleaseDC.
    if (!dc || dc->window || dc->screen) return FALSE;
    Desktop::Get().deviceContexts.erase(reinterpret_cast<uintptr_t>(hdc));
    return TRUE;
}

HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ h) {
    Desktop &desktop = Desktop::Get();
    DeviceContext *dc = FindContext(hdc);
    const uintptr_t handle = reinterpret_cast<uintptr_t>(h);
    if (!dc || dc->window || dc->screen) return nullptr;
    // Bitmaps are the only objects accepted, and only by memory contexts. Any other handle returns
    // null and leaves the selection as it was.
    if (handle != desktop.stockBitmap && !FindBitmap(handle)) return nullptr;
    // The stock bitmap is stored as 0 but shown to callers by its real handle. They can thus keep
    // the returned value and select it again later, which is turned back into 0.
    const uintptr_t previous = dc->bitmap ? dc->bitmap : desktop.stockBitmap;
    dc->bitmap = handle == desktop.stockBitmap ? 0 : handle;
    return reinterpret_cast<HGDIOBJ>(previous);
}

HBITMAP WINAPI CreateCompatibleBitmap(HDC hdc, int cx, int cy) {
    (void)hdc;
    // The result is 32-bit whatever the given context is, even one with a monochrome bitmap
    // selected.
    return CreateBitmap(cx, cy, 1, 32, nullptr);
}

HBITMAP WINAPI CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitCount, const void *lpBits) {
    Desktop &desktop = Desktop::Get();
    if (!SaneSize(nWidth, nHeight) || nPlanes != 1 || (nBitCount != 1 && nBitCount != 32)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    Picture picture;
    picture.width = nWidth;
    picture.height = nHeight;
    picture.bitsPerPixel = static_cast<WORD>(nBitCount);
    // One 32-bit value per pixel for either depth, all black at first. bitsPerPixel decides how
    // they are read and laid out as bytes.
    picture.pixels.assign(static_cast<size_t>(nWidth) * static_cast<size_t>(nHeight), 0);
    const uintptr_t handle = desktop.NewObjectHandle();
    desktop.pictures[handle] = std::move(picture);
    HBITMAP bitmap = reinterpret_cast<HBITMAP>(handle);
    if (lpBits) {
        const Picture &made = desktop.pictures[handle];
        // The caller's buffer must hold RowBytes times the height, since no size is passed in.
        // SaneSize keeps this product within a LONG: at most 2^28 pixels of 4 bytes are 2^30.
        SetBitmapBits(bitmap, static_cast<DWORD>(RowBytes(made) * made.height), lpBits);
    }
    return bitmap;
}

int WINAPI GetObjectA(HANDLE h, int c, LPVOID pv) {
    Picture *picture = FindBitmap(reinterpret_cast<uintptr_t>(h));
    if (!picture) return 0;
    // Without a buffer the call answers with the size one needs. A buffer that is too small gets 0
    // and is left untouched.
    if (!pv) return static_cast<int>(sizeof(BITMAP));
    if (c < static_cast<int>(sizeof(BITMAP))) return 0;
    BITMAP info{};
    info.bmWidth = picture->width;
    info.bmHeight = picture->height;
    info.bmWidthBytes = RowBytes(*picture);
    info.bmPlanes = 1;
    info.bmBitsPixel = picture->bitsPerPixel;
    std::memcpy(pv, &info, sizeof info);
    return static_cast<int>(sizeof info);
}

LONG WINAPI GetBitmapBits(HBITMAP hbit, LONG cb, LPVOID lpvBits) {
    Picture *picture = FindBitmap(reinterpret_cast<uintptr_t>(hbit));
    if (!picture || !lpvBits || cb <= 0) return 0;
    const LONG row = RowBytes(*picture);
    // Unlike SetBitmapBits, which takes whole rows, this may stop in the middle of a row when cb
    // is short.
    const LONG total = std::min<LONG>(cb, row * picture->height);
    auto *out = static_cast<BYTE *>(lpvBits);
    // Monochrome pixels are added with OR below, and padding bytes are never written, so the
    // buffer has to start as zeros.
    std::memset(out, 0, static_cast<size_t>(total));
    for (LONG at = 0; at < total; ++at) {
        const int y = static_cast<int>(at / row);
        const LONG inRow = at % row;
        if (picture->bitsPerPixel == 1) {
            for (int bit = 0; bit < 8; ++bit) {
                // The leftmost pixel sits in the highest bit of each byte. Byte 1 of a row covers
                // pixels 8 to 15; the test against the width skips the padding.
                const int x = static_cast<int>(inRow * 8 + bit);
                if (x < picture->width && picture->pixels[static_cast<size_t>(y) * picture->width + x])
                    out[at] |= static_cast<BYTE>(0x80 >> bit);
            }
        } else if (picture->bitsPerPixel == 32) {
            // Bytes come out lowest first, so pixel 0x112233 is laid out as 33 22 11 00: blue,
            // green, red and an empty byte.
            const int x = static_cast<int>(inRow / 4);
            if (x < picture->width)
                out[at] = static_cast<BYTE>(picture->pixels[static_cast<size_t>(y) * picture->width + x] >>
                                            (8 * (inRow % 4)));
        }
    }
    return total;
}

LONG WINAPI SetBitmapBits(HBITMAP hbm, DWORD cb, const void *pvBits) {
    Picture *picture = FindBitmap(reinterpret_cast<uintptr_t>(hbm));
    if (!picture || !pvBits || (picture->bitsPerPixel != 1 && picture->bitsPerPixel != 32)) return 0;
    const LONG row = RowBytes(*picture);
    // cb is unsigned and may exceed a LONG, so the smaller value is chosen in 64 bits before
    // narrowing.
    const LONG total = static_cast<LONG>(std::min<int64_t>(cb, static_cast<int64_t>(row) * picture->height));
    const auto *in = static_cast<const BYTE *>(pvBits);
    // A row is taken only if it is complete in the input; the rows after that keep their old
    // pixels.
    for (int y = 0; y < picture->height && static_cast<LONG>(y + 1) * row <= total; ++y) {
        for (int x = 0; x < picture->width; ++x) {
            uint32_t &pixel = picture->pixels[static_cast<size_t>(y) * picture->width + x];
            const BYTE *r = in + static_cast<size_t>(y) * row;
            if (picture->bitsPerPixel == 1) {
                // Set bits are stored as full white, so the same bitwise operations serve both
                // depths.
                pixel = (r[x / 8] & (0x80 >> (x % 8))) ? 0xFFFFFFu : 0u;
            } else {
                uint32_t value = 0;
                // Copied with memcpy because the caller's buffer need not be aligned for a 32-bit
                // read.
                std::memcpy(&value, r + static_cast<size_t>(x) * 4, 4);
                pixel = value & 0xFFFFFFu;
            }
        }
    }
    return total;
}

COLORREF WINAPI SetBkColor(HDC hdc, COLORREF color) {
    DeviceContext *dc = FindContext(hdc);
    if (!dc) return CLR_INVALID;
    COLORREF previous = dc->backColor;
    // Changes no pixels. The colour is used later, when Convert, SetPixel or StretchDIBits goes
    // between monochrome and colour.
    dc->backColor = color & 0xFFFFFFu;
    return previous;
}

COLORREF WINAPI SetTextColor(HDC hdc, COLORREF color) {
    DeviceContext *dc = FindContext(hdc);
    if (!dc) return CLR_INVALID;
    COLORREF previous = dc->textColor;
    dc->textColor = color & 0xFFFFFFu;
    return previous;
}

COLORREF WINAPI GetPixel(HDC hdc, int x, int y) {
    DeviceContext *dc = FindContext(hdc);
    Target target;
    // TargetOf has to succeed before the bounds are tested, as it fills in the size they are
    // compared with. A context that draws nowhere gives CLR_INVALID too.
    if (!dc || !TargetOf(*dc, target) || x < 0 || y < 0 || x >= target.width || y >= target.height) return CLR_INVALID;
    return ToColorRef(target.pixels[static_cast<size_t>(y) * target.width + x]);
}

COLORREF WINAPI SetPixel(HDC hdc, int x, int y, COLORREF color) {
    DeviceContext *dc = FindContext(hdc);
    Target target;
    if (!dc || !TargetOf(*dc, target) || x < 0 || y < 0 || x >= target.width || y >= target.height) return CLR_INVALID;
    uint32_t pixel = ToPixel(color);
    // The same rule as for blits into a monochrome bitmap: the background colour becomes white,
    // any other colour black.
    if (target.mono) pixel = pixel == ToPixel(dc->backColor) ? 0xFFFFFFu : 0u;
    target.pixels[static_cast<size_t>(y) * target.width + x] = pixel;
    // Returns the colour really stored, which on a monochrome target may differ from the one asked
    // for.
    return ToColorRef(pixel);
}

BOOL WINAPI BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop) {
    DeviceContext *dc = FindContext(hdc);
    const int table = RopTable(rop);
    // An operation that needs a brush fails here, since no context in this code carries one.
    if (!dc || table < 0) return FALSE;
    DeviceContext *source = nullptr;
    Target from;
    bool fromDraws = false;
    // Operations such as BLACKNESS or DSTINVERT ignore the source, so hdcSrc may then be null and
    // source stays null as the mark of that.
    if (RopReadsSource(table)) {
        source = FindContext(hdcSrc);
        if (!source) return FALSE;
        fromDraws = TargetOf(*source, from);
    }
    Target target;
    // Drawing to the screen, a gone window or the stock bitmap succeeds without effect, so callers
    // need not treat these cases apart.
    if (!TargetOf(*dc, target)) return TRUE;  // drawn nowhere
    if (cx <= 0 || cy <= 0) return TRUE;
    if (source && !fromDraws) return TRUE;
    // The source is read before anything is written, so a blit within one surface sees the old pixels.
    std::vector<uint32_t> block;
    std::vector<uint8_t> present;
    if (source) {
        block.assign(static_cast<size_t>(cx) * cy, 0);
        // Marks the pixels whose source position lies inside the source. The others are skipped by
        // Compose and keep what the destination had, instead of turning black.
        present.assign(block.size(), 0);
        for (int j = 0; j < cy; ++j) {
            for (int i = 0; i < cx; ++i) {
                const int sx = x1 + i, sy = y1 + j;
                if (sx < 0 || sy < 0 || sx >= from.width || sy >= from.height) continue;
                // Conversion comes before the raster operation, so Combine sees both operands in
                // the destination's form.
                block[static_cast<size_t>(j) * cx + i] =
                    Convert(from.pixels[static_cast<size_t>(sy) * from.width + sx], from.mono, *source, target);
                present[static_cast<size_t>(j) * cx + i] = 1;
            }
        }
    }
    Compose(target, x, y, cx, cy, table, [&](int i, int j, uint32_t *s) {
        if (!source) return true;
        const size_t at = static_cast<size_t>(j) * cx + i;
        *s = block[at];
        return present[at] != 0;
    });
    return TRUE;
}

int WINAPI StretchDIBits(HDC hdc, int xDest, int yDest, int DestWidth, int DestHeight, int xSrc, int ySrc, int SrcWidth,
                         int SrcHeight, const void *lpBits, const BITMAPINFO *lpbmi, UINT iUsage, DWORD rop) {
    DeviceContext *dc = FindContext(hdc);
    const int table = RopTable(rop);
    if (!dc || table < 0 || !lpBits || !lpbmi || iUsage != DIB_RGB_COLORS) return 0;
    const BITMAPINFOHEADER &header = lpbmi->bmiHeader;
    if (header.biSize < sizeof(BITMAPINFOHEADER) || header.biPlanes != 1 || header.biBitCount != 32) return 0;
    if (header.biCompression != BI_RGB && header.biCompression != BI_BITFIELDS) return 0;
    const bool topDown = header.biHeight < 0;
    // Negated in 64 bits because the lowest int has no positive counterpart; the test below then
    // refuses the 2^31 that comes out.
    const int64_t imageHeight = topDown ? -static_cast<int64_t>(header.biHeight) : header.biHeight;
    if (header.biWidth <= 0 || imageHeight <= 0 || imageHeight > INT32_MAX ||
        !SaneSize(header.biWidth, static_cast<int>(imageHeight)))
        return 0;
    if (SrcWidth <= 0 || SrcHeight <= 0 || DestWidth == 0 || DestHeight == 0) return 0;
    uint32_t masks[3] = {0xFF0000u, 0xFF00u, 0xFFu};
    if (header.biCompression == BI_BITFIELDS)
        std::memcpy(masks, reinterpret_cast<const BYTE *>(lpbmi) + header.biSize, sizeof masks);
    const int width = header.biWidth;
    const int height = static_cast<int>(imageHeight);
    const auto *pixels = static_cast<const uint32_t *>(lpBits);
    // Source rows counted from the top of the image; a bottom-up DIB counts ySrc from its bottom row.
    const int64_t firstRow = topDown ? ySrc : static_cast<int64_t>(height) - ySrc - SrcHeight;
    // A negative destination size mirrors the image. With xDest 10 and DestWidth -4 the block
    // covers columns 6 to 9, and the lookup below runs backwards.
    const int absWidth = DestWidth < 0 ? -DestWidth : DestWidth;
    const int absHeight = DestHeight < 0 ? -DestHeight : DestHeight;
    const int left = DestWidth < 0 ? xDest + DestWidth : xDest;
    const int top = DestHeight < 0 ? yDest + DestHeight : yDest;
    Target target;
    // The colour bytes as they are: no masks, or the masks that name them so.
    const bool plainColours =
        header.biCompression == BI_RGB || (masks[0] == 0xFF0000u && masks[1] == 0xFF00u && masks[2] == 0xFFu);
    // SrcWidth and SrcHeight are positive by now, so equal sizes also rule out mirroring. Any
    // other case goes through Compose, one pixel at a time.
    if (TargetOf(*dc, target) && table == RopTable(SRCCOPY) && plainColours && !target.mono && DestWidth == SrcWidth &&
        DestHeight == SrcHeight) {
        // A plain copy of the frame (the preview's blit, every frame): row by row, with what Compose would clip.
        for (int j = 0; j < absHeight; ++j) {
            const int ty = top + j;
            const int64_t row = firstRow + j;
            if (ty < 0 || ty >= target.height || row < 0 || row >= height) continue;
            // Bottom-up images store their last row first. With height 100, ySrc 10 and SrcHeight
            // 20, firstRow is 70 and the first row copied is memory row 29, the top one of the
            // area asked for.
            const int64_t memoryRow = topDown ? row : height - 1 - row;
            const uint32_t *from = pixels + static_cast<size_t>(memoryRow) * static_cast<size_t>(width);
            uint32_t *to = target.pixels + static_cast<size_t>(ty) * static_cast<size_t>(target.width);
            // The columns that lie inside both image and target. With left at -5 the copy begins
            // at i = 5; with left at 90 in a target 100 wide it ends before i = 10. If nothing
            // overlaps, last is not above first and the loop does not run.
            const int64_t first = std::max<int64_t>({0, -static_cast<int64_t>(left), -static_cast<int64_t>(xSrc)});
            const int64_t last = std::min<int64_t>(
                {absWidth, static_cast<int64_t>(target.width) - left, static_cast<int64_t>(width) - xSrc});
            // The top byte of a DIB pixel carries no colour here, and surface pixels keep theirs
            // at 0.
            for (int64_t i = first; i < last; ++i) to[left + i] = from[xSrc + i] & 0xFFFFFFu;
        }
        if (dc->window) {
            // Counted after the pixels are in place, because a saved frame is read back from the
            // surface. The window is looked up again as CountWindowBlit needs the window itself,
            // not just its pixels.
            if (Window *window = Desktop::Get().FindWindow(dc->window))
                CountWindowBlit(*window, RECT{left, top, left + absWidth, top + absHeight});
        }
    } else if (TargetOf(*dc, target)) {
        Compose(target, left, top, absWidth, absHeight, table, [&](int i, int j, uint32_t *s) {
            const int ii = DestWidth < 0 ? absWidth - 1 - i : i;
            const int jj = DestHeight < 0 ? absHeight - 1 - j : j;
            // Takes the nearest source pixel at or before the exact place: stretching 2 columns to
            // 4 reads 0, 0, 1, 1, and shrinking 4 to 2 reads 0 and 2. The product is 64-bit so
            // that large sizes do not overflow.
            const int64_t sx = xSrc + static_cast<int64_t>(ii) * SrcWidth / absWidth;
            const int64_t row = firstRow + static_cast<int64_t>(jj) * SrcHeight / absHeight;
            if (sx < 0 || sx >= width || row < 0 || row >= height) return false;
            const int64_t memoryRow = topDown ? row : height - 1 - row;
            const uint32_t value = pixels[static_cast<size_t>(memoryRow) * width + static_cast<size_t>(sx)];
            uint32_t pixel = value & 0xFFFFFFu;
            // Masks may put the components anywhere in the value, so each is taken out, scaled to
            // 8 bits and set in surface order.
            if (header.biCompression == BI_BITFIELDS)
                pixel = MaskedComponent(value, masks[0]) << 16 | MaskedComponent(value, masks[1]) << 8 |
                        MaskedComponent(value, masks[2]);
            *s = target.mono ? (pixel == ToPixel(dc->backColor) ? 0xFFFFFFu : 0u) : pixel;
            return true;
        });
        if (dc->window) {
            if (Window *window = Desktop::Get().FindWindow(dc->window))
                CountWindowBlit(*window, RECT{left, top, left + absWidth, top + absHeight});
        }
    }
    // The height asked for is returned even if clipping left little or nothing to draw; 0 is kept
    // for refused arguments.
    return SrcHeight;
}

}  // extern "C"

namespace kiro::testing {

SurfaceImage WindowSurface(HWND window) {
    SurfaceImage image;
    Window *found = Desktop::Get().FindWindow(window);
    if (!found) return image;
    // Brings the surface to the client size first, so a window resized since its last drawing is
    // reported at its present size.
    FitSurface(*found);
    image.width = found->surfaceWidth;
    image.height = found->surfaceHeight;
    // A copy, so later drawing does not change an image already taken.
    image.pixels = found->surface;
    return image;
}

void FillWindowSurface(HWND window, uint32_t pixel) {
    Window *found = Desktop::Get().FindWindow(window);
    if (!found) return;
    FitSurface(*found);
    std::fill(found->surface.begin(), found->surface.end(), pixel & 0xFFFFFFu);
}

bool SaveWindowSurfacePng(HWND window, const std::string &path, std::optional<RECT> area) {
    Window *found = Desktop::Get().FindWindow(window);
    if (!found) return false;
    FitSurface(*found);
    // Without an area the whole surface is saved; one that reaches beyond it is clipped by
    // SaveArea.
    return SaveArea(*found, path, area ? *area : RECT{0, 0, found->surfaceWidth, found->surfaceHeight});
}

bool SavePixelsPng(const std::string &path, const uint32_t *pixels, int width, int height) {
    // Here the rows lie directly after one another, so the width serves as the pitch too.
    return pixels && SaneSize(width, height) && WritePng(path, pixels, width, width, height);
}

void SaveWindowFrames(const std::string &folder, uint32_t every) {
    Desktop &desktop = Desktop::Get();
    // An empty folder or an interval of 0 switches saving off through both fields. The blit count
    // is not reset, so which frame is saved next depends on all blits since ResetDrawing.
    desktop.frameFolder = every ? folder : std::string();
    desktop.frameEvery = folder.empty() ? 0 : every;
}

uint64_t WindowFrameCount() { return Desktop::Get().windowBlits; }

size_t LiveDeviceContextCount() { return Desktop::Get().deviceContexts.size(); }

// Icons are included, as they share the pictures table. The stock bitmap is not, since it is only
// a handle.
size_t LiveGdiObjectCount() { return Desktop::Get().deviceContexts.size() + Desktop::Get().pictures.size(); }

}  // namespace kiro::testing
