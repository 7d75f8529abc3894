// The TEX body reader: embedded image files and names.
#include "reader/tex_body.h"
#include "reader/file_bodies.h"
#include "reader/frame_printer.h"

namespace kiro::reader {

namespace {

// Decodes a texture as flags, a number and then either a file name or the image file itself. Which
// of the two follows is not marked in the chunk: ReadTextureChunk takes it from the file header's
// flags and passes it to ReadTextureBody as byName.
constexpr uint32_t kMissing = 0xFFFFFFFF;
constexpr uint32_t kKnownFlags = 0x70000 | 0x8000 | 0x3;
constexpr uint32_t kKindMask = 0x70000;

}  // namespace

TextureBody ReadTextureBody(ByteReader &body, bool byName) {
    TextureBody out;
    out.flags = body.U32("the texture's flags");
    if (out.flags & ~kKnownFlags) body.Fail("the texture's flags " + Hex32(out.flags) + " carry unknown bits");
    const uint32_t kind = out.flags & kKindMask;
    // Comparing whole values refuses both no kind bit and several at once: 0x20000 passes, 0x30000
    // does not.
    if (kind != 0x10000 && kind != 0x20000 && kind != 0x40000)
        body.Fail("the texture's flags " + Hex32(out.flags) + " name no single map kind");
    out.number = body.U32("the texture number");
    if (out.number == 0) body.Fail("the texture number is 0");
    if (byName) {
        out.name = body.Name("the texture's file name");
        if (out.name.empty()) body.Fail("the texture's file name is empty");
    } else {
        out.embedded = true;
        const uint32_t length = body.U32("the image file's length");
        // The mark stands in place of a length and no bytes follow it, so it is tested before
        // Bytes would ask for 4294967295 of them. A length of 0 is not missing: it gives an
        // embedded file of 0 bytes.
        if (length == kMissing) {
            out.missing = true;
        } else {
            auto bytes = body.Bytes(length, "the image file's bytes");
            out.file.assign(bytes.begin(), bytes.end());
        }
    }
    return out;
}

void ReadTextureChunk(BodyContext &context) {
    TextureBody t = ReadTextureBody(context.body, (context.frame.flags & kHdrTextureNames) != 0);
    if (context.describe) {
        std::string line = "texture " + std::to_string(t.number) + " flags " + Hex32(t.flags) + ": ";
        if (!t.embedded) line += QuotedName(t.name);
        else if (t.missing) line += "file not found";
        else line += std::to_string(t.file.size()) + " bytes embedded";
        context.chunk.details.push_back(line);
    }
    // The texture is moved from here, so its description is made first.
    KeepBody(&FileBodies::textures, context, std::move(t));
}

}  // namespace kiro::reader
