// The frame checks on hand-built files: well-formed files of each kind pass with the chunk tree the
// layout predicts; each kind of damage fails at the offset where the layout is broken.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "reader/check.h"
#include "reader/file_builder.h"

namespace {

using kiro::reader::CheckResult;

// The bodies here are placeholders: only the frame is checked, every body is skipped.
const kiro::reader::BodyReaderRegistry kFrameOnly;
using reader_test::FileBuilder;
using reader_test::kHeaderBase;
using reader_test::PutU32;

// .msh: MAT (flags word and 4 more bytes), MSH, TEX (8 bytes of body).
FileBuilder MeshFile() {
    // The file header takes 12 bytes, a plain chunk header 8 and an object chunk header 20. That
    // puts MAT at 12 to 28, MSH at 28 to 54 and TEX at 54 to 70. The damage cases patch fields by
    // these absolute offsets, so a change of any size here moves their targets.
    FileBuilder f;
    // The bits 0x1, 0x40 and 0x80 announce the MSH, MAT and TEX chunks, and the checker compares
    // them with the chunks it finds, as it does the count 3.
    f.Tag("MSH").U32(kHeaderBase | 0x1 | 0x40 | 0x80).U32(3);
    f.Chunk("MAT", {0x61, 0x02, 0, 0, 1, 2, 3, 0});
    // The last argument is the number of body bytes, so the size is 20 + 6 = 26. Within this chunk
    // the size lies at 32, the flags at 36, the node at 40, the padding at 42 and the link at 44.
    f.Object("MSH", 0x4, 7, 0xFFFF, 6);
    f.Chunk("TEX", {0, 0, 1, 0, 1, 0, 0, 0});
    return f;
}

// .scn with a synchro block of two keys, a HLP with a key block and a CAM.
FileBuilder SceneFile() {
    // The header words end at 28 and the synchro block fills 28 to 46. HLP then runs from 46 to 78
    // and CAM from 78 to 102.
    FileBuilder f;
    f.Tag("SCN").U32(kHeaderBase | 0x20 | 0x4 | 0x100).U32(2);
    f.U32(0x80000000).U32(0x00336699).U32(0).U32(16000);
    // A key is a time, a flag byte and, only when that byte is 1, a float. The block therefore
    // takes 4 + 9 + 5 = 18 bytes, with the first key's flag at 36 and the second key's time at 41.
    f.U32(2).U32(0).U8(1).F32(1.0f).U32(2400).U8(0);
    // The flag 0x80000000 says this chunk carries a key block. It must go together with the header
    // bit 0x100, and no other chunk here has it.
    f.Object("HLP", 0x80000001, 2, 0x0000FFFF, 12);
    f.Object("CAM", 0x1, 3, 0x0002FFFF, 4);
    return f;
}

// Compares pieces of the printed tree rather than its whole text, so wording outside the listed
// pieces can change without breaking the test.
TEST(ReaderFrame, WellFormedFilesPass) {
    struct Case {
        const char *name;
        FileBuilder file;
        std::vector<std::string> lines;  // each must appear in the tree
    };
    FileBuilder emptyScene;
    // With a synchro word of 0 no block follows, and with no chunks the file ends at 28. The start
    // 0xFFFFFFF0 must come out as the signed time -16.
    emptyScene.Tag("SCN").U32(kHeaderBase | 0x400).U32(0).U32(0).U32(0).U32(0xFFFFFFF0).U32(100);
    FileBuilder emptyMotion;
    // A motion file starts from 0x01000000, without the 0x8000 of the other kinds, and has a
    // fourth header word that must be 30. Its chunks therefore start at 16.
    emptyMotion.Tag("MOT").U32(0x01000000).U32(0).U32(30);
    FileBuilder motion;
    motion.Tag("MOT").U32(0x01004000).U32(2).U32(30);
    // The first BON takes 20 + 3 = 23 bytes and the second only its 20 header bytes, so they lie
    // at 16 and 39.
    motion.Object("BON", 0x3, 0, 0xFFFFFFFF, 3).Object("BON", 0, 1, 0, 0);
    FileBuilder skinned;
    skinned.Tag("SKN").U32(kHeaderBase | 0x1 | 0x800).U32(2);
    // The BON chunk passes here although the header leaves 0x4000 clear, unlike in the motion file
    // above.
    skinned.Object("BON", 0x3, 0, 0xFFFFFFFF).Object("MSH", 0x40000000, 4, 0xFFFF, 1);
    // A line break at the end of an expected piece pins the end of the flag list: "ACT_BASE"
    // followed by SKELETON would not match it.
    const Case cases[] = {
        {"mesh",
         MeshFile(),
         {"mesh file (MSH), 70 bytes", "flags 0x010080C1 BASE MESH MATERIAL TEXTURE", "chunk count 3",
          "@12 MAT size 16 (body not checked)",
          "@28 MSH size 26, flags 0x00000004, node 7, link 0x0000FFFF (body not checked)", "@54 TEX size 16"}},
        {"scene",
         SceneFile(),
         {"scene file (SCN)", "synchro word 0x80000000, background 0x00336699, animation 0 to 16000",
          "synchro block, 2 keys", "time 0, value 1", "time 2400, no value",
          "@46 HLP size 32, flags 0x80000001, node 2, link 0x0000FFFF, key block",
          "@78 CAM size 24, flags 0x00000001, node 3, link 0x0002FFFF (body"}},
        {"empty scene", emptyScene, {"scene file (SCN), 28 bytes", "BASE TEXTURE_NAMES", "animation -16 to 100 ticks"}},
        {"empty motion", emptyMotion, {"bone motion file (MOT), 16 bytes", "ACT_BASE\n", "motion word 30"}},
        {"motion", motion, {"ACT_BASE SKELETON", "@16 BON size 23", "@39 BON size 20, flags 0x00000000, node 1"}},
        {"skinned mesh", skinned, {"skinned mesh file (SKN)", "BASE MESH DITHER\n", "@32 MSH size 21"}},
    };
    for (const Case &c : cases) {
        const CheckResult result = CheckBytes(c.file.bytes, kFrameOnly);
        // Stops the test at the first file refused, before the frame is dereferenced below.
        ASSERT_TRUE(result.ok) << c.name << ": " << result.message;
        EXPECT_EQ(result.frame->chunks.size(), result.frame->chunkCount) << c.name;
        for (const std::string &line : c.lines) {
            EXPECT_NE(result.tree.find(line), std::string::npos) << c.name << ": no '" << line << "' in\n"
                                                                 << result.tree;
        }
    }
}

// Each case damages a well-formed file and names the offset and a piece of the message.
TEST(ReaderFrame, DamageFailsAtItsOffset) {
    struct Case {
        const char *name;
        // Builds the bytes afresh for each case, so one case's damage cannot leak into the next.
        std::function<std::vector<uint8_t>()> make;
        uint64_t offset;
        const char *message;
    };
    const Case cases[] = {
        {"empty file", [] { return std::vector<uint8_t>{}; }, 0, "magic tag (4 bytes)"},
        {"foreign magic", [] { return FileBuilder().Tag("ABC").U32(0).U32(0).bytes; }, 0,
         "expected the magic tag MSH, SKN, SCN or MOT"},
        {"magic without its 1",
         [] {
             auto b = MeshFile().bytes;
             // The fourth byte of a tag is 1, and it is checked as part of the magic.
             b[3] = 0;
             return b;
         },
         0, "found 4D 53 48 00"},
        {"header cut at 10 bytes",
         [] {
             auto b = MeshFile().bytes;
             // The count occupies 8 to 12, so the cut leaves 2 of its 4 bytes. The error names the
             // start of the field, not the end of the file.
             b.resize(10);
             return b;
         },
         8, "the chunk count (4 bytes), but only 2 bytes are left"},
        {"motion word 29", [] { return FileBuilder().Tag("MOT").U32(0x01000000).U32(0).U32(29).bytes; }, 12,
         "expected the motion word 30, found 29"},
        {"scene header cut",
         [] {
             auto b = SceneFile().bytes;
             b.resize(26);
             return b;
         },
         24, "animation end"},
        {"synchro word 1",
         [] {
             auto b = SceneFile().bytes;
             PutU32(b, 12, 1);
             return b;
         },
         12, "synchro word of 0 or 0x80000000"},
        {"background with a high byte",
         [] {
             auto b = SceneFile().bytes;
             PutU32(b, 16, 0xFF000000);
             return b;
         },
         16, "background colour 0x00RRGGBB"},
        {"synchro word clear over a block",
         [] {
             auto b = SceneFile().bytes;
             // With the word clear, the checker expects a chunk tag at 28 and meets the key count
             // 2 instead.
             PutU32(b, 12, 0);
             return b;
         },
         28, "right after the file header"},
        {"synchro count past the end",
         [] {
             auto b = SceneFile().bytes;
             // Even at the smallest key size of 5 bytes this count needs over 5 GB, so it must be
             // refused against the bytes left.
             PutU32(b, 28, 0x40000000);
             return b;
         },
         28, "synchro key count 1073741824"},
        {"synchro count 0",
         [] {
             auto b = SceneFile().bytes;
             PutU32(b, 28, 0);
             return b;
         },
         28, "at least one synchro key"},
        {"synchro flag byte 2",
         [] {
             auto b = SceneFile().bytes;
             b[36] = 2;
             return b;
         },
         36, "flag byte of 0 or 1"},
        {"synchro keys out of order",
         [] {
             auto b = SceneFile().bytes;
             // As a signed time this is -1, which comes before the first key's 0. Read unsigned,
             // it would pass as in order.
             PutU32(b, 41, 0xFFFFFFFF);
             return b;
         },
         41, "in time order"},
        {"chunk size one short",
         [] {
             auto b = MeshFile().bytes;
             // MAT now ends at 12 + 15 = 27, so the next tag is looked for on its last body byte.
             // The size itself looks plausible, and the message therefore has to point back to the
             // chunk that set the boundary.
             PutU32(b, 16, 15);
             return b;
         },
         27, "where the size of the MAT chunk at 12 ends it"},
        {"chunk size one long",
         [] {
             auto b = MeshFile().bytes;
             // Here the boundary is 12 + 17 = 29, one byte into the MSH tag.
             PutU32(b, 16, 17);
             return b;
         },
         29, "where the size of the MAT chunk at 12 ends it"},
        {"last chunk cut by a byte",
         [] {
             auto b = MeshFile().bytes;
             // The file is now 69 bytes long, which leaves 15 from 54 on. The error sits on the
             // size field at 58.
             b.pop_back();
             return b;
         },
         58, "the size 16 of the TEX chunk at 54 reaches past the end of the file (15 bytes"},
        {"size beyond 4 GB of file",
         [] {
             auto b = MeshFile().bytes;
             // In 32 bits, 54 + 0xFFFFFFFF wraps round to 53, which would look like an end inside
             // the file.
             PutU32(b, 58, 0xFFFFFFFF);
             return b;
         },
         58, "reaches past the end"},
        {"trailing bytes",
         [] {
             auto b = MeshFile().bytes;
             b.insert(b.end(), {1, 2, 3});
             return b;
         },
         70, "chunk header (8 bytes) or the end of the file, but only 3 bytes are left after the TEX chunk at 54"},
        {"chunk size below its headers",
         [] {
             auto b = MeshFile().bytes;
             // 12 bytes would cover the 8-byte chunk header but not the 20 bytes an object chunk
             // needs.
             PutU32(b, 32, 12);
             return b;
         },
         32, "at least 20 bytes for the MSH chunk at 28"},
        {"chunk size below the chunk header",
         [] {
             auto b = MeshFile().bytes;
             PutU32(b, 58, 4);
             return b;
         },
         58, "at least 8 bytes"},
        {"unknown tag",
         [] {
             auto b = MeshFile().bytes;
             b[54] = 'X';
             return b;
         },
         54, "unknown chunk tag XEX"},
        {"count one high",
         [] {
             auto b = MeshFile().bytes;
             PutU32(b, 8, 4);
             return b;
         },
         8, "expected 4 chunks as the chunk count says, found 3"},
        {"count zero",
         [] {
             auto b = MeshFile().bytes;
             // A count of 0 does not stop the walk: the three chunks are still found and then
             // compared with it.
             PutU32(b, 8, 0);
             return b;
         },
         8, "found 3"},
        {"header bit missing",
         [] {
             auto b = MeshFile().bytes;
             PutU32(b, 4, kHeaderBase | 0x40 | 0x80);
             return b;
         },
         4, "0x00000001 is clear but the file holds a MSH chunk"},
        {"header bit without chunk",
         [] {
             auto b = SceneFile().bytes;
             // 0x12C is the scene's own 0x124 with 0x8, the light bit, added.
             PutU32(b, 4, kHeaderBase | 0x12C);
             return b;
         },
         4, "0x00000008 is set but the file holds no LGT chunk"},
        {"camera bit in a mesh file",
         [] {
             auto b = MeshFile().bytes;
             PutU32(b, 4, kHeaderBase | 0xC5);
             return b;
         },
         4, "carry the bits 0x00000004, which a mesh file never sets"},
        {"stray header bit",
         [] {
             auto b = MeshFile().bytes;
             PutU32(b, 4, kHeaderBase | 0xC1 | 0x10);
             return b;
         },
         4, "carry the bits 0x00000010"},
        {"sampled keys in a mesh file",
         [] {
             auto b = MeshFile().bytes;
             PutU32(b, 4, kHeaderBase | 0x1C1);
             return b;
         },
         4, "never sets"},
        {"base bits missing",
         [] {
             auto b = MeshFile().bytes;
             PutU32(b, 4, 0x010000C1);
             return b;
         },
         4, "start from 0x01008000"},
        {"motion with the scene base", [] { return FileBuilder().Tag("MOT").U32(kHeaderBase).U32(0).U32(30).bytes; }, 4,
         "carry the bits 0x00008000"},
        {"sampled keys clear under a key block",
         [] {
             auto b = SceneFile().bytes;
             // 0x24 keeps the HLP and CAM bits and drops only 0x100.
             PutU32(b, 4, kHeaderBase | 0x24);
             return b;
         },
         4, "clear but the HLP chunk at 46 carries a key block"},
        {"sampled keys set without a key block",
         [] {
             auto b = SceneFile().bytes;
             // Offset 54 holds the flags of the HLP at 46. Clearing 0x80000000 there leaves the
             // header's 0x100 without a key block, so the error falls on the header at 4, not on
             // the patched word.
             PutU32(b, 54, 0x1);
             return b;
         },
         4, "set but no chunk carries"},
        {"MSH before MAT",
         [] {
             FileBuilder f;
             // The header bits match both chunks, which leaves their order as the only damage. The
             // MSH takes 20 bytes, so the MAT starts at 32.
             f.Tag("MSH").U32(kHeaderBase | 0x41).U32(2).Object("MSH", 0, 0, 0xFFFF).Chunk("MAT", {0, 0, 0, 0});
             return f.bytes;
         },
         32, "found a MAT chunk after the MSH chunk at 12"},
        {"two meshes in a mesh file",
         [] {
             FileBuilder f;
             f.Tag("MSH").U32(kHeaderBase | 0x1).U32(2).Object("MSH", 0, 0, 0xFFFF).Object("MSH", 0, 1, 0xFFFF);
             return f.bytes;
         },
         32, "a second MSH chunk"},
        {"material in a motion file",
         [] {
             FileBuilder f;
             // The header also lacks the material bit, but the chunk is refused at 16 before any
             // complaint about the flags at 4.
             f.Tag("MOT").U32(0x01000000).U32(1).U32(30).Chunk("MAT", {0, 0, 0, 0});
             return f.bytes;
         },
         16, "a MAT chunk, which a bone motion file never holds"},
        {"bone in a mesh file",
         [] {
             FileBuilder f;
             f.Tag("MSH").U32(kHeaderBase).U32(1).Object("BON", 3, 0, 0xFFFFFFFF);
             return f.bytes;
         },
         12, "never holds"},
        {"object padding",
         [] {
             auto b = MeshFile().bytes;
             b[42] = 1;
             return b;
         },
         42, "zero padding"},
        {"mesh link high bits",
         [] {
             auto b = MeshFile().bytes;
             // The same kind of link, with high bits set, is accepted in the CAM chunk of the
             // scene file.
             PutU32(b, 44, 0x0001FFFF);
             return b;
         },
         44, "high 16 bits are 0 in a MSH chunk"},
        {"material without its flags word",
         [] {
             FileBuilder f;
             // The flags word is bounded by the chunk, so the message counts the 2 bytes left in
             // it.
             f.Tag("MSH").U32(kHeaderBase | 0x40).U32(1).Chunk("MAT", {0, 0});
             return f.bytes;
         },
         20, "the chunk's flags (4 bytes), but only 2 bytes are left in the MAT chunk at 12"},
        {"scene keys then a mangled camera tag",
         [] {
             auto b = SceneFile().bytes;
             b[78] = 'c';
             return b;
         },
         78, "found 63 41 4D 01"},
    };
    for (const Case &c : cases) {
        const CheckResult result = CheckBytes(c.make(), kFrameOnly);
        EXPECT_FALSE(result.ok) << c.name << " passed:\n" << result.tree;
        // The offset is compared exactly, so damage caught by a later or unrelated check fails the
        // test even if the file is refused.
        EXPECT_EQ(result.errorOffset, c.offset) << c.name << ": " << result.message;
        EXPECT_NE(result.message.find(c.message), std::string::npos) << c.name << ": " << result.message;
    }
}

TEST(ReaderFrame, MessageStartsWithTheOffset) {
    auto bytes = MeshFile().bytes;
    PutU32(bytes, 16, 15);
    const CheckResult result = CheckBytes(bytes, kFrameOnly);
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(result.message.rfind("offset 27 (0x1b): expected a chunk tag", 0), 0u) << result.message;
}

// A cut on a chunk boundary leaves only whole chunks. The mesh file cut to 54 bytes, for instance,
// is given away by its count of 3 alone.
TEST(ReaderFrame, EveryTruncationOfAGoodFileFails) {
    for (const FileBuilder &file : {MeshFile(), SceneFile()}) {
        for (size_t length = 0; length < file.Size(); ++length) {
            std::vector<uint8_t> cut(file.bytes.begin(), file.bytes.begin() + length);
            const CheckResult result = CheckBytes(cut, kFrameOnly);
            EXPECT_FALSE(result.ok) << "cut to " << length << " bytes passed";
            // The offset may equal the length, since a missing field can start right at the cut:
            // an empty file fails at 0.
            EXPECT_LE(result.errorOffset, length) << result.message;
        }
    }
}

}  // namespace

namespace {

// Every single-bit damage of a good file is read within its bytes: the checker either accepts the file
// or names an offset inside it, and never reads past its end (the sanitizer builds watch that).
TEST(ReaderFrame, EveryBitFlipIsReadSafely) {
    for (const FileBuilder &file : {MeshFile(), SceneFile()}) {
        for (size_t byte = 0; byte < file.Size(); ++byte) {
            for (int bit = 0; bit < 8; ++bit) {
                std::vector<uint8_t> damaged = file.bytes;
                damaged[byte] ^= uint8_t(1u << bit);
                const CheckResult result = CheckBytes(damaged, kFrameOnly);
                // Some flips are accepted, such as one in the skipped body of the MSH chunk, so
                // only refusals are checked further.
                if (!result.ok) {
                    // Strictly less, unlike in the truncation test: the length is unchanged, so an
                    // offset at the very end would blame a byte that does not exist.
                    EXPECT_LT(result.errorOffset, damaged.size()) << result.message;
                }
            }
        }
    }
}

}  // namespace
