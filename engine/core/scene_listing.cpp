// The books of which scenes list which member: per kind, an open-addressed table from the member to the
// scenes that list it. Most members are listed by one scene, kept in the entry itself; more get an
// array of their own that doubles as it fills. A removal moves the last scene into the freed place, and
// an emptied entry leaves the table by shifting back the entries that probed past it, so that no slot
// is ever marked deleted and look-ups stay short. A table is given back with its last entry.
#include "core/scene_listing.h"

#include <bit>
#include <cstring>

#include "kiro/memory.h"

namespace {

struct ListingEntry {
    const void *member;  // null marks a free slot
    int32_t count;       // scenes listing the member
    int32_t capacity;    // 1: the one scene is kept in `one`; more: the slots of `many`
    Scene *one;
    Scene **many;

    Scene **Scenes() { return capacity > 1 ? many : &one; }
};

struct ListingTable {
    ListingEntry *slots;  // capacity entries, null while capacity is 0
    uint32_t capacity;    // 0 or a power of two, at least twice count
    uint32_t count;       // entries in use
};

constexpr uint32_t kSmallestTable = 16;
constexpr int32_t kFirstArray = 4;

ListingTable tables[kListedKindCount] = {};

ListingTable &TableOf(ListedKind kind) { return tables[static_cast<int>(kind)]; }

uint32_t HomeSlot(const void *member, uint32_t capacity) {
    const uint64_t key = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(member)) >> 3;
    const int shift = 64 - std::countr_zero(capacity);
    return static_cast<uint32_t>((key * 0x9E3779B97F4A7C15ull) >> shift);
}

// The entry of member, or null when it has none.
ListingEntry *FindEntry(ListingTable &table, const void *member) {
    if (table.capacity == 0 || member == nullptr) return nullptr;
    const uint32_t mask = table.capacity - 1;
    for (uint32_t slot = HomeSlot(member, table.capacity);; slot = (slot + 1) & mask) {
        ListingEntry &entry = table.slots[slot];
        if (entry.member == member) return &entry;
        if (entry.member == nullptr) return nullptr;
    }
}

ListingEntry *PlaceEntry(ListingEntry *slots, uint32_t capacity, const ListingEntry &entry) {
    uint32_t slot = HomeSlot(entry.member, capacity);
    while (slots[slot].member != nullptr) slot = (slot + 1) & (capacity - 1);
    slots[slot] = entry;
    return &slots[slot];
}

// Room for one entry more; false, with the table unchanged, without memory.
bool ReserveEntry(ListingTable &table) {
    const uint64_t needed = (static_cast<uint64_t>(table.count) + 1) * 2;
    if (needed <= table.capacity) return true;
    uint64_t capacity = table.capacity == 0 ? kSmallestTable : table.capacity;
    while (capacity < needed) capacity *= 2;
    const uint64_t bytes = capacity * sizeof(ListingEntry);
    if (bytes > UINT32_MAX) return false;
    auto *slots = static_cast<ListingEntry *>(AllocateMemory(static_cast<uint32_t>(bytes)));
    if (slots == nullptr) return false;
    for (uint32_t i = 0; i < table.capacity; ++i) {
        if (table.slots[i].member != nullptr) PlaceEntry(slots, static_cast<uint32_t>(capacity), table.slots[i]);
    }
    FreeMemory(table.slots);
    table.slots = slots;
    table.capacity = static_cast<uint32_t>(capacity);
    return true;
}

// Takes an entry out of its slot; every entry after it, up to the next free slot, moves into the hole
// unless its home slot lies cyclically after the hole (then the hole is not on its probe path).
void RemoveSlot(ListingTable &table, ListingEntry *entry) {
    const uint32_t mask = table.capacity - 1;
    uint32_t hole = static_cast<uint32_t>(entry - table.slots);
    table.slots[hole] = ListingEntry{};
    --table.count;
    for (uint32_t slot = (hole + 1) & mask; table.slots[slot].member != nullptr; slot = (slot + 1) & mask) {
        const uint32_t home = HomeSlot(table.slots[slot].member, table.capacity);
        if (((slot - home) & mask) >= ((slot - hole) & mask)) {
            table.slots[hole] = table.slots[slot];
            table.slots[slot] = ListingEntry{};
            hole = slot;
        }
    }
}

// As RemoveSlot; the table is given back with its last entry.
void EraseEntry(ListingTable &table, ListingEntry *entry) {
    RemoveSlot(table, entry);
    if (table.count == 0) {
        FreeMemory(table.slots);
        table = ListingTable{};
    }
}

// Room in an entry for one scene more; false, with the entry unchanged, without memory.
bool ReserveScene(ListingEntry &entry) {
    if (entry.count < entry.capacity) return true;
    const int64_t capacity = entry.capacity > 1 ? 2 * static_cast<int64_t>(entry.capacity) : kFirstArray;
    const uint64_t bytes = static_cast<uint64_t>(capacity) * sizeof(Scene *);
    if (capacity > INT32_MAX || bytes > UINT32_MAX) return false;
    auto **scenes = static_cast<Scene **>(AllocateMemory(static_cast<uint32_t>(bytes)));
    if (scenes == nullptr) return false;
    std::memcpy(scenes, entry.Scenes(), static_cast<size_t>(entry.count) * sizeof(Scene *));
    if (entry.capacity > 1) FreeMemory(entry.many);
    entry.many = scenes;
    entry.capacity = static_cast<int32_t>(capacity);
    return true;
}

}  // namespace

bool BookListing(ListedKind kind, const void *member, Scene *scene) {
    ListingTable &table = TableOf(kind);
    ListingEntry *entry = FindEntry(table, member);
    if (entry == nullptr) {
        if (!ReserveEntry(table)) return false;
        PlaceEntry(table.slots, table.capacity, ListingEntry{member, 1, 1, scene, nullptr});
        ++table.count;
        return true;
    }
    if (!ReserveScene(*entry)) return false;
    entry->Scenes()[entry->count++] = scene;
    return true;
}

void UnbookListing(ListedKind kind, const void *member, Scene *scene) {
    ListingTable &table = TableOf(kind);
    ListingEntry *entry = FindEntry(table, member);
    if (entry == nullptr) return;
    Scene **scenes = entry->Scenes();
    // From the last: a member is most often taken out of the scene booked last, at once.
    int32_t at = entry->count - 1;
    while (at >= 0 && scenes[at] != scene) --at;
    if (at < 0) return;
    scenes[at] = scenes[--entry->count];
    if (entry->count == 0) {
        if (entry->capacity > 1) FreeMemory(entry->many);
        EraseEntry(table, entry);
    } else if (entry->count == 1 && entry->capacity > 1) {
        Scene *last = entry->many[0];
        FreeMemory(entry->many);
        entry->many = nullptr;
        entry->one = last;
        entry->capacity = 1;
    }
}

int32_t CountListingScenes(ListedKind kind, const void *member) {
    const ListingEntry *entry = FindEntry(TableOf(kind), member);
    return entry != nullptr ? entry->count : 0;
}

Scene *ListingSceneAt(ListedKind kind, const void *member, int32_t index) {
    ListingEntry *entry = FindEntry(TableOf(kind), member);
    if (entry == nullptr || index < 0 || index >= entry->count) return nullptr;
    return entry->Scenes()[index];
}

void MoveListings(ListedKind kind, const void *from, const void *to) {
    ListingTable &table = TableOf(kind);
    ListingEntry *entry = FindEntry(table, from);
    if (entry == nullptr || from == to) return;
    ListingEntry moved = *entry;
    moved.member = to;
    // One entry out, one in: the table keeps its size and needs no memory.
    RemoveSlot(table, entry);
    PlaceEntry(table.slots, table.capacity, moved);
    ++table.count;
}

void TakeOutOfListingScenesWith(ListedKind kind, const void *member, bool (*take)(Scene *, void *), void *context) {
    ListingEntry *entry = FindEntry(TableOf(kind), member);
    if (entry == nullptr) return;
    // The scenes as booked; the entry stays in the table with a count of 0 while they are walked. An
    // array of scenes stays the entry's (nothing else writes it meanwhile), and the scenes member stays
    // in are written back into its front.
    ListingEntry walked = *entry;
    entry->count = 0;
    Scene **scenes = walked.Scenes();
    int32_t kept = 0;
    for (int32_t i = 0; i < walked.count; ++i) {
        Scene *scene = scenes[i];
        if (take(scene, context)) scenes[kept++] = scene;
    }
    // Bookings of other members may have moved the entry: it is looked up again.
    ListingTable &table = TableOf(kind);
    entry = FindEntry(table, member);
    if (kept == 0) {
        if (walked.capacity > 1) FreeMemory(walked.many);
        EraseEntry(table, entry);
    } else if (kept == 1 && walked.capacity > 1) {
        entry->one = scenes[0];
        entry->many = nullptr;
        entry->capacity = 1;
        entry->count = 1;
        FreeMemory(walked.many);
    } else {
        if (walked.capacity == 1) entry->one = scenes[0];
        entry->count = kept;
    }
}
