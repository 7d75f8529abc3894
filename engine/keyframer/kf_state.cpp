// The keyframer's global state, its start and release, its refresh interval and its stop, pause and resume.
#include "core/memory_routines.h"
#include "keyframer/kf_internal.h"
#include "keyframer/kf_interpolator.h"
#include "kiro/timer.h"

KfWorld g_kf{};

namespace {

constexpr float kDefaultRefreshInterval = 0.016666668f;
constexpr int32_t kRegistryCapacity = 512;

// Frees the first entry of a registry until none is left: every free changes the registry, so it is
// never walked while it changes.
template <typename Record, typename FreeFunc>
void FreeEveryEntry(const KfGlobals *owner, Collection *registry, FreeFunc freeRecord) {
    while (g_kf.globals == owner && registry->count > 0) {
        Record *first = nullptr;
        for (int32_t b = 0; b < registry->capacity && first == nullptr; ++b) {
            if (registry->buckets[b] != nullptr) first = reinterpret_cast<Record *>(registry->buckets[b]->key);
        }
        if (first == nullptr || freeRecord(first) == 0) break;
    }
}

}  // namespace

extern "C" {

KIRO_API int32_t KfInit(void) {
    if (g_kf.globals != nullptr) return 1;
    auto *globals = static_cast<KfGlobals *>(AllocateMemory(sizeof(KfGlobals)));
    if (globals == nullptr) return 0;
    globals->lastUpdate = 0.0f;
    globals->refreshInterval = kDefaultRefreshInterval;
    globals->sequenceIdCounter = 0;
    globals->allSequences = CreateCollection(kRegistryCapacity, CollectionHash);
    globals->sorter.playing = CreateCollection(kRegistryCapacity, CollectionArray);
    globals->allGroups = CreateCollection(kRegistryCapacity, CollectionHash);
    globals->playingGroups = CreateCollection(kRegistryCapacity, CollectionSortedArray);
    if (globals->allSequences == nullptr || globals->sorter.playing == nullptr || globals->allGroups == nullptr ||
        globals->playingGroups == nullptr) {
        // Registries are dereferenced by every entry point: a keyframer without them is not started.
        DeleteCollection(globals->allSequences);
        DeleteCollection(globals->sorter.playing);
        DeleteCollection(globals->allGroups);
        DeleteCollection(globals->playingGroups);
        FreeMemory(globals);
        return 0;
    }
    g_kf.globals = globals;
    g_kf.generation += 1;
    ReadKfWalkIds();  // a tick of the released keyframer may still be unwinding
    g_kf.sequenceFrees += 1;
    RegisterBuiltInKfInterpolators();
    return 1;
}

KIRO_API void KfRelease(void) {
    KfGlobals *globals = g_kf.globals;
    if (globals == nullptr) return;
    globals->releasing = 1;
    FreeEveryEntry<KfGroup>(globals, globals->allGroups, KfGroupFree);
    if (g_kf.globals != globals) return;  // a callback of a freed group released the keyframer already
    FreeEveryEntry<KfSequence>(globals, globals->allSequences, KfSequenceFree);
    if (g_kf.globals != globals) return;
    g_kf.globals = nullptr;
    DeleteCollection(globals->playingGroups);
    DeleteCollection(globals->allGroups);
    DeleteCollection(globals->sorter.playing);
    DeleteCollection(globals->allSequences);
    ReleaseKfPriorityBuffers(globals, 0);
    FreeMemory(globals);
    FreeMemory(g_kf.spareVisits);  // a tick still running (KfRelease from a callback) holds its own buffer
    g_kf.spareVisits = nullptr;
    g_kf.spareVisitCapacity = 0;
}

KIRO_API int32_t KfRefreshSet(float interval) {
    if (g_kf.globals == nullptr) return 0;
    g_kf.globals->refreshInterval = interval;
    return 1;
}

KIRO_API float KfRefreshGet(void) { return g_kf.globals != nullptr ? g_kf.globals->refreshInterval : 0.0f; }

KIRO_API float KfGetLastRefreshTime(void) { return g_kf.lastRefreshDuration; }

KIRO_API void KfStop(void) {
    if (g_kf.globals != nullptr) g_kf.globals->flags |= KfKeyframerStopped;
}

KIRO_API void KfPause(void) {
    if (g_kf.globals != nullptr) g_kf.globals->flags |= KfKeyframerPaused;
}

KIRO_API void KfResume(void) {
    if (g_kf.globals == nullptr) return;
    if (g_kf.globals->flags & KfKeyframerStopped) g_kf.globals->lastUpdate = TimerRead();
    g_kf.globals->flags = 0;
}
}
