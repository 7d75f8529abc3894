// A fixture scene animated in the preview, frame by frame on the virtual clock, compared pixel-exact with
// golden PNG frames (KIRO_UPDATE_GOLDEN=1 rewrites them; a mismatch writes <name>.actual.png beside them).
#include <array>

#include <control.h>
#include <genlight.h>
#include <stdmat.h>
#include <triobj.h>

#include "common/golden.h"
#include "common/png_io.h"
#include "preview_fixture.h"
#include "scene_shapes.h"

namespace host_scene_helpers {
// Puts a camera's or light's target node at p.
inline void PlaceTarget(INode *node, const Point3 &p) { node->GetTarget()->SetNodeTM(0, TransMatrix(p)); }
}  // namespace host_scene_helpers

namespace preview_test {
namespace {

float VirtualSeconds() { return static_cast<float>(kiro::testing::Now()) / 1000.0f; }

class PreviewAnimationTest : public PreviewTest {
protected:
    void SetUp() override {
        PreviewTest::SetUp();
        TimerSetCustom(VirtualSeconds);
        TimerInit();
    }
    void TearDown() override {
        PreviewTest::TearDown();
        TimerSetCustom(nullptr);
    }

    // Empty when the preview area matches golden/<name>.png.
    std::string CompareFrame(const std::string &name) {
        const kiro::testing::SurfaceImage area = PreviewArea();
        const std::string base = std::string(KIRO_PREVIEW_GOLDEN_DIR) + "/" + name;
        if (UpdatingGoldenFiles()) {
            WritePngPixels(base + ".png", area.pixels.data(), area.width, area.height);
            return std::string();
        }
        std::vector<uint32_t> expected;
        int width = 0, height = 0;
        if (!ReadPngPixels(base + ".png", &expected, &width, &height)) {
            WritePngPixels(base + ".actual.png", area.pixels.data(), area.width, area.height);
            return "no golden frame " + base + ".png; the frame is in " + name + ".actual.png";
        }
        if (width != area.width || height != area.height) return base + ".png has another size";
        int differing = 0;
        for (size_t i = 0; i < expected.size(); ++i) differing += expected[i] != area.pixels[i] ? 1 : 0;
        if (differing == 0) return std::string();
        WritePngPixels(base + ".actual.png", area.pixels.data(), area.width, area.height);
        return std::to_string(differing) + " pixels differ; the frame is in " + name + ".actual.png";
    }
};

TEST_F(PreviewAnimationTest, AMovingBoxUnderAnOmniLightPlaysFrameByFrame) {
    StdMat *red = host.AddStandardMaterial("Red");
    red->SetDiffuse(Color(0.85f, 0.25f, 0.1f), 0);
    red->SetAmbient(Color(0.3f, 0.1f, 0.05f), 0);
    auto box = host.AddMesh("Box", 8, 12).WithMaterial(red);
    scene_shapes::MakeBox(box, 40.0f, 40.0f, 40.0f);
    // One second (30 frames of 160 ticks): from the left to the right, rising on the way.
    scene_shapes::MoveLinearly(box, {{0, -120, 0, 0}, {2400, 0, 0, 60}, {4800, 120, 0, 0}});
    host.Host().SetAnimRange(Interval(0, 4800));
    // A floor to move over, a camera looking down on both, and a light before them.
    auto floor = host.AddMesh("Floor", 8, 12).World(TransMatrix(Point3(0.0f, 0.0f, -60.0f)));
    scene_shapes::MakeBox(floor, 1.0f, 1.0f, 1.0f);
    Mesh &slab = static_cast<TriObject *>(floor.Node()->GetObjectRef())->mesh;
    for (int i = 0; i < 8; ++i)
        slab.verts[i] = Point3(slab.verts[i].x * 200.0f, slab.verts[i].y * 120.0f, slab.verts[i].z * 10.0f);
    auto camera = host.AddCamera("Camera", true).World(TransMatrix(Point3(60.0f, -520.0f, 260.0f)));
    host_scene_helpers::PlaceTarget(camera, Point3(0.0f, 0.0f, 0.0f));
    auto omni = host.AddLight("Omni").World(TransMatrix(Point3(-300.0f, -400.0f, 300.0f)));
    auto *light = static_cast<GenLight *>(omni.Node()->GetObjectRef());
    light->SetRGBColor(0, Point3(1.0f, 1.0f, 1.0f));
    light->SetIntensity(0, 1.0f);
    host.Host().SetBackGround(0, Point3(0.19f, 0.22f, 0.28f));
    utility.RecordHostScene();
    thePreviewSceneBuilder = sceneExport;
    utility.context.preferences = kDefaultPreferences & ~(PREF_SHOW_LIGHTS | PREF_SHOW_CAMERAS);

    ASSERT_EQ(Open(), 1);
    ControlPlayback(PLAYBACK_PLAY, 0);
    for (int frame = 0; frame < 5; ++frame) {
        RenderPreviewFrame(0, 0, 0);
        const std::string name = "moving_box_" + std::to_string(frame);
        EXPECT_EQ(CompareFrame(name), "") << name;
        kiro::testing::AdvanceTime(250);
    }
}

}  // namespace
}  // namespace preview_test
