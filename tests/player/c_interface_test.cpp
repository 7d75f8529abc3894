// The player's C interface as a client calls it: every argument out of its range refused with a status and a
// message and nothing written, files cut short or damaged refused as the reader refuses them, textures found
// by name through the client's source or in the file's folder (and never outside it), motions attached to
// what can play them, and the pixels written in both layouts at any pitch.
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include <kiro/player.h>

#include "reader/check.h"
#include "reader/large_scene.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A small scene of every kind of chunk: dummies over meshes, keys, cameras, lights, one texture.
reader_test::LargeSceneShape SmallShape() {
    reader_test::LargeSceneShape shape;
    shape.meshes = 3;
    shape.verticesPerMesh = 6;
    shape.keysPerNode = 3;
    shape.materials = 2;
    shape.cameras = 2;
    shape.lights = 1;
    shape.textures = 1;
    shape.textureBytes = 16;
    return shape;
}

// A skinned mesh file: a skeleton root > arm and a mesh of three vertices on root, arm and no bone.
reader_test::FileBuilder SkinnedMeshFile() {
    reader_test::FileBuilder f;
    f.Tag("SKN").U32(0x01008000 | 0x1 | 0x40).U32(4);
    reader_test::MaterialChunk(f, "skin");
    reader_test::BoneChunk(f, true, 0, 0xFFFFFFFF, "root");
    reader_test::BoneChunk(f, false, 1, 0, "arm");
    reader_test::MeshChunk(f, 9, 0xFFFF, {{0}}, "root", {0, 1, 0xFF});
    return f;
}

// A motion file of a root and the bones under it, each with a key.
reader_test::FileBuilder MotionFile(const std::vector<std::string> &bones) {
    reader_test::FileBuilder f;
    f.Tag("MOT").U32(0x01004000).U32(static_cast<uint32_t>(bones.size())).U32(30);
    for (size_t i = 0; i < bones.size(); ++i)
        reader_test::BoneChunk(f, i == 0, static_cast<uint16_t>(i), i == 0 ? 0xFFFFFFFF : 0, bones[i], true);
    return f;
}

Bytes PngOf(int width, int height, uint32_t texel) {
    std::vector<uint8_t> rgb;
    for (int i = 0; i < width * height; ++i) {
        rgb.push_back(uint8_t(texel >> 16));
        rgb.push_back(uint8_t(texel >> 8));
        rgb.push_back(uint8_t(texel));
    }
    Bytes out;
    stbi_write_png_to_func(
        [](void *context, void *data, int size) {
            auto *bytes = static_cast<Bytes *>(context);
            bytes->insert(bytes->end(), static_cast<uint8_t *>(data), static_cast<uint8_t *>(data) + size);
        },
        &out, width, height, 3, rgb.data(), 0);
    return out;
}

// An open player of bytes, closed when the test ends.
struct Opened {
    Player *player = nullptr;
    int32_t status = -1;
    explicit Opened(const Bytes &bytes, PlayerTextureSource source = nullptr, void *user = nullptr)
        : status(OpenPlayerBytes(bytes.data(), bytes.size(), source, user, &player)) {}
    explicit Opened(const std::string &path, const char *folder = nullptr)
        : status(OpenPlayerFile(path.c_str(), folder, &player)) {}
    ~Opened() { ClosePlayer(player); }
};

// A scratch folder of the test's own, with a space in its name as users' folders have.
class PlayerFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder = std::filesystem::path(::testing::TempDir()) /
                 ("kiro player " + std::to_string(getpid()) + " " + info->name()) / "scene folder";
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder.parent_path()); }
    std::string Write(const std::string &name, const Bytes &bytes) const {
        const std::string path = (folder / name).string();
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()), bytes.size());
        return path;
    }
    std::filesystem::path folder;
};

TEST(PlayerInterface, EveryCallTakesANullPlayer) {
    int32_t first = 7, last = 7;
    PlayerTextureInfo info{};
    const struct {
        const char *call;
        int32_t status;
    } calls[] = {
        {"AttachPlayerMotionFile", AttachPlayerMotionFile(nullptr, "x.act")},
        {"AttachPlayerMotionBytes", AttachPlayerMotionBytes(nullptr, "MOT", 3)},
        {"DetachPlayerMotion", DetachPlayerMotion(nullptr)},
        {"GetPlayerTimeRange", GetPlayerTimeRange(nullptr, &first, &last)},
        {"GetPlayerTextureInfo", GetPlayerTextureInfo(nullptr, 0, &info)},
        {"DrawPlayerFrame", DrawPlayerFrame(nullptr, 0, -1, &first, 1, 1, 4, PlayerPixelsRGBA)},
        {"OpenPlayerBytes", OpenPlayerBytes("SCN", 3, nullptr, nullptr, nullptr)},
        {"OpenPlayerFile", OpenPlayerFile("x.scn", nullptr, nullptr)},
    };
    for (const auto &c : calls) {
        EXPECT_EQ(c.status, PlayerStatusBadArgument) << c.call;
    }
    EXPECT_NE(std::string(GetPlayerMessage(nullptr)).find("OpenPlayerFile"), std::string::npos);
    EXPECT_EQ(first, 7);
    EXPECT_EQ(GetPlayerFileKind(nullptr), 0);
    EXPECT_EQ(GetPlayerObjectCount(nullptr, PlayerObjectMesh), 0);
    EXPECT_EQ(GetPlayerObjectName(nullptr, PlayerObjectMesh, 0), nullptr);
    EXPECT_EQ(FindPlayerCamera(nullptr, "cam0"), -1);
    EXPECT_EQ(GetPlayerTextureCount(nullptr), 0);
    EXPECT_EQ(GetPlayerNoteCount(nullptr), 0);
    EXPECT_EQ(GetPlayerNote(nullptr, 0), nullptr);
    ClosePlayer(nullptr);
}

TEST(PlayerInterface, WhatAFileHoldsIsListedInFileOrder) {
    Opened opened(reader_test::LargeScene(SmallShape()).bytes);
    ASSERT_EQ(opened.status, PlayerStatusOk) << GetPlayerMessage(nullptr);
    Player *p = opened.player;
    EXPECT_EQ(GetPlayerFileKind(p), PlayerFileScene);
    int32_t first = 0, last = 0;
    ASSERT_EQ(GetPlayerTimeRange(p, &first, &last), PlayerStatusOk);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 16000);
    const std::map<int32_t, std::vector<std::string>> expected = {{PlayerObjectMesh, {"mesh0", "mesh1", "mesh2"}},
                                                                  {PlayerObjectDummy, {"dummy0"}},
                                                                  {PlayerObjectCamera, {"cam0", "cam1"}},
                                                                  {PlayerObjectLight, {"omni0"}},
                                                                  {PlayerObjectBone, {}},
                                                                  {PlayerObjectMaterial, {"mat0", "mat1"}}};
    for (const auto &[kind, names] : expected) {
        ASSERT_EQ(GetPlayerObjectCount(p, kind), static_cast<int32_t>(names.size())) << kind;
        for (size_t i = 0; i < names.size(); ++i)
            EXPECT_STREQ(GetPlayerObjectName(p, kind, int32_t(i)), names[i].c_str());
        EXPECT_EQ(GetPlayerObjectName(p, kind, int32_t(names.size())), nullptr);
        EXPECT_EQ(GetPlayerObjectName(p, kind, -1), nullptr);
    }
    for (int32_t kind : {0, 7, -1, INT32_MAX}) EXPECT_EQ(GetPlayerObjectCount(p, kind), 0) << kind;
    EXPECT_EQ(FindPlayerCamera(p, "cam1"), 1);
    EXPECT_EQ(FindPlayerCamera(p, "cam"), -1);
    EXPECT_EQ(FindPlayerCamera(p, nullptr), -1);
    // The embedded texture is sixteen bytes of no image: told, and the scene plays without it.
    ASSERT_EQ(GetPlayerTextureCount(p), 1);
    PlayerTextureInfo info{};
    ASSERT_EQ(GetPlayerTextureInfo(p, 0, &info), PlayerStatusOk);
    EXPECT_EQ(info.number, 1u);
    EXPECT_EQ(info.mapKind, 0x10000u);
    EXPECT_EQ(info.embedded, 1);
    EXPECT_EQ(info.byteSize, 16u);
    EXPECT_STREQ(info.name, "");
    EXPECT_EQ(info.width, 0);
    EXPECT_EQ(GetPlayerTextureInfo(p, 1, &info), PlayerStatusOutOfRange);
    EXPECT_EQ(GetPlayerTextureInfo(p, 0, nullptr), PlayerStatusBadArgument);
    ASSERT_EQ(GetPlayerNoteCount(p), 1);
    EXPECT_STREQ(GetPlayerNote(p, 0),
                 "The embedded texture 1 is not shown: not an image the player decodes (PNG, BMP, TGA or JPEG).");
    EXPECT_EQ(GetPlayerNote(p, 1), nullptr);
    std::vector<uint32_t> pixels(64 * 48);
    EXPECT_EQ(DrawPlayerFrame(p, 0, PlayerCameraDefault, pixels.data(), 64, 48, 256, PlayerPixelsXRGB), PlayerStatusOk);
}

// Each argument out of its range, alone: the status, a message that names it, and the caller's pixels and
// the player's state untouched.
TEST(PlayerInterface, DrawingRefusesEveryArgumentOutOfItsRange) {
    Opened opened(reader_test::LargeScene(SmallShape()).bytes);
    ASSERT_EQ(opened.status, PlayerStatusOk);
    Player *p = opened.player;
    std::vector<uint32_t> pixels(64 * 64, 0xABCDEF01);
    const struct {
        int32_t tick, camera, width, height, pitch, format, status;
        const char *says;
    } cases[] = {
        {-1, -1, 8, 8, 32, PlayerPixelsRGBA, PlayerStatusOutOfRange,
         "the tick -1 is outside the file's range 0 to 16000"},
        {16001, -1, 8, 8, 32, PlayerPixelsRGBA, PlayerStatusOutOfRange, "outside"},
        {INT32_MIN, -1, 8, 8, 32, PlayerPixelsRGBA, PlayerStatusOutOfRange, "outside"},
        {INT32_MAX, -1, 8, 8, 32, PlayerPixelsRGBA, PlayerStatusOutOfRange, "outside"},
        {0, 2, 8, 8, 32, PlayerPixelsRGBA, PlayerStatusOutOfRange, "the file has no camera 2 (it holds 2)"},
        {0, -3, 8, 8, 32, PlayerPixelsRGBA, PlayerStatusOutOfRange, "no camera -3"},
        {0, INT32_MIN, 8, 8, 32, PlayerPixelsRGBA, PlayerStatusOutOfRange, "no camera"},
        {0, -1, 0, 8, 32, PlayerPixelsRGBA, PlayerStatusBadArgument, "no picture of 0 x 8 pixels"},
        {0, -1, 8, -8, 32, PlayerPixelsRGBA, PlayerStatusBadArgument, "8 x -8"},
        {0, -1, 8193, 1, 40000, PlayerPixelsRGBA, PlayerStatusBadArgument, "8193 x 1"},
        {0, -1, 8192, 8192, 32768, PlayerPixelsRGBA, PlayerStatusBadArgument, "at most 16 Mi pixels"},
        {0, -1, INT32_MAX, INT32_MAX, INT32_MAX, PlayerPixelsRGBA, PlayerStatusBadArgument, "pixels"},
        {0, -1, 8, 8, 31, PlayerPixelsRGBA, PlayerStatusBadArgument, "a pitch of 31 bytes"},
        {0, -1, 8, 8, -32, PlayerPixelsRGBA, PlayerStatusBadArgument, "pitch"},
        {0, -1, 8, 8, 32, 0, PlayerStatusBadArgument, "no pixel format 0"},
        {0, -1, 8, 8, 32, 3, PlayerStatusBadArgument, "format 3"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.says);
        EXPECT_EQ(DrawPlayerFrame(p, c.tick, c.camera, pixels.data(), c.width, c.height, c.pitch, c.format), c.status);
        EXPECT_NE(std::string(GetPlayerMessage(p)).find(c.says), std::string::npos) << GetPlayerMessage(p);
        EXPECT_EQ(pixels, std::vector<uint32_t>(64 * 64, 0xABCDEF01));
    }
    EXPECT_EQ(DrawPlayerFrame(p, 0, -1, nullptr, 8, 8, 32, PlayerPixelsRGBA), PlayerStatusBadArgument);
    // The last end of the range is drawn, and a success clears the message.
    EXPECT_EQ(DrawPlayerFrame(p, 16000, 1, pixels.data(), 8, 8, 32, PlayerPixelsRGBA), PlayerStatusOk);
    EXPECT_STREQ(GetPlayerMessage(p), "");
    int32_t first = 0;
    EXPECT_EQ(GetPlayerTimeRange(p, &first, nullptr), PlayerStatusBadArgument);
}

// A scene whose range spans every 32-bit tick is drawn at both ends and at 0, its keys held beyond them.
TEST(PlayerInterface, TheRangeMaySpanEveryTick) {
    reader_test::LargeSceneShape shape = SmallShape();
    shape.verticesPerMesh = 24;  // faces that are no lines
    reader_test::FileBuilder scene = reader_test::LargeScene(shape);
    reader_test::PutU32(scene.bytes, 20, 0x80000000u);  // the header's range: its start, then its end
    reader_test::PutU32(scene.bytes, 24, 0x7FFFFFFFu);
    Opened opened(scene.bytes);
    ASSERT_EQ(opened.status, PlayerStatusOk) << GetPlayerMessage(nullptr);
    int32_t first = 0, last = 0;
    ASSERT_EQ(GetPlayerTimeRange(opened.player, &first, &last), PlayerStatusOk);
    EXPECT_EQ(first, INT32_MIN);
    EXPECT_EQ(last, INT32_MAX);
    std::vector<uint32_t> atStart(32 * 24), before(32 * 24), atEnd(32 * 24), after(32 * 24);
    for (const auto &[tick, pixels] : std::vector<std::pair<int32_t, uint32_t *>>{
             {INT32_MIN, atStart.data()}, {0, before.data()}, {INT32_MAX, atEnd.data()}, {2400, after.data()}}) {
        ASSERT_EQ(DrawPlayerFrame(opened.player, tick, PlayerCameraFraming, pixels, 32, 24, 128, PlayerPixelsXRGB),
                  PlayerStatusOk)
            << tick;
    }
    // The keys run from 0 to 320 with both ends held: before them the scene stands as at 0, after them as at 320.
    EXPECT_EQ(atStart, before);
    EXPECT_NE(atStart, atEnd) << "the keys move nothing that is seen";
    ASSERT_EQ(DrawPlayerFrame(opened.player, 320, PlayerCameraFraming, after.data(), 32, 24, 128, PlayerPixelsXRGB),
              PlayerStatusOk);
    EXPECT_EQ(atEnd, after);
}

// Both layouts hold the same colours, rows pitch bytes apart, the bytes between rows left as they were.
TEST(PlayerInterface, PixelsInBothLayoutsAtAnyPitch) {
    reader_test::LargeSceneShape shape = SmallShape();
    shape.verticesPerMesh = 24;  // faces that are no lines
    Opened opened(reader_test::LargeScene(shape).bytes);
    ASSERT_EQ(opened.status, PlayerStatusOk);
    const int w = 37, h = 23, pitch = w * 4 + 12;
    std::vector<uint32_t> xrgb(w * h);
    ASSERT_EQ(DrawPlayerFrame(opened.player, 4000, PlayerCameraFraming, xrgb.data(), w, h, w * 4, PlayerPixelsXRGB),
              PlayerStatusOk);
    size_t lit = 0;
    for (uint32_t pixel : xrgb) {
        EXPECT_EQ(pixel >> 24, 0u);
        lit += pixel != xrgb[0] ? 1 : 0;
    }
    EXPECT_GT(lit, 0u) << "the frame shows nothing but its background";
    std::vector<uint8_t> rgba(size_t(pitch) * h, 0x5A);
    ASSERT_EQ(DrawPlayerFrame(opened.player, 4000, PlayerCameraFraming, rgba.data(), w, h, pitch, PlayerPixelsRGBA),
              PlayerStatusOk);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const uint8_t *at = &rgba[size_t(y) * pitch + 4 * x];
            const uint32_t pixel = xrgb[size_t(y) * w + x];
            ASSERT_EQ(at[0], uint8_t(pixel >> 16));
            ASSERT_EQ(at[1], uint8_t(pixel >> 8));
            ASSERT_EQ(at[2], uint8_t(pixel));
            ASSERT_EQ(at[3], 255);
        }
        for (int b = w * 4; b < pitch; ++b) ASSERT_EQ(rgba[size_t(y) * pitch + b], 0x5A);
    }
    // The same frame again, and after a frame of another size, is the same frame.
    std::vector<uint32_t> again(w * h), other(5 * 5);
    ASSERT_EQ(DrawPlayerFrame(opened.player, 9000, 1, other.data(), 5, 5, 20, PlayerPixelsXRGB), PlayerStatusOk);
    ASSERT_EQ(DrawPlayerFrame(opened.player, 4000, PlayerCameraFraming, again.data(), w, h, w * 4, PlayerPixelsXRGB),
              PlayerStatusOk);
    EXPECT_EQ(again, xrgb);
}

TEST(PlayerInterface, SecondsBecomeTicks) {
    const struct {
        double seconds;
        int32_t status, ticks;
    } cases[] = {
        {0.0, PlayerStatusOk, 0},
        {1.0, PlayerStatusOk, 4800},
        {-0.2, PlayerStatusOk, -960},
        {1.0 / 9600.0, PlayerStatusOk, 1},  // half a tick rounds away from 0
        {-1.0 / 9600.0, PlayerStatusOk, -1},
        {2147483647.0 / 4800.0, PlayerStatusOk, INT32_MAX},
        {-2147483648.0 / 4800.0, PlayerStatusOk, INT32_MIN},
        {2147483648.0 / 4800.0, PlayerStatusOutOfRange, 7},
        {1e300, PlayerStatusOutOfRange, 7},
        {std::nan(""), PlayerStatusBadArgument, 7},
        {std::numeric_limits<double>::infinity(), PlayerStatusBadArgument, 7},
        {-std::numeric_limits<double>::infinity(), PlayerStatusBadArgument, 7},
    };
    for (const auto &c : cases) {
        int32_t ticks = 7;
        EXPECT_EQ(ConvertPlayerSecondsToTicks(c.seconds, &ticks), c.status) << c.seconds;
        EXPECT_EQ(ticks, c.ticks) << c.seconds;
    }
    EXPECT_EQ(ConvertPlayerSecondsToTicks(1.0, nullptr), PlayerStatusBadArgument);
}

// Every cut of a small scene, and every bit flipped in it, opens as the reader reads it: refused with the
// reader's own words, or opened and drawn at both ends of its range and between them.
TEST(PlayerInterface, CutAndDamagedFilesAreRefusedWithTheReadersWords) {
    reader_test::LargeSceneShape shape = SmallShape();
    shape.meshes = 2;
    shape.cameras = 1;
    shape.skins = true;
    shape.keysPerNode = 2;
    std::vector<Bytes> damaged;
    for (const Bytes &good :
         {reader_test::LargeScene(shape).bytes, SkinnedMeshFile().bytes, MotionFile({"a", "b"}).bytes}) {
        for (size_t length = 0; length < good.size(); ++length)
            damaged.emplace_back(good.begin(), good.begin() + length);
        for (size_t byte = 0; byte < good.size(); ++byte) {
            for (int bit = 0; bit < 8; ++bit) {
                damaged.push_back(good);
                damaged.back()[byte] ^= uint8_t(1u << bit);
            }
        }
    }
    size_t opened = 0;
    std::vector<uint32_t> pixels(16 * 12);
    for (const Bytes &bytes : damaged) {
        // An exact-size buffer, so that a read past its end is caught by the address checks.
        std::unique_ptr<uint8_t[]> exact(new uint8_t[bytes.size() + (bytes.empty() ? 1 : 0)]);
        if (!bytes.empty()) std::memcpy(exact.get(), bytes.data(), bytes.size());
        Player *p = nullptr;
        const int32_t status = OpenPlayerBytes(exact.get(), bytes.size(), nullptr, nullptr, &p);
        const kiro::reader::CheckResult check =
            kiro::reader::CheckBytes(std::span<const uint8_t>(exact.get(), bytes.size()),
                                     kiro::reader::BodyReaderRegistry::BuiltIn(), kiro::reader::CheckDepth::WholeFile);
        if (status != PlayerStatusOk) {
            ASSERT_EQ(status, PlayerStatusBadFile);
            ASSERT_EQ(p, nullptr);
            ASSERT_FALSE(check.ok) << "the player refused what the reader reads: " << GetPlayerMessage(nullptr);
            ASSERT_EQ(GetPlayerMessage(nullptr), check.message);
            continue;
        }
        ASSERT_TRUE(check.ok) << check.message;
        ++opened;
        int32_t first = 0, last = 0;
        ASSERT_EQ(GetPlayerTimeRange(p, &first, &last), PlayerStatusOk);
        if (GetPlayerFileKind(p) == PlayerFileMotion) {
            ClosePlayer(p);
            continue;
        }
        // Both ends of the range, through the file's camera and through the framing.
        const struct { int32_t tick, camera; } frames[] = {{first, PlayerCameraDefault}, {last, PlayerCameraFraming}};
        for (const auto &frame : frames) {
            const int32_t drawn =
                DrawPlayerFrame(p, frame.tick, frame.camera, pixels.data(), 16, 12, 64, PlayerPixelsXRGB);
            ASSERT_TRUE(drawn == PlayerStatusOk || drawn == PlayerStatusOutOfMemory) << GetPlayerMessage(p);
        }
        ClosePlayer(p);
    }
    EXPECT_GT(opened, 0u);
}

// Textures by name: through the client's source, and in the file's folder or the one given, by the last part
// of the name alone, so that a name leads to no file outside the folder.
TEST_F(PlayerFolderTest, TexturesByNameComeFromTheSourceOrTheFolder) {
    reader_test::LargeSceneShape shape = SmallShape();
    shape.textureNames = true;
    const Bytes scene = reader_test::LargeScene(shape).bytes;
    struct Source {
        Bytes image;
        std::vector<std::string> asked;
        int32_t answer = 1;
    } source{PngOf(4, 2, 0x336699), {}, 1};
    auto give = [](void *user, const char *name, const void **bytes, size_t *size) -> int32_t {
        auto *s = static_cast<Source *>(user);
        s->asked.push_back(name);
        *bytes = s->image.data();
        *size = s->image.size();
        return s->answer;
    };
    PlayerTextureInfo info{};
    {
        Opened opened(scene, give, &source);
        ASSERT_EQ(opened.status, PlayerStatusOk);
        EXPECT_EQ(source.asked, std::vector<std::string>{"tex1.png"});
        ASSERT_EQ(GetPlayerTextureInfo(opened.player, 0, &info), PlayerStatusOk);
        EXPECT_EQ(info.embedded, 0);
        EXPECT_STREQ(info.name, "tex1.png");
        EXPECT_EQ(info.width, 4);
        EXPECT_EQ(info.height, 2);
        EXPECT_EQ(GetPlayerNoteCount(opened.player), 0);
    }
    source.answer = 0;
    {
        Opened opened(scene, give, &source);
        ASSERT_EQ(opened.status, PlayerStatusOk);
        ASSERT_EQ(GetPlayerNoteCount(opened.player), 1);
        EXPECT_STREQ(GetPlayerNote(opened.player, 0),
                     "The texture 1 (\"tex1.png\") is not shown: its image file was not found.");
    }
    {
        Opened opened(scene);  // no source: every named texture is missing
        ASSERT_EQ(opened.status, PlayerStatusOk);
        EXPECT_EQ(GetPlayerNoteCount(opened.player), 1);
    }
    {
        // A name that would drive the terminal of whoever prints the note is written as the tools write it.
        reader_test::LargeSceneShape hostile = shape;
        hostile.textureName = "a\x1b]0;owned\x07\nb.png";
        Opened opened(reader_test::LargeScene(hostile).bytes);
        ASSERT_EQ(opened.status, PlayerStatusOk);
        ASSERT_EQ(GetPlayerNoteCount(opened.player), 1);
        EXPECT_STREQ(GetPlayerNote(opened.player, 0),
                     "The texture 1 (\"a\\u001b]0;owned\\u0007\\u000ab.png\") is not shown: its image file was not "
                     "found.");
    }

    // The path variant reads the image beside the file, or in the folder given.
    const std::string path = Write("scene.scn", scene);
    {
        Opened opened(path);
        ASSERT_EQ(opened.status, PlayerStatusOk) << GetPlayerMessage(nullptr);
        EXPECT_EQ(GetPlayerNoteCount(opened.player), 1) << "no image beside the file yet";
    }
    Write("tex1.png", PngOf(3, 3, 0xFF0000));
    {
        Opened opened(path);
        ASSERT_EQ(opened.status, PlayerStatusOk);
        ASSERT_EQ(GetPlayerTextureInfo(opened.player, 0, &info), PlayerStatusOk);
        EXPECT_EQ(info.width, 3);
    }
    std::filesystem::create_directory(folder / "maps");
    Write("maps/tex1.png", PngOf(5, 1, 0x00FF00));
    {
        Opened opened(path, (folder / "maps").c_str());
        ASSERT_EQ(opened.status, PlayerStatusOk);
        ASSERT_EQ(GetPlayerTextureInfo(opened.player, 0, &info), PlayerStatusOk);
        EXPECT_EQ(info.width, 5);
    }
}

// A file that names "../x.png", "/abs/x.png" or "C:\\maps\\x.png" finds x.png in the folder and nowhere else.
TEST_F(PlayerFolderTest, ATextureNameLeadsToNoFileOutsideTheFolder) {
    // The folder above holds an image of the name, and so does the root of the scratch tree.
    const Bytes outside = PngOf(2, 2, 0xFFFFFF);
    std::ofstream(folder.parent_path() / "x.png", std::ios::binary)
        .write(reinterpret_cast<const char *>(outside.data()), outside.size());
    const std::vector<std::string> names = {
        "../x.png", "..\\x.png", (folder.parent_path() / "x.png").string(), "C:\\maps\\..\\x.png", "..", "x.png/", ""};
    for (const std::string &name : names) {
        SCOPED_TRACE(name);
        reader_test::LargeSceneShape shape = SmallShape();
        shape.textureNames = true;
        shape.textureName = name;
        const std::string path = Write("scene.scn", reader_test::LargeScene(shape).bytes);
        std::filesystem::remove(folder / "x.png");
        PlayerTextureInfo info{};
        {
            Opened opened(path);
            ASSERT_EQ(opened.status, PlayerStatusOk) << GetPlayerMessage(nullptr);
            ASSERT_EQ(GetPlayerTextureInfo(opened.player, 0, &info), PlayerStatusOk);
            EXPECT_EQ(info.width, 0) << "found outside the folder";
        }
        Write("x.png", PngOf(6, 1, 0x0000FF));
        Opened opened(path);
        ASSERT_EQ(opened.status, PlayerStatusOk);
        ASSERT_EQ(GetPlayerTextureInfo(opened.player, 0, &info), PlayerStatusOk);
        const bool namesX = name.ends_with("x.png");
        EXPECT_EQ(info.width, namesX ? 6 : 0) << (namesX ? "not found in the folder" : "a name of no file found one");
    }
}

TEST_F(PlayerFolderTest, APathThatIsNoFileIsUnreadable) {
    Player *p = reinterpret_cast<Player *>(1);
    EXPECT_EQ(OpenPlayerFile((folder / "none.scn").c_str(), nullptr, &p), PlayerStatusUnreadable);
    EXPECT_EQ(p, nullptr);
    EXPECT_NE(std::string(GetPlayerMessage(nullptr)).find("No such file or directory"), std::string::npos);
    EXPECT_EQ(OpenPlayerFile(folder.c_str(), nullptr, &p), PlayerStatusUnreadable);
    EXPECT_NE(std::string(GetPlayerMessage(nullptr)).find("it is a folder, not a file"), std::string::npos);
    EXPECT_EQ(OpenPlayerFile(nullptr, nullptr, &p), PlayerStatusBadArgument);
    EXPECT_EQ(OpenPlayerBytes(nullptr, 10, nullptr, nullptr, &p), PlayerStatusBadArgument);
    EXPECT_EQ(OpenPlayerBytes(nullptr, 0, nullptr, nullptr, &p), PlayerStatusBadFile);
    EXPECT_EQ(p, nullptr);
    Opened opened(reader_test::LargeScene(SmallShape()).bytes);
    EXPECT_EQ(AttachPlayerMotionFile(opened.player, (folder / "none.act").c_str()), PlayerStatusUnreadable);
    EXPECT_NE(std::string(GetPlayerMessage(opened.player)).find("none.act"), std::string::npos);
    EXPECT_EQ(AttachPlayerMotionFile(opened.player, nullptr), PlayerStatusBadArgument);
}

// A motion goes with a skinned mesh alone, and a skinned mesh takes nothing but a motion whose bones it has.
TEST(PlayerInterface, AMotionIsAttachedOnlyWhereItCanPlay) {
    const reader_test::FileBuilder skinned = SkinnedMeshFile();
    Opened scene(reader_test::LargeScene(SmallShape()).bytes);
    Opened mesh(skinned.bytes);
    ASSERT_EQ(mesh.status, PlayerStatusOk) << GetPlayerMessage(nullptr);
    const Bytes motion = MotionFile({"root", "arm"}).bytes;
    const Bytes strangers = MotionFile({"other"}).bytes;
    Opened act(motion);
    ASSERT_EQ(act.status, PlayerStatusOk) << GetPlayerMessage(nullptr);
    EXPECT_EQ(GetPlayerFileKind(act.player), PlayerFileMotion);
    std::vector<uint32_t> pixels(16);
    EXPECT_EQ(DrawPlayerFrame(act.player, 0, -1, pixels.data(), 4, 4, 16, PlayerPixelsXRGB), PlayerStatusWrongKind);

    EXPECT_EQ(AttachPlayerMotionBytes(scene.player, motion.data(), motion.size()), PlayerStatusWrongKind);
    EXPECT_EQ(DetachPlayerMotion(scene.player), PlayerStatusWrongKind);
    EXPECT_EQ(AttachPlayerMotionBytes(mesh.player, skinned.bytes.data(), skinned.bytes.size()), PlayerStatusWrongKind);
    EXPECT_EQ(AttachPlayerMotionBytes(mesh.player, strangers.data(), strangers.size()), PlayerStatusWrongKind);
    EXPECT_STREQ(GetPlayerMessage(mesh.player), "no bone of the motion is a bone of the skinned mesh");
    EXPECT_EQ(AttachPlayerMotionBytes(mesh.player, motion.data(), motion.size() - 1), PlayerStatusBadFile);
    EXPECT_EQ(AttachPlayerMotionBytes(mesh.player, nullptr, 4), PlayerStatusBadArgument);
    EXPECT_EQ(AttachPlayerMotionBytes(mesh.player, motion.data(), motion.size()), PlayerStatusOk)
        << GetPlayerMessage(mesh.player);
    EXPECT_EQ(AttachPlayerMotionBytes(mesh.player, motion.data(), motion.size()), PlayerStatusOk)
        << "again, in place of the first";
    EXPECT_EQ(DrawPlayerFrame(mesh.player, 0, -1, pixels.data(), 4, 4, 16, PlayerPixelsXRGB), PlayerStatusOk);
    EXPECT_EQ(DetachPlayerMotion(mesh.player), PlayerStatusOk);
}

}  // namespace
