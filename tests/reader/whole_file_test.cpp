// Whole-file rules on hand-built files: a mesh file's one mesh, node links, bone links, face
// materials and skins must name chunks the file holds. Every file here passes the frame checks; the
// whole-file rules alone refuse the damaged ones, at the offset of the link or chunk at fault.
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
using reader_test::kHeaderBase;
using reader_test::MeshChunk;

// Collects small files in a table, each with the message and offset expected from the whole-file
// rules, or an empty message if the file must pass. The loop at the end of the first test checks
// each file twice, first to Frame depth, where it must pass, then to WholeFile depth, where the
// verdict is compared. Expected offsets follow from the layout: the first chunk is at 28 in SCN
// files, 16 in MOT and 12 in MSH and SKN. Within an object chunk the node or bone index is at +12
// and the link at +16.
constexpr uint32_t kNoMaterial = reader_test::kNoMaterial;

// The built-in readers of the bodies these rules look into; other bodies are placeholders, skipped.
const kiro::reader::BodyReaderRegistry &MeshAndBoneReaders() {
    // Built on the first call and shared afterwards. Find's result is dereferenced, so both tags
    // must be among the built-in readers.
    static const kiro::reader::BodyReaderRegistry readers = [] {
        kiro::reader::BodyReaderRegistry r;
        for (uint32_t tag : {kiro::reader::kTagMesh, kiro::reader::kTagBone})
            r.Add(*kiro::reader::BodyReaderRegistry::BuiltIn().Find(tag));
        return r;
    }();
    return readers;
}

FileBuilder Scene(uint32_t flags, uint32_t count) { return reader_test::FileHeader("SCN", kHeaderBase | flags, count); }

using Case = reader_test::RuleCase;

TEST(ReaderWholeFile, RulesOnLinksMeshesBonesAndSkins) {
    std::vector<Case> cases;
    {
        // MAT, then a mesh, a dummy under it, a camera under the dummy looking at the mesh.
        FileBuilder f = Scene(0x40 | 0x1 | 0x20 | 0x4, 4);
        // Four zero bytes are enough for a material, since the registry used here has no MAT
        // reader to look at them.
        f.Chunk("MAT", {0, 0, 0, 0});
        MeshChunk(f, 1, 0xFFFF, {{0}, {kNoMaterial}});
        f.Object("HLP", 0, 2, 1, 8);
        // A camera link holds two nodes: the low 16 bits name the parent, here dummy 2, and the
        // high 16 bits the target, here mesh 1.
        f.Object("CAM", 0, 3, (1u << 16) | 2u, 8);
        cases.push_back({"good scene", f, ""});
    }
    {
        FileBuilder f = Scene(0x1, 1);
        // The only node is 1, so parent 5 does not exist. The chunk starts at 28, which puts its
        // link at 28 + 16 = 44.
        MeshChunk(f, 1, 5, {{}});
        cases.push_back({"parent absent", f, "the parent link of the MSH chunk at 28 names node 5", 44});
    }
    {
        FileBuilder f = Scene(0x1 | 0x4, 2);
        MeshChunk(f, 1, 0xFFFF, {{}});
        const uint64_t cam = f.Size();
        // The parent in the low half, node 1, exists; only target 7 is missing, so the target rule
        // alone can refuse the file.
        f.Object("CAM", 0, 3, (7u << 16) | 1u, 8);
        cases.push_back({"camera target absent", f,
                         "the target link of the CAM chunk at " + std::to_string(cam) + " names node 7", cam + 16});
    }
    {
        FileBuilder f = Scene(0x1 | 0x20, 2);
        MeshChunk(f, 4, 0xFFFF, {{}});
        const uint64_t hlp = f.Size();
        // Reuses the mesh's node index 4. The second chunk to claim the index is the one blamed,
        // at its index field.
        f.Object("HLP", 0, 4, 0xFFFF, 8);
        cases.push_back(
            {"node numbered twice", f,
             "the node index 4 of the HLP chunk at " + std::to_string(hlp) + " is already the MSH chunk at 28's",
             hlp + 12});
    }
    {
        FileBuilder f = Scene(0x1 | 0x20, 2);
        MeshChunk(f, 1, 2, {{}});
        // Mesh 1 has parent 2 and dummy 2 has parent 1. Both are in the circle, and the mesh is
        // named because node 1 comes first in node order.
        f.Object("HLP", 0, 2, 1, 8);
        cases.push_back({"parents in a circle", f, "the parent links from the MSH chunk at 28 run in a circle", 44});
    }
    {
        FileBuilder f = Scene(0x40 | 0x1, 2);
        f.Chunk("MAT", {0, 0, 0, 0});
        // Material indices count MAT chunks from 0, so with one MAT face 0 is fine and face 1 is
        // not. The mesh starts at 28 + 12 = 40, after a MAT chunk of 8 header and 4 body bytes,
        // and the error points at the chunk, not the face.
        MeshChunk(f, 1, 0xFFFF, {{0}, {1}});
        cases.push_back({"face material never written", f,
                         "face 1 of the MSH chunk at 40 uses material 1, but the "
                         "file holds 1 MAT chunks",
                         40});
    }
    {
        FileBuilder f;
        f.Tag("MSH").U32(kHeaderBase | 0x40).U32(1);
        f.Chunk("MAT", {0, 0, 0, 0});
        // No chunk is at fault here, so the offset is 12, the end of the file header.
        cases.push_back({"mesh file without its mesh", f, "expected the one MSH chunk of a", 12});
    }
    {
        // Two skeletons; the second's child names its own root.
        FileBuilder f;
        f.Tag("MOT").U32(0x01004000).U32(4).U32(30);
        BoneChunk(f, true, 0, 0xFFFFFFFF, "A");
        BoneChunk(f, false, 1, 0, "A1");
        // A root bone opens a new skeleton, so indices 0 and 1 can be used again, and B1's parent
        // 0 means B, not A.
        BoneChunk(f, true, 0, 0xFFFFFFFF, "B");
        BoneChunk(f, false, 1, 0, "B1");
        cases.push_back({"good motion", f, ""});
    }
    {
        FileBuilder f;
        f.Tag("MOT").U32(0x01004000).U32(3).U32(30);
        BoneChunk(f, true, 0, 0xFFFFFFFF, "A");
        BoneChunk(f, false, 1, 0, "A1");
        BoneChunk(f, true, 0, 0xFFFFFFFF, "B");
        const uint64_t child = f.Size();
        BoneChunk(f, false, 2, 1, "B2");  // bone 1 is the first skeleton's
        // Byte 8 is the low byte of the header's chunk count, written as 3 above. Four bones
        // follow, so it is raised to 4; otherwise the count would not match the chunks and the
        // case would not be about links alone.
        f.bytes[8] = 4;
        cases.push_back({"parent bone of another skeleton", f,
                         "the parent link 0x00000001 of the BON chunk at " + std::to_string(child) +
                             " names no bone of its skeleton (root B)",
                         child + 16});
    }
    {
        FileBuilder f;
        f.Tag("MOT").U32(0x01004000).U32(1).U32(30);
        // The parent index 0 looks ordinary, but no root has come yet, so there is no skeleton to
        // look it up in.
        BoneChunk(f, false, 1, 0, "Orphan");
        cases.push_back({"bone before any root", f, "the BON chunk at 16 comes before any root bone", 16});
    }
    {
        FileBuilder f;
        f.Tag("MOT").U32(0x01004000).U32(3).U32(30);
        BoneChunk(f, true, 0, 0xFFFFFFFF, "A");
        BoneChunk(f, false, 1, 0, "A1");
        const uint64_t twin = f.Size();
        // Same index as A1 under the same root, which unlike a repeat across skeletons is refused.
        // The offset is that of the second bone's index field.
        BoneChunk(f, false, 1, 0, "A1bis");
        cases.push_back(
            {"bone index twice", f,
             "the bone index 1 of the BON chunk at " + std::to_string(twin) + " is already taken in its skeleton",
             twin + 12});
    }
    {
        FileBuilder f;
        f.Tag("SKN").U32(kHeaderBase | 0x1).U32(3);
        BoneChunk(f, true, 0, 0xFFFFFFFF, "Root");
        BoneChunk(f, false, 1, 0, "Arm");
        // The skin's three vertices use bones 0, 1 and 0xFF. The skeleton has no bone 255 and the
        // file still passes, so 0xFF does not count as a bone index.
        MeshChunk(f, 9, 0xFFFF, {{}}, "Root", {0, 1, 0xFF});
        cases.push_back({"good skinned mesh", f, ""});
    }
    {
        FileBuilder f;
        f.Tag("SKN").U32(kHeaderBase | 0x1).U32(2);
        BoneChunk(f, true, 0, 0xFFFFFFFF, "Root");
        const uint64_t mesh = f.Size();
        // The bone indices would be valid under Root, so only the unknown root name can cause the
        // refusal.
        MeshChunk(f, 9, 0xFFFF, {{}}, "Other", {0, 0, 0});
        cases.push_back(
            {"skin on a skeleton not in the file", f, "names the root bone \"Other\", which no BON chunk", mesh});
    }
    {
        FileBuilder f;
        f.Tag("SKN").U32(kHeaderBase | 0x1).U32(2);
        BoneChunk(f, true, 0, 0xFFFFFFFF, "Root");
        const uint64_t mesh = f.Size();
        // The root name matches, but its skeleton holds bone 0 alone, so the second vertex, number
        // 1, is the first to fail.
        MeshChunk(f, 9, 0xFFFF, {{}}, "Root", {0, 3, 0});
        cases.push_back({"skin bone not in the skeleton", f,
                         "vertex 1 of the skin of the MSH chunk at " + std::to_string(mesh) + " uses bone 3", mesh});
    }

    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Every file is a sound frame; only the whole-file rules tell the damaged ones.
        const kiro::reader::CheckResult frame = CheckBytes(c.file.bytes, MeshAndBoneReaders(), CheckDepth::Frame);
        // Stops the test if the frame is already broken, as a refusal further down would then
        // prove nothing about the whole-file rules.
        ASSERT_TRUE(frame.ok) << frame.message;
        const kiro::reader::CheckResult whole = CheckBytes(c.file.bytes, MeshAndBoneReaders(), CheckDepth::WholeFile);
        if (c.message.empty()) {
            EXPECT_TRUE(whole.ok) << whole.message;
            continue;
        }
        EXPECT_FALSE(whole.ok);
        // The message need only contain the expected text, while the offset must match exactly.
        EXPECT_NE(whole.message.find(c.message), std::string::npos) << whole.message;
        EXPECT_EQ(whole.errorOffset, c.offset) << whole.message;
    }
}

// A mesh whose bodies no built-in reader read is taken by its headers alone: its faces and skin are
// not looked into.
TEST(ReaderWholeFile, BodiesReadByOtherReadersAreNotLookedInto) {
    FileBuilder f;
    f.Tag("SKN").U32(kHeaderBase | 0x1).U32(2);
    // The bodies of 5 and 7 filler bytes are never interpreted: with an empty registry only the
    // headers count, and their links are in order.
    f.Object("BON", 0x3, 0, 0xFFFFFFFF, 5);
    f.Object("MSH", 0x40000000, 4, 0xFFFF, 7);
    const kiro::reader::BodyReaderRegistry none;
    const kiro::reader::CheckResult result = CheckBytes(f.bytes, none, CheckDepth::WholeFile);
    EXPECT_TRUE(result.ok) << result.message;
}

}  // namespace
