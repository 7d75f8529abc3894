// CAM bodies: eye, target, field of view, the zero roll, the name and the eye and target key blocks.
#include <cstring>
#include <string>

#include "kirocheck/format_error.h"
#include "kirocheck/key_block.h"
#include "kirocheck/placed_object_bodies.h"

namespace kirocheck {

namespace {

// The three reads stand in statements of their own because the operands of one + chain are
// evaluated in no fixed order, which could swap the axes. std::to_string writes six decimals, so
// 1.5 shows as 1.500000.
std::string Triple(ByteReader &body, const char *what) {
    const float x = body.F32(what);
    const float y = body.F32(what);
    const float z = body.F32(what);
    return "(" + std::to_string(x) + ", " + std::to_string(y) + ", " + std::to_string(z) + ")";
}

}  // namespace

// LGT bodies use it too; an empty block still gets its line, such as "eye keys: 0".
void DescribeKeyBlock(Chunk &chunk, const char *what, const KeyBlockContents &block) {
    chunk.details.push_back(std::string(what) + " keys: " + std::to_string(block.keys.size()));
    for (const BlockKey &key : block.keys) {
        chunk.details.push_back("  at " + std::to_string(key.time) + " flags " + std::to_string(key.flags));
    }
}

void ReadCameraBody(BodyContext &context) {
    ByteReader &body = context.body;
    Chunk &chunk = context.chunk;
    const uint32_t flags = chunk.object.flags;
    // Bit 0x4 must be set exactly when 0x8 or 0x10 is. 0x5 leaves 0x1 after the mask but has 0x4
    // without a key bit, so it fails; 0x15 passes and has a target block only.
    if ((flags & ~0x1Cu) != 0x1 || ((flags & 0x18) != 0) != ((flags & 0x4) != 0)) {
        throw FormatError(chunk.offset + 8, "expected CAM flags 0x1, 0xD, 0x15 or 0x1D, found " + Hex32(flags));
    }
    chunk.details.push_back("eye " + Triple(body, "the eye position"));
    chunk.details.push_back("target " + Triple(body, "the target position"));
    chunk.details.push_back("fov " + std::to_string(body.F32("the field of view")));
    // Taken before the read moves on, so that an error names the roll's first byte.
    const uint64_t rollAt = body.Offset();
    const uint32_t roll = body.U32("the roll");
    // The raw bits are compared, so a negative zero (0x80000000) is refused too.
    if (roll != 0) throw FormatError(rollAt, "expected the roll 0.0 in a CAM chunk, found " + Hex32(roll));
    chunk.details.push_back("name \"" + body.Name("the name") + "\"");
    if (flags & 0x8) DescribeKeyBlock(chunk, "eye", ReadKeyBlock(body, KeyBlockKind::CameraEye));
    if (flags & 0x10) DescribeKeyBlock(chunk, "target", ReadKeyBlock(body, KeyBlockKind::CameraTarget));
    body.ExpectEnd("the CAM chunk");
}

}  // namespace kirocheck
