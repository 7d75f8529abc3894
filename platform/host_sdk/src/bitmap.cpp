// Host SDK stand-in: images of bitmap maps, read through the file calls and decoded with stb_image.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "stdmat.h"

// The decoder's integer arithmetic wraps as the machine's does: a corrupt stream (a JPEG whose DC
// differences add up past 32 bits, say) decodes to wrong pixels, never to undefined behaviour. Our own
// code below keeps the language's rules.
#pragma GCC push_options
#pragma GCC optimize("wrapv")
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_ONLY_BMP
#define STBI_ONLY_TGA
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STBI_MAX_DIMENSIONS 16384  // the decoder's own refusal of a longer side, behind the header check
#include <stb/stb_image.h>
#pragma GCC pop_options

Bitmap::Bitmap(int w, int h, std::vector<BMM_Color_64> px) : width(w), height(h), pixels(std::move(px)) {}
Bitmap::~Bitmap() = default;

int Bitmap::GetPixels(int x, int y, int count, BMM_Color_64 *out) const {
    if (out == nullptr || x < 0 || y < 0 || y >= height || count < 0 || count > width - x) return 0;
    const size_t first = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
    for (int i = 0; i < count; ++i) out[i] = pixels[first + static_cast<size_t>(i)];
    return 1;
}

namespace {

// The whole file, read as the host reads it: through the system's file calls, shared for reading,
// and closed again before the image is decoded.
bool ReadWholeFile(const char *path, std::vector<uint8_t> &bytes) {
    HANDLE file =
        CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const DWORD size = GetFileSize(file, nullptr);
    bool ok = size != INVALID_FILE_SIZE && size > 0;
    if (ok) {
        bytes.resize(size);
        DWORD read = 0;
        ok = ReadFile(file, bytes.data(), size, &read, nullptr) && read == size;
    }
    CloseHandle(file);
    return ok;
}

// The largest image taken: each side at most 16384 pixels, and its 16-bit pixels (8 bytes each) within
// 256 MiB. A header that claims more, or a side that is not positive, makes the image unreadable
// before a pixel is decoded: a few bytes can claim an image of gigabytes.
constexpr int kLargestSide = STBI_MAX_DIMENSIONS;
constexpr size_t kLargestPixelBytes = size_t{256} << 20;

// The decoder reads the file's bytes through these calls rather than from memory, so that a skip
// past the end that a header asks for stops at the end instead of pointing outside the bytes.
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

struct ImageSize {
    int width;
    int height;
};

// The size the image's header states, when it is one the loader takes. The decoder reads a BMP's
// height as signed (a negative height stores the rows top-down) and negates it, which has no result
// for the lowest 32-bit value; every other format states sizes that are never negative.
std::optional<ImageSize> ReadImageSize(const std::vector<uint8_t> &bytes) {
    ByteSource source{bytes.data(), bytes.size(), 0};
    int width = 0, height = 0, channels = 0;
    if (!stbi_info_from_callbacks(&kSourceCalls, &source, &width, &height, &channels)) return std::nullopt;
    const bool bmp = bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M';
    if (bmp && height < 0 && height != INT32_MIN) height = -height;
    if (width <= 0 || height <= 0 || width > kLargestSide || height > kLargestSide) return std::nullopt;
    if (static_cast<size_t>(width) * static_cast<size_t>(height) * sizeof(BMM_Color_64) > kLargestPixelBytes)
        return std::nullopt;
    return ImageSize{width, height};
}

std::unique_ptr<Bitmap> LoadBitmap(const char *path) {
    std::vector<uint8_t> bytes;
    if (path == nullptr || path[0] == '\0' || !ReadWholeFile(path, bytes)) return nullptr;
    if (bytes.size() > static_cast<size_t>(INT32_MAX)) return nullptr;
    const std::optional<ImageSize> size = ReadImageSize(bytes);
    if (!size) return nullptr;
    ByteSource source{bytes.data(), bytes.size(), 0};
    int width = 0, height = 0, channels = 0;
    // Four 16-bit channels whatever the file holds; 8-bit files are widened by the decoder (v * 257).
    stbi_us *decoded = stbi_load_16_from_callbacks(&kSourceCalls, &source, &width, &height, &channels, 4);
    if (decoded == nullptr) return nullptr;
    // Only the size the header was judged by is taken.
    if (width != size->width || height != size->height) {
        stbi_image_free(decoded);
        return nullptr;
    }
    std::vector<BMM_Color_64> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = BMM_Color_64{decoded[4 * i], decoded[4 * i + 1], decoded[4 * i + 2], decoded[4 * i + 3]};
    stbi_image_free(decoded);
    return std::make_unique<Bitmap>(width, height, std::move(pixels));
}

}  // namespace

Bitmap *BitmapTex::GetBitmap(TimeValue) {
    if (bitmap && bitmapName == static_cast<const char *>(mapName.data())) return bitmap.get();
    bitmap = LoadBitmap(mapName.data());
    bitmapName = mapName.data();
    return bitmap.get();
}
