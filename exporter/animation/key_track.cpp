// Key track lists: time-sorted insertion that merges equal times, lookup and release.
#include "animation/key_track.h"

#include "state/export_context.h"

KeyRecord *InsertKeyRecord(KeyList list, int32_t time) {
    KeyRecord **link = list.head;
    if (*list.count == 0) {
        *link = nullptr;  // whatever the head held, the list is empty
    } else {
        while (*link != nullptr && (*link)->time < time) link = &(*link)->next;
        if (*link != nullptr && (*link)->time == time) return *link;
    }
    auto *record = static_cast<KeyRecord *>(AllocateMemory(sizeof(KeyRecord)));
    if (record == nullptr) return nullptr;
    record->time = time;
    record->next = *link;
    *link = record;
    ++*list.count;
    return record;
}

KeyRecord *FindKeyRecord(KeyList list, int32_t time) {
    if (*list.count == 0) return nullptr;
    for (KeyRecord *record = *list.head; record != nullptr; record = record->next) {
        if (record->time == time) return record;
        if (record->time > time) break;
    }
    return nullptr;
}

void FreeKeyRecords(KeyList list) {
    KeyRecord *record = *list.count == 0 ? nullptr : *list.head;
    while (record != nullptr) {
        KeyRecord *next = record->next;
        FreeMemory(record);
        record = next;
    }
    *list.head = nullptr;
    *list.count = 0;
}

KeyTrack *CreateKeyTrack(NodeRecord *owner) {
    auto *track = static_cast<KeyTrack *>(AllocateMemory(sizeof(KeyTrack)));
    if (track != nullptr) track->owner = owner;
    return track;
}

void FreeKeyTrack(KeyTrack *track) {
    if (track == nullptr) return;
    FreeKeyRecords(track);
    FreeMemory(track);
}

KeyList ScratchKeys(ExportContext *context) {
    // The context keeps the length as a signed word; its unsigned view is the same object.
    return KeyList{&context->scratchKeys, reinterpret_cast<uint32_t *>(&context->keyCount)};
}

KeyRecord *InsertScratchKeyRecord(int32_t time) {
    if (theExportContext == nullptr) return nullptr;
    return InsertKeyRecord(ScratchKeys(theExportContext), time);
}
