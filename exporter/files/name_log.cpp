// The name log's sections and lines.
#include "files/name_log.h"

#include <cstdio>
#include <cstring>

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

}  // namespace

void WriteNameLog(OutputFile &file, const NameLogLists &lists) {
    WriteSection<NodeRecord>(file, "Mesh List\n---------\n", lists.meshes);
    WriteSection<MaterialRecord>(file, "\nMaterial List\n---------\n", lists.materials);
    WriteSection<NodeRecord>(file, "\nLight List\n---------\n", lists.lights);
    WriteSection<NodeRecord>(file, "\nCamera List\n---------\n", lists.cameras);
}

void FreeNameLogLists(NameLogLists &lists) {
    for (List *list : {&lists.meshes, &lists.materials, &lists.lights, &lists.cameras}) {
        FreeMemory(list->items);
        InitList(list);
    }
}
