// Reading a whole file's contents in one pass: the frame keeps the bodies, the whole-file rules look
// into what was kept.
#include "reader/file_contents.h"

#include "reader/body_readers.h"
#include "reader/whole_file_checks.h"

namespace kiro::reader {

namespace {

// Ties a chunk of the frame to the body that was read for it. ReadContents lets ReadFrame fill the
// per-kind lists and then runs the whole-file rules over the same frame and lists. The lookups
// below go through BodyOf, which returns null when the chunk is of another kind or its index lies
// outside the list.
template <typename Body>
const Body *BodyOf(const std::vector<Body> &list, const Chunk &chunk, uint32_t tag) {
    // bodyIndex counts within one kind, so index 0 can exist in several lists; the tag test keeps
    // a mesh chunk from picking up the first material.
    if (chunk.tag != tag || chunk.bodyIndex >= list.size()) return nullptr;
    return &list[chunk.bodyIndex];
}

}  // namespace

FileContents ReadContents(std::span<const uint8_t> bytes, bool describe) {
    const BodyReaderRegistry &readers = BodyReaderRegistry::BuiltIn();
    FileContents contents;
    contents.frame = ReadFrame(bytes, readers, &contents.bodies, describe);
    // A FormatError from ReadFrame leaves before this line, so these rules see only a frame that
    // passed its own checks.
    CheckWholeFile(bytes, contents.frame, readers, &contents.bodies);
    return contents;
}

// The pointer goes into c's own list: it holds only while c lives and that list is unchanged.
const MaterialBody *MaterialOf(const FileContents &c, const Chunk &chunk) {
    return BodyOf(c.bodies.materials, chunk, kTagMaterial);
}
const TextureBody *TextureOf(const FileContents &c, const Chunk &chunk) {
    return BodyOf(c.bodies.textures, chunk, kTagTexture);
}
const MeshBody *MeshOf(const FileContents &c, const Chunk &chunk) { return BodyOf(c.bodies.meshes, chunk, kTagMesh); }
const BoneBody *BoneOf(const FileContents &c, const Chunk &chunk) { return BodyOf(c.bodies.bones, chunk, kTagBone); }
const HelperBody *HelperOf(const FileContents &c, const Chunk &chunk) {
    return BodyOf(c.bodies.helpers, chunk, kTagHelper);
}
const CameraBody *CameraOf(const FileContents &c, const Chunk &chunk) {
    return BodyOf(c.bodies.cameras, chunk, kTagCamera);
}
const LightBody *LightOf(const FileContents &c, const Chunk &chunk) {
    return BodyOf(c.bodies.lights, chunk, kTagLight);
}

}  // namespace kiro::reader
