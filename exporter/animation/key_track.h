// Key tracks: the time-sorted lists of key records that every animated value is gathered into before
// it becomes keyframer channels (preview) or a key block (file).
#pragma once

#include <cstdint>

#include "engine_access.h"

struct NodeRecord;

// The five TCB parameters of a key in the keyframer's units and order (the layout of KfKeyInfo).
struct TcbBlock {
    float tension;
    float continuity;
    float bias;
    float easeIn;
    float easeOut;
};
static_assert(sizeof(TcbBlock) == sizeof(KfKeyInfo), "a TCB block is handed to KfSetKeyInfo unchanged");

// One key time of one track: the values of every track kind side by side; the flag bits say which of
// them this key carries (their meaning depends on the track kind, see key_block.h).
struct KeyRecord {
    uint32_t flags;
    int32_t time;              // host ticks
    float synchroValue;
    Vector3 position;          // stored (x, z, y)
    TcbBlock positionTcb;
    Quaternion rotation;       // stored (x, z, y, w)
    TcbBlock rotationTcb;
    uint8_t hidden;            // 1 hidden, 0 shown
    float roll;                // degrees
    TcbBlock rollTcb;
    float fov;                 // degrees
    TcbBlock fovTcb;
    uint32_t color;            // packed 0x00RRGGBB
    TcbBlock colorTcb;
    float multiplier;
    float attenuationNear;
    float attenuationFar;
    uint32_t ambient;          // material colours, packed
    uint32_t diffuse;
    uint32_t specular;
    uint32_t selfIllumination;
    uint8_t opacity;           // 0..255
    float shininess;           // host shininess x 100
    float specularLevel;
    KeyRecord *next;
};

struct KeyTimeIndex;

// What a list remembers between insertions so that they need not walk it from its head: its tail (every
// sampler inserts forwards, at or after the tail) and, from the first record that went anywhere else, an
// index of its records by time. It holds only for the head and count it was made for: a list changed
// any other way is read again from its head on its next insertion.
struct KeyListMemory {
    KeyRecord *head;       // the head and count the memory holds for
    uint32_t count;
    KeyRecord *tail;
    KeyTimeIndex *byTime;  // null until a record went before the tail
};

// The animation of one node or bone, with the state its per-frame samplers carry between frames.
struct KeyTrack {
    NodeRecord *owner;
    KeyRecord *first;            // null when empty
    uint32_t keyCount;
    int32_t lastSampleTime;      // ticks of the latest key a per-frame sampler wrote
    uint32_t positionExtrapolation;
    Vector3 position;            // current (last sampled) values
    uint32_t rotationExtrapolation;
    Quaternion rotation;
    uint32_t rollExtrapolation;
    float roll;
    uint32_t fovExtrapolation;
    float fov;
    uint32_t colorExtrapolation;
    uint32_t color;
    uint32_t hidden;
    KeyListMemory order;         // the list's tail and time index, for the insertions only
};

// A time-sorted record list by its head and its length: a track's, or the scratch list's; with the
// memory that makes its insertions cheap (without one, each insertion walks from the head).
struct KeyList {
    KeyRecord **head;
    uint32_t *count;
    KeyListMemory *memory = nullptr;
};

inline KeyList TrackKeys(KeyTrack *track) { return KeyList{&track->first, &track->keyCount, &track->order}; }

// The record at exactly time, created (zero-filled, linked in time order, count + 1) when absent; a
// list whose count is 0 is taken as empty whatever its head holds. Null only when memory is short.
// With the list's memory a time at or after the tail costs constant time and any other time
// logarithmic time (after one walk of the list the first time a record goes before the tail).
KeyRecord *InsertKeyRecord(KeyList list, int32_t time);
inline KeyRecord *InsertKeyRecord(int32_t time, KeyTrack *track) { return InsertKeyRecord(TrackKeys(track), time); }

// The record at exactly time, or null (also when the count is 0).
KeyRecord *FindKeyRecord(KeyList list, int32_t time);
inline KeyRecord *FindKeyRecord(int32_t time, KeyTrack *track) { return FindKeyRecord(TrackKeys(track), time); }

// Frees every record and empties the list (head null, count 0), and forgets what its memory held.
void FreeKeyRecords(KeyList list);
inline void FreeKeyRecords(KeyTrack *track) { FreeKeyRecords(TrackKeys(track)); }

// A zero-filled track for owner, or null when memory is short. The caller appends it to its list.
KeyTrack *CreateKeyTrack(NodeRecord *owner);
// Frees the records and the track itself (null: nothing).
void FreeKeyTrack(KeyTrack *track);

// Seconds per tick of host time as the keyframer is given them.
constexpr float kSecondsPerTick = 0.00020833334f;
// Host seconds of a tick count, in single precision as the keyframer gets them.
inline float TicksToSeconds(int32_t ticks) { return static_cast<float>(ticks) * kSecondsPerTick; }

struct ExportContext;
// The scratch list that material and synchro tracks are built in, one at a time.
KeyList ScratchKeys(ExportContext *context);
// InsertKeyRecord on the scratch list of the exporter's context.
KeyRecord *InsertScratchKeyRecord(int32_t time);
