// kiroplay run in process as its user runs it, with what it said, and the small file helpers its tests share.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "frame_hash.h"
#include "play.h"

namespace kiroplay_test {

// The sanitizers' build, where runs cost several times more: the tests run fewer cases there.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

struct Said {
    int status = -1;
    std::string out, err;
};

inline Said Kiroplay(const std::vector<std::string> &args) {
    std::ostringstream out, err;
    Said said;
    said.status = kiroplay::RunKiroplay(args, out, err);
    said.out = out.str();
    said.err = err.str();
    return said;
}

inline std::vector<uint8_t> Bytes(const std::filesystem::path &file) {
    std::ifstream in(file, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::filesystem::path &file, const std::vector<uint8_t> &bytes) {
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The hash kiroplay prints for a frame of 0x00RRGGBB pixels: its bytes R, G, B, 255, rows from the top.
inline std::string HashOfPixels(const std::vector<uint32_t> &pixels) {
    std::vector<uint8_t> rgba(pixels.size() * 4);
    for (size_t i = 0; i < pixels.size(); ++i) {
        rgba[i * 4 + 0] = static_cast<uint8_t>(pixels[i] >> 16);
        rgba[i * 4 + 1] = static_cast<uint8_t>(pixels[i] >> 8);
        rgba[i * 4 + 2] = static_cast<uint8_t>(pixels[i]);
        rgba[i * 4 + 3] = 255;
    }
    return kiroplay::HashText(kiroplay::FrameHash(rgba));
}

}  // namespace kiroplay_test
