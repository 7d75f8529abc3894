// HLP bodies: position, the identity rotation, the box, the name and the dummy key block.
#include <string>

#include "reader/file_bodies.h"
#include "reader/format_error.h"
#include "reader/frame_printer.h"
#include "reader/key_block.h"
#include "reader/placed_object_bodies.h"

namespace kiro::reader {

// Reads one HLP body and accepts only a narrow form of it. ReadHelperFields takes the fields in
// file order and lets the object flags, read earlier, decide whether a key block follows the name.
// ReadHelperBody is the form that takes a BodyContext: it adds detail lines on request and then
// hands the helper to KeepBody.
HelperBody ReadHelperFields(ByteReader &body, const Chunk &chunk) {
    const uint32_t flags = chunk.object.flags;
    if (flags != 0 && flags != 0x80000001u) {
        throw FormatError(chunk.offset + 8, "expected HLP flags 0 or 0x80000001, found " + Hex32(flags));
    }
    HelperBody helper;
    for (float &p : helper.position) p = body.F32("the position");
    const uint64_t rotationAt = body.Offset();
    // A braced list is evaluated left to right, so the four reads follow file order.
    const float rotation[4] = {body.F32("the rotation"), body.F32("the rotation"), body.F32("the rotation"),
                               body.F32("the rotation")};
    if (rotation[0] != 0.0f || rotation[1] != 0.0f || rotation[2] != 0.0f || rotation[3] != 1.0f) {
        throw FormatError(rotationAt, "expected the identity rotation (0, 0, 0, 1) in an HLP chunk");
    }
    for (float &b : helper.box) b = body.F32("the bounding box");
    // box holds three minima, then three maxima; equal values pass, so a flat box is fine.
    for (int i = 0; i < 3; ++i) {
        if (helper.box[i] > helper.box[3 + i]) {
            // The box starts right after the four 4-byte rotation floats.
            throw FormatError(rotationAt + 16, "a bounding box whose minimum exceeds its maximum");
        }
    }
    helper.name = body.Name("the name");
    if (flags != 0) {
        helper.hasKeys = true;
        helper.keys = ReadKeyBlock(body, KeyBlockKind::Dummy);
    }
    body.ExpectEnd("the HLP chunk");
    return helper;
}

void ReadHelperBody(BodyContext &context) {
    HelperBody helper = ReadHelperFields(context.body, context.chunk);
    if (context.describe) {
        Chunk &chunk = context.chunk;
        chunk.details.push_back("position (" + std::to_string(helper.position[0]) + ", " +
                                std::to_string(helper.position[1]) + ", " + std::to_string(helper.position[2]) + ")");
        chunk.details.push_back("name " + QuotedName(helper.name));
        if (helper.hasKeys) DescribeKeyBlock(chunk, "helper", helper.keys);
    }
    // Comes last because it moves the helper away, after the detail lines have read it.
    KeepBody(&FileBodies::helpers, context, std::move(helper));
}

}  // namespace kiro::reader
