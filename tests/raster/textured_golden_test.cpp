// A textured, lit frame of DrawScene compared pixel-exact with PNG fixtures, depth-sorted and
// depth-buffered, at 64 x 48: a Gouraud-lit cube under a clamped checker texture and a flat-lit cube
// under a wrapping checker texture tiled twice, both lit by the head light.
//
// A mismatch writes the frame as <name>.actual.png beside the fixture. KIRO_UPDATE_GOLDENS=1 writes
// the fixtures themselves (look at them before committing).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include "../examples/sample_scene.h"

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 48;

std::string FixturePath(const std::string &name, const char *suffix) {
    return std::string(KIRO_TEST_DATA_DIR) + "/" + name + suffix;
}

std::vector<unsigned char> ToRgb(const uint32_t *pixels) {
    std::vector<unsigned char> rgb(static_cast<size_t>(kWidth) * kHeight * 3);
    for (int i = 0; i < kWidth * kHeight; ++i) {
        rgb[3 * i + 0] = static_cast<unsigned char>(pixels[i] >> 16);
        rgb[3 * i + 1] = static_cast<unsigned char>(pixels[i] >> 8);
        rgb[3 * i + 2] = static_cast<unsigned char>(pixels[i]);
    }
    return rgb;
}

void WritePng(const std::string &path, const std::vector<unsigned char> &rgb) {
    stbi_write_png(path.c_str(), kWidth, kHeight, 3, rgb.data(), kWidth * 3);
}

// A cube of the given shade mode whose default material carries the texture in slot 0, with box
// texture coordinates tiled `tiles` times.
Mesh *TexturedCube(Scene *scene, float x, uint32_t shadeMode, Texture *texture, float tiles) {
    Mesh *cube = CubeCreate(40.0f, nullptr, 0xC0C0C0);
    if (cube == nullptr) return nullptr;
    SetMeshModelPosition(cube, x, 0.0f, 0.0f);
    SetMeshModelAngles(cube, 25.0f, 40.0f, 0.0f);
    SetMeshShadeMode(cube, shadeMode);
    UVMapper *mapper = CreateUVMapper(UVMapperBox, cube, tiles, tiles, nullptr, 0, 0);
    if (mapper == nullptr) return nullptr;
    ApplyUVMapper(cube, mapper);
    DeleteUVMapper(mapper);
    Material *material = GetMaterial(cube, 0);
    if (material == nullptr || SetMaterialTexture(material, 0, texture, 0) == nullptr) return nullptr;
    ActivateMesh(cube);
    AssignMeshToScene(scene, cube, 0);
    return cube;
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
    const std::vector<unsigned char> actual = ToRgb(target.pixels);

    const std::string expectedPath = FixturePath(name, ".png");
    const char *update = std::getenv("KIRO_UPDATE_GOLDENS");
    if (update != nullptr && std::string(update) == "1") {
        WritePng(expectedPath, actual);
        GTEST_SKIP() << "wrote " << expectedPath;
    }
    int width = 0, height = 0, channels = 0;
    unsigned char *expected = stbi_load(expectedPath.c_str(), &width, &height, &channels, 3);
    if (expected == nullptr) {
        WritePng(FixturePath(name, ".actual.png"), actual);
        FAIL() << "no fixture " << expectedPath << "; the frame is in " << name << ".actual.png";
    }
    ASSERT_EQ(width, kWidth);
    ASSERT_EQ(height, kHeight);
    int differing = 0;
    for (size_t i = 0; i < actual.size(); ++i) differing += actual[i] != expected[i] ? 1 : 0;
    stbi_image_free(expected);
    if (differing != 0) WritePng(FixturePath(name, ".actual.png"), actual);
    EXPECT_EQ(differing, 0) << "channels differ; the frame is in " << name << ".actual.png";
}

INSTANTIATE_TEST_SUITE_P(Frames, TexturedGolden, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int32_t> &info) {
                             return std::string(info.param != 0 ? "buffered" : "sorted");
                         });

}  // namespace
