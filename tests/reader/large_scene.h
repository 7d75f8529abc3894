// Generated scene files of a chosen size, typed from the file layout: many chunks of every kind, with
// links between them and key blocks, for the reader's cost and bounds tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "reader/file_builder.h"

namespace reader_test {

struct LargeSceneShape {
    uint32_t meshes = 100;          // MSH chunks; every fourth node is a dummy (HLP) parent of the next three
    uint32_t verticesPerMesh = 24;  // and as many faces and texture vertices
    uint32_t keysPerNode = 8;       // position and rotation keys of each mesh and dummy
    uint32_t materials = 40;
    uint32_t cameras = 8;
    uint32_t lights = 8;
    uint32_t textures = 4;
    uint32_t textureBytes = 4096;      // of each embedded image file (bytes the reader only carries)
    bool skins = false;                // every second mesh skinned on a skeleton (two BON chunks) of its own
    std::vector<uint8_t> textureFile;  // when given, the image file each texture embeds
    bool textureNames = false;         // textures by name ("tex1.png", ...) instead of embedded
    std::string textureName;           // with textureNames: the name every texture gives, when not empty
};

// A scene that passes the whole-file check; node i's parent is its group's dummy.
inline FileBuilder LargeScene(const LargeSceneShape &shape) {
    const uint32_t nodes = shape.meshes + (shape.meshes + 2) / 3;
    const uint32_t skeletons = shape.skins ? shape.meshes / 2 : 0;
    const uint32_t chunks = shape.materials + 2 * skeletons + nodes + shape.cameras + shape.lights + shape.textures;
    FileBuilder f;
    f.Tag("SCN")
        .U32(0x01008000 | 0x1 | 0x4 | 0x8 | 0x20 | 0x40 | 0x80 | 0x100 | (skeletons ? 0x4000 : 0) |
             (shape.textureNames ? 0x400 : 0))
        .U32(chunks);
    // A synchro track of a few keys, then the range 0 to 16000.
    f.U32(0x80000000).U32(0).U32(0).U32(16000);
    f.U32(3).U32(0).U8(1).F32(0.0f).U32(8000).U8(0).U32(16000).U8(1).F32(2.0f);

    for (uint32_t m = 0; m < shape.materials; ++m) {
        FileBuilder body;
        body.U32(0x261).U32(0x202020).U32(0x808080).U32(m < shape.textures ? m + 1 : 0).Name("mat" + std::to_string(m));
        f.Chunk("MAT", body.bytes);
    }
    for (uint32_t k = 0; k < skeletons; ++k) {
        BoneChunk(f, true, 0, 0xFFFFFFFF, "root" + std::to_string(k));
        BoneChunk(f, false, 1, 0, "arm" + std::to_string(k));
    }
    auto keys = [&](FileBuilder &body) {
        body.U32(shape.keysPerNode);
        for (uint32_t k = 0; k < shape.keysPerNode; ++k) {
            body.U32(k * 160).U8(0x05);
            if (k == 0) body.U32(0x20002);
            body.F32(float(k)).F32(1.0f).F32(2.0f);
            if (k == 0) body.U32(0x20002);
            body.F32(0.0f).F32(0.0f).F32(0.0f).F32(1.0f);
        }
    };
    const uint32_t n = shape.verticesPerMesh;
    const int width = n < 256 ? 1 : n < 65536 ? 2 : 4;
    auto index = [&](FileBuilder &body, uint32_t v) {
        if (width == 1) body.U8(static_cast<uint8_t>(v));
        else if (width == 2) body.U16(static_cast<uint16_t>(v));
        else body.U32(v);
    };
    uint32_t dummy = 0xFFFF;
    for (uint32_t node = 0, mesh = 0; node < nodes; ++node) {
        FileBuilder body;
        if (node % 4 == 0) {
            dummy = node;
            body.F32(0).F32(0).F32(0).F32(0).F32(0).F32(0).F32(1);
            body.F32(-1).F32(-1).F32(-1).F32(1).F32(1).F32(1).Name("dummy" + std::to_string(node));
            keys(body);
            f.Tag("HLP").U32(static_cast<uint32_t>(20 + body.Size())).U32(0x80000001).U16(node).U16(0).U32(0xFFFF);
        } else {
            body.U32(0x808080).U32(n).U32(n);
            for (float v : {1.0f, 2.0f, 3.0f, 0.0f, 0.0f, 0.0f, 1.0f}) body.F32(v);
            body.U32(n).Name("mesh" + std::to_string(mesh++));
            for (uint32_t v = 0; v < n; ++v) body.F32(float(v)).F32(float(v % 7)).F32(float(v % 5));
            for (uint32_t v = 0; v < n; ++v) body.F32(float(v) / float(n)).F32(0.5f);
            for (uint32_t face = 0; face < n; ++face) {
                const uint32_t slot = shape.materials == 0 ? 0xFF : face % shape.materials;
                body.U32(0x000FFE01u | (slot << 24));
                for (uint32_t c = 0; c < 3; ++c) index(body, (face + c) % n);
                for (uint32_t c = 0; c < 3; ++c) index(body, (face + c) % n);
            }
            // The odd meshes are skinned, each on its own skeleton; the others carry keys.
            const bool skinned = mesh % 2 == 0 && (mesh - 1) / 2 < skeletons;
            if (skinned) {
                body.Name("root" + std::to_string((mesh - 1) / 2));
                for (uint32_t v = 0; v < n; ++v) body.F32(0.75f).F32(0.25f).F32(0.0f).U8(0).U8(1).U8(0xFF).U8(0xFF);
            } else {
                keys(body);
            }
            const uint32_t flags = (skinned ? 0x40000000u : 0x80000002u) | 0x8u;
            f.Tag("MSH").U32(static_cast<uint32_t>(20 + body.Size())).U32(flags).U16(node).U16(0).U32(dummy);
        }
        f.bytes.insert(f.bytes.end(), body.bytes.begin(), body.bytes.end());
    }
    for (uint32_t c = 0; c < shape.cameras; ++c) {
        FileBuilder body;
        body.F32(0).F32(-100).F32(50).F32(0).F32(0).F32(0).F32(45).U32(0).Name("cam" + std::to_string(c));
        f.Tag("CAM").U32(static_cast<uint32_t>(20 + body.Size())).U32(0x1).U16(c).U16(0).U32(0xFFFFFFFF);
        f.bytes.insert(f.bytes.end(), body.bytes.begin(), body.bytes.end());
    }
    for (uint32_t l = 0; l < shape.lights; ++l) {
        FileBuilder body;
        body.F32(0).F32(10).F32(0).U32(0x00FFFFFF).F32(1).F32(10).F32(100).Name("omni" + std::to_string(l)).U16(2);
        body.U32(1).U32(2);
        f.Tag("LGT").U32(static_cast<uint32_t>(20 + body.Size())).U32(0x1003).U16(l).U16(0).U32(0xFFFFFFFF);
        f.bytes.insert(f.bytes.end(), body.bytes.begin(), body.bytes.end());
    }
    for (uint32_t t = 0; t < shape.textures; ++t) {
        FileBuilder body;
        body.U32(0x10000).U32(t + 1);
        if (shape.textureNames) {
            body.Name(shape.textureName.empty() ? "tex" + std::to_string(t + 1) + ".png" : shape.textureName);
        } else if (!shape.textureFile.empty()) {
            body.U32(static_cast<uint32_t>(shape.textureFile.size()));
            body.bytes.insert(body.bytes.end(), shape.textureFile.begin(), shape.textureFile.end());
        } else {
            body.U32(shape.textureBytes).Fill(shape.textureBytes, static_cast<uint8_t>(t));
        }
        f.Chunk("TEX", body.bytes);
    }
    return f;
}

// A shape of many small chunks whose file is about the given size: the more chunks, the plainer a
// cost that grows with their square. Half the meshes are skinned, on as many skeletons.
inline LargeSceneShape LargeSceneOfAbout(size_t bytes) {
    LargeSceneShape shape;
    shape.verticesPerMesh = 32;  // as small as 16-bit node indices allow at 60 MB
    shape.keysPerNode = 8;
    shape.skins = true;
    shape.meshes = 100;
    const size_t perMesh = LargeScene(shape).Size() / shape.meshes;
    shape.meshes = static_cast<uint32_t>(bytes / perMesh);
    return shape;
}

}  // namespace reader_test
