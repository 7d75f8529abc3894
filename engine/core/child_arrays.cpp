// One open-addressed table of the engine's children arrays and their slots: linear probing from a
// multiplicative hash of the address, at most half full, a removal shifting the entries that probed past
// the freed slot back (as the pointer set does). The table is freed with its last entry, so that an
// engine whose nodes are all gone holds no block for it.
#include "core/child_arrays.h"

#include <bit>

#include "kiro/memory.h"

namespace {

struct Entry {
    const void *array;  // null marks a free slot
    int32_t slots;
};

struct Table {
    Entry *entries;
    uint32_t capacity;  // 0 or a power of two
    uint32_t count;
};

Table made{};

constexpr uint32_t kSmallestTable = 16;

uint32_t HomeSlot(const void *array, uint32_t capacity) {
    const uint64_t key = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(array)) >> 3;
    const int shift = 64 - std::countr_zero(capacity);
    return static_cast<uint32_t>((key * 0x9E3779B97F4A7C15ull) >> shift);
}

void PlaceIn(Entry *entries, uint32_t capacity, const Entry &entry) {
    uint32_t slot = HomeSlot(entry.array, capacity);
    while (entries[slot].array != nullptr) slot = (slot + 1) & (capacity - 1);
    entries[slot] = entry;
}

// The slot holding the array, or the capacity when it is not recorded.
uint32_t FindSlot(const void *array) {
    if (made.count == 0 || array == nullptr) return made.capacity;
    uint32_t slot = HomeSlot(array, made.capacity);
    while (made.entries[slot].array != nullptr) {
        if (made.entries[slot].array == array) return slot;
        slot = (slot + 1) & (made.capacity - 1);
    }
    return made.capacity;
}

// Room for one entry more; false, with the table unchanged, without memory.
bool ReserveOneMore() {
    const uint64_t needed = (static_cast<uint64_t>(made.count) + 1) * 2;
    if (needed <= made.capacity) return true;
    uint64_t capacity = made.capacity == 0 ? kSmallestTable : made.capacity;
    while (capacity < needed) capacity *= 2;
    const uint64_t bytes = capacity * sizeof(Entry);
    if (bytes > UINT32_MAX) return false;
    auto *entries = static_cast<Entry *>(AllocateMemory(static_cast<uint32_t>(bytes)));
    if (entries == nullptr) return false;
    for (uint32_t i = 0; i < made.capacity; ++i) {
        if (made.entries[i].array != nullptr) PlaceIn(entries, static_cast<uint32_t>(capacity), made.entries[i]);
    }
    Entry *old = made.entries;
    made.entries = entries;
    made.capacity = static_cast<uint32_t>(capacity);
    FreeMemory(old);  // after the switch: FreeMemory looks the old table up in the new one, and finds nothing
    return true;
}

}  // namespace

int32_t MadeChildArraySlots(NodeHeader *const *array) {
    const uint32_t slot = FindSlot(array);
    return slot == made.capacity ? 0 : made.entries[slot].slots;
}

bool RecordChildArray(NodeHeader **array, int32_t slots) {
    const uint32_t slot = FindSlot(array);
    if (slot != made.capacity) {
        made.entries[slot].slots = slots;
        return true;
    }
    if (!ReserveOneMore()) return false;
    PlaceIn(made.entries, made.capacity, Entry{array, slots});
    ++made.count;
    return true;
}

void ForgetChildArray(const void *block) {
    uint32_t hole = FindSlot(block);
    if (hole == made.capacity) return;
    const uint32_t mask = made.capacity - 1;
    made.entries[hole].array = nullptr;
    if (--made.count == 0) {
        Entry *entries = made.entries;
        made = Table{};
        FreeMemory(entries);
        return;
    }
    // Every entry after the hole, up to the next free slot, moves into it unless its home slot lies
    // cyclically after the hole (then the hole is not on its probe path).
    for (uint32_t slot = (hole + 1) & mask; made.entries[slot].array != nullptr; slot = (slot + 1) & mask) {
        const uint32_t home = HomeSlot(made.entries[slot].array, made.capacity);
        const uint32_t fromHome = (slot - home) & mask;
        const uint32_t fromHole = (slot - hole) & mask;
        if (fromHome >= fromHole) {
            made.entries[hole] = made.entries[slot];
            made.entries[slot].array = nullptr;
            hole = slot;
        }
    }
}
