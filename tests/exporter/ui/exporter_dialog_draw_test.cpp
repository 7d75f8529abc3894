// What the exporter window draws: the playback buttons lit by the flags or while pressed (through masks in the
// host-3 build), the time slider's channel and thumb, and the masks themselves.
#include <gtest/gtest.h>

#include <algorithm>

#include "exporter_dialog_fixture.h"
#include "host_variant.h"
#include "ui/exporter_dialog_parts.h"

namespace dialog_test {
namespace {

using namespace kiro::testing;

// The Win32 raster operations for a plain copy, an AND and an OR with what is already on the
// surface.
constexpr uint32_t kSrcCopy = 0x00CC0020, kSrcAnd = 0x008800C6, kSrcPaint = 0x00EE0086;

class DrawingTest : public ExporterDialogTest {
protected:
    void SetUp() override {
        ExporterDialogTest::SetUp();
        scene().AddMesh("Box01");
    }
    // The bitmaps drawn into the playback buttons by one repaint, in button order, without the masks.
    std::vector<HBITMAP> ButtonBitmaps(HWND window) {
        // Cleared first so that only this repaint counts. The full list, masks included, stays in
        // fake.drawings for the caller to inspect.
        fake.drawings.clear();
        PaintWindowTree(window);
        std::vector<HBITMAP> drawn;
        // The 24 by 24 size singles out the buttons from the slider's parts. Dropping the AND pass
        // leaves one bitmap per button in either build.
        for (const auto &drawing : fake.drawings)
            if (drawing.rop != kSrcAnd && drawing.rect.right == 24 && drawing.rect.bottom == 24)
                drawn.push_back(drawing.bitmap);
        return drawn;
    }
    // The first index is the button from left to right: 0 seek to start, 1 Play, 2 Pause, 3 Stop,
    // 4 seek to end. The second is 0 for the normal picture and 1 for the lit one.
    static HBITMAP Normal(int i) { return theExporterDialog.playback[i][0]; }
    static HBITMAP Lit(int i) { return theExporterDialog.playback[i][1]; }
};

TEST_F(DrawingTest, PlayAndPauseStayLitByTheirFlagsAndTheOthersWhilePressed) {
    Run([&](ModalDialog &dialog) {
        HWND window = dialog.Window();
        EXPECT_EQ(ButtonBitmaps(window), (std::vector<HBITMAP>{Normal(0), Normal(1), Normal(2), Normal(3), Normal(4)}));
        ClickButton(dialog.Item(IDC_PLAY));
        EXPECT_EQ(ButtonBitmaps(window), (std::vector<HBITMAP>{Normal(0), Lit(1), Normal(2), Normal(3), Normal(4)}));
        ClickButton(dialog.Item(IDC_PAUSE));
        EXPECT_EQ(ButtonBitmaps(window), (std::vector<HBITMAP>{Normal(0), Normal(1), Lit(2), Normal(3), Normal(4)}));

        // Pressing Stop lights it while held; its release stops playback and unlights Pause.
        fake.drawings.clear();
        MouseDown(dialog.Item(IDC_STOP), 0, {4, 4});
        ASSERT_FALSE(fake.drawings.empty());
        // The last drawing is the one to check, since the host-3 build draws the mask before the
        // bitmap.
        EXPECT_EQ(fake.drawings.back().bitmap, Lit(3));
        MouseUp(dialog.Item(IDC_STOP), 0, {4, 4});
        // The command goes out on the release, not on the press.
        EXPECT_EQ(fake.calls.back(), "play 0");
        EXPECT_EQ(ButtonBitmaps(window), (std::vector<HBITMAP>{Normal(0), Normal(1), Normal(2), Normal(3), Normal(4)}));
        // Goes over the drawings left by the repaint just above, this time with the masks that
        // ButtonBitmaps leaves out.
        for (const auto &drawing : fake.drawings) {
            if (drawing.rect.right != 24 || drawing.rect.bottom != 24) continue;  // the slider's parts
            if (host_variant::Host3Variant) {
                EXPECT_TRUE(drawing.rop == kSrcAnd || drawing.rop == kSrcPaint);
            } else {
                EXPECT_EQ(drawing.rop, kSrcCopy);
            }
        }
    });
    EXPECT_NO_DESKTOP_ERRORS();
}

TEST_F(DrawingTest, HostThreeCombinesEachButtonsMaskBeforeItsBitmap) {
    Run([&](ModalDialog &dialog) {
        fake.drawings.clear();
        PaintWindow(dialog.Item(IDC_SEEK_END));
        if (!host_variant::Host3Variant) {
            EXPECT_EQ(fake.masksMade, 0) << "only the host-3 build makes masks";
            ASSERT_EQ(fake.drawings.size(), 1u);
            EXPECT_EQ(fake.drawings[0].rop, kSrcCopy);
            return;
        }
        // One mask per button, not per bitmap: the normal and the lit picture share it.
        EXPECT_EQ(fake.masksMade, kPlaybackButtonCount);
        ASSERT_EQ(fake.drawings.size(), 2u);
        // The mask has to come first. It is 1 around the glyph and 0 inside it, so the AND keeps
        // the backdrop and blackens the glyph's place, and the OR then adds the colours there. In
        // the reverse order the AND would wipe the glyph out.
        EXPECT_EQ(fake.drawings[0].bitmap, theExporterDialog.masks[4]);
        EXPECT_EQ(fake.drawings[0].rop, kSrcAnd);
        EXPECT_EQ(fake.drawings[1].bitmap, Normal(4));
        EXPECT_EQ(fake.drawings[1].rop, kSrcPaint);
    });
    EXPECT_NO_DESKTOP_ERRORS();
}

TEST(ButtonMaskTest, TheTopLeftColourBecomesTheMaskAndTurnsBlackInBothBitmaps) {
    // A 4-pixel strip stands for a button: key grey at 0 and 2, glyph colours elsewhere.
    uint32_t normal[] = {0xC0C0C0, 0x000000, 0xC0C0C0, 0x101010};
    // Pixels 0 and 2 differ from the key grey and from each other, so they turn black only if the
    // mask is taken from the normal bitmap and not worked out again from this one.
    uint32_t lit[] = {0x123456, 0xFFFF00, 0xABCDEF, 0xFFFF00};
    // Filled with 9, so a byte the function failed to write would show.
    uint8_t mask[4] = {9, 9, 9, 9};
    MakeButtonMask(normal, lit, mask, 4);
    EXPECT_EQ(std::vector<uint8_t>(mask, mask + 4), (std::vector<uint8_t>{1, 0, 1, 0}));
    EXPECT_EQ(std::vector<uint32_t>(normal, normal + 4), (std::vector<uint32_t>{0, 0x000000, 0, 0x101010}));
    EXPECT_EQ(std::vector<uint32_t>(lit, lit + 4), (std::vector<uint32_t>{0, 0xFFFF00, 0, 0xFFFF00}))
        << "the lit bitmap takes the normal one's mask";
}

TEST_F(DrawingTest, TheSliderDrawsItsOwnChannelAndThumbAndLeavesTheTicks) {
    fake.markers = {{480, 1.0f}};
    Run([&](ModalDialog &dialog) {
        HWND slider = dialog.Item(IDC_TIME_SLIDER);
        fake.drawings.clear();
        PaintWindow(slider);
        // The slider paints in three steps: ticks, channel, thumb. The first is left to the
        // control and the other two draw one bitmap each, hence two drawings below.
        const auto paint = LastPaint(slider);
        ASSERT_EQ(paint.size(), 3u);
        EXPECT_TRUE(paint[0].drawnByDefault) << "tick marks";
        EXPECT_FALSE(paint[1].drawnByDefault) << "channel";
        EXPECT_FALSE(paint[2].drawnByDefault) << "thumb";
        ASSERT_EQ(fake.drawings.size(), 2u);
        RECT channel{}, thumb{};
        // The expected places are asked of the control itself, so the test does not depend on the
        // slider's size.
        SendMessageA(slider, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
        SendMessageA(slider, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
        EXPECT_EQ(fake.drawings[0].bitmap, theExporterDialog.sliderChannel);
        EXPECT_EQ(fake.drawings[0].rect.left, channel.left);
        EXPECT_EQ(fake.drawings[0].rect.right, channel.right);
        EXPECT_EQ(fake.drawings[1].bitmap, theExporterDialog.sliderThumb);
        EXPECT_EQ(fake.drawings[1].rect.left, thumb.left);
        EXPECT_EQ(fake.drawings[1].rop, kSrcCopy);
    });
    EXPECT_NO_DESKTOP_ERRORS();
}

TEST_F(DrawingTest, EveryBitmapTheWindowLoadsGoesWithIt) {
    // Opened before the first count, so that bitmaps belonging to the utility panel are in both
    // counts. Run finds the rollup already open and uses it.
    rollup = OpenUtility();
    const size_t before = LiveBitmapCount();
    size_t during = 0;
    // Counted while the window is up. The script leaves it open, and Run closes it before the last
    // count.
    Run([&](ModalDialog &) { during = LiveBitmapCount(); });
    // Ten playback bitmaps, four slider and placeholder bitmaps, the small icon.
    EXPECT_EQ(during - before, 15u);
    EXPECT_EQ(LiveBitmapCount(), before);
    EXPECT_NO_DESKTOP_ERRORS();
}

// Through the real drawing calls: the button's surface shows its bitmap; in host 3 the key colour's pixels
// keep what lay under the button.
TEST_F(DrawingTest, DrawnButtonsShowTheirGlyphAndInHostThreeTheBackdropAroundIt) {
    const ExporterDialogServices real = DefaultExporterDialogServices();
    theExporterDialogServices.drawBitmap = real.drawBitmap;
    theExporterDialogServices.readBitmap = real.readBitmap;
    theExporterDialogServices.writeBitmap = real.writeBitmap;
    theExporterDialogServices.createMask = real.createMask;
    // Three colours that differ from one another and from the black of the unlit glyph, so each
    // pixel can be put down to one source.
    constexpr uint32_t kBackdrop = 0x00123456, kKeyGrey = 0x00C0C0C0, kYellow = 0x00FFFF00;
    Run([&](ModalDialog &dialog) {
        ClickButton(dialog.Item(IDC_PLAY));  // lit
        for (int id : {IDC_SEEK_START, IDC_PLAY}) {
            SCOPED_TRACE(id);
            HWND button = dialog.Item(id);
            FillWindowSurface(button, kBackdrop);
            PaintWindow(button);
            const SurfaceImage image = WindowSurface(button);
            ASSERT_EQ(image.width, 24);
            const uint32_t glyph = id == IDC_PLAY ? kYellow : 0u;
            const uint32_t around = host_variant::Host3Variant ? kBackdrop : kKeyGrey;
            int glyphPixels = 0, aroundPixels = 0;
            for (uint32_t pixel : image.pixels) {
                glyphPixels += pixel == glyph;
                aroundPixels += pixel == around;
            }
            // Guards against a blank button, which would satisfy the sum below with no glyph at
            // all.
            EXPECT_GT(glyphPixels, 40);
            EXPECT_EQ(glyphPixels + aroundPixels, 24 * 24) << "nothing but the glyph and what lies around it";
            // The corner has the key colour, the one from which the mask is made, so it must show
            // what lies around the glyph.
            EXPECT_EQ(image.At(0, 0), around);
        }
    });
    EXPECT_NO_DESKTOP_ERRORS();
}

}  // namespace
}  // namespace dialog_test
