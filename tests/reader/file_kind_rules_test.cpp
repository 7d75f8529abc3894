// What each file kind may hold: a mesh file is its mesh with materials and textures, neither skin nor
// keys; a skinned mesh file always adds the bones of its skeleton and its mesh's skin, and nothing in
// it carries keys; scenes and bone motions carry keys and skins. The same chunk that a scene may hold is refused in a
// single-object file, at its flags word, with the chunk and the rule named, whatever the body readers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reader/check.h"
#include "reader/file_builder.h"

namespace {

using kiro::reader::CheckBytes;
using kiro::reader::CheckDepth;
using reader_test::BoneChunk;
using reader_test::FileBuilder;
using reader_test::FileHeader;
using reader_test::kHeaderBase;
using reader_test::MaterialChunk;
using reader_test::MeshChunk;

// Content bits, or-ed onto kHeaderBase to make the header's flags word. The first case sets the
// mesh, material and texture bits for its three chunks and 0x400 beside the texture bit, which
// gives 0x010084C1.
constexpr uint32_t kMeshBit = 0x1, kMaterialBit = 0x40, kTextureBit = 0x80, kSampledKeys = 0x100;
// The scene and the bone motion set kSkeletonBit; the skinned mesh files leave it clear although
// they hold BON chunks.
constexpr uint32_t kTextureNames = 0x400, kSkeletonBit = 0x4000;
constexpr bool kKeys = true;

using Case = reader_test::RuleCase;

// Four files that pass come first, one of each kind, then the refused ones. A mesh or skinned mesh
// header takes 12 bytes, so the first chunk starts at 12 and its flags word, after tag and size,
// at 20. A rule about a flag is expected at that word, a rule about a chunk that is absent or out
// of place at a chunk's start.
std::vector<Case> Cases() {
    std::vector<Case> cases;
    {
        FileBuilder f = FileHeader("MSH", kHeaderBase | kMeshBit | kMaterialBit | kTextureBit | kTextureNames, 3);
        MaterialChunk(f, "Wood");
        MeshChunk(f, 4, 0xFFFF, {{0}});
        FileBuilder texture;
        texture.U32(0x18000).U32(1).Name("wood.png");
        f.Chunk("TEX", texture.bytes);
        cases.push_back({"mesh file", f, ""});
    }
    {
        FileBuilder f = FileHeader("SKN", kHeaderBase | kMeshBit | kMaterialBit, 4);
        MaterialChunk(f, "Skin");
        BoneChunk(f, true, 0, 0xFFFFFFFF, "Root");
        BoneChunk(f, false, 1, 0, "Arm");
        // The bones are given per vertex and are indices of the BON chunks above: the first vertex
        // hangs on Root, the second on Arm, and 0xFF leaves the third unbound with weight 0.
        MeshChunk(f, 9, 0xFFFF, {{0}}, "Root", {0, 1, 0xFF});
        cases.push_back({"skinned mesh file", f, ""});
    }
    {
        // The scene holds together what the single-object files below are refused for: material
        // keys, bone keys, a skinned mesh and a rigid mesh with keys.
        FileBuilder f = FileHeader("SCN", kHeaderBase | kMeshBit | kMaterialBit | kSampledKeys | kSkeletonBit, 4);
        MaterialChunk(f, "Pulse", kKeys);
        BoneChunk(f, true, 0, 0xFFFFFFFF, "Root", kKeys);
        MeshChunk(f, 1, 0xFFFF, {{0}}, "Root", {0, 0, 0});
        // {{}} is one face with the default slot kNoMaterial, not an empty list, so this mesh
        // refers to no material. The empty skin arguments are there to reach the keys flag.
        MeshChunk(f, 2, 0xFFFF, {{}}, "", {}, kKeys);
        cases.push_back({"scene with skins and keys", f, ""});
    }
    {
        // A motion's flags start from 0x01000000, without the 0x8000 that kHeaderBase carries.
        FileBuilder f = FileHeader("MOT", 0x01000000 | kSkeletonBit, 2);
        BoneChunk(f, true, 0, 0xFFFFFFFF, "Root", kKeys);
        BoneChunk(f, false, 1, 0, "Arm", kKeys);
        cases.push_back({"bone motion with keys", f, ""});
    }
    {
        FileBuilder f = FileHeader("MSH", kHeaderBase | kMeshBit, 1);
        MeshChunk(f, 4, 0xFFFF, {{}}, "Root", {0, 0, 0});
        cases.push_back({"mesh file whose mesh has a skin", f,
                         "offset 20 (0x14): the object flags 0x40000000 of the MSH chunk at 12 mark a skin block "
                         "(0x40000000), which a MSH chunk of a mesh file never carries",
                         20});
    }
    {
        FileBuilder f = FileHeader("MSH", kHeaderBase | kMeshBit, 1);
        MeshChunk(f, 4, 0xFFFF, {{}}, "", {}, kKeys);
        cases.push_back({"mesh file whose mesh has keys", f,
                         "the object flags 0x80000002 of the MSH chunk at 12 mark a key block (0x80000002)", 20});
    }
    {
        FileBuilder f = FileHeader("MSH", kHeaderBase | kMeshBit | kMaterialBit, 2);
        // A MAT chunk has no object header, but its own flags word also follows tag and size,
        // hence offset 20 again. The keys turn 0x261 into 0x3E1, and the message singles out the
        // added 0x180.
        MaterialChunk(f, "Pulse", kKeys);
        MeshChunk(f, 4, 0xFFFF, {{0}});
        cases.push_back({"mesh file whose material has keys", f,
                         "offset 20 (0x14): the flags 0x000003E1 of the MAT chunk at 12 mark a material key block "
                         "(0x00000180), which a MAT chunk of a mesh file never carries",
                         20});
    }
    {
        FileBuilder f = FileHeader("SKN", kHeaderBase | kMeshBit | kMaterialBit, 3);
        MaterialChunk(f, "Pulse", kKeys);
        BoneChunk(f, true, 0, 0xFFFFFFFF, "Root");
        MeshChunk(f, 9, 0xFFFF, {{0}}, "Root", {0, 0, 0});
        cases.push_back({"skinned mesh file whose material has keys", f,
                         "mark a material key block (0x00000180), which a MAT chunk of a skinned mesh file never "
                         "carries",
                         20});
    }
    {
        FileBuilder f = FileHeader("SKN", kHeaderBase | kMeshBit, 3);
        BoneChunk(f, true, 0, 0xFFFFFFFF, "Root");
        // Taken before the chunk is appended, so it is the chunk's start: 12 + 53 bytes of Root =
        // 65, which puts the refused flags word at 73.
        const uint64_t arm = f.Size();
        BoneChunk(f, false, 1, 0, "Arm", kKeys);
        MeshChunk(f, 9, 0xFFFF, {{}}, "Root", {0, 1, 1});
        cases.push_back({"skinned mesh file whose bone has keys", f,
                         "the object flags 0x80000000 of the BON chunk at " + std::to_string(arm) +
                             " mark a key block (0x80000000), which a BON chunk of a skinned mesh file never carries",
                         arm + 8});
    }
    {
        FileBuilder f = FileHeader("SKN", kHeaderBase | kMeshBit, 2);
        BoneChunk(f, true, 0, 0xFFFFFFFF, "Root");
        const uint64_t mesh = f.Size();
        // This mesh breaks two rules, as it has keys and no skin; the expected message fixes that
        // the key block is the one reported.
        MeshChunk(f, 9, 0xFFFF, {{}}, "", {}, kKeys);
        cases.push_back({"skinned mesh file whose mesh has keys", f,
                         "the object flags 0x80000002 of the MSH chunk at " + std::to_string(mesh) +
                             " mark a key block (0x80000002), which a MSH chunk of a skinned mesh file never carries",
                         mesh + 8});
    }
    // A skinned mesh file always holds its skeleton's bones and a mesh with its skin block.
    {
        FileBuilder f = FileHeader("SKN", kHeaderBase | kMeshBit | kMaterialBit | kTextureBit | kTextureNames, 3);
        MaterialChunk(f, "Wood");
        const uint64_t mesh = f.Size();
        // The mesh has no skin either, but the missing skeleton is reported first, at the chunk's
        // start (12 + 29 bytes of material = 41) and not at its flags word.
        MeshChunk(f, 4, 0xFFFF, {{0}});
        FileBuilder texture;
        texture.U32(0x18000).U32(1).Name("wood.png");
        f.Chunk("TEX", texture.bytes);
        cases.push_back({"mesh file's chunks under the skinned mesh magic", f,
                         "expected the BON chunks of the skin's skeleton before the MSH chunk at " +
                             std::to_string(mesh) + ", which a skinned mesh file always holds, found none",
                         mesh});
    }
    {
        FileBuilder f = FileHeader("SKN", kHeaderBase | kMeshBit, 1);
        MeshChunk(f, 9, 0xFFFF, {{}}, "Root", {0, 0, 0});
        cases.push_back({"skinned mesh file with a skin but no bones", f,
                         "expected the BON chunks of the skin's skeleton before the MSH chunk at 12", 12});
    }
    {
        FileBuilder f = FileHeader("SKN", kHeaderBase | kMeshBit, 2);
        BoneChunk(f, true, 0, 0xFFFFFFFF, "Root");
        const uint64_t mesh = f.Size();
        // With a bone in place the skeleton rule is met, so the missing skin bit is what remains,
        // reported at the flags word that should have carried it.
        MeshChunk(f, 9, 0xFFFF, {{}});
        cases.push_back({"skinned mesh file whose mesh has no skin", f,
                         "the object flags 0x00000000 of the MSH chunk at " + std::to_string(mesh) +
                             " mark no skin block (0x40000000), which the MSH chunk of a skinned mesh file always "
                             "carries",
                         mesh + 8});
    }
    // Placed objects are a scene's alone; the refusal comes at the tag, before the body.
    const struct {
        const char *name;
        const char *magic;
        const char *tag;
        const char *rule;
    } strangers[] = {
        {"camera in a mesh file", "MSH", "CAM", "a CAM chunk, which a mesh file never holds"},
        {"light in a mesh file", "MSH", "LGT", "a LGT chunk, which a mesh file never holds"},
        {"dummy in a skinned mesh file", "SKN", "HLP", "a HLP chunk, which a skinned mesh file never holds"},
        {"camera in a skinned mesh file", "SKN", "CAM", "a CAM chunk, which a skinned mesh file never holds"},
    };
    for (const auto &s : strangers) {
        FileBuilder f = FileHeader(s.magic, kHeaderBase | kMeshBit, 2);
        // In the two skinned mesh cases this mesh has neither bones before it nor a skin, yet the
        // expected refusal is the later chunk's, at 12 + 106 = 118. The rule on chunk kinds
        // therefore has to speak before the one on missing skeletons.
        MeshChunk(f, 4, 0xFFFF, {{}});
        const uint64_t at = f.Size();
        // The eight extra bytes are filler and form no real camera, light or dummy body.
        f.Object(s.tag, 0, 5, 0xFFFF, 8);
        cases.push_back({s.name, f, s.rule, at});
    }
    return cases;
}

TEST(ReaderFileKinds, SingleObjectFilesHoldOnlyWhatTheirWritersWrite) {
    // An empty registry, so bodies are skipped whole. A rule that relied on what a body reader had
    // found would give another verdict here than with the built-in readers.
    const kiro::reader::BodyReaderRegistry none;
    for (const Case &c : Cases()) {
        SCOPED_TRACE(c.name);
        // The rules read headers only: the same verdict with every body read, and with none.
        for (const kiro::reader::BodyReaderRegistry *readers : {&kiro::reader::BodyReaderRegistry::BuiltIn(), &none}) {
            const kiro::reader::CheckResult result = CheckBytes(c.file.bytes, *readers, CheckDepth::WholeFile);
            if (c.message.empty()) {
                EXPECT_TRUE(result.ok) << result.message;
                continue;
            }
            EXPECT_FALSE(result.ok);
            // The message is matched in part, so a case may leave out the offset prefix; the
            // offset itself is compared exactly below.
            EXPECT_NE(result.message.find(c.message), std::string::npos) << result.message;
            EXPECT_EQ(result.errorOffset, c.offset) << result.message;
        }
    }
}

}  // namespace
