// The exporter window's read-outs and playback: frame numbers, the loop range, the synchro markers, scrubbing a
// paused animation, the playback buttons and the pause the Materials tab holds.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "exporter_dialog_fixture.h"
#include "ui/exporter_dialog_readouts.h"

namespace dialog_test {
namespace {

using namespace kiro::testing;

// At 4800 ticks a second, 160 ticks make 30 frames a second, the factor behind the frame numbers
// here.
TEST(ReadoutArithmetic, FramesAndRangesCountFramesOf160Ticks) {
    struct FrameCase {
        float seconds;
        uint32_t frame;
    } frames[] = {{0.0f, 0}, {1.5f, 45}, {1.0f / 3.0f, 10}, {0.7f, 21}, {21.5f / 30.0f, 22}, {20.5f / 30.0f, 20}};
    // The float 0.7f lies just under 0.7 and comes to about 20.9999996 frames, so the result has
    // to be rounded; cutting off the fraction could give 20.
    for (const FrameCase &c : frames) EXPECT_EQ(FrameAtTime(c.seconds), c.frame) << c.seconds;  // halves go to even
    EXPECT_NEAR(FrameStartTime(10), 1.0f / 3.0f, 1e-7f);
    // Frame 12345 starts at 411.5 s, where neighbouring floats are about 0.00003 s apart. That is
    // far less than half a frame, so the round trip must be exact.
    EXPECT_EQ(FrameAtTime(FrameStartTime(12345)), 12345u);

    struct RangeCase {
        int32_t hundredths;
        uint32_t lastFrame;
    } ranges[] = {{0, 0}, {200, 60}, {333, 100}, {65535, 19660}, {100000, 30000}};
    // 333 is 3.33 s or 99.9 frames, rounded to 100, and 65535 gives 19660.5, which goes to the
    // even 19660. The 100000 case shows that the range may exceed 16 bits.
    for (const RangeCase &c : ranges) EXPECT_EQ(LoopRangeLastFrame(c.hundredths), c.lastFrame) << c.hundredths;

    struct EndCase {
        float seconds;
        int32_t end;
    } ends[] = {{2.0f, 200},
                {0.125f, 12},  // 12.5 to even
                {-1.0f, 0},
                {std::numeric_limits<float>::quiet_NaN(), 0},
                {1e30f, INT32_MAX}};
    // The result is in hundredths of a second. Negative times and NaN give 0 and huge ones stop at
    // INT32_MAX, since C++ leaves the conversion of a float outside the integer's range undefined.
    for (const EndCase &c : ends) EXPECT_EQ(SliderRangeEnd(c.seconds), c.end) << c.seconds;
}

// Twelve markers, one every 0.1 s, with the values the cases read.
class SynchroTest : public ExporterDialogTest {
protected:
    void SetUp() override {
        ExporterDialogTest::SetUp();
        const float values[] = {1, 2, 45, 4, 250, 6, 7, 8, 9, 10, 11, 7.4f};
        // 480 ticks are 0.1 s, so i = 2 is marker 3 at 1440 ticks, 0.3 s, with the value 45. The
        // markers must be in place before Run, as the slider already has their tick marks when the
        // callback starts.
        for (int i = 0; i < 12; ++i) fake.markers.push_back({(i + 1) * 480, values[i]});
    }
};

TEST_F(SynchroTest, TheReadOutShowsTheLastMarkerReachedAndKeepsItsTextBeforeTheFirst) {
    scene().AddMesh("Box01");
    Run([&](ModalDialog &dialog) {
        HWND slider = dialog.Item(IDC_TIME_SLIDER);
        // The trackbar counts its two end ticks as well, hence the 2.
        EXPECT_EQ(SendMessageA(slider, TBM_GETNUMTICS, 0, 0), 12 + 2) << "one tick mark per marker";
        // TBM_GETTIC counts from 0 and leaves out the first end tick, so index 2 is the third
        // marker: 0.3 s, position 30.
        EXPECT_EQ(SendMessageA(slider, TBM_GETTIC, 2, 0), 30);
        // Only a paused animation takes its time from the slider; otherwise the next tick would
        // move the slider back.
        ClickButton(dialog.Item(IDC_PAUSE));
        struct Case {
            int position;
            const char *text;
        } cases[] = {
            {5, ""},                          // before every marker: the text stays (empty as the window opened)
            {31, "03/045"},                   // marker 3, 45 (position 30 is 30 x 0.01 s, a hair before its 0.3 s)
            {49, "04/004"},  {50, "05/250"},  // at the marker's own time
            {121, "12/007"},                  // 7.4 rounds to 7
            {200, "12/007"}, {0, "12/007"},   // back before the first: kept
        };
        // The cases share one window and depend on their order: the last one expects the text left
        // by the case before it. The 50 ms let a timer tick apply the new position.
        for (const Case &c : cases) {
            DragTrackbar(slider, c.position);
            dialog.AdvanceTime(50);
            EXPECT_EQ(dialog.ItemText(IDC_SYNCHRO), c.text) << c.position;
        }
    });
    EXPECT_NO_DESKTOP_ERRORS();
}

TEST_F(ExporterDialogTest, WithoutMarkersTheSynchroReadOutShowsDashesOnEveryTick) {
    scene().AddMesh("Box01");
    Run([&](ModalDialog &dialog) {
        ClickButton(dialog.Item(IDC_PLAY));
        for (int tick = 0; tick < 5; ++tick) {
            // Overwriting the text before each tick proves that the tick writes the dashes again,
            // not that they were left from an earlier one.
            SetDlgItemTextA(dialog.Window(), IDC_SYNCHRO, "x");
            dialog.AdvanceTime(50);
            EXPECT_EQ(dialog.ItemText(IDC_SYNCHRO), "--/---");
        }
    });
}

TEST_F(ExporterDialogTest, PausedPlaybackFollowsTheSliderWhilePlayingOrStoppedTakesItBack) {
    scene().AddMesh("Box01");
    Run([&](ModalDialog &dialog) {
        HWND slider = dialog.Item(IDC_TIME_SLIDER);
        ClickButton(dialog.Item(IDC_PLAY));
        dialog.AdvanceTime(500);
        const LRESULT playing = SendMessageA(slider, TBM_GETPOS, 0, 0);
        // Half a second of play is about position 50; the loose bound leaves room for when the
        // ticks fall.
        EXPECT_GT(playing, 30);
        DragTrackbar(slider, 190);
        dialog.AdvanceTime(50);
        EXPECT_LT(SendMessageA(slider, TBM_GETPOS, 0, 0), 100) << "a playing animation takes the slider back";

        ClickButton(dialog.Item(IDC_PAUSE));
        DragTrackbar(slider, 150);
        dialog.AdvanceTime(50);
        EXPECT_EQ(dialog.ItemText(IDC_FRAME), "45");
        EXPECT_FLOAT_EQ(KfGroupGetCurrentTime(Group()), 1.5f);
        dialog.AdvanceTime(500);
        EXPECT_EQ(SendMessageA(slider, TBM_GETPOS, 0, 0), 150) << "paused: the time stays";

        ClickButton(dialog.Item(IDC_STOP));
        DragTrackbar(slider, 120);
        dialog.AdvanceTime(50);
        EXPECT_EQ(SendMessageA(slider, TBM_GETPOS, 0, 0), SliderPositionAt(KfGroupGetCurrentTime(Group())));
        // Had the stopped animation followed the slider to 1.2 s, both sides of the check above
        // would be 120 and agree, so this one rules that out.
        EXPECT_NE(SendMessageA(slider, TBM_GETPOS, 0, 0), 120);
    });
    EXPECT_NO_DESKTOP_ERRORS();
}

// The range confines playback only when its box is checked and the first frame lies before the
// last; equal or reversed ends let it run on.
TEST_F(ExporterDialogTest, TheLoopRangeSendsPlaybackBackToItsFirstFrame) {
    scene().AddMesh("Box01");
    struct Case {
        const char *from;
        const char *to;
        bool checked;
        bool confined;
    } cases[] = {
        {"10", "20", true, true}, {"20", "20", true, false}, {"30", "20", true, false}, {"10", "20", false, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.from) + ".." + c.to + (c.checked ? " checked" : " unchecked"));
        Run([&](ModalDialog &dialog) {
            TypeText(dialog.Item(IDC_FROM), c.from);
            TypeText(dialog.Item(IDC_TO), c.to);
            // The box starts checked, so one click clears it.
            if (!c.checked) dialog.Click(IDC_LOOP_RANGE);
            ClickButton(dialog.Item(IDC_PLAY));
            uint32_t highest = 0;
            bool jumpedToFrom = false;
            // 1.5 s is about 45 frames, enough to pass frame 20 and show whether playback turns
            // back.
            for (int tick = 0; tick < 30; ++tick) {  // 1.5 s
                dialog.AdvanceTime(50);
                const uint32_t frame = std::stoul(dialog.ItemText(IDC_FRAME));
                highest = std::max(highest, frame);
                // Frame 10 in the read-out is not proof enough, as ordinary play passes it too:
                // 0.35 s is 10.5 frames and can round to 10. Only a jump lands exactly on 1/3 s.
                if (tick > 0 && frame == 10 && std::fabs(KfGroupGetCurrentTime(Group()) - 1.0f / 3.0f) < 1e-6f)
                    jumpedToFrom = true;
            }
            if (c.confined) {
                // Even the tick that passes the end must not show 21, so the jump has to come
                // before the frame number is written.
                EXPECT_LE(highest, 20u);
                EXPECT_TRUE(jumpedToFrom) << "frame 21 and later go back to the time of frame 10, 1/3 s";
            } else {
                EXPECT_GT(highest, 21u);
            }
        });
    }
    EXPECT_NO_DESKTOP_ERRORS();
}

TEST_F(ExporterDialogTest, PlaybackButtonsDriveThePreviewAndLightTheirButtons) {
    scene().AddMesh("Box01");
    Run([&](ModalDialog &dialog) {
        struct Case {
            int button;
            const char *call;
            // The first two are the window's button flags, the third is the export context's
            // state. They can differ: both seeks clear the flags yet expect PLAY_PLAYING.
            int32_t playing, paused, playState;
        } cases[] = {
            {IDC_PLAY, "play 2", 1, 0, PLAY_PLAYING},     {IDC_PAUSE, "play 1", 0, 1, PLAY_PAUSED},
            {IDC_PLAY, "play 2", 1, 0, PLAY_PLAYING},     {IDC_SEEK_START, "play 4", 0, 0, PLAY_PLAYING},
            {IDC_SEEK_END, "play 8", 0, 0, PLAY_PLAYING}, {IDC_STOP, "play 0", 0, 0, PLAY_STOPPED},
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(c.call);
            const size_t before = Invalidations(dialog.Window()).size();
            ClickButton(dialog.Item(c.button));
            EXPECT_EQ(fake.calls.back(), c.call);
            EXPECT_EQ(theExporterDialog.playing, c.playing);
            EXPECT_EQ(theExporterDialog.paused, c.paused);
            EXPECT_EQ(theExportContext->playState, c.playState);
            const auto invalid = Invalidations(dialog.Window());
            // Exactly one new rectangle, 200 by 30 pixels, so a click repaints that strip and
            // invalidates nothing else of the window.
            ASSERT_EQ(invalid.size(), before + 1);
            EXPECT_EQ(invalid.back().left, 272);
            EXPECT_EQ(invalid.back().top, 479);
            EXPECT_EQ(invalid.back().right, 472);
            EXPECT_EQ(invalid.back().bottom, 509);
        }
        // Ids no button or toolbar has are answered and do nothing.
        for (int id : {4242, 50024, 65535})
            EXPECT_EQ(ExporterDlgProc(dialog.Window(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0), 1) << id;
    });
    EXPECT_NO_DESKTOP_ERRORS();
}

TEST_F(ExporterDialogTest, TheMaterialsTabPausesPlaybackAndLeavingItResumes) {
    scene().AddMesh("Box01");
    Run([&](ModalDialog &dialog) {
        HWND tabs = dialog.Item(IDC_PAGES);
        ClickButton(dialog.Item(IDC_PLAY));
        dialog.AdvanceTime(200);
        SelectTab(tabs, TAB_MATERIALS);
        EXPECT_EQ(KfGroupGetState(Group()) & 2u, 2u) << "paused";
        // Unlike the Pause button, which clears this flag, the tab pauses only the animation
        // group.
        EXPECT_EQ(theExporterDialog.playing, 1) << "the button stays lit";
        const float held = KfGroupGetCurrentTime(Group());
        dialog.AdvanceTime(300);
        EXPECT_FLOAT_EQ(KfGroupGetCurrentTime(Group()), held);
        EXPECT_EQ(fake.frames.back().materialMode, 1);
        SelectTab(tabs, TAB_BONES);
        EXPECT_EQ(KfGroupGetState(Group()) & 2u, 0u) << "resumed";
        dialog.AdvanceTime(300);
        EXPECT_GT(KfGroupGetCurrentTime(Group()), held);
        EXPECT_EQ(fake.frames.back().bonesMode, 1);

        // Stopped: leaving the Materials tab does not start it.
        ClickButton(dialog.Item(IDC_STOP));
        // Passing through Materials must not turn a stop into play, so the time read after leaving
        // has to hold still.
        SelectTab(tabs, TAB_MATERIALS);
        SelectTab(tabs, TAB_LOG);
        const float stopped = KfGroupGetCurrentTime(Group());
        dialog.AdvanceTime(100);
        EXPECT_FLOAT_EQ(KfGroupGetCurrentTime(Group()), stopped);
        EXPECT_EQ(fake.frames.back().materialMode, 0);
        EXPECT_EQ(fake.frames.back().bonesMode, 0);
    });
    EXPECT_NO_DESKTOP_ERRORS();
}

}  // namespace
}  // namespace dialog_test
