// Builds exported files byte by byte for the checker's tests, straight from the file layout: no
// writer code is involved, so a file is only as right as the layout it was typed from.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace reader_test {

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

// A file header of the magic's kind: a scene's four further words (range 0 to 16000), a motion's word 30.
inline FileBuilder FileHeader(const char *magic, uint32_t flags, uint32_t count) {
    FileBuilder f;
    f.Tag(magic).U32(flags).U32(count);
    if (std::string(magic) == "SCN") f.U32(0).U32(0).U32(0).U32(16000);
    if (std::string(magic) == "MOT") f.U32(30);
    return f;
}

// What the flags word of a .msh, .skn or .scn header starts from, before its content bits.
constexpr uint32_t kHeaderBase = 0x01008000;

// A hand-built file and the verdict a rule must give it.
struct RuleCase {
    const char *name;
    FileBuilder file;
    std::string message;  // empty: the file passes
    uint64_t offset = 0;
};

constexpr uint32_t kNoMaterial = 0xFF;

struct Face {
    uint32_t slot = kNoMaterial;
};

// Chunks with bodies the built-in readers take whole.

// An MSH chunk of three vertices and the given faces (vertices 0, 1, 2), rigid or skinned on root
// with each vertex bound to one bone; with keys, a rigid mesh's node key block of one position key.
inline FileBuilder &MeshChunk(FileBuilder &f, uint16_t node, uint32_t link, std::vector<Face> faces,
                              const std::string &skinRoot = "", std::vector<uint8_t> skinBones = {},
                              bool keys = false) {
    FileBuilder body;
    body.U32(0x808080).U32(3).U32(static_cast<uint32_t>(faces.size()));
    for (float v : {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f}) body.F32(v);
    body.Name("m" + std::to_string(node));
    for (int i = 0; i < 9; ++i) body.F32(static_cast<float>(i));
    for (const Face &face : faces) body.U32(0x000FFE00u | (face.slot << 24)).U8(0).U8(1).U8(2);
    if (!skinRoot.empty()) {
        body.Name(skinRoot);
        for (uint8_t bone : skinBones) {
            body.F32(bone == 0xFF ? 0.0f : 1.0f).F32(0.0f).F32(0.0f).U8(bone).U8(0xFF).U8(0xFF).U8(0xFF);
        }
    }
    if (keys) body.U32(1).U32(0).U8(0x01).U32(0).F32(1.0f).F32(2.0f).F32(3.0f);
    const uint32_t flags = (skinRoot.empty() ? 0u : 0x40000000u) | (keys ? 0x80000002u : 0u);
    f.Tag("MSH").U32(static_cast<uint32_t>(20 + body.Size())).U32(flags).U16(node).U16(0).U32(link);
    f.bytes.insert(f.bytes.end(), body.bytes.begin(), body.bytes.end());
    return f;
}

// A BON chunk at rest; with keys, one key of the bone's channels (a root's position and rotation).
inline FileBuilder &BoneChunk(FileBuilder &f, bool root, uint16_t index, uint32_t link, const std::string &name,
                              bool keys = false) {
    const size_t keyBytes = keys ? 4 + 5 + (root ? 12 : 0) + 16 : 0;
    f.Tag("BON").U32(static_cast<uint32_t>(20 + 28 + 1 + name.size() + keyBytes));
    f.U32((root ? 0x3u : 0u) | (keys ? 0x80000000u : 0u)).U16(index).U16(0).U32(link);
    for (float v : {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f}) f.F32(v);
    f.Name(name);
    if (keys) {
        f.U32(1).U32(0).U8(root ? 0x05 : 0x04);
        if (root) f.F32(1.0f).F32(2.0f).F32(3.0f);
        for (float v : {0.0f, 0.0f, 0.0f, 1.0f}) f.F32(v);
    }
    return f;
}

// A generic material's MAT chunk (flat, opaque, no textures); with keys, a material key block of one
// diffuse key.
inline FileBuilder &MaterialChunk(FileBuilder &f, const std::string &name, bool keys = false) {
    FileBuilder body;
    body.U32(0x261u | (keys ? 0x180u : 0u)).U32(0x202020).U32(0x808080).U32(0).Name(name);
    if (keys) body.U32(1).U32(0).U8(0x02).U32(0x00FF0000);
    return f.Chunk("MAT", body.bytes);
}

inline void PutU32(std::vector<uint8_t> &bytes, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = uint8_t(v >> (8 * i));
}

}  // namespace reader_test
