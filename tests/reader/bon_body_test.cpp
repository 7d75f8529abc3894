// BON chunk bodies: a bone at rest, a root and a child bone with key blocks, and the bodies the
// reader refuses.
#include <gtest/gtest.h>

#include <string>

#include "reader/bon_body.h"
#include "reader/check.h"
#include "reader/file_builder.h"

namespace {

using kiro::reader::CheckBytes;
using reader_test::FileBuilder;

// A bone chunk: headers, rest pose, name, then the given key bytes.
FileBuilder &Bone(FileBuilder &file, uint32_t flags, uint16_t index, uint32_t link, const std::string &name,
                  const FileBuilder &keys = FileBuilder()) {
    // The size counts the whole chunk from its tag: 20 bytes of headers (tag, size, flags, index,
    // a zero half-word, link), 28 for seven floats, one length byte, the name and the keys. "Arm"
    // without keys gives 20 + 28 + 1 + 3 = 52.
    const uint32_t size = static_cast<uint32_t>(20 + 28 + 1 + name.size() + keys.bytes.size());
    file.Tag("BON").U32(size).U32(flags).U16(index).U16(0).U32(link);
    for (float f : {1.0f, 3.0f, 2.0f, 0.0f, 0.0f, 0.0f, 1.0f}) file.F32(f);
    file.Name(name);
    // The key bytes go in as given, whatever the flags say, so a case can set the key bit with no
    // block behind it, or add bytes no flag announces, while the chunk's size still matches its
    // content.
    file.bytes.insert(file.bytes.end(), keys.bytes.begin(), keys.bytes.end());
    return file;
}

// The count is only declared here; the caller appends that many bones, the first of them at offset
// 16.
FileBuilder Motion(int chunks) {
    FileBuilder file;
    file.Tag("MOT").U32(0x01004000).U32(static_cast<uint32_t>(chunks)).U32(30);
    return file;
}

TEST(BoneBody, BonesWithAndWithoutKeysAreReadWhole) {
    FileBuilder rootKeys;
    rootKeys.U32(2);
    for (int32_t time : {0, 160}) {
        // Mask 0x05 is followed by a position and a rotation: 4 + 1 + 12 + 16 = 33 bytes a key.
        rootKeys.U32(static_cast<uint32_t>(time)).U8(0x05);
        for (float f : {1.0f, 3.0f, 2.0f}) rootKeys.F32(f);
        for (float f : {0.0f, 0.0f, 0.0f, 1.0f}) rootKeys.F32(f);
    }
    FileBuilder childKeys;
    // After mask 0x04 come the four rotation floats alone, here a unit quaternion (0.36 + 0.64 =
    // 1).
    childKeys.U32(1).U32(320).U8(0x04);
    for (float f : {0.0f, 0.0f, 0.6f, 0.8f}) childKeys.F32(f);

    FileBuilder file = Motion(3);
    Bone(file, 0x80000003, 0, 0xFFFFFFFF, "Root", rootKeys);
    Bone(file, 0x80000000, 1, 0, "Arm", childKeys);
    // A name of 64 bytes still passes; the refused bodies below include one of 65. Flags of 0 mean
    // that no key block follows.
    Bone(file, 0, 2, 1, std::string(64, 'h'));
    const auto result = CheckBytes(file.bytes);
    ASSERT_TRUE(result.ok) << result.message;
    ASSERT_EQ(result.frame->chunks.size(), 3u);
    for (const kiro::reader::Chunk &chunk : result.frame->chunks) EXPECT_TRUE(chunk.bodyChecked);
    EXPECT_EQ(result.frame->chunks[0].size, 20u + 33u + 4u + 2u * 33u);  // a root key takes 33 bytes
    EXPECT_EQ(result.frame->chunks[1].size, 20u + 32u + 4u + 21u);       // another bone's key 21
    EXPECT_NE(result.tree.find("bone \"Root\" index 0 link 0xFFFFFFFF"), std::string::npos) << result.tree;
    EXPECT_NE(result.tree.find("2 keys"), std::string::npos) << result.tree;
}

TEST(BoneBody, RefusedBodies) {
    struct Case {
        const char *name;
        uint32_t flags;
        uint32_t link;
        std::string boneName;
        FileBuilder keys;
        std::string message;
    };
    FileBuilder positionOnChild;
    // A complete key of mask 0x01 and three floats; its case puts it on a bone whose flags lack
    // the root's 0x3.
    positionOnChild.U32(1).U32(0).U8(0x01);
    for (float f : {1.0f, 2.0f, 3.0f}) positionOnChild.F32(f);
    FileBuilder noBlock;
    const Case cases[] = {
        {"camera flags", 0x1, 0xFFFFFFFF, "B", FileBuilder(), "expected bone flags"},
        {"root with a parent", 0x3, 0, "B", FileBuilder(), "expected a root bone's link 0xFFFFFFFF"},
        {"name of 65 bytes", 0, 0, std::string(65, 'n'), FileBuilder(), "at most 64 bytes"},
        {"position key on a child", 0x80000000, 0, "B", positionOnChild, ""},
        {"key flag without a block", 0x80000000, 0, "B", noBlock, "key"},
        {"bytes after the name", 0, 0, "B", FileBuilder().U8(7), ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FileBuilder file = Motion(1);
        Bone(file, c.flags, 0, c.link, c.boneName, c.keys);
        const auto result = CheckBytes(file.bytes);
        EXPECT_FALSE(result.ok);
        EXPECT_NE(result.message.find(c.message), std::string::npos) << result.message;
    }
}

}  // namespace
