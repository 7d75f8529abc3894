// The body of a BON chunk: one bone's rest pose and name, and its key block when the flags say so.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "reader/body_readers.h"
#include "reader/key_block.h"

namespace kiro::reader {

struct BoneBody {
    float position[3] = {};  // (x, z, y)
    float rotation[4] = {};  // (x, z, y, w)
    std::string name;        // at most 64 bytes
    bool hasKeys = false;
    KeyBlockContents keys;
};

// Reads the body after the chunk's headers: a root bone (flags 0x3) reads root-bone keys, any
// other bone rotation keys only. Fails on flags other than 0 or 0x3 (besides the key-block bit), a
// root whose link is not 0xFFFFFFFF, and a name longer than 64 bytes.
BoneBody ReadBoneBody(ByteReader &body, const ObjectHeader &object);

// The registry entry: reads the body and adds its lines to the chunk's details.
void ReadBoneChunkBody(BodyContext &context);

}  // namespace kiro::reader
