// Emitting a key track: as one keyframer sequence bound to the owner's record (mode 1, the preview)
// or as a key block at the output file's position (mode 0).
#pragma once

#include <cstdint>

#include "animation/key_track.h"
#include "format/output_file.h"

// Track kinds by the chunk that carries their block; each has its own channel table and mask.
enum class KeyTrackKind : int32_t {
    MeshNode,      // MSH, node_keys
    Dummy,         // HLP, node_keys without visibility
    CameraEye,     // CAM, camera_keys
    CameraTarget,  // CAM target, position only
    Light,         // LGT, light_keys
    LightTarget,   // LGT target, position only
    RootBone,      // BON, bone_keys, linear only
    Bone,          // BON, bone_keys: the turn alone
};

// Where an emitter's output goes: the preview's key group (mode 1) and the open file (mode 0).
struct KeyEmitTarget {
    KfGroup *group;
    OutputFile *file;
};

// Emits the track by the kind's table. 0 when the track is null or has no keys, or in mode 0 without
// a file (nothing created or written), else 1. Mode 1 stores the sequence in the owner's node sequence (target kinds: its
// target sequence); mode 0 writes the key count, then per record its time, its flag byte (flags &
// mask) and the values, each channel's word before its first value.
int32_t EmitKeyTrack(KeyTrack *track, KeyTrackKind kind, int32_t mode, const KeyEmitTarget &target);

// The emitters of the chunk writers, over the exporter's current preview group and output file.
int32_t ExportKeyTrack(KeyTrack *track, int32_t mode);
int32_t ExportDummyKeys(KeyTrack *track, int32_t mode);

// The emit target of the open preview and export: the key group kept in the main scene's client
// word and the context's output file (both null without a context).
KeyEmitTarget CurrentKeyEmitTarget();
