// The Render Preview and Texture Preview windows: their sizes from the host's render output, their styles, the
// frames moving to the Render Preview window and back, the mouse camera in it, and textures shown unsheared.
#include <maxapi.h>

#include <vector>

#include "exporter/preview/preview_fixture.h"
#include "ui/exporter_dialog.h"
#include "ui/mouse_drag.h"
#include "ui/preview_windows.h"

namespace preview_windows_test {
namespace {

using kiro::testing::WindowSurface;
using preview_test::SceneBuild;

// The windows and theExporterDialog are globals that outlive a test, so the fixture resets the
// state at both ends and closes both windows itself. A test may therefore stop at a failed ASSERT
// with a window still open.
class PreviewWindowsTest : public preview_test::PreviewTest {
protected:
    void SetUp() override {
        PreviewTest::SetUp();
        theExporterDialog = ExporterDialogState{};
        // The builder is only stored here. It captures nothing, so it reaches the context through
        // theExportContext when it is called; kClear can be named in it because it is a static
        // constant.
        preview_test::SceneBuild() = [] {
            // The square's 0xC02010 differs from kClear 0x203040, which lets a pixel check tell
            // the mesh from the background.
            AssignMeshToScene(theExportContext->mainScene, Square(5000.0f, 0.0f, 0xC02010), 0);
            SetSceneBox({-100, -100, -100}, {100, 100, 100});
            theExportContext->mainViewport->clearColor = kClear;
        };
    }
    void TearDown() override {
        // The windows go before PreviewTest::TearDown, while the fixture they were opened under is
        // still in place.
        CloseRenderPreview();
        CloseTexturePreview();
        theExporterDialog = ExporterDialogState{};
        PreviewTest::TearDown();
    }
    // The toolbar's opening: the window, then the exporter window's flag.
    HWND OpenRender(int width, int height, float aspect) {
        // OpenRenderPreview takes no aspect, so the host's render output must be set first: it is
        // the only way the aspect gets from here to the window.
        host.Host().SetRendOutput(width, height, aspect);
        OpenRenderPreview(width, height);
        theExporterDialog.renderPreviewOpen = 1;
        return FindWindowNamed("Render Preview");
    }
    static HWND FindWindowNamed(const char *title) {
        // The title must match exactly. The null returned when there is no match is also how a
        // test sees that no window was opened.
        for (const kiro::testing::WindowInfo &info : kiro::testing::Windows())
            if (info.text == title) return info.window;
        return nullptr;
    }
    // A client rectangle starts at 0, 0, so its right and bottom are the width and height.
    static RECT Client(HWND window) {
        RECT rect{};
        GetClientRect(window, &rect);
        return rect;
    }
    static constexpr uint32_t kClear = 0x203040;
};

// The image's height is the width over the aspect. At 500 x 400 it is 500 / 1.25 = 400, equal to
// the window's height, so the client height stays 400. At 800 x 600 it is 800 / 1 = 800, which
// does not equal 600, so the client height becomes 800 x 4/3 = 1066.67, rounded to 1067.
TEST_F(PreviewWindowsTest, TheRenderPreviewClientAreaFollowsTheRenderSizeAndAspect) {
    ASSERT_EQ(Open(), 1);
    const struct {
        int width, height;
        float aspect;
        int clientHeight;
    } cases[] = {
        {500, 400, 1.25f, 400},       // the image fills the window exactly
        {640, 480, 1.3333334f, 640},  // a margin of about 7e-6: 4/3 of the image's height
        {800, 600, 1.0f, 1067},       // a taller image: round(800 x 4/3)
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width);
        // Each opening would reuse the first render target: every case starts with none.
        ReleasePreview();
        Close();
        ASSERT_EQ(Open(), 1);
        HWND window = OpenRender(c.width, c.height, c.aspect);
        ASSERT_NE(window, nullptr);
        const RECT client = Client(window);
        EXPECT_EQ(client.right, c.width);
        EXPECT_EQ(client.bottom, c.clientHeight);
        // The whole style words are compared, so an extra bit fails as much as a missing one.
        // GetWindowLongA returns a signed value and the style's top bit is set, hence the cast.
        EXPECT_EQ(static_cast<uint32_t>(GetWindowLongA(window, GWL_STYLE)), 0x90C80000u);
        EXPECT_EQ(static_cast<uint32_t>(GetWindowLongA(window, GWL_EXSTYLE)), 0x40008u);
        EXPECT_EQ(GetParent(window), nullptr);
        char cls[32] = {};
        GetClassNameA(window, cls, sizeof cls);
        EXPECT_STREQ(cls, "RenderPreview");
        // OpenRender set the flag by hand, but closing has to clear it without the test's help.
        CloseRenderPreview();
        EXPECT_FALSE(IsWindow(window));
        EXPECT_EQ(theExporterDialog.renderPreviewOpen, 0);
    }
}

TEST_F(PreviewWindowsTest, FramesGoToTheRenderPreviewWhileItIsOpenAndBackAfterItsCloseBox) {
    ASSERT_EQ(Open(), 1);
    ExportContext &c = utility.context;
    HWND window = OpenRender(320, 240, 1.3333334f);
    ASSERT_NE(window, nullptr);
    // A known colour is laid down first, so a pixel that no longer has it proves that a frame was
    // drawn.
    kiro::testing::FillWindowSurface(window, kBackdrop);
    EXPECT_EQ(c.currentFrameBuffer, c.renderFrameBuffer);
    EXPECT_EQ(c.currentViewport, c.renderViewport);
    EXPECT_EQ(c.renderFrameBuffer->window, window);
    RenderPreviewFrame(0, 0, 0);
    RenderPreviewFrame(0, 0, 0);
    EXPECT_NE(WindowSurface(window).At(160, 160), kBackdrop);
    EXPECT_EQ(PreviewArea().At(256, 192), kBackdrop) << "the exporter window gets no frame meanwhile";
    // The close box goes through the window's own procedure instead of a direct CloseRenderPreview
    // call, and must still clear the flag and give the frame buffer and viewport back to the
    // exporter window.
    SendMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(theExporterDialog.renderPreviewOpen, 0);
    EXPECT_EQ(c.currentFrameBuffer, c.defaultFrameBuffer);
    EXPECT_EQ(c.currentViewport, c.mainViewport);
    RenderPreviewFrame(0, 0, 0);
    RenderPreviewFrame(0, 0, 0);
    EXPECT_NE(PreviewArea().At(256, 192), kBackdrop);
    // A second opening reuses the first render target, whatever the render size has become.
    PreviewFrameBuffer *first = c.renderFrameBuffer;
    // The first target was made for 320 x 240 and this opening asks for 500 x 400 at another
    // aspect. The pointer stays the same and only the target's window changes.
    HWND again = OpenRender(500, 400, 1.25f);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(c.renderFrameBuffer, first);
    EXPECT_EQ(c.renderFrameBuffer->window, again);
    EXPECT_TRUE(kiro::testing::DesktopErrors().empty());
}

TEST_F(PreviewWindowsTest, TheMouseMovesThePreviewCameraInTheRenderPreviewOnlyWhenTheMouseCameraIsOn) {
    ASSERT_EQ(Open(), 1);
    ExportContext &c = utility.context;
    HWND window = OpenRender(320, 240, 1.3333334f);
    ASSERT_NE(window, nullptr);
    // Drag state left by an earlier test would otherwise count in the first press.
    theMouseDrag = MouseDragState{};
    for (int on = 0; on < 2; ++on) {
        SCOPED_TRACE(on);
        c.mouseCamera = on;
        const float before = c.mainOrbit.distance;
        // The pointer goes straight down from y 100 to y 125, and with the mouse camera on those
        // 25 pixels add 25 to the distance. The wheel step in between must add nothing, since the
        // expected sum has no room for it.
        kiro::testing::MouseDown(window, 1, {100, 100});
        kiro::testing::MouseMove(window, {100, 125});
        kiro::testing::MouseWheel(window, 120, {100, 125});
        kiro::testing::MouseUp(window, 1, {100, 125});
        EXPECT_EQ(c.mainOrbit.distance, before + (on ? 25.0f : 0.0f));
        // The release is tracked in both passes, so a button is not left held when the mouse
        // camera is off.
        EXPECT_EQ(theMouseDrag.buttons, 0u);
    }
}

// The band of the host's render aspect shows the scene and the rows above and below it the clear colour, with
// and without antialiasing.
class RenderPreviewMarginsTest : public PreviewWindowsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(RenderPreviewMarginsTest, TheMarginsHaveTheClearColourAndTheBandTheScene) {
    ExportContext &c = utility.context;
    // The bit is set or cleared explicitly, whatever the default is, and before Open, so that the
    // preview is opened under the tested setting.
    if (GetParam()) c.preferences |= PREF_ANTIALIASING;
    else c.preferences &= ~PREF_ANTIALIASING;
    ASSERT_EQ(Open(), 1);
    // 640 by 640 at the aspect 4:3: a band of 480 rows between margins of 80.
    HWND window = OpenRender(640, 640, 1.3333334f);
    ASSERT_NE(window, nullptr);
    kiro::testing::FillWindowSurface(window, kBackdrop);
    RenderPreviewFrame(0, 0, 0);
    RenderPreviewFrame(0, 0, 0);
    const kiro::testing::SurfaceImage surface = WindowSurface(window);
    // The image is 640 / (4/3) = 480 rows high, and 480 x 4/3 gives 640 again, so the window keeps
    // its height. The row numbers below hold only for that height.
    ASSERT_EQ(surface.height, 640);
    // Rows 79 and 560 are the margin rows that touch the band, which runs from 80 to 80 + 480 - 1
    // = 559. An error of one row at either edge fails here or in the next loop.
    for (int y : {0, 40, 79, 560, 600, 639})
        for (int x : {0, 320, 639}) EXPECT_EQ(surface.At(x, y), kClear) << "margin pixel " << x << ", " << y;
    for (int y : {80, 320, 559}) EXPECT_NE(surface.At(320, y), kClear) << "band row " << y;
}

// Bool() runs the test with false and true, and the generator ends the two test names in Off and
// On.
INSTANTIATE_TEST_SUITE_P(Antialiasing, RenderPreviewMarginsTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool> &info) { return info.param ? "On" : "Off"; });

TEST_F(PreviewWindowsTest, TheTexturePreviewShowsOneImageAtItsSizeAndReplacesItsWindowForTheNext) {
    // Odd widths: the rows are passed as they are, without padding.
    std::vector<uint32_t> first, second;
    // The pixels are all different, so a row shifted by padding would show. The largest, 15 x
    // 0x010203 = 0x0F1E2D, carries nothing into a neighbouring byte and leaves the top byte 0.
    for (uint32_t i = 0; i < 5 * 3; ++i) first.push_back(0x010203u * (i + 1));
    for (uint32_t i = 0; i < 7 * 2; ++i) second.push_back(0x0A0B0Cu * (i + 1));
    // The copy shows up a preview that reorders or converts the caller's pixels in place.
    const std::vector<uint32_t> kept = first;
    // A null image opens no window and is not an error.
    OpenTexturePreview(nullptr, 5, 3);
    EXPECT_EQ(FindWindowNamed("Texture Preview"), nullptr);
    OpenTexturePreview(first.data(), 5, 3);
    HWND one = FindWindowNamed("Texture Preview");
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(utility.context.texturePreviewOpen, 1);
    EXPECT_EQ(Client(one).right, 5);
    EXPECT_EQ(Client(one).bottom, 3);
    EXPECT_EQ(WindowSurface(one).pixels, first);
    // There is no close in between: the opening itself has to destroy the first window.
    OpenTexturePreview(second.data(), 7, 2);
    EXPECT_FALSE(IsWindow(one));
    HWND two = FindWindowNamed("Texture Preview");
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(WindowSurface(two).pixels, second);
    EXPECT_EQ(first, kept) << "the first texture's image is the record's";
    // The surface is wiped so that WM_PAINT alone has to bring the image back.
    kiro::testing::FillWindowSurface(two, 0);
    SendMessageA(two, WM_PAINT, 0, 0);
    EXPECT_EQ(WindowSurface(two).pixels, second);
    SendMessageA(two, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(two));
    EXPECT_EQ(utility.context.texturePreviewOpen, 0);
}

}  // namespace
}  // namespace preview_windows_test
