// Mesh conversion: one recorded geometry node as an engine mesh of the preview (mode 1) or as an MSH
// chunk of the open output file (mode 0).
#pragma once

#include <cstdint>

#include <max.h>

#include "scene/records.h"

// Flag bits of an MSH chunk's object header.
constexpr uint32_t MSH_BACK_CULL = 0x4;
constexpr uint32_t MSH_TEXTURED = 0x8;
constexpr uint32_t MSH_SKIN_BLOCK = 0x40000000;
constexpr uint32_t MSH_KEY_BLOCK = 0x80000002;

// The link of an MSH chunk whose parent is no mesh or dummy.
constexpr uint32_t MSH_NO_PARENT = 0x0000FFFF;

// Engine polygon flags of every converted face before texture and smoothing bits: Gouraud, the
// antialiased-wire bit, all three edges visible, solid.
constexpr uint32_t kMeshPolygonFlags = 0x700E47;

// The smoothing value of a face's smoothing-group word: the group's number for one group, 1 for none,
// 0 for several.
uint32_t FaceSmoothingValue(uint32_t smGroup);

// The file flags of one face: texture bit, smoothing value, visible edges, 0xFF, material slot (0xFF none).
uint32_t MshFaceFlags(bool textured, uint32_t smoothing, int32_t slot);

// The material slot of a face: the file index of the record of the node's material, or of its
// sub-material by material id modulo the sub-material count; -1 when the face has none.
int32_t FaceMaterialSlot(INode *node, Mesh &mesh, int face);

// Converts the record's node: mode 1 builds its engine mesh in the main scene (and, for a rigid mesh,
// its key track), mode 0 writes its MSH chunk at the output file's position. 1 when done, 0 when the
// node gives no triangle mesh or no engine mesh could be made (then nothing is built or written).
int32_t ExportMeshChunk(NodeRecord *record, int32_t mode);
