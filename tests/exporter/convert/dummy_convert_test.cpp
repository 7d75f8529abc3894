// Dummy helpers: the undrawn cube and its track, the HLP chunk of a rotated dummy, and a dummy whose
// box has no X extent.
#include <algorithm>
#include <cmath>
#include <vector>

#include "convert/dummy_convert.h"
#include "host_controllers.h"
#include "placed_fixture.h"
#include "reader/byte_reader.h"
#include "reader/key_block.h"

namespace placed_test {
namespace {

class DummyTest : public PlacedObjectTest {
protected:
    static DummyObject *Box(INode *node) { return static_cast<DummyObject *>(node->GetObjectRef()); }
};

// Turned 90 degrees about the host Z axis, the dummy's box of 4 x 2 x 6 lies 2 along X and 4 along Y.
TEST_F(DummyTest, RotatedDummyKeepsTheIdentityInTheFileAndItsWorldBox) {
    auto dummy = host_.AddDummy("Pivot");
    Box(dummy)->SetBox(Box3(Point3(-2.0f, -1.0f, -3.0f), Point3(2.0f, 1.0f, 3.0f)));
    Matrix3 tm = RotateZMatrix(static_cast<float>(M_PI / 2.0));
    tm.SetTrans(Point3(5.0f, 6.0f, 7.0f));
    dummy.World(tm);
    NodeRecord *record = Record(dummy, NODE_DUMMY);
    ASSERT_NE(record, nullptr);
    // The host's current time is not the dummy's: it is taken at tick 0.
    host_.Host().SetTime(900);
    ASSERT_EQ(ExportDummy(record, 1), 1);

    auto *cube = static_cast<EngineMesh *>(record->engineObject);
    ASSERT_NE(cube, nullptr);
    EXPECT_STREQ(cube->name, "Pivot");
    EXPECT_EQ(cube->flags & 0x12000u, 0x12000u) << "undrawn and locked";
    EXPECT_NEAR(cube->extentMax.x * 2.0f, 2.0f, 1e-4f) << "side = the world box's X extent";
    EXPECT_NEAR(cube->modelMatrix.m[0][3], 5.0f, 1e-5f);
    EXPECT_NEAR(cube->modelMatrix.m[1][3], 7.0f, 1e-5f);
    EXPECT_NEAR(cube->modelMatrix.m[2][3], 6.0f, 1e-5f);
    EXPECT_EQ(cube->modelMatrix.m[0][1], 0.0f) << "no rotation";
    EXPECT_EQ(record->position.x, 0.0f);
    EXPECT_EQ(record->rotation.w, 1.0f);
    EXPECT_EQ(record->keyTrack[KEY_TRACK_TARGET], NO_KEY_TRACK);
    KeyTrack *track = Track(record, KEY_TRACK_NODE);
    ASSERT_NE(track, nullptr);
    EXPECT_NEAR(track->position.y, 7.0f, 1e-5f) << "x z y";

    const Bytes chunk = WriteScene([&] { ExportDummy(record, 0); }, HDR_HELPER);
    ASSERT_EQ(chunk.size(), 73u + 5u);
    EXPECT_EQ(U32(chunk, 0), 0x01504C48u);
    EXPECT_EQ(U32(chunk, 8), 0u) << "no keys";
    EXPECT_EQ(U32(chunk, 16), 0x0000FFFFu);
    // Position (x z y), the identity rotation, the world box from (4, 4, 4) to (6, 8, 10) as x z y.
    const float fields[] = {5, 7, 6, 0, 0, 0, 1, 4, 4, 4, 6, 10, 8};
    for (int i = 0; i < 13; ++i) EXPECT_NEAR(F32(chunk, 20 + 4 * i), fields[i], 1e-5f) << i;
    EXPECT_EQ(chunk[72], 5);
}

TEST_F(DummyTest, AnimatedDummyCarriesPositionKeysOnly) {
    auto dummy = host_.AddDummy("Mover");
    dummy.Controller(Class_ID(PRS_CONTROL_CLASS_ID, 0));
    auto *position = new Control(Class_ID(LININTERP_POSITION_CLASS_ID, 0), CTRL_POSITION_CLASS_ID);
    position->SetKeyLayout(HostKeyLayout::LinearPoint3);
    for (TimeValue t : {0, 320}) {
        HostKey key;
        key.time = t;
        key.value[0] = static_cast<float>(t);
        position->AddKey(key);
    }
    dummy.Node()->GetTMController()->SetPositionController(position);
    NodeRecord *record = Record(dummy, NODE_DUMMY);
    ASSERT_EQ(ExportDummy(record, 1), 1);
    EXPECT_NE(record->nodeSequence, nullptr);

    kiro::reader::CheckResult check;
    const Bytes chunk = WriteScene([&] { ExportDummy(record, 0); }, HDR_HELPER, &check);
    EXPECT_EQ(U32(chunk, 8), 0x80000001u);
    EXPECT_NE(check.frame->flags & HDR_SAMPLED_KEYS, 0u);
    kiro::reader::ByteReader reader(chunk, 0, "HLP");
    reader.Bytes(73 + 5, "the fields");
    const auto block = kiro::reader::ReadKeyBlock(reader, kiro::reader::KeyBlockKind::Dummy);
    ASSERT_EQ(block.keys.size(), 2u);
    for (const auto &key : block.keys) EXPECT_EQ(key.flags, 1);
    reader.ExpectEnd("the HLP chunk");
}

// A dummy under a sampled position controller, in ranges that do not start at 0: a still one gets no
// key, a moving one keys from the range's start, in the frame of its later keys (offsets from its
// placement), and never outside the range.
TEST_F(DummyTest, SampledDummyKeysStayInTheRangeAndRelative) {
    struct Case {
        const char *name;
        TimeValue start, end;
        bool moving;
    };
    const Case cases[] = {{"still, before 0", -800, 4800, false},
                          {"moving, before 0", -800, 4800, true},
                          {"moving, after 0", 1600, 4800, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        host_.Host().SetAnimRange(Interval(c.start, c.end));
        auto dummy = host_.AddDummy(c.name);
        dummy.Controller(Class_ID(PRS_CONTROL_CLASS_ID, 0));
        // Not a key-copy class: the exporter samples the node's transform. Keyed at every frame of the
        // range and at 0, where the dummy is placed: at 50, or one unit a frame from there.
        std::vector<HostKey> keys;
        for (TimeValue t = std::min<TimeValue>(c.start, 0); t <= c.end; t += 160) {
            keys.push_back(host_controllers::PointKey(
                t, Point3(50.0f + (c.moving ? static_cast<float>(t) / 160.0f : 0.0f), 0.0f, 0.0f)));
        }
        dummy.Node()->GetTMController()->SetPositionController(
            host_controllers::Keyed(Class_ID(0x2008, 0), CTRL_POSITION_CLASS_ID, keys));
        NodeRecord *record = Record(dummy, NODE_DUMMY);
        ASSERT_EQ(ExportDummy(record, 1), 1);
        KeyTrack *track = Track(record, KEY_TRACK_NODE);
        ASSERT_NE(track, nullptr);
        if (!c.moving) {
            EXPECT_EQ(track->keyCount, 0u);
            continue;
        }
        ASSERT_GT(track->keyCount, 0u);
        EXPECT_EQ(track->first->time, c.start);
        for (const KeyRecord *r = track->first; r != nullptr; r = r->next) {
            EXPECT_GE(r->time, c.start);
            EXPECT_LE(r->time, c.end);
            EXPECT_NEAR(r->position.x, static_cast<float>(r->time) / 160.0f, 1e-3f) << r->time;
        }
    }
}

// A dummy flattened along X gets no cube; its slots name no track, so its chunk takes no other
// object's keys.
TEST_F(DummyTest, FlatDummyHasNoCubeNorTrack) {
    // Another object's track sits at index 0 of the list.
    auto other = host_.AddDummy("Other");
    NodeRecord *first = Record(other, NODE_DUMMY);
    other.Controller(Class_ID(PRS_CONTROL_CLASS_ID, 0));
    auto *position = new Control(Class_ID(LININTERP_POSITION_CLASS_ID, 0), CTRL_POSITION_CLASS_ID);
    position->SetKeyLayout(HostKeyLayout::LinearPoint3);
    HostKey key;
    key.time = 160;
    position->AddKey(key);
    other.Node()->GetTMController()->SetPositionController(position);
    ASSERT_EQ(ExportDummy(first, 1), 1);

    auto flat = host_.AddDummy("Flat");
    flat.World(ScaleMatrix(Point3(0.0f, 1.0f, 1.0f)));
    NodeRecord *record = Record(flat, NODE_DUMMY);
    record->keyTrack[KEY_TRACK_NODE] = 0;  // as a zero-filled record would hold
    EXPECT_EQ(ExportDummy(record, 1), 0);
    EXPECT_EQ(record->engineObject, nullptr);
    EXPECT_EQ(record->keyTrack[KEY_TRACK_NODE], NO_KEY_TRACK);
    const Bytes chunk = WriteScene([&] { ExportDummy(record, 0); }, HDR_HELPER);
    EXPECT_EQ(U32(chunk, 8), 0u);
    EXPECT_EQ(chunk.size(), 73u + 4u);
}

TEST_F(DummyTest, HiddenDummyAndParentLink) {
    auto parent = host_.AddDummy("Parent");
    Record(parent, NODE_DUMMY);
    auto child = host_.AddDummy("Child");
    child.Under(parent).Hidden();
    NodeRecord *record = Record(child, NODE_DUMMY);
    ASSERT_EQ(ExportDummy(record, 1), 1);
    EXPECT_EQ(record->hidden, 1);
    const Bytes chunk = WriteScene([&] { ExportDummy(record, 0); }, HDR_HELPER);
    EXPECT_EQ(U32(chunk, 16), 0u) << "the parent's node index, high half 0";
}

}  // namespace
}  // namespace placed_test
