// Groups: sequences played together on one clock, with a range, a loop and a time scale.
#include "core/memory.h"
#include "keyframer/kf_internal.h"

KfGroup *FindKfGroup(KfGroup *group) {
    if (g_kf.globals == nullptr || group == nullptr) return nullptr;
    return FindCollectionElement(g_kf.globals->allGroups, AsKey(group)) != 0 ? group : nullptr;
}

bool IsGroupAlive(KfGroupRef ref) { return FindKfGroup(ref.group) != nullptr && ref.group->id == ref.id; }

namespace {

float MinOf(float a, float b) { return b < a ? b : a; }
float MaxOf(float a, float b) { return b > a ? b : a; }

// The first member of a group, walking its buckets; null when it has none.
KfSequence *FirstMember(const KfGroup *group) {
    const Collection *members = group->members;
    if (members == nullptr || members->count == 0) return nullptr;
    for (int32_t b = 0; b < members->capacity; ++b) {
        if (members->buckets[b] != nullptr) return reinterpret_cast<KfSequence *>(members->buckets[b]->key);
    }
    return nullptr;
}

}  // namespace

extern "C" {

KIRO_API KfGroup *KfGroupCreate(void) {
    if (g_kf.globals == nullptr && KfInit() == 0) return nullptr;
    KfGlobals *globals = g_kf.globals;
    auto *group = static_cast<KfGroup *>(AllocateMemory(sizeof(KfGroup)));
    if (group == nullptr) return nullptr;
    group->members = CreateCollection(512, CollectionHash);
    if (group->members == nullptr || AddCollectionElement(globals->allGroups, AsKey(group), 0) == 0) {
        DeleteCollection(group->members);
        FreeMemory(group);
        return nullptr;
    }
    group->id = --globals->groupIdCounter;
    group->level = 65535;
    group->wrapped = 1;
    group->timeScale = 1.0f;
    group->rangeStart = 86400.0f;
    group->rangeEnd = 0.0f;
    return group;
}

KIRO_API KfGroup *KfCheckGroup(KfGroup *group) { return FindKfGroup(group); }

KIRO_API int32_t KfGroupFree(KfGroup *group) {
    if (FindKfGroup(group) == nullptr) return 0;
    KfGlobals *globals = g_kf.globals;
    const uint32_t generation = g_kf.generation;
    // Unregistered first, so that callbacks run while freeing it see a dead handle.
    RemoveCollectionElement(globals->allGroups, AsKey(group));
    RemoveCollectionElement(globals->playingGroups, AsKey(group));
    if (g_kf.currentTopGroup == group && g_kf.groupPlay != nullptr) {
        g_kf.currentTopGroup = nullptr;
        g_kf.groupPlay(nullptr);
    }
    FreeMemory(group->chapters);
    group->chapters = nullptr;
    while (g_kf.globals == globals && g_kf.generation == generation) {
        KfSequence *member = FirstMember(group);
        if (member == nullptr) break;
        RemoveCollectionElement(group->members, AsKey(member));
        member->group = nullptr;
        KfSequenceFree(member);
    }
    DeleteCollection(group->members);
    DeleteCollection(group->stateCallbacks);
    FreeMemory(group);
    return 1;
}

KIRO_API KfSequence *KfGroupAssignSequence(KfGroup *group, KfSequence *sequence, uint32_t flags) {
    if (FindKfGroup(group) == nullptr || FindKfSequence(sequence) == nullptr) return nullptr;
    KfSequence *member = (flags & 1u) ? sequence : KfSequenceDuplicate(sequence, 1);
    if (member == nullptr) return nullptr;
    if (member->group != nullptr && member->group != group && FindKfGroup(member->group) != nullptr) {
        RemoveCollectionElement(member->group->members, AsKey(member));  // a sequence has one group
    }
    group->rangeStart = MinOf(group->rangeStart, member->rangeStart);
    group->rangeEnd = MaxOf(group->rangeEnd, member->rangeEnd);
    if (FindCollectionElement(group->members, AsKey(member)) == 0 &&
        AddCollectionElement(group->members, AsKey(member), AsKey(group)) == 0) {
        return nullptr;
    }
    member->group = group;
    return member;
}

KIRO_API int32_t KfGroupReleaseSequence(KfGroup *group, KfSequence *sequence) {
    if (FindKfGroup(group) == nullptr || FindKfSequence(sequence) == nullptr || sequence->group != group) return 0;
    RemoveCollectionElement(group->members, AsKey(sequence));
    sequence->group = nullptr;
    return 1;
}

KIRO_API int32_t KfGroupUpdate(KfGroup *group) {
    if (FindKfGroup(group) == nullptr) return 0;
    group->currentTime = group->localTime * group->timeScale;
    group->wrapped = 0;
    if (group->state & KfGroupLoop) {
        if (group->currentTime > group->rangeEnd) {
            group->wrapped = 1;
            FoldKfTime(&group->currentTime, group->rangeStart, group->rangeEnd);
            group->localTime = group->currentTime / group->timeScale;
        }
        return 1;
    }
    if (group->currentTime < group->rangeStart) group->currentTime = group->rangeStart;
    if (group->currentTime > group->rangeEnd) {
        group->currentTime = group->rangeEnd;
        group->state |= KfGroupEndReached;
    }
    return 1;
}

}
