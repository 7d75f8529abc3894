// Whole frames of DrawScene compared pixel-exact with PNG fixtures: a cube, a cube hierarchy, a
// billboard, a skinned strip and a billboard in front of a cube, each depth-sorted and depth-buffered,
// at 64 x 48.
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

// Each parameter names a content, a depth mode and a fixture. The fixture class builds a fresh
// engine, target, viewport and empty scene, the test body adds a camera and the meshes for that
// content, and one DrawScene call renders into the target, whose pixels are then compared. Both
// depth modes of a content share the same scene setup but have a fixture image each, so neither
// mode is checked against the other.
constexpr int kGoldenSceneWidth = 64;
constexpr int kGoldenSceneHeight = 48;

enum class Content { Cube, Hierarchy, Billboard, SkinnedStrip, Overlap };

struct GoldenCase {
    const char *name;
    Content content;
    // Handed to SampleViewport: 0 for the depth-sorted frames, 1 for the depth-buffered ones.
    int32_t depth;
};

class DrawSceneGolden : public ::testing::TestWithParam<GoldenCase> {
protected:
    void SetUp() override {
        InitEngine3D();
        ASSERT_TRUE(SampleTargetInit(&target, kGoldenSceneWidth, kGoldenSceneHeight));
        viewport = SampleViewport(&target, GetParam().depth);
        scene = CreateScene();
        ASSERT_NE(viewport, nullptr);
        ASSERT_NE(scene, nullptr);
        SetSceneViewport(scene, viewport);
    }
    void TearDown() override {
        // Reverse order of SetUp: the scene refers to the viewport, and the viewport draws into
        // the target's pixels.
        DeleteWholeScene(scene);
        DeleteViewport(viewport);
        SampleTargetRelease(&target);
        ReleaseEngine3D();
    }

    SampleTarget target{};
    Viewport *viewport = nullptr;
    Scene *scene = nullptr;
};

TEST_P(DrawSceneGolden, MatchesTheFixture) {
    const GoldenCase &c = GetParam();
    switch (c.content) {
    case Content::Cube:
        // A failed ASSERT returns from the test body, so a scene lacking its camera or mesh is
        // neither drawn nor compared.
        ASSERT_NE(SampleCamera(scene, 180.0f), nullptr);
        ASSERT_NE(SampleCubeHierarchy(scene, 0.0f, 0), nullptr);
        break;
    case Content::Hierarchy:
        ASSERT_NE(SampleCamera(scene, 220.0f), nullptr);
        ASSERT_NE(SampleCubeHierarchy(scene, 0.0f, 1), nullptr);
        break;
    case Content::Billboard:
        ASSERT_NE(SampleCamera(scene, 120.0f), nullptr);
        ASSERT_NE(SampleBillboard(scene, 0.0f, 0.0f), nullptr);
        break;
    case Content::Overlap: {  // a billboard in front of the cube's corner: nearer faces must win
        ASSERT_NE(SampleCamera(scene, 180.0f), nullptr);
        ASSERT_NE(SampleCubeHierarchy(scene, 0.0f, 0), nullptr);
        Mesh *billboard = SampleBillboard(scene, 25.0f, 15.0f);
        ASSERT_NE(billboard, nullptr);
        // Repeats x and y and moves only z: -60 brings the billboard towards the camera, which
        // looks from the negative z side.
        SetMeshModelPosition(billboard, 25.0f, 15.0f, -60.0f);
        break;
    }
    case Content::SkinnedStrip:
        ASSERT_NE(SampleCamera(scene, 200.0f), nullptr);
        ASSERT_NE(SampleSkinnedStrip(scene, -60.0f, -20.0f, 50.0f, nullptr), nullptr);
        break;
    }
    // The comparison covers the whole frame, background included, so pixels no mesh reaches need a
    // known colour first.
    SampleClear(viewport);
    DrawScene(scene);
    // An empty string means a match; otherwise the returned text shows up in the failure message.
    EXPECT_EQ(CompareWithGolden(c.name, target.pixels, kGoldenSceneWidth, kGoldenSceneHeight), "");
}

// The name serves both as fixture name and as gtest's test suffix, so it must be unique and made
// of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Frames, DrawSceneGolden,
                         ::testing::Values(GoldenCase{"cube_sorted", Content::Cube, 0},
                                           GoldenCase{"cube_buffered", Content::Cube, 1},
                                           GoldenCase{"hierarchy_sorted", Content::Hierarchy, 0},
                                           GoldenCase{"hierarchy_buffered", Content::Hierarchy, 1},
                                           GoldenCase{"billboard_sorted", Content::Billboard, 0},
                                           GoldenCase{"billboard_buffered", Content::Billboard, 1},
                                           GoldenCase{"skinned_strip_sorted", Content::SkinnedStrip, 0},
                                           GoldenCase{"skinned_strip_buffered", Content::SkinnedStrip, 1},
                                           GoldenCase{"overlap_sorted", Content::Overlap, 0},
                                           GoldenCase{"overlap_buffered", Content::Overlap, 1}),
                         [](const ::testing::TestParamInfo<GoldenCase> &info) { return std::string(info.param.name); });

}  // namespace
