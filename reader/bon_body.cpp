// Reader of BON chunk bodies.
#include "reader/bon_body.h"
#include "reader/file_bodies.h"
#include "reader/frame_printer.h"

namespace kiro::reader {

namespace {

// Reads a bone's chunk body into a BoneBody. Flags and link come from the object header and are
// checked before a body byte is taken; then follow rest position, rest rotation, name and, if
// flagged, the keys, in that fixed order. ReadBoneChunkBody wraps this for the registry, adds the
// description on request and hands the bone on to be kept.
constexpr uint32_t kKeyBlockBit = 0x80000000u;
constexpr uint32_t kRootFlags = 0x3;
constexpr size_t kLongestName = 64;

std::string Floats(const float *values, int count) {
    std::string text = "(";
    for (int i = 0; i < count; ++i) {
        if (i > 0) text += ", ";
        text += std::to_string(values[i]);
    }
    return text + ")";
}

}  // namespace

BoneBody ReadBoneBody(ByteReader &body, const ObjectHeader &object) {
    // The top bit tells of keys and the rest tells the kind, so 0x80000003 is a root bone with
    // keys, while 0x1 is refused.
    const uint32_t kind = object.flags & ~kKeyBlockBit;
    if (kind != 0 && kind != kRootFlags) {
        body.Fail("expected bone flags 0x00000000 or 0x00000003, found " + Hex32(object.flags));
    }
    const bool root = kind == kRootFlags;
    // A root must carry the all-ones link; the link of another bone is not checked here.
    if (root && object.link != 0xFFFFFFFFu) {
        body.Fail("expected a root bone's link 0xFFFFFFFF, found " + Hex32(object.link));
    }
    BoneBody bone;
    for (float &v : bone.position) v = body.F32("the rest position");
    for (float &v : bone.rotation) v = body.F32("the rest rotation");
    bone.name = body.Name("the bone name");
    // The name's length byte could allow 255, so the limit of 64 needs its own test.
    if (bone.name.size() > kLongestName) {
        body.Fail("expected a bone name of at most 64 bytes, found " + std::to_string(bone.name.size()));
    }
    if ((object.flags & kKeyBlockBit) != 0) {
        bone.hasKeys = true;
        bone.keys = ReadKeyBlock(body, root ? KeyBlockKind::RootBone : KeyBlockKind::Bone);
    }
    body.ExpectEnd("the BON chunk");
    return bone;
}

void ReadBoneChunkBody(BodyContext &context) {
    BoneBody bone = ReadBoneBody(context.body, context.chunk.object);
    if (context.describe) {
        context.chunk.details.push_back("bone " + QuotedName(bone.name) + " index " +
                                        std::to_string(context.chunk.object.nodeIndex) + " link " +
                                        Hex32(context.chunk.object.link));
        context.chunk.details.push_back("rest position " + Floats(bone.position, 3) + " rotation " +
                                        Floats(bone.rotation, 4));
        if (bone.hasKeys) context.chunk.details.push_back(std::to_string(bone.keys.keys.size()) + " keys");
    }
    // This comes last because the bone is moved from, and the description above still reads its
    // name and keys.
    KeepBody(&FileBodies::bones, context, std::move(bone));
}

}  // namespace kiro::reader
