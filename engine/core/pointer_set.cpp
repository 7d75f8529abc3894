// Linear probing from a multiplicative hash of the address; a removal shifts the members that probed
// past the freed slot back, so no slot is ever marked deleted and look-ups stay short.
#include "core/pointer_set.h"

#include <bit>
#include <cstddef>

#include "kiro/memory.h"

namespace {

constexpr uint32_t kSmallestTable = 16;

// The home slot of an item: the top bits of its address (aligned bits dropped) times the golden ratio.
uint32_t HomeSlot(const void *item, uint32_t capacity) {
    const uint64_t key = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(item)) >> 3;
    const int shift = 64 - std::countr_zero(capacity);
    return static_cast<uint32_t>((key * 0x9E3779B97F4A7C15ull) >> shift);
}

void PlaceIn(void **slots, uint32_t capacity, void *item) {
    uint32_t slot = HomeSlot(item, capacity);
    while (slots[slot] != nullptr) slot = (slot + 1) & (capacity - 1);
    slots[slot] = item;
}

// The slot holding the item, or capacity when it is not a member.
uint32_t FindSlot(const PointerSet *set, const void *item) {
    if (set->capacity == 0 || item == nullptr) return set->capacity;
    uint32_t slot = HomeSlot(item, set->capacity);
    while (set->slots[slot] != nullptr) {
        if (set->slots[slot] == item) return slot;
        slot = (slot + 1) & (set->capacity - 1);
    }
    return set->capacity;
}

}  // namespace

bool ReservePointerSet(PointerSet *set, uint32_t count) {
    if (static_cast<uint64_t>(count) * 2 <= set->capacity) return true;
    uint64_t capacity = set->capacity == 0 ? kSmallestTable : set->capacity;
    while (capacity < static_cast<uint64_t>(count) * 2) capacity *= 2;
    const uint64_t bytes = capacity * sizeof(void *);
    if (bytes > UINT32_MAX) return false;
    auto **slots = static_cast<void **>(AllocateMemory(static_cast<uint32_t>(bytes)));
    if (slots == nullptr) return false;
    for (uint32_t i = 0; i < set->capacity; ++i) {
        if (set->slots[i] != nullptr) PlaceIn(slots, static_cast<uint32_t>(capacity), set->slots[i]);
    }
    FreeMemory(set->slots);
    set->slots = slots;
    set->capacity = static_cast<uint32_t>(capacity);
    return true;
}

void InsertPointer(PointerSet *set, void *item) {
    PlaceIn(set->slots, set->capacity, item);
    ++set->count;
}

bool ContainsPointer(const PointerSet *set, const void *item) { return FindSlot(set, item) != set->capacity; }

void ErasePointer(PointerSet *set, const void *item) {
    uint32_t hole = FindSlot(set, item);
    if (hole == set->capacity) return;
    const uint32_t mask = set->capacity - 1;
    set->slots[hole] = nullptr;
    --set->count;
    // Every member after the hole, up to the next free slot, moves into it unless its home slot lies
    // cyclically after the hole (then the hole is not on its probe path).
    for (uint32_t slot = (hole + 1) & mask; set->slots[slot] != nullptr; slot = (slot + 1) & mask) {
        const uint32_t home = HomeSlot(set->slots[slot], set->capacity);
        const uint32_t fromHome = (slot - home) & mask;
        const uint32_t fromHole = (slot - hole) & mask;
        if (fromHome >= fromHole) {
            set->slots[hole] = set->slots[slot];
            set->slots[slot] = nullptr;
            hole = slot;
        }
    }
}

void ReleasePointerSet(PointerSet *set) {
    FreeMemory(set->slots);
    set->slots = nullptr;
    set->capacity = 0;
    set->count = 0;
}
