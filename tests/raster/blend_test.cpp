// The four blends: the documented cases, an exhaustive sweep against the formula, and the
// per-triangle blend resolution.
#include <gtest/gtest.h>

#include <algorithm>

#include "kiro/material.h"
#include "raster/blend.h"
#include "raster/raster_state.h"

namespace {

struct ChannelCase {
    BlendMode mode;
    int32_t alphaLevel;  // for Blend
    int32_t source, dest, expected;
};

TEST(BlendChannel, DocumentedCases) {
    const ChannelCase cases[] = {
        {BlendMode::Add, 0, 200, 100, 255},   {BlendMode::Add, 0, 10, 20, 30},     {BlendMode::Sub, 0, 50, 80, 0},
        {BlendMode::Sub, 0, 80, 50, 30},      {BlendMode::Sub, 0, 100, 200, 0},    {BlendMode::Sub, 0, 200, 100, 100},
        {BlendMode::Blend, 128, 200, 0, 100}, {BlendMode::Blend, 128, 0, 200, 99}, {BlendMode::Blend, 128, 10, 20, 14},
        {BlendMode::Blend, 1, 255, 0, 1},     {BlendMode::Blend, 254, 0, 255, 0},  {BlendMode::Blend, 254, 255, 0, 254},
        {BlendMode::None, 0, 77, 200, 77},
    };
    for (const ChannelCase &c : cases) {
        const int32_t k = 255 - c.alphaLevel;
        int32_t got = 0;
        switch (c.mode) {
        case BlendMode::None: got = BlendChannel<BlendMode::None>(c.source, c.dest, k); break;
        case BlendMode::Add: got = BlendChannel<BlendMode::Add>(c.source, c.dest, k); break;
        case BlendMode::Blend: got = BlendChannel<BlendMode::Blend>(c.source, c.dest, k); break;
        case BlendMode::Sub: got = BlendChannel<BlendMode::Sub>(c.source, c.dest, k); break;
        }
        EXPECT_EQ(got, c.expected) << "mode " << static_cast<int>(c.mode) << " level " << c.alphaLevel << " s "
                                   << c.source << " d " << c.dest;
    }
}

// floor((d - s) x k / 256) computed with a true floor division, independent of shifts.
int32_t ReferenceBlend(int32_t s, int32_t d, int32_t k) {
    const int32_t n = (d - s) * k;
    int32_t q = n / 256;
    if (n % 256 != 0 && n < 0) q -= 1;
    return s + q;
}

TEST(BlendChannel, ExhaustiveSweepMatchesTheFormula) {
    int64_t mismatches = 0;
    int64_t outside = 0;
    for (int32_t s = 0; s < 256; ++s) {
        for (int32_t d = 0; d < 256; ++d) {
            mismatches += BlendChannel<BlendMode::Add>(s, d, 0) != std::min(s + d, 255);
            mismatches += BlendChannel<BlendMode::Sub>(s, d, 0) != std::max(s - d, 0);
            mismatches += BlendChannel<BlendMode::None>(s, d, 0) != s;
            for (int32_t k = 0; k < 256; ++k) {
                const int32_t got = BlendChannel<BlendMode::Blend>(s, d, k);
                mismatches += got != ReferenceBlend(s, d, k);
                outside += got < std::min(s, d) || got > std::max(s, d);
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(outside, 0);  // a blend always lies between source and destination
}

TEST(BlendPixel, ChannelsStayApartAndBlendsClearTheTopByte) {
    // Saturation of one channel never spills into its neighbour.
    EXPECT_EQ(BlendPixel<BlendMode::Add>(0x00FF01FFu, 0x0001FF01u, 0), 0x00FFFFFFu);
    EXPECT_EQ(BlendPixel<BlendMode::Sub>(0x00000100u, 0x00010001u, 0), 0x00000100u);
    // Blend at level 128: every channel 200 over black gives 100, black over 200 gives 99.
    EXPECT_EQ(BlendPixel<BlendMode::Blend>(0x00C8C8C8u, 0, 127), 0x00646464u);
    EXPECT_EQ(BlendPixel<BlendMode::Blend>(0, 0x00C8C8C8u, 127), 0x00636363u);
    for (uint32_t top : {0x80000000u, 0xFF000000u, 0x01000000u}) {
        EXPECT_EQ(BlendPixel<BlendMode::Add>(top | 0x10u, top | 0x20u, 0) >> 24, 0u);
        EXPECT_EQ(BlendPixel<BlendMode::Blend>(top | 0x10u, top, 100) >> 24, 0u);
        EXPECT_EQ(BlendPixel<BlendMode::Sub>(top | 0x10u, top, 0) >> 24, 0u);
        EXPECT_EQ(BlendPixel<BlendMode::None>(top | 0x10u, 0, 0), top | 0x10u);
    }
}

TEST(ResolveBlend, AlphaLevelsOfABlendMaterial) {
    struct Case {
        uint16_t mode, level;
        bool draws;
        BlendMode resolved;
        int32_t factor;  // -1: not written
    } cases[] = {
        {AlphaModeBlend, 0, false, BlendMode::Blend, -1},   {AlphaModeBlend, 255, true, BlendMode::None, -1},
        {AlphaModeBlend, 128, true, BlendMode::Blend, 127}, {AlphaModeBlend, 1, true, BlendMode::Blend, 254},
        {AlphaModeAdd, 0, true, BlendMode::Add, -1},        {AlphaModeSub, 0, true, BlendMode::Sub, -1},
        {AlphaModeNone, 0, true, BlendMode::None, -1},      {7, 128, false, BlendMode::None, -1},
    };
    for (const Case &c : cases) {
        Material material{};
        material.alphaMode = c.mode;
        material.alphaLevel = c.level;
        theRasterState.blendFactor = -1;
        BlendMode mode = BlendMode::None;
        EXPECT_EQ(ResolveBlend(&material, mode), c.draws) << c.mode << " " << c.level;
        if (c.draws) {
            EXPECT_EQ(mode, c.resolved);
        }
        EXPECT_EQ(theRasterState.blendFactor, c.factor);
    }
    BlendMode mode = BlendMode::None;
    EXPECT_FALSE(ResolveBlend(nullptr, mode));
}

}  // namespace
