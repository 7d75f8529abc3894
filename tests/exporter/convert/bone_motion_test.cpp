// Bone motion: the sample times, which steps make keys, the short-way rule, and bones linked to a
// dummy.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "bones_fixture.h"
#include "host_controllers.h"

namespace bones_test {
namespace {

// Gathers what the callback is handed, in call order, so that a case can check count, order and
// values. Times are widened to 64 bits to compare directly with the table's values near INT32_MAX.
std::vector<int64_t> SampleTimes(int64_t start, int64_t end, int ticksPerFrame, uint32_t step) {
    std::vector<int64_t> times;
    ForEachSampleTime(start, end, ticksPerFrame, step, [&](TimeValue t) {
        times.push_back(t);
        return;
    });
    return times;
}

// Follows the list from its first record without sorting, so comparing the result also checks that
// keys are linked in rising time. The track must not be null; an empty one gives an empty vector.
std::vector<int32_t> KeyTimes(const KeyTrack *track) {
    std::vector<int32_t> times;
    for (const KeyRecord *r = track->first; r != nullptr; r = r->next) times.push_back(r->time);
    return times;
}

TEST(BoneSampleTimes, StepsSnapToFramesAndAlwaysEnd) {
    // A case gives the total count, a prefix of the times and the final time, so long ranges need
    // not be spelled out. With a count of 0 the final time isn't looked at.
    struct Case {
        const char *name;
        int64_t start, end;
        int ticksPerFrame;
        uint32_t step;
        size_t count;
        std::vector<int64_t> first;  // the first few times
        int64_t last;
    };
    // A step is added to the last time and the sum is cut toward zero to a whole frame: 100 + 160
    // = 260 gives 160, and -300 + 160 = -140 gives 0. A step that would jump over 0 stops there
    // first: from -320, three frames lead to 160, so 0 comes in between. The end is always a
    // sample, even off the step, as 1700 is after 1600. Near INT32_MAX the next sum no longer fits
    // in 32 bits.
    const Case cases[] = {
        {"step 1", 0, 16000, 160, 1, 101, {0, 160, 320}, 16000},
        {"step 5", 0, 16000, 160, 5, 21, {0, 800, 1600}, 16000},
        {"start 100 snaps to a frame", 100, 16000, 160, 1, 101, {100, 160, 320}, 16000},
        {"step 0 counts as 1", 0, 1600, 160, 0, 11, {0, 160}, 1600},
        {"largest stored step", 0, 16000, 160, UINT32_MAX, 2, {0}, 16000},
        {"end off the step", 0, 1700, 160, 5, 4, {0, 800, 1600}, 1700},
        {"end at the last tick", INT32_MAX - 100, INT32_MAX, 4800, 1, 2, {INT32_MAX - 100}, INT32_MAX},
        {"negative start", -300, 160, 160, 1, 3, {-300, 0, 160}, 160},
        {"a step from off a frame passes 0", -100, 480, 160, 1, 5, {-100, 0, 160, 320}, 480},
        {"steps of several frames pass 0", -800, 1120, 160, 3, 6, {-800, -320, 0, 160, 640}, 1120},
        {"an end before the first step", -100, 50, 160, 1, 3, {-100, 0}, 50},
        {"a range that ends before 0", -800, -100, 160, 3, 3, {-800, -320}, -100},
        {"start after end", 200, 100, 160, 1, 0, {}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<int64_t> times = SampleTimes(c.start, c.end, c.ticksPerFrame, c.step);
        // Must stop the test on a mismatch, since the loop below indexes by the prefix and back()
        // needs a non-empty vector.
        ASSERT_EQ(times.size(), c.count);
        for (size_t i = 0; i < c.first.size(); ++i) EXPECT_EQ(times[i], c.first[i]);
        if (c.count > 0) {
            EXPECT_EQ(times.back(), c.last);
        }
    }
}

// The preview is started once the base fixture is set up and before a test adds nodes. A test then
// fills the scene, calls Record to make the node records, and only then builds bones, because
// tracks are looked up through those records.
class BoneMotionTest : public BonesTest {
protected:
    void SetUp() override {
        BonesTest::SetUp();
        StartPreview();
    }
    KeyTrack *Track(const char *name) { return FindBoneTrack(Node(name)); }
};

TEST_F(BoneMotionTest, RootMovingFromFrameTenKeysItsRestPoseAtZero) {
    scene.Host().SetAnimRange(Interval(0, 20 * 160));
    INode *root = scene.AddBoneHelper("Root").World(At(0, 0, 0));
    // The host's y is keyed, and it turns up as z in the stored position. Two units a frame from
    // frame 10 on give 2 at frame 11, the second key.
    host_controllers::MovesBy(root, host_controllers::PlacePerFrame(20, [](int frame) {
                                  return Point3(0.0f, frame > 10 ? 2.0f * float(frame - 10) : 0.0f, 0.0f);
                              }));
    Record();
    BuildPreviewBones();
    KeyTrack *track = Track("Root");
    ASSERT_NE(track, nullptr);
    // Frames 1 to 10 equal the rest pose and get no key. The first change, at frame 11, brings in
    // the rest pose at time 0 as well, so the expected times are 0, 1760, 1920 and so on to 3200.
    // Without that first key a player would have no pose to start from.
    std::vector<int32_t> expected = {0};
    for (int f = 11; f <= 20; ++f) expected.push_back(f * 160);
    EXPECT_EQ(KeyTimes(track), expected);
    EXPECT_EQ(track->first->flags, 0x05u);
    EXPECT_EQ(track->first->position.z, 0.0f);  // the rest pose, (x, z, y)
    EXPECT_EQ(track->first->next->position.z, 2.0f);
    // Sampling runs to the end of the range, and the track remembers the last time sampled.
    EXPECT_EQ(track->lastSampleTime, 20 * 160);
}

TEST_F(BoneMotionTest, SampleRateFiveKeysEveryFifthFrame) {
    // The rate counts frames and has to be set before the bones are built. Five frames of 160
    // ticks make steps of 800, so the range up to 3200 gives five keys although the root moves at
    // every frame.
    utility.context.boneSampleRate = 5;
    scene.Host().SetAnimRange(Interval(0, 20 * 160));
    INode *root = scene.AddBoneHelper("Root").World(At(0, 0, 0));
    host_controllers::MovesBy(
        root, host_controllers::PlacePerFrame(20, [](int frame) { return Point3(float(frame), 0.0f, 0.0f); }));
    Record();
    BuildPreviewBones();
    EXPECT_EQ(KeyTimes(Track("Root")), (std::vector<int32_t>{0, 800, 1600, 2400, 3200}));
}

TEST_F(BoneMotionTest, RangeStartingAtTick100SnapsToFramesAfterItsFirstSample) {
    // Tick 100 lies inside frame 0, so the first step is shorter than the others: 60 ticks to
    // reach 160, then 160 each.
    scene.Host().SetAnimRange(Interval(100, 800));
    INode *root = scene.AddBoneHelper("Root").World(At(0, 0, 0));
    host_controllers::MovesBy(
        root, host_controllers::PlacePerFrame(5, [](int frame) { return Point3(float(frame), 0.0f, 0.0f); }));
    Record();
    BuildPreviewBones();
    // The first change keys the pose of the range's first sample there, never at 0 outside the range.
    EXPECT_EQ(KeyTimes(Track("Root")), (std::vector<int32_t>{100, 160, 320, 480, 640, 800}));
}

// Every key lies in the range, whether it starts before 0 or after it, and the first holds the pose
// there.
class RangeKeysTest : public BoneMotionTest, public ::testing::WithParamInterface<std::pair<TimeValue, TimeValue>> {};

TEST_P(RangeKeysTest, KeysStayInTheRange) {
    const auto [start, end] = GetParam();
    scene.Host().SetAnimRange(Interval(start, end));
    INode *root = scene.AddBoneHelper("Root").World(At(0, 0, 0));
    // One unit a frame, keyed at every frame of the range.
    std::vector<HostKey> keys;
    // Both ranges start on a whole frame, so steps of 160 hit each frame and the end exactly. The
    // position is the frame number: -5 at tick -800 and 10 at tick 1600.
    for (TimeValue t = start; t <= end; t += 160)
        keys.push_back(host_controllers::PointKey(t, Point3(float(t) / 160.0f, 0, 0)));
    host_controllers::MovesBy(
        root, host_controllers::Keyed(Class_ID(LININTERP_POSITION_CLASS_ID, 0), CTRL_POSITION_CLASS_ID, keys));
    Record();
    BuildPreviewBones();
    KeyTrack *track = Track("Root");
    ASSERT_NE(track, nullptr);
    const std::vector<int32_t> times = KeyTimes(track);
    ASSERT_FALSE(times.empty());
    EXPECT_EQ(times.front(), start);
    EXPECT_EQ(times.back(), end);
    // The first key holds the pose at the start of the range, -5 or 10, and not the pose at time
    // 0, which would be 0 in both cases.
    EXPECT_FLOAT_EQ(track->first->position.x, float(start) / 160.0f);
}

// One range runs across 0, from frame -5 to 10, and the other lies wholly after it, from frame 10
// to 30. A key fixed at time 0 would be misplaced in the first and out of range in the second.
INSTANTIATE_TEST_SUITE_P(BeforeAndAfterZero, RangeKeysTest,
                         ::testing::Values(std::make_pair(-800, 1600), std::make_pair(1600, 4800)));

// A bone that keeps its place on a turning parent gets no key: rounding in the relative transform is
// no motion. A bone turning slower than the comparison's bound still gets keys as its turn adds up.
TEST_F(BoneMotionTest, FloatNoiseMakesNoKeys) {
    scene.Host().SetAnimRange(Interval(0, 30 * 160));
    INode *root = scene.AddBoneHelper("Root").World(At(0, 0, 0));
    // The root stands off the origin and turns about a skew axis, so taking its transform out of
    // the child's leaves rounding errors that vary from frame to frame.
    root->SetLocalTM(At(3.0f, 1.0f, 2.0f));
    host_controllers::TurnsBy(root, host_controllers::TurnPerFrame(30, [](int frame) {
                                  return QFromAngAxis(0.037f * float(frame), Point3(0.3f, 1.0f, 0.2f));
                              }));
    INode *still = scene.AddBoneHelper("Still").Under(root);
    still->SetLocalTM(Pose(0.8f, Point3(1.0f, 0.2f, 0.0f), Point3(0.0f, 10.0f, 0.0f)));
    INode *slow = scene.AddBoneHelper("Slow").Under(root);
    slow->SetLocalTM(At(0.0f, 5.0f, 0.0f));
    // The turn is 4e-6 radians a frame, 1.2e-4 over the whole range. A sample has to be compared
    // with the last pose keyed and not with the sample before it; otherwise each step would be too
    // small to count and the turn would be lost.
    host_controllers::TurnsBy(slow, host_controllers::TurnPerFrame(30, [](int frame) {
                                  return QFromAngAxis(4e-6f * float(frame), Point3(0.0f, 0.0f, 1.0f));
                              }));
    Record();
    BuildPreviewBones();
    EXPECT_GT(Track("Root")->keyCount, 20u);
    EXPECT_EQ(Track("Still")->keyCount, 0u);
    EXPECT_GT(Track("Slow")->keyCount, 0u);
    // The range has 31 samples, frames 0 to 30. Fewer keys than that show that single steps were
    // passed over and only their sum made a key.
    EXPECT_LT(Track("Slow")->keyCount, 31u);
}

TEST_F(BoneMotionTest, BonesThatNeverMoveGetNoKeys) {
    scene.Host().SetAnimRange(Interval(0, 30 * 160));
    // Turned and shifted poses at each level make the relative transforms inexact, which identity
    // poses would not do.
    INode *root = scene.AddBoneHelper("Root").World(Pose(0.9f, Point3(1.0f, 2.0f, 3.0f), Point3(4.0f, 5.0f, 6.0f)));
    INode *arm =
        scene.AddBoneHelper("Arm").Under(root).World(Pose(0.4f, Point3(0.0f, 1.0f, 0.0f), Point3(9.0f, 5.0f, 6.0f)));
    scene.AddBoneHelper("Hand").Under(arm).World(Pose(-1.2f, Point3(1.0f, 0.0f, 1.0f), Point3(12.0f, 5.0f, 6.0f)));
    Record();
    BuildPreviewBones();
    for (const char *name : {"Root", "Arm", "Hand"}) {
        SCOPED_TRACE(name);
        // A still bone does get a track, only an empty one, and with no keys there is no sequence
        // on its node. Code that walks the tracks has to accept a key count of 0.
        ASSERT_NE(Track(name), nullptr);
        EXPECT_EQ(Track(name)->keyCount, 0u);
        EXPECT_EQ(Node(name)->nodeSequence, nullptr);
    }
}

TEST_F(BoneMotionTest, NegatedRotationIsNoChange) {
    INode *root = scene.AddBoneHelper("Root").World(Pose(0.9f, Point3(0.0f, 0.0f, 1.0f), Point3(0.0f, 0.0f, 0.0f)));
    Record();
    // Exporting the single bone gives it a track without building the whole preview, so the test
    // can set the track's last pose by hand.
    ExportBone(Node("Root"), 1);
    KeyTrack *track = Track("Root");
    Vector3 position;
    Quaternion rotation;
    // The first call only fetches the current pose. It is put back into the track with the
    // rotation negated, which is the same rotation in other numbers: w is about 0.9 for this turn
    // and becomes -0.9. A comparison component by component would take that for motion, while both
    // samplers must return 0.
    SampleRootBonePose(track, 0, &position, &rotation);
    track->position = position;
    track->rotation = Quaternion{-rotation.x, -rotation.y, -rotation.z, -rotation.w};
    EXPECT_EQ(SampleRootBonePose(track, 0, &position, &rotation), 0);
    EXPECT_EQ(SampleChildBoneRotation(track, 0, &rotation), 0);
    (void)root;
}

// A bone under a dummy starts a skeleton of its own and is written as a root at its world rest pose, so
// its keys are world poses too, position and rotation, as the host has them at each key: the dummy's
// motion moves the pair, and "Turning" turns besides.
TEST_F(BoneMotionTest, DummyLinkedBoneIsARootPosedInTheWorld) {
    scene.Host().SetAnimRange(Interval(0, 10 * 160));
    INode *dummy = scene.AddDummy("Holder");
    INode *held = scene.AddBoneHelper("Held").Under(dummy).World(At(1, 0, 0));
    INode *turning = scene.AddBoneHelper("Turning").Under(dummy).World(At(2, 0, 0));
    // The dummy is turned after the bones were placed under it, so their world poses differ from
    // their local ones. A key holding a local pose would then fail the comparison below.
    dummy->SetLocalTM(Pose(0.6f, Point3(1.0f, 1.0f, 0.0f), Point3(0.0f, 0.0f, 0.0f)));
    // Held has no controller of its own. It moves only through the dummy, and still needs a key
    // for each of the 11 frames from 0 to 10.
    host_controllers::MovesBy(
        dummy, host_controllers::PlacePerFrame(10, [](int frame) { return Point3(float(frame), 0.0f, 0.0f); }));
    turning->SetLocalTM(At(2, 0, 0));
    host_controllers::TurnsBy(turning, host_controllers::TurnPerFrame(10, [](int frame) {
                                  return QFromAngAxis(0.1f * float(frame), Point3(0.0f, 0.0f, 1.0f));
                              }));
    Record();
    BuildPreviewBones();
    for (INode *bone : {held, turning}) {
        SCOPED_TRACE(bone->GetName());
        KeyTrack *track = Track(bone->GetName());
        EXPECT_EQ(track->keyCount, 11u);
        for (const KeyRecord *r = track->first; r != nullptr; r = r->next) {
            EXPECT_EQ(r->flags, 0x05u);
            // The host's node transform at the key's own time is the reference. Its scale is taken
            // out first, because a quaternion can be read only from a pure rotation.
            Matrix3 world = bone->GetNodeTM(r->time);
            world.NoScale();
            const Point3 at = world.GetTrans();
            EXPECT_NEAR(r->position.x, at.x, 1e-4f) << r->time;  // stored (x, z, y)
            EXPECT_NEAR(r->position.y, at.z, 1e-4f) << r->time;
            EXPECT_NEAR(r->position.z, at.y, 1e-4f) << r->time;
            Quat q(world);
            // The stored y and z are swapped back to the host's order. For unit quaternions a dot
            // product of 1 or -1 means the same rotation, hence the absolute value.
            const float dot = q.x * r->rotation.x + q.y * r->rotation.z + q.z * r->rotation.y + q.w * r->rotation.w;
            EXPECT_NEAR(std::fabs(dot), 1.0f, 1e-5f) << r->time;
        }
    }
    // Each is a root of its own skeleton in the preview.
    EXPECT_EQ(utility.context.mainScene->skeletons.count, 2);
}

}  // namespace
}  // namespace bones_test
