// Drawing as the preview and the exporter window's buttons use it: DIB blits, raster operations, masks, leaks.
#include <gtest/gtest.h>

#include <kiro_testing/desktop_test.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/png_io.h"

using namespace kiro::testing;

namespace {

// A 32-bit DIB header with room for the three BI_BITFIELDS masks after it.
struct DibInfo {
    BITMAPINFOHEADER header;
    // In the order red, green, blue, directly behind the header, where a BI_BITFIELDS reader looks
    // for them.
    DWORD masks[3];
};

// A positive height describes rows stored bottom-up, a negative one top-down. The default masks
// match the 0x00RRGGBB layout of 32-bit BI_RGB, so the same words give the same colours under
// either compression. The masks are filled in for BI_RGB as well, where they have no meaning.
DibInfo MakeDib(int width, int height, DWORD compression, DWORD red = 0xFF0000, DWORD green = 0xFF00,
                DWORD blue = 0xFF) {
    DibInfo info{};
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.header.biWidth = width;
    info.header.biHeight = height;
    info.header.biPlanes = 1;
    info.header.biBitCount = 32;
    info.header.biCompression = compression;
    info.masks[0] = red;
    info.masks[1] = green;
    info.masks[2] = blue;
    return info;
}

// The result points into the argument, so the DibInfo has to outlive the drawing call.
const BITMAPINFO *Info(const DibInfo &info) { return reinterpret_cast<const BITMAPINFO *>(&info); }

// Gives each test a visible 40 by 30 window filled with one known colour, so that pixels a call
// should not touch can be recognised. Tests draw through a device context, release it and then
// read the surface back.
class GdiTest : public ScriptedDesktopTest {
protected:
    void SetUp() override {
        ScriptedDesktopTest::SetUp();
        // A popup without a border has a client area as large as the window, so the surface is
        // exactly 40 by 30, the bounds the pixel loops use.
        window = CreateWindowExA(0, "STATIC", "area", WS_POPUP | WS_VISIBLE, 0, 0, 40, 30, nullptr, nullptr, nullptr,
                                 nullptr);
        ASSERT_NE(window, nullptr);
        FillWindowSurface(window, kBackdrop);
    }
    void TearDown() override {
        EXPECT_EQ(LiveDeviceContextCount(), 0u) << "a device context leaked";
        // A test that destroys the window itself must set this to null.
        if (window) DestroyWindow(window);
        ScriptedDesktopTest::TearDown();
    }

    // Written as 0xRRGGBB, like the pixels read from a surface, whereas RGB() puts red in the
    // lowest byte. It differs from each pixel of kSource.
    static constexpr uint32_t kBackdrop = 0x123456;
    HWND window = nullptr;
};

// A 3 by 2 source whose pixels all differ: p(x, y) in the order rows are shown, top first.
constexpr uint32_t kSource[2][3] = {{0x112233, 0x445566, 0x778899}, {0xAABBCC, 0xDDEEFF, 0x010203}};

// Stores the same picture in each layout, draws it at (7, 5) and compares the whole surface, so a
// wrong row order, a wrong channel or a pixel outside the target all fail.
TEST_F(GdiTest, StretchDibitsPlacesRowZeroAtTheTopForEveryLayoutTheCallersUse) {
    struct Case {
        const char *name;
        bool topDown;
        DWORD compression;
        DWORD masks[3];
        // How a stored word becomes the pixel shown, for the masks of the case.
        uint32_t (*shown)(uint32_t stored);
    };
    const Case cases[] = {
        {"top-down BI_RGB", true, BI_RGB, {0, 0, 0}, [](uint32_t p) { return p; }},
        {"top-down BI_BITFIELDS", true, BI_BITFIELDS, {0xFF0000, 0xFF00, 0xFF}, [](uint32_t p) { return p; }},
        {"bottom-up BI_RGB", false, BI_RGB, {0, 0, 0}, [](uint32_t p) { return p; }},
        {"swapped red and blue masks",
         true,
         BI_BITFIELDS,
         {0xFF, 0xFF00, 0xFF0000},
         [](uint32_t p) { return (p & 0xFF) << 16 | (p & 0xFF00) | (p >> 16 & 0xFF); }},
        {"5-6-5 masks in 32-bit words",
         true,
         BI_BITFIELDS,
         {0xF800, 0x07E0, 0x001F},
         [](uint32_t p) {
             // Each field scaled to 0..255, rounded to nearest.
             const uint32_t r = ((p >> 11 & 31) * 255 + 15) / 31, g = ((p >> 5 & 63) * 255 + 31) / 63,
                            b = ((p & 31) * 255 + 15) / 31;
             // For example 0x112233 is stored as 0x2233, with fields 4, 17 and 19. They scale to
             // 33, 69 and 156, so the pixel shown is 0x21459C.
             return r << 16 | g << 8 | b;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Wipes the previous case's picture, which could otherwise pass for this one's.
        FillWindowSurface(window, kBackdrop);
        std::vector<uint32_t> memory(6);
        // Bottom-up memory holds the last row first: row 0 of the picture goes to indices 3 to 5
        // and row 1 to 0 to 2.
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) memory[(c.topDown ? y : 1 - y) * 3 + x] = kSource[y][x];
        // A 5-6-5 case stores exact 5-6-5 words.
        if (c.masks[0] == 0xF800)
            for (uint32_t &p : memory) p &= 0xFFFF;
        DibInfo info = MakeDib(3, c.topDown ? -2 : 2, c.compression, c.masks[0], c.masks[1], c.masks[2]);
        HDC dc = GetDC(window);
        // The result is the number of rows copied.
        EXPECT_EQ(StretchDIBits(dc, 7, 5, 3, 2, 0, 0, 3, 2, memory.data(), Info(info), DIB_RGB_COLORS, SRCCOPY), 2);
        ReleaseDC(window, dc);
        SurfaceImage surface = WindowSurface(window);
        for (int y = 0; y < 30; ++y) {
            for (int x = 0; x < 40; ++x) {
                // Right and bottom edges are exclusive: columns 7 to 9 and rows 5 and 6.
                const bool inside = x >= 7 && x < 10 && y >= 5 && y < 7;
                uint32_t stored = inside ? kSource[y - 5][x - 7] : 0;
                // Must repeat the cut made when memory was filled, or the expectation would use
                // bits that were never stored.
                if (c.masks[0] == 0xF800) stored &= 0xFFFF;
                const uint32_t expected = inside ? c.shown(stored) : kBackdrop;
                // Stops at the first wrong pixel instead of reporting up to 1200 of them.
                ASSERT_EQ(surface.At(x, y), expected) << "at " << x << ", " << y;
            }
        }
    }
}

TEST_F(GdiTest, StretchDibitsScalesByNearestPixelClipsAndMirrors) {
    // The two rows of kSource lie one behind the other, so six words from its first element are
    // the whole picture, top row first.
    std::vector<uint32_t> memory(&kSource[0][0], &kSource[0][0] + 6);
    DibInfo info = MakeDib(3, -2, BI_RGB);
    HDC dc = GetDC(window);
    // Doubled, half outside the right edge; then mirrored left to right at the top left.
    StretchDIBits(dc, 36, 0, 6, 4, 0, 0, 3, 2, memory.data(), Info(info), DIB_RGB_COLORS, SRCCOPY);
    // A negative width runs left from x = 3 and covers columns 2, 1 and 0, so source column 0
    // lands in column 2.
    StretchDIBits(dc, 3, 10, -3, 2, 0, 0, 3, 2, memory.data(), Info(info), DIB_RGB_COLORS, SRCCOPY);
    ReleaseDC(window, dc);
    SurfaceImage s = WindowSurface(window);
    // The doubled picture would span columns 36 to 41, but the window ends at 39. Source columns 0
    // and 1 remain, each two pixels wide: x = 39 shows column (39 - 36) / 2 = 1.
    for (int y = 0; y < 4; ++y)
        for (int x = 36; x < 40; ++x) EXPECT_EQ(s.At(x, y), kSource[y / 2][(x - 36) / 2]) << x << ", " << y;
    // The column just left of the target stays untouched.
    EXPECT_EQ(s.At(35, 0), kBackdrop);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(s.At(x, 10 + y), kSource[y][2 - x]) << x << ", " << y;
}

// A copy at the source's own size (the preview's frame, every tick) takes the window's part of the source
// rectangle and the source's part of the window, whatever edges it crosses, from top-down and bottom-up DIBs,
// and keeps the pixels' colour bytes only.
TEST_F(GdiTest, StretchDibitsCopiesAtItsOwnSizeClippedAtEveryEdge) {
    constexpr int kWidth = 9, kHeight = 7;
    std::vector<uint32_t> memory(kWidth * kHeight);
    // Gives every pixel its own colour: the largest, 62 * 0x010305, still fits in 24 bits. The
    // 0xAB in the top byte must not reach the surface.
    for (size_t i = 0; i < memory.size(); ++i) memory[i] = 0xAB000000u | static_cast<uint32_t>(i * 0x010305u);
    struct Case {
        // The source rectangle may start before the DIB or reach past it. For {-1, 5, 12, 3, -2,
        // 5}, columns 1 to 9 show source columns 0 to 8, and window rows 5 and 6 show source rows
        // 5 and 6; the third row has no source and keeps the backdrop.
        int x, y, width, height, xSrc, ySrc;
        bool topDown;
        DWORD compression;  // BI_BITFIELDS with the masks of the colour bytes, as the preview gives them
    };
    const Case cases[] = {
        {-3, -2, 9, 7, 0, 0, true, BI_RGB},        {35, 26, 9, 7, 0, 0, false, BI_RGB},
        {10, 10, 5, 4, 2, 1, true, BI_BITFIELDS},  {10, 10, 5, 4, 2, 1, false, BI_RGB},
        {-1, 5, 12, 3, -2, 5, true, BI_BITFIELDS}, {38, -6, 4, 9, 6, -1, false, BI_BITFIELDS},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y) + (c.topDown ? " top-down" : " bottom-up"));
        FillWindowSurface(window, kBackdrop);
        DibInfo info = MakeDib(kWidth, c.topDown ? -kHeight : kHeight, c.compression);
        HDC dc = GetDC(window);
        StretchDIBits(dc, c.x, c.y, c.width, c.height, c.xSrc, c.ySrc, c.width, c.height, memory.data(), Info(info),
                      DIB_RGB_COLORS, SRCCOPY);
        ReleaseDC(window, dc);
        const SurfaceImage surface = WindowSurface(window);
        for (int y = 0; y < 30; ++y) {
            for (int x = 0; x < 40; ++x) {
                // Source rows counted from the image's top; a bottom-up DIB counts ySrc from its bottom row.
                const int i = x - c.x, j = y - c.y, sx = c.xSrc + i;
                // For {10, 10, 5, 4, 2, 1} bottom-up, the first row shown is 7 - 1 - 4 = 2 from
                // the top.
                const int row = c.topDown ? c.ySrc + j : kHeight - c.ySrc - c.height + j;
                // A pixel is drawn only where it lies in both the target rectangle and the DIB.
                // The window's own edges need no test, because the loops stay inside them.
                const bool drawn = i >= 0 && i < c.width && j >= 0 && j < c.height && sx >= 0 && sx < kWidth &&
                                   row >= 0 && row < kHeight;
                // Turns the row counted from the top into its place in memory: row 2 of a
                // bottom-up DIB 7 high is memory row 4.
                const int memoryRow = c.topDown ? row : kHeight - 1 - row;
                const uint32_t expected =
                    drawn ? memory[static_cast<size_t>(memoryRow) * kWidth + sx] & 0xFFFFFFu : kBackdrop;
                ASSERT_EQ(surface.At(x, y), expected) << "at " << x << ", " << y;
            }
        }
    }
}

TEST_F(GdiTest, StretchDibitsRefusesWhatItCannotReadAndDrawsNothing) {
    // White differs from the backdrop, so anything drawn by mistake shows.
    std::vector<uint32_t> memory(6, 0xFFFFFF);
    // Each row departs from an acceptable call in one field only, so its refusal can be put down
    // to that field.
    struct Case {
        const char *name;
        WORD bits;
        DWORD compression;
        DWORD headerSize;
        UINT usage;
        DWORD rop;
    };
    const Case cases[] = {
        {"24 bits per pixel", 24, BI_RGB, 40, DIB_RGB_COLORS, SRCCOPY},
        {"run-length compression", 32, 1, 40, DIB_RGB_COLORS, SRCCOPY},
        {"short header", 32, BI_RGB, 12, DIB_RGB_COLORS, SRCCOPY},
        {"palette indices", 32, BI_RGB, 40, DIB_PAL_COLORS, SRCCOPY},
        {"a brush operation (PATCOPY)", 32, BI_RGB, 40, DIB_RGB_COLORS, 0x00F00021},
    };
    HDC dc = GetDC(window);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DibInfo info = MakeDib(3, -2, c.compression);
        // Overwrites what MakeDib filled in, since it always describes a 32-bit DIB with a full
        // header.
        info.header.biBitCount = c.bits;
        info.header.biSize = c.headerSize;
        EXPECT_EQ(StretchDIBits(dc, 0, 0, 3, 2, 0, 0, 3, 2, memory.data(), Info(info), c.usage, c.rop), 0);
    }
    ReleaseDC(window, dc);
    SurfaceImage s = WindowSurface(window);
    for (uint32_t p : s.pixels) ASSERT_EQ(p, kBackdrop);
    // A refused call does not count as a frame either.
    EXPECT_EQ(WindowFrameCount(), 0u);
}

TEST_F(GdiTest, BitBltCombinesSourceAndDestinationAsEachRasterOperationIsDocumented) {
    // The red bytes 0x0F and 0x33 contain all four pairings of a source bit and a destination bit,
    // so the operations in the table give different reds: 0x3F for SRCPAINT, 0x03 for SRCAND, 0x3C
    // for SRCINVERT.
    const uint32_t s = 0x0F35A0, d = 0x33CC55;
    // Cuts a complement back to the three colour bytes: ~s is 0xFFF0CA5F, and the surface shows
    // 0xF0CA5F.
    const uint32_t all = 0xFFFFFF;
    struct Case {
        const char *name;
        DWORD rop;
        uint32_t expected;
    };
    const Case cases[] = {
        {"SRCCOPY", SRCCOPY, s},
        {"SRCPAINT", SRCPAINT, s | d},
        {"SRCAND", SRCAND, s & d},
        {"SRCINVERT", SRCINVERT, s ^ d},
        {"SRCERASE", SRCERASE, s & (~d & all)},
        {"NOTSRCCOPY", NOTSRCCOPY, ~s & all},
        {"NOTSRCERASE", NOTSRCERASE, ~(s | d) & all},
        {"MERGEPAINT", MERGEPAINT, (~s & all) | d},
        {"DSTINVERT", DSTINVERT, ~d & all},
        {"BLACKNESS", BLACKNESS, 0},
        {"WHITENESS", WHITENESS, all},
    };
    HDC memory = CreateCompatibleDC(nullptr);
    HBITMAP source = CreateCompatibleBitmap(nullptr, 2, 2);
    // Kept so that it can be selected back at the end; a bitmap should not be deleted while a
    // context still has it selected.
    HGDIOBJ stock = SelectObject(memory, source);
    ASSERT_NE(stock, nullptr);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) SetPixel(memory, x, y, RGB(s >> 16, (s >> 8) & 0xFF, s & 0xFF));
    HDC dc = GetDC(window);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each operation overwrites the destination that the next one needs as input.
        FillWindowSurface(window, d);
        EXPECT_TRUE(BitBlt(dc, 10, 10, 2, 2, memory, 0, 0, c.rop));
        SurfaceImage out = WindowSurface(window);
        EXPECT_EQ(out.At(10, 10), c.expected);
        EXPECT_EQ(out.At(11, 11), c.expected);
        // (12, 12) lies just outside the 2 by 2 block and must keep the destination colour.
        EXPECT_EQ(out.At(12, 12), d);
    }
    EXPECT_FALSE(BitBlt(dc, 0, 0, 2, 2, memory, 0, 0, 0x00F00021)) << "PATCOPY needs a brush";
    ReleaseDC(window, dc);
    SelectObject(memory, stock);
    EXPECT_TRUE(DeleteObject(source));
    EXPECT_TRUE(DeleteDC(memory));
}

// The classic transparent button: a monochrome mask made from the key colour, ANDed in, then the image (its key
// pixels blackened) ORed over it, so that the key pixels show what was behind.
TEST_F(GdiTest, AMaskFromTheKeyColourLetsTheBackgroundShowThroughItsPixels) {
    const uint32_t ink = 0x204060;
    HDC image = CreateCompatibleDC(nullptr);
    HBITMAP picture = CreateCompatibleBitmap(nullptr, 3, 1);
    HGDIOBJ stockImage = SelectObject(image, picture);
    SetPixel(image, 0, 0, RGB(0xFF, 0x00, 0xFF));
    SetPixel(image, 1, 0, RGB(0x20, 0x40, 0x60));
    SetPixel(image, 2, 0, RGB(0xFF, 0x00, 0xFF));

    HDC maskDc = CreateCompatibleDC(nullptr);
    HBITMAP mask = CreateBitmap(3, 1, 1, 1, nullptr);
    HGDIOBJ stockMask = SelectObject(maskDc, mask);
    // Copying colour to monochrome sets a bit where the pixel equals the source context's
    // background colour and clears it elsewhere. With the key colour in pixels 0 and 2 the bits
    // are 101, hence 0xA0.
    SetBkColor(image, RGB(0xFF, 0x00, 0xFF));
    ASSERT_TRUE(BitBlt(maskDc, 0, 0, 3, 1, image, 0, 0, SRCCOPY));
    BYTE rows[2] = {};
    // A row of 3 bits is padded to 16, so the whole mask is 2 bytes.
    ASSERT_EQ(GetBitmapBits(mask, 2, rows), 2);
    EXPECT_EQ(rows[0], 0xA0) << "mask bits are 1 where the key colour is";
    // Blacken the key pixels of the image: the mask becomes white there in colour, so the image is ANDed with the
    // inverted mask (the operation DSna, 0x00220326).
    SetBkColor(image, RGB(0xFF, 0xFF, 0xFF));
    // Going from monochrome to colour, clear bits take the destination's text colour and set bits
    // its background colour, so the mask reads white at the key pixels and black elsewhere.
    SetTextColor(image, RGB(0, 0, 0));
    // Keeps the destination where the source is black and clears it where the source is white: the
    // key pixels become 0, and 0x204060 in the middle stays.
    ASSERT_TRUE(BitBlt(image, 0, 0, 3, 1, maskDc, 0, 0, 0x00220326));
    EXPECT_EQ(GetPixel(image, 0, 0), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(image, 1, 0), RGB(0x20, 0x40, 0x60));

    HDC dc = GetDC(window);
    // The AND has to come first: it keeps the backdrop at the key pixels and clears the middle one
    // to black, so that the OR can place the ink there unmixed. ORed straight onto the backdrop,
    // the ink would become 0x327476.
    ASSERT_TRUE(BitBlt(dc, 4, 4, 3, 1, maskDc, 0, 0, SRCAND));
    ASSERT_TRUE(BitBlt(dc, 4, 4, 3, 1, image, 0, 0, SRCPAINT));
    ReleaseDC(window, dc);
    SurfaceImage s = WindowSurface(window);
    EXPECT_EQ(s.At(4, 4), kBackdrop);
    EXPECT_EQ(s.At(5, 4), ink);
    EXPECT_EQ(s.At(6, 4), kBackdrop);

    SelectObject(maskDc, stockMask);
    SelectObject(image, stockImage);
    DeleteObject(mask);
    DeleteObject(picture);
    DeleteDC(maskDc);
    DeleteDC(image);
    EXPECT_EQ(LiveGdiObjectCount(), 0u);
}

TEST_F(GdiTest, BitmapsKeepTheirRowsAndDescribeThemselves) {
    // Monochrome rows are padded to 16 bits: a 10-pixel row takes 2 bytes, a 17-pixel row 4.
    const BYTE bits[] = {0xC0, 0x40, 0x81, 0x80};  // 10 wide, 2 rows
    // The leftmost pixel is the highest bit. In the first row 0xC0 sets pixels 0 and 1, and 0x40
    // in the second byte sets pixel 9, the last of the row.
    HBITMAP mask = CreateBitmap(10, 2, 1, 1, bits);
    BITMAP info{};
    ASSERT_EQ(GetObjectA(mask, sizeof info, &info), static_cast<int>(sizeof info));
    EXPECT_EQ(info.bmWidth, 10);
    EXPECT_EQ(info.bmHeight, 2);
    EXPECT_EQ(info.bmWidthBytes, 2);
    EXPECT_EQ(info.bmBitsPixel, 1);
    BYTE back[4] = {};
    ASSERT_EQ(GetBitmapBits(mask, sizeof back, back), 4);
    // Bits past the 10th pixel of a row are not kept.
    EXPECT_EQ(back[0], 0xC0);
    EXPECT_EQ(back[1], 0x40);
    EXPECT_EQ(back[2], 0x81);
    EXPECT_EQ(back[3], 0x80);

    // Stored as 0xRRGGBB words, so 0x00ABCDEF reads back as RGB(0xAB, 0xCD, 0xEF).
    const uint32_t colours[] = {0x00ABCDEF, 0xFF123456};
    HBITMAP colour = CreateBitmap(2, 1, 1, 32, colours);
    HDC memory = CreateCompatibleDC(nullptr);
    HGDIOBJ stock = SelectObject(memory, colour);
    EXPECT_EQ(GetPixel(memory, 0, 0), RGB(0xAB, 0xCD, 0xEF));
    EXPECT_EQ(GetPixel(memory, 1, 0), RGB(0x12, 0x34, 0x56)) << "the top byte is not colour";
    // The bitmap is 2 wide, so x = 2 is the first column outside it.
    EXPECT_EQ(GetPixel(memory, 2, 0), CLR_INVALID);
    SelectObject(memory, stock);
    DeleteDC(memory);

    EXPECT_EQ(CreateBitmap(0, 4, 1, 32, nullptr), nullptr);
    EXPECT_EQ(CreateBitmap(4, 4, 1, 24, nullptr), nullptr);
    // 65536 * 65536 pixels is 2 to the 32nd, which a 32-bit product would wrap to 0; the size must
    // be refused, not wrapped.
    EXPECT_EQ(CreateBitmap(1 << 16, 1 << 16, 1, 32, nullptr), nullptr);
    DeleteObject(mask);
    DeleteObject(colour);
}

TEST_F(GdiTest, TheLiveCountersShowEveryContextAndBitmapNotGivenBack) {
    // Counted against a baseline, so the test does not depend on what already exists.
    const size_t before = LiveGdiObjectCount();
    HDC a = GetDC(window);
    HDC b = CreateCompatibleDC(a);
    HBITMAP bitmap = CreateCompatibleBitmap(a, 4, 4);
    EXPECT_EQ(LiveDeviceContextCount(), 2u);
    // The two contexts count as GDI objects along with the bitmap.
    EXPECT_EQ(LiveGdiObjectCount(), before + 3);
    // A refused DeleteDC leaves the context alive, as the successful release further down shows.
    EXPECT_FALSE(DeleteDC(a)) << "a window's context is released, not deleted";
    EXPECT_EQ(ReleaseDC(window, b), 0) << "a memory context is deleted, not released";
    EXPECT_EQ(ReleaseDC(window, a), 1);
    EXPECT_EQ(ReleaseDC(window, a), 0);
    EXPECT_TRUE(DeleteDC(b));
    EXPECT_TRUE(DeleteObject(bitmap));
    EXPECT_EQ(LiveGdiObjectCount(), before);

    PAINTSTRUCT paint{};
    RECT first{2, 3, 6, 7}, second{10, 1, 12, 4};
    InvalidateRect(window, &first, FALSE);
    InvalidateRect(window, &second, FALSE);
    // The two invalid rectangles are merged into the smallest one that holds both: left 2 and
    // bottom 7 from the first, top 1 and right 12 from the second.
    HDC painting = BeginPaint(window, &paint);
    ASSERT_NE(painting, nullptr);
    EXPECT_EQ(paint.rcPaint.left, 2);
    EXPECT_EQ(paint.rcPaint.top, 1);
    EXPECT_EQ(paint.rcPaint.right, 12);
    EXPECT_EQ(paint.rcPaint.bottom, 7);
    EXPECT_EQ(LiveDeviceContextCount(), 1u);
    // Gives the painting context back, which the leak check in TearDown relies on.
    EXPECT_TRUE(EndPaint(window, &paint));
}

TEST_F(GdiTest, TheSurfaceFollowsTheClientSizeAndKeepsItsPixels) {
    HDC dc = GetDC(window);
    SetPixel(dc, 1, 1, RGB(0xFF, 0, 0));
    SetPixel(dc, 39, 29, RGB(0, 0xFF, 0));
    ReleaseDC(window, dc);
    // Narrower and taller at once: column 39 is cut off while rows 30 to 49 are new. The pixel at
    // (1, 1) has to keep its coordinates although the row length changed.
    MoveWindow(window, 0, 0, 20, 50, FALSE);
    SurfaceImage s = WindowSurface(window);
    ASSERT_EQ(s.width, 20);
    ASSERT_EQ(s.height, 50);
    EXPECT_EQ(s.At(1, 1), 0xFF0000u);
    EXPECT_EQ(s.At(5, 40), 0u) << "new pixels start black";
    // Drawing through a context of a window that is gone draws nowhere and fails nothing.
    HDC stale = GetDC(window);
    DestroyWindow(window);
    EXPECT_EQ(SetPixel(stale, 0, 0, 0), CLR_INVALID);
    // The context still has to be released after its window is gone, or it would count as a leak
    // in TearDown.
    ReleaseDC(window, stale);
    window = nullptr;
}

TEST_F(GdiTest, EveryNthFrameIsSavedAsAPngOfTheAreaItDrew) {
    const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / "kiro gdi frames";
    // Frames left by an earlier run would upset the checks that frames 1 and 5 were not saved.
    std::filesystem::remove_all(folder);
    SaveWindowFrames(folder.string(), 2);
    std::vector<uint32_t> memory(&kSource[0][0], &kSource[0][0] + 6);
    DibInfo info = MakeDib(3, -2, BI_BITFIELDS);
    HDC dc = GetDC(window);
    for (int frame = 1; frame <= 5; ++frame) {
        // Puts the frame's number into its first pixel, so each PNG tells which frame it holds.
        memory[0] = static_cast<uint32_t>(frame);
        StretchDIBits(dc, 30, 20, 3, 2, 0, 0, 3, 2, memory.data(), Info(info), DIB_RGB_COLORS, SRCCOPY);
        // A button drawn between frames is no frame.
        BitBlt(dc, 0, 0, 2, 2, nullptr, 0, 0, WHITENESS);
    }
    ReleaseDC(window, dc);
    SaveWindowFrames(std::string(), 0);
    // Counts the frames drawn, not those saved: five here, of which 2 and 4 were written.
    EXPECT_EQ(WindowFrameCount(), 5u);
    EXPECT_FALSE(std::filesystem::exists(folder / "frame_000001.png"));
    EXPECT_FALSE(std::filesystem::exists(folder / "frame_000005.png"));
    for (int frame : {2, 4}) {
        std::vector<uint32_t> pixels;
        int width = 0, height = 0;
        char name[32];
        std::snprintf(name, sizeof name, "frame_%06d.png", frame);
        ASSERT_TRUE(ReadPngPixels((folder / name).string(), &pixels, &width, &height)) << name;
        // The PNG has the size of the 3 by 2 area drawn, not of the 40 by 30 window.
        ASSERT_EQ(width, 3);
        ASSERT_EQ(height, 2);
        EXPECT_EQ(pixels[0], static_cast<uint32_t>(frame));
        // The last pixel is the bottom right one, which confirms that rows are saved top first.
        EXPECT_EQ(pixels[5], kSource[1][2]);
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
