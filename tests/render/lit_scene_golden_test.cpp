// A lit frame of DrawScene compared pixel-exact with PNG fixtures in both depth modes: a Gouraud
// sphere with a highlight and a flat cube under an attenuated omni light and a directional light.
//
// A mismatch writes the frame as <name>.actual.png beside the fixture. KIRO_UPDATE_GOLDEN=1 writes
// the fixtures themselves (look at them before committing).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "common/png_io.h"
#include "scenes/sample_lit_scene.h"
#include "scenes/sample_scene.h"

namespace {

constexpr int kLitSceneWidth = 64;
constexpr int kLitSceneHeight = 48;

struct LitCase {
    const char *name;
    int32_t depth;
};

class LitSceneGolden : public ::testing::TestWithParam<LitCase> {};

TEST_P(LitSceneGolden, MatchesTheFixture) {
    const LitCase &c = GetParam();
    InitEngine3D();
    SampleTarget target{};
    ASSERT_TRUE(SampleTargetInit(&target, kLitSceneWidth, kLitSceneHeight));
    Viewport *viewport = SampleViewport(&target, c.depth);
    Scene *scene = CreateScene();
    ASSERT_NE(viewport, nullptr);
    ASSERT_NE(scene, nullptr);
    SetSceneViewport(scene, viewport);
    ASSERT_NE(SampleCamera(scene, 220.0f), nullptr);
    ASSERT_TRUE(SampleLitScene(scene, 55.0f));
    SampleClear(viewport);
    DrawScene(scene);
    const std::vector<uint32_t> actual(target.pixels, target.pixels + kLitSceneWidth * kLitSceneHeight);
    DeleteWholeScene(scene);
    DeleteViewport(viewport);
    SampleTargetRelease(&target);
    ReleaseEngine3D();

    EXPECT_EQ(CompareWithGolden(c.name, actual.data(), kLitSceneWidth, kLitSceneHeight), "");
}

INSTANTIATE_TEST_SUITE_P(Frames, LitSceneGolden,
                         ::testing::Values(LitCase{"lit_scene_sorted", 0}, LitCase{"lit_scene_buffered", 1}),
                         [](const ::testing::TestParamInfo<LitCase> &info) { return std::string(info.param.name); });

}  // namespace
