// The lighting's entry points as the mesh processors call them: once per lit mesh and frame the lights
// are brought into the mesh's lighting space, then each kept polygon asks for its face or corner colours.
#pragma once

#include <algorithm>
#include <cstdint>

#include "core/fixed.h"
#include "kiro/material.h"
#include "kiro/mesh.h"

void SetupMeshLights(Mesh *mesh);  // lights into the mesh's lighting space
void ShadeFaceFlat(Mesh *mesh, MeshPolygon *polygon, uint32_t renderFlags,
                   Material *material);  // colour and specular word 0
void ShadeFaceGouraud(Mesh *mesh, MeshPolygon *polygon, uint32_t *renderFlags,
                      Material *material);  // three corners; may set bit 17
void ShadeSkinnedFaceGouraud(Mesh *mesh, MeshPolygon *polygon, uint32_t *renderFlags,
                             Material *material);  // the same, skinned normals
void ShadeFaceHeadLight(MeshPolygon *polygon, float intensity, uint32_t renderFlags,
                        Material *material);  // a lit mesh without lights

// One colour channel from a float sum: rounded to nearest (ties to even), limited to 0..255. Inline:
// every lit corner packs three.
inline uint32_t ShadeChannel(float value) {
    if (!(value > 0.0f)) return 0;  // negative or not a number
    return static_cast<uint32_t>(kiro_round_to_int(std::min(value, 255.0f)));
}
