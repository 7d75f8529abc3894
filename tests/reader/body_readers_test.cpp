// Chunk-body readers plugged into the frame: they get the body after the headers, their lines show
// under the chunk, and a body they do not read to its end, or read past it, fails at the right offset.
#include <gtest/gtest.h>

#include <string>

#include "reader/check.h"
#include "reader/file_builder.h"
#include "reader/tags.h"

namespace {

using kiro::reader::BodyContext;
using kiro::reader::BodyReaderRegistry;
using kiro::reader::CheckBytes;
using reader_test::FileBuilder;

// A texture body as a fixture: the flags word, the texture number and a name.
void ReadNamedTexture(BodyContext &context) {
    const uint32_t flags = context.body.U32("the texture flags");
    const uint32_t number = context.body.U32("the texture number");
    const std::string name = context.body.Name("the file name");
    context.chunk.details.push_back("texture " + std::to_string(number) + " flags " + kiro::reader::Hex32(flags) +
                                    " \"" + name + "\"");
}

// Reads the object header's node index back through the chunk, to show the headers are read first.
void ReadFourBytes(BodyContext &context) {
    context.body.U32("a word");
    context.chunk.details.push_back("node " + std::to_string(context.chunk.object.nodeIndex) + " in file of " +
                                    std::to_string(context.frame.chunkCount));
}

std::vector<uint8_t> TextureFile(const std::string &name, uint32_t chunkSizeDelta = 0) {
    FileBuilder body;
    body.U32(0x10008).U32(1).Name(name);
    FileBuilder f;
    f.Tag("MSH").U32(0x01008000 | 0x1 | 0x80 | 0x400).U32(2);
    f.Tag("MSH").U32(24).U32(0).U16(5).U16(0).U32(0xFFFF).U32(0xDEADBEEF);
    f.Tag("TEX").U32(static_cast<uint32_t>(8 + body.Size() + chunkSizeDelta));
    f.bytes.insert(f.bytes.end(), body.bytes.begin(), body.bytes.end());
    f.Fill(chunkSizeDelta);
    return f.bytes;
}

BodyReaderRegistry Readers() {
    BodyReaderRegistry readers;
    readers.Add({kiro::reader::kTagTexture, "texture", ReadNamedTexture});
    readers.Add({kiro::reader::kTagMesh, "mesh", ReadFourBytes});
    return readers;
}

TEST(ReaderBodies, ReaderLinesShowUnderTheirChunk) {
    const auto result = CheckBytes(TextureFile("wood.bmp"), Readers());
    ASSERT_TRUE(result.ok) << result.message;
    EXPECT_NE(result.tree.find("@12 MSH size 24, flags 0x00000000, node 5, link 0x0000FFFF\n"
                               "    node 5 in file of 2\n"
                               "  @36 TEX size 25\n"
                               "    texture 1 flags 0x00010008 \"wood.bmp\"\n"),
              std::string::npos)
        << result.tree;
    EXPECT_TRUE(result.frame->chunks[1].bodyChecked);
}

TEST(ReaderBodies, BodyMustBeReadExactly) {
    // Two bytes the reader does not expect after the name: the error names where they start.
    auto longer = CheckBytes(TextureFile("wood.bmp", 2), Readers());
    EXPECT_FALSE(longer.ok);
    EXPECT_EQ(longer.errorOffset, 36u + 25u);
    EXPECT_NE(longer.message.find("end of the texture body, but 2 bytes are left in the TEX chunk at 36"),
              std::string::npos)
        << longer.message;

    // A name length that runs past the chunk's end fails inside the chunk, at the name.
    auto cut = TextureFile("wood.bmp");
    cut[52] = 200;
    auto past = CheckBytes(cut, Readers());
    EXPECT_FALSE(past.ok);
    EXPECT_EQ(past.errorOffset, 53u) << past.message;
    EXPECT_NE(past.message.find("the file name (200 bytes), but only 8 bytes are left in the TEX chunk"),
              std::string::npos)
        << past.message;
}

TEST(ReaderBodies, RegistryFindsAndReplacesByTag) {
    BodyReaderRegistry readers;
    EXPECT_EQ(readers.Find(kiro::reader::kTagTexture), nullptr);
    readers.Add({kiro::reader::kTagTexture, "first", ReadFourBytes});
    readers.Add({kiro::reader::kTagTexture, "second", ReadNamedTexture});
    ASSERT_NE(readers.Find(kiro::reader::kTagTexture), nullptr);
    EXPECT_STREQ(readers.Find(kiro::reader::kTagTexture)->debugName, "second");
    // Without readers the same file passes with its bodies skipped whole.
    const auto skipped = CheckBytes(TextureFile("wood.bmp", 2), BodyReaderRegistry());
    ASSERT_TRUE(skipped.ok) << skipped.message;
    EXPECT_FALSE(skipped.frame->chunks[1].bodyChecked);
}

}  // namespace
