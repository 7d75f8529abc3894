// The per-mesh-pass table of lit corner colours: growing it, starting and ending a pass, freeing it.
#include "render/lighting/corner_shades.h"

#include <cstddef>

#include "kiro/memory.h"

CornerShadeTable CornerShades;

namespace {

CornerShadeTable &table = CornerShades;

// Grows the table to at least n entries (it never shrinks); new entries are zero, so stale.
bool Reserve(int32_t n) {
    if (table.capacity >= n) return true;
    const uint64_t bytes = static_cast<uint64_t>(n) * sizeof(CornerShade);
    if (bytes > UINT32_MAX) return false;
    auto *grown = static_cast<CornerShade *>(AllocateMemory(static_cast<uint32_t>(bytes)));
    if (grown == nullptr) return false;
    FreeMemory(table.entries);
    table.entries = grown;
    table.capacity = n;
    table.pass = 0;
    return true;
}

}  // namespace

void BeginCornerShadePass(const Mesh *mesh) {
    EndCornerShadePass();
    const int32_t vertexCount = mesh->vertexCount;
    if (vertexCount <= 0 || !Reserve(vertexCount)) return;
    if (++table.pass == 0) {
        // The stamp wrapped: forget every entry so that none of an old pass can match.
        for (int32_t i = 0; i < table.capacity; ++i) table.entries[i].pass = 0;
        table.pass = 1;
    }
    table.mesh = mesh;
    table.used = vertexCount;
}

void EndCornerShadePass() {
    table.mesh = nullptr;
    table.used = 0;
}

void ReleaseCornerShades() {
    FreeMemory(table.entries);
    table = CornerShadeTable{};
}
