// Images of bitmap maps as the host loads them: files within the size limits keep every pixel, and
// hostile headers (sizes that are not positive, beyond a side of 16384 or 256 MiB of 16-bit pixels)
// and hostile pixel streams leave the map without an image at once, never running into the decoder's
// undefined behaviour.
#include <gtest/gtest.h>

#include <kiro_testing/desktop_test.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "stdmat.h"

using namespace kiro::testing;

namespace {

using Bytes = std::vector<uint8_t>;

void U8(Bytes &b, uint32_t v) { b.push_back(static_cast<uint8_t>(v)); }
void U16(Bytes &b, uint32_t v) {
    U8(b, v & 0xFF);
    U8(b, (v >> 8) & 0xFF);
}
void U32(Bytes &b, uint32_t v) {
    U16(b, v & 0xFFFF);
    U16(b, v >> 16);
}
void U16Big(Bytes &b, uint32_t v) {
    U8(b, (v >> 8) & 0xFF);
    U8(b, v & 0xFF);
}
void U32Big(Bytes &b, uint32_t v) {
    U16Big(b, v >> 16);
    U16Big(b, v & 0xFFFF);
}

// A BMP of 24-bit pixels (0x00RRGGBB, rows top first) stored bottom-up for a positive height and
// top-down for a negative one; heightField is written as it is given.
Bytes Bmp(int32_t width, int32_t heightField, const std::vector<uint32_t> &pixels = {}) {
    const int32_t rows = heightField < 0 && heightField != INT32_MIN ? -heightField : heightField;
    const size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
    const bool havePixels = !pixels.empty();
    Bytes b{'B', 'M'};
    U32(b, static_cast<uint32_t>(54 + (havePixels ? stride * static_cast<size_t>(rows) : 0)));
    U32(b, 0);
    U32(b, 54);  // the pixels follow the headers
    U32(b, 40);
    U32(b, static_cast<uint32_t>(width));
    U32(b, static_cast<uint32_t>(heightField));
    U16(b, 1);
    U16(b, 24);
    for (int i = 0; i < 6; ++i) U32(b, 0);  // no compression; sizes, resolutions and palette unstated
    if (!havePixels) return b;
    for (int32_t r = 0; r < rows; ++r) {
        const int32_t row = heightField < 0 ? r : rows - 1 - r;
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t p = pixels[static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(x)];
            U8(b, p);
            U8(b, p >> 8);
            U8(b, p >> 16);
        }
        b.resize(b.size() + stride - static_cast<size_t>(width) * 3, 0);
    }
    return b;
}

// A TGA header: true colour, 32 bits, rows top first; run-length coded when rle.
Bytes TgaHeader(uint32_t width, uint32_t height, bool rle) {
    Bytes b{0, 0, static_cast<uint8_t>(rle ? 10 : 2), 0, 0, 0, 0, 0, 0, 0, 0, 0};
    U16(b, width);
    U16(b, height);
    U8(b, 32);
    U8(b, 0x28);
    return b;
}

// An uncompressed TGA whose every pixel is 0x00RRGGBB colour with alpha 0xFF.
Bytes SolidTga(uint32_t width, uint32_t height, uint32_t colour) {
    Bytes b = TgaHeader(width, height, false);
    for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) {
        for (uint32_t byte : {colour, colour >> 8, colour >> 16, 0xFFu}) U8(b, byte);
    }
    return b;
}

// A PNG's signature and header chunk alone (the checksum is not looked at before the header is).
Bytes PngHeader(uint32_t width, uint32_t height, uint8_t depth) {
    Bytes b{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    U32Big(b, 13);
    for (char c : {'I', 'H', 'D', 'R'}) U8(b, static_cast<uint8_t>(c));
    U32Big(b, width);
    U32Big(b, height);
    for (uint8_t v : {depth, uint8_t{6}, uint8_t{0}, uint8_t{0}, uint8_t{0}}) U8(b, v);  // RGBA, no interlace
    U32Big(b, 0);
    return b;
}

// A baseline JPEG of one grey component whose every 8 x 8 block has the DC difference +32767
// (category 15, all bits set) and no AC coefficient, with a quantisation table of 16-bit entries.
Bytes ExtremeDcJpeg(uint16_t width, uint16_t height, uint16_t quant = 1) {
    Bytes b{0xFF, 0xD8, 0xFF, 0xDB, 0x00, 0x83, 0x10};
    for (int i = 0; i < 64; ++i) U16Big(b, quant);
    for (uint8_t v : {0xFF, 0xC0, 0x00, 0x0B, 0x08}) U8(b, v);
    U16Big(b, height);
    U16Big(b, width);
    for (uint8_t v : {0x01, 0x01, 0x11, 0x00}) U8(b, v);
    for (uint8_t tableClass : {0x00, 0x10}) {  // DC: the one code 0 is category 15; AC: code 0 ends the block
        for (uint8_t v : {0xFF, 0xC4, 0x00, 0x14}) U8(b, v);
        U8(b, tableClass);
        U8(b, 1);
        for (int i = 1; i < 16; ++i) U8(b, 0);
        U8(b, tableClass == 0 ? 15 : 0);
    }
    for (uint8_t v : {0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x3F, 0x00}) U8(b, v);
    // Each block is 17 bits: 0, fifteen 1s, 0; padded with 1s; a 0xFF byte is followed by 0x00.
    std::vector<bool> bits;
    for (size_t block = 0; block < size_t{width} / 8 * (height / 8); ++block) {
        bits.push_back(false);
        for (int i = 0; i < 15; ++i) bits.push_back(true);
        bits.push_back(false);
    }
    while (bits.size() % 8 != 0) bits.push_back(true);
    for (size_t i = 0; i < bits.size(); i += 8) {
        uint8_t byte = 0;
        for (size_t k = 0; k < 8; ++k) byte = static_cast<uint8_t>((byte << 1) | (bits[i + k] ? 1 : 0));
        U8(b, byte);
        if (byte == 0xFF) U8(b, 0);
    }
    U8(b, 0xFF);
    U8(b, 0xD9);
    return b;
}

class BitmapTest : public ScriptedDesktopTest {
protected:
    void SetUp() override {
        ScriptedDesktopTest::SetUp();
        folder_ = std::filesystem::path(testing::TempDir()) / ("kiro_bitmaps_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        MapDrive('C', folder_.string());
    }
    void TearDown() override {
        ScriptedDesktopTest::TearDown();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    // The map of an image file holding the bytes; the map keeps the image it loads.
    BitmapTex *Map(const std::string &name, const Bytes &bytes) {
        std::ofstream(folder_ / name, std::ios::binary)
            .write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        maps_.emplace_back(NewDefaultBitmapTex());
        maps_.back()->SetMapName(("C:\\" + name).c_str());
        return maps_.back().get();
    }

    static std::vector<uint32_t> Pixels(const Bitmap &image) {
        std::vector<uint32_t> rows;
        std::vector<BMM_Color_64> row(static_cast<size_t>(image.Width()));
        for (int y = 0; y < image.Height(); ++y) {
            EXPECT_EQ(image.GetPixels(0, y, image.Width(), row.data()), 1);
            for (const BMM_Color_64 &p : row) {
                // 8-bit files widen each channel to v * 257.
                EXPECT_EQ(p.r % 257, 0);
                rows.push_back((uint32_t{p.r} / 257 << 16) | (uint32_t{p.g} / 257 << 8) | (uint32_t{p.b} / 257));
            }
        }
        return rows;
    }

    // Every pixel's four channels as they are held, rows top first.
    static std::vector<BMM_Color_64> Held(const Bitmap &image) {
        std::vector<BMM_Color_64> pixels(static_cast<size_t>(image.Width()) * static_cast<size_t>(image.Height()));
        for (int y = 0; y < image.Height(); ++y)
            EXPECT_EQ(image.GetPixels(0, y, image.Width(), &pixels[static_cast<size_t>(y) * image.Width()]), 1);
        return pixels;
    }

    std::filesystem::path folder_;
    std::vector<std::unique_ptr<BitmapTex>> maps_;
};

TEST_F(BitmapTest, ImagesWithinTheLimitsKeepTheirSizeAndPixels) {
    const std::vector<uint32_t> four = {0x102030, 0x405060, 0x708090, 0xA0B0C0, 0xD0E0F0, 0x0A0B0C};
    struct Case {
        const char *name;
        Bytes file;
        int width, height;
        std::vector<uint32_t> pixels;  // rows top first; empty: one colour, 0x336699
    };
    const Case cases[] = {
        {"bottom-up.bmp", Bmp(3, 2, four), 3, 2, four},
        {"top-down.bmp", Bmp(3, -2, four), 3, 2, four},
        {"widest.tga", SolidTga(16384, 1, 0x336699), 16384, 1, {}},
        {"tallest.tga", SolidTga(1, 16384, 0x336699), 1, 16384, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Bitmap *image = Map(c.name, c.file)->GetBitmap(0);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->Width(), c.width);
        EXPECT_EQ(image->Height(), c.height);
        const std::vector<uint32_t> expected =
            c.pixels.empty() ? std::vector<uint32_t>(static_cast<size_t>(c.width) * c.height, 0x336699) : c.pixels;
        EXPECT_EQ(Pixels(*image), expected);
    }
}

TEST_F(BitmapTest, HeadersBeyondTheLimitsLeaveTheMapWithoutImage) {
    Bytes rle = TgaHeader(20000, 20000, true);
    for (int i = 0; i < 10; ++i) rle.insert(rle.end(), {0xFF, 0x10, 0x20, 0x30, 0xFF});  // runs of 128 pixels
    struct Case {
        const char *name;
        Bytes file;
    };
    const Case cases[] = {
        // Both were found by fuzzing: the decoder negated the height, and ran a minute into 1.6 GB.
        {"lowest-height.bmp", Bmp(1, INT32_MIN)},
        {"huge-run-length.tga", rle},
        {"no-width.bmp", Bmp(0, 4)},
        {"no-height.bmp", Bmp(4, 0)},
        {"negative-width.bmp", Bmp(-4, 4)},
        {"too-wide.bmp", Bmp(16385, 1)},
        {"too-tall-top-down.bmp", Bmp(1, -16385)},
        {"too-wide.tga", TgaHeader(16385, 1, true)},
        // 4096 x 8192 pixels of 8 bytes are the 256 MiB allowed; one row more is not.
        {"too-many-pixels.tga", TgaHeader(4096, 8193, true)},
        {"too-large-16-bit.png", PngHeader(16384, 16384, 16)},
        {"too-wide.png", PngHeader(20000, 1, 8)},
        {"too-wide.jpg", ExtremeDcJpeg(16392, 8)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BitmapTex *map = Map(c.name, c.file);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(map->GetBitmap(0), nullptr);
        // Refused from the header: nothing of the claimed size is decoded.
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 2.0);
    }
}

// A stream within the size limits whose DC values add up past 32 bits (blocks of +32767: the sum
// passes 2^31 at the 65539th of 67584) decodes to the same pixels every time: corrupt pixels, but
// defined ones.
TEST_F(BitmapTest, OverflowingJpegCoefficientsDecodeTheSameEveryTime) {
    const Bytes file = ExtremeDcJpeg(16384, 264);
    Bitmap *first = Map("extreme-dc-1.jpg", file)->GetBitmap(0);
    Bitmap *second = Map("extreme-dc-2.jpg", file)->GetBitmap(0);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->Width(), 16384);
    EXPECT_EQ(first->Height(), 264);
    const std::vector<BMM_Color_64> a = Held(*first), b = Held(*second);
    EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(BMM_Color_64)), 0);
}

}  // namespace
