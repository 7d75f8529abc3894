// Key block reader: each kind's table lists its channels in file order with the bits that select them.
#include "reader/key_block.h"

#include <cstddef>

#include "reader/format_error.h"

namespace kiro::reader {

namespace {

// Reads animation key blocks by table rather than with a parser per kind. ReadKeyBlock takes a
// kind's row from Kinds(), reads the key count, then for each key a time, a flag byte and the
// channels that byte selects, in table order. The result holds the keys and, apart from them, the
// words that stood before the first value of some channels. FindChannel then looks up a value in
// one key by the channel's table name. A change of layout therefore belongs in the tables, while
// the loop holds the checks common to all kinds.
enum class Word { None, Extrapolation, AllOnes };

// The flag byte is cut with pairMask and compared whole with the two bit values. For position,
// 0x01 selects a plain value and 0x02 a TCB one; 0x03 equals neither, so the channel takes no
// bytes in that key.
struct ChannelEntry {
    const char *name;
    uint8_t pairMask;    // the channel's bits
    uint8_t linearBit;   // bits equal to it: the plain value
    uint8_t tcbBit;      // bits equal to it: the value and 20 bytes of TCB parameters (0: none)
    uint8_t fieldCount;  // 4-byte fields of the value; 0 for a single byte
    Word word;
};

// mask is the union of the channels' pairMasks and has to grow with them: for a light 0x03, 0x18,
// 0x20, 0x40 and 0x80 give 0xFB, which leaves 0x04 refused.
struct KindEntry {
    KeyBlockKind kind;
    const char *debugName;
    uint8_t mask;
    std::vector<ChannelEntry> channels;
};

// Built on the first call and shared by reference afterwards. Row order is byte order in the file,
// not bit order: a material's specular (0x10) is read before its self-illumination (0x04), so
// sorting a row by bit would misread the values.
const std::vector<KindEntry> &Kinds() {
    static const ChannelEntry position{"position", 0x03, 0x01, 0x02, 3, Word::Extrapolation};
    static const ChannelEntry rotation{"rotation", 0x0C, 0x04, 0x08, 4, Word::Extrapolation};
    static const std::vector<KindEntry> kinds = {
        {KeyBlockKind::MeshNode,
         "mesh node",
         0x1F,
         {position, rotation, {"visibility", 0x10, 0x10, 0, 0, Word::AllOnes}}},
        {KeyBlockKind::Dummy, "dummy", 0x0F, {position, rotation}},
        {KeyBlockKind::CameraEye,
         "camera eye",
         0x3F,
         {position,
          {"roll", 0x0C, 0x04, 0x08, 1, Word::Extrapolation},
          {"field of view", 0x30, 0x10, 0x20, 1, Word::Extrapolation}}},
        {KeyBlockKind::CameraTarget, "camera target", 0x03, {position}},
        {KeyBlockKind::Light,
         "light",
         0xFB,
         {position,
          {"colour", 0x18, 0x08, 0x10, 1, Word::Extrapolation},
          {"multiplier", 0x20, 0x20, 0, 1, Word::None},
          {"near attenuation", 0x40, 0x40, 0, 1, Word::None},
          {"far attenuation", 0x80, 0x80, 0, 1, Word::None}}},
        {KeyBlockKind::RootBone,
         "root bone",
         0x0F,
         {{"position", 0x03, 0x01, 0, 3, Word::None}, {"rotation", 0x0C, 0x04, 0, 4, Word::None}}},
        {KeyBlockKind::Bone, "bone", 0x0C, {{"rotation", 0x0C, 0x04, 0, 4, Word::None}}},
        {KeyBlockKind::Material,
         "material",
         0x7F,
         {{"ambient", 0x01, 0x01, 0, 1, Word::None},
          {"diffuse", 0x02, 0x02, 0, 1, Word::None},
          {"specular", 0x10, 0x10, 0, 1, Word::None},
          {"self-illumination", 0x04, 0x04, 0, 1, Word::None},
          {"opacity", 0x08, 0x08, 0, 0, Word::None},
          {"shininess", 0x20, 0x20, 0, 1, Word::None},
          {"specular level", 0x40, 0x40, 0, 1, Word::None}}},
        {KeyBlockKind::Synchro, "synchro", 0x01, {{"synchro value", 0x01, 0x01, 0, 1, Word::None}}},
    };
    return kinds;
}

// Each KeyBlockKind has a row today. A new one needs its own, because a kind that is not found
// gets the first row, the mesh node's.
const KindEntry &FindKind(KeyBlockKind kind) {
    for (const KindEntry &entry : Kinds()) {
        if (entry.kind == kind) return entry;
    }
    return Kinds().front();
}

}  // namespace

// Leaves the reader just past the last key and does not ask for the end of the body, so a caller
// can read a second block straight after. A count of 0 gives empty contents.
KeyBlockContents ReadKeyBlock(ByteReader &body, KeyBlockKind kind) {
    const KindEntry &entry = FindKind(kind);
    // The names below are made only for a message: a block of many keys reads without making text.
    auto what = [&] { return std::string("the ") + entry.debugName + " key block"; };
    const uint32_t count = body.U32([&] { return "the key count of " + what(); });
    // Every key takes at least 5 bytes: a count the region cannot hold fails before any storage.
    if (count > body.Remaining() / 5) {
        // The count is already consumed, so the offset steps back 4 bytes to point at it. With 12
        // bytes left, 12 / 5 allows 2 keys, and a count of 3 ends here.
        throw FormatError(body.Offset() - 4, "the key count " + std::to_string(count) + " of " + what() +
                                                 " needs more than the " + std::to_string(body.Remaining()) +
                                                 " bytes left");
    }
    KeyBlockContents contents;
    contents.keys.reserve(count);
    bool wordRead[8] = {};  // per channel; no table has more than 8
    for (uint32_t i = 0; i < count; ++i) {
        auto keyName = [&] { return "key " + std::to_string(i) + " of " + what(); };
        BlockKey key;
        const uint64_t timeOffset = body.Offset();
        key.time = body.I32([&] { return "the time of " + keyName(); });
        // Times must rise strictly, so a repeated time fails as well: 0, 160, 160 stops at key 2.
        // The first key may have any time, even a negative one.
        if (i > 0 && key.time <= contents.keys.back().time) {
            throw FormatError(timeOffset, "expected " + keyName() + " after time " +
                                              std::to_string(contents.keys.back().time) + ", found time " +
                                              std::to_string(key.time));
        }
        const uint64_t flagOffset = body.Offset();
        key.flags = body.U8([&] { return "the flag byte of " + keyName(); });
        // No channel covers such a bit, so the table could not tell how many bytes belong to it.
        if (key.flags & ~entry.mask) {
            throw FormatError(flagOffset, "expected the flag byte of " + keyName() + " inside the mask " +
                                              Hex32(entry.mask) + ", found " + Hex32(key.flags));
        }
        for (size_t c = 0; c < entry.channels.size(); ++c) {
            const ChannelEntry &channel = entry.channels[c];
            // Example: a mesh node key with flags 0x06 gives 0x02 for position, a TCB value, and
            // 0x04 for rotation, a plain one; visibility gives 0 and is skipped.
            const uint8_t bits = key.flags & channel.pairMask;
            const bool plain = bits != 0 && bits == channel.linearBit;
            const bool tcb = bits != 0 && channel.tcbBit != 0 && bits == channel.tcbBit;
            if (!plain && !tcb) continue;
            auto field = [&] { return std::string("the ") + channel.name + " of " + keyName(); };
            // The word stands once per block, before the channel's first value, which may come in
            // a later key than key 0. That is why wordRead outlives the key loop's passes.
            if (channel.word != Word::None && !wordRead[c]) {
                const uint64_t wordOffset = body.Offset();
                const uint32_t word = body.U32([&] { return "the word before " + field(); });
                if (channel.word == Word::AllOnes && word != 0xFFFFFFFFu) {
                    throw FormatError(wordOffset, "expected 0xFFFFFFFF before " + field() + ", found " + Hex32(word));
                }
                // Only the low four bits of each 16-bit half may be set: 0x00010002 passes,
                // 0x00000010 fails.
                if (channel.word == Word::Extrapolation && (word & ~0xF000Fu) != 0) {
                    throw FormatError(wordOffset,
                                      "expected an extrapolation word before " + field() + ", found " + Hex32(word));
                }
                contents.words.push_back(ChannelWord{channel.name, word, i});
                wordRead[c] = true;
            }
            KeyChannelValue value;
            value.channel = channel.name;
            value.tcb = tcb;
            value.fields.reserve((channel.fieldCount == 0 ? 1 : channel.fieldCount) + (tcb ? 5 : 0));
            if (channel.fieldCount == 0) {
                value.fields.push_back(body.U8(field));
            } else {
                for (int f = 0; f < channel.fieldCount; ++f) value.fields.push_back(body.U32(field));
            }
            if (tcb) {
                // The parameters join the same list, so they start at index fieldCount: 3 for
                // position, 4 for rotation.
                for (int f = 0; f < 5; ++f)
                    value.fields.push_back(body.U32([&] { return "the TCB parameters of " + field(); }));
            }
            key.values.push_back(std::move(value));
        }
        contents.keys.push_back(std::move(key));
    }
    return contents;
}

// Null means the key does not carry the channel. The pointer leads into key.values and lasts only
// as long as that vector is left unchanged.
const KeyChannelValue *FindChannel(const BlockKey &key, std::string_view channel) {
    for (const KeyChannelValue &value : key.values) {
        if (value.channel == channel) return &value;
    }
    return nullptr;
}

}  // namespace kiro::reader
