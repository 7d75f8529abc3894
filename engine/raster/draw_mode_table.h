// The DrawModeTable: the triangle entry of every RenderFlags word, for depth-sorted and
// depth-buffered frames.
#pragma once

#include <array>
#include <cstdint>

#include "raster/triangle_entries.h"

struct DrawModeSlot {
    const char *name;  // debug name of the entry the slot holds
    TriangleEntry draw;
};

constexpr int32_t DrawModeBlockCount = 5;
constexpr int32_t DrawModeBlockSlots = 128;

// Blocks: 0 empty, 1 unlit, 2 flat, 3 Gouraud, 4 Gouraud with separate specular.
extern const std::array<std::array<DrawModeSlot, DrawModeBlockSlots>, DrawModeBlockCount> DrawModeTable;

// Block of each selector value (shade mode, plus 8 for the separate-specular bit).
extern const std::array<int8_t, 16> DrawModeSelector;

inline int32_t DrawModeSelectorIndex(uint32_t flags) { return static_cast<int32_t>(((flags >> 14) & 8) | (flags & 7)); }

// The entry for flags: block by the selector, slot 2 x kind (+ 1 when depth-buffered). Kinds with the
// fourth texture bit give slots beyond the block, which hold nothing: they get the empty entry.
inline const DrawModeSlot &LookupDrawMode(uint32_t flags, bool depthBuffered) {
    const auto &block = DrawModeTable[static_cast<size_t>(DrawModeSelector[DrawModeSelectorIndex(flags)])];
    const uint32_t slot = 2 * ((flags >> 20) & 0x7F) + (depthBuffered ? 1 : 0);
    if (slot >= static_cast<uint32_t>(DrawModeBlockSlots)) return DrawModeTable[0][0];
    return block[slot];
}
