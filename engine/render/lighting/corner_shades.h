// Lit corner colours kept for the length of one mesh's pass. A vertex shared by several polygons of
// the same side and material needs its lighting only once: the corner colour depends on nothing but
// the vertex position, the corner normal, the side, the material and whether the face is textured,
// and none of these changes while the processor walks the mesh's polygons.
#pragma once

#include <cstdint>

#include "kiro/material.h"
#include "kiro/mesh.h"

struct CornerShade {
    uint32_t pass;         // the pass that wrote it; 0 never matches
    uint32_t normalIndex;  // corner normal it was lit with
    const Material *material;
    uint32_t sideAndTexture;  // light-table part, plus 4 for a textured face
    uint32_t color;
    uint32_t specular;
};

// The table behind the pass; read through the inline lookups below, written only by corner_shades.cpp.
struct CornerShadeTable {
    CornerShade *entries = nullptr;
    int32_t capacity = 0;
    const Mesh *mesh = nullptr;  // the mesh of the current pass; null keeps nothing
    int32_t used = 0;            // its vertex count
    uint32_t pass = 0;
};

extern CornerShadeTable CornerShades;

// Starts a pass over the mesh's polygons, after its lights are set up; later lookups see only this
// pass's entries. Without memory for the entries the pass keeps nothing and every corner is lit anew.
void BeginCornerShadePass(const Mesh *mesh);
void EndCornerShadePass();  // after the mesh's last polygon: nothing is kept outside a pass

// The entry of one of the pass mesh's vertices (valid or stale: compare pass), or null outside a
// pass, for another mesh, or when the pass keeps nothing. Inline: the Gouraud driver asks per corner.
inline CornerShade *CornerShadeOf(const Mesh *mesh, uint32_t vertexIndex) {
    const CornerShadeTable &table = CornerShades;
    if (mesh != table.mesh || vertexIndex >= static_cast<uint32_t>(table.used)) return nullptr;
    return &table.entries[vertexIndex];
}

inline uint32_t CurrentCornerShadePass() { return CornerShades.pass; }

void ReleaseCornerShades();  // frees the entries (engine release)
