// MAT chunk bodies: a material's flags, colours, texture slots, name and optional key block.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "reader/body_readers.h"
#include "reader/key_block.h"

namespace kiro::reader {

struct MaterialBody {
    uint32_t flags = 0;
    uint32_t ambient = 0;
    uint32_t diffuse = 0;
    std::optional<uint32_t> selfIllumination;  // flag 0x10
    bool standard = false;                     // the specular fields are present
    uint32_t specular = 0;
    float shininess = 0.0f;  // the host's shininess x 100
    float shininessStrength = 0.0f;
    uint32_t textureSlots = 0;  // byte 0 diffuse, 1 opacity, 2 reflection
    std::string name;
    std::optional<KeyBlockContents> keys;  // flags 0x180
};

// Reads a whole MAT body. The format has no flag for the layout: a generic material's body (no
// specular, shininess or strength) is told from a standard one by whether it fills the chunk exactly.
MaterialBody ReadMaterialBody(ByteReader &body);

void ReadMaterialChunk(BodyContext &context);

}  // namespace kiro::reader
