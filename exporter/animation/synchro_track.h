// The synchronisation track: the numbers an artist keys on the visibility track of a "SYNCHRO" dummy,
// emitted as a sequence bound to the dummy's record (mode 1) or as the scene file's synchro block
// (mode 0), and the table of markers the exporter window and the .Txt list show.
#pragma once

#include <cstdint>

#include <max.h>

#include "animation/key_emitter.h"

struct NodeRecord;

// The room of the marker table; a longer track keeps its keys but only this many markers.
constexpr int32_t SYNCHRO_MARKER_CAPACITY = 512;

struct SynchroMarker {
    float time;  // seconds
    float value;
};

// The marker count, never above the table's room.
int32_t SynchroMarkerCount();
// Marker i (0-based), or null outside the count.
const SynchroMarker *GetSynchroMarker(int32_t index);
// Empties the marker table (the exporter window does as it opens, before the preview fills it).
void ClearSynchroMarkers();

extern const char kSynchroKeyNote[];

// Fills the scratch list from the keys of a linear, Bezier or TCB float controller.
void SampleSynchroKeys(NodeRecord *record, Control *controller);

// 1 when the SYNCHRO record produced keys and was emitted, else 0. Of several SYNCHRO records only
// the first in the node table whose track has keys is emitted, so that a file carries one synchro
// block and the markers come from one track. The unused argument is kept for the callers' shape.
int32_t ExportSynchroTrack(NodeRecord *record, int32_t unused, int32_t mode, const KeyEmitTarget &target);
int32_t ExportSynchroTrack(NodeRecord *record, int32_t unused, int32_t mode);
