// Image decoding with stb_image, read from memory through callbacks that never step outside the bytes.
#include "player/image_decode.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "player/view_maths.h"

// The decoder's integer arithmetic wraps as the machine's does: a corrupt stream decodes to wrong pixels,
// never to undefined behaviour. Our own code below keeps the language's rules.
#pragma GCC push_options
#pragma GCC optimize("wrapv")
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_ONLY_BMP
#define STBI_ONLY_TGA
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STBI_NO_THREAD_LOCALS
#include <stb/stb_image.h>
#pragma GCC pop_options

namespace kiro::player {

namespace {

constexpr uint32_t kColorKey = 0x80000000u;

struct ByteSource {
    const uint8_t *bytes;
    size_t size;
    size_t at;
};

int ReadSource(void *user, char *data, int size) {
    auto *source = static_cast<ByteSource *>(user);
    const size_t count = std::min(static_cast<size_t>(std::max(size, 0)), source->size - source->at);
    std::memcpy(data, source->bytes + source->at, count);
    source->at += count;
    return static_cast<int>(count);
}

void SkipSource(void *user, int n) {
    auto *source = static_cast<ByteSource *>(user);
    if (n < 0) {
        source->at -= std::min(source->at, static_cast<size_t>(-static_cast<int64_t>(n)));
    } else {
        source->at += std::min(static_cast<size_t>(n), source->size - source->at);
    }
}

int SourceAtEnd(void *user) {
    const auto *source = static_cast<const ByteSource *>(user);
    return source->at >= source->size ? 1 : 0;
}

constexpr stbi_io_callbacks kSourceCalls = {ReadSource, SkipSource, SourceAtEnd};

// A 16-bit channel as an 8-bit texel channel, rounded to nearest as the exporter rounds it.
uint32_t ToByte(uint16_t channel) {
    return static_cast<uint32_t>(RoundToInt(static_cast<float>(channel) * (1.0f / 65536.0f) * 255.0f));
}

std::unique_ptr<OwnedTexture> NewTexture(int width, int height) {
    auto image = std::make_unique<OwnedTexture>();
    image->texels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0u);
    image->texture.pixels = image->texels.data();
    image->texture.imageWidth = image->texture.width = width;
    image->texture.imageHeight = image->texture.height = height;
    image->texture.pitch = width * 4;
    return image;
}

// The byte at, or 0 past the end, as the decoder reads a stream that has ended.
uint8_t ByteAt(std::span<const uint8_t> file, size_t at) { return at < file.size() ? file[at] : 0; }

// False when a Huffman table that the decoder could read from the file defines more than 256 codes. The
// decoder builds each table from its sixteen counts without bounding their sum, and a larger sum writes past
// its arrays. The segments are walked as the decoder walks them (each by its length, bytes before a marker
// skipped, the entropy-coded data after a scan header up to the next marker that is no restart), so every
// table it could reach is read here first; what the decoder refuses anyway is let through to it.
bool HuffmanTablesFit(std::span<const uint8_t> file) {
    size_t at = 0;
    while (at < file.size() && file[at] == 0xFF) ++at;
    if (at == 0 || at >= file.size() || file[at] != 0xD8) return true;  // not a JPEG to the decoder
    ++at;
    while (at < file.size()) {
        while (at < file.size() && file[at] != 0xFF) ++at;
        while (at < file.size() && file[at] == 0xFF) ++at;
        if (at >= file.size()) return true;
        const uint8_t marker = file[at++];
        if (marker == 0xD9) return true;                                                       // end of image
        if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) continue;  // no segment
        const size_t length = size_t{ByteAt(file, at)} << 8 | ByteAt(file, at + 1);
        if (marker == 0xC4) {
            size_t p = at + 2;
            int64_t left = static_cast<int64_t>(length) - 2;
            while (left > 0) {
                const uint8_t kind = ByteAt(file, p++);
                if ((kind >> 4) > 1 || (kind & 15) > 3) return true;  // the decoder refuses the segment
                uint32_t codes = 0;
                for (int i = 0; i < 16; ++i) codes += ByteAt(file, p++);
                if (codes > 256) return false;
                p += codes;
                left -= 17 + static_cast<int64_t>(codes);
            }
        }
        at += length;
        if (marker == 0xDA) {
            // Entropy-coded data: an 0xFF in it is followed by 0 (a stuffed byte) or by a restart marker.
            while (at < file.size()) {
                while (at < file.size() && file[at] != 0xFF) ++at;
                size_t next = at;
                while (next < file.size() && file[next] == 0xFF) ++next;
                if (next >= file.size()) return true;
                if (file[next] != 0x00 && (file[next] < 0xD0 || file[next] > 0xD7)) break;
                at = next + 1;
            }
        }
    }
    return true;
}

}  // namespace

std::unique_ptr<OwnedTexture> DecodeImage(std::span<const uint8_t> file, std::string &why) {
    const char *kNotAnImage = "not an image the player decodes (PNG, BMP, TGA or JPEG)";
    if (file.empty() || file.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
        why = file.empty() ? "an empty image file" : kNotAnImage;
        return nullptr;
    }
    if (!HuffmanTablesFit(file)) {
        why = "a corrupt JPEG image (a Huffman table of more than 256 codes)";
        return nullptr;
    }
    ByteSource source{file.data(), file.size(), 0};
    int width = 0, height = 0, channels = 0;
    if (!stbi_info_from_callbacks(&kSourceCalls, &source, &width, &height, &channels)) {
        why = kNotAnImage;
        return nullptr;
    }
    // A BMP stores a negative height for rows top-down; the decoder negates it, which has no result for the
    // lowest 32-bit value.
    const bool bmp = file.size() >= 2 && file[0] == 'B' && file[1] == 'M';
    if (bmp && height < 0 && height != std::numeric_limits<int>::min()) height = -height;
    if (width <= 0 || height <= 0 || width > kLargestImageSide || height > kLargestImageSide ||
        static_cast<size_t>(width) * static_cast<size_t>(height) * 8 > kLargestImagePixelBytes) {
        why = "an image of " + std::to_string(width) + " x " + std::to_string(height) +
              " pixels, which the player does not take (at most 16384 a side and 32 Mi pixels)";
        return nullptr;
    }
    source = ByteSource{file.data(), file.size(), 0};
    int decodedWidth = 0, decodedHeight = 0;
    stbi_us *decoded = stbi_load_16_from_callbacks(&kSourceCalls, &source, &decodedWidth, &decodedHeight, &channels, 4);
    if (decoded == nullptr) {
        why = std::string("an image the decoder cannot read: ") + stbi_failure_reason();
        return nullptr;
    }
    if (decodedWidth != width || decodedHeight != height) {
        stbi_image_free(decoded);
        why = kNotAnImage;
        return nullptr;
    }
    std::unique_ptr<OwnedTexture> image;
    try {
        image = NewTexture(width, height);
    } catch (...) {
        stbi_image_free(decoded);
        throw;
    }
    for (size_t i = 0; i < image->texels.size(); ++i) {
        const stbi_us *p = decoded + 4 * i;
        image->texels[i] = (ToByte(p[0]) << 16) | (ToByte(p[1]) << 8) | ToByte(p[2]);
    }
    stbi_image_free(decoded);
    return image;
}

std::unique_ptr<OwnedTexture> KeyedImage(const Texture &color, const Texture &mask) {
    auto keyed = NewTexture(color.width, color.height);
    keyed->texture.pitch = mask.pitch;
    for (size_t i = 0; i < keyed->texels.size(); ++i)
        keyed->texels[i] = mask.pixels[i] == 0 ? kColorKey : color.pixels[i];
    return keyed;
}

}  // namespace kiro::player
