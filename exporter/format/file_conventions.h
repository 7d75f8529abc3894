// How host values become file fields: names, axes, angles, colours and times.
#pragma once

#include <cstddef>
#include <cstdint>

#include "format/output_file.h"

// Ticks of host time per second, the unit of every time in a file.
constexpr int32_t kTicksPerSecond = 4800;
constexpr float kDegreesPerRadian = 57.29578f;

// A host angle in radians as the files' degrees.
float RadiansToDegrees(float radians);

// One colour channel of the host (0 to 1) as a byte: round(c × 255) to nearest even, held to 0..255
// so that a channel outside the range cannot spill into its neighbours.
uint8_t ColorChannelToByte(float channel);
// A host colour as the files' 0x00RRGGBB.
uint32_t PackColor(float red, float green, float blue);

// A name: a uint8 length n (at most cap, and never above 255) and the first n bytes of the text,
// without a terminator. A null text is written as the empty name.
void WriteName(OutputFile &file, const char *name, size_t cap = 255);

// A host position or direction (Z up) as the files' (x, z, y).
void WriteAxes(OutputFile &file, float x, float y, float z);
// A host quaternion as the files' (x, z, y, w).
void WriteQuaternionAxes(OutputFile &file, float x, float y, float z, float w);
