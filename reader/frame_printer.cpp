// Chunk tree text: one line per header field group and per chunk, offsets in decimal.
#include "reader/frame_printer.h"

#include <cstdio>

#include "reader/byte_reader.h"
#include "support/printable.h"

namespace kiro::reader {

namespace {

// Renders a Frame as indented text without checking anything itself. PrintFrame goes from the
// common header to the fields of one kind, the synchro keys and then the chunks with the detail
// lines their body readers left. Flag words are shown in hex, and HeaderFlagNames adds words for
// the header bits it has in its table.
struct FlagName {
    uint32_t bit;
    const char *name;
};

// Names are printed in this order, not by bit value. A set bit without a row gets no name, but
// still shows in the hex word PrintFrame puts before the names.
const FlagName kHeaderFlagNames[] = {
    {kHdrMesh, "MESH"},
    {kHdrCamera, "CAMERA"},
    {kHdrLight, "LIGHT"},
    {kHdrHelper, "HELPER"},
    {kHdrMaterial, "MATERIAL"},
    {kHdrTexture, "TEXTURE"},
    {kHdrSampledKeys, "SAMPLED_KEYS"},
    {kHdrTextureNames, "TEXTURE_NAMES"},
    {kHdrDither, "DITHER"},
    {kHdrSkeleton, "SKELETON"},
};

// %g keeps six significant digits and drops trailing zeros: 0.5 stays 0.5, while 1234567 becomes
// 1.23457e+06.
std::string FloatText(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

}  // namespace

std::string QuotedName(const std::string &name) { return "\"" + kiro::support::Printable(name) + "\""; }

std::string HeaderFlagNames(uint32_t flags, FileKind kind) {
    // The first word follows from the kind alone, so flags of 0 in a scene still print BASE.
    std::string names = kind == FileKind::Motion ? "ACT_BASE" : "BASE";
    for (const FlagName &flag : kHeaderFlagNames) {
        if (flags & flag.bit) names += std::string(" ") + flag.name;
    }
    return names;
}

std::string PrintFrame(const Frame &frame) {
    const FileKindInfo &kind = GetFileKind(frame.kind);
    std::string out =
        std::string(kind.debugName) + " (" + TagText(frame.magic) + "), " + std::to_string(frame.fileSize) + " bytes\n";
    out += "  flags " + Hex32(frame.flags) + " " + HeaderFlagNames(frame.flags, frame.kind) + "\n";
    out += "  chunk count " + std::to_string(frame.chunkCount) + "\n";
    if (frame.kind == FileKind::Motion) out += "  motion word " + std::to_string(frame.motionWord) + "\n";
    if (frame.kind == FileKind::Scene) {
        out += "  synchro word " + Hex32(frame.scene.synchroWord) + ", background " + Hex32(frame.scene.background) +
               ", animation " + std::to_string(frame.scene.animationStart) + " to " +
               std::to_string(frame.scene.animationEnd) + " ticks\n";
    }
    if (frame.hasSynchroBlock) {
        out += "  synchro block, " + std::to_string(frame.synchroKeys.size()) + " keys\n";
        for (const SynchroKey &key : frame.synchroKeys) {
            // Bit 0 of the key's flags decides whether its value is shown.
            out += "    time " + std::to_string(key.time) +
                   (key.flags & 1 ? ", value " + FloatText(key.value) : std::string(", no value")) + "\n";
        }
    }
    for (const Chunk &chunk : frame.chunks) {
        out += "  @" + std::to_string(chunk.offset) + " " + TagText(chunk.tag) + " size " + std::to_string(chunk.size);
        if (chunk.hasObjectHeader) {
            out += ", flags " + Hex32(chunk.object.flags) + ", node " + std::to_string(chunk.object.nodeIndex) +
                   ", link " + Hex32(chunk.object.link);
        }
        if (chunk.claimsKeyBlock) out += ", key block";
        if (!chunk.bodyChecked) out += " (body not checked)";
        out += "\n";
        // Empty when the frame was read without describe.
        for (const std::string &line : chunk.details) out += "    " + line + "\n";
    }
    return out;
}

}  // namespace kiro::reader
