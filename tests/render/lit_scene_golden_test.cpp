// A lit frame of DrawScene compared pixel-exact with PNG fixtures in both depth modes: a Gouraud
// sphere with a highlight and a flat cube under an attenuated omni light and a directional light.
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

#include "../examples/sample_lit_scene.h"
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

struct LitCase {
    const char *name;
    int32_t depth;
};

class LitSceneGolden : public ::testing::TestWithParam<LitCase> {};

TEST_P(LitSceneGolden, MatchesTheFixture) {
    const LitCase &c = GetParam();
    InitEngine3D();
    SampleTarget target{};
    ASSERT_TRUE(SampleTargetInit(&target, kWidth, kHeight));
    Viewport *viewport = SampleViewport(&target, c.depth);
    Scene *scene = CreateScene();
    ASSERT_NE(viewport, nullptr);
    ASSERT_NE(scene, nullptr);
    SetSceneViewport(scene, viewport);
    ASSERT_NE(SampleCamera(scene, 220.0f), nullptr);
    ASSERT_TRUE(SampleLitScene(scene, 55.0f));
    SampleClear(viewport);
    DrawScene(scene);
    const std::vector<unsigned char> actual = ToRgb(target.pixels);
    DeleteWholeScene(scene);
    DeleteViewport(viewport);
    SampleTargetRelease(&target);
    ReleaseEngine3D();

    const std::string expectedPath = FixturePath(c.name, ".png");
    const char *update = std::getenv("KIRO_UPDATE_GOLDENS");
    if (update != nullptr && std::string(update) == "1") {
        WritePng(expectedPath, actual);
        GTEST_SKIP() << "wrote " << expectedPath;
    }
    int width = 0, height = 0, channels = 0;
    unsigned char *expected = stbi_load(expectedPath.c_str(), &width, &height, &channels, 3);
    if (expected == nullptr) {
        WritePng(FixturePath(c.name, ".actual.png"), actual);
        FAIL() << "no fixture " << expectedPath << "; the frame is in " << c.name << ".actual.png";
    }
    ASSERT_EQ(width, kWidth);
    ASSERT_EQ(height, kHeight);
    int differing = 0;
    for (size_t i = 0; i < actual.size(); ++i) differing += actual[i] != expected[i] ? 1 : 0;
    stbi_image_free(expected);
    if (differing != 0) WritePng(FixturePath(c.name, ".actual.png"), actual);
    EXPECT_EQ(differing, 0) << "channels differ; the frame is in " << c.name << ".actual.png";
}

INSTANTIATE_TEST_SUITE_P(Frames, LitSceneGolden,
                         ::testing::Values(LitCase{"lit_scene_sorted", 0}, LitCase{"lit_scene_buffered", 1}),
                         [](const ::testing::TestParamInfo<LitCase> &info) { return std::string(info.param.name); });

}  // namespace
