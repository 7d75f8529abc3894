// Whole-file checks, one function per rule, run in the order of the chunks so that the first violation
// in the file is the one reported within each rule.
#include "reader/whole_file_checks.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "reader/bon_body.h"
#include "reader/byte_reader.h"
#include "reader/file_bodies.h"
#include "reader/format_error.h"
#include "reader/frame_printer.h"
#include "reader/msh_body.h"

namespace kiro::reader {

namespace {

constexpr uint32_t kNoNode = 0xFFFF;
constexpr uint32_t kNoParentBone = 0xFFFFFFFF;
constexpr uint32_t kRootBoneFlags = 0x3;
constexpr uint64_t kLinkAt = 16;  // of the link word, from the chunk's tag
constexpr uint8_t kNoMaterial = 0xFF;
constexpr uint8_t kNoBone = 0xFF;
constexpr uint32_t kSkinBlock = 0x40000000;  // of a MSH chunk's object flags
constexpr uint64_t kFlagsAt = 8;             // of the object flags, from the chunk's tag

std::string Where(const Chunk &chunk) { return TagText(chunk.tag) + " chunk at " + std::to_string(chunk.offset); }

// Whether the built-in reader of the chunk's kind read its body, so that it is known to be well formed.
bool BuiltInRead(const Chunk &chunk, const BodyReaderRegistry &readers) {
    const BodyReaderEntry *used = readers.Find(chunk.tag);
    const BodyReaderEntry *builtIn = BodyReaderRegistry::BuiltIn().Find(chunk.tag);
    return chunk.bodyChecked && used != nullptr && builtIn != nullptr && used->read == builtIn->read;
}

ByteReader BodyOf(std::span<const uint8_t> bytes, const Chunk &chunk) {
    const size_t begin = static_cast<size_t>(chunk.offset) + 20;
    return ByteReader(bytes.subspan(begin, chunk.size - 20), begin, Where(chunk));
}

// The bone's name, as kept when the frame was read, else read again.
std::string BoneName(std::span<const uint8_t> bytes, const Chunk &chunk, const FileBodies *bodies) {
    if (bodies != nullptr && chunk.bodyIndex < bodies->bones.size()) return bodies->bones[chunk.bodyIndex].name;
    ByteReader body = BodyOf(bytes, chunk);
    return ReadBoneBody(body, chunk.object).name;
}

// .msh and .skn files are one mesh each.
void CheckOneMesh(const Frame &frame) {
    if (frame.kind != FileKind::Mesh && frame.kind != FileKind::SkinnedMesh) return;
    for (const Chunk &chunk : frame.chunks) {
        if (chunk.tag == kTagMesh) return;
    }
    throw FormatError(
        frame.chunks.empty() ? 12 : frame.chunks.back().offset,
        std::string("expected the one MSH chunk of a ") + GetFileKind(frame.kind).debugName + ", found none");
}

// A skinned mesh file holds what its writer always writes: the BON chunks of the skin's skeleton, and
// a mesh that carries its skin block. Without either it is a mesh file under another magic. The
// header words tell both, so the verdict does not depend on the body readers.
void CheckSkinnedMeshParts(const Frame &frame) {
    if (frame.kind != FileKind::SkinnedMesh) return;
    const Chunk *mesh = nullptr;
    bool bones = false;
    for (const Chunk &chunk : frame.chunks) {
        bones = bones || chunk.tag == kTagBone;
        if (chunk.tag == kTagMesh) mesh = &chunk;
    }
    if (mesh == nullptr) return;  // CheckOneMesh refuses the file
    if (!bones) {
        throw FormatError(mesh->offset, "expected the BON chunks of the skin's skeleton before the " + Where(*mesh) +
                                            ", which a skinned mesh file always holds, found none");
    }
    if ((mesh->object.flags & kSkinBlock) == 0) {
        throw FormatError(mesh->offset + kFlagsAt, "the object flags " + Hex32(mesh->object.flags) + " of the " +
                                                       Where(*mesh) + " mark no skin block (" + Hex32(kSkinBlock) +
                                                       "), which the MSH chunk of a skinned mesh file always carries");
    }
}

// No chain of parent links among the carriers runs in a circle. Each node's verdict is found once:
// a walk stops at the first node already judged, and every node it passed takes the verdict it met,
// so a file of n nodes costs n steps however long its chains are. The chunk named is the first in
// node order whose chain never ends, as a walk from every node in turn would find.
void CheckParentCircles(const std::map<uint32_t, const Chunk *> &carriers) {
    enum class Verdict : uint8_t { Unknown, OnTheWalk, Ends, Circles };
    std::vector<Verdict> verdicts(kNoNode + 1, Verdict::Unknown);
    verdicts[kNoNode] = Verdict::Ends;  // 0xFFFF is no parent in every link
    std::vector<uint32_t> walk;
    for (const auto &[node, chunk] : carriers) {
        uint32_t at = node;
        while (verdicts[at] == Verdict::Unknown) {
            verdicts[at] = Verdict::OnTheWalk;
            walk.push_back(at);
            at = carriers.at(at)->object.link & 0xFFFF;
        }
        const Verdict met = verdicts[at] == Verdict::Ends ? Verdict::Ends : Verdict::Circles;
        for (uint32_t passed : walk) verdicts[passed] = met;
        walk.clear();
        if (verdicts[node] == Verdict::Circles) {
            throw FormatError(chunk->offset + kLinkAt,
                              "the parent links from the " + Where(*chunk) + " run in a circle");
        }
    }
}

// In a scene, node links name mesh or dummy chunks of the file; nodes are numbered once; a mesh or
// dummy hierarchy has no cycle.
void CheckNodeLinks(const Frame &frame) {
    if (frame.kind != FileKind::Scene) return;
    std::map<uint32_t, const Chunk *> carriers;  // node index -> its MSH or HLP chunk
    for (const Chunk &chunk : frame.chunks) {
        if (chunk.tag != kTagMesh && chunk.tag != kTagHelper) continue;
        const auto [at, added] = carriers.emplace(chunk.object.nodeIndex, &chunk);
        if (!added) {
            throw FormatError(chunk.offset + 12, "the node index " + std::to_string(chunk.object.nodeIndex) +
                                                     " of the " + Where(chunk) + " is already the " +
                                                     Where(*at->second) + "'s");
        }
    }
    auto checkHalf = [&](const Chunk &chunk, uint32_t node, const char *what) {
        if (node == kNoNode || carriers.count(node) != 0) return;
        throw FormatError(chunk.offset + kLinkAt, "the " + std::string(what) + " link of the " + Where(chunk) +
                                                      " names node " + std::to_string(node) +
                                                      ", which no MSH or HLP chunk of the file is");
    };
    for (const Chunk &chunk : frame.chunks) {
        const uint32_t low = chunk.object.link & 0xFFFF;
        const uint32_t high = chunk.object.link >> 16;
        if (chunk.tag == kTagMesh || chunk.tag == kTagHelper) {
            checkHalf(chunk, low, "parent");
        } else if (chunk.tag == kTagCamera || chunk.tag == kTagLight) {
            checkHalf(chunk, low, "parent");
            checkHalf(chunk, high, "target");
        }
    }
    CheckParentCircles(carriers);
}

struct Skeleton {
    std::string root;          // the root bone's name
    bool named;                // the root's body was read, so its name is known
    std::set<uint32_t> bones;  // bone indices
};

// Each root bone starts a skeleton; every other bone names a bone of its skeleton written before it,
// and no two bones of a skeleton share an index.
std::vector<Skeleton> CheckBoneLinks(std::span<const uint8_t> bytes, const Frame &frame,
                                     const BodyReaderRegistry &readers, const FileBodies *bodies) {
    std::vector<Skeleton> skeletons;
    for (const Chunk &chunk : frame.chunks) {
        if (chunk.tag != kTagBone) continue;
        const bool root = (chunk.object.flags & kRootBoneFlags) == kRootBoneFlags;
        if (root) {
            std::string name;
            const bool named = BuiltInRead(chunk, readers);
            if (named) name = BoneName(bytes, chunk, bodies);
            skeletons.push_back(Skeleton{name, named, {}});
        } else if (skeletons.empty()) {
            throw FormatError(chunk.offset, "the " + Where(chunk) + " comes before any root bone");
        } else if (chunk.object.link == kNoParentBone || skeletons.back().bones.count(chunk.object.link) == 0) {
            throw FormatError(chunk.offset + kLinkAt, "the parent link " + Hex32(chunk.object.link) + " of the " +
                                                          Where(chunk) + " names no bone of its skeleton (root " +
                                                          skeletons.back().root + ") written before it");
        }
        if (!skeletons.back().bones.insert(chunk.object.nodeIndex).second) {
            throw FormatError(chunk.offset + 12, "the bone index " + std::to_string(chunk.object.nodeIndex) +
                                                     " of the " + Where(chunk) + " is already taken in its skeleton");
        }
    }
    return skeletons;
}

// Faces name MAT chunks of the file by their place; a skin names a skeleton of the file and its bones.
void CheckMeshReferences(std::span<const uint8_t> bytes, const Frame &frame, const std::vector<Skeleton> &skeletons,
                         const BodyReaderRegistry &readers, const FileBodies *bodies) {
    size_t materials = 0;
    for (const Chunk &chunk : frame.chunks) materials += chunk.tag == kTagMaterial ? 1 : 0;
    // A skin names its skeleton by the root's name; where two skeletons share it, the last one is meant.
    std::unordered_map<std::string, const Skeleton *> byRoot;
    bool allNamed = true;
    for (const Skeleton &skeleton : skeletons) {
        if (skeleton.named) byRoot[skeleton.root] = &skeleton;
        allNamed = allNamed && skeleton.named;
    }
    for (const Chunk &chunk : frame.chunks) {
        if (chunk.tag != kTagMesh || !BuiltInRead(chunk, readers)) continue;
        std::optional<MeshBody> reread;
        if (bodies == nullptr || chunk.bodyIndex >= bodies->meshes.size()) {
            ByteReader body = BodyOf(bytes, chunk);
            reread = ReadMeshBody(body, chunk.object.flags);
        }
        const MeshBody &mesh = reread ? *reread : bodies->meshes[chunk.bodyIndex];
        for (size_t f = 0; f < mesh.faces.size(); ++f) {
            const auto slot = static_cast<uint8_t>(mesh.faces[f].flags >> 24);
            if (slot != kNoMaterial && slot >= materials) {
                throw FormatError(chunk.offset, "face " + std::to_string(f) + " of the " + Where(chunk) +
                                                    " uses material " + std::to_string(slot) + ", but the file holds " +
                                                    std::to_string(materials) + " MAT chunks");
            }
        }
        if (!mesh.hasSkin) continue;
        const auto found = byRoot.find(mesh.skinRoot);
        const Skeleton *skeleton = found == byRoot.end() ? nullptr : found->second;
        if (skeleton == nullptr && !allNamed) continue;  // the skeleton may be one whose name was not read
        if (skeleton == nullptr) {
            throw FormatError(chunk.offset, "the skin of the " + Where(chunk) + " names the root bone " +
                                                QuotedName(mesh.skinRoot) + ", which no BON chunk of the file is");
        }
        for (size_t v = 0; v < mesh.skin.size(); ++v) {
            for (uint8_t bone : mesh.skin[v].bones) {
                if (bone != kNoBone && skeleton->bones.count(bone) == 0) {
                    throw FormatError(chunk.offset, "vertex " + std::to_string(v) + " of the skin of the " +
                                                        Where(chunk) + " uses bone " + std::to_string(bone) +
                                                        ", which the skeleton " + mesh.skinRoot + " does not hold");
                }
            }
        }
    }
}

}  // namespace

void CheckWholeFile(std::span<const uint8_t> bytes, const Frame &frame, const BodyReaderRegistry &readers,
                    const FileBodies *bodies) {
    CheckOneMesh(frame);
    CheckSkinnedMeshParts(frame);
    CheckNodeLinks(frame);
    const std::vector<Skeleton> skeletons = CheckBoneLinks(bytes, frame, readers, bodies);
    CheckMeshReferences(bytes, frame, skeletons, readers, bodies);
}

}  // namespace kiro::reader
