// The MAT body reader: both layouts, told apart by the chunk's length.
#include "reader/mat_body.h"
#include "reader/file_bodies.h"
#include "reader/frame_printer.h"

namespace kiro::reader {

namespace {

constexpr uint32_t kSelfIllumColor = 0x10;
constexpr uint32_t kKeyBlock = 0x180;
constexpr uint32_t kAlwaysSet = 0x260;
constexpr uint32_t kKnownFlags = 0xFFE003FF;

// The fields after the colours, as one layout has them; throws when they do not fill the body.
void ReadTail(ByteReader &body, MaterialBody &out, bool standard) {
    out.standard = standard;
    if (standard) {
        out.specular = body.U32("the specular colour");
        out.shininess = body.F32("the shininess");
        out.shininessStrength = body.F32("the shininess strength");
    }
    out.textureSlots = body.U32("the texture slots");
    out.name = body.Name("the material's name");
    if ((out.flags & kKeyBlock) == kKeyBlock) out.keys = ReadKeyBlock(body, KeyBlockKind::Material);
    body.ExpectEnd("MAT body");
}

// Whether a body without key block holds exactly the generic tail: the slots word, then a name that
// ends the body.
bool GenericFits(ByteReader body) {
    if (body.Remaining() < 5) return false;
    body.U32("the texture slots");
    const uint8_t length = body.U8("the material's name length");
    return body.Remaining() == length;
}

}  // namespace

MaterialBody ReadMaterialBody(ByteReader &body) {
    MaterialBody out;
    out.flags = body.U32("the material's flags");
    if ((out.flags & kAlwaysSet) != kAlwaysSet)
        body.Fail("the material's flags " + Hex32(out.flags) + " lack the bits 0x00000260");
    if (out.flags & ~kKnownFlags) body.Fail("the material's flags " + Hex32(out.flags) + " carry unknown bits");
    const uint32_t keyBits = out.flags & kKeyBlock;
    if (keyBits != 0 && keyBits != kKeyBlock)
        body.Fail("the material's flags " + Hex32(out.flags) + " set only one of 0x00000180");
    out.ambient = body.U32("the ambient colour");
    out.diffuse = body.U32("the diffuse colour");
    if (out.flags & kSelfIllumColor) out.selfIllumination = body.U32("the self-illumination colour");
    for (uint32_t colour : {out.ambient, out.diffuse, out.selfIllumination.value_or(0)}) {
        if (colour & 0xFF000000) body.Fail("a material colour " + Hex32(colour) + " has a top byte");
    }

    // Without a key block, whether the generic layout fills the body shows in its name's length, so that
    // a standard material is told without a failed attempt.
    if ((out.flags & kKeyBlock) == 0 && !GenericFits(body)) {
        ReadTail(body, out, true);
        if (out.textureSlots & 0xFF000000) body.Fail("the texture slots " + Hex32(out.textureSlots) + " use byte 3");
        return out;
    }
    ByteReader generic = body;
    try {
        MaterialBody attempt = out;
        ReadTail(generic, attempt, false);
        body = generic;
        return attempt;
    } catch (const std::exception &) {
        // not the generic layout: read as a standard material, whose errors are the ones reported
    }
    ReadTail(body, out, true);
    if (out.textureSlots & 0xFF000000) body.Fail("the texture slots " + Hex32(out.textureSlots) + " use byte 3");
    return out;
}

void ReadMaterialChunk(BodyContext &context) {
    MaterialBody m = ReadMaterialBody(context.body);
    if (context.describe) {
        context.chunk.details.push_back("material " + QuotedName(m.name) + " (" +
                                        (m.standard ? "standard" : "generic") + ") flags " + Hex32(m.flags) +
                                        " slots " + Hex32(m.textureSlots));
        if (m.keys) context.chunk.details.push_back("material keys: " + std::to_string(m.keys->keys.size()));
    }
    KeepBody(&FileBodies::materials, context, std::move(m));
}

}  // namespace kiro::reader
