// The texel source of the textured set-ups: addressing by row length or by shift and masks, the
// bound Texture's pixels and first texel, and the limits that keep every read inside the texture.
#include <gtest/gtest.h>

#include <vector>

#include "raster/raster_state.h"
#include "raster/texture_binding.h"

namespace {

TEST(BindTextureTexels, AddressingFollowsTheSlot) {
    std::vector<uint32_t> pixels(128 * 64);
    // 100 x 64 is no power of two: row length and clamp limits.
    TextureSlot plain{};
    plain.pixels = pixels.data();
    plain.width = 100;
    plain.height = 64;
    plain.row = 100;
    bool wraps = true;
    ASSERT_TRUE(BindTextureTexels(&plain, wraps));
    EXPECT_FALSE(wraps);
    EXPECT_EQ(theRasterState.texels, pixels.data());
    EXPECT_EQ(theRasterState.texelRowOrShift, 100);
    EXPECT_EQ(theRasterState.texelLastColumn, 99);
    EXPECT_EQ(theRasterState.texelLastRow, 63);
    // 128 x 64 wraps: shift 7, masks 127 and 63.
    TextureSlot wrapping = plain;
    wrapping.width = 128;
    wrapping.row = 7;
    wrapping.mode = TextureSlotPowerOfTwo;
    ASSERT_TRUE(BindTextureTexels(&wrapping, wraps));
    EXPECT_TRUE(wraps);
    EXPECT_EQ(theRasterState.texelRowOrShift, 7);
    EXPECT_EQ(theRasterState.wrapMaskU, 127);
    EXPECT_EQ(theRasterState.wrapMaskV, 63);
}

TEST(BindTextureTexels, BoundSlotsReadTheTextureAtItsFirstTexel) {
    std::vector<uint32_t> pixels(4 + 16 * 16);
    Texture texture{};
    texture.pixels = pixels.data();
    texture.pitch = 64;
    texture.width = texture.height = 16;
    TextureSlot slot{};
    slot.mode = TextureSlotSourceBound | TextureSlotPowerOfTwo;
    slot.width = slot.height = 16;
    slot.row = 4;
    slot.texture = &texture;
    struct Case {
        int32_t offset;
        bool draws;
        ptrdiff_t firstTexel;
    } cases[] = {{0, true, 0}, {4, true, 1}, {7, true, 1}, {12, true, 3}, {-4, false, 0}};
    for (const Case &c : cases) {
        texture.firstTexelOffset = c.offset;
        bool wraps = false;
        EXPECT_EQ(BindTextureTexels(&slot, wraps), c.draws) << c.offset;
        if (c.draws) {
            EXPECT_TRUE(wraps);
            EXPECT_EQ(theRasterState.texels - pixels.data(), c.firstTexel) << c.offset;
        }
    }
}

TEST(BindTextureTexels, ShrunkenBoundTextureIsClampedToWhatItHolds) {
    std::vector<uint32_t> pixels(10 * 5);
    Texture texture{};
    texture.pixels = pixels.data();
    texture.pitch = 40;
    texture.width = 10;
    texture.height = 5;
    TextureSlot slot{};
    slot.mode = TextureSlotSourceBound | TextureSlotPowerOfTwo;  // bound when it was 16 x 16
    slot.width = slot.height = 16;
    slot.row = 4;
    slot.texture = &texture;
    bool wraps = true;
    ASSERT_TRUE(BindTextureTexels(&slot, wraps));
    EXPECT_FALSE(wraps);
    EXPECT_EQ(theRasterState.texelRowOrShift, 10);
    EXPECT_EQ(theRasterState.texelLastColumn, 9);
    EXPECT_EQ(theRasterState.texelLastRow, 4);
    // Same size but a shorter row than the slot addresses with: the row is the texture's.
    slot.mode = TextureSlotSourceBound;
    slot.width = 8;
    slot.height = 5;
    slot.row = 12;
    ASSERT_TRUE(BindTextureTexels(&slot, wraps));
    EXPECT_EQ(theRasterState.texelRowOrShift, 10);
    EXPECT_EQ(theRasterState.texelLastColumn, 7);
}

TEST(BindTextureTexels, NothingToReadDrawsNothing) {
    bool wraps = false;
    EXPECT_FALSE(BindTextureTexels(nullptr, wraps));
    TextureSlot empty{};
    EXPECT_FALSE(BindTextureTexels(&empty, wraps));
    TextureSlot unbound{};
    unbound.mode = TextureSlotSourceBound;
    unbound.width = unbound.height = 4;
    EXPECT_FALSE(BindTextureTexels(&unbound, wraps));
    std::vector<uint32_t> pixels(16);
    TextureSlot badShift{};
    badShift.pixels = pixels.data();
    badShift.width = badShift.height = 4;
    badShift.row = 40;
    badShift.mode = TextureSlotPowerOfTwo;
    EXPECT_FALSE(BindTextureTexels(&badShift, wraps));
}

}  // namespace
