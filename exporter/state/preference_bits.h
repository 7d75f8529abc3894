// The preference word: its bits and the defaults. The whole exporter tests these bits in the context's
// word; ui/preferences.h keeps them in the registry and lets the user change them.
#pragma once

#include <cstdint>

// Bits of the preference word; the exporter sets no others.
constexpr uint32_t PREF_NODES_GRID = 0x1;
constexpr uint32_t PREF_BONES_GRID = 0x2;
constexpr uint32_t PREF_SHOW_LIGHTS = 0x4;
constexpr uint32_t PREF_SHOW_CAMERAS = 0x8;
constexpr uint32_t PREF_SHOW_DUMMIES = 0x10;
constexpr uint32_t PREF_SHOW_BOUNDING_BOXES = 0x20;
constexpr uint32_t PREF_LOGS = 0x400;
constexpr uint32_t PREF_DEPTH_BUFFER = 0x1000000;
constexpr uint32_t PREF_DEPTH_COMPLEXITY = 0x2000000;
constexpr uint32_t PREF_ANTIALIASING = 0x4000000;
constexpr uint32_t PREF_INSERT_TEXTURES = 0x10000000;
constexpr uint32_t PREF_DITHER_TEXTURES = 0x20000000;

// Grids, light and camera markers, depth buffer, embedded and dithered textures.
constexpr uint32_t kDefaultPreferences = 0x3100000F;
constexpr uint32_t kDefaultBoneSampleRate = 1;
