// The engine's registry of skeletons and the layout of a skeleton's bone block (not exported).
#pragma once

#include <cstddef>

#include "kiro/list.h"
#include "kiro/skeleton.h"

// Every skeleton in existence, in creation order.
List *GetSkeletonList();

// Deletes every skeleton still in the registry (the engine's release).
void DeleteAllSkeletons();

// Most bones a skeleton can hold: parent indices and bone lookups are signed 8-bit.
constexpr int32_t kMaxSkeletonBones = 128;
// Most children one bone can have: its child count is signed 8-bit.
constexpr int32_t kMaxBoneChildren = 127;

// Bytes a bone takes in the bone block with that many child indices: the record, then the indices,
// padded to an even count so that the next record stays aligned.
constexpr size_t BoneSlotSize(int32_t childCount) {
    return sizeof(Bone) + static_cast<size_t>((childCount + 1) & ~1) * sizeof(uint32_t);
}
