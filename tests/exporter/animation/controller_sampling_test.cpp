// Controller sampling: which classes are copied, the out-of-range words, per-frame stepping and the
// change-key rule, over host nodes and controllers the test scripts.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <maxapi.h>

#include "animation/controller_sampling.h"
#include "animation/node_tracks.h"
#include "animation_fixture.h"
#include "host_controllers.h"
#include "scene/record_tables.h"
#include "state/exporter_utility.h"

namespace animation_test {
namespace {

using host_controllers::MovesBy;
using host_controllers::Step;
using host_controllers::Straight;
using host_controllers::TurnsBy;

std::vector<std::string> Notes(const NodeRecord &record) {
    std::vector<std::string> notes;
    for (int32_t i = 0; i < record.log.count; ++i)
        notes.emplace_back(static_cast<LogEntry *>(record.log.items[i])->text);
    return notes;
}

struct KeyView {
    int32_t time;
    uint32_t flags;
    bool operator==(const KeyView &) const = default;
};
std::vector<KeyView> Keys(const KeyTrack *track) {
    std::vector<KeyView> keys;
    for (const KeyRecord *r = track->first; r != nullptr; r = r->next) keys.push_back({r->time, r->flags});
    return keys;
}

HostKey PointKey(TimeValue t, float x, float y, float z) {
    HostKey key;
    key.time = t;
    key.value[0] = x;
    key.value[1] = y;
    key.value[2] = z;
    return key;
}

class ControllerSamplingTest : public AnimationTest {
protected:
    void SetUp() override {
        AnimationTest::SetUp();
        node_ = std::make_unique<INode>("Box01");
        record_.node = node_.get();
        record_.kindFlags = NODE_MESH | NODE_EXPORT;
        SetTicksPerFrame(160);
    }
    void TearDown() override {
        FreeLogEntries(&record_.log);
        SetTicksPerFrame(160);
        AnimationTest::TearDown();
    }
    // The node at (10, 20, 30) until frame 10, moving by one unit of x per frame until frame 20: a Bezier
    // position running straight between its keys.
    Control *MoveFromFrame10To20() {
        return MovesBy(node_.get(), host_controllers::Keyed(
                                        Class_ID(HYBRIDINTERP_POSITION_CLASS_ID, 0), CTRL_POSITION_CLASS_ID,
                                        {Straight(host_controllers::PointKey(0, Point3(10.0f, 20.0f, 30.0f))),
                                         Straight(host_controllers::PointKey(1600, Point3(10.0f, 20.0f, 30.0f))),
                                         Straight(host_controllers::PointKey(3200, Point3(20.0f, 20.0f, 30.0f)))}));
    }
    void ResetTrack() {
        FreeKeyRecords(track_);
        FreeLogEntries(&record_.log);
        *track_ = KeyTrack{};
        track_->owner = &record_;
    }

    std::unique_ptr<INode> node_;
    SamplingClock clock_{0, 30 * 160, 160};
};

TEST(ControllerRules, KeyCopyClasses) {
    struct Case {
        Class_ID id;
        int32_t copied;
    };
    const Case cases[] = {
        {Class_ID(0x2001, 0), 1},   {Class_ID(0x2002, 0), 1},   {Class_ID(0x2003, 0), 1},   {Class_ID(0x442311, 0), 1},
        {Class_ID(0x442312, 0), 1}, {Class_ID(0x442314, 0), 1}, {Class_ID(0x442313, 0), 0}, {Class_ID(0x2007, 0), 0},
        {Class_ID(0x2008, 0), 0},   {Class_ID(0x2001, 1), 0},   {BOOLCNTRL_CLASS_ID, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id.PartA());
        Control controller(c.id);
        EXPECT_EQ(IsKeyCopyController(&controller), c.copied);
    }
    EXPECT_EQ(IsKeyCopyController(nullptr), 0);
}

TEST(ControllerRules, OutOfRangeTypesGiveTheExtrapolationWord) {
    struct Case {
        int before, after;
        uint32_t word;
    };
    const Case cases[] = {
        {ORT_CONSTANT, ORT_CONSTANT, 0x20002},
        {ORT_CONSTANT, ORT_CYCLE, 0x30002},
        {ORT_CONSTANT, ORT_LOOP, 0x40002},
        {ORT_OSCILLATE, ORT_LINEAR, 0x60005},
        {ORT_IDENTITY, ORT_RELATIVE_REPEAT, 0x10001},
        {ORT_LINEAR, ORT_OSCILLATE, 0x50006},
        {0, 8, 0x0},
        {ORT_CYCLE, 99, 0x3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.word);
        Control controller(Class_ID(0x2002, 0));
        controller.SetORT(c.before, ORT_BEFORE);
        controller.SetORT(c.after, ORT_AFTER);
        EXPECT_EQ(GetControllerExtrapolation(&controller), c.word);
    }
}

// The times a per-frame sampler takes, seen through a position that differs at every tick (x = t): the
// start, every whole frame, and the end whether or not it falls on a frame. Each sample that differs from
// the placement at tick 0 is a change, so the track holds a key at every sampled tick and at no other (a
// range of one sample at tick 0 keeps no key).
TEST_F(ControllerSamplingTest, PerFrameSteppingFromNegativeAndUnalignedStarts) {
    Control *moving = MovesBy(
        node_.get(), host_controllers::Keyed(Class_ID(HYBRIDINTERP_POSITION_CLASS_ID, 0), CTRL_POSITION_CLASS_ID,
                                             {Straight(host_controllers::PointKey(0, Point3(0.0f, 0.0f, 0.0f))),
                                              Straight(host_controllers::PointKey(1, Point3(1.0f, 0.0f, 0.0f)))}));
    moving->SetORT(ORT_LINEAR, ORT_BEFORE);
    moving->SetORT(ORT_LINEAR, ORT_AFTER);
    struct Case {
        const char *name;
        SamplingClock clock;
        std::vector<TimeValue> expected;
    };
    const Case cases[] = {
        {"negative start truncates toward zero", {-250, 400, 160}, {-250, 0, 160, 320, 400}},
        {"unaligned start, end on a frame", {100, 480, 160}, {100, 160, 320, 480}},
        {"end off a frame is sampled too", {100, 479, 160}, {100, 160, 320, 479}},
        {"one frame range", {0, 0, 160}, {}},
        {"one sample away from the placement", {160, 160, 160}, {160}},
        {"negative start on a frame", {-320, 0, 160}, {-320, -160, 0}},
        {"other frame length", {-50, 100, 40}, {-50, 0, 40, 80, 100}},
        {"end of the tick range does not wrap", {0x7FFFFF00, 0x7FFFFFFF, 0x80}, {0x7FFFFF00, 0x7FFFFF80, 0x7FFFFFFF}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ResetTrack();
        SamplePositionKeys(&record_, moving, 0, track_, c.clock);
        std::vector<TimeValue> keyed;
        for (const KeyView &k : Keys(track_)) keyed.push_back(k.time);
        EXPECT_EQ(keyed, c.expected);
    }
}

// Each controller is the node's own position controller, keyed (1, 2, 3) at 0 and (5, 6, 7) at 4800; the
// sampled Bezier one steps from the one to the other.
TEST_F(ControllerSamplingTest, PositionControllerClassDecidesCopyOrSample) {
    struct Case {
        const char *name;
        Class_ID id;
        HostKeyLayout layout;
        std::vector<KeyView> keys;
        uint32_t word;
        std::vector<std::string> notes;
    };
    const Case cases[] = {
        {"TCB position copied",
         Class_ID(0x442312, 0),
         HostKeyLayout::TcbPoint3,
         {{0, 0x02}, {4800, 0x02}},
         0x40002,
         {}},
        {"linear position copied",
         Class_ID(0x2002, 0),
         HostKeyLayout::LinearPoint3,
         {{0, 0x01}, {4800, 0x01}},
         0x40002,
         {}},
        {"TCB point3 copies nothing here", Class_ID(0x442314, 0), HostKeyLayout::TcbPoint3, {}, 0, {}},
        {"key-copy class without key control", Class_ID(0x2002, 0), HostKeyLayout::None, {}, 0, {}},
        {"Bezier position sampled",
         Class_ID(0x2008, 0),
         HostKeyLayout::None,
         {{0, 0x01}, {4800, 0x01}},
         0x20002,
         {kPositionSampledNote}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ResetTrack();
        Control *controller = MovesBy(node_.get(), new Control(c.id, CTRL_POSITION_CLASS_ID));
        controller->SetKeyLayout(c.layout);
        controller->SetORT(ORT_CONSTANT, ORT_BEFORE);
        controller->SetORT(ORT_LOOP, ORT_AFTER);
        controller->AddKey(PointKey(4800, 5, 6, 7));
        controller->AddKey(Step(PointKey(0, 1, 2, 3)));
        SamplePositionKeys(&record_, controller, 0, track_, SamplingClock{0, 4800, 160});
        EXPECT_EQ(Keys(track_), c.keys);
        EXPECT_EQ(track_->positionExtrapolation, c.word);
        EXPECT_EQ(Notes(record_), c.notes);
    }
}

// Copied mesh keys are relative to the local position at time 0, stored (x, z, y), eases x 0.02.
TEST_F(ControllerSamplingTest, CopiedTcbPositionKeysAreRelativeWithConvertedEases) {
    Control &controller = *MovesBy(node_.get(), new Control(Class_ID(0x442312, 0), CTRL_POSITION_CLASS_ID));
    HostKey first = PointKey(0, 1, 2, 3);
    HostKey second = PointKey(30 * 160, 2, 4, 8);
    second.tens = 0.5f;
    second.cont = -0.25f;
    second.bias = 2.0f;
    second.easeIn = 25.0f;
    second.easeOut = 50.0f;
    controller.AddKey(first);
    controller.AddKey(second);
    SamplePositionKeys(&record_, &controller, 0, track_, clock_);
    ASSERT_EQ(track_->keyCount, 2u);
    // The node stands at its first key at time 0, the reference the keys are made relative to.
    EXPECT_EQ(node_->GetNodeTM(0).GetTrans(), Point3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(track_->first->position.x, 0.0f);
    EXPECT_EQ(track_->first->position.y, 0.0f);
    EXPECT_EQ(track_->first->position.z, 0.0f);
    const KeyRecord *k = track_->first->next;
    EXPECT_EQ(k->position.x, 1.0f);
    EXPECT_EQ(k->position.y, 5.0f);  // host z
    EXPECT_EQ(k->position.z, 2.0f);  // host y
    EXPECT_EQ(k->positionTcb.tension, 0.5f);
    EXPECT_EQ(k->positionTcb.continuity, -0.25f);
    EXPECT_EQ(k->positionTcb.bias, 2.0f);  // clamped only when the preview hands it on
    EXPECT_EQ(k->positionTcb.easeIn, 25.0f * 0.02f);
    EXPECT_EQ(k->positionTcb.easeOut, 50.0f * 0.02f);
}

// Two keys per change: the old value where it last changed, the new one where it first shows.
TEST_F(ControllerSamplingTest, SampledPositionKeepsOnlyTheChanges) {
    Control *bezier = MoveFromFrame10To20();
    SamplePositionKeys(&record_, bezier, 0, track_, clock_);
    std::vector<KeyView> expected = {{0, 0x01}};
    for (int frame = 11; frame <= 20; ++frame) expected.push_back({frame * 160, 0x01});
    EXPECT_EQ(Keys(track_), expected);
    EXPECT_EQ(track_->first->position.x, 0.0f);
    const KeyRecord *last = track_->first;
    while (last->next != nullptr) last = last->next;
    EXPECT_EQ(last->position.x, 10.0f);
    EXPECT_EQ(track_->positionExtrapolation, 0x20002u);
    EXPECT_EQ(track_->lastSampleTime, 20 * 160);
    EXPECT_EQ(Notes(record_), std::vector<std::string>{kPositionSampledNote});
}

// A camera's keys, copied or sampled, are its world places with the parent at rest: the engine carries
// them by the parent's motion away from rest. Here the parent stands unturned at (100, 0, 0).
TEST_F(ControllerSamplingTest, CameraPositionsAreNotMadeRelative) {
    INode parent("Parent");
    parent.SetNodeTM(0, TransMatrix(Point3(100.0f, 0.0f, 0.0f)));
    record_.kindFlags = NODE_CAMERA | NODE_EXPORT;
    record_.parent = &parent;
    parent.AttachChild(node_.release(), 0);
    INode *camera = parent.GetChildNode(0);
    record_.node = camera;
    // The file and the preview link the camera to the parent only when the parent is a ticked dummy or
    // mesh; under any other the keys are world places, never parent-relative ones.
    for (const bool linked : {true, false}) {
        SCOPED_TRACE(linked ? "linked" : "link cut");
        if (linked) theExporterUtility.AddNodeRecord(theExporterUtility.nodes, &parent, NODE_DUMMY);

        // A TCB position standing at (1, 2, 3) relative to the parent: copied under a link, sampled
        // (and so held, with no key) without one.
        Control *tcb = MovesBy(camera, new Control(Class_ID(0x442312, 0), CTRL_POSITION_CLASS_ID));
        tcb->AddKey(PointKey(0, 1, 2, 3));
        KeyTrack *copied = CreateKeyTrack(&record_);
        SamplePositionKeys(&record_, tcb, 0, copied, clock_);
        if (linked) {
            ASSERT_EQ(copied->keyCount, 1u);
            EXPECT_EQ(copied->first->position.x, 101.0f);
        }
        for (const KeyRecord *r = copied->first; !linked && r != nullptr; r = r->next) EXPECT_EQ(r->position.x, 101.0f);
        FreeKeyTrack(copied);

        // A Bezier position stepping from x 1 to x 5 at frame 1.
        KeyTrack *sampled = CreateKeyTrack(&record_);
        Control *bezier =
            MovesBy(camera, host_controllers::Keyed(Class_ID(0x2008, 0), CTRL_POSITION_CLASS_ID,
                                                    {Step(PointKey(0, 1, 2, 3)), PointKey(160, 5, 2, 3)}));
        SamplePositionKeys(&record_, bezier, 0, sampled, SamplingClock{0, 160, 160});
        ASSERT_EQ(sampled->keyCount, 2u);  // (0,0,0) at 0 then the first sample, the same tick
        EXPECT_EQ(sampled->first->position.x, 101.0f);
        EXPECT_EQ(sampled->first->next->position.x, 105.0f);
        FreeKeyTrack(sampled);
        FreeNodeRecords(theExporterUtility.nodes);
        FreeLogEntries(&record_.log);
    }
    record_.node = nullptr;
}

// Each controller is the node's own rotation controller. The copied linear one has one key; the sampled
// TCB one turns the node by 0.5 about z at frame 1 and holds the turn at frame 2; a float controller in the
// rotation slot turns nothing and gives nothing.
TEST_F(ControllerSamplingTest, RotationControllerClassDecidesCopyOrSample) {
    const Quat turned = QFromAngAxis(0.5f, Point3(0.0f, 0.0f, 1.0f));
    struct Case {
        const char *name;
        Class_ID id;
        std::vector<HostKey> keys;
        size_t expectedKeys;
        uint32_t word;
        size_t notes;
    };
    const Case cases[] = {
        {"linear rotation copied", Class_ID(0x2003, 0), {host_controllers::RotationKey(320, Quat())}, 1, 0x30002, 0},
        {"TCB rotation sampled",
         Class_ID(0x442313, 0),
         {host_controllers::RotationKey(0, Quat()), host_controllers::RotationKey(160, turned),
          host_controllers::RotationKey(320, turned)},
         2,
         0x20002,
         1},
        {"float class gives nothing", Class_ID(0x2001, 0), {host_controllers::FloatKey(320, 0.0f)}, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ResetTrack();
        track_->rotation = Quaternion{0, 0, 0, 1};
        Control *controller = TurnsBy(node_.get(), host_controllers::Keyed(c.id, CTRL_ROTATION_CLASS_ID, c.keys));
        controller->SetORT(ORT_CONSTANT, ORT_BEFORE);
        controller->SetORT(ORT_CYCLE, ORT_AFTER);
        SampleRotationKeys(&record_, controller, track_, SamplingClock{0, 320, 160});
        EXPECT_EQ(track_->keyCount, c.expectedKeys);
        EXPECT_EQ(track_->rotationExtrapolation, c.word);
        EXPECT_EQ(Notes(record_).size(), c.notes);
    }
}

TEST_F(ControllerSamplingTest, VisibilityFromLinearFloatAndOnOffKeys) {
    Control linear(Class_ID(0x2001, 0), CTRL_FLOAT_CLASS_ID);
    linear.SetKeyLayout(HostKeyLayout::LinearFloat);
    const float values[] = {0.0f, -0.0f, 0.001f, -1.0f};
    for (int i = 0; i < 4; ++i) {
        HostKey key;
        key.time = i * 160;
        key.value[0] = values[i];
        linear.AddKey(key);
    }
    SampleVisibilityKeys(&record_, &linear, track_, clock_);
    std::vector<int> hidden;
    for (const KeyRecord *r = track_->first; r != nullptr; r = r->next) hidden.push_back(r->hidden);
    // Between keys the value runs straight: it rises above 0 just after -0.0 and falls to 0 a fraction of a
    // tick after 0.001, so the node shows from 161 and hides from 321.
    EXPECT_EQ(Keys(track_),
              (std::vector<KeyView>{{0, 0x10}, {160, 0x10}, {161, 0x10}, {320, 0x10}, {321, 0x10}, {480, 0x10}}));
    EXPECT_EQ(hidden, (std::vector<int>{1, 1, 0, 0, 1, 1}));
    EXPECT_TRUE(Notes(record_).empty());

    FreeKeyRecords(track_);
    Control onOff(BOOLCNTRL_CLASS_ID, CTRL_FLOAT_CLASS_ID);
    HostKey key;
    key.time = 5 * 160;
    onOff.AddKey(key);
    key.time = 10 * 160;
    onOff.AddKey(key);
    onOff.SetOnOffStart(false);  // off, on at frame 5, off again at frame 10
    record_.hidden = 0;
    SampleVisibilityKeys(&record_, &onOff, track_, clock_);
    EXPECT_EQ(Keys(track_), (std::vector<KeyView>{{0, 0x10}, {800, 0x10}, {1600, 0x10}}));
    hidden.clear();
    for (const KeyRecord *r = track_->first; r != nullptr; r = r->next) hidden.push_back(r->hidden);
    EXPECT_EQ(hidden, (std::vector<int>{1, 0, 1}));
    EXPECT_EQ(record_.hidden, 1);
}

// The node's Bezier visibility: shown, then hidden from frame 3 on.
TEST_F(ControllerSamplingTest, SampledVisibilityChangesAndTheBlockThatCarriesIt) {
    node_->SetVisController(host_controllers::Keyed(
        Class_ID(0x2007, 0), CTRL_FLOAT_CLASS_ID,
        {Step(host_controllers::FloatKey(0, 1.0f)), host_controllers::FloatKey(3 * 160, 0.0f)}));
    SampleVisibilityKeys(&record_, node_->GetVisController(), track_, clock_);
    EXPECT_EQ(Keys(track_), (std::vector<KeyView>{{0, 0x10}, {480, 0x10}}));
    EXPECT_EQ(Notes(record_), std::vector<std::string>{kVisibilitySampledNote});
    const auto block = ReadBlock(EmitToFile(track_, KeyTrackKind::MeshNode), kiro::reader::KeyBlockKind::MeshNode);
    ASSERT_EQ(block.keys.size(), 2u);
    EXPECT_EQ(kiro::reader::FindChannel(block.keys[0], "visibility")->fields, std::vector<uint32_t>{0});
    EXPECT_EQ(kiro::reader::FindChannel(block.keys[1], "visibility")->fields, std::vector<uint32_t>{1});
}

TEST_F(ControllerSamplingTest, RecordsFindTheirTracksInTheNodeTrackList) {
    List &tracks = theExporterUtility.nodeTracks;
    const int32_t before = tracks.count;
    AddListElement(&tracks, track_);
    record_.keyTrack[KEY_TRACK_NODE] = before;
    record_.keyTrack[KEY_TRACK_TARGET] = NO_KEY_TRACK;
    EXPECT_EQ(NodeKeyTrack(&record_, KEY_TRACK_NODE), track_);
    EXPECT_EQ(NodeKeyTrack(&record_, KEY_TRACK_TARGET), nullptr);
    record_.keyTrack[KEY_TRACK_NODE] = before + 1;  // past the list's end
    EXPECT_EQ(NodeKeyTrack(&record_, KEY_TRACK_NODE), nullptr);

    // Without a track the sampler leaves the record alone.
    Control bezier(Class_ID(0x2008, 0), CTRL_POSITION_CLASS_ID);
    SamplePositionKeys(&record_, &bezier, 1);
    EXPECT_EQ(record_.log.count, 0);
    RemoveListElement(&tracks, track_);
}

// A value the host holds from the range's start up to tick 160 and then changes: the first change is keyed
// from tick 0 when the range holds 0, so the still stretch before 0 plays still; a range that starts after 0
// keys from its first sample, and one wholly before the change keys nothing.
TEST_F(ControllerSamplingTest, AStillStartIsKeyedFromTickZero) {
    Control *bezier = MovesBy(
        node_.get(), host_controllers::Keyed(Class_ID(HYBRIDINTERP_POSITION_CLASS_ID, 0), CTRL_POSITION_CLASS_ID,
                                             {Straight(host_controllers::PointKey(160, Point3(0.0f, 0.0f, 0.0f))),
                                              Straight(host_controllers::PointKey(480, Point3(2.0f, 0.0f, 0.0f)))}));
    struct Case {
        const char *name;
        SamplingClock clock;
        std::vector<TimeValue> expected;
    };
    const Case cases[] = {
        {"before 0", {-800, 640, 160}, {0, 320, 480}},
        {"off a frame before 0", {-250, 640, 160}, {0, 320, 480}},
        {"at 0", {0, 640, 160}, {0, 320, 480}},
        {"after 0", {320, 640, 160}, {320, 480}},
        {"wholly before the change", {-800, -160, 160}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ResetTrack();
        SamplePositionKeys(&record_, bezier, 0, track_, c.clock);
        std::vector<TimeValue> keyed;
        for (const KeyView &k : Keys(track_)) keyed.push_back(k.time);
        EXPECT_EQ(keyed, c.expected);
    }
}

// Copied rotation keys are turns away from the controller's own turn at tick 0, whatever signs the node's
// scale has: the first key of a node turned by its keys from q to q x d is no turn, the last d.
TEST_F(ControllerSamplingTest, CopiedRotationKeysStartUnturnedWhateverTheMirror) {
    const Quat base = QFromAngAxis(0.4f, Point3(1.0f, 0.0f, 0.0f)), d = QFromAngAxis(1.2f, Point3(0.0f, 0.0f, 1.0f));
    const Point3 signs[] = {Point3(1.0f, 1.0f, 1.0f),   Point3(-1.0f, 1.0f, 1.0f),  Point3(1.0f, -1.0f, 1.0f),
                            Point3(1.0f, 1.0f, -1.0f),  Point3(-1.0f, -1.0f, 1.0f), Point3(1.0f, -1.0f, -1.0f),
                            Point3(-1.0f, 1.0f, -1.0f), Point3(-1.0f, -1.0f, -1.0f)};
    for (const Point3 &s : signs) {
        SCOPED_TRACE(std::to_string(s.x) + " " + std::to_string(s.y) + " " + std::to_string(s.z));
        ResetTrack();
        node_->SetLocalTM(Point3(1.0f, 2.0f, 3.0f), base, s);
        TurnsBy(node_.get(), host_controllers::Keyed(Class_ID(LININTERP_ROTATION_CLASS_ID, 0), CTRL_ROTATION_CLASS_ID,
                                                     {host_controllers::RotationKey(0, base),
                                                      host_controllers::RotationKey(4800, base * d)}));
        SampleRotationKeys(&record_, node_->GetTMController()->GetRotationController(), track_, clock_);
        ASSERT_EQ(track_->keyCount, 2u);
        const Quaternion &first = track_->first->rotation, &last = track_->first->next->rotation;
        EXPECT_NEAR(std::fabs(first.w), 1.0f, 1e-6f);
        const float sign = last.w * d.w < 0.0f ? -1.0f : 1.0f;
        EXPECT_NEAR(sign * last.x, d.x, 1e-5f);
        EXPECT_NEAR(sign * last.y, d.z, 1e-5f);  // stored (x, z, y, w)
        EXPECT_NEAR(sign * last.z, d.y, 1e-5f);
        EXPECT_NEAR(sign * last.w, d.w, 1e-5f);
    }
}

}  // namespace
}  // namespace animation_test
