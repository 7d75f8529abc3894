// CAM, HLP and LGT bodies typed from the file layout: a good scene passes with every byte read, and
// each damage fails with its own message.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "reader/check.h"
#include "reader/file_builder.h"

namespace {

using reader_test::FileBuilder;

// Builds a scene of one helper, one camera and one light from a Parts value and runs it through
// CheckBytes. The default Parts give a file that must pass, and each damage case changes a single
// field of a fresh copy, so the message can be tied to that change. Scene writes the chunks in the
// order HLP, CAM, LGT, and the good-scene test relies on it when it takes chunk 1 for the camera.
struct Parts {
    uint32_t camFlags = 0x1D;
    float roll = 0.0f;
    uint32_t hlpFlags = 0;
    float hlpW = 1.0f;
    uint32_t hlpLink = 0xFFFF;
    uint32_t lgtFlags = 0xE0001303;  // omni with attenuation, light keys
    uint16_t excluded = 1;
};

// The body after the object header, framed as a chunk.
void Object(FileBuilder &file, const char *tag, uint32_t flags, uint32_t link, const FileBuilder &body) {
    file.Tag(tag).U32(static_cast<uint32_t>(20 + body.Size())).U32(flags).U16(1).U16(0).U32(link);
    file.bytes.insert(file.bytes.end(), body.bytes.begin(), body.bytes.end());
}

std::vector<uint8_t> Scene(const Parts &p) {
    FileBuilder file;
    file.Tag("SCN").U32(0x01008000 | 0x4 | 0x8 | 0x20 | 0x100).U32(3).U32(0).U32(0).U32(0).U32(4800);

    FileBuilder hlp;
    hlp.F32(1).F32(2).F32(3).F32(0).F32(0).F32(0).F32(p.hlpW).F32(-1).F32(-1).F32(-1).F32(1).F32(1).F32(1).Name("Box");
    // Key data is written only along with nonzero flags, so the damaged helper flags come with a
    // body that has one key.
    if (p.hlpFlags) hlp.U32(1).U32(0).U8(1).U32(0x20002).F32(0).F32(0).F32(0);
    Object(file, "HLP", p.hlpFlags, p.hlpLink, hlp);

    FileBuilder cam;
    cam.F32(0).F32(0).F32(0).F32(0).F32(0).F32(100).F32(45).F32(p.roll).Name("Cam");
    // Eye: one key with position, roll (TCB) and field of view; target: one position key.
    cam.U32(1).U32(160).U8(0x19).U32(0x20002).F32(1).F32(2).F32(3).U32(0x20002).F32(-5);
    // These five zeros complete the roll key, whose type word and value of -5 are on the line
    // before.
    for (int i = 0; i < 5; ++i) cam.F32(0);
    cam.U32(0x20002).F32(60);
    // The target's key is at time 0 with mask 0x01, so only a position follows. It is the last key
    // in the camera body.
    cam.U32(1).U32(0).U8(0x01).U32(0x20002).F32(0).F32(0).F32(0);
    Object(file, "CAM", p.camFlags, 0xFFFFFFFF, cam);

    FileBuilder lgt;
    lgt.F32(0).F32(10).F32(0).U32(0x00FFFFFF).F32(1).F32(10).F32(100).Name("Omni").U16(p.excluded);
    // The count is written as given, but at most four entries follow. With excluded = 40 the list
    // claims 160 bytes, while only 16 bytes of entries and 13 of key data are left, so it runs
    // past the end of the chunk.
    for (uint16_t i = 0; i < p.excluded && i < 4; ++i) lgt.U32(0);
    lgt.U32(1).U32(4800).U8(0x20).F32(1);
    Object(file, "LGT", p.lgtFlags, 0xFFFFFFFF, lgt);
    return file.bytes;
}

TEST(ReaderPlacedBodies, GoodSceneIsReadWhole) {
    const kiro::reader::CheckResult result = kiro::reader::CheckBytes(Scene(Parts{}));
    ASSERT_TRUE(result.ok) << result.message;
    ASSERT_EQ(result.frame->chunks.size(), 3u);
    // A chunk whose body was skipped could pass as well, so this makes sure that a reader went
    // through each one.
    for (const auto &chunk : result.frame->chunks) EXPECT_TRUE(chunk.bodyChecked);
    const auto &cam = result.frame->chunks[1].details;
    ASSERT_FALSE(cam.empty());
    // The last detail line describes the target key, written last with time 0 and mask 1; reaching
    // it shows that the eye's longer key before it was read at the right length.
    EXPECT_EQ(cam.back(), "  at 0 flags 1");
}

TEST(ReaderPlacedBodies, DamageFails) {
    struct Case {
        const char *what;
        std::function<void(Parts &)> damage;
        const char *message;
    };
    const Case cases[] = {
        {"camera roll", [](Parts &p) { p.roll = 1.0f; }, "expected the roll 0.0"},
        {"camera flags", [](Parts &p) { p.camFlags = 0x19; }, "expected CAM flags"},
        {"helper rotation", [](Parts &p) { p.hlpW = 0.5f; }, "identity rotation"},
        {"helper flags", [](Parts &p) { p.hlpFlags = 0x1; }, "expected HLP flags"},
        {"helper link", [](Parts &p) { p.hlpLink = 0x0001FFFF; }, "high 16 bits are 0"},
        {"light kind", [](Parts &p) { p.lgtFlags = 0xE0001301; }, "expected LGT flags"},
        {"light key bits", [](Parts &p) { p.lgtFlags = 0xE0001203; }, "disagree"},
        {"exclusions past the end", [](Parts &p) { p.excluded = 40; }, "LGT chunk"},
    };
    for (const Case &c : cases) {
        // Starting from the defaults each time keeps one case's damage out of the next.
        Parts parts;
        c.damage(parts);
        const kiro::reader::CheckResult result = kiro::reader::CheckBytes(Scene(parts));
        EXPECT_FALSE(result.ok) << c.what;
        EXPECT_NE(result.message.find(c.message), std::string::npos) << c.what << ": " << result.message;
    }
}

}  // namespace
