// The MSH chunk's body: mesh fields, vertices, texture vertices, faces, then a skin block or a key block.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "reader/body_readers.h"
#include "reader/byte_reader.h"
#include "reader/key_block.h"

namespace kiro::reader {

struct MeshFace {
    uint32_t flags = 0;
    std::array<uint32_t, 3> vertices{};
    std::array<uint32_t, 3> texVertices{};  // only with the texture bit
};

struct SkinVertex {
    std::array<float, 3> weights{};
    std::array<uint8_t, 4> bones{};
};

struct MeshBody {
    uint32_t wireColor = 0;
    uint32_t vertexCount = 0;
    uint32_t faceCount = 0;
    uint32_t texVertexCount = 0;
    std::array<float, 3> position{};
    std::array<float, 4> rotation{};
    std::string name;
    int indexWidth = 0;     // bytes of a vertex index
    int texIndexWidth = 0;  // bytes of a texture-vertex index, 0 without texture coordinates
    std::vector<std::array<float, 3>> vertices;
    std::vector<std::array<float, 2>> texVertices;
    std::vector<MeshFace> faces;
    bool hasSkin = false;
    std::string skinRoot;
    std::vector<SkinVertex> skin;
    bool hasKeys = false;
    KeyBlockContents keys;
};

// Reads a body after the object header whose flags are given. Fails on unknown flag bits, a skin block
// together with a key block, a rotation other than the identity, face flags outside their fixed bits,
// indices at or above their counts, and skin records with bytes out of place.
MeshBody ReadMeshBody(ByteReader &body, uint32_t objectFlags);

// The registry's reader: the body above, with a summary in the chunk's details.
void ReadMeshChunkBody(BodyContext &context);

}  // namespace kiro::reader
