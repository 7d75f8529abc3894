// The real exporter window over the real preview: a fixture scene of a box moving across a floor under an omni
// light plays for two seconds, one frame every 50 ms. scripts/play_exporter_window.sh runs this with the frames
// saved as PNG files (KIRO_FRAME_FOLDER).
#include <gtest/gtest.h>

#include <genlight.h>
#include <stdmat.h>
#include <triobj.h>
#include <wingdi.h>

#include "exporter_dialog_fixture.h"
#include "scene_shapes.h"
#include "ui/exporter_dialog_readouts.h"

namespace dialog_test {
namespace {

using namespace kiro::testing;

class PlayTest : public ExporterDialogTest {
protected:
    void SetUp() override {
        ExporterDialogTest::SetUp();
        theExporterDialogServices = DefaultExporterDialogServices();  // the real preview
    }
};

TEST_F(PlayTest, AFixtureScenePlaysForTwoSecondsInTheRealWindow) {
    StdMat *red = scene().AddStandardMaterial("Red");
    red->SetDiffuse(Color(0.85f, 0.25f, 0.1f), 0);
    auto box = scene().AddMesh("Box", 8, 12).WithMaterial(red);
    scene_shapes::MakeBox(box, 40.0f, 40.0f, 40.0f);
    // The box moves from left to right over two seconds.
    scene_shapes::MoveLinearly(box, {{0, -120, 0, 0}, {4800, 0, 0, 60}, {9600, 120, 0, 0}});
    scene().Host().SetAnimRange(Interval(0, 9600));
    auto floor = scene().AddMesh("Floor", 8, 12).World(TransMatrix(Point3(0.0f, 0.0f, -60.0f)));
    scene_shapes::MakeBox(floor, 200.0f, 120.0f, 10.0f);
    auto camera = scene().AddCamera("Camera", true).World(TransMatrix(Point3(60.0f, -520.0f, 260.0f)));
    camera.TargetNode()->SetNodeTM(0, TransMatrix(Point3(0.0f, 0.0f, 0.0f)));
    auto omni = scene().AddLight("Omni").World(TransMatrix(Point3(-300.0f, -400.0f, 300.0f)));
    static_cast<GenLight *>(omni.Node()->GetObjectRef())->SetRGBColor(0, Point3(1.0f, 1.0f, 1.0f));
    scene().Host().SetBackGround(0, Point3(0.19f, 0.22f, 0.28f));

    rollup = OpenUtility();  // its logo is a bitmap of its own
    const size_t gdiBefore = LiveGdiObjectCount();
    SurfaceImage first, last;
    uint64_t frames = 0;
    Run([&](ModalDialog &dialog) {
        HWND window = dialog.Window();
        ASSERT_EQ(theExportContext->ready, 1);
        EXPECT_EQ(dialog.ItemText(IDC_TO), "60");
        ClickButton(dialog.Item(IDC_PLAY));
        const uint64_t start = WindowFrameCount();
        dialog.AdvanceTime(50);
        first = WindowSurface(window);
        dialog.AdvanceTime(1950);
        last = WindowSurface(window);
        frames = WindowFrameCount() - start;
        PaintWindowTree(window);  // the buttons and the slider over the last frame
        EXPECT_EQ(dialog.ItemText(IDC_FRAME), std::to_string(FrameAtTime(theExporterDialog.currentTime)));
    });
    EXPECT_EQ(frames, 40u) << "one frame every 50 ms";
    ASSERT_EQ(first.width, last.width);
    int changed = 0;
    for (int y = 38; y < 38 + 384; ++y)
        for (int x = 263; x < 263 + 512; ++x) changed += first.At(x, y) != last.At(x, y) ? 1 : 0;
    EXPECT_GT(changed, 500) << "the box moved across the preview area";
    EXPECT_EQ(LiveGdiObjectCount(), gdiBefore)
        << "no device context or bitmap outlives the window: " << LiveDeviceContextCount() << " contexts, "
        << LiveBitmapCount() << " bitmaps";
    EXPECT_NO_DESKTOP_ERRORS();
}

}  // namespace
}  // namespace dialog_test
