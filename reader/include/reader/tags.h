// The tags of the exported files, the four file kinds their magic names, and what the frame knows of
// each chunk kind.
#pragma once

#include <cstdint>
#include <string>

namespace kiro::reader {

// Three upper-case letters followed by the byte 1, as the little-endian word they form.
constexpr uint32_t MakeTag(char a, char b, char c) {
    return uint32_t(uint8_t(a)) | (uint32_t(uint8_t(b)) << 8) | (uint32_t(uint8_t(c)) << 16) | (1u << 24);
}

constexpr uint32_t kTagMesh = MakeTag('M', 'S', 'H');
constexpr uint32_t kTagSkin = MakeTag('S', 'K', 'N');
constexpr uint32_t kTagScene = MakeTag('S', 'C', 'N');
constexpr uint32_t kTagMotion = MakeTag('M', 'O', 'T');
constexpr uint32_t kTagMaterial = MakeTag('M', 'A', 'T');
constexpr uint32_t kTagTexture = MakeTag('T', 'E', 'X');
constexpr uint32_t kTagBone = MakeTag('B', 'O', 'N');
constexpr uint32_t kTagCamera = MakeTag('C', 'A', 'M');
constexpr uint32_t kTagHelper = MakeTag('H', 'L', 'P');
constexpr uint32_t kTagLight = MakeTag('L', 'G', 'T');

// Header flag bits.
constexpr uint32_t kHdrBase = 0x01008000;
constexpr uint32_t kHdrActBase = 0x01000000;
constexpr uint32_t kHdrMesh = 0x1;
constexpr uint32_t kHdrCamera = 0x4;
constexpr uint32_t kHdrLight = 0x8;
constexpr uint32_t kHdrHelper = 0x20;
constexpr uint32_t kHdrMaterial = 0x40;
constexpr uint32_t kHdrTexture = 0x80;
constexpr uint32_t kHdrSampledKeys = 0x100;
constexpr uint32_t kHdrTextureNames = 0x400;
constexpr uint32_t kHdrDither = 0x800;
constexpr uint32_t kHdrSkeleton = 0x4000;

enum class FileKind { Mesh, SkinnedMesh, Scene, Motion };

struct FileKindInfo {
    FileKind kind;
    uint32_t magic;
    const char *debugName;  // "scene file"
    const char *extension;  // ".scn"
    uint32_t headerSize;    // bytes before the first chunk (a scene's synchro block aside)
    uint32_t baseFlags;     // the flags every file of the kind starts from
    uint32_t allowedFlags;  // every bit the kind may carry, the base included
};

// Where a chunk kind says that a key block follows its fixed part.
enum class KeyFlagPlace { None, ObjectFlags, FirstBodyWord };

struct ChunkKindInfo {
    uint32_t tag;
    const char *debugName;  // "material"
    uint32_t headerBit;     // the header flag that at least one chunk of the kind sets
    bool objectHeader;      // the 12-byte object header follows the chunk header
    KeyFlagPlace keyFlagPlace;
    uint32_t keyFlagMask;  // all of these bits set: a key block follows (counts for sampled keys)
    int sceneOrder;        // rank in a file's chunk order: earlier ranks come first
};

const FileKindInfo *FindFileKind(uint32_t magic);
const FileKindInfo &GetFileKind(FileKind kind);
const ChunkKindInfo *FindChunkKind(uint32_t tag);

// Three letters and the byte 1: the shape of every tag, known or not.
bool IsTagShaped(uint32_t word);
// "MAT" for a tag-shaped word, else the four bytes in hex.
std::string TagText(uint32_t word);

}  // namespace kiro::reader
