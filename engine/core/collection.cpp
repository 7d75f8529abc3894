// Keyed containers of pointer-sized words: arrays, sorted arrays and two kinds of hash table.
#include "core/collection.h"

#include <cstddef>

#include "core/memory_routines.h"

namespace {

// Kinds are unsigned and numbered from 0, so one comparison refuses every value above
// CollectionSortedHash. The exported functions that take a collection ask this before they read
// any other field.
bool IsValid(const Collection *collection) { return collection != nullptr && collection->kind <= CollectionSortedHash; }

// Reads the kind without a null check, so callers validate first. Whatever is not an array kind is
// handled as a hash kind.
bool IsArrayKind(const Collection *collection) {
    return collection->kind == CollectionArray || collection->kind == CollectionSortedArray;
}

// AllocateMemory takes a 32-bit size: a block that does not fit is refused like missing memory.
void *AllocateArray(int64_t count, size_t elementSize) {
    // An empty request gives null, which callers cannot tell from missing memory.
    if (count <= 0) return nullptr;
    const uint64_t bytes = static_cast<uint64_t>(count) * elementSize;
    // Dividing back reveals a product that wrapped in 64 bits; the second test applies the 32-bit
    // limit. With 24-byte entries (64-bit pointers), 178956970 entries make 4294967280 bytes and
    // pass, while one more is refused.
    if (bytes / elementSize != static_cast<uint64_t>(count) || bytes > UINT32_MAX) return nullptr;
    return AllocateMemory(static_cast<uint32_t>(bytes));
}

// Copies whole entries; the count is known to fit because the arrays were allocated with it.
void CopyEntries(CollectionEntry *destination, const CollectionEntry *source, int32_t count) {
    // Removing the last entry of an array leaves nothing to move and ends here.
    if (count <= 0) return;
    CopyMemoryBlock(destination, source, static_cast<int32_t>(static_cast<size_t>(count) * sizeof(CollectionEntry)));
}

// Grows a full array kind by its grow step; false (and no change) when memory runs out.
bool GrowArray(Collection *collection) {
    // Growth is linear: an array created for 8 entries goes to 16, then 24. The sum is taken in 64
    // bits so that it cannot overflow before the range check.
    const int64_t newCapacity = static_cast<int64_t>(collection->capacity) + collection->growStep;
    if (newCapacity > INT32_MAX) return false;
    auto *entries = static_cast<CollectionEntry *>(AllocateArray(newCapacity, sizeof(CollectionEntry)));
    if (entries == nullptr) return false;
    CopyEntries(entries, collection->entries, collection->count);
    // The old block goes only after its entries are copied. Pointers into the entries do not
    // survive an addition that grows the array.
    FreeMemory(collection->entries);
    collection->entries = entries;
    collection->capacity = static_cast<int32_t>(newCapacity);
    return true;
}

// Binary search of the sorted array (keys compared as signed): the index of an equal key, or -1 with
// *insertAt the position where the key belongs.
int32_t SearchSortedArray(const Collection *collection, uintptr_t key, int32_t *insertAt) {
    // As signed words, keys with the top bit set sort before 0. Every search and insertion must
    // use this same order.
    const intptr_t wanted = static_cast<intptr_t>(key);
    int32_t lo = 0;
    int32_t hi = collection->count;
    while (hi - lo > 0) {
        const int32_t mid = lo + (hi - lo) / 2;
        const intptr_t atMid = static_cast<intptr_t>(collection->entries[mid].key);
        if (atMid > wanted) {
            hi = mid;
        } else if (atMid < wanted) {
            lo = mid + 1;
        } else {
            return mid;
        }
    }
    // Here lo equals hi, the first index whose key is larger, or the count. For 25 in 10, 20, 30:
    // mid 1 moves lo to 2, mid 2 moves hi to 2, so 25 belongs at index 2. On a hit *insertAt is
    // left untouched.
    if (insertAt != nullptr) *insertAt = lo;
    return -1;
}

// With duplicates in the unordered kind, the lowest index wins.
int32_t FindArrayIndex(const Collection *collection, uintptr_t key) {
    if (collection->kind == CollectionSortedArray) return SearchSortedArray(collection, key, nullptr);
    for (int32_t i = 0; i < collection->count; ++i) {
        if (collection->entries[i].key == key) return i;
    }
    return -1;
}

// The node holding key in its chain: the first equal one (kind 2), or the first not smaller one when it
// is equal (kind 3, chains ascending as unsigned).
CollectionNode *FindNode(const Collection *collection, uintptr_t key) {
    CollectionNode *node = collection->buckets[GetCollectionBucket(collection, key)];
    if (collection->kind == CollectionHash) {
        while (node != nullptr && node->key != key) node = node->next;
        return node;
    }
    while (node != nullptr && node->key < key) node = node->next;
    return (node != nullptr && node->key == key) ? node : nullptr;
}

// The position starts at the end, which is right for the unordered kind; the sorted search
// replaces it. A result of 0 means either a duplicate key in the sorted kind or no memory to grow.
int32_t AddToArray(Collection *collection, uintptr_t key, uintptr_t value) {
    int32_t at = collection->count;
    if (collection->kind == CollectionSortedArray) {
        if (SearchSortedArray(collection, key, &at) >= 0) return 0;
    }
    if (collection->count == collection->capacity && !GrowArray(collection)) return 0;
    // Runs from the end down so that no entry is overwritten before it has moved. With 3 entries
    // and position 1, entry 2 goes to 3, then 1 to 2, which frees index 1.
    for (int32_t i = collection->count; i > at; --i) collection->entries[i] = collection->entries[i - 1];
    collection->entries[at] = CollectionEntry{value, 0, key};
    collection->count += 1;
    return 1;
}

int32_t AddToHash(Collection *collection, uintptr_t key, uintptr_t value) {
    if (collection->kind == CollectionSortedHash && FindNode(collection, key) != nullptr) return 0;
    // The links are not all set below, so this relies on AllocateMemory handing out zeroed blocks.
    auto *node = static_cast<CollectionNode *>(AllocateMemory(sizeof(CollectionNode)));
    if (node == nullptr) return 0;
    node->value = value;
    node->key = key;
    CollectionNode **head = &collection->buckets[GetCollectionBucket(collection, key)];
    if (*head == nullptr) {
        *head = node;
    } else if (collection->kind == CollectionHash) {
        // Appending at the tail keeps equal keys in insertion order, so FindNode meets the
        // earliest first.
        CollectionNode *tail = *head;
        while (tail->next != nullptr) tail = tail->next;
        tail->next = node;
        node->previous = tail;
    } else {
        CollectionNode *at = *head;
        while (at->next != nullptr && key > at->key) at = at->next;
        // The walk stops at the first key not smaller or at the last node, so a second comparison
        // decides the side. Adding 72 to the chain 8, 40 stops at 40 and appends; adding 40 to 8,
        // 72 stops at 72 and goes before it.
        if (key > at->key) {
            at->next = node;
            node->previous = at;
        } else {
            node->next = at;
            // at->previous must be read here and in the test below before it is redirected to the
            // new node.
            node->previous = at->previous;
            if (at->previous != nullptr) {
                at->previous->next = node;
            } else {
                *head = node;
            }
            at->previous = node;
        }
    }
    collection->count += 1;
    return 1;
}

}  // namespace

Collection *CreateCollection(int32_t capacity, uint32_t kind) {
    if (capacity < 2 || kind > CollectionSortedHash) return nullptr;
    auto *collection = static_cast<Collection *>(AllocateMemory(sizeof(Collection)));
    if (collection == nullptr) return nullptr;
    // The count, the release function and the other kind's pointer are not assigned, which again
    // counts on zeroed memory.
    collection->kind = kind;
    collection->capacity = capacity;
    if (IsArrayKind(collection)) {
        collection->entries = static_cast<CollectionEntry *>(AllocateArray(capacity, sizeof(CollectionEntry)));
        if (collection->entries == nullptr) {
            FreeMemory(collection);
            return nullptr;
        }
        collection->growStep = capacity;
    } else {
        collection->buckets = static_cast<CollectionNode **>(AllocateArray(capacity, sizeof(CollectionNode *)));
        if (collection->buckets == nullptr) {
            FreeMemory(collection);
            return nullptr;
        }
        collection->bucketCount = capacity;
        // For 8 buckets the mask is 56, which GetCollectionBucket shifts back to 7: key 72 gives 9
        // & 7 = bucket 1. Only a power of two reaches every bucket; capacity 6 uses just 0, 1, 4
        // and 5.
        collection->hashMask = static_cast<uint32_t>(capacity - 1) * 8u;
    }
    return collection;
}

int32_t DeleteCollection(Collection *collection) {
    if (!IsValid(collection)) return 0;
    if (IsArrayKind(collection)) {
        if (collection->release != nullptr) {
            // The release function runs while the entries are still being walked, so it must not
            // change this collection.
            for (int32_t i = 0; i < collection->count; ++i) collection->release(collection->entries[i].key);
        }
        FreeMemory(collection->entries);
    } else {
        for (int32_t b = 0; b < collection->capacity; ++b) {
            CollectionNode *node = collection->buckets[b];
            while (node != nullptr) {
                CollectionNode *next = node->next;
                if (collection->release != nullptr) collection->release(node->key);
                FreeMemory(node);
                node = next;
            }
        }
        FreeMemory(collection->buckets);
    }
    FreeMemory(collection);
    return 1;
}

int32_t AddCollectionElement(Collection *collection, uintptr_t key, uintptr_t value) {
    if (!IsValid(collection)) return 0;
    return IsArrayKind(collection) ? AddToArray(collection, key, value) : AddToHash(collection, key, value);
}

// Yields the key, not the value stored with it, so a stored key of 0 looks the same as an absent
// one.
uintptr_t FindCollectionElement(Collection *collection, uintptr_t key) {
    if (!IsValid(collection)) return 0;
    if (IsArrayKind(collection)) return FindArrayIndex(collection, key) >= 0 ? key : 0;
    return FindNode(collection, key) != nullptr ? key : 0;
}

// Takes out one entry per call; further duplicates of the key stay.
int32_t RemoveCollectionElement(Collection *collection, uintptr_t key) {
    if (!IsValid(collection)) return 0;
    if (IsArrayKind(collection)) {
        const int32_t at = FindArrayIndex(collection, key);
        if (at < 0) return 0;
        // Source and destination overlap by all but one entry, so CopyMemoryBlock has to handle a
        // move to lower addresses.
        CopyEntries(&collection->entries[at], &collection->entries[at + 1], collection->count - at - 1);
        collection->count -= 1;
        return 1;
    }
    CollectionNode *node = FindNode(collection, key);
    if (node == nullptr) return 0;
    // A node without a predecessor is the head of its chain, so the bucket itself must move on to
    // the next node.
    if (node->previous != nullptr) {
        node->previous->next = node->next;
    } else {
        collection->buckets[GetCollectionBucket(collection, key)] = node->next;
    }
    if (node->next != nullptr) node->next->previous = node->previous;
    collection->count -= 1;
    FreeMemory(node);
    // Uses the argument because the node is already freed. By now the chain and count are
    // consistent again.
    if (collection->release != nullptr) collection->release(key);
    return 1;
}

void ForEachCollectionElement(Collection *collection, CollectionVisitFunc visit, void *context) {
    if (!IsValid(collection) || visit == nullptr) return;
    if (IsArrayKind(collection)) {
        // The count is read again after every call: a visit may add or remove entries.
        for (int32_t i = 0; i < collection->count; ++i) {
            if (visit(collection->entries[i].key, context) == 0) return;
        }
        return;
    }
    if (collection->count == 0) return;
    for (int32_t b = 0; b < collection->capacity; ++b) {
        CollectionNode *node = collection->buckets[b];
        while (node != nullptr) {
            // The visit must not remove the node remembered here, since the walk continues from
            // it.
            CollectionNode *next = node->next;  // remembered first: the visit may remove this node
            if (visit(node->key, context) == 0) return;
            node = next;
        }
    }
}
