// The tables of file kinds and chunk kinds, with the names the checker prints.
#include "reader/tags.h"

#include <cstdio>

namespace kiro::reader {

namespace {

// A single-object file is its mesh with the materials and textures it uses (a skinned mesh's bones
// travel without a header bit); only a scene holds cameras, lights and dummies.
constexpr uint32_t kSingleObjectBits = kHdrMesh | kHdrMaterial | kHdrTexture;
constexpr uint32_t kContentBits = kSingleObjectBits | kHdrCamera | kHdrLight | kHdrHelper;

const FileKindInfo kFileKinds[] = {
    {FileKind::Mesh, kTagMesh, "mesh file", ".msh", 12, kHdrBase,
     kHdrBase | kSingleObjectBits | kHdrTextureNames | kHdrDither},
    {FileKind::SkinnedMesh, kTagSkin, "skinned mesh file", ".skn", 12, kHdrBase,
     kHdrBase | kSingleObjectBits | kHdrTextureNames | kHdrDither},
    {FileKind::Scene, kTagScene, "scene file", ".scn", 28, kHdrBase,
     kHdrBase | kContentBits | kHdrSampledKeys | kHdrTextureNames | kHdrDither | kHdrSkeleton},
    {FileKind::Motion, kTagMotion, "bone motion file", ".act", 16, kHdrActBase, kHdrActBase | kHdrSkeleton},
};

// Order ranks: materials, bones, meshes and dummies, cameras and lights, textures.
const ChunkKindInfo kChunkKinds[] = {
    {kTagMaterial, "material", kHdrMaterial, false, KeyFlagPlace::FirstBodyWord, 0x180, 0},
    {kTagBone, "bone", kHdrSkeleton, true, KeyFlagPlace::None, 0, 1},
    {kTagMesh, "mesh", kHdrMesh, true, KeyFlagPlace::ObjectFlags, 0x80000002, 2},
    {kTagHelper, "dummy", kHdrHelper, true, KeyFlagPlace::ObjectFlags, 0x80000000, 2},
    {kTagCamera, "camera", kHdrCamera, true, KeyFlagPlace::ObjectFlags, 0x4, 3},
    {kTagLight, "light", kHdrLight, true, KeyFlagPlace::ObjectFlags, 0x100, 3},
    {kTagTexture, "texture", kHdrTexture, false, KeyFlagPlace::None, 0, 4},
};

}  // namespace

const FileKindInfo *FindFileKind(uint32_t magic) {
    for (const FileKindInfo &info : kFileKinds) {
        if (info.magic == magic) return &info;
    }
    return nullptr;
}

const FileKindInfo &GetFileKind(FileKind kind) {
    for (const FileKindInfo &info : kFileKinds) {
        if (info.kind == kind) return info;
    }
    return kFileKinds[0];
}

const ChunkKindInfo *FindChunkKind(uint32_t tag) {
    for (const ChunkKindInfo &info : kChunkKinds) {
        if (info.tag == tag) return &info;
    }
    return nullptr;
}

bool IsTagShaped(uint32_t word) {
    for (int i = 0; i < 3; ++i) {
        const uint8_t letter = uint8_t(word >> (8 * i));
        if (letter < 'A' || letter > 'Z') return false;
    }
    return (word >> 24) == 1;
}

std::string TagText(uint32_t word) {
    if (IsTagShaped(word)) {
        return std::string{char(word & 0xFF), char((word >> 8) & 0xFF), char((word >> 16) & 0xFF)};
    }
    char text[16];
    std::snprintf(text, sizeof text, "%02X %02X %02X %02X", word & 0xFF, (word >> 8) & 0xFF, (word >> 16) & 0xFF,
                  word >> 24);
    return text;
}

}  // namespace kiro::reader
