// A textured, lit frame of DrawScene compared pixel-exact with PNG fixtures, depth-sorted and
// depth-buffered, at 64 x 48: a Gouraud-lit cube under a clamped checker texture and a flat-lit cube
// under a wrapping checker texture tiled twice, both lit by the head light.
//
// A mismatch writes the frame as <name>.actual.png beside the fixture. KIRO_UPDATE_GOLDEN=1 writes
// the fixtures themselves (look at them before committing).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "common/png_io.h"
#include "scenes/sample_scene.h"

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 48;

// A cube of the given shade mode whose default material carries the texture in slot 0, with box
// texture coordinates tiled `tiles` times.
Mesh *TexturedCube(Scene *scene, float x, uint32_t shadeMode, Texture *texture, float tiles) {
    Mesh *cube = CubeCreate(40.0f, nullptr, 0xC0C0C0);
    if (cube == nullptr) return nullptr;
    SetMeshModelPosition(cube, x, 0.0f, 0.0f);
    SetMeshModelAngles(cube, 25.0f, 40.0f, 0.0f);
    return TextureMesh(scene, cube, UVMapperBox, shadeMode, texture, tiles) ? cube : nullptr;
}

class TexturedGolden : public ::testing::TestWithParam<int32_t> {
protected:
    void SetUp() override {
        InitEngine3D();
        ASSERT_TRUE(SampleTargetInit(&target, kWidth, kHeight));
        viewport = SampleViewport(&target, GetParam());
        scene = CreateScene();
        ASSERT_NE(viewport, nullptr);
        ASSERT_NE(scene, nullptr);
        SetSceneViewport(scene, viewport);
        clamped = CreateCheckerTexture(48, 40, 4, 0x00E0D0B0u, 0x00804020u);  // not a power of two
        wrapped = CreateCheckerTexture(32, 32, 4, 0x0030A0E0u, 0x00F0F0F0u);  // wraps
        ASSERT_NE(clamped, nullptr);
        ASSERT_NE(wrapped, nullptr);
    }
    void TearDown() override {
        DeleteWholeScene(scene);
        DeleteViewport(viewport);
        SampleTargetRelease(&target);
        ReleaseEngine3D();
        FreeMemory(clamped->pixels);
        FreeMemory(clamped);
        FreeMemory(wrapped->pixels);
        FreeMemory(wrapped);
    }

    SampleTarget target{};
    Viewport *viewport = nullptr;
    Scene *scene = nullptr;
    Texture *clamped = nullptr;
    Texture *wrapped = nullptr;
};

TEST_P(TexturedGolden, MatchesTheFixture) {
    const std::string name = GetParam() != 0 ? "textured_buffered" : "textured_sorted";
    ASSERT_NE(SampleCamera(scene, 150.0f), nullptr);
    ASSERT_NE(TexturedCube(scene, -28.0f, 7, clamped, 1.0f), nullptr);
    ASSERT_NE(TexturedCube(scene, 28.0f, 3, wrapped, 2.0f), nullptr);
    SampleClear(viewport);
    DrawScene(scene);
    EXPECT_EQ(CompareWithGolden(name, target.pixels, kWidth, kHeight), "");
}

INSTANTIATE_TEST_SUITE_P(Frames, TexturedGolden, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int32_t> &info) {
                             return std::string(info.param != 0 ? "buffered" : "sorted");
                         });

}  // namespace
