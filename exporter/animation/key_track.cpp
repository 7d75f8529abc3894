// Key track lists: time-sorted insertion that merges equal times, lookup and release. The list itself is
// the track's record chain that every emitter walks; the list's memory (its tail, and an index by time
// once a record goes before the tail) only spares the insertions and lookups the walk from the head.
#include "animation/key_track.h"

#include <iterator>
#include <map>
#include <new>

#include "state/export_context.h"

// The records of a list by time, made the first time a record goes before the tail.
struct KeyTimeIndex {
    std::map<int32_t, KeyRecord *> records;
};

namespace {

// The exporter has one scratch list, whichever context holds its head.
KeyListMemory theScratchMemory;

void ForgetIndex(KeyListMemory *memory) {
    delete memory->byTime;
    memory->byTime = nullptr;
}

void Forget(KeyListMemory *memory) {
    ForgetIndex(memory);
    *memory = KeyListMemory{};
}

// The memory made to hold for the list as it is: kept when the list is as the memory left it, else
// made again (the tail only) from one walk.
void Recall(KeyList list, KeyListMemory *memory) {
    if (*list.count == 0) {
        Forget(memory);
        return;
    }
    if (memory->tail != nullptr && memory->head == *list.head && memory->count == *list.count &&
        memory->tail->next == nullptr)
        return;
    Forget(memory);
    KeyRecord *tail = *list.head;
    while (tail->next != nullptr) tail = tail->next;
    memory->head = *list.head;
    memory->count = *list.count;
    memory->tail = tail;
}

// The index of a non-empty list whose memory holds, made when absent; null when memory is short (the
// callers walk the list then).
KeyTimeIndex *IndexOf(KeyList list, KeyListMemory *memory) {
    if (memory->byTime != nullptr) return memory->byTime;
    auto *index = new (std::nothrow) KeyTimeIndex;
    if (index == nullptr) return nullptr;
    try {
        for (KeyRecord *record = *list.head; record != nullptr; record = record->next)
            index->records.emplace_hint(index->records.end(), record->time, record);
    } catch (const std::bad_alloc &) {
        delete index;
        return nullptr;
    }
    memory->byTime = index;
    return index;
}

// The link a new record at time goes into, walking from the head; null when a record has that time
// (found is set to it then).
KeyRecord **WalkToLink(KeyRecord **link, int32_t time, KeyRecord **found) {
    while (*link != nullptr && (*link)->time < time) link = &(*link)->next;
    if (*link != nullptr && (*link)->time == time) {
        *found = *link;
        return nullptr;
    }
    return link;
}

// The link a new record at time goes into, by the list's memory; null when a record has that time (found
// is set to it then). hint is where the index takes the new record.
KeyRecord **RecallLink(KeyList list, KeyListMemory *memory, int32_t time, KeyRecord **found,
                       std::map<int32_t, KeyRecord *>::iterator *hint) {
    KeyRecord *head = *list.head;
    KeyRecord *tail = memory->tail;
    KeyTimeIndex *index = memory->byTime;
    if (time > tail->time) {
        if (index != nullptr) *hint = index->records.end();
        return &tail->next;
    }
    if (time == tail->time) return *found = tail, nullptr;
    if (time == head->time) return *found = head, nullptr;
    if (time < head->time) {
        if (index != nullptr) *hint = index->records.begin();
        return list.head;
    }
    index = IndexOf(list, memory);
    if (index == nullptr) return WalkToLink(list.head, time, found);
    // Between the head and the tail: the record at or after time exists, and one before it.
    const auto at = index->records.lower_bound(time);
    if (at->first == time) return *found = at->second, nullptr;
    *hint = at;
    return &std::prev(at)->second->next;
}

}  // namespace

KeyRecord *InsertKeyRecord(KeyList list, int32_t time) {
    KeyListMemory *memory = list.memory;
    if (memory != nullptr) Recall(list, memory);
    KeyRecord *found = nullptr;
    KeyRecord **link = list.head;
    std::map<int32_t, KeyRecord *>::iterator hint;
    if (*list.count == 0) {
        *link = nullptr;  // whatever the head held, the list is empty
    } else {
        link = memory != nullptr ? RecallLink(list, memory, time, &found, &hint) : WalkToLink(link, time, &found);
        if (link == nullptr) return found;
    }
    auto *record = static_cast<KeyRecord *>(AllocateMemory(sizeof(KeyRecord)));
    if (record == nullptr) return nullptr;
    record->time = time;
    record->next = *link;
    *link = record;
    ++*list.count;
    if (memory != nullptr) {
        if (record->next == nullptr) memory->tail = record;
        memory->head = *list.head;
        memory->count = *list.count;
        if (memory->byTime != nullptr) {
            try {
                memory->byTime->records.emplace_hint(hint, time, record);
            } catch (const std::bad_alloc &) {
                ForgetIndex(memory);  // made again from the list when next needed
            }
        }
    }
    return record;
}

KeyRecord *FindKeyRecord(KeyList list, int32_t time) {
    if (*list.count == 0) return nullptr;
    if (KeyListMemory *memory = list.memory) {
        Recall(list, memory);
        KeyRecord *head = *list.head;
        KeyRecord *tail = memory->tail;
        if (time == tail->time) return tail;
        if (time == head->time) return head;
        if (time > tail->time || time < head->time) return nullptr;
        if (KeyTimeIndex *index = IndexOf(list, memory)) {
            const auto at = index->records.find(time);
            return at == index->records.end() ? nullptr : at->second;
        }
    }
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
    if (list.memory != nullptr) Forget(list.memory);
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

void FreeKeyTracks(List &tracks) {
    for (int32_t i = 0; i < tracks.count; ++i) FreeKeyTrack(static_cast<KeyTrack *>(tracks.items[i]));
    // A build reserves the list's slots before it appends: a list left without tracks would still hold them.
    FreeMemory(tracks.items);
    InitList(&tracks);
}

KeyList ScratchKeys(ExportContext *context) {
    // The context keeps the length as a signed word; its unsigned view is the same object.
    return KeyList{&context->scratchKeys, reinterpret_cast<uint32_t *>(&context->keyCount), &theScratchMemory};
}

KeyRecord *InsertScratchKeyRecord(int32_t time) {
    if (theExportContext == nullptr) return nullptr;
    return InsertKeyRecord(ScratchKeys(theExportContext), time);
}
