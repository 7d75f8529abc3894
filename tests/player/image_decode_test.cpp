// Image files the player cannot take: each refused with the reason a note gives, never read past its end.
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "player/image_decode.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Encoded(const char *format, int width, int height) {
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3, 0x80);
    Bytes out;
    auto write = [](void *context, void *data, int size) {
        auto *bytes = static_cast<Bytes *>(context);
        bytes->insert(bytes->end(), static_cast<uint8_t *>(data), static_cast<uint8_t *>(data) + size);
    };
    if (std::strcmp(format, "png") == 0) stbi_write_png_to_func(write, &out, width, height, 3, rgb.data(), 0);
    if (std::strcmp(format, "bmp") == 0) stbi_write_bmp_to_func(write, &out, width, height, 3, rgb.data());
    if (std::strcmp(format, "tga") == 0) stbi_write_tga_to_func(write, &out, width, height, 3, rgb.data());
    if (std::strcmp(format, "jpg") == 0) stbi_write_jpg_to_func(write, &out, width, height, 3, rgb.data(), 90);
    return out;
}

// The decoder's verdict on bytes in a buffer of exactly their size.
std::string Verdict(const Bytes &bytes) {
    std::unique_ptr<uint8_t[]> exact(new uint8_t[bytes.size() + 1]);
    if (!bytes.empty()) std::memcpy(exact.get(), bytes.data(), bytes.size());
    std::string why;
    const auto image = kiro::player::DecodeImage(std::span<const uint8_t>(exact.get(), bytes.size()), why);
    return image != nullptr ? "decoded" : why;
}

TEST(PlayerImages, WhatIsNoImageIsNamed) {
    const Bytes png = Encoded("png", 4, 4);
    // The header's width and height (big-endian, after the signature and the IHDR tag) made others.
    auto sized = [&](uint32_t width, uint32_t height) {
        Bytes bytes = png;
        for (int i = 0; i < 4; ++i) {
            bytes[16 + i] = uint8_t(width >> (24 - 8 * i));
            bytes[20 + i] = uint8_t(height >> (24 - 8 * i));
        }
        return bytes;
    };
    const struct {
        const char *what;
        Bytes bytes;
        std::string verdict;
    } cases[] = {
        {"a PNG", png, "decoded"},
        {"a BMP", Encoded("bmp", 3, 5), "decoded"},
        {"a TGA", Encoded("tga", 3, 5), "decoded"},
        {"a JPEG", Encoded("jpg", 9, 7), "decoded"},
        {"nothing", {}, "an empty image file"},
        {"text", Bytes{'h', 'e', 'l', 'l', 'o'}, "not an image the player decodes (PNG, BMP, TGA or JPEG)"},
        {"a GIF", Bytes{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0},
         "not an image the player decodes (PNG, BMP, TGA or JPEG)"},
        {"a PNG too wide", sized(17000, 10),
         "an image of 17000 x 10 pixels, which the player does not take (at most 16384 a side and 32 Mi pixels)"},
        {"a PNG of too many pixels", sized(16384, 2100),
         "an image of 16384 x 2100 pixels, which the player does not take (at most 16384 a side and 32 Mi pixels)"},
        {"a PNG that states a size it does not hold", sized(300, 300),
         "an image the decoder cannot read: not enough pixels"},
    };
    for (const auto &c : cases) EXPECT_EQ(Verdict(c.bytes), c.verdict) << c.what;
}

// Every cut of each format's file is refused or decoded, with nothing read beyond the cut.
TEST(PlayerImages, CutFilesAreRefusedWithinTheirBytes) {
    for (const char *format : {"png", "bmp", "tga", "jpg"}) {
        const Bytes whole = Encoded(format, 6, 5);
        for (size_t length = 0; length < whole.size(); ++length) {
            const std::string verdict = Verdict(Bytes(whole.begin(), whole.begin() + length));
            EXPECT_FALSE(verdict.empty()) << format << " cut at " << length;
        }
    }
}

// A diffuse image keyed by its opacity image: the colour key where the mask is black.
TEST(PlayerImages, AKeyedImageTakesTheColourKeyWhereTheMaskIsBlack) {
    std::string why;
    auto color = kiro::player::DecodeImage(Encoded("png", 2, 1), why);
    auto mask = kiro::player::DecodeImage(Encoded("png", 2, 1), why);
    ASSERT_NE(color, nullptr);
    ASSERT_NE(mask, nullptr);
    mask->texels[1] = 0;
    const auto keyed = kiro::player::KeyedImage(color->texture, mask->texture);
    EXPECT_EQ(keyed->texels, (std::vector<uint32_t>{0x808080, 0x80000000}));
    EXPECT_EQ(keyed->texture.pixels, keyed->texels.data());
    EXPECT_EQ(keyed->texture.pitch, 8);
}

}  // namespace
