// The node key-track list, held by the utility object; a track the list cannot take is freed.
#include "animation/node_tracks.h"

#include "scene/records.h"
#include "state/exporter_utility.h"

int32_t AppendNodeTrack(KeyTrack *track) {
    if (track == nullptr) return NO_KEY_TRACK;
    List &list = theExporterUtility.nodeTracks;
    const int32_t before = list.count;
    AddListElement(&list, track);
    if (list.count != before + 1) {
        FreeKeyTrack(track);
        return NO_KEY_TRACK;
    }
    return before;
}

KeyTrack *NodeTrackAt(int32_t index) {
    const List &list = theExporterUtility.nodeTracks;
    if (index < 0 || index >= list.count) return nullptr;
    return static_cast<KeyTrack *>(list.items[index]);
}

KeyTrack *NodeKeyTrack(NodeRecord *record, int which) {
    if (record == nullptr || which < 0 || which > 1) return nullptr;
    return NodeTrackAt(record->keyTrack[which]);
}
