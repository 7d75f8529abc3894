// The Gouraud driver of rigid and billboard meshes, inline: the mesh processor shades a face whose
// corners are all kept ones (most faces of a smooth mesh) without a call; a corner lit anew goes out
// of line to the lights.
#pragma once

#include <cstdint>

#include "kiro/material.h"
#include "kiro/mesh.h"
#include "kiro/render_flags.h"
#include "render/lighting/corner_shades.h"
#include "render/lighting/lighting_context.h"

struct CornerColors {
    uint32_t color;
    uint32_t specular;
};

// Corner k of the polygon lit anew by the mesh's lights from the given light-table part (model space).
CornerColors LightRigidCorner(const Mesh *mesh, const MeshPolygon *polygon, int k, uint32_t part, uint32_t renderFlags,
                              const Material *material);

// The current pass's entries as the driver reads them for one mesh. A mesh processor takes them once
// for the mesh: read per face, they would be loaded again after every store to a polygon's colours,
// which the compiler cannot tell from the table's own words.
struct KeptCorners {
    CornerShade *entries;  // null without entries for the mesh
    uint32_t used;         // 0 without entries: the index test alone says whether a corner has one
    uint32_t pass;
};

inline KeptCorners KeptCornersOf(const Mesh *mesh) {
    const CornerShadeTable &table = CornerShades;
    CornerShade *const entries = table.mesh == mesh ? table.entries : nullptr;
    return {entries, entries != nullptr ? static_cast<uint32_t>(table.used) : 0u, table.pass};
}

// The corners of ShadeRigidFaceGouraud, for corners that may have vertex colours or (VertexColors
// false) that have none, whose words are then not read again.
template <bool VertexColors>
inline void ShadeRigidCorners(Mesh *mesh, MeshPolygon *polygon, uint32_t *renderFlags, Material *material,
                              const KeptCorners &keptCorners) {
    const uint32_t part = (polygon->flags & PolygonFlagBackSide) ? LightPartGouraudBack : LightPartGouraudFront;
    const uint32_t flags = *renderFlags;
    // The environment map of slot 2 alone does not count as a texture.
    const uint32_t textureBits = flags & MeshTextureMask;
    const bool textured = textureBits != 0 && textureBits != MeshTextureSlot2;
    // What a kept corner must share besides its normal and material (the texture bits stay as they are).
    const uint32_t sideAndTexture = part | (textured ? 4u : 0u);
    CornerShade *const entries = keptCorners.entries;
    const uint32_t used = keptCorners.used;
    const uint32_t pass = keptCorners.pass;
    const MeshVertex *vertices = mesh->vertices;
    bool shadedCorner = !VertexColors;
#pragma GCC unroll 3
    for (int k = 0; k < 3; ++k) {
        const uint32_t vertexIndex = polygon->vertexIndex[k];
        if constexpr (VertexColors) {
            const MeshVertex &vertex = vertices[vertexIndex];
            if ((vertex.word & VertexColorMask) != 0) {
                polygon->colors[k] = vertex.word >> VertexColorShift;
                continue;
            }
            shadedCorner = true;
        }
        // Without entries the count is 0: the index test alone says whether the corner has an entry.
        CornerColors shaded;
        if (vertexIndex < used) {
            const uint32_t normalIndex = polygon->normalIndex[k];
            CornerShade &kept = entries[vertexIndex];
            if (kept.pass == pass && kept.normalIndex == normalIndex && kept.material == material &&
                kept.sideAndTexture == sideAndTexture) {
                polygon->colors[k] = kept.color;
                polygon->speculars[k] = kept.specular;
                continue;
            }
            shaded = LightRigidCorner(mesh, polygon, k, part, flags, material);
            kept = {pass, normalIndex, material, sideAndTexture, shaded.color, shaded.specular};
        } else {
            shaded = LightRigidCorner(mesh, polygon, k, part, flags, material);
        }
        polygon->colors[k] = shaded.color;
        polygon->speculars[k] = shaded.specular;
    }
    // Only a corner the lights shade carries a highlight of its own.
    if (shadedCorner && textured && (material->flags & MaterialFlagSpecular) != 0) {
        *renderFlags = flags | RenderFlagSeparateSpecular;
    }
}

// What ShadeFaceGouraud does: the three corner colours and speculars (vertex colours as they are,
// kept corners of the current pass, the rest lit), and bit 17 for a textured specular face. keptCorners
// is what KeptCornersOf(mesh) gives while the pass lasts; cornerWords is the OR of the three corners'
// vertex words as they are now, so that a face without vertex colours (nearly every one) reads no
// vertex (VertexColorMask where they are not known).
inline void ShadeRigidFaceGouraud(Mesh *mesh, MeshPolygon *polygon, uint32_t *renderFlags, Material *material,
                                  const KeptCorners &keptCorners, uint32_t cornerWords) {
    if ((cornerWords & VertexColorMask) != 0) {
        ShadeRigidCorners<true>(mesh, polygon, renderFlags, material, keptCorners);
    } else {
        ShadeRigidCorners<false>(mesh, polygon, renderFlags, material, keptCorners);
    }
}

// The same, the pass's entries looked up for this face alone.
inline void ShadeRigidFaceGouraud(Mesh *mesh, MeshPolygon *polygon, uint32_t *renderFlags, Material *material) {
    ShadeRigidCorners<true>(mesh, polygon, renderFlags, material, KeptCornersOf(mesh));
}
