// A writer of 16-bit-per-channel RGB PNG files (stored deflate blocks), for images an 8-bit writer
// cannot make.
#pragma once

#include <array>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace convert_test {

// Builds a whole PNG in memory and writes it out in one go. Samples become rows, the rows a zlib
// stream of uncompressed blocks, and that stream the IDAT chunk, so no compressor is needed.
struct Rgb16 {
    uint16_t r, g, b;
};

// Returns the register without the final inversion, so a result can be passed back as crc to
// continue; the chunk writer inverts it.
inline uint32_t Crc32(const uint8_t *data, size_t n, uint32_t crc = 0xFFFFFFFFu) {
    for (size_t i = 0; i < n; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc;
}

// pixels holds the top row first and needs at least width x height entries.
inline void WritePng16(const std::string &path, int width, int height, const std::vector<Rgb16> &pixels) {
    auto be32 = [](std::vector<uint8_t> &out, uint32_t v) {
        for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(v >> s));
    };
    std::vector<uint8_t> raw;  // filter byte 0, then big-endian samples
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);
        for (int x = 0; x < width; ++x) {
            const Rgb16 &p = pixels[size_t(y) * width + x];
            for (uint16_t c : {p.r, p.g, p.b}) {
                raw.push_back(uint8_t(c >> 8));
                raw.push_back(uint8_t(c));
            }
        }
    }
    std::vector<uint8_t> z = {0x78, 0x01};
    // A stored block's length has 16 bits: 70000 raw bytes become blocks of 65535 and 4465, the
    // second flagged final. Empty input still gets one final block.
    for (size_t at = 0; at < raw.size() || at == 0;) {
        const size_t n = std::min<size_t>(65535, raw.size() - at);
        z.push_back(at + n == raw.size() ? 1 : 0);
        z.push_back(uint8_t(n));
        z.push_back(uint8_t(n >> 8));
        z.push_back(uint8_t(~n));
        z.push_back(uint8_t(~n >> 8));
        z.insert(z.end(), raw.begin() + at, raw.begin() + at + n);
        at += n;
        if (n == 0) break;
    }
    // Adler-32 of the uncompressed bytes, which ends the zlib stream.
    uint32_t a = 1, b = 0;
    for (uint8_t v : raw) {
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    be32(z, (b << 16) | a);

    std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    auto chunk = [&](const char *type, const std::vector<uint8_t> &data) {
        be32(file, uint32_t(data.size()));
        // The CRC covers type and data but not the length.
        std::vector<uint8_t> body(type, type + 4);
        body.insert(body.end(), data.begin(), data.end());
        file.insert(file.end(), body.begin(), body.end());
        be32(file, Crc32(body.data(), body.size()) ^ 0xFFFFFFFFu);
    };
    std::vector<uint8_t> ihdr;
    be32(ihdr, uint32_t(width));
    be32(ihdr, uint32_t(height));
    // 16 bits per channel, colour type 2 (RGB), no interlacing.
    ihdr.insert(ihdr.end(), {16, 2, 0, 0, 0});
    chunk("IHDR", ihdr);
    chunk("IDAT", z);
    chunk("IEND", {});
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char *>(file.data()), std::streamsize(file.size()));
}

}  // namespace convert_test
