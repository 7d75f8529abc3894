// Key blocks: the animation keys that follow the fixed part of a chunk, read by the chunk kind's
// channel table.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "reader/byte_reader.h"

namespace kiro::reader {

// The chunk kinds that carry a key block, each with its own channel table and flag mask.
enum class KeyBlockKind { MeshNode, Dummy, CameraEye, CameraTarget, Light, RootBone, Bone, Material, Synchro };

// One channel's value in one key: every 4-byte field as its bits (floats, packed colours), a 1-byte
// field widened; a TCB key's five parameters follow its value.
struct KeyChannelValue {
    std::string channel;
    bool tcb = false;
    std::vector<uint32_t> fields;
};

struct BlockKey {
    int32_t time = 0;
    uint8_t flags = 0;
    std::vector<KeyChannelValue> values;  // in the table's order
};

// A channel's word before its first value: the extrapolation word (all ones for visibility).
struct ChannelWord {
    std::string channel;
    uint32_t word = 0;
    uint32_t keyIndex = 0;  // the key it stood in
};

struct KeyBlockContents {
    std::vector<BlockKey> keys;
    std::vector<ChannelWord> words;
};

// Reads one block at the reader's position. Fails on flag bits outside the kind's mask, keys out of
// time order, a visibility word other than all ones, and a count the region cannot hold.
KeyBlockContents ReadKeyBlock(ByteReader &body, KeyBlockKind kind);

// The values of a channel in a key, or null.
const KeyChannelValue *FindChannel(const BlockKey &key, std::string_view channel);

}  // namespace kiro::reader
