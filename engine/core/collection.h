// Keyed containers of pointer-sized words: the registries of the keyframer.
//
// Four kinds, fixed at creation: an unordered array, an array sorted by key, a hash table whose chains
// keep insertion order and a hash table whose chains are sorted by key. A collection never looks at what
// its keys and values point to and never frees it. The record layout is read directly by the keyframer
// (the count and entries of its arrays, the buckets of its hash tables), so it is part of the interface.
#pragma once

#include <cstdint>

enum CollectionKind : uint32_t {
    CollectionArray = 0,        // insertion order, duplicates allowed
    CollectionSortedArray = 1,  // ascending key (signed), duplicates refused
    CollectionHash = 2,         // chains in insertion order, duplicates allowed
    CollectionSortedHash = 3,   // chains ascending by key (unsigned), duplicates refused
};

// One entry of the array kinds. The collection never gives the sort word a value of its own; it only
// moves it along with its entry, so a user may keep a sort key there.
struct CollectionEntry {
    uintptr_t value;
    uint32_t sortWord;
    uintptr_t key;
};

// One entry of the hash kinds: a node of a doubly linked chain, one allocation per entry.
struct CollectionNode {
    CollectionNode *previous;
    CollectionNode *next;
    uintptr_t value;
    uintptr_t key;
};

using CollectionReleaseFunc = void (*)(uintptr_t key);
using CollectionVisitFunc = int32_t (*)(uintptr_t key, void *context);  // return 0 to stop the walk

struct Collection {
    CollectionNode **buckets;       // hash kinds: one chain head per bucket; array kinds: null
    CollectionEntry *entries;       // array kinds: the entries in index order; hash kinds: null
    CollectionReleaseFunc release;  // sees the key of every entry the collection drops; may be null
    int32_t capacity;               // array kinds: entries allocated; hash kinds: bucket slots
    int32_t growStep;               // array kinds: the capacity given at creation; hash kinds: 0
    int32_t count;
    int32_t bucketCount;  // hash kinds: equal to the capacity
    uint32_t hashMask;    // hash kinds: (bucket count - 1) * 8
    uint32_t kind;        // CollectionKind
};

Collection *CreateCollection(int32_t capacity, uint32_t kind);  // null for capacity < 2, kind > 3 or no memory
int32_t DeleteCollection(Collection *collection);               // release(key) for every entry, then frees all
int32_t AddCollectionElement(Collection *collection, uintptr_t key, uintptr_t value);  // 1 added, 0 refused
uintptr_t FindCollectionElement(Collection *collection, uintptr_t key);                // the key when present, else 0
int32_t RemoveCollectionElement(Collection *collection, uintptr_t key);                // 1 when an entry was removed
void ForEachCollectionElement(Collection *collection, CollectionVisitFunc visit, void *context);

// The bucket slot of a key in a hash kind. The low three bits do not take part: keys are aligned pointers.
inline int32_t GetCollectionBucket(const Collection *collection, uintptr_t key) {
    return static_cast<int32_t>((key >> 3) & static_cast<uintptr_t>(collection->hashMask >> 3));
}
