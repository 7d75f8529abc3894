// The lane texel conversion of slots 0 and 1 against the scalar conversion it replaces, corner by
// corner, over random and edge-case coordinates, 1/z values and slot sizes, clamped and wrapping.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "common/same_bits.h"
#include "kiro/material.h"
#include "kiro/mesh.h"
#include "raster/random_floats.h"
#include "render/scene_pass/clipper.h"
#include "render/scene_pass/texel_lanes.h"

namespace {

// Coordinates near the clamp limits as often as anywhere else: exactly 0, 1, just past them.
float AnyCoordinate(std::mt19937 &random) {
    std::uniform_int_distribution<int> kind(0, 7);
    switch (kind(random)) {
    case 0: return 1.0f;
    case 1: return std::nextafter(1.0f, 2.0f);
    case 2: return -std::numeric_limits<float>::denorm_min();
    case 3: return std::uniform_real_distribution<float>(-2.0f, 3.0f)(random);
    default: return AnyFloat(random, WithInfinities::Yes);
    }
}

// Sizes of real textures and sizes whose value less one a float does not hold exactly.
int32_t AnySize(std::mt19937 &random) {
    const int32_t sizes[] = {0, 1, 2, 3, 64, 255, 256, 16384, (1 << 24) + 3, std::numeric_limits<int32_t>::max()};
    std::uniform_int_distribution<int> pick(0, 13);
    const int k = pick(random);
    if (k < 10) return sizes[k];
    return std::uniform_int_distribution<int32_t>(1, 4096)(random);
}

TEST(TexelLanesIdentity, EveryCornerIsConvertedAsTheScalarFormConvertsIt) {
    std::mt19937 random(32);
    for (int trial = 0; trial < 20000; ++trial) {
        TextureSlot slot{};
        slot.width = AnySize(random);
        slot.height = AnySize(random);
        slot.mode = trial % 2 == 0 ? static_cast<uint32_t>(TextureSlotPowerOfTwo) : 0u;
        PolygonCorner in[3];
        float w[3];
        for (int k = 0; k < 3; ++k) {
            in[k] = {AnyCoordinate(random), AnyCoordinate(random), AnyFloat(random), AnyFloat(random)};
            w[k] = AnyFloat(random, WithInfinities::Yes);
        }
        // The scalar form reads the slot from the clipper's state.
        Clipper.texelScaleU = static_cast<float>(slot.width - 1);
        Clipper.texelScaleV = static_cast<float>(slot.height - 1);
        Clipper.wrap = (slot.mode & TextureSlotPowerOfTwo) != 0;
        PolygonCorner out[3];
        for (int k = 0; k < 3; ++k) out[k] = {-7.0f, -7.0f, -9.0f, -9.0f};
        ScaleCornerUVsToTexels(out, in, slot, w[0], w[1], w[2]);
        for (int k = 0; k < 3; ++k) {
            float u = 0.0f, v = 0.0f;
            ScaleUVToTexels(&u, &v, in[k].u0, in[k].v0, w[k]);
            EXPECT_TRUE(SameFloat(out[k].u0, u)) << "trial " << trial << " corner " << k << ": " << out[k].u0 << " vs "
                                                 << u << " from " << in[k].u0 << " w " << w[k];
            EXPECT_TRUE(SameFloat(out[k].v0, v)) << "trial " << trial << " corner " << k << ": " << out[k].v0 << " vs "
                                                 << v << " from " << in[k].v0 << " w " << w[k];
            // Set 1 of the output is not the conversion's to write.
            EXPECT_EQ(out[k].u1, -9.0f) << "trial " << trial << " corner " << k;
            EXPECT_EQ(out[k].v1, -9.0f) << "trial " << trial << " corner " << k;
        }
    }
}

}  // namespace
