// Sequences: creation, registration, freeing and the plain accessors.
#include "core/memory_routines.h"
#include "keyframer/kf_internal.h"

namespace {

// The result is null when memory runs out, and the caller must register the record before any
// routine that looks it up will accept it.
KfSequence *AllocateSequenceRecord() {
    // Never hand out the address last remembered by KfSetLastSequence: a client still holding it as
    // "the sequence under construction" must not find a different sequence there.
    void *block = AllocateMemory(sizeof(KfSequence));
    if (block != nullptr && block == g_kf.avoidedSequenceAddress) {
        // The first block is still held while the second is requested, so the allocator cannot
        // return the avoided address twice. If the second request fails, the result is null.
        void *other = AllocateMemory(sizeof(KfSequence));
        FreeMemory(block);
        block = other;
    }
    return static_cast<KfSequence *>(block);
}

}  // namespace

// Only the address is looked up and the record is not read, so a pointer to a freed sequence can
// be passed. A newer sequence at the same address would also be found, which is why
// IsSequenceAlive compares ids too.
KfSequence *FindKfSequence(KfSequence *sequence) {
    if (g_kf.globals == nullptr || sequence == nullptr) return nullptr;
    return FindCollectionElement(g_kf.globals->allSequences, AsKey(sequence)) != 0 ? sequence : nullptr;
}

// The id is read only once the registry has confirmed the address. If sequence 5 was freed and
// sequence 9 now occupies its address, a handle holding id 5 gives false.
bool IsSequenceAlive(KfSequenceRef ref) {
    return FindKfSequence(ref.sequence) != nullptr && ref.sequence->id == ref.id;
}

// Callback blocks of registered sequences must be changed through here, or sequencesWithCallbacks
// goes wrong. Replacing one non-empty block with another leaves the count alone; only going from
// none to some, or back, moves it by one.
void SetKfSequenceCallbacks(KfSequence *sequence, const KfCallBackBlock &block) {
    const bool had = HasKfCallbacks(sequence->callbacks);
    const bool has = HasKfCallbacks(block);
    sequence->callbacks = block;
    if (had != has) g_kf.globals->sequencesWithCallbacks += has ? 1 : -1;
}

// Returns false when a callback freed the sequence, after which the caller must not touch it.
bool SendKfSequenceState(KfSequence *sequence, int32_t state, float time) {
    const Collection *list = sequence->stateCallbacks;
    if (list == nullptr || list->count == 0) return true;
    const KfSequenceRef ref{sequence, sequence->id};
    // A callback may add callbacks or free the sequence (and this list with it): each step re-checks.
    for (int32_t i = 0; IsSequenceAlive(ref) && i < sequence->stateCallbacks->count; ++i) {
        // The list and its count are read afresh at each step, so a callback appended during the
        // loop is called in the same round.
        const CollectionEntry entry = sequence->stateCallbacks->entries[i];
        KeyAsFunction<KfSequenceStateFunc>(entry.key)(sequence, state, time, reinterpret_cast<void *>(entry.value));
    }
    return IsSequenceAlive(ref);
}

extern "C" {

KIRO_API KfSequence *KfSequenceCreate(void) {
    if (g_kf.globals == nullptr && KfInit() == 0) return nullptr;
    KfGlobals *globals = g_kf.globals;
    KfSequence *sequence = AllocateSequenceRecord();
    if (sequence == nullptr) return nullptr;
    // A record that could not be registered is freed directly, because KfSequenceFree refuses
    // sequences the registry does not know.
    if (AddCollectionElement(globals->allSequences, AsKey(sequence), 0) == 0) {
        FreeMemory(sequence);
        return nullptr;
    }
    sequence->id = ++globals->sequenceIdCounter;
    sequence->wrapped = 1;
    return sequence;
}

KIRO_API KfSequence *KfCheckSequence(KfSequence *sequence) { return FindKfSequence(sequence); }

KIRO_API int32_t KfSequenceFree(KfSequence *sequence) {
    if (FindKfSequence(sequence) == nullptr) return 0;
    ReadKfWalkIds();
    KfGlobals *globals = g_kf.globals;
    // The globals' address alone could match again after a release and a new KfInit, so the
    // generation is remembered as well.
    const uint32_t generation = g_kf.generation;
    // Counted before any release-key callback runs, so that IsSequenceAliveSince stops taking its
    // shortcut and searches the registry.
    g_kf.sequenceFrees += 1;
    if (HasKfCallbacks(sequence->callbacks)) globals->sequencesWithCallbacks -= 1;
    // Unregistered first: a release-key callback that frees the sequence again finds it gone.
    RemoveCollectionElement(globals->allSequences, AsKey(sequence));
    for (int32_t i = 0; i < sequence->channelCount; ++i) FreeKeyChannelKeys(&sequence->channels[i]);
    FreeMemory(sequence->channels);
    sequence->channels = nullptr;
    sequence->channelCount = 0;
    DeleteCollection(sequence->stateCallbacks);
    sequence->stateCallbacks = nullptr;
    if (g_kf.globals == globals &&
        g_kf.generation == generation) {  // a release-key callback may have released the keyframer
        if (KfGroup *group = sequence->group) {
            // The group is looked up before its member list is read, since the pointer alone does
            // not prove that the group still exists.
            if (FindKfGroup(group) != nullptr) RemoveCollectionElement(group->members, AsKey(sequence));
            sequence->group = nullptr;
        }
        if (RemoveCollectionElement(globals->sorter.playing, AsKey(sequence)) != 0 && globals->releasing == 0) {
            // The order buffer holds positions in the playing list, which a removal makes stale.
            // Size -1 is below any count, so the sort always rebuilds: going from 3 playing to 2,
            // a size left at 3 would pass the size test and stay 3, while -1 gives new buffers and
            // size 2. With none left, the allocation of 0 entries yields null and the size ends at
            // 0.
            ReleaseKfPriorityBuffers(globals, -1);
            SortKfPriorities(globals);
        }
    }
    if ((sequence->state & KfSequenceQvContext) && sequence->context != nullptr) {
        auto *object = static_cast<QvObject *>(sequence->context);
        // The object's link is cleared only if it still points here; it may have been given
        // another sequence since.
        if (object->sequence == sequence) object->sequence = nullptr;
    }
    FreeMemory(sequence);
    return 1;
}

KIRO_API int32_t KfSequenceSetCallBack(KfSequence *sequence, const KfCallBackBlock *block) {
    if (FindKfSequence(sequence) == nullptr || block == nullptr) return 0;
    SetKfSequenceCallbacks(sequence, *block);
    return 1;
}

KIRO_API uint32_t KfSequenceGetState(KfSequence *sequence) {
    return FindKfSequence(sequence) != nullptr ? sequence->state : 0;
}

KIRO_API int32_t KfSequenceSetLoop(KfSequence *sequence, int32_t on) {
    if (FindKfSequence(sequence) == nullptr) return 0;
    if (on != 0) {
        sequence->state |= KfSequenceLoop;
    } else {
        sequence->state &= ~static_cast<uint32_t>(KfSequenceLoop);
    }
    return 1;
}

KIRO_API int32_t KfSequenceGetLoop(KfSequence *sequence) {
    if (FindKfSequence(sequence) == nullptr) return 0;
    return (sequence->state & KfSequenceLoop) ? 1 : 0;
}

// The address is remembered even if the sequence is no longer registered, as
// AllocateSequenceRecord only compares it, whereas lastSequence becomes null in that case.
KIRO_API void KfSetLastSequence(KfSequence *sequence) {
    g_kf.avoidedSequenceAddress = sequence;
    g_kf.lastSequence = FindKfSequence(sequence);
}

KIRO_API KfSequence *KfGetLastSequence(void) { return g_kf.lastSequence; }

KIRO_API float KfSequenceGetCurrentTime(KfSequence *sequence) {
    return FindKfSequence(sequence) != nullptr ? sequence->time : 0.0f;
}

KIRO_API float KfSequenceGetTotalTime(KfSequence *sequence) {
    return FindKfSequence(sequence) != nullptr ? sequence->rangeEnd - sequence->rangeStart : 0.0f;
}

KIRO_API int32_t KfSequenceSetPriority(KfSequence *sequence, uint32_t priority) {
    if (FindKfSequence(sequence) == nullptr) return 0;
    // This only marks the order as stale and does not sort. The whole value is compared although
    // the sort uses the low 16 bits, so changing 1 to 65537 marks it too, yet both sort alike.
    if (sequence->priority != priority) g_kf.globals->sorter.dirty = 1;
    sequence->priority = priority;
    return 1;
}

KIRO_API uint32_t KfSequenceGetPriority(KfSequence *sequence) {
    return FindKfSequence(sequence) != nullptr ? sequence->priority : 0;
}

KIRO_API int32_t KfSequenceSetPriorityPointer(KfSequence *sequence, const uint32_t *priority) {
    if (FindKfSequence(sequence) == nullptr || priority == nullptr) return 0;
    // The address itself is kept, so the client's variable must outlive its use by the sequence.
    sequence->priorityPointer = priority;
    sequence->priority = *priority;
    return 1;
}

KIRO_API int32_t KfSequenceSetRange(KfSequence *sequence, float start, float end) {
    // Written as a negated comparison so that a NaN bound is refused along with empty and reversed
    // ranges; 3 to 3 returns 0 and leaves the old range in place.
    if (FindKfSequence(sequence) == nullptr || !(end - start > 0.0f)) return 0;
    sequence->rangeStart = start;
    sequence->rangeEnd = end;
    return 1;
}

KIRO_API int32_t KfSequenceSetStateCallBack(KfSequence *sequence, KfSequenceStateFunc function, void *data) {
    if (FindKfSequence(sequence) == nullptr || function == nullptr) return 0;
    if (sequence->stateCallbacks == nullptr) {
        sequence->stateCallbacks = CreateCollection(16, CollectionArray);
        if (sequence->stateCallbacks == nullptr) return 0;
    }
    // The function is the key and its data the value, the layout SendKfSequenceState casts back
    // when it calls them.
    return AddCollectionElement(sequence->stateCallbacks, FunctionAsKey(function), AsKey(data));
}

KIRO_API KfGroup *KfSequenceGetGroup(KfSequence *sequence) {
    return FindKfSequence(sequence) != nullptr ? sequence->group : nullptr;
}
}
