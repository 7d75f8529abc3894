// Preview emit: the keyframer plays a track's channels into the owner's record, tick by tick.
#include <gtest/gtest.h>

#include "animation/target_resolvers.h"
#include "animation_fixture.h"
#include "state/exporter_utility.h"

namespace animation_test {
namespace {

// Two keys one second apart (4800 ticks) carry linear position and visibility together. Position
// is a linear channel and blends: at 0.25 s the clock stands at tick 1200, a quarter of the way,
// so x is 10 x 0.25 = 2.5. Visibility is stepped and keeps the earlier key's 0 through 0.5 s,
// turning to 1 at the second key.
TEST_F(AnimationTest, PreviewPlaysPositionAndVisibilityIntoTheNodeRecord) {
    KfGroup *group = StartKeyframer();
    KeyRecord *a = Key(0, 0x11);
    a->position = Vector3{0.0f, 0.0f, 0.0f};
    a->hidden = 0;
    KeyRecord *b = Key(4800, 0x11);
    b->position = Vector3{10.0f, -20.0f, 40.0f};
    b->hidden = 1;
    track_->positionExtrapolation = 0x20002;

    ASSERT_EQ(EmitKeyTrack(track_, KeyTrackKind::MeshNode, 1, KeyEmitTarget{group, nullptr}), 1);
    ASSERT_NE(record_.nodeSequence, nullptr);
    EXPECT_EQ(KfGetLastSequence(), record_.nodeSequence);
    EXPECT_EQ(KfSequenceGetGroup(record_.nodeSequence), group);
    EXPECT_EQ(KfGetInterpolationType(record_.nodeSequence, 1), 2);
    EXPECT_EQ(KfGetKeyExtrapolator(record_.nodeSequence, 1), 0x20002u);
    EXPECT_EQ(KfGetInterpolationType(record_.nodeSequence, 2), 1);

    // Neither key holds 7, so a 0 after the first tick can come only from the keyframer writing
    // the record.
    record_.hidden = 7;
    KfGroupPlay(group);
    struct Step {
        float advance;
        Vector3 position;
        int32_t hidden;
    };
    const Step steps[] = {
        {0.0f, {0.0f, 0.0f, 0.0f}, 0},
        {0.25f, {2.5f, -5.0f, 10.0f}, 0},
        {0.25f, {5.0f, -10.0f, 20.0f}, 0},
        {0.5f, {10.0f, -20.0f, 40.0f}, 1},
    };
    float time = 0.0f;
    for (const Step &step : steps) {
        time += step.advance;
        SCOPED_TRACE(time);
        // Tick adds to the clock, so it takes the advance and not the running time; the first
        // advance of 0 plays the keys at tick 0.
        Tick(step.advance);
        EXPECT_NEAR(record_.position.x, step.position.x, 1e-4f);
        EXPECT_NEAR(record_.position.y, step.position.y, 1e-4f);
        EXPECT_NEAR(record_.position.z, step.position.z, 1e-4f);
        EXPECT_EQ(record_.hidden, step.hidden);
    }
}

// The keyframer clamps TCB parameters in the block it is given: the record keeps the clamped values.
TEST_F(AnimationTest, PreviewClampsTheRecordsTcbBlockInPlace) {
    KfGroup *group = StartKeyframer();
    KeyRecord *a = Key(0, 0x08);
    a->rotation = Quaternion{0, 0, 0, 1};
    a->rotationTcb = TcbBlock{2.0f, -3.0f, 0.5f, 1.5f, -1.0f};
    Key(4800, 0x08)->rotation = Quaternion{0, 0, 0, 1};
    ASSERT_EQ(EmitKeyTrack(track_, KeyTrackKind::Dummy, 1, KeyEmitTarget{group, nullptr}), 1);
    // The index counts the channels the track really has: with no position keys, rotation comes
    // first at index 1. The clamp is already visible here, before any play or tick: the first
    // three parameters end within -1 to 1 (2 becomes 1, -3 becomes -1) and the eases within 0 to
    // 1.
    EXPECT_EQ(KfGetInterpolationType(record_.nodeSequence, 1), 3);
    EXPECT_EQ(a->rotationTcb.tension, 1.0f);
    EXPECT_EQ(a->rotationTcb.continuity, -1.0f);
    EXPECT_EQ(a->rotationTcb.bias, 0.5f);
    EXPECT_EQ(a->rotationTcb.easeIn, 1.0f);
    EXPECT_EQ(a->rotationTcb.easeOut, 0.0f);
}

// Both tracks have the same owner, so the kind alone decides which sequence and which position of
// the record a track drives. The eye is emitted first so that the target's emit has an existing
// sequence to leave alone.
TEST_F(AnimationTest, TargetTracksBindTheTargetSequenceAndKeepTheEyes) {
    KfGroup *group = StartKeyframer();
    Key(0, 0x01)->position = Vector3{1, 2, 3};
    KeyTrack *target = CreateKeyTrack(&record_);
    KeyRecord *t = InsertKeyRecord(0, target);
    t->flags = 0x01;
    t->position = Vector3{4, 5, 6};
    ASSERT_EQ(EmitKeyTrack(track_, KeyTrackKind::CameraEye, 1, KeyEmitTarget{group, nullptr}), 1);
    ASSERT_EQ(EmitKeyTrack(target, KeyTrackKind::CameraTarget, 1, KeyEmitTarget{group, nullptr}), 1);
    // The second sequence on the same record must not free the first.
    EXPECT_NE(KfCheckSequence(record_.nodeSequence), nullptr);
    EXPECT_NE(KfCheckSequence(record_.targetSequence), nullptr);
    KfGroupPlay(group);
    Tick(0.0f);
    EXPECT_EQ(record_.position.z, 3.0f);
    EXPECT_EQ(record_.targetPosition.z, 6.0f);
    // TearDown frees only track_, so the second track is freed here.
    FreeKeyTrack(target);
}

// The keyframer as built holds a channel's only key for the whole playback, before and after it.
TEST_F(AnimationTest, PreviewHoldsASingleKeyOverThePlayback) {
    KfGroup *group = StartKeyframer();
    Key(4800, 0x01)->position = Vector3{3.0f, 4.0f, 5.0f};
    track_->positionExtrapolation = 0x20002;
    ASSERT_EQ(EmitKeyTrack(track_, KeyTrackKind::MeshNode, 1, KeyEmitTarget{group, nullptr}), 1);
    KfGroupPlay(group);
    for (float step : {0.0f, 0.5f, 1.0f, 1.0f}) {
        SCOPED_TRACE(step);
        // Clearing the position before each tick makes every tick write it again. The clock
        // reaches 0, 0.5, 1.5 and 2.5 s, on both sides of the key at 1 s.
        record_.position = Vector3{};
        Tick(step);
        EXPECT_EQ(record_.position.x, 3.0f);
        EXPECT_EQ(record_.position.z, 5.0f);
    }
}

// The writers' entry points reach the preview's group through the main scene and the file through the context.
TEST_F(AnimationTest, ExportKeyTrackUsesTheContextsGroupAndFile) {
    KfGroup *group = StartKeyframer();
    Key(0, 0x01)->position = Vector3{1.0f, 2.0f, 3.0f};
    ExportContext *saved = theExportContext;
    theExportContext = &theExporterUtility.context;
    Scene scene{};
    scene.clientData = group;
    theExportContext->mainScene = &scene;

    EXPECT_EQ(ExportDummyKeys(track_, 1), 1);
    EXPECT_EQ(KfSequenceGetGroup(record_.nodeSequence), group);

    ASSERT_TRUE(OpenOutputFile(theExportContext->outputFile, Win32Path("context.bin").c_str()));
    EXPECT_EQ(ExportKeyTrack(track_, 0), 1);
    EXPECT_TRUE(CloseOutputFile(theExportContext->outputFile));
    // Key count, tick, flag byte, position word and three floats: 25 bytes, so the earlier preview
    // emit added nothing to the file.
    EXPECT_EQ(ReadBack("context.bin").size(), 4u + 4u + 1u + 4u + 12u);
    // The scene is a local of this test and the context outlives it, so the pointer must be
    // cleared before returning.
    theExportContext->mainScene = nullptr;
    theExportContext = saved;
}

// The resolver hands back the address to animate through the slot in both cases. A null sequence
// word is set to all ones, while a word that already holds a handle stays as it is, so a real
// sequence is not overwritten by the mark.
TEST(TargetResolvers, MarkTheAnimatedWordOnlyWhenItIsClear) {
    NodeRecord node{};
    void *slot = nullptr;
    ResolveNodeTargetPosition(&slot, nullptr, 1, &node);
    EXPECT_EQ(slot, &node.targetPosition);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(node.targetSequence), ~uintptr_t{0});
    EXPECT_EQ(node.nodeSequence, nullptr);

    MaterialRecord material{};
    auto *handle = reinterpret_cast<KfSequence *>(uintptr_t{0x1234});
    material.sequence = handle;
    ResolveMaterialSelfIllum(&slot, nullptr, 1, &material);
    EXPECT_EQ(slot, material.selfIllumination);
    EXPECT_EQ(material.sequence, handle);
}

}  // namespace
}  // namespace animation_test
