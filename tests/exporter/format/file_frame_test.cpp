// The chunk and file procedures: golden bytes typed from the file layout, every file read back by
// kirocheck, and what a file looks like when the system refuses part of it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "format/file_conventions.h"
#include "format/file_frame.h"
#include "format/file_routines.h"
#include "reader/check.h"
#include "scratch_folder.h"

namespace {

using FilesTest = ScratchFolderTest;
using Bytes = std::vector<uint8_t>;
// These files carry placeholder bodies: only the frame is checked.
const kiro::reader::BodyReaderRegistry kFrameOnly;

// Little-endian words for the golden files.
void Word(Bytes &b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
void Float(Bytes &b, float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    Word(b, v);
}

// A .msh of one material and one mesh whose object flags change after the body, as the mesh writer's
// key and skin bits do.
bool WriteSmallMesh(const std::string &path) {
    OutputFile out;
    FileHeaderState header;
    if (!BeginExportFile(out, path.c_str(), Tag::MSH, HDR_BASE | HDR_DITHER, header)) return false;

    const ChunkStart material = BeginChunk(out, Tag::MAT);
    WriteU32(out, 0x261);
    WriteName(out, "Wood");
    EndChunk(out, material);
    CountChunk(header, HDR_MATERIAL);

    ObjectHeader object{0x4, 3, 0xFFFF};
    const ChunkStart mesh = BeginChunk(out, Tag::MSH, &object);
    WriteAxes(out, 1.0f, 2.0f, 3.0f);
    WriteQuaternionAxes(out, 0.1f, 0.2f, 0.3f, 0.9f);
    object.flags |= 0x8;
    EndChunk(out, mesh, &object);
    CountChunk(header, HDR_MESH);
    return FinishExportFile(out, header);
}

Bytes SmallMeshBytes() {
    Bytes b = {'M', 'S', 'H', 1};
    Word(b, 0x01008000 | 0x800 | 0x40 | 0x1);
    Word(b, 2);
    // MAT at 12: header, flags, name "Wood".
    b.insert(b.end(), {'M', 'A', 'T', 1});
    Word(b, 8 + 4 + 1 + 4);
    Word(b, 0x261);
    b.insert(b.end(), {4, 'W', 'o', 'o', 'd'});
    // MSH at 29: header, object header with its final flags, position (x, z, y), rotation (x, z, y, w).
    b.insert(b.end(), {'M', 'S', 'H', 1});
    Word(b, 8 + 12 + 12 + 16);
    Word(b, 0xC);
    b.insert(b.end(), {3, 0, 0, 0});
    Word(b, 0xFFFF);
    for (float f : {1.0f, 3.0f, 2.0f, 0.1f, 0.3f, 0.2f, 0.9f}) Float(b, f);
    return b;
}

TEST_F(FilesTest, MeshFileMatchesItsGoldenBytesAndReadsBack) {
    ASSERT_TRUE(WriteSmallMesh(Win32Path("box 'one' #1.msh")));
    const Bytes written = ReadBack("box 'one' #1.msh");
    EXPECT_EQ(written, SmallMeshBytes());

    const kiro::reader::CheckResult check = kiro::reader::CheckBytes(written, kFrameOnly);
    ASSERT_TRUE(check.ok) << check.message;
    ASSERT_EQ(check.frame->chunks.size(), 2u);
    EXPECT_EQ(check.frame->chunks[0].size, 17u);
    EXPECT_EQ(check.frame->chunks[1].offset, 29u);
    EXPECT_EQ(check.frame->chunks[1].object.flags, 0xCu);
    EXPECT_EQ(kiro::testing::OpenFileCount(), 0u);
}

TEST_F(FilesTest, HeaderOnlyFilesOfEachKind) {
    struct Case {
        const char *name;
        Tag magic;
        uint32_t base;
        std::vector<uint32_t> kindWords;
        Bytes expected;
    };
    Bytes act = {'M', 'O', 'T', 1, 0, 0, 0, 1, 0, 0, 0, 0, 30, 0, 0, 0};
    Bytes scn = {'S', 'C', 'N', 1, 0, 0x80, 0, 1, 0, 0, 0, 0};
    Word(scn, 0);
    Word(scn, 0x00336699);
    Word(scn, 0);
    Word(scn, 16000);
    const Case cases[] = {
        {"empty.act", Tag::MOT, HDR_ACT_BASE, {30}, act},
        {"empty.scn", Tag::SCN, HDR_BASE, {0, 0x00336699, 0, 16000}, scn},
    };
    for (const Case &c : cases) {
        OutputFile out;
        FileHeaderState header;
        ASSERT_TRUE(BeginExportFile(out, Win32Path(c.name).c_str(), c.magic, c.base, header));
        for (uint32_t word : c.kindWords) WriteU32(out, word);
        ASSERT_TRUE(FinishExportFile(out, header));
        const Bytes written = ReadBack(c.name);
        EXPECT_EQ(written, c.expected) << c.name;
        const kiro::reader::CheckResult check = kiro::reader::CheckBytes(written, kFrameOnly);
        EXPECT_TRUE(check.ok) << c.name << ": " << check.message;
    }
}

// Until the file is finished its flags and count are still zero: they are written last.
TEST_F(FilesTest, FlagsAndCountAreWrittenLast) {
    OutputFile out;
    FileHeaderState header;
    ASSERT_TRUE(BeginExportFile(out, Win32Path("late.act").c_str(), Tag::MOT, HDR_ACT_BASE, header));
    WriteU32(out, 30);
    ObjectHeader bone{0x3, 0, 0xFFFFFFFF};
    const ChunkStart chunk = BeginChunk(out, Tag::BON, &bone);
    WriteF32(out, 1.0f);

    Bytes partial = ReadBack("late.act");
    ASSERT_EQ(partial.size(), 40u);
    EXPECT_EQ(Bytes(partial.begin() + 4, partial.begin() + 12), Bytes(8, 0));
    EXPECT_EQ(Bytes(partial.begin() + 20, partial.begin() + 24), Bytes(4, 0)) << "size before the patch";

    EndChunk(out, chunk, &bone);
    CountChunk(header, HDR_SKELETON);
    ASSERT_TRUE(FinishExportFile(out, header));
    const Bytes written = ReadBack("late.act");
    const kiro::reader::CheckResult check = kiro::reader::CheckBytes(written, kFrameOnly);
    ASSERT_TRUE(check.ok) << check.message;
    EXPECT_EQ(check.frame->flags, HDR_ACT_BASE | HDR_SKELETON);
    EXPECT_EQ(check.frame->chunks.at(0).size, 24u);
}

// Every chunk size reaches the next tag, whatever the bodies.
TEST_F(FilesTest, ChunkSizesReachTheNextTag) {
    OutputFile out;
    FileHeaderState header;
    ASSERT_TRUE(BeginExportFile(out, Win32Path("many.scn").c_str(), Tag::SCN, HDR_BASE, header));
    for (uint32_t word : {0u, 0u, 0u, 0u}) WriteU32(out, word);
    const struct {
        Tag tag;
        uint32_t bit;
        bool object;
        size_t body;
    } chunks[] = {{Tag::MAT, HDR_MATERIAL, false, 4},   {Tag::MAT, HDR_MATERIAL, false, 300},
                  {Tag::BON, HDR_SKELETON, true, 0},    {Tag::MSH, HDR_MESH, true, 1},
                  {Tag::HLP, HDR_HELPER, true, 77},     {Tag::LGT, HDR_LIGHT, true, 5},
                  {Tag::TEX, HDR_TEXTURE, false, 70000}};
    for (const auto &c : chunks) {
        ObjectHeader object{0, 1, 0xFFFF};
        const ChunkStart start = BeginChunk(out, c.tag, c.object ? &object : nullptr);
        const std::vector<uint8_t> body(c.body, 0x5A);
        if (!body.empty()) WriteBytes(out, body.data(), body.size());
        EndChunk(out, start, c.object ? &object : nullptr);
        CountChunk(header, c.bit);
    }
    ASSERT_TRUE(FinishExportFile(out, header));
    const kiro::reader::CheckResult check = kiro::reader::CheckFile(PosixPath("many.scn"), kFrameOnly);
    ASSERT_TRUE(check.ok) << check.message;
    ASSERT_EQ(check.frame->chunks.size(), 7u);
    for (size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(check.frame->chunks[i].size, 8 + (chunks[i].object ? 12 : 0) + chunks[i].body) << i;
    }
}

// A disk that fills up part way: the writer sees the failure, and the file it leaves is one kirocheck
// rejects at the place where it stops making sense. The small mesh takes 105 bytes of writes: the
// magic (4), the material (17) and its patch (8), the mesh (48) and its patch (20), flags and count
// (8).
TEST_F(FilesTest, ShortWriteIsSeenAndTheFileIsRejected) {
    struct Case {
        uint64_t limit;
        uint64_t offset;  // where kirocheck stops
        const char *why;
    };
    const Case cases[] = {
        {3, 0, "the magic is cut"},
        {16, 16, "the material's size was never patched"},
        {40, 33, "the mesh header is cut"},
        {76, 33, "the mesh body is cut before its size was patched"},
        {100, 8, "the flags are cut and the count is missing"},
    };
    for (const Case &c : cases) {
        kiro::testing::SetDiskSpaceLimit(c.limit);
        const std::string name = "full " + std::to_string(c.limit) + ".msh";
        EXPECT_FALSE(WriteSmallMesh(Win32Path(name))) << c.why;
        kiro::testing::SetDiskSpaceLimit(std::nullopt);
        EXPECT_EQ(kiro::testing::OpenFileCount(), 0u) << "the handle is closed on failure too";
        const kiro::reader::CheckResult check = kiro::reader::CheckFile(PosixPath(name), kFrameOnly);
        EXPECT_FALSE(check.ok) << c.why << ":\n" << check.tree;
        EXPECT_EQ(check.errorOffset, c.offset) << c.why << ": " << check.message;
    }
    // With room for every byte the same writer succeeds.
    kiro::testing::SetDiskSpaceLimit(105);
    EXPECT_TRUE(WriteSmallMesh(Win32Path("exact.msh")));
    kiro::testing::SetDiskSpaceLimit(std::nullopt);
    EXPECT_EQ(ReadBack("exact.msh"), SmallMeshBytes());
}

TEST_F(FilesTest, UncreatableFileFailsWithoutWritingAnywhere) {
    for (const std::string &path :
         {std::string("Q:\\unmapped\\a.msh"), Win32Path("no such folder\\a.msh"), Win32Path("bad|name.msh")}) {
        EXPECT_FALSE(WriteSmallMesh(path)) << path;
        EXPECT_EQ(kiro::testing::OpenFileCount(), 0u);
    }
    EXPECT_FALSE(std::filesystem::exists(PosixPath("bad|name.msh")));
}

}  // namespace
