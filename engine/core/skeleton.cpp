// Skeletons: creation, deletion, the global registry, the transform state, checksum and bone lookups.
#include "kiro/skeleton.h"
#include "core/memory_routines.h"
#include "core/scene_internal.h"
#include "core/scene_listing.h"
#include "core/skeleton_internal.h"
#include "kiro/bounds.h"
#include "kiro/memory.h"
#include "kiro/scene.h"

namespace {

// Registry of the skeletons made by CreateSkeleton and not yet deleted. CreateSkeleton adds to it
// as its last step and DeleteSkeleton takes out, so an entry here has its pose sphere.
List skeletonList = {0, 0, nullptr};

constexpr uint16_t kTransformStateMask = 0x3;
constexpr uint16_t kTransformStateAnimated = 0x2;
constexpr uint16_t kTransformStateOther = 0x1;

// Linear search for the exact name; the first match wins, so a later bone with the same name is
// never found. Gives -1 when no name matches or the skeleton has no name array yet.
int32_t FindBoneIndex(const Skeleton *skeleton, const char *name) {
    if (skeleton->names == nullptr) return -1;
    for (int32_t i = 0; i < skeleton->boneCount; ++i) {
        if (CompareStrings(skeleton->names[i].text, name) == 0) return i;
    }
    return -1;
}

}  // namespace

List *GetSkeletonList() { return &skeletonList; }

// Ends because each DeleteSkeleton takes its skeleton out of the registry, which brings another to
// slot 0. An index counting upwards would skip entries as the list shrinks.
void DeleteAllSkeletons() {
    while (skeletonList.count > 0) DeleteSkeleton(static_cast<Skeleton *>(skeletonList.items[0]));
}

extern "C" {

KIRO_API Skeleton *CreateSkeleton(void) {
    auto *skeleton = static_cast<Skeleton *>(AllocateMemory(sizeof(Skeleton)));
    if (skeleton == nullptr) return nullptr;
    skeleton->poseSphere = CreateBVSphere();
    if (skeleton->poseSphere == nullptr) {
        FreeMemory(skeleton);
        return nullptr;
    }
    const int32_t listed = skeletonList.count;
    AddListElement(&skeletonList, skeleton);
    if (skeletonList.count == listed) {  // no memory for the larger registry: a skeleton must be in it
        DeleteBVSphere(skeleton->poseSphere);
        FreeMemory(skeleton);
        return nullptr;
    }
    return skeleton;
}

KIRO_API void DeleteSkeleton(Skeleton *skeleton) {
    if (skeleton == nullptr) return;
    // Every scene, not only the first: a scene must never keep a freed skeleton.
    RemoveFromEveryListingScene(ListedKind::Skeleton, skeleton,
                                [skeleton](Scene *scene) { RemoveSkeletonFromScene(scene, skeleton); });
    DeleteBVSphere(skeleton->poseSphere);
    // The sphere pointers are read from the bone records, so the spheres go before the block that
    // holds those records.
    for (int32_t i = 0; i < skeleton->boneCount; ++i) DeleteBVSphere(skeleton->bones[i]->sphere);
    FreeMemory(skeleton->boneBlock);
    FreeMemory(skeleton->bones);
    FreeMemory(skeleton->names);
    RemoveListElement(&skeletonList, skeleton);
    FreeMemory(skeleton);
}

// State 1 sets bit 0x2, any other value sets 0x1, and the remaining flags stay: flags 0x7 with
// state 1 become 0x6.
KIRO_API void SetSkeletonXFormState(Skeleton *skeleton, int32_t state) {
    const uint16_t bits = state == 1 ? kTransformStateAnimated : kTransformStateOther;
    skeleton->flags = static_cast<uint16_t>((skeleton->flags & ~kTransformStateMask) | bits);
}

KIRO_API int32_t GetSkeletonXFormState(Skeleton *skeleton) {
    return (skeleton->flags & kTransformStateMask) == kTransformStateAnimated ? 1 : 0;
}

KIRO_API void CalcSkeletonChecksum(Skeleton *skeleton) {
    uint32_t sum = 0;
    for (int32_t i = 0; i < skeleton->boneCount; ++i) {
        const Bone *bone = skeleton->bones[i];
        sum += bone->flags;
        // Parent is widened with its sign, so a parent of -1 adds 0xFFFFFFFF, which takes one off
        // the wrapping sum. Names and bone order do not affect the result.
        sum += static_cast<uint32_t>(static_cast<int32_t>(bone->parent));
        sum += static_cast<uint32_t>(static_cast<int32_t>(bone->childCount));
    }
    skeleton->checksum = sum;
}

// The pointer leads into the bone block, which a successful attach replaces; look the bone up
// again afterwards.
KIRO_API Bone *GetBonePointerByName(Skeleton *skeleton, const char *name) {
    const int32_t index = FindBoneIndex(skeleton, name);
    return index >= 0 ? skeleton->bones[index] : nullptr;
}

KIRO_API int8_t GetBoneIndexByName(Skeleton *skeleton, const char *name) {
    return static_cast<int8_t>(FindBoneIndex(skeleton, name));
}

KIRO_API const uint32_t *GetBoneChildIndices(const Bone *bone) {
    if (bone->childCount <= 0) return nullptr;
    return reinterpret_cast<const uint32_t *>(reinterpret_cast<const unsigned char *>(bone) + sizeof(Bone));
}

}  // extern "C"
