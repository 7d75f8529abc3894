// Depth values and the depth test shared by every family.
#include <gtest/gtest.h>

#include "raster/depth.h"

namespace {

TEST(Depth, ValuesOfOneOverZ) {
    EXPECT_EQ(DepthFromOneOverZ(1.0f), 0x40000000u);  // z = 1
    EXPECT_EQ(DepthFromOneOverZ(0.5f), 0x20000000u);  // z = 2
    EXPECT_EQ(DepthFromOneOverZ(0.0f), 0u);
    // The product is rounded to single precision first, then to the nearest integer.
    const float w = 0.1f;
    EXPECT_EQ(DepthFromOneOverZ(w),
              static_cast<uint32_t>(static_cast<int64_t>(static_cast<double>(w * 1073741824.0f))));
    EXPECT_EQ(DepthStepFromGradient(-0.25f), -0x10000000);
}

TEST(Depth, StrictlyGreaterPassesAndStepsWrap) {
    EXPECT_FALSE(DepthPasses(5, 5));
    EXPECT_TRUE(DepthPasses(6, 5));
    EXPECT_FALSE(DepthPasses(0, 0));
    EXPECT_TRUE(DepthPasses(0x80000000u, 0x7FFFFFFFu));  // unsigned comparison
    EXPECT_EQ(StepDepth(0xFFFFFFFFu, 1), 0u);
    EXPECT_EQ(StepDepth(0x10u, -0x20), 0xFFFFFFF0u);
}

TEST(ColorKey, OnlyTheExactKey) {
    EXPECT_TRUE(IsColorKey(0x80000000u));
    EXPECT_FALSE(IsColorKey(0x80000001u));
    EXPECT_FALSE(IsColorKey(0xFF000000u));
    EXPECT_FALSE(IsColorKey(0u));
}

}  // namespace
