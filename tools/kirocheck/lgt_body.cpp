// LGT bodies: position, colour, multiplier, the target or attenuation fields by kind, the name, the
// excluded node indices and the light and target key blocks.
#include <string>

#include "kirocheck/format_error.h"
#include "kirocheck/key_block.h"
#include "kirocheck/placed_object_bodies.h"

namespace kirocheck {

void ReadLightBody(BodyContext &context) {
    ByteReader &body = context.body;
    Chunk &chunk = context.chunk;
    const uint32_t flags = chunk.object.flags;
    const uint32_t kind = flags & 0x1F;
    // The low five bits are the kind, and the last mask holds the bits that must be clear: 0x1002
    // passes, 0x1022 fails by bit 0x20. Bit 0x800 and the top three bits are let through
    // unchecked.
    if (kind < 2 || kind > 5 || (flags & 0x1000) == 0 || (flags & 0x1FFFE0E0) != 0) {
        throw FormatError(chunk.offset + 8, "expected LGT flags with kind 2 to 5 and bit 0x1000, found " + Hex32(flags));
    }
    const bool keys = (flags & 0x600) != 0;
    // Bit 0x100 must be set exactly when 0x200 or 0x400 is: 0x1302 passes, while 0x1102 and 0x1202
    // fail.
    if (keys != ((flags & 0x100) != 0)) {
        throw FormatError(chunk.offset + 8, "LGT flags whose key bits 0x100 and 0x600 disagree: " + Hex32(flags));
    }
    const bool omni = kind <= 3;
    if (omni && (flags & 0x400)) throw FormatError(chunk.offset + 8, "an omni LGT chunk claiming a target key block");
    // Read only to step past it: the position is not among the details.
    for (int i = 0; i < 3; ++i) body.F32("the position");
    const uint32_t color = body.U32("the colour");
    // The read has already passed the colour's four bytes, so the offset goes back to its start.
    if (color >> 24) throw FormatError(body.Offset() - 4, "expected a colour 0x00RRGGBB, found " + Hex32(color));
    chunk.details.push_back("colour " + Hex32(color) + " multiplier " + std::to_string(body.F32("the multiplier")));
    // Kinds 4 and 5 store a target here, kind 3 two attenuation distances and kind 2 nothing; a
    // wrong branch would misread everything after it.
    if (!omni) {
        for (int i = 0; i < 3; ++i) body.F32("the target position");
    } else if (kind == 3) {
        const float start = body.F32("the attenuation start");
        const float end = body.F32("the attenuation end");
        chunk.details.push_back("attenuation " + std::to_string(start) + " to " + std::to_string(end));
    }
    chunk.details.push_back("name \"" + body.Name("the name") + "\"");
    const uint16_t excluded = body.U16("the exclusion count");
    std::string list = "excludes " + std::to_string(excluded) + ":";
    for (uint16_t i = 0; i < excluded; ++i) list += " " + std::to_string(body.U32("an excluded node index"));
    chunk.details.push_back(list);
    if (flags & 0x200) DescribeKeyBlock(chunk, "light", ReadKeyBlock(body, KeyBlockKind::Light));
    // Only kinds 4 and 5 get here with 0x400, as an omni light with it was refused above.
    if (flags & 0x400) DescribeKeyBlock(chunk, "target", ReadKeyBlock(body, KeyBlockKind::CameraTarget));
    body.ExpectEnd("the LGT chunk");
}

}  // namespace kirocheck
