// The settings' numbers for a frame: the modes of the wizard's lists, the loop and the turn, held to a
// double-precision model of the plain reading (a turn of sequence_angle every 60 / speed seconds) at the ends
// of the ticks' range.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "kiro/player.h"
#include "settings/frame_settings.h"

namespace {

using namespace kiro::player;

PlayerSettings Defaults() {
    PlayerSettings s;
    SetPlayerSettingsDefaults(&s);
    return s;
}

TEST(FrameSettings, TheListsAreTheEnginesModes) {
    EXPECT_EQ(RenderModeOf(0), 0x100000u);   // dots
    EXPECT_EQ(RenderModeOf(1), 0x300000u);   // wireframe
    EXPECT_EQ(RenderModeOf(2), 0x700000u);   // solid
    EXPECT_EQ(RenderModeOf(3), 0x7800000u);  // textured: solid with the texture slots
    EXPECT_EQ(ShadeModeOf(0), 1u);
    EXPECT_EQ(ShadeModeOf(1), 3u);
    EXPECT_EQ(ShadeModeOf(2), 7u);
    EXPECT_EQ(CullModeOf(0), 0x20u);  // front sides, the engine's default
    EXPECT_EQ(CullModeOf(1), 0x10u);
    EXPECT_EQ(CullModeOf(2), 0x08u);
}

TEST(FrameSettings, OnlyAMeshOrASkinnedMeshTurns) {
    const PlayerSettings s = Defaults();
    EXPECT_TRUE(SequenceTurns(s, PlayerFileMesh));
    EXPECT_TRUE(SequenceTurns(s, PlayerFileSkinnedMesh));
    EXPECT_FALSE(SequenceTurns(s, PlayerFileScene));
    PlayerSettings off = s;
    off.sequence = 0;
    EXPECT_FALSE(SequenceTurns(off, PlayerFileMesh));
}

TEST(FrameSettings, TheLoopHoldsWholeTurns) {
    PlayerSettings s = Defaults();  // 12 turns a minute: 24000 ticks a turn
    struct Case {
        int32_t kind, first, last, loopFirst, loopLast;
    };
    const Case cases[] = {
        {PlayerFileMesh, 0, 0, 0, 23999},             // a still mesh turns once
        {PlayerFileMesh, -4800, 4800, -4800, 19199},  // a range within one turn
        {PlayerFileMesh, 0, 23999, 0, 23999},         // exactly one
        {PlayerFileMesh, 0, 24000, 0, 47999},         // one tick more: two
        {PlayerFileScene, 0, 100, 0, 100},            // a scene keeps its range
        {PlayerFileMesh, INT32_MAX - 10, INT32_MAX, INT32_MAX - 10, INT32_MAX},
        {PlayerFileMesh, INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX},
    };
    for (const Case &c : cases) {
        int32_t first = 1, last = 1;
        LoopRange(s, c.kind, c.first, c.last, first, last);
        EXPECT_EQ(first, c.loopFirst) << c.first << ".." << c.last;
        EXPECT_EQ(last, c.loopLast) << c.first << ".." << c.last;
    }
    s.sequence = 0;
    int32_t first = 1, last = 1;
    LoopRange(s, PlayerFileMesh, 0, 0, first, last);
    EXPECT_EQ(last, 0);
    s.sequence = 1;
    s.sequenceSpeed = 1000;  // the fastest: 288 ticks a turn
    EXPECT_EQ(TurnTicks(s), 288);
    s.sequenceSpeed = 7;  // 41142.857 ticks a turn, to the nearest
    EXPECT_EQ(TurnTicks(s), 41143);
}

// The turn against a model in long doubles of the plain reading, over the whole range of ticks.
TEST(FrameSettings, TheTurnIsInProportionToTheTime) {
    PlayerSettings s = Defaults();
    s.meshAngle[0] = 10;
    s.meshAngle[1] = 350;
    s.meshAngle[2] = 0;
    s.sequenceAngle[0] = 720;
    s.sequenceAngle[1] = -100;
    s.sequenceAngle[2] = 12345.5f;
    const int32_t loopFirst = INT32_MIN;
    for (const int64_t tick : {int64_t(INT32_MIN), int64_t(INT32_MIN) + 1, int64_t(INT32_MIN) + 12000, int64_t(0),
                               int64_t(INT32_MAX) - 5, int64_t(INT32_MAX)}) {
        float angles[3];
        TurnAt(s, PlayerFileMesh, int32_t(tick), loopFirst, angles);
        for (int i = 0; i < 3; ++i) {
            const long double turns = (long double)(tick - loopFirst) / 24000.0L;
            long double expected =
                std::fmod((long double)s.meshAngle[i] + (long double)s.sequenceAngle[i] * turns, 360.0L);
            if (expected < 0) expected += 360.0L;
            long double difference = std::fabs((long double)angles[i] - expected);
            difference = std::fmin(difference, 360.0L - difference);  // 359.9999 and 0 are one angle
            EXPECT_LT(difference, 1e-3L) << "tick " << tick << " axis " << i;
            EXPECT_GE(angles[i], 0.0f);
            EXPECT_LT(angles[i], 360.0f);
        }
    }
    // Without the sequence, or for a scene: the mesh's angle alone.
    float angles[3];
    TurnAt(s, PlayerFileScene, 6000, 0, angles);
    EXPECT_EQ(angles[0], 10.0f);
    EXPECT_EQ(angles[1], 350.0f);
    s.sequence = 0;
    TurnAt(s, PlayerFileMesh, 6000, 0, angles);
    EXPECT_EQ(angles[2], 0.0f);
    s.meshAngle[0] = -90;
    TurnAt(s, PlayerFileMesh, 0, 0, angles);
    EXPECT_EQ(angles[0], 270.0f);
}

TEST(FrameSettings, SupersamplingWaitsForAStillMesh) {
    PlayerSettings s = Defaults();
    s.superSample = 1;
    EXPECT_FALSE(SuperSampled(s, PlayerFileMesh, false));  // the sequence turns it
    EXPECT_TRUE(SuperSampled(s, PlayerFileScene, false));  // a scene does not turn
    EXPECT_FALSE(SuperSampled(s, PlayerFileScene, true));
    s.sequence = 0;
    EXPECT_TRUE(SuperSampled(s, PlayerFileMesh, false));
    EXPECT_FALSE(SuperSampled(s, PlayerFileSkinnedMesh, true));  // a motion plays
    s.superSample = 0;
    EXPECT_FALSE(SuperSampled(s, PlayerFileMesh, false));
}

}  // namespace
