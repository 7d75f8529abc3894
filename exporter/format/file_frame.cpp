// Chunk and file procedures: every size, flag word and count is written twice, first as a
// placeholder and then, once the body is known, in place.
#include "format/file_frame.h"

namespace {

void WriteHeaders(OutputFile &file, Tag tag, uint32_t size, const ObjectHeader *object) {
    WriteU32(file, static_cast<uint32_t>(tag));
    WriteU32(file, size);
    if (object != nullptr) {
        WriteU32(file, object->flags);
        WriteU16(file, object->nodeIndex);
        WriteU16(file, 0);
        WriteU32(file, object->link);
    }
}

}  // namespace

ChunkStart BeginChunk(OutputFile &file, Tag tag, const ObjectHeader *object) {
    const ChunkStart chunk{tag, TellOutput(file)};
    WriteHeaders(file, tag, 0, object);
    return chunk;
}

void EndChunk(OutputFile &file, const ChunkStart &chunk, const ObjectHeader *object) {
    const uint32_t end = TellOutput(file);
    if (file.failed || end < chunk.start) {
        // A position that went wrong would patch a size that points anywhere.
        file.failed = true;
        return;
    }
    SeekOutput(file, chunk.start);
    WriteHeaders(file, chunk.tag, end - chunk.start, object);
    SeekOutput(file, end);
}

bool BeginExportFile(OutputFile &file, const char *path, Tag magic, uint32_t baseFlags, FileHeaderState &header) {
    header.flags = baseFlags;
    header.chunkCount = 0;
    if (!OpenOutputFile(file, path)) return false;
    return BeginExportFile(file, magic, baseFlags, header);
}

bool BeginExportFile(OutputFile &file, Tag magic, uint32_t baseFlags, FileHeaderState &header) {
    header.flags = baseFlags;
    header.chunkCount = 0;
    if (file.handle == INVALID_HANDLE_VALUE) return false;
    WriteU32(file, static_cast<uint32_t>(magic));
    SeekOutput(file, kFileKindWordsOffset);
    return true;
}

void CountChunk(FileHeaderState &header, uint32_t headerBit) {
    header.chunkCount += 1;
    header.flags |= headerBit;
}

bool FinishExportFile(OutputFile &file, const FileHeaderState &header) {
    if (file.handle == INVALID_HANDLE_VALUE) return false;
    SeekOutput(file, kFileFlagsOffset);
    WriteU32(file, header.flags);
    WriteU32(file, header.chunkCount);
    return CloseOutputFile(file);
}
