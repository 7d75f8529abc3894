// The record tables' lookups, flag and file-index operations, and their freeing.
#include "scene/record_tables.h"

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

template <class Record, class Key>
int FindByKey(const Tab<Record *> &table, const Key *key, Key *Record::*field) {
    if (!key) return -1;
    for (int i = 0; i < table.Count(); ++i)
        if (table[i] && table[i]->*field == key) return i;
    return -1;
}

template <class Record>
Record *RecordAt(Tab<Record *> &table, int index) {
    return InRange(table, index) ? table[index] : nullptr;
}

}  // namespace

int FindRecordIndex(const Tab<NodeRecord *> &table, const INode *node) { return FindByKey(table, node, &NodeRecord::node); }
int FindRecordIndex(const Tab<MaterialRecord *> &table, const Mtl *material) {
    return FindByKey(table, material, &MaterialRecord::material);
}
int FindRecordIndex(const Tab<TextureRecord *> &table, const Texmap *map) { return FindByKey(table, map, &TextureRecord::map); }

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
        if ((table[i]->flags & MAP_KIND_MASK) == (mapKind & MAP_KIND_MASK) && CompareStringsNoCase(table[i]->fileName, key) == 0 &&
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
        if (i != index && (other->flags & flags) == flags && CompareStringsNoCase(other->fileName, record->fileName) == 0 &&
            CompareStringsNoCase(MapPath(other->map), MapPath(record->map)) != 0)
            return true;
    }
    return false;
}

int FindNodeIndexByName(const Tab<NodeRecord *> &table, const char *name) {
    if (!name) return -1;
    for (int i = 0; i < table.Count(); ++i)
        if (CompareStringsNoCase(table[i]->name, name) == 0) return table[i]->nodeIndex;
    return -1;
}

NodeRecord *GetNodeRecord(Tab<NodeRecord *> &table, int index) { return RecordAt(table, index); }

uint32_t GetRecordKindFlags(Tab<NodeRecord *> &table, int index) {
    NodeRecord *record = RecordAt(table, index);
    return record ? record->kindFlags : 0;
}

void FreeNodeRecords(Tab<NodeRecord *> &table) {
    for (int i = 0; i < table.Count(); ++i) {
        FreeLogEntries(&table[i]->log);
        FreeMemory(table[i]);
    }
    table.ZeroCount();
}

void FreeMaterialRecords(Tab<MaterialRecord *> &table) {
    for (int i = 0; i < table.Count(); ++i) {
        FreeLogEntries(&table[i]->log);
        FreeMemory(table[i]);
    }
    table.ZeroCount();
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
