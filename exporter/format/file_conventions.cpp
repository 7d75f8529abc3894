// Field conversions shared by every chunk writer.
#include "format/file_conventions.h"

#include <algorithm>
#include <cstring>

#include "engine_access.h"

// Turns host angles, colours, names and axes into file fields; the functions that write return
// nothing, so a failed write shows only in file.failed.
float RadiansToDegrees(float radians) { return radians * kDegreesPerRadian; }

uint8_t ColorChannelToByte(float channel) {
    // The comparisons also send a NaN to 0.
    const float scaled = channel * 255.0f;
    if (!(scaled > 0.0f)) return 0;
    // Tested before the cast, which would wrap: a channel of 2.0 scales to 510 and would come out
    // as 254.
    if (scaled >= 255.0f) return 255;
    return static_cast<uint8_t>(kiro_round_to_int(scaled));
}

uint32_t PackColor(float red, float green, float blue) {
    return (uint32_t{ColorChannelToByte(red)} << 16) | (uint32_t{ColorChannelToByte(green)} << 8) |
           ColorChannelToByte(blue);
}

void WriteName(OutputFile &file, const char *name, size_t cap) {
    // The length goes out as one byte, so a cap of 300 is held to 255; otherwise the byte would
    // disagree with the text after it.
    const size_t limit = std::min<size_t>(cap, 255);
    const size_t length = name == nullptr ? 0 : strnlen(name, limit);
    WriteU8(file, static_cast<uint8_t>(length));
    if (length > 0) WriteBytes(file, name, length);
}

void WriteAxes(OutputFile &file, float x, float y, float z) {
    WriteF32(file, x);
    WriteF32(file, z);
    WriteF32(file, y);
}

void WriteQuaternionAxes(OutputFile &file, float x, float y, float z, float w) {
    WriteF32(file, x);
    WriteF32(file, z);
    WriteF32(file, y);
    WriteF32(file, w);
}
