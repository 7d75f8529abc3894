// The keyframer's tick: KfUpdate and KfFlush, and the update loop they run: the snapshots of what a
// tick visits, the order of groups and sequences, the prefetching of the sequence walk and the
// pre, update and post callback phases.
#include <algorithm>
#include <cstddef>

#include "core/memory_routines.h"
#include "core/target_isa.h"
#include "keyframer/kf_internal.h"
#include "kiro/timer.h"

namespace {

bool IsSameKeyframer(uint32_t generation) { return g_kf.globals != nullptr && g_kf.generation == generation; }

// Sequences the tick visits, taken before callbacks run: a callback may free any of them, or start
// others, and the list it was taken from changes under it. While no sequence is freed every one
// listed is alive, and the walk needs no more than their addresses; the ids that tell a freed
// sequence from a new one at the same address are read by the first free (ReadKfWalkIds), when
// every listed sequence is still the one listed. So a walk reads each sequence once, on its visit.
// The buffer comes from the keyframer's spare when that is free and large enough, and goes back to it.
struct SequenceSnapshot;
SequenceSnapshot *g_openWalks = nullptr;  // innermost first: a callback may run a tick of its own

struct SequenceSnapshot {
    KfSequenceRef *items = nullptr;
    int32_t capacity = 0;
    int32_t count = 0;
    uint32_t frees = g_kf.sequenceFrees;
    bool idsRead = false;
    SequenceSnapshot *outer = g_openWalks;

    SequenceSnapshot() { g_openWalks = this; }
    SequenceSnapshot(const SequenceSnapshot &) = delete;
    SequenceSnapshot &operator=(const SequenceSnapshot &) = delete;
    ~SequenceSnapshot() {
        g_openWalks = outer;
        if (items == nullptr) return;
        if (g_kf.spareVisits == nullptr) {
            g_kf.spareVisits = items;
            g_kf.spareVisitCapacity = capacity;
        } else if (g_kf.spareVisitCapacity < capacity) {
            FreeMemory(g_kf.spareVisits);
            g_kf.spareVisits = items;
            g_kf.spareVisitCapacity = capacity;
        } else {
            FreeMemory(items);
        }
    }

    // Room for size entries; false without memory.
    bool Reserve(int32_t size) {
        if (g_kf.spareVisits != nullptr && g_kf.spareVisitCapacity >= size) {
            items = g_kf.spareVisits;
            capacity = g_kf.spareVisitCapacity;
            g_kf.spareVisits = nullptr;
            g_kf.spareVisitCapacity = 0;
            return true;
        }
        items = static_cast<KfSequenceRef *>(AllocateKfArray(size, sizeof(KfSequenceRef)));
        capacity = items != nullptr ? size : 0;
        return items != nullptr;
    }

    void Add(KfSequence *sequence) { items[count++] = KfSequenceRef{sequence, 0}; }

    void ReadIds() {
        if (idsRead) return;
        for (int32_t i = 0; i < count; ++i) items[i].id = items[i].sequence->id;
        idsRead = true;
    }
};

// The playing sequences in priority order (lowest first), as the sorter last left it.
void TakePriorityOrder(const KfGlobals *globals, SequenceSnapshot *snapshot) {
    const KfPrioritySorter &sorter = globals->sorter;
    const int32_t listed = sorter.playing->count;
    const int32_t visits = std::min(std::min(sorter.size, sorter.entryCount), listed);
    if (visits <= 0 || sorter.order == nullptr) return;
    if (!snapshot->Reserve(visits)) return;
    for (int32_t p = 0; p < visits; ++p) {
        const int32_t index = sorter.order[p];
        if (index >= 0 && index < listed)
            snapshot->Add(reinterpret_cast<KfSequence *>(sorter.playing->entries[index].key));
    }
}

void TakeListOrder(const KfGlobals *globals, SequenceSnapshot *snapshot) {
    const Collection *playing = globals->sorter.playing;
    if (playing->count <= 0) return;
    if (!snapshot->Reserve(playing->count)) return;
    for (int32_t i = 0; i < playing->count; ++i) snapshot->Add(reinterpret_cast<KfSequence *>(playing->entries[i].key));
}

enum class Phase { Pre, Update, Post };

// Calls one phase's callbacks; false when a callback released the keyframer.
bool CallSequenceCallbacks(const SequenceSnapshot &order, Phase phase, uint32_t generation) {
    for (int32_t step = 0; step < order.count; ++step) {
        const int32_t p = phase == Phase::Pre ? order.count - 1 - step : step;  // pre: highest priority first
        if (!IsSameKeyframer(generation)) return false;
        const KfSequenceRef ref = order.items[p];
        if (!IsSequenceAliveSince(ref, order.frees)) continue;
        const KfCallBackBlock &block = ref.sequence->callbacks;
        void *context = ref.sequence->context;
        switch (phase) {
        case Phase::Pre:
            if (block.pre != nullptr) block.pre(context, block.preData);
            break;
        case Phase::Update:
            if (block.update != nullptr) block.update(context, block.updateData);
            break;
        case Phase::Post:
            if (block.post != nullptr) block.post(context, block.postData);
            break;
        }
    }
    return IsSameKeyframer(generation);
}

// Groups in the order the tick advances them: parents before their children, so that a child copies
// the time its parent has this tick. Among equals, ascending handle value as the registry keeps them.
// Up to kInlineGroups playing groups, the usual case, are listed without an allocation.
constexpr int32_t kInlineGroups = 16;

struct GroupSnapshot {
    KfGroupRef *items = nullptr;
    int32_t *depths = nullptr;
    int32_t count = 0;
    KfGroupRef inlineItems[kInlineGroups];
    int32_t inlineDepths[kInlineGroups];

    GroupSnapshot() = default;
    GroupSnapshot(const GroupSnapshot &) = delete;
    GroupSnapshot &operator=(const GroupSnapshot &) = delete;
    ~GroupSnapshot() {
        if (items != inlineItems) FreeMemory(items);
        if (depths != inlineDepths) FreeMemory(depths);
    }

    // Room for size groups; false without memory.
    bool Reserve(int32_t size) {
        if (size <= kInlineGroups) {
            items = inlineItems;
            depths = inlineDepths;
            return true;
        }
        items = static_cast<KfGroupRef *>(AllocateKfArray(size, sizeof(KfGroupRef)));
        depths = static_cast<int32_t *>(AllocateKfArray(size, sizeof(int32_t)));
        return items != nullptr && depths != nullptr;
    }
};

int32_t DepthOf(const KfGroup *group) {
    int32_t depth = 0;
    for (const KfGroup *at = group->parent; at != nullptr && depth < 65536; at = at->parent) ++depth;
    return depth;
}

void TakePlayingGroups(const KfGlobals *globals, GroupSnapshot *snapshot) {
    const Collection *playing = globals->playingGroups;
    if (playing->count <= 0) return;
    if (!snapshot->Reserve(playing->count)) return;
    bool nested = false;
    for (int32_t i = 0; i < playing->count; ++i) {
        auto *group = reinterpret_cast<KfGroup *>(playing->entries[i].key);
        snapshot->items[snapshot->count] = KfGroupRef{group, group->id};
        snapshot->depths[snapshot->count] = DepthOf(group);
        nested = nested || snapshot->depths[snapshot->count] > 0;
        snapshot->count += 1;
    }
    if (!nested) return;
    // Stable insertion sort by depth: groups are few.
    for (int32_t i = 1; i < snapshot->count; ++i) {
        const KfGroupRef item = snapshot->items[i];
        const int32_t depth = snapshot->depths[i];
        int32_t j = i;
        while (j > 0 && snapshot->depths[j - 1] > depth) {
            snapshot->items[j] = snapshot->items[j - 1];
            snapshot->depths[j] = snapshot->depths[j - 1];
            --j;
        }
        snapshot->items[j] = item;
        snapshot->depths[j] = depth;
    }
}

void AdvanceGroup(KfGroup *group, float now) {
    if (group->parent != nullptr) {
        group->localTime = group->parent->localTime;
        group->currentTime = group->parent->currentTime;
    } else if (group->timer.read != nullptr) {
        const float time = group->timer.read(group->timer.user1, group->timer.user2);
        group->localTime = time;
        group->currentTime = time;
    } else if (!(group->state & (KfGroupPaused | KfGroupStopped))) {
        group->localTime += now - group->lastTimerRead;
        group->lastTimerRead = now;
        group->currentTime = group->localTime * group->timeScale;
    }
}

bool AdvanceGroups(const KfGlobals *globals, float now, uint32_t generation) {
    GroupSnapshot groups;
    TakePlayingGroups(globals, &groups);
    for (int32_t i = 0; i < groups.count; ++i) {
        if (!IsSameKeyframer(generation)) return false;
        if (!IsGroupAlive(groups.items[i])) continue;
        KfGroup *group = groups.items[i].group;
        AdvanceGroup(group, now);  // a timer's read may free the group
        if (IsGroupAlive(groups.items[i])) KfGroupUpdate(group);
    }
    return IsSameKeyframer(generation);
}

// Many playing sequences do not fit the caches, and each one is a chain of loads (record, channel
// array, keys). The walk asks for the records of sequences further down the list, then for their
// channel arrays, then for their targets and the keys of segments that are not copied, so that the
// loads overlap. Prefetches have no effect on results; the pointers they follow are read only while
// every sequence of the list is known to be alive.
constexpr int32_t kRecordDistance = 16;
constexpr int32_t kChannelDistance = 8;
constexpr int32_t kKeyDistance = 4;
// Fewer sequences stay in the caches from one tick to the next, and prefetching only costs them.
constexpr int32_t kPrefetchFromCount = 2048;

// A prefetch the compiler keeps: a function made only of loads and __builtin_prefetch counts as pure,
// and a call of it whose result nobody uses is dropped. WebAssembly has no prefetch: there the walk
// below costs nothing, as the compiler drops loads that nothing uses.
inline void Prefetch([[maybe_unused]] const void *address) {
#if KIRO_TARGET_X86
    __asm__ volatile("prefetcht0 %0" : : "m"(*static_cast<const char *>(address)));
#endif
}

// Every cache line of the bytes from address on: one prefetch every 64 bytes and one for the last
// byte, unrolled for the fixed sizes below.
template <size_t Bytes>
inline void PrefetchBytes(const void *address) {
    const char *start = static_cast<const char *>(address);
    for (size_t offset = 0; offset < Bytes; offset += 64) Prefetch(start + offset);
    Prefetch(start + Bytes - 1);
}

// What an evaluation reads of a sequence record and of a channel record (the fields before options).
constexpr size_t kSequenceBytesRead = offsetof(KfSequence, callbacks);
constexpr size_t kChannelBytesRead = offsetof(KfKeyChannel, options);

void PrefetchAhead(const SequenceSnapshot &list, int32_t i) {
    if (i + kRecordDistance < list.count) PrefetchBytes<kSequenceBytesRead>(list.items[i + kRecordDistance].sequence);
    if (i + kChannelDistance < list.count) {
        const KfSequence *sequence = list.items[i + kChannelDistance].sequence;
        for (int32_t c = 0; c < sequence->channelCount; ++c) PrefetchBytes<kChannelBytesRead>(&sequence->channels[c]);
    }
    if (i + kKeyDistance < list.count) {
        const KfSequence *sequence = list.items[i + kKeyDistance].sequence;
        for (int32_t c = 0; c < sequence->channelCount; ++c) {
            const KfKeyChannel &channel = sequence->channels[c];
            if (channel.target != nullptr) Prefetch(channel.target);
            const int32_t segment = channel.cachedSegment;
            if (channel.copy.valid != 0 || segment < 0 || segment >= channel.keyCount - 1) continue;  // no keys needed
            PrefetchBytes<2 * sizeof(KfKeyFrame)>(&channel.keys[segment]);
        }
    }
}

bool AdvanceSequences(const KfGlobals *globals, float now, uint32_t generation) {
    SequenceSnapshot list;
    TakeListOrder(globals, &list);
    const bool prefetch = list.count >= kPrefetchFromCount;
    for (int32_t i = 0; i < list.count; ++i) {
        if (!IsSameKeyframer(generation)) return false;
        if (prefetch && g_kf.sequenceFrees == list.frees) PrefetchAhead(list, i);
        const KfSequenceRef ref = list.items[i];
        if (!IsSequenceAliveSince(ref, list.frees)) continue;
        KfSequence *sequence = ref.sequence;
        if (sequence->group == nullptr) {
            if (sequence->state & (KfSequencePaused | KfSequenceStopped)) continue;
            sequence->time += now - sequence->lastTimerRead;
            sequence->lastTimerRead = now;
        }
        UpdateKfSequence(sequence);
    }
    return IsSameKeyframer(generation);
}

// A phase's callbacks run only when some sequence has a callback at all: with none, no callback can
// run to give one to another sequence, so skipping the walk changes nothing.
void RunTick(KfGlobals *globals, float now) {
    const uint32_t generation = g_kf.generation;
    if (globals->sequencesWithCallbacks != 0) {
        SequenceSnapshot order;
        TakePriorityOrder(globals, &order);
        if (!CallSequenceCallbacks(order, Phase::Pre, generation)) return;
    }
    if (!AdvanceGroups(globals, now, generation)) return;
    if (!AdvanceSequences(globals, now, generation)) return;
    if (globals->sorter.dirty) SortKfPriorities(globals);
    if (globals->sequencesWithCallbacks == 0) return;
    SequenceSnapshot order;
    TakePriorityOrder(globals, &order);
    if (!CallSequenceCallbacks(order, Phase::Update, generation)) return;
    CallSequenceCallbacks(order, Phase::Post, generation);
}

}  // namespace

void ReadKfWalkIds() {
    for (SequenceSnapshot *walk = g_openWalks; walk != nullptr; walk = walk->outer) walk->ReadIds();
}

extern "C" {

KIRO_API void KfUpdate(void) {
    KfGlobals *globals = g_kf.globals;
    if (globals == nullptr) return;
    const float now = TimerRead();
    g_kf.now = now;
    const float elapsed = now - globals->lastUpdate;
    if (!(elapsed >= globals->refreshInterval)) return;  // also when elapsed is not a number
    globals->lastUpdate += elapsed;
    RunTick(globals, now);
    g_kf.lastRefreshDuration = TimerRead() - now;
}

KIRO_API void KfFlush(uint32_t flags) {
    if ((flags & KfFlushNow) && g_kf.globals != nullptr) g_kf.globals->lastUpdate = 0.0f;
    KfUpdate();
}
}
