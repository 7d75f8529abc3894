// Reading a checked file's bodies back as values: the contents, read once, sorted into one record per
// chunk.
#include "reader/read_back.h"

#include "reader/file_contents.h"

namespace kiro::reader {

// Joins bodies kept in one list per kind back to their chunks, in chunk order. The tag selects the
// list and bodyIndex the place in it, and the body is moved out, so two chunks of a kind must not
// share an index.
ReadBackFile ReadBack(std::span<const uint8_t> bytes) {
    FileContents contents = ReadContents(bytes, true);
    FileBodies &bodies = contents.bodies;
    ReadBackFile file;
    file.chunks.reserve(contents.frame.chunks.size());
    for (const Chunk &chunk : contents.frame.chunks) {
        ReadBackChunk out;
        out.tag = chunk.tag;
        out.object = chunk.object;
        const size_t at = chunk.bodyIndex;
        // Material and texture chunks match no line below and keep just their tag and object
        // header.
        if (at != kNoBody) {
            if (chunk.tag == kTagMesh) out.mesh = std::move(bodies.meshes[at]);
            if (chunk.tag == kTagBone) out.bone = std::move(bodies.bones[at]);
            if (chunk.tag == kTagHelper) out.helper = std::move(bodies.helpers[at]);
            if (chunk.tag == kTagCamera) out.camera = std::move(bodies.cameras[at]);
            if (chunk.tag == kTagLight) out.light = std::move(bodies.lights[at]);
        }
        file.chunks.push_back(std::move(out));
    }
    // The frame moves last because the loop walks its chunks.
    file.frame = std::move(contents.frame);
    return file;
}

}  // namespace kiro::reader
