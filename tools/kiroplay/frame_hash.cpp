// FNV-1a 64 of a frame's bytes.
#include "frame_hash.h"

#include <cstdio>

namespace kiroplay {

uint64_t FrameHash(const std::vector<uint8_t> &rgba) {
    uint64_t hash = 0xcbf29ce484222325ull;
    for (uint8_t byte : rgba) {
        // FNV-1a mixes the byte in before it multiplies; swapping the two steps gives FNV-1, with
        // other hashes.
        hash ^= byte;
        hash *= 0x100000001b3ull;
    }
    return hash;
}

std::string HashText(uint64_t hash) {
    // Sixteen digits and the closing null.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

}  // namespace kiroplay
