// Image files the player cannot take: each refused with the reason a note gives, never read past its end.
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "player/image_decode.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Encoded(const char *format, int width, int height, int components = 3) {
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * components, 0x80);
    for (size_t i = 0; i < rgb.size(); i += 5) rgb[i] = static_cast<uint8_t>(i * 37);
    Bytes out;
    auto write = [](void *context, void *data, int size) {
        auto *bytes = static_cast<Bytes *>(context);
        bytes->insert(bytes->end(), static_cast<uint8_t *>(data), static_cast<uint8_t *>(data) + size);
    };
    if (std::strcmp(format, "png") == 0) stbi_write_png_to_func(write, &out, width, height, components, rgb.data(), 0);
    if (std::strcmp(format, "bmp") == 0) stbi_write_bmp_to_func(write, &out, width, height, components, rgb.data());
    if (std::strcmp(format, "tga") == 0) stbi_write_tga_to_func(write, &out, width, height, components, rgb.data());
    if (std::strcmp(format, "jpg") == 0) stbi_write_jpg_to_func(write, &out, width, height, components, rgb.data(), 90);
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
    // A JPEG one of whose Huffman tables counts more than 256 codes: the first table of its first DHT segment
    // or a later one of that segment (each table a class byte, sixteen counts, then as many values), and a
    // table of a segment after the scan.
    const Bytes jpeg = Encoded("jpg", 9, 7);
    auto overfull = [&](size_t table) {
        Bytes bytes = jpeg;
        size_t at = 0;
        while (at + 1 < bytes.size() && !(bytes[at] == 0xFF && bytes[at + 1] == 0xC4)) ++at;
        at += 4;  // the marker and the segment's length
        for (size_t t = 0; t < table; ++t) {
            size_t codes = 0;
            for (size_t c = 0; c < 16; ++c) codes += bytes[at + 1 + c];
            at += 17 + codes;
        }
        for (size_t c = 0; c < 16; ++c) bytes[at + 1 + c] = 0xFF;
        return bytes;
    };
    Bytes late = jpeg;  // a second scan's table: the image, then a DHT segment, before the end
    late.resize(late.size() - 2);
    for (uint8_t b : {0xFF, 0xC4, 0x00, 0x13, 0x00}) late.push_back(b);
    for (int c = 0; c < 16; ++c) late.push_back(0x20);
    late.push_back(0xFF);
    late.push_back(0xD9);
    const struct {
        const char *what;
        Bytes bytes;
        std::string verdict;
    } cases[] = {
        {"a JPEG of an overfull table", overfull(0), "a corrupt JPEG image (a Huffman table of more than 256 codes)"},
        {"a JPEG of an overfull fourth table", overfull(3),
         "a corrupt JPEG image (a Huffman table of more than 256 codes)"},
        {"a JPEG of an overfull table after its scan", late,
         "a corrupt JPEG image (a Huffman table of more than 256 codes)"},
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

// Every cut of each format's file, and every bit of it flipped, is refused with a reason or decoded, with
// nothing read beyond its bytes.
TEST(PlayerImages, CutAndDamagedFilesAreRefusedWithinTheirBytes) {
    for (const auto &[format, components] : std::vector<std::pair<const char *, int>>{{"png", 1},
                                                                                      {"png", 2},
                                                                                      {"png", 4},
                                                                                      {"bmp", 3},
                                                                                      {"bmp", 4},
                                                                                      {"tga", 1},
                                                                                      {"tga", 4},
                                                                                      {"jpg", 1},
                                                                                      {"jpg", 3}}) {
        const Bytes whole = Encoded(format, 6, 5, components);
        for (size_t length = 0; length < whole.size(); ++length) {
            const std::string verdict = Verdict(Bytes(whole.begin(), whole.begin() + length));
            EXPECT_FALSE(verdict.empty()) << format << " cut at " << length;
        }
        for (size_t byte = 0; byte < whole.size(); ++byte) {
            for (int bit = 0; bit < 8; ++bit) {
                Bytes damaged = whole;
                damaged[byte] ^= uint8_t(1u << bit);
                EXPECT_FALSE(Verdict(damaged).empty()) << format << " byte " << byte << " bit " << bit;
            }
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
    EXPECT_EQ(keyed->texels, (std::vector<uint32_t>{color->texels[0], 0x80000000}));
    EXPECT_EQ(keyed->texture.pixels, keyed->texels.data());
    EXPECT_EQ(keyed->texture.pitch, 8);
}

}  // namespace
