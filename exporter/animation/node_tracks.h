// The exporter's node key-track list: the tracks of the scene's nodes (their own and their targets'),
// which the records name by index.
#pragma once

#include <cstdint>

#include "animation/key_track.h"

struct NodeRecord;

// Appends the track to the exporter's node key-track list; its index, or NO_KEY_TRACK when the list
// could not take it (the track is then freed).
int32_t AppendNodeTrack(KeyTrack *track);

// The track at a key-track slot's index, or null for NO_KEY_TRACK and indices outside the list.
KeyTrack *NodeTrackAt(int32_t index);

// The record's track in the list (which 0 its own, 1 its target's), or null when the slot names no
// track (and for a null record or another which).
KeyTrack *NodeKeyTrack(NodeRecord *record, int which);
