// The name log's sections and lines.
#include "files/name_log.h"

#include <cstdio>
#include <cstring>

#include <stdmat.h>

#include "scene/names.h"
#include "scene/records.h"

namespace {

// A record's name is at most RECORD_NAME_LENGTH characters, so a line always fits; the bound guards
// a name that was not terminated where it should be.
void WriteLine(OutputFile &file, int32_t index, const char *name) {
    char line[RECORD_NAME_LENGTH + 64];
    const int length = std::snprintf(line, sizeof line, "Index : %d\tName : %.*s\n", index, RECORD_NAME_LENGTH, name);
    if (length <= 0) return;
    WriteBytes(file, line, static_cast<size_t>(length) < sizeof line ? static_cast<size_t>(length) : sizeof line - 1);
}

template <typename Record>
void WriteSection(OutputFile &file, const char *heading, const List &records) {
    if (records.count <= 0) return;
    WriteBytes(file, heading, std::strlen(heading));
    for (int32_t i = 0; i < records.count; ++i) WriteLine(file, i, static_cast<const Record *>(records.items[i])->name);
}

// Each texture with the whole path of its image, so that the user can tell which files collide.
void WriteCollisionSection(OutputFile &file, const List &textures) {
    if (textures.count <= 0) return;
    static const char kHeading[] = "\nTexture Name Collisions\n---------\n";
    WriteBytes(file, kHeading, std::strlen(kHeading));
    for (int32_t i = 0; i < textures.count; ++i) {
        const auto *record = static_cast<const TextureRecord *>(textures.items[i]);
        BitmapTex *map = record->map != nullptr && record->map->ClassID() == Class_ID(BMTEX_CLASS_ID, 0)
                             ? static_cast<BitmapTex *>(record->map)
                             : nullptr;
        char line[2 * RECORD_NAME_LENGTH + 64];
        const int length =
            std::snprintf(line, sizeof line, "Index : %d\tName : %.*s\tFile : %s\n", i, RECORD_NAME_LENGTH,
                          record->fileName, SanitizeName(map != nullptr ? map->GetMapName() : ""));
        if (length <= 0) continue;
        WriteBytes(file, line,
                   static_cast<size_t>(length) < sizeof line ? static_cast<size_t>(length) : sizeof line - 1);
    }
}

}  // namespace

void WriteNameLog(OutputFile &file, const NameLogLists &lists) {
    WriteSection<NodeRecord>(file, "Mesh List\n---------\n", lists.meshes);
    WriteSection<MaterialRecord>(file, "\nMaterial List\n---------\n", lists.materials);
    WriteSection<NodeRecord>(file, "\nLight List\n---------\n", lists.lights);
    WriteSection<NodeRecord>(file, "\nCamera List\n---------\n", lists.cameras);
    WriteCollisionSection(file, lists.textureNameCollisions);
}

void FreeNameLogLists(NameLogLists &lists) {
    for (List *list : {&lists.meshes, &lists.materials, &lists.lights, &lists.cameras, &lists.textureNameCollisions}) {
        FreeMemory(list->items);
        InitList(list);
    }
}
