// The MAT and TEX body readers on bodies built by hand: both material layouts told apart by length,
// both texture forms, and the damage each must refuse.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "reader/file_builder.h"
#include "reader/format_error.h"
#include "reader/mat_body.h"
#include "reader/tex_body.h"

namespace {

using kiro::reader::ByteReader;
using reader_test::FileBuilder;

// Returns the body, or nothing with the reason in error. On success error is left untouched, so a
// caller that reuses the string must clear it first.
std::optional<kiro::reader::MaterialBody> ReadMaterial(const FileBuilder &body, std::string *error) {
    // A chunk at 28 has its body at 36, after the 8-byte chunk header.
    ByteReader reader(body.bytes, 36, "MAT chunk at 28");
    try {
        // Only a FormatError counts as a refusal; any other exception escapes the helper and fails
        // the test.
        return kiro::reader::ReadMaterialBody(reader);
    } catch (const kiro::reader::FormatError &e) {
        *error = e.what();
        return std::nullopt;
    }
}

TEST(MaterialBodyReader, LayoutsAndDamage) {
    // The generic layout has four words before the name, the last of them the texture slots. The
    // standard layout below has eight: its fourth word is the self-illumination, and the slots
    // come last.
    const FileBuilder generic = FileBuilder().U32(0x261).U32(0x112233).U32(0x445566).U32(0x0201).Name("Paint");
    const FileBuilder standard = FileBuilder()
                                     .U32(0xFF000272)
                                     .U32(0x112233)
                                     .U32(0x445566)
                                     .U32(0x00FF00)
                                     .U32(0x0A0A0A)
                                     .F32(25.0f)
                                     .F32(0.5f)
                                     .U32(0x03)
                                     .Name("Steel");
    std::string error;
    const auto g = ReadMaterial(generic, &error);
    ASSERT_TRUE(g) << error;
    EXPECT_FALSE(g->standard);
    // The same position holds 0x00FF00 in the standard body, so a layout mix-up shows in this
    // value.
    EXPECT_EQ(g->textureSlots, 0x0201u);
    EXPECT_EQ(g->name, "Paint");
    const auto s = ReadMaterial(standard, &error);
    ASSERT_TRUE(s) << error;
    EXPECT_TRUE(s->standard);
    EXPECT_EQ(*s->selfIllumination, 0x00FF00u);
    EXPECT_EQ(s->shininess, 25.0f);
    EXPECT_EQ(s->textureSlots, 0x03u);
    EXPECT_EQ(s->name, "Steel");

    const struct {
        const char *debugName;
        FileBuilder body;
    } damaged[] = {
        {"name longer than the chunk", FileBuilder().U32(0x261).U32(0).U32(0).U32(0).U8(9).U8('x')},
        {"bytes after the name", FileBuilder().U32(0x261).U32(0).U32(0).U32(0).Name("A").U8(0)},
        {"only one key-block bit", FileBuilder().U32(0x2E1).U32(0).U32(0).U32(0).Name("A")},
        {"always-set bits missing", FileBuilder().U32(0x201).U32(0).U32(0).U32(0).Name("A")},
        {"colour with a top byte", FileBuilder().U32(0x261).U32(0x01000000).U32(0).U32(0).Name("A")},
        {"cut short in the colours", FileBuilder().U32(0x271).U32(0).U32(0)},
    };
    // Each body departs from the valid generic one in a single respect where it can: 0x2E1 is
    // 0x261 with 0x80 added, and 0x201 is 0x261 without 0x60.
    for (const auto &c : damaged) {
        SCOPED_TRACE(c.debugName);
        // Text left from the previous case would otherwise satisfy the check for a message below.
        error.clear();
        EXPECT_FALSE(ReadMaterial(c.body, &error));
        EXPECT_FALSE(error.empty());
    }
}

// The caller passes in whether textures are given by name, so each case states the form along with
// the bytes. A length of 0xFFFFFFFF marks a missing file and is not a byte count, whereas a length
// of 4 over a single byte is refused.
TEST(TextureBodyReader, FormsAndDamage) {
    const struct {
        const char *debugName;
        FileBuilder body;
        bool byName;
        bool ok;
        size_t embedded;
        bool missing;
    } cases[] = {
        {"embedded", FileBuilder().U32(0x18000).U32(1).U32(3).U8(1).U8(2).U8(3), false, true, 3, false},
        {"missing file", FileBuilder().U32(0x10000).U32(2).U32(0xFFFFFFFF), false, true, 0, true},
        {"name", FileBuilder().U32(0x20001).U32(1).Name("a.png"), true, true, 0, false},
        {"length beyond the chunk", FileBuilder().U32(0x10000).U32(1).U32(4).U8(1), false, false, 0, false},
        {"empty name", FileBuilder().U32(0x10000).U32(1).U8(0), true, false, 0, false},
        {"two map kinds", FileBuilder().U32(0x30000).U32(1).Name("a"), true, false, 0, false},
        {"texture number 0", FileBuilder().U32(0x10000).U32(0).Name("a"), true, false, 0, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.debugName);
        ByteReader reader(c.body.bytes, 36, "TEX chunk at 28");
        try {
            const kiro::reader::TextureBody t = kiro::reader::ReadTextureBody(reader, c.byName);
            // The body must also be used up, so a reader that stops early does not pass.
            reader.ExpectEnd("TEX body");
            // Reached only when nothing was thrown, so a damaged body that is accepted fails here.
            EXPECT_TRUE(c.ok);
            EXPECT_EQ(t.file.size(), c.embedded);
            EXPECT_EQ(t.missing, c.missing);
        } catch (const kiro::reader::FormatError &) {
            // The counterpart for refusals: a good body that throws fails here.
            EXPECT_FALSE(c.ok);
        }
    }
}

}  // namespace
