// The Render Preview window's frame: the band of the host's render aspect shows the scene and the rows above and
// below it show the clear colour, with and without antialiasing.
#include <maxapi.h>

#include "exporter/preview/preview_fixture.h"
#include "ui/exporter_dialog.h"
#include "ui/preview_windows.h"

namespace {

using kiro::testing::WindowSurface;

// PreviewTest supplies the host, the scene and Open, and the bool parameter says whether
// antialiasing is on. The dialog state is global, so it is reset before and after a test.
class RenderPreviewMarginsTest : public preview_test::PreviewTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        PreviewTest::SetUp();
        theExporterDialog = ExporterDialogState{};
        // The builder is stored for later and captures nothing, so it works on theExportContext as
        // it stands when called.
        preview_test::SceneBuild() = [] {
            AssignMeshToScene(theExportContext->mainScene, Square(5000.0f, 0.0f, 0xC02010), 0);
            SetSceneBox({-100, -100, -100}, {100, 100, 100});
            theExportContext->mainViewport->clearColor = kClear;
        };
    }
    void TearDown() override {
        // The window is closed before the base fixture ends, also after a failed ASSERT.
        CloseRenderPreview();
        theExporterDialog = ExporterDialogState{};
        PreviewTest::TearDown();
    }
    static HWND FindWindowNamed(const char *title) {
        for (const kiro::testing::WindowInfo &info : kiro::testing::Windows())
            if (info.text == title) return info.window;
        return nullptr;
    }
    static constexpr uint32_t kClear = 0x203040;
};

TEST_P(RenderPreviewMarginsTest, TheMarginsHaveTheClearColourAndTheBandTheScene) {
    const bool antialiased = GetParam();
    ExportContext &c = utility.context;
    if (antialiased) c.preferences |= PREF_ANTIALIASING;
    else c.preferences &= ~PREF_ANTIALIASING;
    ASSERT_EQ(Open(), 1);
    // 640 by 640 at the aspect 4:3: a band of 480 rows between margins of 80.
    host.Host().SetRendOutput(640, 640, 1.3333334f);
    // The aspect is not an argument here; it comes from the host's render output, which must
    // already be set.
    OpenRenderPreview(640, 640);
    theExporterDialog.renderPreviewOpen = 1;
    HWND window = FindWindowNamed("Render Preview");
    ASSERT_NE(window, nullptr);
    kiro::testing::FillWindowSurface(window, kBackdrop);
    RenderPreviewFrame(0, 0, 0);
    RenderPreviewFrame(0, 0, 0);
    const kiro::testing::SurfaceImage surface = WindowSurface(window);
    // The image's 480 rows x 4/3 = 640, so the window keeps the height that the rows below assume.
    ASSERT_EQ(surface.height, 640);
    for (int y : {0, 40, 79, 560, 600, 639})
        for (int x : {0, 320, 639}) EXPECT_EQ(surface.At(x, y), kClear) << "margin pixel " << x << ", " << y;
    // Rows 80 and 559 are the band's first and last. They need only differ from the clear colour;
    // no exact shade is expected.
    for (int y : {80, 320, 559}) EXPECT_NE(surface.At(320, y), kClear) << "band row " << y;
}

INSTANTIATE_TEST_SUITE_P(Antialiasing, RenderPreviewMarginsTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool> &info) { return info.param ? "On" : "Off"; });

}  // namespace
