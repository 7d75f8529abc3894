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

// The channel bits of a key record, by track kind: the same bit means another value in another kind's
// block, so every kind names its own. A channel with a linear and a TCB form has two bits, and both set
// carries nothing.
namespace node_keys {  // mesh node tracks (MSH) and, without visibility, dummy tracks (HLP)
constexpr uint32_t kPositionLinear = 0x01;
constexpr uint32_t kPositionTcb = 0x02;
constexpr uint32_t kRotationLinear = 0x04;
constexpr uint32_t kRotationTcb = 0x08;
constexpr uint32_t kVisibility = 0x10;
constexpr uint32_t kPosition = kPositionLinear | kPositionTcb;
constexpr uint32_t kRotation = kRotationLinear | kRotationTcb;
constexpr uint32_t kMeshMask = 0x1F;
constexpr uint32_t kDummyMask = 0x0F;
}  // namespace node_keys
namespace camera_keys {  // camera eye tracks; camera and light target tracks carry the position only (CAM, LGT)
constexpr uint32_t kPositionLinear = 0x01;
constexpr uint32_t kPositionTcb = 0x02;
constexpr uint32_t kRollLinear = 0x04;
constexpr uint32_t kRollTcb = 0x08;
constexpr uint32_t kFovLinear = 0x10;
constexpr uint32_t kFovTcb = 0x20;
constexpr uint32_t kPosition = kPositionLinear | kPositionTcb;
constexpr uint32_t kRoll = kRollLinear | kRollTcb;
constexpr uint32_t kFov = kFovLinear | kFovTcb;
constexpr uint32_t kEyeMask = 0x3F;
constexpr uint32_t kTargetMask = kPosition;
}  // namespace camera_keys
namespace light_keys {  // light tracks (LGT); bit 0x04 is never written
constexpr uint32_t kPositionLinear = 0x01;
constexpr uint32_t kPositionTcb = 0x02;
constexpr uint32_t kColorLinear = 0x08;
constexpr uint32_t kColorTcb = 0x10;
constexpr uint32_t kMultiplier = 0x20;
constexpr uint32_t kNearAttenuation = 0x40;
constexpr uint32_t kFarAttenuation = 0x80;
constexpr uint32_t kPosition = kPositionLinear | kPositionTcb;
constexpr uint32_t kColor = kColorLinear | kColorTcb;
constexpr uint32_t kMask = 0xFB;
}  // namespace light_keys
namespace bone_keys {  // bone tracks (BON), linear only; a bone that is no root keys its turn alone
constexpr uint32_t kPositionLinear = 0x01;
constexpr uint32_t kRotationLinear = 0x04;
constexpr uint32_t kPosition = 0x03;  // bits other than the linear one carry nothing
constexpr uint32_t kRotation = 0x0C;
constexpr uint32_t kRootMask = 0x0F;
constexpr uint32_t kChildMask = 0x0C;
}  // namespace bone_keys
namespace material_keys {  // material tracks (MAT); the block writes the specular colour before self-illumination
constexpr uint32_t kAmbient = 0x01;
constexpr uint32_t kDiffuse = 0x02;
constexpr uint32_t kSelfIllumination = 0x04;
constexpr uint32_t kOpacity = 0x08;
constexpr uint32_t kSpecular = 0x10;
constexpr uint32_t kShininess = 0x20;
constexpr uint32_t kSpecularLevel = 0x40;
constexpr uint32_t kMask = 0x7F;
}  // namespace material_keys
namespace synchro_keys {  // the synchronisation track
constexpr uint32_t kValue = 0x01;
constexpr uint32_t kMask = 0x01;
}  // namespace synchro_keys

// The extrapolation word of a channel that a per-frame sampler wrote, and of the channels that have no
// word of their own (visibility, bones): the end keys held on both sides.
constexpr uint32_t kHoldEndsExtrapolation = 0x20002;

// One key time of one track: the values of every track kind side by side; the flag bits (above) say
// which of them this key carries.
struct KeyRecord {
    uint32_t flags;
    int32_t time;  // host ticks
    float synchroValue;
    Vector3 position;  // stored (x, z, y)
    TcbBlock positionTcb;
    Quaternion rotation;  // stored (x, z, y, w)
    TcbBlock rotationTcb;
    uint8_t hidden;  // 1 hidden, 0 shown
    float roll;      // degrees
    TcbBlock rollTcb;
    float fov;  // degrees
    TcbBlock fovTcb;
    uint32_t color;  // packed 0x00RRGGBB
    TcbBlock colorTcb;
    float multiplier;
    float attenuationNear;
    float attenuationFar;
    uint32_t ambient;  // material colours, packed
    uint32_t diffuse;
    uint32_t specular;
    uint32_t selfIllumination;
    uint8_t opacity;  // 0..255
    float shininess;  // host shininess x 100
    float specularLevel;
    KeyRecord *next;
};

struct KeyTimeIndex;

// What a list remembers between insertions so that they need not walk it from its head: its tail (every
// sampler inserts forwards, at or after the tail) and, from the first record that went anywhere else, an
// index of its records by time. It holds only for the head and count it was made for: a list changed
// any other way is read again from its head on its next insertion.
struct KeyListMemory {
    KeyRecord *head;  // the head and count the memory holds for
    uint32_t count;
    KeyRecord *tail;
    KeyTimeIndex *byTime;  // null until a record went before the tail
};

// The animation of one node or bone, with the state its per-frame samplers carry between frames.
struct KeyTrack {
    NodeRecord *owner;
    KeyRecord *first;  // null when empty
    uint32_t keyCount;
    int32_t lastSampleTime;  // ticks of the latest key a per-frame sampler wrote
    uint32_t positionExtrapolation;
    Vector3 position;  // current (last sampled) values
    uint32_t rotationExtrapolation;
    Quaternion rotation;
    uint32_t rollExtrapolation;
    float roll;
    uint32_t fovExtrapolation;
    float fov;
    uint32_t colorExtrapolation;
    uint32_t color;
    uint32_t hidden;
    KeyListMemory order;  // the list's tail and time index, for the insertions only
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
// Frees every track a list of tracks holds, then its slots: the list is left empty and unallocated.
void FreeKeyTracks(List &tracks);

// Seconds per tick of host time as the keyframer is given them.
constexpr float kSecondsPerTick = 0.00020833334f;
// Host seconds of a tick count, in single precision as the keyframer gets them.
inline float TicksToSeconds(int32_t ticks) { return static_cast<float>(ticks) * kSecondsPerTick; }

struct ExportContext;
// The scratch list that material and synchro tracks are built in, one at a time.
KeyList ScratchKeys(ExportContext *context);
// InsertKeyRecord on the scratch list of the exporter's context.
KeyRecord *InsertScratchKeyRecord(int32_t time);
