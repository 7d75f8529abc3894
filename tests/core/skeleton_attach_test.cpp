// Building skeletons bone by bone: the rebuilt block, parents, child indices, names and refusals.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/skeleton_internal.h"
#include "kiro/bounds.h"
#include "kiro/memory.h"
#include "kiro/skeleton.h"

namespace {

// Builds skeletons through AttachBoneToSkeleton and checks the block of bones that results. The
// fixture owns one fresh skeleton per test, and its Attach helper creates a bone, hands it over
// and releases it again when the call returns 0. Parents are given by name, so a parent must be
// attached before its children, and a null parent makes the new bone the root. The tests then read
// bone indices, names, child lists and block size back from the skeleton. Pointers into the block
// should be fetched again after each attach, since the bones may have moved.
std::vector<uint32_t> ChildrenOf(const Bone *bone) {
    const uint32_t *indices = GetBoneChildIndices(bone);
    if (indices == nullptr) return {};
    return std::vector<uint32_t>(indices, indices + bone->childCount);
}

class SkeletonAttachTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here makes GoogleTest skip the test body, so the tests use the skeleton
        // without checking it again.
        skeleton = CreateSkeleton();
        ASSERT_NE(skeleton, nullptr);
    }
    // GoogleTest runs this even when an ASSERT ended the test early, so the skeleton is released
    // on that path too.
    void TearDown() override { DeleteSkeleton(skeleton); }

    // Attaches a new bone under parent (null for the root); the result of the attach.
    int32_t Attach(const char *parent, const std::string &name) {
        Bone *bone = CreateBone();
        // EXPECT and not ASSERT, because the ASSERT macros return without a value and this
        // function returns an int32_t.
        EXPECT_NE(bone, nullptr);
        const int32_t attached = AttachBoneToSkeleton(skeleton, parent, bone, name.c_str());
        if (attached == 0) {
            // The sphere goes first, since its pointer is read from the bone that the next line
            // frees. After a successful attach neither may be freed here, because the skeleton
            // holds the sphere from then on.
            DeleteBVSphere(bone->sphere);
            FreeMemory(bone);  // a refused bone stays with the caller
        }
        return attached;
    }

    Skeleton *skeleton = nullptr;
};

TEST_F(SkeletonAttachTest, RootAndTwoChildren) {
    EXPECT_EQ(GetBoneIndexByName(skeleton, "Root"), -1) << "no bones yet";
    EXPECT_EQ(GetBonePointerByName(skeleton, "Root"), nullptr);
    ASSERT_EQ(Attach(nullptr, "Root"), 1);
    ASSERT_EQ(Attach("Root", "Left"), 1);
    ASSERT_EQ(Attach("Root", "Right"), 1);
    ASSERT_EQ(skeleton->boneCount, 3);
    EXPECT_EQ(skeleton->bones[0]->childCount, 2);
    EXPECT_EQ(ChildrenOf(skeleton->bones[0]), (std::vector<uint32_t>{1, 2}));
    EXPECT_EQ(skeleton->bones[0]->parent, -1);
    EXPECT_EQ(skeleton->bones[1]->parent, 0);
    EXPECT_EQ(skeleton->bones[2]->parent, 0);
    // A bone without children has no index array at all, which is the case ChildrenOf turns into
    // an empty vector.
    EXPECT_EQ(GetBoneChildIndices(skeleton->bones[1]), nullptr);
    EXPECT_EQ(std::string(skeleton->names[2].text), "Right");
    EXPECT_EQ(GetBoneIndexByName(skeleton, "Right"), 2);
    EXPECT_EQ(GetBoneIndexByName(skeleton, "right"), -1) << "letter case counts";
    EXPECT_EQ(GetBonePointerByName(skeleton, "Left"), skeleton->bones[1]);
    EXPECT_EQ(skeleton->bones[0], skeleton->boneBlock);
    // A slot's size depends on its bone's child count: here one slot for the root with two
    // children and two slots for leaves.
    EXPECT_EQ(skeleton->blockSize, static_cast<int32_t>(BoneSlotSize(2) + 2 * BoneSlotSize(0)));
}

TEST_F(SkeletonAttachTest, UnknownParentChangesNothing) {
    ASSERT_EQ(Attach(nullptr, "Root"), 1);
    Bone *bone = CreateBone();
    ASSERT_NE(bone, nullptr);
    // A recognisable value, read back after the refusal to show that the bone was neither released
    // nor overwritten.
    bone->restPosition = {1, 2, 3};
    const Bone *blockBefore = skeleton->boneBlock;
    EXPECT_EQ(AttachBoneToSkeleton(skeleton, "Nobody", bone, "Lost"), 0);
    EXPECT_EQ(skeleton->boneCount, 1);
    // The same address as before means the refusal came before any new block replaced the old one.
    EXPECT_EQ(skeleton->boneBlock, blockBefore);
    EXPECT_EQ(bone->restPosition.y, 2.0f) << "the refused bone is still the caller's";
    DeleteBVSphere(bone->sphere);
    FreeMemory(bone);

    Skeleton *empty = CreateSkeleton();
    ASSERT_NE(empty, nullptr);
    Bone *other = CreateBone();
    EXPECT_EQ(AttachBoneToSkeleton(empty, "Root", other, "Child"), 0) << "no bones to hang it on";
    DeleteBVSphere(other->sphere);
    FreeMemory(other);
    DeleteSkeleton(empty);
}

TEST_F(SkeletonAttachTest, LongNamesAreCutTo63Characters) {
    const std::string longName(80, 'x');
    ASSERT_EQ(Attach(nullptr, longName), 1);
    EXPECT_EQ(std::string(skeleton->names[0].text), longName.substr(0, 63));
    EXPECT_EQ(GetBoneIndexByName(skeleton, longName.substr(0, 63).c_str()), 0);
    // 64 characters is the shortest name that gets cut. The parent is looked up by its stored
    // 63-character form.
    ASSERT_EQ(Attach(longName.substr(0, 63).c_str(), std::string(64, 'y')), 1);
    EXPECT_EQ(std::string(skeleton->names[1].text), std::string(63, 'y'));
    EXPECT_EQ(skeleton->bones[1]->parent, 0);
}

TEST_F(SkeletonAttachTest, ReRootingReplacesEveryBone) {
    ASSERT_EQ(Attach(nullptr, "Old"), 1);
    ASSERT_EQ(Attach("Old", "OldChild"), 1);
    // A null parent on a skeleton that already has bones starts over instead of adding a second
    // root, so "New" takes index 0.
    ASSERT_EQ(Attach(nullptr, "New"), 1);  // the old bones and their spheres are released
    EXPECT_EQ(skeleton->boneCount, 1);
    EXPECT_EQ(GetBoneIndexByName(skeleton, "Old"), -1);
    EXPECT_EQ(GetBoneIndexByName(skeleton, "New"), 0);
    EXPECT_EQ(skeleton->bones[0]->childCount, 0);
}

TEST_F(SkeletonAttachTest, SignedByteLimitsAreRefused) {
    ASSERT_EQ(Attach(nullptr, "b0"), 1);
    // Attaches b1 to b127 under b0. With the root that makes 128 bones, so the highest index is
    // 127, the largest value a signed byte holds.
    for (int i = 1; i < kMaxBoneChildren + 1; ++i) ASSERT_EQ(Attach("b0", "b" + std::to_string(i)), 1) << i;
    EXPECT_EQ(skeleton->bones[0]->childCount, 127);
    EXPECT_EQ(Attach("b0", "one_child_too_many"), 0);
    // b1 has no children yet, so this refusal can only come from the total number of bones.
    ASSERT_EQ(Attach("b1", "b128"), 0) << "bone 128 would not fit the signed 8-bit indices";
    EXPECT_EQ(skeleton->boneCount, 128);
    EXPECT_EQ(GetBoneIndexByName(skeleton, "b127"), 127);
}

// Random trees against a plain model: parents, child lists in attach order, names and alignment.
TEST_F(SkeletonAttachTest, RandomTreesMatchAModel) {
    // The fixed seed and the plain modulo below give the same tree on every run and platform.
    std::mt19937 random(1234);
    ASSERT_EQ(Attach(nullptr, "n0"), 1);
    std::vector<int> parents = {-1};
    std::vector<std::vector<uint32_t>> children(1);
    for (int i = 1; i < 60; ++i) {
        // parents holds one entry per bone attached so far, so the chosen index names an existing
        // bone.
        const int parent = static_cast<int>(random() % parents.size());
        ASSERT_EQ(Attach(("n" + std::to_string(parent)).c_str(), "n" + std::to_string(i)), 1);
        parents.push_back(parent);
        children.emplace_back();
        // Indices are appended in rising order, which is also the order the skeleton must keep in
        // its child list.
        children[parent].push_back(static_cast<uint32_t>(i));
    }
    ASSERT_EQ(skeleton->boneCount, 60);
    size_t blockSize = 0;
    const auto *block = reinterpret_cast<const unsigned char *>(skeleton->boneBlock);
    for (int i = 0; i < 60; ++i) {
        const Bone *bone = skeleton->bones[i];
        EXPECT_EQ(bone->parent, parents[i]) << i;
        EXPECT_EQ(ChildrenOf(bone), children[i]) << i;
        EXPECT_EQ(std::string(skeleton->names[i].text), "n" + std::to_string(i));
        EXPECT_EQ(reinterpret_cast<uintptr_t>(bone) % alignof(Bone), 0u) << i;
        // blockSize is still the sum of the slots before this bone, so the check proves that the
        // slots follow each other without gaps.
        EXPECT_EQ(reinterpret_cast<const unsigned char *>(bone), block + blockSize) << "bones in index order";
        blockSize += BoneSlotSize(bone->childCount);
    }
    EXPECT_EQ(static_cast<size_t>(skeleton->blockSize), blockSize);
}

TEST_F(SkeletonAttachTest, BoneContentsSurviveTheRebuilds) {
    Bone *root = CreateBone();
    ASSERT_NE(root, nullptr);
    SetBoneRoot(root);
    const Vector3 position = {1, 2, 3};
    SetBonePosition(root, &position, 1);
    // Saved before the attach so that the later comparison need not go through root, which the
    // skeleton has taken over.
    BVSphere *sphere = root->sphere;
    ASSERT_EQ(AttachBoneToSkeleton(skeleton, nullptr, root, "Root"), 1);
    for (int i = 0; i < 5; ++i) ASSERT_EQ(Attach("Root", "c" + std::to_string(i)), 1);
    const Bone *copy = skeleton->bones[0];
    EXPECT_EQ(copy->flags, BoneFlagRoot);
    EXPECT_EQ(copy->restPosition.z, 3.0f);
    // The y of the position stands in row 1, column 3, so the matrix keeps its translation in the
    // last column.
    EXPECT_EQ(copy->poseMatrix.m[1][3], 2.0f);
    EXPECT_EQ(copy->sphere, sphere) << "the skeleton's copy owns the bone's sphere";
}

}  // namespace
