// BON chunks: bone indices and links per skeleton, the root decision, names, and key blocks, written
// through the file frame and read back by kirocheck.
#include <gtest/gtest.h>

#include <cstring>

#include "bones_fixture.h"
#include "host_controllers.h"

namespace bones_test {
namespace {

// All bits set means no parent. 0 can't serve, since it is a valid link: a child of its skeleton's
// first bone has link 0.
constexpr uint32_t kNoLink = 0xFFFFFFFFu;

struct Expected {
    const char *name;
    uint32_t flags;
    uint16_t index;
    uint32_t link;
};

// Compares in file order, so a bone written in the wrong place fails even if its values are right.
// The size is asserted first to keep the indexing in bounds; that assertion leaves this helper
// only, and the calling test runs on.
void ExpectBones(const std::vector<ReadBone> &bones, const std::vector<Expected> &expected) {
    ASSERT_EQ(bones.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(bones[i].body.name, expected[i].name);
        EXPECT_EQ(bones[i].object.flags, expected[i].flags);
        EXPECT_EQ(bones[i].object.nodeIndex, expected[i].index);
        EXPECT_EQ(bones[i].object.link, expected[i].link);
    }
}

TEST_F(BonesTest, ChainUnderTheSceneRootCountsFromTheRoot) {
    INode *root = scene.AddBoneHelper("Root").World(At(0, 0, 0));
    INode *upper = scene.AddBoneHelper("Upper").Under(root).World(At(0, 10, 0));
    scene.AddBoneHelper("Lower").Under(upper).World(At(0, 20, 0));
    Record();
    // A link is the parent's index within the same skeleton: Lower has index 2 and links to 1,
    // which is Upper. Only the root carries flags 0x3 and no link.
    ExpectBones(WriteMotionFile(), {{"Root", 0x3, 0, kNoLink}, {"Upper", 0, 1, 0}, {"Lower", 0, 2, 1}});
    EXPECT_EQ(Node("Lower")->boneIndex, 2);
}

TEST_F(BonesTest, SecondSkeletonAndDummyLinkedBoneStartAfresh) {
    INode *first = scene.AddBoneHelper("First").World(At(0, 0, 0));
    scene.AddBoneHelper("FirstArm").Under(first).World(At(5, 0, 0));
    INode *second = scene.AddBoneHelper("Second").World(At(0, 0, 9));
    INode *arm = scene.AddBoneHelper("SecondArm").Under(second).World(At(5, 0, 9));
    scene.AddBoneHelper("SecondHand").Under(arm).World(At(8, 0, 9));
    // Held has a parent in the scene, but a dummy is no bone, so there is no bone index to link to
    // and Held has to become a root.
    INode *dummy = scene.AddDummy("Holder");
    INode *held = scene.AddBoneHelper("Held").Under(dummy).World(At(1, 1, 1));
    scene.AddBoneHelper("HeldTip").Under(held).World(At(2, 1, 1));
    Record();
    EXPECT_EQ(Node("Held")->kindFlags & NODE_KIND_MASK, NODE_BONE);
    // Indices restart at 0 with each root, so link 1 of SecondHand means SecondArm and not
    // FirstArm. A link can be resolved only among the bones since the last root.
    ExpectBones(WriteMotionFile(), {{"First", 0x3, 0, kNoLink},
                                    {"FirstArm", 0, 1, 0},
                                    {"Second", 0x3, 0, kNoLink},
                                    {"SecondArm", 0, 1, 0},
                                    {"SecondHand", 0, 2, 1},
                                    {"Held", 0x3, 0, kNoLink},
                                    {"HeldTip", 0, 1, 0}});
}

TEST_F(BonesTest, BipedBodyIsTheRootAndFootstepsAreNoBones) {
    INode *body = scene.AddBipedBody("Bip01").World(At(0, 0, 0));
    INode *pelvis = scene.AddBipedPart("Bip01 Pelvis").Under(body).World(At(0, 0, 1));
    scene.AddBipedPart("Bip01 Spine").Under(pelvis).World(At(0, 0, 2));
    // The footsteps hang under the body like the pelvis does, yet they get no record at all, and
    // so neither a chunk nor an index.
    scene.AddFootsteps("Bip01 Footsteps").Under(body);
    Record();
    EXPECT_EQ(Node("Bip01 Footsteps"), nullptr);
    ExpectBones(WriteMotionFile(), {{"Bip01", 0x3, 0, kNoLink}, {"Bip01 Pelvis", 0, 1, 0}, {"Bip01 Spine", 0, 2, 1}});
}

// Golden bytes of a root bone without keys, from the chunk's layout.
TEST_F(BonesTest, RootChunkBytes) {
    scene.AddBoneHelper("Root").World(At(1, 2, 3));
    Record();
    ASSERT_EQ(WriteMotionFile().size(), 1u);
    const std::vector<uint8_t> bytes = ReadBack("motion.act");
    // The size counts the chunk's own header: 8 header bytes, 8 for flags, index and padding, 4
    // for the link, 12 for the position, 16 for the rotation and 5 for the name make 53. The
    // position (1, 2, 3) is stored as (1, 3, 2), and the name is a length byte followed by its
    // characters without a terminator.
    const std::vector<uint8_t> expected = {
        0x42, 0x4F, 0x4E, 0x01, 0x35, 0x00, 0x00, 0x00,                          // "BON" 1, size 53
        0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,                          // root flags, index 0, padding
        0xFF, 0xFF, 0xFF, 0xFF,                                                  // no parent
        0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x40, 0x40, 0x00, 0x00, 0x00, 0x40,  // (1, 3, 2)
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x3F,  // identity
        0x04, 'R',  'o',  'o',  't',
    };
    // The first 16 bytes lie ahead of the chunk and are left out of the comparison. Asserting the
    // total size first keeps begin() + 16 inside the vector.
    ASSERT_EQ(bytes.size(), 16 + expected.size());
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 16, bytes.end()), expected);
}

TEST_F(BonesTest, LongNameIsCutTo64Bytes) {
    const std::string name(80, 'n');
    scene.AddBoneHelper(name).World(At(0, 0, 0));
    Record();
    const std::vector<ReadBone> bones = WriteMotionFile();
    ASSERT_EQ(bones.size(), 1u);
    EXPECT_EQ(bones[0].body.name, std::string(64, 'n'));
}

TEST_F(BonesTest, NumberingGoesOnPastWhatTheEngineHolds) {
    // Each bone hangs under the one before, so the link is the index less one: bone 199 links to
    // 198. The file must number past the 128 bones at which a preview skeleton stops.
    INode *parent = scene.AddBoneHelper("Bone0").World(At(0, 0, 0));
    for (int i = 1; i < 200; ++i) {
        parent = scene.AddBoneHelper("Bone" + std::to_string(i)).Under(parent).World(At(0, 0, float(i)));
    }
    Record();
    const std::vector<ReadBone> bones = WriteMotionFile();
    ASSERT_EQ(bones.size(), 200u);
    EXPECT_EQ(bones[199].object.nodeIndex, 199);
    EXPECT_EQ(bones[199].object.link, 198u);
}

TEST_F(BonesTest, NonRootBoneWithoutParentRecordIsRefusedWithABox) {
    INode *root = scene.AddBoneHelper("Root").World(At(0, 0, 0));
    scene.AddBoneHelper("Orphan").Under(root).World(At(1, 0, 0));
    Record();
    // The parent is cleared after Record, which leaves a record that is neither a root nor linked
    // to a parent. An ordinary scene doesn't produce this state, so the test sets it by hand.
    Node("Orphan")->parent = nullptr;
    // The answer and the expected texts must be queued before ExportBone runs, because the box
    // comes up inside that call.
    kiro::testing::QueueMessageBoxAnswer(IDOK, "Bone not ROOT without parent !!!", "Bones Error");
    EXPECT_EQ(ExportBone(Node("Orphan"), 0), 0);
    ASSERT_EQ(kiro::testing::MessageBoxCalls().size(), 1u);
    EXPECT_EQ(kiro::testing::MessageBoxCalls()[0].owner, nullptr);
    EXPECT_EQ(kiro::testing::MessageBoxCalls()[0].type, static_cast<UINT>(MB_OK));
}

// Keys come from the preview's tracks: the root moves from frame 10 on, the arm turns, the other
// child stays where it is on the root.
TEST_F(BonesTest, KeyBlocksFollowOnlyForBonesThatMove) {
    scene.Host().SetAnimRange(Interval(0, 20 * 160));
    INode *root = scene.AddBoneHelper("Root").World(At(0, 0, 0));
    INode *arm = scene.AddBoneHelper("Arm").Under(root).World(At(10, 0, 0));
    scene.AddBoneHelper("Still").Under(root).World(At(0, 10, 0));
    // The root rests through frame 10 and then moves one unit a frame: 1 at frame 11 and 10 at
    // frame 20, the value checked in the last key.
    host_controllers::MovesBy(root, host_controllers::PlacePerFrame(20, [](int frame) {
                                  return Point3(frame > 10 ? float(frame - 10) : 0.0f, 0.0f, 0.0f);
                              }));
    host_controllers::TurnsBy(arm, host_controllers::TurnPerFrame(20, [](int frame) {
                                  return QFromAngAxis(0.01f * float(frame), Point3(0.0f, 0.0f, 1.0f));
                              }));
    Record();
    StartPreview();
    BuildPreviewBones();
    // The tracks must be built before the file is written, as the key blocks are taken from them.
    // RootBoneSeen is cleared because the rest rotation of a child depends on it, so writing
    // starts as if no root had been met yet.
    utility.BoneKeysWanted = 1;
    RootBoneSeen = 0;
    const std::vector<ReadBone> bones = WriteMotionFile();
    ASSERT_EQ(bones.size(), 3u);

    const ReadBone &r = bones[0];
    // The top bit is added to the usual flags when a key block follows: 0x3 becomes 0x80000003 for
    // the root, and 0 becomes 0x80000000 for the arm.
    EXPECT_EQ(r.object.flags, 0x80000003u);
    ASSERT_TRUE(r.body.hasKeys);
    ASSERT_EQ(r.body.keys.keys.size(), 11u);  // the rest pose at 0, then frames 11 to 20
    EXPECT_EQ(r.body.keys.keys[0].time, 0);
    EXPECT_EQ(r.body.keys.keys[1].time, 11 * 160);
    // Keys of the root carry 0x05 and have a position channel. Those of the arm below carry 0x04
    // and have none, since a child is keyed by its rotation alone.
    for (const kiro::reader::BlockKey &key : r.body.keys.keys) EXPECT_EQ(key.flags, 0x05);
    const kiro::reader::KeyChannelValue *last = kiro::reader::FindChannel(r.body.keys.keys.back(), "position");
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(Bits(last->fields[0]), 10.0f);

    const ReadBone &a = bones[1];
    EXPECT_EQ(a.object.flags, 0x80000000u);
    ASSERT_TRUE(a.body.hasKeys);
    // The arm turns from the first frame on, so each of the frames 1 to 20 gives a key, and the
    // rest pose at 0 makes 21.
    EXPECT_EQ(a.body.keys.keys.size(), 21u);
    for (const kiro::reader::BlockKey &key : a.body.keys.keys) {
        EXPECT_EQ(key.flags, 0x04);
        EXPECT_EQ(kiro::reader::FindChannel(key, "position"), nullptr);
    }

    // Still is carried along by the root in the world, but its pose relative to the root is
    // constant. It therefore keeps plain flags and gets no key block.
    EXPECT_EQ(bones[2].object.flags, 0u);
    EXPECT_FALSE(bones[2].body.hasKeys);
}

}  // namespace
}  // namespace bones_test
