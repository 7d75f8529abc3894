// Builds exported files byte by byte for the checker's tests, straight from the file layout: no
// writer code is involved, so a file is only as right as the layout it was typed from.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace kirocheck_test {

class FileBuilder {
public:
    FileBuilder &U8(uint8_t v) {
        bytes.push_back(v);
        return *this;
    }
    FileBuilder &U16(uint16_t v) { return U8(v & 0xFF).U8(v >> 8); }
    FileBuilder &U32(uint32_t v) { return U16(v & 0xFFFF).U16(v >> 16); }
    FileBuilder &F32(float f) {
        uint32_t v;
        std::memcpy(&v, &f, 4);
        return U32(v);
    }
    FileBuilder &Tag(const char *letters) { return U8(letters[0]).U8(letters[1]).U8(letters[2]).U8(1); }
    FileBuilder &Name(const std::string &text) {
        U8(static_cast<uint8_t>(text.size()));
        bytes.insert(bytes.end(), text.begin(), text.end());
        return *this;
    }
    FileBuilder &Fill(size_t count, uint8_t v = 0) {
        bytes.insert(bytes.end(), count, v);
        return *this;
    }
    // A chunk of total size 8 + body bytes.
    FileBuilder &Chunk(const char *tag, const std::vector<uint8_t> &body) {
        Tag(tag).U32(static_cast<uint32_t>(8 + body.size()));
        bytes.insert(bytes.end(), body.begin(), body.end());
        return *this;
    }
    // An object chunk: chunk header, object header, then extra bytes.
    FileBuilder &Object(const char *tag, uint32_t flags, uint16_t node, uint32_t link, size_t extra = 0) {
        Tag(tag).U32(static_cast<uint32_t>(20 + extra)).U32(flags).U16(node).U16(0).U32(link);
        return Fill(extra, 0xAB);
    }
    size_t Size() const { return bytes.size(); }

    std::vector<uint8_t> bytes;
};

inline void PutU32(std::vector<uint8_t> &bytes, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = uint8_t(v >> (8 * i));
}

}  // namespace kirocheck_test
