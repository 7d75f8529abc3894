// Preview frame buffers: their record, the copies into them and where a blit puts their pixels.
#include "preview_fixture.h"

namespace preview_test {
namespace {

class FrameBufferTest : public PreviewTest {};

TEST_F(FrameBufferTest, ABufferHoldsZeroedRowsOfItsWidthTimesFourBytes) {
    PreviewFrameBuffer *buffer = CreatePreviewFrameBuffer(263, 38, 512, 384, FRAME_BUFFER_32BIT, window);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->x, 263);
    EXPECT_EQ(buffer->y, 38);
    EXPECT_EQ(GetPreviewFrameBufferWidth(buffer), 512);
    EXPECT_EQ(GetPreviewFrameBufferHeight(buffer), 384);
    // A row is 512 pixels of four bytes, 2048 bytes, and 384 such rows make the 786432 bytes that
    // the loop below walks as 196608 pixels.
    EXPECT_EQ(buffer->pitch, 2048);
    EXPECT_EQ(buffer->flags, FRAME_BUFFER_32BIT);
    EXPECT_EQ(buffer->window, window);
    TrueColorPixel *pixels = GetPreviewFrameBufferPixels(buffer);
    for (size_t i = 0; i < 786432 / 4; ++i) ASSERT_EQ(pixels[i], 0u) << i;
    ClearPreviewFrameBuffer(buffer, 0x00ABCDEF);
    EXPECT_EQ(pixels[0], 0x00ABCDEFu);
    EXPECT_EQ(pixels[512 * 384 - 1], 0x00ABCDEFu);
    FreePreviewFrameBuffer(buffer);
    // Freeing null has to return quietly; there is nothing to check afterwards except that the
    // test goes on.
    FreePreviewFrameBuffer(nullptr);
}

TEST_F(FrameBufferTest, SizesThatGiveNoPixelsOrOverflowTheAllocatorMakeNoBuffer) {
    // The first three pairs have a side that is zero or negative. The last two overflow 32-bit
    // sizes: 65536 x 65536 is 2^32 pixels, which wraps to 0, and 46341 x 46341 is 2147488281, just
    // above the largest signed value.
    const int32_t sizes[][2] = {{0, 384}, {512, 0}, {-4, 4}, {65536, 65536}, {46341, 46341}};
    for (const auto &size : sizes) {
        EXPECT_EQ(CreatePreviewFrameBuffer(0, 0, size[0], size[1], FRAME_BUFFER_32BIT, window), nullptr)
            << size[0] << " x " << size[1];
    }
}

TEST_F(FrameBufferTest, TheCheckerIsCopiedToTheStartAndALargerTextureIsCutToTheBuffer) {
    PreviewFrameBuffer *buffer = CreatePreviewFrameBuffer(0, 0, 8, 4, FRAME_BUFFER_32BIT, window);
    ClearPreviewFrameBuffer(buffer, 0x111111);
    // The texture is half as wide as the buffer. A copy made row by row would put its second row
    // at pixel 8, which has to keep the clear colour here.
    Texture *small = CreateCheckerTexture(4, 2, 2, 0xB8B8B8, 0xA8A8A8);
    CopyTextureToPreviewFrameBuffer(buffer, small);
    // Eight texels land on the first eight pixels, the first row of the buffer: the copy is flat.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(buffer->pixels[i], small->pixels[i]) << i;
    EXPECT_EQ(buffer->pixels[8], 0x111111u);
    Texture *large = CreateCheckerTexture(64, 64, 4, 0x010101, 0x020202);
    CopyTextureToPreviewFrameBuffer(buffer, large);  // 32 pixels copied, nothing beyond the buffer
    EXPECT_EQ(buffer->pixels[31], large->pixels[31]);
    for (Texture *t : {small, large}) {
        // The pixels are a separate allocation reached through the texture, so they are freed
        // before the texture itself.
        FreeMemory(t->pixels);
        FreeMemory(t);
    }
    FreePreviewFrameBuffer(buffer);
}

TEST_F(FrameBufferTest, ABlitPutsPixelZeroAtTheBuffersPlaceAndRowZeroAtTheTop) {
    PreviewFrameBuffer *buffer = CreatePreviewFrameBuffer(263, 38, 512, 384, FRAME_BUFFER_32BIT, window);
    // Each pixel carries its own coordinates: x stays below 4096 and fits in the low 12 bits, with
    // y above them. Column 3 of row 2 holds 0x2003 and is expected at window position 266, 40, so
    // a shifted or flipped blit shows up at once.
    for (int y = 0; y < 384; ++y)
        for (int x = 0; x < 512; ++x)
            buffer->pixels[y * 512 + x] = static_cast<uint32_t>(y) << 12 | static_cast<uint32_t>(x);
    BlitPreviewFrameBuffer(buffer);
    kiro::testing::SurfaceImage surface = kiro::testing::WindowSurface(window);
    // The whole window is scanned, not just the buffer's rectangle, so a pixel written outside it
    // is caught as a lost backdrop colour.
    for (int y = 0; y < surface.height; ++y) {
        for (int x = 0; x < surface.width; ++x) {
            const bool inside = x >= 263 && x < 263 + 512 && y >= 38 && y < 38 + 384;
            const uint32_t expected =
                inside ? static_cast<uint32_t>(y - 38) << 12 | static_cast<uint32_t>(x - 263) : kBackdrop;
            ASSERT_EQ(surface.At(x, y), expected) << "at " << x << ", " << y;
        }
    }
    EXPECT_EQ(kiro::testing::WindowFrameCount(), 1u);
    FreePreviewFrameBuffer(buffer);
}

}  // namespace
}  // namespace preview_test
