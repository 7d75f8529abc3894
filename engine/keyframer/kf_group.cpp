// Groups: sequences and sub-groups played together on one clock, with a range, a loop, a time scale,
// an optional client timer and state callbacks.
#include "core/memory_routines.h"
#include "keyframer/kf_internal.h"
#include "kiro/timer.h"

// Keeps a registry of playable groups and drives them: handles are looked up by address, and time
// runs from a client timer or TimerRead into localTime, then through KfGroupUpdate into
// currentTime. The first KfGroupPlay starts the members. Later plays continue, rewinding first if
// the group was stopped. Callbacks may free the very group being worked on, so code that goes on
// after one takes a KfGroupRef beforehand and checks it again. A group owns its member sequences
// and frees them with itself, while sub-groups are only linked and survive their parent.
KfGroup *FindKfGroup(KfGroup *group) {
    if (g_kf.globals == nullptr || group == nullptr) return nullptr;
    return FindCollectionElement(g_kf.globals->allGroups, AsKey(group)) != 0 ? group : nullptr;
}

// The registry lookup must come first, since it compares only the address; the id is read once the
// memory is known to be a live group. The id then tells this group from a later one allocated at
// the same address.
bool IsGroupAlive(KfGroupRef ref) { return FindKfGroup(ref.group) != nullptr && ref.group->id == ref.id; }

namespace {

// The level of a group without a parent. Levels count down with depth: a group placed under a
// top-level one gets 65534, and one placed under that gets 65533.
constexpr uint32_t kTopLevel = 65535;
constexpr int32_t kChapterGrowth = 32;

float MinOf(float a, float b) { return b < a ? b : a; }
float MaxOf(float a, float b) { return b > a ? b : a; }

// The members of a group with their ids, taken before callbacks that may free any of them run.
struct MemberSnapshot {
    // Owned by the snapshot and freed in its destructor. The ids stored here let a user of the
    // list tell a member that was freed, even if its address has been reused since.
    KfSequenceRef *items = nullptr;
    int32_t count = 0;

    explicit MemberSnapshot(const KfGroup *group) {
        const Collection *members = group->members;
        if (members == nullptr || members->count == 0) return;
        items = static_cast<KfSequenceRef *>(AllocateKfArray(members->count, sizeof(KfSequenceRef)));
        // Without memory count stays 0, so loops over the snapshot never touch the null pointer.
        if (items == nullptr) return;
        for (int32_t b = 0; b < members->capacity; ++b) {
            for (const CollectionNode *node = members->buckets[b]; node != nullptr; node = node->next) {
                auto *sequence = reinterpret_cast<KfSequence *>(node->key);
                items[count++] = KfSequenceRef{sequence, sequence->id};
            }
        }
    }
    // Not copyable, because two snapshots holding the same items would free them twice.
    MemberSnapshot(const MemberSnapshot &) = delete;
    MemberSnapshot &operator=(const MemberSnapshot &) = delete;
    ~MemberSnapshot() { FreeMemory(items); }
};

// Tells the group's state callbacks, then every member's; false when a callback freed the group.
bool SendGroupState(KfGroup *group, int32_t state, float time) {
    const KfGroupRef ref{group, group->id};
    // The liveness test stands first because the rest of the condition reads the group. The list
    // and its count are read again on every turn, as a callback may register another one.
    for (int32_t i = 0; IsGroupAlive(ref) && group->stateCallbacks != nullptr && i < group->stateCallbacks->count;
         ++i) {
        // Copied out rather than referenced, since the callback may change the array the entry
        // lives in.
        const CollectionEntry entry = group->stateCallbacks->entries[i];
        KeyAsFunction<KfGroupStateFunc>(entry.key)(group, state, time, reinterpret_cast<void *>(entry.value));
    }
    if (!IsGroupAlive(ref)) return false;
    MemberSnapshot members(group);
    for (int32_t i = 0; i < members.count; ++i) {
        if (!IsGroupAlive(ref)) return false;
        // A callback run earlier in this loop may have freed this member or moved it to another
        // group; such a member is passed over.
        if (IsSequenceAlive(members.items[i]) && members.items[i].sequence->group == group) {
            SendKfSequenceState(members.items[i].sequence, state, time);
        }
    }
    return IsGroupAlive(ref);
}

void Notify(const KfGroup *group, int32_t code) {
    if (group->timer.notify != nullptr) group->timer.notify(code, group->timer.user1, group->timer.user2);
}

// A client timer without a read function falls back to the engine's own clock, so read, seek and
// notify can each be left null.
float ReadGroupClock(const KfGroup *group) {
    return group->timer.read != nullptr ? group->timer.read(group->timer.user1, group->timer.user2) : TimerRead();
}

// The first member of a group, walking its buckets; null when it has none.
KfSequence *FirstMember(const KfGroup *group) {
    const Collection *members = group->members;
    if (members == nullptr || members->count == 0) return nullptr;
    for (int32_t b = 0; b < members->capacity; ++b) {
        if (members->buckets[b] != nullptr) return reinterpret_cast<KfSequence *>(members->buckets[b]->key);
    }
    return nullptr;
}

// The walk starts at the group itself, so a group counts as its own ancestor. KfGroupAssignGroup
// relies on this to refuse placing a group under itself as well as under one of its descendants.
bool IsAncestor(const KfGroup *candidate, const KfGroup *group) {
    for (const KfGroup *at = group; at != nullptr; at = at->parent) {
        if (at == candidate) return true;
    }
    return false;
}

// Links a group below a parent (it has none), or takes it out from below its parent.
void LinkSubGroup(KfGroup *parent, KfGroup *child) {
    child->parent = parent;
    child->previousSibling = nullptr;
    // New children go to the front of the list, so a parent's sub-groups stand in reverse order of
    // linking.
    child->nextSibling = parent->firstSubGroup;
    if (parent->firstSubGroup != nullptr) parent->firstSubGroup->previousSibling = child;
    parent->firstSubGroup = child;
}

void UnlinkSubGroup(KfGroup *child) {
    KfGroup *parent = child->parent;
    // A top-level group is in no list, which lets callers unlink without checking first.
    if (parent == nullptr) return;
    if (child->previousSibling != nullptr) {
        child->previousSibling->nextSibling = child->nextSibling;
    } else {
        // No previous sibling means the child heads its parent's list, so the head has to move on.
        parent->firstSubGroup = child->nextSibling;
    }
    if (child->nextSibling != nullptr) child->nextSibling->previousSibling = child->previousSibling;
    child->parent = nullptr;
    child->nextSibling = child->previousSibling = nullptr;
}

// Sub-groups of a group about to be freed go back to the top level instead of reading freed memory.
void DetachChildren(KfGroup *group) {
    // Unlinking always takes out the current head, so the loop ends when the list is empty.
    while (KfGroup *child = group->firstSubGroup) {
        UnlinkSubGroup(child);
        child->level = kTopLevel;
    }
}

bool GrowChapters(KfGroup *group) {
    // Added in 64 bits so that a capacity near the 32-bit limit cannot overflow before the
    // allocator judges the size.
    const int64_t capacity = static_cast<int64_t>(group->chapterCapacity) + kChapterGrowth;
    auto *chapters = static_cast<KfChapter *>(AllocateKfArray(capacity, sizeof(KfChapter)));
    // The old array is still in place here, so a failed growth leaves the chapter list as it was.
    if (chapters == nullptr) return false;
    CopyKfBlock(chapters, group->chapters, static_cast<size_t>(group->chapterCount) * sizeof(KfChapter));
    FreeMemory(group->chapters);
    group->chapters = chapters;
    group->chapterCapacity = static_cast<int32_t>(capacity);
    return true;
}

// Finds the last chapter that starts at or before currentTime, relying on the time order
// KfGroupAddChapter keeps. With chapters at 0, 10 and 20 and a time of 12, i stops at 2 and the
// result is 1. The search starts at 1, so a time before the first chapter also gives 0, as does an
// empty list. The result is stored in currentChapter too.
int32_t FindCurrentChapter(KfGroup *group) {
    int32_t i = 1;
    while (i < group->chapterCount && group->currentTime >= group->chapters[i].time) ++i;
    group->currentChapter = group->chapterCount > 0 ? i - 1 : 0;
    return group->currentChapter;
}

// The seek of a play or resume from the stopped state: to 0, on the client timer when it has a seek.
bool RestartFromStop(KfGroup *group) {
    float time = 0.0f;
    if (group->timer.seek != nullptr) {
        time = group->timer.seek(0.0f, 0, group->timer.user1, group->timer.user2);
        group->localTime = time;
        group->currentTime = time;
    } else {
        group->localTime = 0.0f;
    }
    // Turns the new localTime into currentTime under the scale and range before the callbacks are
    // told of the seek.
    KfGroupUpdate(group);
    const bool alive = SendGroupState(group, KfStateSeek, time);
    // Cleared after the update, which may itself set the end mark, and only if no callback freed
    // the group.
    if (alive) group->state &= ~KfGroupEndReached;
    return alive;
}

// Shared tail of play and resume for a group that has been played before. It returns 1 even when a
// callback frees the group on the way, because the request itself was valid.
int32_t ContinuePlaying(KfGroup *group) {
    const KfGroupRef ref{group, group->id};
    Notify(group, KfTimerNotifyStart);
    if (!IsGroupAlive(ref)) return 1;
    // Read afresh after the start notice, so the stored reading belongs to this resumption and not
    // to the time before the pause or stop.
    group->lastTimerRead = ReadGroupClock(group);
    group->state &= ~(KfGroupPaused | KfGroupStopped);
    SendGroupState(group, KfStateResume, group->currentTime);
    return 1;
}

int32_t PlayFirstTime(KfGroup *group) {
    const KfGroupRef ref{group, group->id};
    // Set before any callback can run, so a nested KfGroupPlay takes the continuing path instead
    // of starting the group a second time.
    group->state |= KfGroupPlaying;
    // A played group has at least one chapter to report: without any, a zeroed one at time 0 is
    // added.
    if (group->chapterCount == 0) {
        KfChapter chapter{};
        chapter.kind = 1;
        KfGroupAddChapter(group, &chapter);
    }
    AddCollectionElement(g_kf.globals->playingGroups, AsKey(group), 0);
    {
        // Playing a member may run client code that changes the member list, so the loop goes over
        // a snapshot. The inner scope releases it before the notices below.
        MemberSnapshot members(group);
        for (int32_t i = 0; i < members.count; ++i) {
            if (!IsGroupAlive(ref)) return 1;
            KfSequence *member = members.items[i].sequence;
            // The member's context may be read only after the liveness test, as an earlier
            // member's start may have freed this one.
            if (IsSequenceAlive(members.items[i])) KfSequencePlay(member, member->context, 0x81);
        }
    }
    if (!IsGroupAlive(ref)) return 1;
    Notify(group, KfTimerNotifyStart);
    if (!IsGroupAlive(ref)) return 1;
    // Sub-groups are not announced to the hook. The current top group is recorded before the call,
    // and KfGroupFree uses that record to send the matching null.
    if (g_kf.groupPlay != nullptr && group->parent == nullptr) {
        g_kf.currentTopGroup = group;
        g_kf.groupPlay(group);
        if (!IsGroupAlive(ref)) return 1;
    }
    group->lastTimerRead = ReadGroupClock(group);
    // The first play starts at 0 whatever was sought before it: a KfGroupSeek to 5 on an unplayed
    // group is undone here.
    group->currentTime = 0.0f;
    group->localTime = 0.0f;
    SendGroupState(group, KfStatePlay, 0.0f);
    return 1;
}

}  // namespace

extern "C" {

// Starts the keyframer on first use. The fields not set below, such as state, timer, parent and
// chapters, are read elsewhere as zero or null, so the allocation has to come zero-filled.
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
    // Ids count down from the shared counter, so each new group differs from the ones before it,
    // which IsGroupAlive depends on.
    group->id = --globals->groupIdCounter;
    group->level = kTopLevel;
    group->wrapped = 1;
    group->timeScale = 1.0f;
    // An inverted range that the first member replaces through the minimum and maximum in
    // KfGroupAssignSequence: a member running from 2 to 5 gives min(86400, 2) = 2 and max(0, 5) =
    // 5.
    group->rangeStart = 86400.0f;
    group->rangeEnd = 0.0f;
    return group;
}

// Copies the whole record, then gives the copy its own id, member collection, chapters and
// callback list. Time scale, range, times and the loop bit carry over. The copy is registered from
// the start, so a failure at any later step can hand it to KfGroupFree.
KIRO_API KfGroup *KfGroupDuplicate(KfGroup *group) {
    if (FindKfGroup(group) == nullptr) return nullptr;
    KfGroup *copy = KfGroupCreate();
    if (copy == nullptr) return nullptr;
    const int32_t id = copy->id;
    Collection *members = copy->members;
    *copy = *group;
    copy->id = id;
    copy->members = members;
    // These pointers still name the original's arrays after the record copy. They are cleared
    // before anything can fail, or freeing an incomplete copy would free the original's chapters
    // and callbacks.
    copy->chapters = nullptr;
    copy->chapterCapacity = 0;
    copy->chapterCount = 0;
    copy->stateCallbacks = nullptr;
    // A copy starts unplayed and on its own: with the playing bit it could never be played, and the
    // original's parent and timer belong to the original.
    copy->state &= KfGroupLoop;
    copy->parent = nullptr;
    copy->firstSubGroup = copy->nextSibling = copy->previousSibling = nullptr;
    copy->level = kTopLevel;
    copy->timer = KfTimer{};
    bool complete = true;
    if (group->chapterCount > 0) {
        copy->chapters = static_cast<KfChapter *>(AllocateKfArray(group->chapterCapacity, sizeof(KfChapter)));
        complete = copy->chapters != nullptr;
        if (complete) {
            CopyKfBlock(copy->chapters, group->chapters, static_cast<size_t>(group->chapterCount) * sizeof(KfChapter));
            copy->chapterCapacity = group->chapterCapacity;
            copy->chapterCount = group->chapterCount;
        }
    }
    if (complete && group->stateCallbacks != nullptr) {
        copy->stateCallbacks = CreateCollection(16, CollectionArray);
        for (int32_t i = 0; complete && i < group->stateCallbacks->count; ++i) {
            const CollectionEntry &entry = group->stateCallbacks->entries[i];
            // A collection that could not be created is noticed here, at the first entry to be
            // copied.
            complete = copy->stateCallbacks != nullptr &&
                       AddCollectionElement(copy->stateCallbacks, entry.key, entry.value) != 0;
        }
    }
    MemberSnapshot originals(group);
    for (int32_t i = 0; complete && i < originals.count; ++i) {
        KfSequence *duplicate = KfSequenceDuplicate(originals.items[i].sequence, KfDuplicateWithoutGroup);
        // The sequence is already a duplicate, so it is assigned as itself; without the flag it
        // would be duplicated again.
        complete = duplicate != nullptr && KfGroupAssignSequence(copy, duplicate, KfAssignItself) != nullptr;
    }
    if (!complete) {
        KfGroupFree(copy);
        return nullptr;
    }
    return copy;
}

KIRO_API KfGroup *KfCheckGroup(KfGroup *group) { return FindKfGroup(group); }

// Frees the group and the members it still lists. The steps run from the outside in: links and
// registries first, then the hook, then the members, and the record last, because freeing members
// can call back into the keyframer.
KIRO_API int32_t KfGroupFree(KfGroup *group) {
    if (FindKfGroup(group) == nullptr) return 0;
    KfGlobals *globals = g_kf.globals;
    // Kept to notice a shutdown or restart caused by a callback during the member loop.
    const uint32_t generation = g_kf.generation;
    DetachChildren(group);
    UnlinkSubGroup(group);
    // Unregistered first, so that callbacks run while freeing it see a dead handle.
    RemoveCollectionElement(globals->allGroups, AsKey(group));
    RemoveCollectionElement(globals->playingGroups, AsKey(group));
    if (g_kf.currentTopGroup == group && g_kf.groupPlay != nullptr) {
        // Cleared before the hook is called, so the hook does not find the dying group as the
        // current one.
        g_kf.currentTopGroup = nullptr;
        g_kf.groupPlay(nullptr);
    }
    // Covers the case without a hook, where the block above was skipped.
    if (g_kf.currentTopGroup == group) g_kf.currentTopGroup = nullptr;
    FreeMemory(group->chapters);
    group->chapters = nullptr;
    // Freeing a member can run callbacks that replace the keyframer's globals. Once they or the
    // generation differ, the remaining members are no longer touched.
    while (g_kf.globals == globals && g_kf.generation == generation) {
        // Searched anew each time, since freeing one member may have removed others.
        KfSequence *member = FirstMember(group);
        if (member == nullptr) break;
        // Delisted and unbound before it is freed, so the loop always moves on and the sequence no
        // longer points at a group that is being torn down.
        RemoveCollectionElement(group->members, AsKey(member));
        member->group = nullptr;
        KfSequenceFree(member);
    }
    DeleteCollection(group->members);
    DeleteCollection(group->stateCallbacks);
    FreeMemory(group);
    return 1;
}

// Returns the sequence that became the member: the one passed in with KfAssignItself, otherwise a
// fresh duplicate, leaving the caller's own sequence outside the group. From then on KfGroupFree
// frees the member.
KIRO_API KfSequence *KfGroupAssignSequence(KfGroup *group, KfSequence *sequence, uint32_t flags) {
    if (FindKfGroup(group) == nullptr || FindKfSequence(sequence) == nullptr) return nullptr;
    KfSequence *member = (flags & KfAssignItself) ? sequence : KfSequenceDuplicate(sequence, KfDuplicateWithoutGroup);
    if (member == nullptr) return nullptr;
    // Listed in the new group before it leaves its old one: without memory for the new listing the
    // sequence stays where it was, listed by the group it names, which frees it with itself. Taken out
    // first, it named a group that no longer listed it, and played on from it once that group was freed.
    if (FindCollectionElement(group->members, AsKey(member)) == 0 &&
        AddCollectionElement(group->members, AsKey(member), AsKey(group)) == 0) {
        return nullptr;
    }
    if (member->group != nullptr && member->group != group && FindKfGroup(member->group) != nullptr) {
        RemoveCollectionElement(member->group->members, AsKey(member));  // a sequence has one group
    }
    // The range only widens: 0 to 10 joined by a member of 5 to 20 becomes 0 to 20. Releasing a
    // member does not shrink it again.
    group->rangeStart = MinOf(group->rangeStart, member->rangeStart);
    group->rangeEnd = MaxOf(group->rangeEnd, member->rangeEnd);
    member->group = group;
    return member;
}

// The sequence stays registered and is not freed; it merely stops being freed along with the
// group.
KIRO_API int32_t KfGroupReleaseSequence(KfGroup *group, KfSequence *sequence) {
    if (FindKfGroup(group) == nullptr || FindKfSequence(sequence) == nullptr || sequence->group != group) return 0;
    RemoveCollectionElement(group->members, AsKey(sequence));
    sequence->group = nullptr;
    return 1;
}

KIRO_API int32_t KfGroupAssignGroup(KfGroup *parent, KfGroup *child) {
    if (FindKfGroup(parent) == nullptr || FindKfGroup(child) == nullptr) return 0;
    if (IsAncestor(child, parent)) return 0;  // a group cannot take its time from itself
    // A child that already has a parent is moved, as its sibling pointers can serve only one list.
    UnlinkSubGroup(child);
    LinkSubGroup(parent, child);
    child->level = parent->level - 1;
    return 1;
}

KIRO_API int32_t KfGroupReleaseGroup(KfGroup *parent, KfGroup *child) {
    // Refuses a group that is not directly below this parent, even if it lies deeper in the same
    // tree.
    if (FindKfGroup(parent) == nullptr || FindKfGroup(child) == nullptr || child->parent != parent) return 0;
    UnlinkSubGroup(child);
    child->level = kTopLevel;
    return 1;
}

// Three cases: never played starts the members, stopped rewinds to 0 and continues, and paused or
// running just continues. Stopping does not clear the playing bit, which is why the stopped case
// is tested apart.
KIRO_API int32_t KfGroupPlay(KfGroup *group) {
    if (FindKfGroup(group) == nullptr) return 0;
    if (!(group->state & KfGroupPlaying)) return PlayFirstTime(group);
    // A false result means a callback freed the group during the rewind, so it must not be touched
    // any more.
    if ((group->state & KfGroupStopped) && !RestartFromStop(group)) return 1;
    return ContinuePlaying(group);
}

// The time is left where it is; the rewind happens at the next play or resume, when the stopped
// bit is seen.
KIRO_API int32_t KfGroupStop(KfGroup *group) {
    if (FindKfGroup(group) == nullptr) return 0;
    const KfGroupRef ref{group, group->id};
    Notify(group, KfTimerNotifyStop);
    if (!IsGroupAlive(ref)) return 1;
    group->state |= KfGroupStopped;
    SendGroupState(group, KfStateStop, group->currentTime);
    return 1;
}

// Unlike a stop, a pause leads to no rewind, so playing goes on from the same localTime.
KIRO_API int32_t KfGroupPause(KfGroup *group) {
    if (FindKfGroup(group) == nullptr) return 0;
    const KfGroupRef ref{group, group->id};
    Notify(group, KfTimerNotifyPause);
    if (!IsGroupAlive(ref)) return 1;
    group->state |= KfGroupPaused;
    SendGroupState(group, KfStatePause, group->currentTime);
    return 1;
}

KIRO_API int32_t KfGroupResume(KfGroup *group) {
    if (FindKfGroup(group) == nullptr) return 0;
    const KfGroupRef ref{group, group->id};
    if (group->state & KfGroupStopped) {
        // The seek leaves the stopped bit set; ContinuePlaying clears it afterwards.
        KfGroupSeek(group, 0.0f, 0);
        if (!IsGroupAlive(ref)) return 1;
    }
    return ContinuePlaying(group);
}

// Moves the group and returns the requested time, not the clamped one. With a range of 0 to 10, no
// loop and a scale of 1, seeking to 15 sets currentTime to 10 while the callbacks and the caller
// get 15.
KIRO_API float KfGroupSeek(KfGroup *group, float time, int32_t mode) {
    if (FindKfGroup(group) == nullptr) return 0.0f;
    if (group->timer.seek != nullptr) {
        // A client timer interprets the mode itself, and the time it answers with replaces the
        // requested one.
        const float result = group->timer.seek(time, mode, group->timer.user1, group->timer.user2);
        if (FindKfGroup(group) == nullptr) return result;
        group->localTime = result;
        group->currentTime = result;
        time = result;
    } else {
        // The offset applies to localTime, before scaling. From the end, a range ending at 30 and
        // a time of -5 give 25.
        if (mode == KfSeekRelative) time += group->localTime;
        if (mode == KfSeekFromEnd) time += group->rangeEnd;
        group->localTime = time;
    }
    KfGroupUpdate(group);
    if (SendGroupState(group, KfStateSeek, time)) group->state &= ~KfGroupEndReached;
    return time;
}

// Derives currentTime from localTime, so callers set localTime first. The result is folded in a
// looping group and clamped in others.
KIRO_API int32_t KfGroupUpdate(KfGroup *group) {
    if (FindKfGroup(group) == nullptr) return 0;
    group->currentTime = group->localTime * group->timeScale;
    group->wrapped = 0;
    if (group->state & KfGroupLoop) {
        // Looping acts only past the end; a time before rangeStart is left alone. A time exactly
        // at rangeEnd neither wraps nor counts as the end.
        if (group->currentTime > group->rangeEnd) {
            group->wrapped = 1;
            FoldKfTime(&group->currentTime, group->rangeStart, group->rangeEnd);
            // Written back so that localTime times the scale gives the folded time again: with a
            // scale of 2 and a folded time of 2, localTime becomes 1. The division relies on
            // KfGroupSetTimeScale refusing zero.
            group->localTime = group->currentTime / group->timeScale;
        }
        return 1;
    }
    // The lower bound goes first, so the upper one wins on the inverted range of a new group: a
    // time of 5 rises to 86400, then drops to 0 and marks the end.
    if (group->currentTime < group->rangeStart) group->currentTime = group->rangeStart;
    if (group->currentTime > group->rangeEnd) {
        group->currentTime = group->rangeEnd;
        // The mark stays set through later updates until a seek or a restart clears it.
        group->state |= KfGroupEndReached;
    }
    return 1;
}

KIRO_API uint32_t KfGroupGetState(KfGroup *group) { return FindKfGroup(group) != nullptr ? group->state : 0; }

KIRO_API int32_t KfGroupSetLoop(KfGroup *group, int32_t on) {
    if (FindKfGroup(group) == nullptr) return 0;
    if (on != 0) {
        group->state |= KfGroupLoop;
    } else {
        group->state &= ~KfGroupLoop;
    }
    return 1;
}

KIRO_API int32_t KfGroupGetLoop(KfGroup *group) {
    return (FindKfGroup(group) != nullptr && (group->state & KfGroupLoop)) ? 1 : 0;
}

KIRO_API int32_t KfGroupAttachTimer(KfGroup *group, const KfTimer *timer) {
    if (FindKfGroup(group) == nullptr || timer == nullptr) return 0;
    // The record is copied, so the caller's need not outlive the call, but what user1 and user2
    // refer to must stay usable as long as the timer is attached.
    group->timer = *timer;
    return 1;
}

KIRO_API KfTimerReadFunc KfGroupGetTimerRead(KfGroup *group) {
    return FindKfGroup(group) != nullptr ? group->timer.read : nullptr;
}

// Keeps the chapters sorted by time with one per time: an equal time replaces the old record.
// Adding 15 to 0, 10 and 20 gives at = 2, and the chapter at 20 moves up to index 3.
KIRO_API int32_t KfGroupAddChapter(KfGroup *group, const KfChapter *chapter) {
    if (FindKfGroup(group) == nullptr || chapter == nullptr) return 0;
    const KfChapter added = *chapter;  // the caller's record may be one of ours, which may move
    int32_t at = group->chapterCount;
    for (int32_t i = 0; i < group->chapterCount; ++i) {
        if (group->chapters[i].time == added.time) {
            group->chapters[i] = added;
            return 1;
        }
        if (group->chapters[i].time > added.time) {
            at = i;
            break;
        }
    }
    if (group->chapterCount >= group->chapterCapacity && !GrowChapters(group)) return 0;
    // Runs from the back so that each record is moved before its slot is overwritten.
    for (int32_t i = group->chapterCount; i > at; --i) group->chapters[i] = group->chapters[i - 1];
    group->chapters[at] = added;
    group->chapters[at].name[sizeof added.name - 1] = '\0';
    group->chapterCount += 1;
    // Only the last chapter can reach past the range; one at 12 in a range ending at 10 moves the
    // end to 12.
    if (at == group->chapterCount - 1 && added.time > group->rangeEnd) group->rangeEnd = added.time;
    return 1;
}

KIRO_API int32_t KfGroupGetNumberChapter(KfGroup *group) {
    return FindKfGroup(group) != nullptr ? group->chapterCount : 0;
}

// Worked out from currentTime on each call, so it overrides the index KfGroupSetCurrentChapter
// stored.
KIRO_API int32_t KfGroupGetCurrentChapter(KfGroup *group) {
    return FindKfGroup(group) != nullptr ? FindCurrentChapter(group) : 0;
}

// The pointer leads into the group's own array, so it holds only until a chapter is added or the
// group is freed.
KIRO_API KfChapter *KfGroupGetCurrentChapterInfo(KfGroup *group) {
    if (FindKfGroup(group) == nullptr) return nullptr;
    const int32_t index = FindCurrentChapter(group);
    return group->chapterCount > 0 ? &group->chapters[index] : nullptr;
}

KIRO_API KfChapter *KfGroupGetChapterInfo(KfGroup *group, int32_t index) {
    if (FindKfGroup(group) == nullptr || group->chapterCount == 0 || index < 0 || index >= group->chapterCount)
        return nullptr;
    return &group->chapters[index];
}

KIRO_API int32_t KfGroupSetCurrentChapter(KfGroup *group, int32_t index) {
    if (FindKfGroup(group) == nullptr || group->chapterCount == 0 || index < 0 || index >= group->chapterCount)
        return 0;
    group->currentChapter = index;
    // The last use of the group here, because the seek's callbacks may free it.
    KfGroupSeek(group, group->chapters[index].time, 0);
    return 1;
}

KIRO_API float KfGroupGetCurrentTime(KfGroup *group) {
    return FindKfGroup(group) != nullptr ? group->currentTime : 0.0f;
}

KIRO_API float KfGroupGetTotalTime(KfGroup *group) {
    return FindKfGroup(group) != nullptr ? group->rangeEnd - group->rangeStart : 0.0f;
}

KIRO_API int32_t KfGroupSetRange(KfGroup *group, float start, float end) {
    // Written as a negated comparison so that NaN bounds are refused along with empty and reversed
    // ranges.
    if (FindKfGroup(group) == nullptr || !(start < end)) return 0;
    group->rangeStart = start;
    group->rangeEnd = end;
    return 1;
}

KIRO_API int32_t KfGroupSetTimeScale(KfGroup *group, float scale) {
    // Zero is refused because KfGroupUpdate divides by the scale when a loop wraps.
    if (FindKfGroup(group) == nullptr || scale == 0.0f) return 0;
    group->timeScale = scale;
    return 1;
}

KIRO_API float KfGroupGetTimeScale(KfGroup *group) { return FindKfGroup(group) != nullptr ? group->timeScale : 0.0f; }

KIRO_API int32_t KfGroupSetStateCallBack(KfGroup *group, KfGroupStateFunc function, void *data) {
    if (FindKfGroup(group) == nullptr || function == nullptr) return 0;
    if (group->stateCallbacks == nullptr) {
        group->stateCallbacks = CreateCollection(16, CollectionArray);
        if (group->stateCallbacks == nullptr) return 0;
    }
    // The function is the key and its data the value; SendGroupState casts both back when it
    // calls.
    return AddCollectionElement(group->stateCallbacks, FunctionAsKey(function), AsKey(data));
}

// One hook for the whole keyframer, called with a top-level group on its first play and with null
// when the current top group is freed. Passing null turns it off.
KIRO_API void KfGroupSetCallbackGroupPlay(KfGroupPlayFunc function) { g_kf.groupPlay = function; }

// The pointer is kept as given, with no registry lookup; KfCheckGroup tells whether it still names
// a registered group.
KIRO_API void KfSetLastGroup(KfGroup *group) { g_kf.lastGroup = group; }

KIRO_API KfGroup *KfGetLastGroup(void) { return g_kf.lastGroup; }
}
