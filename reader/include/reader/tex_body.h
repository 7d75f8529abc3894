// TEX chunk bodies: a texture's flags and number, then the embedded image file or its name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "reader/body_readers.h"

namespace kiro::reader {

struct TextureBody {
    uint32_t flags = 0;
    uint32_t number = 0;
    bool embedded = false;      // the file's bytes follow (else its name)
    bool missing = false;       // embedded form whose file could not be opened (length 0xFFFFFFFF)
    std::vector<uint8_t> file;  // the embedded bytes
    std::string name;           // the name form's file name
};

// Reads a whole TEX body. The form follows the file header's texture-names bit (0x400).
TextureBody ReadTextureBody(ByteReader &body, bool byName);

void ReadTextureChunk(BodyContext &context);

}  // namespace kiro::reader
