// Readers of chunk bodies, found by tag. The frame hands each one the chunk's bytes after its headers;
// a reader must read them all (left-over bytes are a violation).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "reader/byte_reader.h"
#include "reader/file_frame.h"

namespace kiro::reader {

struct FileBodies;

struct BodyContext {
    const Frame &frame;  // the file header is complete; chunks before this one are read
    Chunk &chunk;        // headers read; the reader adds its lines to chunk.details
    ByteReader &body;    // the bytes after the chunk and object headers
    FileBodies *bodies;  // where the built-in readers keep what they read (KeepBody), or null
    bool describe;       // whether the reader adds its lines to chunk.details
};

using BodyReadFunction = void (*)(BodyContext &context);

struct BodyReaderEntry {
    uint32_t tag;
    const char *debugName;
    BodyReadFunction read;
};

class BodyReaderRegistry {
public:
    // An empty registry: every body is skipped.
    BodyReaderRegistry() = default;

    // Adds or replaces the reader of a tag.
    void Add(const BodyReaderEntry &entry);
    // The reader of a tag, or null.
    const BodyReaderEntry *Find(uint32_t tag) const;

    // The readers of every chunk body the checker knows.
    static const BodyReaderRegistry &BuiltIn();

private:
    std::vector<BodyReaderEntry> entries_;
};

}  // namespace kiro::reader
