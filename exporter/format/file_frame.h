// The frame every exported file shares: tags, header flag bits, the chunk and object headers whose
// sizes and flags are patched after the body, and the file header whose flags and count go last.
#pragma once

#include <cstdint>

#include "format/output_file.h"

// Three upper-case letters and the byte 1, as the little-endian word they form.
enum class Tag : uint32_t {
    MSH = 0x0148534D,  // .msh magic; one mesh
    SKN = 0x014E4B53,  // .skn magic
    SCN = 0x014E4353,  // .scn magic
    MOT = 0x01544F4D,  // .act magic
    MAT = 0x0154414D,  // one material
    TEX = 0x01584554,  // one texture
    BON = 0x014E4F42,  // one bone
    CAM = 0x014D4143,  // one camera
    HLP = 0x01504C48,  // one dummy
    LGT = 0x0154474C,  // one light
};

// Header flags.
constexpr uint32_t HDR_BASE = 0x01008000;      // what .msh, .skn and .scn flags start from
constexpr uint32_t HDR_ACT_BASE = 0x01000000;  // what .act flags start from
constexpr uint32_t HDR_MESH = 0x1;
constexpr uint32_t HDR_CAMERA = 0x4;
constexpr uint32_t HDR_LIGHT = 0x8;
constexpr uint32_t HDR_HELPER = 0x20;
constexpr uint32_t HDR_MATERIAL = 0x40;
constexpr uint32_t HDR_TEXTURE = 0x80;
constexpr uint32_t HDR_SAMPLED_KEYS = 0x100;
constexpr uint32_t HDR_TEXTURE_NAMES = 0x400;
constexpr uint32_t HDR_DITHER = 0x800;
constexpr uint32_t HDR_SKELETON = 0x4000;

// The 12 bytes after the chunk header of every MSH, BON, CAM, HLP and LGT chunk.
struct ObjectHeader {
    uint32_t flags = 0;      // bits of the chunk kind
    uint16_t nodeIndex = 0;  // low 16 bits of the record's node (or bone) index
    uint32_t link = 0;       // parent (and target) links, as the chunk kind fills them
};

// Where a chunk began, kept by its writer between the two halves of the chunk procedure.
struct ChunkStart {
    Tag tag;
    uint32_t start;
};

// Chunk procedure, first half: remembers the position and writes the chunk header with size 0 and,
// for an object chunk, the object header as known so far.
ChunkStart BeginChunk(OutputFile &file, Tag tag, const ObjectHeader *object = nullptr);

// Second half, after the body: the size is the distance from the start; the chunk header and the
// object header (final flags) are written again at the start, and the position returns to the end.
void EndChunk(OutputFile &file, const ChunkStart &chunk, const ObjectHeader *object = nullptr);

constexpr uint32_t kFileFlagsOffset = 4;
constexpr uint32_t kFileKindWordsOffset = 12;

// File procedure, first half: creates the file, writes the magic, moves to offset 12 (the flags and
// count are written last, where the kind's own header words follow), and starts the flags from
// baseFlags and the count from 0. False when the file cannot be created.
bool BeginExportFile(OutputFile &file, const char *path, Tag magic, uint32_t baseFlags, FileHeaderState &header);
// The same on a file already created (a staged file): false when it is not open.
bool BeginExportFile(OutputFile &file, Tag magic, uint32_t baseFlags, FileHeaderState &header);

// One chunk written: the count grows by 1 and its header bit is set (0 for none, as a .skn's bones).
void CountChunk(FileHeaderState &header, uint32_t headerBit);

// File procedure, last step: writes the flags and the count at offset 4 and closes the file; true
// when every write, seek and the close succeeded.
bool FinishExportFile(OutputFile &file, const FileHeaderState &header);
