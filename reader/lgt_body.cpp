// LGT bodies: position, colour, multiplier, the target or attenuation fields by kind, the name, the
// excluded node indices and the light and target key blocks.
#include <string>

#include "reader/file_bodies.h"
#include "reader/format_error.h"
#include "reader/frame_printer.h"
#include "reader/key_block.h"
#include "reader/placed_object_bodies.h"

namespace kiro::reader {

// Decodes a light chunk whose layout is set by the object header's flags, not by the body.
// ReadLightFields checks those flags before it touches the body, then reads the fields in file
// order, with the kind and key bits choosing the optional ones. ReadLightBody runs it for the
// registry, adds the printed lines when asked and hands the result to KeepBody.
LightBody ReadLightFields(ByteReader &body, const Chunk &chunk) {
    const uint32_t flags = chunk.object.flags;
    const uint32_t kind = flags & 0x1F;
    // Bits 5 to 7 and 13 to 28 must be clear. The error offset, 8 past the tag, is where the
    // object flags stand, after tag and size.
    if (kind < 2 || kind > 5 || (flags & 0x1000) == 0 || (flags & 0x1FFFE0E0) != 0) {
        throw FormatError(chunk.offset + 8,
                          "expected LGT flags with kind 2 to 5 and bit 0x1000, found " + Hex32(flags));
    }
    const bool keys = (flags & 0x600) != 0;
    // Bit 0x100 must be set exactly when 0x200 or 0x400 is: 0x1304 passes, 0x1204 and 0x1104 fail.
    if (keys != ((flags & 0x100) != 0)) {
        throw FormatError(chunk.offset + 8, "LGT flags whose key bits 0x100 and 0x600 disagree: " + Hex32(flags));
    }
    const bool omni = kind <= 3;
    if (omni && (flags & 0x400)) throw FormatError(chunk.offset + 8, "an omni LGT chunk claiming a target key block");
    LightBody light;
    light.kind = kind;
    for (float &v : light.position) v = body.F32("the position");
    light.color = body.U32("the colour");
    if (light.color >> 24)
        throw FormatError(body.Offset() - 4, "expected a colour 0x00RRGGBB, found " + Hex32(light.color));
    light.multiplier = body.F32("the multiplier");
    // The kind moves the name: after the 20 bytes read so far it follows at once for kind 2, after
    // 8 more bytes for kind 3 and after 12 more for kinds 4 and 5.
    if (!omni) {
        light.hasTarget = true;
        for (float &v : light.target) v = body.F32("the target position");
    } else if (kind == 3) {
        light.hasAttenuation = true;
        light.attenuationStart = body.F32("the attenuation start");
        light.attenuationEnd = body.F32("the attenuation end");
    }
    light.name = body.Name("the name");
    const uint16_t excluded = body.U16("the exclusion count");
    for (uint16_t i = 0; i < excluded; ++i) light.excluded.push_back(body.U32("an excluded node index"));
    if (flags & 0x200) {
        light.hasLightKeys = true;
        light.lightKeys = ReadKeyBlock(body, KeyBlockKind::Light);
    }
    // The target block comes second and begins where the light block ended. It uses the camera
    // target's table, which has position alone.
    if (flags & 0x400) {
        light.hasTargetKeys = true;
        light.targetKeys = ReadKeyBlock(body, KeyBlockKind::CameraTarget);
    }
    body.ExpectEnd("the LGT chunk");
    return light;
}

// The fields are read in full first, so a body that fails adds no lines and is not kept.
void ReadLightBody(BodyContext &context) {
    LightBody light = ReadLightFields(context.body, context.chunk);
    if (context.describe) {
        Chunk &chunk = context.chunk;
        chunk.details.push_back("colour " + Hex32(light.color) + " multiplier " + std::to_string(light.multiplier));
        if (light.hasAttenuation) {
            chunk.details.push_back("attenuation " + std::to_string(light.attenuationStart) + " to " +
                                    std::to_string(light.attenuationEnd));
        }
        chunk.details.push_back("name " + QuotedName(light.name));
        std::string list = "excludes " + std::to_string(light.excluded.size()) + ":";
        for (uint32_t index : light.excluded) list += " " + std::to_string(index);
        chunk.details.push_back(list);
        if (light.hasLightKeys) DescribeKeyBlock(chunk, "light", light.lightKeys);
        if (light.hasTargetKeys) DescribeKeyBlock(chunk, "target", light.targetKeys);
    }
    // Moves the light away, so this has to stay after the last line that reads it.
    KeepBody(&FileBodies::lights, context, std::move(light));
}

}  // namespace kiro::reader
