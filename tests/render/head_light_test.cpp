// The head light: flat colours of a lit mesh without lights, from the cosine to the eye.
#include <gtest/gtest.h>

#include "kiro/material.h"
#include "render/lighting/shading.h"

namespace {

struct HeadLightFixture : ::testing::Test {
    Material material{};
    MeshPolygon polygon{};

    void SetUp() override {
        material.diffuse[0] = 200.0f;
        material.diffuse[1] = 100.0f;
        material.diffuse[2] = 50.0f;
        material.emissive[0] = 5.0f;
        material.ambient[2] = 10.0f;
        polygon.speculars[0] = 0xABCDEF;
    }
    uint32_t Shade(float intensity, uint32_t flags) {
        ShadeFaceHeadLight(&polygon, intensity, flags, &material);
        return polygon.colors[0];
    }
};

TEST_F(HeadLightFixture, UntexturedFacesTakeTheDiffuseColorByTheCosine) {
    EXPECT_EQ(Shade(0.5f, 0x700003), (105u << 16) | (50u << 8) | 35u);  // 0.5 x D + E + A
    EXPECT_EQ(polygon.speculars[0], 0u);                                // the head light adds no highlight
    EXPECT_EQ(Shade(1.0f, 0x700007), (205u << 16) | (100u << 8) | 60u);
    // The environment map alone counts as untextured.
    EXPECT_EQ(Shade(0.5f, 0x2700003), (105u << 16) | (50u << 8) | 35u);
}

TEST_F(HeadLightFixture, TexturedFacesAddTheLightToEmissiveAndAmbient) {
    EXPECT_EQ(Shade(0.5f, 0xF00003),
              (132u << 16) | (128u << 8) | 138u);  // (E + A) + 127.5: 132.5, 127.5, 137.5 to even
    EXPECT_EQ(Shade(1.0f, 0xF00003), 0xFFFFFFu);   // limited to 255
}

TEST_F(HeadLightFixture, FacesAtOrBeyondNinetyDegreesAreBlack) {
    for (float intensity : {0.0f, -0.0f, -0.7f}) {
        polygon.speculars[0] = 0x123;
        EXPECT_EQ(Shade(intensity, 0x700003), 0u) << intensity;
        EXPECT_EQ(polygon.speculars[0], 0u);
    }
}

TEST_F(HeadLightFixture, UnlitShadeBitsGiveTheUnlitColorWhateverTheIntensity) {
    EXPECT_EQ(Shade(-1.0f, 0x700001), (205u << 16) | (100u << 8) | 60u);
    EXPECT_EQ(polygon.speculars[0], 0xABCDEFu);   // left alone
    EXPECT_EQ(Shade(0.3f, 0xF00001), 0xFFFFFFu);  // textured: white, the texels untinted
}

TEST(ShadeChannel, RoundsHalvesToEvenAndClamps) {
    EXPECT_EQ(ShadeChannel(127.5f), 128u);
    EXPECT_EQ(ShadeChannel(126.5f), 126u);
    EXPECT_EQ(ShadeChannel(255.4f), 255u);
    EXPECT_EQ(ShadeChannel(1e30f), 255u);
    EXPECT_EQ(ShadeChannel(-3.0f), 0u);
    EXPECT_EQ(ShadeChannel(0.5f), 0u);
}

}  // namespace
