// The synchronisation track and its marker table.
#include "animation/synchro_track.h"

#include <cstring>

#include "animation/target_resolvers.h"
#include "scene/records.h"
#include "state/exporter_utility.h"

// Turns the float keys on a dummy's visibility controller into synchro keys and a fixed table of
// time and value markers. ExportSynchroTrack empties the shared scratch list, has
// SampleSynchroKeys fill it, then walks it once to build a keyframer sequence (mode 1) or write a
// block to the target file (other modes). Marker entries are filled only in mode 1, so a file
// export relies on an earlier preview for them, though both modes set the count. The accessors
// read the table through that count.
const char kSynchroKeyNote[] = "The synchronisation key is not Bezier Float or Linear Float.";

namespace {

SynchroMarker g_markers[SYNCHRO_MARKER_CAPACITY];
int32_t g_markerCount = 0;

// Takes 64 bits so that an unsigned 32-bit key count arrives without turning negative. A count of
// 600 gives 512.
int32_t Capped(int64_t count) {
    if (count < 0) return 0;
    return count > SYNCHRO_MARKER_CAPACITY ? SYNCHRO_MARKER_CAPACITY : static_cast<int32_t>(count);
}

}  // namespace

int32_t SynchroMarkerCount() { return Capped(g_markerCount); }

// The entries stay in the array, but GetSynchroMarker checks against the count and so no longer
// reaches them.
void ClearSynchroMarkers() { g_markerCount = 0; }

const SynchroMarker *GetSynchroMarker(int32_t index) {
    if (index < 0 || index >= SynchroMarkerCount()) return nullptr;
    // Points into the static table, so the next mode 1 export can overwrite what the caller holds.
    return &g_markers[index];
}

namespace {

// Whether the record's visibility controller gives synchro keys: keys, a key-control interface with
// keys, and a float class the sampler reads.
bool GivesSynchroKeys(const NodeRecord *record) {
    if ((record->kindFlags & NODE_KIND_MASK) != NODE_SYNCHRO || record->node == nullptr) return false;
    Control *controller = record->node->GetVisController();
    if (controller == nullptr || controller->NumKeys() == 0) return false;
    auto *keys = static_cast<IKeyControl *>(controller->GetInterface(I_KEYCONTROL));
    if (keys == nullptr || keys->GetNumKeys() == 0) return false;
    const Class_ID id = controller->ClassID();
    return id == Class_ID(LININTERP_FLOAT_CLASS_ID, 0) || id == Class_ID(HYBRIDINTERP_FLOAT_CLASS_ID, 0) ||
           id == Class_ID(TCBINTERP_FLOAT_CLASS_ID, 0);
}

// A SYNCHRO record before this one in the node table already gives the scene its synchro keys.
bool EarlierSynchroTrackHasKeys(const NodeRecord *record) {
    // The order of the node table decides which track wins: the walk stops at the record itself,
    // so later SYNCHRO records are not considered.
    for (int i = 0; i < theExporterUtility.GetNodeCount(); ++i) {
        const NodeRecord *other = theExporterUtility.GetNodeRecordAt(i);
        if (other == record) return false;
        if (other != nullptr && GivesSynchroKeys(other)) return true;
    }
    return false;
}

}  // namespace

void SampleSynchroKeys(NodeRecord *record, Control *controller) {
    if (record == nullptr || controller == nullptr) return;
    auto *keys = static_cast<IKeyControl *>(controller->GetInterface(I_KEYCONTROL));
    if (keys == nullptr) return;
    const Class_ID id = controller->ClassID();
    const bool linear = id == Class_ID(LININTERP_FLOAT_CLASS_ID, 0);
    const bool bezier = id == Class_ID(HYBRIDINTERP_FLOAT_CLASS_ID, 0);
    const bool tcb = id == Class_ID(TCBINTERP_FLOAT_CLASS_ID, 0);
    if (!linear && !bezier && !tcb) {
        AddLogEntry(&record->log, kSynchroKeyNote);
        return;
    }
    for (int i = 0; i < keys->GetNumKeys(); ++i) {
        // GetKey writes through an IKey pointer into the key type of the controller's class, so
        // the pointer and the value read below must follow the same class test.
        ILinFloatKey linearKey;
        IBezFloatKey bezierKey;
        ITCBFloatKey tcbKey;
        IKey *key = linear   ? static_cast<IKey *>(&linearKey)
                    : bezier ? static_cast<IKey *>(&bezierKey)
                             : static_cast<IKey *>(&tcbKey);
        keys->GetKey(i, key);
        const float value = linear ? linearKey.val : bezier ? bezierKey.val : tcbKey.val;
        // When no record comes back the key is skipped and the rest are still sampled.
        if (KeyRecord *r = InsertScratchKeyRecord(key->time)) {
            r->synchroValue = value;
            r->flags |= synchro_keys::kValue;
        }
    }
}

int32_t ExportSynchroTrack(NodeRecord *record, int32_t unused, int32_t mode, const KeyEmitTarget &target) {
    (void)unused;
    if (theExportContext == nullptr || record == nullptr) return 0;
    const KeyList scratch = ScratchKeys(theExportContext);
    // The list is shared scratch space, so leftovers from another track must go before sampling or
    // they would be emitted as synchro keys.
    FreeKeyRecords(scratch);
    if ((record->kindFlags & NODE_KIND_MASK) != NODE_SYNCHRO) return 0;
    // One synchro block per file and one source of markers: the first SYNCHRO track with keys.
    if (EarlierSynchroTrackHasKeys(record)) {
        record->synchroKeyCount = 0;
        return 0;
    }
    Control *controller = record->node != nullptr ? record->node->GetVisController() : nullptr;
    if (controller != nullptr && controller->NumKeys() > 0) {
        SampleSynchroKeys(record, controller);
    } else {
        // Covers a missing controller or one without keys; SampleSynchroKeys logs the same note
        // itself for an unsupported class.
        AddLogEntry(&record->log, kSynchroKeyNote);
    }
    const uint32_t count = *scratch.count;
    // Only mode 1 can do without a file. This return leaves the marker table and its count as they
    // were.
    if (count == 0 || (mode != 1 && target.file == nullptr)) {
        FreeKeyRecords(scratch);
        record->synchroKeyCount = 0;
        return 0;
    }

    int32_t channel = 0;
    int32_t markers = 0;
    if (mode == 1) {
        KfSequence *sequence = KfSequenceCreate();
        record->nodeSequence = sequence;
        KfSetLastSequence(sequence);
        KfGroupAssignSequence(target.group, KfGetLastSequence(), 1);
        KfSequenceSetContext(KfGetLastSequence(), record, 2);
    } else {
        // The block is this count, then per key the time, a flag byte and, if its bit is set, the
        // value. Two keys with values take 4 + 2 x (4 + 1 + 4) = 22 bytes.
        WriteU32(*target.file, count);
    }
    for (KeyRecord *r = *scratch.head; r != nullptr; r = r->next) {
        const float seconds = TicksToSeconds(r->time);
        if (mode != 1) {
            WriteI32(*target.file, r->time);
            WriteU8(*target.file, static_cast<uint8_t>(r->flags & synchro_keys::kMask));
        }
        // In file mode the time and flags are already written, so the record still matches the
        // count in the block's head.
        if ((r->flags & synchro_keys::kValue) == 0) continue;
        if (mode == 1) {
            KfSequence *current = KfGetLastSequence();
            // The channel is made at the first key that has a value; 0 means not made yet.
            if (channel == 0) {
                channel = KfCreateKey(current, 3, ResolveNodeHidden);
                KfSetInterpolationType(current, channel, 1);
            }
            KfAddKey(current, channel, &r->synchroValue, seconds, 0);
            if (markers < SYNCHRO_MARKER_CAPACITY) g_markers[markers++] = SynchroMarker{seconds, r->synchroValue};
        } else {
            WriteF32(*target.file, r->synchroValue);
        }
    }
    // Both modes: the count follows the keys; mode 0 leaves the table as the preview filled it. The
    // table never claims more than it holds.
    g_markerCount = Capped(count);
    theExportContext->synchroKeyCount = g_markerCount;
    FreeKeyRecords(scratch);
    // The record keeps the full count: with 600 keys it holds 600 while the marker count is 512.
    record->synchroKeyCount = static_cast<int32_t>(count);
    return 1;
}

int32_t ExportSynchroTrack(NodeRecord *record, int32_t unused, int32_t mode) {
    return ExportSynchroTrack(record, unused, mode, CurrentKeyEmitTarget());
}
