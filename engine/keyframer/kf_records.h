// The keyframer's records: groups, sequences, channels and keys, and the keyframer-wide state.
#pragma once

#include <cstdint>

#include "core/collection.h"
#include "core/quaternion_slerp.h"
#include "kiro/keyframer.h"

struct KfInterpolator;

// Per-key data the interpolators compute at preparation.
struct KfValueKeyWork {  // formats 2 to 7
    float inTangent[4];
    float outTangent[4];
    KfKeyInfo info;
};

struct KfRotationKeyWork {  // format 8
    Vector3 axis;
    float angle;          // radians
    Quaternion controlA;  // for the segment that starts at the key
    Quaternion controlB;  // for the segment that ends at the key
    KfKeyInfo info;
};

struct KfEventKeyWork {  // format 1
    int32_t guard;       // 1 while the key's own function runs
};

union KfKeyWork {
    KfValueKeyWork value;
    KfRotationKeyWork rotation;
    KfEventKeyWork event;
    uint32_t words[17];
};

struct KfKeyFrame {
    float time;
    uint32_t flags;  // the KfKeyFlags given when the key was created
    KfKeyValue values;
    KfKeyWork work;  // zero when created
};

// What a spherical blend of two given quaternions needs whatever the blend factor.
using KfSlerpSetUp = SlerpSetUp;

// The two keys of a channel's current segment, copied when the segment was found, so that the ticks
// that stay inside it read the channel record alone. Keys change only through the channel's own key
// routines, and each of them drops the copy; a channel whose key values were handed to the client
// (KfGetKey) never copies them.
struct KfSegmentCopy {
    int32_t valid;    // 0: nothing copied
    int32_t segment;  // the start key a; the end key b is a + 1
    float startTime;
    float endTime;
    float startValue[4];
    float endValue[4];
    KfSlerpSetUp keysSetUp;  // rotations: the blend from key a to key b
    // TCB only.
    float outTangent[4];         // a's outgoing tangent; rotations: a's control quaternion a
    float inTangent[4];          // b's incoming tangent; rotations: b's control quaternion b
    float easeOut;               // a's
    float easeIn;                // b's
    float angle;                 // rotations: b's angle
    Vector3 axis;                // rotations: b's axis
    int32_t withinOneTurn;       // rotations: squad blends the keys and the controls, set-ups below and above
    KfSlerpSetUp controlsSetUp;  // the blend from control a to control b
};

// The fields every evaluation reads come first, then the copy of the current segment, then the rest.
struct KfKeyChannel {
    uint32_t extrapolation;  // KfExtrapolation
    float firstKeyTime;      // 86400 while there is no key
    float lastKeyTime;       // 0 while there is no key
    int32_t wrapped;         // the sequence's wrapped flag, copied before each evaluation
    int32_t cachedSegment;   // the key segment used last; -1 after preparation
    int32_t keyCount;
    int32_t format;         // KfKeyFormat
    int32_t keysHandedOut;  // 1 once the client was given the address of a key's values
    KfKeyFrame *keys;       // ascending time, no two equal
    const KfInterpolator *interpolator;
    void *target;  // the client's value; null until bound
    KfSegmentCopy copy;
    uint32_t options;    // KfKeyOffsets, KfKeyIncrements, KfKeyRates collected from every add; never cleared
    int32_t components;  // value words per key
    int32_t interpolationType;
    KfBindFunc bind;
    KfReleaseKeyFunc releaseKey;
    uint32_t initialValue[4];  // the target's words when the channel was prepared
    int32_t keyCapacity;       // grows by 16 keys at a time, as the channel reports it
    int32_t keySlots;          // keys actually allocated, at least keyCapacity: grows geometrically
    KfSequence *sequence;
};

// Drops a channel's copy of its current segment: its keys changed.
inline void DropKfSegmentCopy(KfKeyChannel *channel) { channel->copy.valid = 0; }

struct KfSequence {
    int32_t id;
    uint32_t state;     // KfSequenceState bits
    uint32_t priority;  // only the low 16 bits sort
    const uint32_t *priorityPointer;
    int32_t wrapped;  // 1 when the last update folded the time back into a looping range
    void *context;
    float time;
    float lastTimerRead;
    float latestKeyTime;
    float rangeStart;
    float rangeEnd;
    int32_t channelCount;
    KfKeyChannel *channels;
    KfGroup *group;
    KfCallBackBlock callbacks;   // after the fields every tick reads, which then share fewer cache lines
    Collection *stateCallbacks;  // key: KfSequenceStateFunc, value: its data
};

// KfGroupState bits.
enum : uint32_t {
    KfGroupPlaying = 1,
    KfGroupPaused = 2,
    KfGroupStopped = 4,
    KfGroupEndReached = 8,
    KfGroupLoop = 16,
};

struct KfGroup {
    int32_t id;
    uint32_t state;
    uint32_t level;  // 65535 at top level, one less per parent
    int32_t wrapped;
    float currentTime;  // local time x time scale, after the range and loop rules
    float localTime;
    float lastTimerRead;
    float timeScale;
    float rangeStart;  // 86400 while there is no range
    float rangeEnd;
    Collection *members;  // key: member sequence, value: this group
    int32_t chapterCount;
    int32_t chapterCapacity;
    KfChapter *chapters;
    int32_t currentChapter;
    KfTimer timer;
    KfGroup *parent;
    Collection *stateCallbacks;  // key: KfGroupStateFunc, value: its data
    // The groups that take their time from this one, linked through their sibling pointers, so that
    // freeing a group reaches its sub-groups without walking every group.
    KfGroup *firstSubGroup;
    KfGroup *nextSibling;
    KfGroup *previousSibling;
};

struct KfPrioritySorter {
    int32_t size;  // entries of the two index buffers; the number of sequences a tick visits
    int32_t *work;
    int32_t dirty;
    uint32_t histograms[2][256];
    uint32_t offsets[256];
    int32_t entryCount;
    int32_t *order;  // positions in the playing list, lowest priority first
    CollectionEntry *entries;
    Collection *playing;  // key: every playing sequence; the sort word holds its priority during a sort
};

// Bits of the keyframer's own flag word (KfPause, KfStop; KfResume clears both).
enum : uint32_t {
    KfKeyframerPaused = 1,
    KfKeyframerStopped = 2,
};

struct KfGlobals {
    float refreshInterval;
    float lastUpdate;
    int32_t sequenceIdCounter;
    int32_t groupIdCounter;
    uint32_t flags;  // KfKeyframerPaused, KfKeyframerStopped
    Collection *allSequences;
    Collection *allGroups;
    Collection *playingGroups;
    KfPrioritySorter sorter;
    int32_t releasing;               // KfRelease is freeing everything: removals need not re-sort
    int32_t sequencesWithCallbacks;  // registered sequences with a pre, update or post function: 0 skips those phases
};

// A handle taken before a callback runs, so that the caller can tell afterwards whether the object is
// still the one it was (freed objects' addresses may be reused).
struct KfSequenceRef {
    KfSequence *sequence;
    int32_t id;
};

// The keyframer-wide state. Only the globals pointer is reset by KfRelease.
struct KfWorld {
    KfGlobals *globals;
    uint32_t generation;     // counts KfInit calls that created globals: detects a release inside a callback
    uint32_t sequenceFrees;  // counts freed sequences (and starts): unchanged means every handle taken is alive
    float now;
    float lastRefreshDuration;
    KfGroup *lastGroup;
    KfGroup *currentTopGroup;
    KfGroupPlayFunc groupPlay;
    KfSequence *lastSequence;
    const void *avoidedSequenceAddress;
    float lastKeyTime;
    // A tick's visiting list, kept between ticks so that a tick allocates nothing; a tick run from
    // inside a callback finds it taken and allocates its own.
    KfSequenceRef *spareVisits;
    int32_t spareVisitCapacity;
};

extern KfWorld g_kf;

inline uintptr_t AsKey(const void *pointer) { return reinterpret_cast<uintptr_t>(pointer); }

template <typename Func>
inline uintptr_t FunctionAsKey(Func function) {
    return reinterpret_cast<uintptr_t>(function);
}

template <typename Func>
inline Func KeyAsFunction(uintptr_t key) {
    return reinterpret_cast<Func>(key);
}

struct KfGroupRef {
    KfGroup *group;
    int32_t id;
};

bool IsSequenceAlive(KfSequenceRef ref);

// IsSequenceAlive, answered without a registry search when no sequence was freed since frees was read.
inline bool IsSequenceAliveSince(KfSequenceRef ref, uint32_t frees) {
    return (g_kf.globals != nullptr && g_kf.sequenceFrees == frees) || IsSequenceAlive(ref);
}
bool IsGroupAlive(KfGroupRef ref);
