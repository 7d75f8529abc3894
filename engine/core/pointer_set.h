// A set of pointers in one open-addressed table, for membership questions that a list would answer
// only by walking all its slots (not exported).
#pragma once

#include <cstdint>

// Zeroed memory is an empty set. Slots hold the members, null marks a free slot; the table is at most
// half full, so a look-up probes a few slots whatever the count.
struct PointerSet {
    void **slots;       // capacity slots, null while capacity is 0
    uint32_t capacity;  // 0 or a power of two
    uint32_t count;     // members
};

// Makes room for count members. False, with the set unchanged, when memory for the larger table cannot
// be had or count is beyond what a table can hold.
bool ReservePointerSet(PointerSet *set, uint32_t count);

// Adds an item that is not a member yet; room for it must have been reserved.
void InsertPointer(PointerSet *set, void *item);

bool ContainsPointer(const PointerSet *set, const void *item);

// Takes the item out; nothing when it is not a member.
void ErasePointer(PointerSet *set, const void *item);

// Frees the table; the set is empty afterwards.
void ReleasePointerSet(PointerSet *set);
