// Per-light functions: which function each type and table part holds, and the sums each adds for a
// light in front of or behind a polygon, seen from the front or from the back.
//
// The geometry: a polygon through the origin with stored normal n = (0, 0, 1), so its front side is
// z < 0. Lights and the eye sit 10 units in front or behind on the z axis, which makes every cosine 1
// or 0; the fast reciprocal square root makes the values come out within about 1e-3 of that.
#include <gtest/gtest.h>

#include <cmath>

#include "core/fast_sqrt.h"
#include "kiro/camera.h"
#include "kiro/light.h"
#include "raster/render_state.h"
#include "render/lighting/lighting_context.h"

namespace {

constexpr float kTolerance = 2e-3f;  // relative precision of CalcFastRSqrt, with room for two uses

class LightFunctions : public ::testing::Test {
protected:
    void SetUp() override {
        InitFastRSqrtTable();
        InitFastSqrtTable();
        CurrentCamera = &camera;
        Lighting = LightingContext{};
        Lighting.point = &point;
        Lighting.shininess = 8.0f;
        Lighting.specularEnabled = 0x80000;
    }
    void TearDown() override { CurrentCamera = nullptr; }

    Light MakeLight(uint32_t type, float z, float directionZ) {
        Light light{};
        light.flags = LightFlagOn | LightFlagDiffuse | LightFlagSpecular | type;
        light.lightingPosition = {0.0f, 0.0f, z};
        light.lightingDirection = {0.0f, 0.0f, directionZ};
        light.color[0] = 1.0f;
        light.color[1] = 0.5f;
        light.color[2] = 0.25f;
        light.intensity = 0.8f;
        light.nearAttenuation = 5.0f;
        light.farAttenuation = 20.0f;
        return light;
    }

    Camera camera{};
    Vector3 point = {0.0f, 0.0f, 0.0f};
};

struct TableCase {
    uint32_t type;
    LightFunction flatFront, flatBack, gouraudFront, gouraudBack;
};

TEST(LightFunctionTable, HoldsTheFunctionOfEveryTypeAndPart) {
    const TableCase live[] = {
        {2, LightFaceOmni, LightFaceOmniBack, LightVertexOmni, LightVertexOmniBack},
        {18, LightFaceOmni, LightFaceOmniBack, LightVertexOmni, LightVertexOmniBack},
        {3, LightFaceOmniAtten, LightFaceOmniAttenBack, LightVertexOmniAtten, LightVertexOmniAttenBack},
        {19, LightFaceOmniAtten, LightFaceOmniAttenBack, LightVertexOmniAtten, LightVertexOmniAttenBack},
        {4, LightFaceDirect, LightFaceDirectBack, LightVertexDirect, LightVertexDirectBack},
        {5, LightFaceDirect, LightFaceDirectBack, LightVertexDirect, LightVertexDirectBack},
        {20, LightFaceDirectSided, LightFaceDirectSidedBack, LightVertexDirectSided, LightVertexDirectSidedBack},
        {21, LightFaceDirectSided, LightFaceDirectSidedBack, LightVertexDirectSided, LightVertexDirectSidedBack},
    };
    int liveEntries = 0;
    for (uint32_t type = 0; type < LightTypeCount; ++type) {
        const TableCase *expected = nullptr;
        for (const TableCase &c : live) {
            if (c.type == type) expected = &c;
        }
        const LightFunction want[4] = {
            expected ? expected->flatFront : LightNone, expected ? expected->flatBack : LightNone,
            expected ? expected->gouraudFront : LightNone, expected ? expected->gouraudBack : LightNone};
        for (uint32_t part = 0; part < 4; ++part) {
            EXPECT_EQ(LightFunctionTable[part][type], want[part]) << "type " << type << " part " << part;
            liveEntries += LightFunctionTable[part][type] != LightNone ? 1 : 0;
        }
    }
    EXPECT_EQ(liveEntries, 32);
}

struct SumCase {
    const char *name;
    uint32_t type;
    uint32_t part;
    float lightZ;      // light position on the z axis
    float directionZ;  // directional lights: +1 toward +z
    float eyeZ;
    float planeD;    // the polygon's plane constant
    float diffuse;   // expected k (the red sum; green and blue are k x 0.5 and k x 0.25)
    float specular;  // expected specular sum
};

// a = (3 - 2u) u u with u = (20 - 10) / (20 - 5): the falloff halfway into the band.
constexpr float kFalloff = (3.0f - 2.0f * (10.0f / 15.0f)) * (10.0f / 15.0f) * (10.0f / 15.0f);

class LightSums : public LightFunctions, public ::testing::WithParamInterface<SumCase> {};

TEST_P(LightSums, AddTheLightsContribution) {
    const SumCase &c = GetParam();
    const Light light = MakeLight(c.type, c.lightZ, c.directionZ);
    camera.eyeLighting = {0.0f, 0.0f, c.eyeZ};
    const PolygonPlane plane = {{0.0f, 0.0f, 1.0f}, c.planeD};
    LightFunctionTable[c.part][c.type](&light, &plane);
    EXPECT_NEAR(Lighting.diffuseRed, c.diffuse, kTolerance);
    EXPECT_NEAR(Lighting.diffuseGreen, c.diffuse * 0.5f, kTolerance);
    EXPECT_NEAR(Lighting.diffuseBlue, c.diffuse * 0.25f, kTolerance);
    EXPECT_NEAR(Lighting.specular, c.specular, 8 * kTolerance);  // a cosine near 1 to the 8th power
}

INSTANTIATE_TEST_SUITE_P(
    TypesSidesAndRates, LightSums,
    ::testing::Values(SumCase{"OmniFlatFrontLit", 2, 0, -10, 0, -10, 0, 0.8f, 1.0f},
                      SumCase{"OmniFlatFrontBehind", 2, 0, 10, 0, -10, 0, 0.0f, 0.0f},
                      SumCase{"OmniGouraudFrontLit", 18, 2, -10, 0, -10, 0, 0.8f, 1.0f},
                      SumCase{"OmniFlatBackLit", 2, 1, 10, 0, 10, 0, 0.8f, 1.0f},
                      SumCase{"OmniGouraudBackInFront", 2, 3, -10, 0, 10, 0, 0.0f, 0.0f},
                      SumCase{"AttenFlatFrontInBand", 3, 0, -10, 0, -10, 0, 0.8f * kFalloff, kFalloff},
                      SumCase{"AttenGouraudBackInBand", 19, 3, 10, 0, 10, 0, 0.8f * kFalloff, kFalloff},
                      SumCase{"AttenFrontInsideNear", 3, 0, -4, 0, -4, 0, 0.8f, 1.0f},
                      SumCase{"AttenFrontAtFar", 3, 0, -20, 0, -20, 0, 0.0f, 0.0f},
                      SumCase{"DirectFlatFrontLit", 4, 0, -10, 1, -10, 0, 0.8f, 1.0f},
                      SumCase{"DirectAttenBitIgnored", 5, 2, -10, 1, -10, 0, 0.8f, 1.0f},
                      SumCase{"DirectFrontFacingAway", 4, 0, -10, -1, -10, 0, 0.0f, 0.0f},
                      SumCase{"DirectFlatBackLit", 4, 1, 10, -1, 10, 0, 0.8f, 1.0f},
                      SumCase{"DirectGouraudBackFacingAway", 4, 3, 10, 1, 10, 0, 0.0f, 0.0f},
                      SumCase{"SidedFlatFrontLightInFront", 20, 0, -10, 1, -10, 0, 0.8f, 1.0f},
                      SumCase{"SidedFlatFrontLightBehind", 20, 0, 10, 1, -10, 0, 0.0f, 0.0f},
                      SumCase{"UnsidedLightBehindStillLights", 4, 0, 10, 1, -10, 0, 0.8f, 1.0f},
                      // The face member reads the plane constant: d = 20 moves the plane to z = -20, behind the light.
                      SumCase{"SidedFacePlaneConstantRead", 20, 0, -10, 1, -10, 20, 0.0f, 0.0f},
                      // The vertex member uses the plane through the lighting point and ignores d.
                      SumCase{"SidedVertexIgnoresPlaneConstant", 20, 2, -10, 1, -10, 20, 0.8f, 1.0f},
                      SumCase{"SidedAttenBitIgnored", 21, 2, -10, 1, -10, 0, 0.8f, 1.0f},
                      SumCase{"SidedFlatBackLightBehind", 21, 1, 10, -1, 10, 0, 0.8f, 1.0f},
                      SumCase{"SidedGouraudBackLightInFront", 20, 3, -10, -1, 10, 0, 0.0f, 0.0f},
                      SumCase{"SidedLightInPlaneFront", 20, 0, 0, 1, -10, 0, 0.0f, 0.0f},
                      SumCase{"SidedLightInPlaneBackGoesOn", 20, 1, 0, -1, 10, 0, 0.8f, 1.0f},
                      SumCase{"TypeZeroNothing", 0, 0, -10, 1, -10, 0, 0.0f, 0.0f},
                      SumCase{"TypeSixNothing", 6, 2, -10, 1, -10, 0, 0.0f, 0.0f},
                      SumCase{"TypeSeventeenNothing", 17, 1, 10, 1, 10, 0, 0.0f, 0.0f},
                      SumCase{"TypeTwentyTwoNothing", 22, 3, 10, 1, 10, 0, 0.0f, 0.0f}),
    [](const ::testing::TestParamInfo<SumCase> &info) { return std::string(info.param.name); });

TEST_F(LightFunctions, SwitchesAndTheMaterialsSpecularBitGateTheTerms) {
    camera.eyeLighting = {0.0f, 0.0f, -10.0f};
    const PolygonPlane plane = {{0.0f, 0.0f, 1.0f}, 0.0f};
    for (uint32_t type : {2u, 3u, 4u, 20u}) {
        Light light = MakeLight(type, -10.0f, 1.0f);
        light.flags &= ~LightFlagDiffuse;
        Lighting.diffuseRed = Lighting.specular = 0.0f;
        LightFunctionTable[0][type](&light, &plane);
        EXPECT_EQ(Lighting.diffuseRed, 0.0f) << type;
        EXPECT_GT(Lighting.specular, 0.7f) << type;  // the attenuated light scales it by its falloff

        light.flags = (light.flags | LightFlagDiffuse) & ~LightFlagSpecular;
        Lighting.diffuseRed = Lighting.specular = 0.0f;
        LightFunctionTable[0][type](&light, &plane);
        EXPECT_GT(Lighting.diffuseRed, 0.0f) << type;
        EXPECT_EQ(Lighting.specular, 0.0f) << type;

        light.flags |= LightFlagSpecular;
        Lighting.specularEnabled = 0;
        Lighting.specular = 0.0f;
        LightFunctionTable[2][type](&light, &plane);
        EXPECT_EQ(Lighting.specular, 0.0f) << type;
        Lighting.specularEnabled = 0x80000;
    }
}

TEST_F(LightFunctions, PowerTermRules) {
    // The eye off to the side: the half-way vector is not along n, so the cosine lies strictly in (0, 1).
    camera.eyeLighting = {30.0f, 0.0f, -10.0f};
    const PolygonPlane plane = {{0.0f, 0.0f, 1.0f}, 0.0f};
    const Light light = MakeLight(4, -10.0f, 1.0f);
    Lighting.shininess = 0.0f;
    LightFaceDirect(&light, &plane);
    EXPECT_EQ(Lighting.specular, 1.0f) << "shininess 0 adds exactly 1";

    // A half-way vector perpendicular to n adds 0 for a positive shininess but 1 for shininess 0.
    Light sideways = MakeLight(4, -10.0f, 0.0f);
    sideways.lightingDirection = {1.0f, 0.0f, 0.0f};
    camera.eyeLighting = {-10.0f, 0.0f, 0.0f};  // e = (1, 0, 0), h = (2, 0, 0)
    Lighting.specular = Lighting.diffuseRed = 0.0f;
    Lighting.shininess = 4.0f;
    LightFaceDirect(&sideways, &plane);
    EXPECT_EQ(Lighting.specular, 0.0f);
    EXPECT_EQ(Lighting.diffuseRed, 0.0f) << "D . n = 0 lights nothing but goes on to the specular term";
    Lighting.shininess = 0.0f;
    LightFaceDirect(&sideways, &plane);
    EXPECT_EQ(Lighting.specular, 1.0f);

    // A back directional light with D . n = 0 adds nothing at all, not even for shininess 0.
    Lighting.specular = 0.0f;
    LightFaceDirectBack(&sideways, &plane);
    EXPECT_EQ(Lighting.specular, 0.0f);
}

TEST_F(LightFunctions, AttenuatedOmniEdges) {
    camera.eyeLighting = {0.0f, 0.0f, -10.0f};
    const PolygonPlane plane = {{0.0f, 0.0f, 1.0f}, 0.0f};
    Light light = MakeLight(3, -5.0f, 0.0f);  // exactly at the near distance: full strength
    LightFaceOmniAtten(&light, &plane);
    EXPECT_FLOAT_EQ(Lighting.diffuseRed, 0.8f);  // exact distance, no fast square root in the diffuse term

    Lighting = LightingContext{};
    Lighting.point = &point;
    Lighting.specularEnabled = 0x80000;
    light.farAttenuation = 0.0f;
    LightFaceOmniAtten(&light, &plane);
    EXPECT_EQ(Lighting.diffuseRed, 0.0f) << "a far distance of 0 lights nothing";
    EXPECT_EQ(Lighting.specular, 0.0f);

    // The lighting point at the light: no diffuse light, but a specular term.
    light.farAttenuation = 20.0f;
    light.lightingPosition = point;
    LightFaceOmniAtten(&light, &plane);
    EXPECT_EQ(Lighting.diffuseRed, 0.0f);
    EXPECT_GT(Lighting.specular, 0.9f);
}

}  // namespace
