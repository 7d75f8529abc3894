// The light sums' three-channel combination against the channel-by-channel form it replaces, bit for
// bit, over random and edge sums and materials (zeros of both signs, NaN, infinities, values past 255,
// halves that round to even) for each texture class and highlight switch.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "kiro/material.h"
#include "render/lighting/combine_lanes.h"
#include "render/lighting/shading.h"

namespace {

// The combination written out one channel at a time.
ShadedColors ReferenceCombine(const float sums[3], float specularSum, bool textured, const Material &material) {
    const bool specular = (material.flags & MaterialFlagSpecular) != 0;
    const float s = specular ? specularSum * material.specularLevel : 0.0f;
    ShadedColors out = {0, 0};
    for (int c = 0; c < 3; ++c) {
        const int shift = 16 - 8 * c;
        float value;
        if (textured) {
            value = sums[c] * 255.0f + material.emissive[c] + material.ambient[c];
            if (specular) out.specular |= ShadeChannel(s * material.specular[c]) << shift;
        } else if (specular) {
            value =
                s * material.specular[c] + sums[c] * material.diffuse[c] + material.emissive[c] + material.ambient[c];
        } else {
            value = sums[c] * material.diffuse[c] + material.emissive[c] + material.ambient[c];
        }
        out.color |= ShadeChannel(value) << shift;
    }
    return out;
}

// Values a sum or a material component may hold, the ordinary range weighted most.
float AnyCombineFloat(std::mt19937 &random) {
    std::uniform_int_distribution<int> kind(0, 12);
    std::uniform_real_distribution<float> unit(-0.5f, 1.5f), wide(-600.0f, 600.0f), huge(-3e38f, 3e38f);
    std::uniform_int_distribution<int> half(-2, 300);
    switch (kind(random)) {
    case 0: return 0.0f;
    case 1: return -0.0f;
    case 2: return std::numeric_limits<float>::quiet_NaN();
    case 3: return std::numeric_limits<float>::infinity();
    case 4: return -std::numeric_limits<float>::infinity();
    case 5: return huge(random);
    case 6: return static_cast<float>(half(random)) + 0.5f;  // a tie of the rounding
    case 7: return std::numeric_limits<float>::denorm_min();
    case 8: return wide(random);
    default: return unit(random);
    }
}

TEST(CombineLightSumsIdentity, MatchesTheChannelByChannelFormForEveryClass) {
    std::mt19937 random(32);
    for (int trial = 0; trial < 200000; ++trial) {
        Material material{};
        for (int c = 0; c < 4; ++c) {
            material.ambient[c] = AnyCombineFloat(random);
            material.diffuse[c] = AnyCombineFloat(random);
            material.specular[c] = AnyCombineFloat(random);
            material.emissive[c] = AnyCombineFloat(random);
        }
        material.specularLevel = AnyCombineFloat(random);
        material.flags = (trial & 1) != 0 ? static_cast<uint32_t>(MaterialFlagSpecular) : 0u;
        const bool textured = (trial & 2) != 0;
        // Sums as the lights leave them: mostly 0..1 and a few hundred at most, sometimes odd.
        const float sums[3] = {AnyCombineFloat(random), AnyCombineFloat(random), AnyCombineFloat(random)};
        const float specularSum = AnyCombineFloat(random);

        const ShadedColors expected = ReferenceCombine(sums, specularSum, textured, material);
        const ShadedColors actual = CombineLightSums(sums[0], sums[1], sums[2], specularSum, textured, &material);
        ASSERT_EQ(actual.color, expected.color) << "trial " << trial;
        ASSERT_EQ(actual.specular, expected.specular) << "trial " << trial;
    }
}

TEST(CombineLightSumsIdentity, ChannelsClampRoundAndDropTheFourthLane) {
    // value, then the channel it gives: not above 0 (NaN too) is 0, past 255 is 255, halves go to even.
    struct Case {
        float value;
        uint32_t channel;
    };
    const Case cases[] = {{0.0f, 0},     {-0.0f, 0},    {-1.0f, 0},   {std::numeric_limits<float>::quiet_NaN(), 0},
                          {0.5f, 0},     {1.5f, 2},     {2.5f, 2},    {254.5f, 254},
                          {255.0f, 255}, {255.5f, 255}, {1e30f, 255}, {std::numeric_limits<float>::infinity(), 255}};
    for (const Case &c : cases) {
        for (int channel = 0; channel < 3; ++channel) {
            // Emissive carries the value into one channel; the fourth lane holds a value that would show.
            Material material{};
            material.emissive[channel] = c.value;
            material.emissive[3] = 200.0f;
            material.ambient[3] = 200.0f;
            const ShadedColors out = CombineLightSums(0.0f, 0.0f, 0.0f, 0.0f, false, &material);
            EXPECT_EQ(out.color, c.channel << (16 - 8 * channel)) << c.value << " in channel " << channel;
            EXPECT_EQ(out.specular, 0u);
        }
    }
}

}  // namespace
