// The untextured span fillers against a per-pixel model: every blend, random destinations and
// factors, spans of every width from 1 to 40 at every alignment, nothing written outside the span.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "raster/depth.h"
#include "raster/raster_state.h"
#include "raster/span_fillers.h"

namespace {

// The per-channel formula of each mode, written independently of the fillers.
uint32_t Model(int mode, uint32_t s, uint32_t d, int32_t k) {
    if (mode == 0) return s;
    uint32_t out = 0;
    for (int shift : {16, 8, 0}) {
        const int32_t sc = static_cast<int32_t>((s >> shift) & 255), dc = static_cast<int32_t>((d >> shift) & 255);
        int32_t r = 0;
        if (mode == 1) r = std::min(sc + dc, 255);
        if (mode == 2) {
            const int32_t n = (dc - sc) * k;
            // Blend moves the source towards the destination by k/256, with the quotient rounded
            // down, not towards zero. For dc - sc = -1 and k = 1, n is -1 and -((1 + 255) / 256)
            // gives -1, where a plain n / 256 would give 0.
            r = sc + (n >= 0 ? n / 256 : -((-n + 255) / 256));
        }
        if (mode == 3) r = std::max(sc - dc, 0);
        out |= static_cast<uint32_t>(r) << shift;
    }
    return out;
}

template <BlendMode Mode>
void CheckFlat(std::mt19937 &random) {
    std::uniform_int_distribution<uint32_t> word;
    std::uniform_int_distribution<int32_t> factor(1, 254);
    // The widest case covers pixels 3 to 42, so at least 21 pixels to the right of a span are left
    // to show a write past its end.
    std::vector<uint32_t> row(64), before(64);
    for (int32_t width = 1; width <= 40; ++width) {
        // Four successive starts of 4-byte pixels reach each position within 16 bytes, wherever
        // the vector's storage begins.
        for (int32_t x = 0; x < 4; ++x) {
            for (uint32_t &p : row) p = word(random);
            before = row;
            // Mode 0 of the model returns the source word whole while the other modes leave bits
            // 24 to 31 zero; clearing the top byte here makes a drawn pixel's top byte zero in
            // each mode.
            const uint32_t face = word(random) & 0x00FFFFFFu;
            RasterState &rs = theRasterState;
            rs.colorRow = row.data();
            rs.flatColor = face;
            rs.blendFactor = factor(random);
            TriangleEdge<0> edge{};
            edge.x = x;
            SpanFlat<Mode>(&edge, width);
            for (int32_t i = 0; i < 64; ++i) {
                const bool inside = i >= x && i < x + width;
                const uint32_t expected =
                    inside ? Model(static_cast<int>(Mode), face, before[static_cast<size_t>(i)], rs.blendFactor)
                           : before[static_cast<size_t>(i)];
                // A mismatch leaves only this instantiation, so the modes checked after it still
                // run.
                ASSERT_EQ(row[static_cast<size_t>(i)], expected)
                    << "mode " << static_cast<int>(Mode) << " width " << width << " x " << x << " pixel " << i;
            }
        }
    }
}

TEST(SpanFlat, EveryBlendMatchesThePerPixelModel) {
    std::mt19937 random(11);
    CheckFlat<BlendMode::None>(random);
    CheckFlat<BlendMode::Add>(random);
    CheckFlat<BlendMode::Blend>(random);
    CheckFlat<BlendMode::Sub>(random);
}

TEST(SpanFlatZ, DepthTestWriteAndStep) {
    std::vector<uint32_t> color(16, 0x00101010u), depth(16, 0x20000000u);
    depth[3] = 0x30000000u;  // nearer than the span there
    RasterState &rs = theRasterState;
    rs.colorRow = color.data();
    rs.depthRow = depth.data();
    rs.flatColor = 0x00203040u;
    rs.depthStep = 1;
    TriangleEdge<1> edge{};
    edge.x = 1;
    edge.value[0] = 0.5f;  // 0x20000000 at the first pixel: equal, so not drawn
    // The start value is scaled by 2^30 (0.5 becomes 0x20000000) and a larger word is nearer.
    // Pixels 1 to 6 carry 0x20000000 to 0x20000005, and the depth steps on past the hidden pixel
    // 3.
    SpanFlatZ<BlendMode::None>(&edge, 6);
    EXPECT_EQ(color[1], 0x00101010u);
    EXPECT_EQ(color[2], 0x00203040u);
    EXPECT_EQ(depth[2], 0x20000001u);
    EXPECT_EQ(color[3], 0x00101010u);
    EXPECT_EQ(depth[3], 0x30000000u);
    EXPECT_EQ(depth[6], 0x20000005u);
    EXPECT_EQ(color[7], 0x00101010u);
    SpanFlatZ<BlendMode::Add>(&edge, 6);
    EXPECT_EQ(color[2], 0x00203040u);  // same depth as stored now: hidden
    rs.depthStep = 0x100;
    // Pixel 2 now has depth 0x20000100, above the 0x20000001 stored by the first draw, so it
    // passes and 0x203040 is added to itself.
    SpanFlatZ<BlendMode::Add>(&edge, 6);
    EXPECT_EQ(color[2], 0x00406080u);
    EXPECT_EQ(depth[2], 0x20000001u);  // Add never stores the depth
}

TEST(SpanGouraud, AccumulatorsStepForEveryPixelAndTakeBits16To23) {
    std::vector<uint32_t> color(8, 0x00FFFFFFu), depth(8, 0);
    // This also pins an unsigned comparison: read as a signed word the value would be -1 and would
    // hide nothing.
    depth[1] = 0xFFFFFFFFu;  // hides pixel 1; the colour still steps past it
    RasterState &rs = theRasterState;
    rs.colorRow = color.data();
    rs.depthRow = depth.data();
    // The bias is one half in 16.16. Blue starts at 254.5 + 0.5 = 255 (0xFF0000), its first step
    // keeps 255 in bits 16 to 23, and the second carries into bit 24 and leaves 0 there.
    rs.channelBias[ChannelRed] = rs.channelBias[ChannelGreen] = rs.channelBias[ChannelBlue] = 0x8000;
    rs.channelStep[ChannelRed] = 0x10000;
    rs.channelStep[ChannelGreen] = -0x10000;
    rs.channelStep[ChannelBlue] = 0x8000;
    rs.depthStep = 0;
    TriangleEdge<4> edge{};
    edge.x = 0;
    edge.value = {0.25f, 10.0f, 0.0f, 254.5f};
    SpanGouraud<BlendMode::None, true>(&edge, 4);
    // red 10, 11, 12, 13; green 0 then wrapping below 0 (never clamped): 255, 254, 253; blue 255, 255, 0, 0.
    EXPECT_EQ(color[0], 0x000A00FFu);
    EXPECT_EQ(color[1], 0x00FFFFFFu);
    EXPECT_EQ(color[2], 0x000CFE00u);
    EXPECT_EQ(color[3], 0x000DFD00u);
    EXPECT_EQ(depth[0], 0x10000000u);
    EXPECT_EQ(depth[1], 0xFFFFFFFFu);
}

}  // namespace
