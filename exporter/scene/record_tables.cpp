// The record tables' lookups, flag and file-index operations, and their freeing.
#include "scene/record_tables.h"

#include <new>
#include <string>
#include <unordered_map>

#include <assert1.h>
#include <stdmat.h>

#include "host_variant.h"
#include "scene/names.h"

namespace {

// An index inside the table; hosts 3 and 4 report one outside it to the host.
template <class Record>
bool InRange(const Tab<Record *> &table, int index) {
    bool inside = index >= 0 && index < table.Count();
    if constexpr (host_variant::AssertTableIndices) {
        DbgAssert(inside);
    }
    return inside;
}

// What the look-ups of one table remember between calls: the first index of each key among its first
// covered records. The tables are only appended to or emptied, so a longer table is read on from where
// the memory stopped; a shorter one, one whose first or last remembered record has changed, or one whose
// remembered record no longer has the key, is read again from its start.
// A record's index in its table; a type of this file, so that the maps made of it stay the module's
// own and are not exported with the engine's names.
struct FirstIndex {
    int index;
};

template <class Key>
struct TableMemory {
    int covered = 0;
    const void *first = nullptr;
    const void *last = nullptr;
    std::unordered_map<Key, FirstIndex> firstIndex;
};

template <class Key>
using MemoryMap = std::unordered_map<const void *, TableMemory<Key>>;

// Where the memories of the tables by their address, for one kind of key, are kept: a plain pointer,
// made on first use, so that it holds whatever order the module's static objects go in when it unloads
// (the utility object, static itself, empties its tables then).
template <class Key>
MemoryMap<Key> *&MemorySlot() {
    static MemoryMap<Key> *memories = nullptr;
    return memories;
}

template <class Key>
MemoryMap<Key> &Memories() {
    MemoryMap<Key> *&memories = MemorySlot<Key>();
    if (!memories) memories = new MemoryMap<Key>;
    return *memories;
}

// The table's memory, made empty when it has none. (Not operator[]: that would make the module export
// the standard library's piecewise_construct tag besides the engine's names.)
template <class Key>
TableMemory<Key> &MemoryOf(const void *table) {
    MemoryMap<Key> &memories = Memories<Key>();
    auto at = memories.find(table);
    if (at == memories.end()) at = memories.emplace(table, TableMemory<Key>{}).first;
    return at->second;
}

template <class Key>
void DropMemories() {
    MemoryMap<Key> *&memories = MemorySlot<Key>();
    delete memories;
    memories = nullptr;
}

// The memories go with the module: one unloaded leaves none behind. A table emptied after this finds
// nothing to forget, and the utility object makes no look-up as it goes.
__attribute__((destructor)) void DropAllMemories() {
    DropMemories<const void *>();
    DropMemories<std::string>();
}

// The index of the first record whose key (keyOf) is key, or -1; -2 when memory is short.
template <class Record, class Key, class KeyOf>
int RecallFirst(const Tab<Record *> &table, const Key &key, KeyOf keyOf) {
    try {
        TableMemory<Key> &memory = MemoryOf<Key>(&table);
        const int count = table.Count();
        for (int pass = 0; pass < 2; ++pass) {
            const bool stale =
                count < memory.covered ||
                (memory.covered > 0 && (table[0] != memory.first || table[memory.covered - 1] != memory.last));
            if (pass == 1 || stale) {
                memory.firstIndex.clear();
                memory.covered = 0;
            }
            for (int i = memory.covered; i < count; ++i)
                if (table[i]) memory.firstIndex.emplace(keyOf(table[i]), FirstIndex{i});
            memory.covered = count;
            memory.first = count > 0 ? table[0] : nullptr;
            memory.last = count > 0 ? table[count - 1] : nullptr;
            const auto at = memory.firstIndex.find(key);
            if (at == memory.firstIndex.end()) return -1;
            if (table[at->second.index] && keyOf(table[at->second.index]) == key) return at->second.index;
        }
        return -1;
    } catch (const std::bad_alloc &) {
        if (MemoryMap<Key> *memories = MemorySlot<Key>()) memories->erase(&table);
        return -2;
    }
}

template <class Record, class Key>
int FindByKey(const Tab<Record *> &table, const Key *key, Key *Record::*field) {
    if (!key) return -1;
    const auto keyOf = [field](const Record *record) { return static_cast<const void *>(record->*field); };
    const int found = RecallFirst(table, static_cast<const void *>(key), keyOf);
    if (found != -2) return found;
    for (int i = 0; i < table.Count(); ++i)
        if (table[i] && table[i]->*field == key) return i;
    return -1;
}

// The table is emptied: what its look-ups remembered goes with its records.
void ForgetTable(const void *table) {
    // Memories never made (or already gone with the module) hold nothing of the table.
    if (MemoryMap<const void *> *memories = MemorySlot<const void *>()) memories->erase(table);
    if (MemoryMap<std::string> *memories = MemorySlot<std::string>()) memories->erase(table);
}

// A name with its capitals made small, as the case-blind comparison sees it.
std::string FoldedName(const char *name) {
    std::string folded(name);
    for (char &c : folded)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
    return folded;
}

template <class Record>
Record *RecordAt(Tab<Record *> &table, int index) {
    return InRange(table, index) ? table[index] : nullptr;
}

}  // namespace

int FindRecordIndex(const Tab<NodeRecord *> &table, const INode *node) {
    return FindByKey(table, node, &NodeRecord::node);
}
int FindRecordIndex(const Tab<MaterialRecord *> &table, const Mtl *material) {
    return FindByKey(table, material, &MaterialRecord::material);
}
int FindRecordIndex(const Tab<TextureRecord *> &table, const Texmap *map) {
    return FindByKey(table, map, &TextureRecord::map);
}

NodeRecord *GetTableRecord(Tab<NodeRecord *> &table, int index) { return RecordAt(table, index); }
MaterialRecord *GetTableRecord(Tab<MaterialRecord *> &table, int index) { return RecordAt(table, index); }
TextureRecord *GetTableRecord(Tab<TextureRecord *> &table, int index) { return RecordAt(table, index); }

uint32_t GetRecordFlags(Tab<MaterialRecord *> &table, int index) {
    MaterialRecord *record = RecordAt(table, index);
    return record ? record->flags : 0;
}

uint32_t GetRecordFlags(Tab<TextureRecord *> &table, int index) {
    TextureRecord *record = RecordAt(table, index);
    return record ? record->flags : 0;
}

void MarkMaterialRecord(Tab<MaterialRecord *> &table, const Mtl *material, uint32_t bits) {
    int index = FindRecordIndex(table, material);
    if (index >= 0) table[index]->flags |= bits;
}

int32_t GetMaterialFileIndex(Tab<MaterialRecord *> &table, int index) {
    MaterialRecord *record = RecordAt(table, index);
    return record ? record->fileIndex : -1;
}

void SetMaterialFileIndex(Tab<MaterialRecord *> &table, int index, int32_t value) {
    MaterialRecord *record = RecordAt(table, index);
    if (record) record->fileIndex = value;
}

void SaveMaterialFileIndices(Tab<MaterialRecord *> &table) {
    for (int i = 0; i < table.Count(); ++i) {
        table[i]->savedFileIndex = table[i]->fileIndex;
        table[i]->fileIndex = -1;
    }
}

void RestoreMaterialFileIndices(Tab<MaterialRecord *> &table) {
    for (int i = 0; i < table.Count(); ++i) table[i]->fileIndex = table[i]->savedFileIndex;
}

const char *TextureFileKey(const char *mapPath) { return SanitizeName(StripDirectory(mapPath)); }

namespace {

// The whole path of a record's bitmap file; empty for a map that is not a bitmap.
const char *MapPath(const Texmap *map) {
    if (!map || map->ClassID() != Class_ID(BMTEX_CLASS_ID, 0)) return "";
    const char *path = static_cast<BitmapTex *>(const_cast<Texmap *>(map))->GetMapName();
    return path ? path : "";
}

}  // namespace

int FindTextureIndex(const Tab<TextureRecord *> &table, const Texmap *map, uint32_t mapKind) {
    if (!map) return -1;
    int same = FindRecordIndex(table, map);
    if (same >= 0) return same;
    if (map->ClassID() != Class_ID(BMTEX_CLASS_ID, 0)) return -1;
    // The key name is copied out of the shared buffers before the table is searched.
    char key[RECORD_NAME_LENGTH + 1];
    CopyString(key, TextureFileKey(MapPath(map)));
    for (int i = 0; i < table.Count(); ++i) {
        if ((table[i]->flags & MAP_KIND_MASK) == (mapKind & MAP_KIND_MASK) &&
            CompareStringsNoCase(table[i]->fileName, key) == 0 &&
            CompareStringsNoCase(MapPath(table[i]->map), MapPath(map)) == 0)
            return i;
    }
    return -1;
}

bool TextureNameTaken(const Tab<TextureRecord *> &table, int index, uint32_t flags) {
    if (index < 0 || index >= table.Count()) return false;
    const TextureRecord *record = table[index];
    for (int i = 0; i < table.Count(); ++i) {
        const TextureRecord *other = table[i];
        if (i != index && (other->flags & flags) == flags &&
            CompareStringsNoCase(other->fileName, record->fileName) == 0 &&
            CompareStringsNoCase(MapPath(other->map), MapPath(record->map)) != 0)
            return true;
    }
    return false;
}

int FindNodeIndexByName(const Tab<NodeRecord *> &table, const char *name) {
    if (!name) return -1;
    const int found = RecallFirst(table, FoldedName(name), [](const NodeRecord *r) { return FoldedName(r->name); });
    if (found >= 0) return table[found]->nodeIndex;
    if (found == -1) return -1;
    for (int i = 0; i < table.Count(); ++i)
        if (CompareStringsNoCase(table[i]->name, name) == 0) return table[i]->nodeIndex;
    return -1;
}

NodeRecord *GetNodeRecord(Tab<NodeRecord *> &table, int index) { return RecordAt(table, index); }

uint32_t GetRecordKindFlags(Tab<NodeRecord *> &table, int index) {
    NodeRecord *record = RecordAt(table, index);
    return record ? record->kindFlags : 0;
}

const NodeRecord *FindLinkCarrier(Tab<NodeRecord *> &table, const INode *node) {
    if (node == nullptr) return nullptr;
    const NodeRecord *record = RecordAt(table, FindRecordIndex(table, node));
    if (record == nullptr || (record->kindFlags & (NODE_EXPORT | NODE_SKINNED)) != NODE_EXPORT) return nullptr;
    const uint32_t kind = record->kindFlags & NODE_KIND_MASK;
    return kind == NODE_MESH || kind == NODE_DUMMY ? record : nullptr;
}

void FreeNodeRecords(Tab<NodeRecord *> &table) {
    for (int i = 0; i < table.Count(); ++i) {
        FreeLogEntries(&table[i]->log);
        FreeMemory(table[i]);
    }
    table.ZeroCount();
    ForgetTable(&table);
}

void FreeMaterialRecords(Tab<MaterialRecord *> &table) {
    for (int i = 0; i < table.Count(); ++i) {
        FreeLogEntries(&table[i]->log);
        FreeMemory(table[i]);
    }
    table.ZeroCount();
    ForgetTable(&table);
}

static void FreeImage(Texture *image) {
    if (!image) return;
    FreeMemory(image->pixels);
    FreeMemory(image);
}

void FreeTextureRecords(Tab<TextureRecord *> &table) {
    for (int i = 0; i < table.Count(); ++i) {
        FreeImage(table[i]->image);
        if (table[i]->keyedImage != table[i]->image) FreeImage(table[i]->keyedImage);
        List &retired = table[i]->retiredKeyedImages;
        for (int32_t k = 0; k < retired.count; ++k) FreeImage(static_cast<Texture *>(retired.items[k]));
        FreeMemory(retired.items);
        FreeMemory(table[i]);
    }
    table.ZeroCount();
    ForgetTable(&table);
}

// --- Log entries ----------------------------------------------------------------------------------

int AddLogEntry(List *log, const char *text) {
    if (!log) return 0;
    LogEntry *entry = static_cast<LogEntry *>(AllocateMemory(sizeof(LogEntry)));
    if (!entry) return 0;
    size_t n = 0;
    if (text)
        for (; text[n] != '\0' && n < static_cast<size_t>(LOG_TEXT_LENGTH); ++n) entry->text[n] = text[n];
    entry->text[n] = '\0';
    int32_t before = log->count;
    AddListElement(log, entry);
    if (log->count == before) {
        FreeMemory(entry);
        return 0;
    }
    return 1;
}

void FreeLogEntries(List *log) {
    if (!log) return;
    for (int32_t i = 0; i < log->count; ++i) FreeMemory(log->items[i]);
    FreeMemory(log->items);
    InitList(log);
}
