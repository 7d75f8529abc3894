// Growing a skeleton bone by bone: every attach rebuilds the bone block, the bone pointers and the names.
#include <cstring>

#include "core/memory_routines.h"
#include "core/skeleton_internal.h"
#include "kiro/bounds.h"
#include "kiro/memory.h"
#include "kiro/skeleton.h"

namespace {

// The three arrays of a skeleton, allocated together so that a failed attach changes nothing.
struct BoneArrays {
    // One allocation for all bone records, each followed directly by its child indices, so records
    // differ in size and cannot be reached by array indexing.
    Bone *block = nullptr;
    // Points at each record within block, in bone index order; the entries own nothing themselves.
    Bone **bones = nullptr;
    BoneName *names = nullptr;
};

// All or nothing: if one of the three allocations fails, the others are given back and false is
// returned, with the skeleton not yet touched.
bool AllocateBoneArrays(BoneArrays *arrays, size_t blockSize, int32_t boneCount) {
    const size_t count = static_cast<size_t>(boneCount);
    arrays->block = static_cast<Bone *>(AllocateMemory(static_cast<uint32_t>(blockSize)));
    arrays->bones = static_cast<Bone **>(AllocateMemory(static_cast<uint32_t>(count * sizeof(Bone *))));
    arrays->names = static_cast<BoneName *>(AllocateMemory(static_cast<uint32_t>(count * sizeof(BoneName))));
    if (arrays->block != nullptr && arrays->bones != nullptr && arrays->names != nullptr) return true;
    FreeMemory(arrays->block);
    FreeMemory(arrays->bones);
    FreeMemory(arrays->names);
    return false;
}

// Frees the arrays but not the spheres the bones point to, and leaves the skeleton's pointers
// stale, so a caller must store new arrays right after.
void ReleaseBoneArrays(Skeleton *skeleton) {
    FreeMemory(skeleton->boneBlock);
    FreeMemory(skeleton->bones);
    FreeMemory(skeleton->names);
}

// Names are compared as terminated texts, so a long one is cut to 63 characters.
void CopyBoneName(BoneName *entry, const char *name) {
    if (name == nullptr) return;
    CopyStringN(entry->text, name, KIRO_BONE_NAME_SIZE - 1);
    entry->text[KIRO_BONE_NAME_SIZE - 1] = '\0';
}

uint32_t *ChildIndices(Bone *bone) {
    return reinterpret_cast<uint32_t *>(reinterpret_cast<unsigned char *>(bone) + sizeof(Bone));
}

// The step depends on childCount, so the count must be final before moving on from a bone.
Bone *NextSlot(Bone *bone) {
    return reinterpret_cast<Bone *>(reinterpret_cast<unsigned char *>(bone) + BoneSlotSize(bone->childCount));
}

int32_t FindBone(const Skeleton *skeleton, const char *name) {
    for (int32_t i = 0; i < skeleton->boneCount; ++i) {
        if (CompareStrings(skeleton->names[i].text, name) == 0) return i;
    }
    return -1;
}

// The given bone becomes the only bone. Bones the skeleton had before are released.
int32_t AttachRoot(Skeleton *skeleton, Bone *bone, const char *boneName) {
    BoneArrays arrays;
    // Allocated before anything old is released: on failure the skeleton keeps its bones and the
    // caller keeps the given bone.
    if (!AllocateBoneArrays(&arrays, BoneSlotSize(0), 1)) return 0;
    for (int32_t i = 0; i < skeleton->boneCount; ++i) DeleteBVSphere(skeleton->bones[i]->sphere);
    ReleaseBoneArrays(skeleton);
    *arrays.block = *bone;
    arrays.block->childCount = 0;  // its child indices live in the block; it has none yet
    arrays.bones[0] = arrays.block;
    CopyBoneName(&arrays.names[0], boneName);
    skeleton->boneBlock = arrays.block;
    skeleton->bones = arrays.bones;
    skeleton->names = arrays.names;
    skeleton->boneCount = 1;
    skeleton->blockSize = static_cast<int32_t>(BoneSlotSize(0));
    // The record was copied into the block, its sphere pointer included, so only the caller's
    // allocation is freed. After a result of 1 the caller's pointer is dead.
    FreeMemory(bone);
    return 1;
}

int32_t AttachChild(Skeleton *skeleton, const char *parentName, Bone *bone, const char *boneName) {
    if (skeleton->names == nullptr || skeleton->boneCount < 1) return 0;
    const int32_t parentIndex = FindBone(skeleton, parentName);
    if (parentIndex < 0 || skeleton->bones[parentIndex] == nullptr) return 0;
    // The new bone's index and the parent's child count must fit their signed 8-bit fields.
    if (skeleton->boneCount >= kMaxSkeletonBones) return 0;
    if (skeleton->bones[parentIndex]->childCount >= kMaxBoneChildren) return 0;

    const int32_t oldCount = skeleton->boneCount;
    // Starts with the childless slot of the new bone, then adds every old slot, the parent's with
    // room for one more index. For a root with one child that gains a second, the slots are sized
    // for 0, 2 and 0 children.
    size_t blockSize = BoneSlotSize(0);
    for (int32_t i = 0; i < oldCount; ++i) {
        blockSize += BoneSlotSize(skeleton->bones[i]->childCount + (i == parentIndex ? 1 : 0));
    }
    BoneArrays arrays;
    if (!AllocateBoneArrays(&arrays, blockSize, oldCount + 1)) return 0;

    Bone *slot = arrays.block;
    // Old bones keep their order and so their indices, which keeps the copied parent and child
    // indices valid; the new bone takes index oldCount at the end.
    for (int32_t i = 0; i < oldCount; ++i) {
        Bone *old = skeleton->bones[i];
        *slot = *old;
        std::memcpy(ChildIndices(slot), ChildIndices(old), static_cast<size_t>(old->childCount) * sizeof(uint32_t));
        if (i == parentIndex) {
            // Written behind the indices just copied, before the count is raised. With two bones
            // and a parent that has one child, index 2 goes to position 1 and childCount becomes
            // 2.
            ChildIndices(slot)[slot->childCount] = static_cast<uint32_t>(oldCount);
            slot->childCount = static_cast<int8_t>(slot->childCount + 1);
        }
        arrays.bones[i] = slot;
        arrays.names[i] = skeleton->names[i];
        slot = NextSlot(slot);
    }
    *slot = *bone;
    slot->parent = static_cast<int8_t>(parentIndex);
    slot->childCount = 0;
    arrays.bones[oldCount] = slot;
    CopyBoneName(&arrays.names[oldCount], boneName);

    // The old arrays were the source of the copy, so they are released only now. Bone pointers and
    // child index pointers obtained earlier become invalid here.
    ReleaseBoneArrays(skeleton);
    skeleton->boneBlock = arrays.block;
    skeleton->bones = arrays.bones;
    skeleton->names = arrays.names;
    skeleton->boneCount = static_cast<int16_t>(oldCount + 1);
    skeleton->blockSize = static_cast<int32_t>(blockSize);
    FreeMemory(bone);
    return 1;
}

}  // namespace

extern "C" {

// A null parentName replaces the whole skeleton by this one bone; otherwise the bone is added
// below the first bone with that name. Returns 1 when the bone was taken over, and 0 with the
// skeleton unchanged and the bone still the caller's.
KIRO_API int32_t AttachBoneToSkeleton(Skeleton *skeleton, const char *parentName, Bone *bone, const char *boneName) {
    if (bone == nullptr) return 0;
    if (parentName == nullptr) return AttachRoot(skeleton, bone, boneName);
    return AttachChild(skeleton, parentName, bone, boneName);
}

}  // extern "C"
