// CAM bodies: eye, target, field of view, the zero roll, the name and the eye and target key blocks.
#include <array>
#include <cstring>
#include <string>

#include "reader/file_bodies.h"
#include "reader/format_error.h"
#include "reader/frame_printer.h"
#include "reader/key_block.h"
#include "reader/placed_object_bodies.h"

namespace kiro::reader {

namespace {

// Reads a camera's chunk body and, on request, describes it. ReadCameraFields first checks the
// flags, then takes the fields in file order, and the flags decide which key blocks follow the
// name. ReadCameraBody turns the result into detail lines, with DescribeKeyBlock listing the keys,
// before it gives the camera away.
std::string Triple(const std::array<float, 3> &v) {
    return "(" + std::to_string(v[0]) + ", " + std::to_string(v[1]) + ", " + std::to_string(v[2]) + ")";
}

}  // namespace

void DescribeKeyBlock(Chunk &chunk, const char *what, const KeyBlockContents &block) {
    chunk.details.push_back(std::string(what) + " keys: " + std::to_string(block.keys.size()));
    for (const BlockKey &key : block.keys) {
        chunk.details.push_back("  at " + std::to_string(key.time) + " flags " + std::to_string(key.flags));
    }
}

CameraBody ReadCameraFields(ByteReader &body, const Chunk &chunk) {
    const uint32_t flags = chunk.object.flags;
    // Bit 0x1 is required, and 0x4 must be set exactly when 0x8 (eye keys) or 0x10 (target keys)
    // is. So 0xD passes, while 0x9 lacks 0x4 and 0x5 has it without keys; both are refused.
    if ((flags & ~0x1Cu) != 0x1 || ((flags & 0x18) != 0) != ((flags & 0x4) != 0)) {
        // The flags lie ahead of the body, so the error gives their place in the chunk rather than
        // the body reader's position.
        throw FormatError(chunk.offset + 8, "expected CAM flags 0x1, 0xD, 0x15 or 0x1D, found " + Hex32(flags));
    }
    CameraBody camera;
    for (float &v : camera.eye) v = body.F32("the eye position");
    for (float &v : camera.target) v = body.F32("the target position");
    camera.fov = body.F32("the field of view");
    // Noted before the read, which moves the offset past the roll.
    const uint64_t rollAt = body.Offset();
    const uint32_t roll = body.U32("the roll");
    // The bits are compared, not the float, so -0.0 (0x80000000) is refused too.
    if (roll != 0) throw FormatError(rollAt, "expected the roll 0.0 in a CAM chunk, found " + Hex32(roll));
    camera.name = body.Name("the name");
    // With both blocks present the eye's comes first; nothing else is tested here to tell them
    // apart.
    if (flags & 0x8) {
        camera.hasEyeKeys = true;
        camera.eyeKeys = ReadKeyBlock(body, KeyBlockKind::CameraEye);
    }
    if (flags & 0x10) {
        camera.hasTargetKeys = true;
        camera.targetKeys = ReadKeyBlock(body, KeyBlockKind::CameraTarget);
    }
    body.ExpectEnd("the CAM chunk");
    return camera;
}

void ReadCameraBody(BodyContext &context) {
    CameraBody camera = ReadCameraFields(context.body, context.chunk);
    if (context.describe) {
        Chunk &chunk = context.chunk;
        chunk.details.push_back("eye " + Triple(camera.eye));
        chunk.details.push_back("target " + Triple(camera.target));
        chunk.details.push_back("fov " + std::to_string(camera.fov));
        chunk.details.push_back("name " + QuotedName(camera.name));
        if (camera.hasEyeKeys) DescribeKeyBlock(chunk, "eye", camera.eyeKeys);
        if (camera.hasTargetKeys) DescribeKeyBlock(chunk, "target", camera.targetKeys);
    }
    // The camera is moved from here, so the details must be written before.
    KeepBody(&FileBodies::cameras, context, std::move(camera));
}

}  // namespace kiro::reader
