// Skeletons: the registry, the transform state, the checksum and deletion from every scene.
#include <gtest/gtest.h>

#include "core/skeleton_internal.h"
#include "kiro/list.h"
#include "kiro/scene.h"
#include "kiro/skeleton.h"

namespace {

// Checks what happens to skeletons as whole objects: their place in the shared registry, the
// transform state kept in their flags, their checksum and their removal from scenes. The helper
// builds a root with two children, giving the checksum and scene tests known bones and a name to
// search for. The registry outlives each test, so tests delete what they create, directly or
// through a scene.
Skeleton *MakeSkeletonWithRootAndTwoChildren() {
    Skeleton *skeleton = CreateSkeleton();
    if (skeleton == nullptr) return nullptr;
    Bone *root = CreateBone();
    SetBoneRoot(root);
    AttachBoneToSkeleton(skeleton, nullptr, root, "Pelvis");
    AttachBoneToSkeleton(skeleton, "Pelvis", CreateBone(), "LeftThigh");
    AttachBoneToSkeleton(skeleton, "Pelvis", CreateBone(), "RightThigh");
    return skeleton;
}

TEST(SkeletonRegistry, CreateAppendsAndDeleteRemoves) {
    List *registry = GetSkeletonList();
    // Counts are compared with this starting value, because the registry is shared and need not be
    // empty here.
    const int32_t before = registry->count;
    Skeleton *a = CreateSkeleton();
    Skeleton *b = CreateSkeleton();
    ASSERT_TRUE(a && b);
    EXPECT_EQ(registry->count, before + 2);
    // Indices start at 0 and new entries go to the end, so a stands at before and b right after
    // it.
    EXPECT_EQ(GetListElementIndex(registry, b), before + 1);
    EXPECT_NE(a->poseSphere, nullptr);
    EXPECT_EQ(a->boneCount, 0);
    EXPECT_EQ(a->flags, 0);
    DeleteSkeleton(a);
    EXPECT_EQ(GetListElementIndex(registry, a), -1);
    EXPECT_EQ(registry->count, before + 1);
    DeleteSkeleton(b);
    EXPECT_EQ(registry->count, before);
}

TEST(SkeletonRegistry, DeleteAllEmptiesIt) {
    ASSERT_NE(MakeSkeletonWithRootAndTwoChildren(), nullptr);
    ASSERT_NE(CreateSkeleton(), nullptr);
    DeleteAllSkeletons();
    EXPECT_EQ(GetSkeletonList()->count, 0);
}

TEST(SkeletonTransformState, OnlyStateOneReadsBack) {
    const struct {
        int32_t state;
        uint16_t bits;
        int32_t readBack;
    } cases[] = {{1, 2, 1}, {5, 1, 0}, {0, 1, 0}, {1, 2, 1}, {-1, 1, 0}, {2, 1, 0}};
    Skeleton *skeleton = CreateSkeleton();
    ASSERT_NE(skeleton, nullptr);
    skeleton->flags = 0xFFF0;
    EXPECT_EQ(GetSkeletonXFormState(skeleton), 0);
    for (const auto &c : cases) {
        SetSkeletonXFormState(skeleton, c.state);
        EXPECT_EQ(skeleton->flags & 3, c.bits) << c.state;
        EXPECT_EQ(skeleton->flags & ~3, 0xFFF0) << "the other bits stay";
        EXPECT_EQ(GetSkeletonXFormState(skeleton), c.readBack) << c.state;
    }
    // Both bits set reads as 0, so the getter must compare the whole two-bit field with 2 and not
    // just test the upper bit.
    skeleton->flags = 3;
    EXPECT_EQ(GetSkeletonXFormState(skeleton), 0);
    DeleteSkeleton(skeleton);
}

TEST(SkeletonChecksum, SumsFlagsParentsAndChildCounts) {
    Skeleton *skeleton = MakeSkeletonWithRootAndTwoChildren();
    ASSERT_NE(skeleton, nullptr);
    CalcSkeletonChecksum(skeleton);
    EXPECT_EQ(skeleton->checksum, 32769u);  // (32768 - 1 + 2) + 2 x (0 + 0 + 0)
    AttachBoneToSkeleton(skeleton, "LeftThigh", CreateBone(), "LeftCalf");
    CalcSkeletonChecksum(skeleton);
    EXPECT_EQ(skeleton->checksum, 32769u + 1u + 1u);  // the thigh's child and the calf's parent index
    Skeleton *empty = CreateSkeleton();
    ASSERT_NE(empty, nullptr);
    // A leftover value shows that the sum starts from zero and is stored even when there are no
    // bones.
    empty->checksum = 99;
    CalcSkeletonChecksum(empty);
    EXPECT_EQ(empty->checksum, 0u);
    DeleteSkeleton(empty);
    DeleteSkeleton(skeleton);
}

TEST(SkeletonDelete, LeavesEverySceneThatListsIt) {
    Scene *first = CreateScene();
    Scene *second = CreateScene();
    Skeleton *skeleton = MakeSkeletonWithRootAndTwoChildren();
    Skeleton *other = CreateSkeleton();
    ASSERT_TRUE(first && second && skeleton && other);
    AssignSkeletonToScene(first, skeleton);
    AssignSkeletonToScene(second, other);
    // The skeleton is listed second here, behind other, so its removal must find the right entry
    // and leave other in place.
    AssignSkeletonToScene(second, skeleton);
    EXPECT_EQ(SearchSkeletonByName(second, "Pelvis"), skeleton);
    DeleteSkeleton(skeleton);
    EXPECT_EQ(first->skeletons.count, 0);
    EXPECT_EQ(second->skeletons.count, 1);
    // Only other is left in this scene, and it has no bones whose name could match.
    EXPECT_EQ(SearchSkeletonByName(second, "Pelvis"), nullptr);
    DeleteScene(first);
    // A scene deletes the skeletons it still lists, so deleting other separately as well would
    // release it twice.
    DeleteScene(second);  // deletes other
    EXPECT_EQ(GetListElementIndex(GetSkeletonList(), other), -1);
}

}  // namespace
