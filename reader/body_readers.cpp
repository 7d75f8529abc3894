// The registry of chunk-body readers and the table of built-in ones.
#include "reader/body_readers.h"

#include <span>

#include "reader/bon_body.h"
#include "reader/mat_body.h"
#include "reader/msh_body.h"
#include "reader/placed_object_bodies.h"
#include "reader/tex_body.h"

namespace kiro::reader {

namespace {

// One line per chunk kind whose body the checker reads, each reader in a file of its own.
const BodyReaderEntry kBuiltInReaders[] = {
    {0, "none", nullptr},
    {kTagBone, "bone", ReadBoneChunkBody},
    {0x0154414D, "MAT", ReadMaterialChunk},
    {0x01584554, "TEX", ReadTextureChunk},
    {0x0148534D, "MSH", ReadMeshChunkBody},
    {0x014D4143, "CAM", ReadCameraBody},
    {0x01504C48, "HLP", ReadHelperBody},
    {0x0154474C, "LGT", ReadLightBody},
};

}  // namespace

void BodyReaderRegistry::Add(const BodyReaderEntry &entry) {
    for (BodyReaderEntry &existing : entries_) {
        if (existing.tag == entry.tag) {
            existing = entry;
            return;
        }
    }
    entries_.push_back(entry);
}

const BodyReaderEntry *BodyReaderRegistry::Find(uint32_t tag) const {
    for (const BodyReaderEntry &entry : entries_) {
        if (entry.tag == tag && entry.read != nullptr) return &entry;
    }
    return nullptr;
}

const BodyReaderRegistry &BodyReaderRegistry::BuiltIn() {
    static const BodyReaderRegistry registry = [] {
        BodyReaderRegistry built;
        for (const BodyReaderEntry &entry : kBuiltInReaders) {
            if (entry.read != nullptr) built.Add(entry);
        }
        return built;
    }();
    return registry;
}

}  // namespace kiro::reader
