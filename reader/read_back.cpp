// Reading a checked file's bodies back as values.
#include "reader/read_back.h"

#include "reader/body_readers.h"
#include "reader/byte_reader.h"
#include "reader/whole_file_checks.h"

namespace kiro::reader {

namespace {

constexpr uint64_t kBodyAt = 20;  // chunk and object headers

}  // namespace

ReadBackFile ReadBack(std::span<const uint8_t> bytes) {
    const BodyReaderRegistry &readers = BodyReaderRegistry::BuiltIn();
    ReadBackFile file;
    file.frame = ReadFrame(bytes, readers);
    CheckWholeFile(bytes, file.frame, readers);
    for (const Chunk &chunk : file.frame.chunks) {
        ReadBackChunk out;
        out.tag = chunk.tag;
        out.object = chunk.object;
        if (chunk.hasObjectHeader && chunk.size >= kBodyAt) {
            const size_t begin = static_cast<size_t>(chunk.offset + kBodyAt);
            ByteReader body(bytes.subspan(begin, chunk.size - kBodyAt), begin, TagText(chunk.tag) + " chunk");
            if (chunk.tag == kTagMesh) out.mesh = ReadMeshBody(body, chunk.object.flags);
            if (chunk.tag == kTagBone) out.bone = ReadBoneBody(body, chunk.object);
            if (chunk.tag == kTagHelper) out.helper = ReadHelperFields(body, chunk);
            if (chunk.tag == kTagCamera) out.camera = ReadCameraFields(body, chunk);
            if (chunk.tag == kTagLight) out.light = ReadLightFields(body, chunk);
        }
        file.chunks.push_back(std::move(out));
    }
    return file;
}

}  // namespace kiro::reader
