// Lighting set-up and the flat and Gouraud drivers: colour and specular words of one triangle lit by
// one light straight in front of it, for each texture class, specular switch and shade rate; vertex
// colours; lights that do not shine; the light set-up's model and world spaces.
//
// The triangle lies in z = 0 with stored normal (0, 0, 1), so its front side is z < 0. The light sits
// at (0, 0, -10) with the eye beside it, making the diffuse cosine 1 and the highlight's cosine 1; the
// fast reciprocal square root keeps the sums within about 1e-3 of that, which the chosen colours
// absorb before rounding.
#include <gtest/gtest.h>

#include <array>

#include "core/fast_sqrt.h"
#include "kiro/camera.h"
#include "kiro/light.h"
#include "kiro/material.h"
#include "kiro/mesh.h"
#include "kiro/skeleton.h"
#include "lit_triangle_scene.h"
#include "raster/render_state.h"
#include "render/lighting/lighting_context.h"
#include "render/lighting/shading.h"

namespace {

constexpr uint32_t kSeparateSpecular = 0x20000;
constexpr uint32_t kUntouched = 0xDEADBEEF;

inline uint32_t Pack(uint32_t r, uint32_t g, uint32_t b) { return r << 16 | g << 8 | b; }

class Shading : public ::testing::Test, protected LitTriangleScene {
protected:
    void SetUp() override {
        Place();
        for (MeshVertex &v : vertices) v.worldPosition = v.modelPosition;
        for (Vector3 &n : normals) n = {0.0f, 0.0f, 1.0f};
        for (uint32_t k = 0; k < 3; ++k) {
            polygon.colors[k] = kUntouched;
            polygon.speculars[k] = kUntouched;
        }

        light.flags = LightFlagOn | LightFlagDiffuse | LightFlagSpecular | LightTypeOmni;
        light.positionWorking = {0.0f, 0.0f, -10.0f};
        light.color[0] = light.color[1] = light.color[2] = 1.0f;
        light.intensity = 1.0f;
        lights[0] = &light;

        material.ambient[0] = 10.0f;
        material.ambient[1] = 20.0f;
        material.ambient[2] = 30.0f;
        material.emissive[0] = 5.0f;
        material.diffuse[0] = 100.0f;
        material.diffuse[1] = 50.0f;
        material.diffuse[2] = 20.0f;
        material.specular[0] = material.specular[1] = material.specular[2] = 40.0f;
        material.specularLevel = 1.0f;
        material.shininess = 10.0f;
    }
    void TearDown() override { Release(); }

    Light light{};
    Material material{};
};

struct ColorCase {
    const char *name;
    uint32_t textureBits;
    bool specular;
    uint32_t color;     // expected colour word(s)
    uint32_t specWord;  // expected specular word(s)
    bool bit17;         // Gouraud sets the separate-specular bit
};

// Untextured: acc x Dm + E + A, with s x level x S folded in when specular; textured: acc x 255 + E + A
// with the highlight kept apart. The environment map alone counts as untextured.
const ColorCase kColorCases[] = {
    {"Untextured", 0, false, Pack(115, 70, 50), 0, false},
    {"UntexturedSpecular", 0, true, Pack(155, 110, 90), 0, false},
    {"EnvironmentMapAlone", MeshTextureSlot2, true, Pack(155, 110, 90), 0, false},
    {"Textured", MeshTextureSlot0, false, Pack(255, 255, 255), 0, false},
    {"TexturedSpecular", MeshTextureSlot1, true, Pack(255, 255, 255), Pack(40, 40, 40), true},
    {"TexturedWithEnvironmentSpecular", MeshTextureSlot0 | MeshTextureSlot2, true, Pack(255, 255, 255),
     Pack(40, 40, 40), true},
};

class ShadingColors : public Shading, public ::testing::WithParamInterface<ColorCase> {};

TEST_P(ShadingColors, FlatWritesWordZero) {
    const ColorCase &c = GetParam();
    material.flags = c.specular ? MaterialFlagSpecular : 0;
    SetupMeshLights(&mesh);
    ShadeFaceFlat(&mesh, &polygon, MeshShadeFlat | c.textureBits, &material);
    EXPECT_EQ(polygon.colors[0], c.color);
    EXPECT_EQ(polygon.speculars[0], c.specWord);
    EXPECT_EQ(polygon.colors[1], kUntouched);
    EXPECT_EQ(polygon.speculars[1], kUntouched);
}

TEST_P(ShadingColors, GouraudWritesEveryCornerAndMarksSeparateSpecular) {
    const ColorCase &c = GetParam();
    material.flags = c.specular ? MaterialFlagSpecular : 0;
    SetupMeshLights(&mesh);
    // Corners 1 and 2 see the light off the normal; only corner 0 is checked against the table.
    uint32_t flags = MeshShadeGouraud | c.textureBits;
    ShadeFaceGouraud(&mesh, &polygon, &flags, &material);
    EXPECT_EQ(polygon.colors[0], c.color);
    EXPECT_EQ(polygon.speculars[0], c.specWord);
    for (int k = 1; k < 3; ++k) {
        EXPECT_NE(polygon.colors[k], kUntouched);
        EXPECT_NE(polygon.speculars[k], kUntouched);
    }
    EXPECT_EQ((flags & kSeparateSpecular) != 0, c.bit17);
    EXPECT_EQ(flags & ~kSeparateSpecular, MeshShadeGouraud | c.textureBits);
}

INSTANTIATE_TEST_SUITE_P(TextureClasses, ShadingColors, ::testing::ValuesIn(kColorCases),
                         [](const ::testing::TestParamInfo<ColorCase> &info) { return std::string(info.param.name); });

TEST_F(Shading, BackSideUsesTheBackMembers) {
    polygon.flags = PolygonFlagBackSide;
    SetupMeshLights(&mesh);
    ShadeFaceFlat(&mesh, &polygon, MeshShadeFlat, &material);
    EXPECT_EQ(polygon.colors[0], Pack(15, 20, 30)) << "a light in front does not light the back side";
    light.positionWorking = {0.0f, 0.0f, 10.0f};
    SetupMeshLights(&mesh);
    ShadeFaceFlat(&mesh, &polygon, MeshShadeFlat, &material);
    EXPECT_EQ(polygon.colors[0], Pack(115, 70, 50));
}

TEST_F(Shading, VertexColorsShortCircuitTheCorner) {
    material.flags = MaterialFlagSpecular;
    vertices[0].word = 0x11223300u | 2u;  // colour bits and an influence count
    vertices[1].word = 0xFF000000u;
    vertices[2].word = 0x00000100u;  // blue 1 is still a colour
    SetupMeshLights(&mesh);
    uint32_t flags = MeshShadeGouraud | MeshTextureSlot0;
    ShadeFaceGouraud(&mesh, &polygon, &flags, &material);
    EXPECT_EQ(polygon.colors[0], 0x112233u);
    EXPECT_EQ(polygon.colors[1], 0xFF0000u);
    EXPECT_EQ(polygon.colors[2], 0x000001u);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(polygon.speculars[k], kUntouched);
    EXPECT_EQ(flags & kSeparateSpecular, 0u) << "no lit corner, no separate specular";

    vertices[1].word = 0x000000FCu;  // outcode bits only: black counts as no colour
    ShadeFaceGouraud(&mesh, &polygon, &flags, &material);
    EXPECT_NE(polygon.colors[1], 0u);
    EXPECT_NE(polygon.speculars[1], kUntouched);
    EXPECT_NE(flags & kSeparateSpecular, 0u);
}

TEST_F(Shading, LightsThatDoNotShineLeaveEmissivePlusAmbient) {
    const uint32_t dark = Pack(15, 20, 30);
    struct {
        const char *what;
        uint32_t flags;
    } cases[] = {{"off", LightFlagDiffuse | LightFlagSpecular | LightTypeOmni},
                 {"no switch", LightFlagOn | LightTypeOmni},
                 {"no function", LightFlagOn | LightFlagDiffuse | 6u}};
    for (const auto &c : cases) {
        light.flags = c.flags;
        SetupMeshLights(&mesh);
        ShadeFaceFlat(&mesh, &polygon, MeshShadeFlat, &material);
        EXPECT_EQ(polygon.colors[0], dark) << c.what;
    }
    // Slots after the first empty one are never used.
    light.flags = LightFlagOn | LightFlagDiffuse | LightTypeOmni;
    lights[0] = nullptr;
    lights[1] = &light;
    SetupMeshLights(&mesh);
    ShadeFaceFlat(&mesh, &polygon, MeshShadeFlat, &material);
    EXPECT_EQ(polygon.colors[0], dark);
}

TEST_F(Shading, TexturedFacesScaleTheLightTo255) {
    light.intensity = 0.4f;
    SetupMeshLights(&mesh);
    ShadeFaceFlat(&mesh, &polygon, MeshShadeFlat | MeshTextureSlot0, &material);
    EXPECT_EQ(polygon.colors[0], Pack(117, 122, 132));  // 0.4 x 255 + E + A, no diffuse colour
}

TEST_F(Shading, RedLightGivesAWhiteHighlight) {
    material.flags = MaterialFlagSpecular;
    light.color[1] = light.color[2] = 0.0f;
    SetupMeshLights(&mesh);
    ShadeFaceFlat(&mesh, &polygon, MeshShadeFlat | MeshTextureSlot0, &material);
    EXPECT_EQ(polygon.speculars[0], Pack(40, 40, 40));
    EXPECT_EQ(polygon.colors[0], Pack(255, 20, 30));  // red: 255 + 5 + 10 clamped; green and blue unlit
}

TEST_F(Shading, SetupBringsLightsIntoModelSpace) {
    // World matrix: a quarter turn about z (x to y), then a move by (100, 0, 0); pivot (1, 2, 3).
    mesh.worldMatrix = Matrix3x4{};
    mesh.worldMatrix.m[0][1] = -1.0f;
    mesh.worldMatrix.m[1][0] = 1.0f;
    mesh.worldMatrix.m[2][2] = 1.0f;
    mesh.worldMatrix.m[0][3] = 100.0f;
    mesh.pivot = {1.0f, 2.0f, 3.0f};
    Light direct{};
    direct.flags = LightFlagOn | LightFlagDiffuse | 21u;
    direct.positionWorking = {101.0f, 12.0f, 3.0f};
    direct.targetWorking = {101.0f, 12.0f, 53.0f};
    Light off = direct;
    off.flags = 21u;
    off.lightingPosition = {7.0f, 7.0f, 7.0f};
    lights[0] = &direct;
    lights[1] = &off;
    SetupMeshLights(&mesh);
    // (world - pivot) - T = (0, 10, 0); R transposed turns it back to x.
    EXPECT_FLOAT_EQ(direct.lightingPosition.x, 10.0f);
    EXPECT_FLOAT_EQ(direct.lightingPosition.y, 0.0f);
    EXPECT_FLOAT_EQ(direct.lightingPosition.z, 0.0f);
    EXPECT_NEAR(direct.lightingDirection.z, 1.0f, 1e-3f);
    EXPECT_FLOAT_EQ(direct.lightingDirection.x, 0.0f);
    EXPECT_FLOAT_EQ(off.lightingPosition.x, 7.0f) << "a light that is off is left alone";

    mesh.kind = MeshKindSkinned;
    SetupMeshLights(&mesh);
    EXPECT_FLOAT_EQ(direct.lightingPosition.x, 101.0f) << "skinned meshes are lit in world space";
    EXPECT_NEAR(direct.lightingDirection.z, 1.0f, 1e-3f);

    mesh.kind = MeshKindNotValidated;
    direct.lightingPosition = {};
    SetupMeshLights(&mesh);
    EXPECT_FLOAT_EQ(direct.lightingPosition.x, 0.0f);
}

TEST_F(Shading, SkinnedGouraudBlendsNormalsAndSetsEnvironmentCoordinates) {
    // One bone turning normals a half turn about y: (0, 0, 1) becomes (0, 0, -1), away from the light.
    Bone bone{};
    bone.skinningMatrix = Matrix3x4{};
    bone.skinningMatrix.m[0][0] = -1.0f;
    bone.skinningMatrix.m[1][1] = 1.0f;
    bone.skinningMatrix.m[2][2] = -1.0f;
    Bone *bones[1] = {&bone};
    Skeleton skeleton{};
    skeleton.boneCount = 1;
    skeleton.bones = bones;
    SkinWeight weights[3] = {{{1.0f, 0.0f, 0.0f}, 0}, {{1.0f, 0.0f, 0.0f}, 0}, {{0.0f, 0.0f, 0.0f}, 0}};
    mesh.kind = MeshKindSkinned;
    mesh.skeleton = &skeleton;
    mesh.skinWeights = weights;
    vertices[0].word = 1;
    vertices[1].word = 1;
    vertices[2].word = 0;              // no influence: a zero normal
    camera.viewMatrix.m[0][0] = 0.0f;  // view row 0 = z, row 1 = y: u picks the normal's z
    camera.viewMatrix.m[0][2] = 1.0f;
    SetupMeshLights(&mesh);
    uint32_t flags = MeshShadeGouraud | MeshTextureSlot2;
    ShadeSkinnedFaceGouraud(&mesh, &polygon, &flags, &material);
    const uint32_t dark = Pack(15, 20, 30);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(polygon.colors[k], dark) << k;
    EXPECT_NEAR(polygon.corners[0].u1, -1.0f, 1e-3f);
    EXPECT_FLOAT_EQ(polygon.corners[0].v1, 0.0f);
    EXPECT_FLOAT_EQ(polygon.corners[2].u1, 0.0f);

    bone.skinningMatrix = IdentityMatrix();
    ShadeSkinnedFaceGouraud(&mesh, &polygon, &flags, &material);
    EXPECT_EQ(polygon.colors[0], Pack(115, 70, 50));
    EXPECT_NEAR(polygon.corners[0].u1, 1.0f, 1e-3f);
}

}  // namespace
