// The frame of an exported file as the reader reads it: the file header, the scene's synchro block and
// one entry per chunk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "reader/tags.h"

namespace kiro::reader {

class BodyReaderRegistry;
struct FileBodies;

// A chunk whose body was not kept.
constexpr size_t kNoBody = static_cast<size_t>(-1);

struct ObjectHeader {
    uint32_t flags = 0;
    uint16_t nodeIndex = 0;
    uint16_t padding = 0;
    uint32_t link = 0;
};

struct SynchroKey {
    int32_t time = 0;   // ticks
    uint8_t flags = 0;  // bit 0: a value follows
    float value = 0.0f;
};

struct Chunk {
    uint32_t tag = 0;
    uint64_t offset = 0;  // of the tag
    uint32_t size = 0;    // from the tag to the end of the chunk
    bool hasObjectHeader = false;
    ObjectHeader object;
    bool claimsKeyBlock = false;       // its flags say a key block follows
    bool bodyChecked = false;          // a body reader read every byte of it
    size_t bodyIndex = kNoBody;        // its body's place in the FileBodies list of its kind, when kept
    std::vector<std::string> details;  // lines a body reader printed, shown under the chunk
};

struct SceneHeader {
    uint32_t synchroWord = 0;
    uint32_t background = 0;
    int32_t animationStart = 0;
    int32_t animationEnd = 0;
};

struct Frame {
    FileKind kind = FileKind::Mesh;
    uint64_t fileSize = 0;
    uint32_t magic = 0;
    uint32_t flags = 0;
    uint32_t chunkCount = 0;
    uint32_t motionWord = 0;  // .act only
    SceneHeader scene;        // .scn only
    bool hasSynchroBlock = false;
    std::vector<SynchroKey> synchroKeys;
    std::vector<Chunk> chunks;
};

// Reads and checks the whole frame; bodies go to the registry's readers (chunks without one are
// skipped whole), and the built-in readers keep what they read in bodies when it is given. describe:
// whether the readers add their lines to the chunks' details (a reader of values needs none). Throws
// FormatError at the first violation.
Frame ReadFrame(std::span<const uint8_t> file, const BodyReaderRegistry &readers, FileBodies *bodies = nullptr,
                bool describe = true);

}  // namespace kiro::reader
