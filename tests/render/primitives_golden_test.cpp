// The two rows of generated shapes of the scene sample, each textured from the checker through its
// mapper, drawn by DrawScene at 64 x 48 and compared pixel-exact with PNG fixtures in both depth modes.
// An inside-out shape, a lost texture or a mapper gone astray changes the frame.
#include <gtest/gtest.h>

#include <string>

#include "common/png_io.h"
#include "scenes/primitives_scene.h"

namespace {

constexpr int kPrimitivesWidth = 64;
constexpr int kPrimitivesHeight = 48;

struct PrimitivesCase {
    const char *name;
    int32_t depth;
};

class PrimitivesGolden : public ::testing::TestWithParam<PrimitivesCase> {};

TEST_P(PrimitivesGolden, MatchesTheFixture) {
    const PrimitivesCase &c = GetParam();
    InitEngine3D();
    SampleTarget target{};
    ASSERT_TRUE(SampleTargetInit(&target, kPrimitivesWidth, kPrimitivesHeight));
    Viewport *viewport = SampleViewport(&target, c.depth);
    Scene *scene = CreateScene();
    // Coarser squares than the sample's, so that each shape shows a few whole squares at this size.
    Texture *checker = CreateCheckerTexture(64, 64, 4, 0xF0E6D2, 0x2C5AA0);
    ASSERT_NE(viewport, nullptr);
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(checker, nullptr);
    SetSceneViewport(scene, viewport);
    ASSERT_NE(SampleCamera(scene, 420.0f), nullptr);
    ASSERT_TRUE(SamplePrimitiveRows(scene, checker, 72.0f));

    SampleClear(viewport);
    DrawScene(scene);
    EXPECT_EQ(GetSceneNumberOfVisibleMeshes(scene), 12);
    EXPECT_EQ(CompareWithGolden(c.name, target.pixels, kPrimitivesWidth, kPrimitivesHeight), "");

    DeleteWholeScene(scene);
    DeleteViewport(viewport);
    SampleCheckerRelease(checker);
    SampleTargetRelease(&target);
    ReleaseEngine3D();
}

INSTANTIATE_TEST_SUITE_P(Frames, PrimitivesGolden,
                         ::testing::Values(PrimitivesCase{"primitives_sorted", 0},
                                           PrimitivesCase{"primitives_buffered", 1}),
                         [](const ::testing::TestParamInfo<PrimitivesCase> &info) {
                             return std::string(info.param.name);
                         });

}  // namespace
