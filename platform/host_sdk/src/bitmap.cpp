// Host SDK stand-in: images of bitmap maps, read through the file calls and decoded with stb_image.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "kiro_testing/host_images.h"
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
#define STBI_FAILURE_USERMSG       // the decoder's reasons in words a user reads ("Corrupt PNG"), for ImageBytesProblem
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

// The format a file's first bytes announce, for a reason that names it; null when they announce none of those
// the loader takes by a mark (a TGA file has none).
const char *AnnouncedFormat(std::span<const uint8_t> bytes) {
    const auto starts = [&](std::initializer_list<uint8_t> mark) {
        return bytes.size() >= mark.size() && std::equal(mark.begin(), mark.end(), bytes.begin());
    };
    if (starts({0x89, 'P', 'N', 'G'})) return "PNG";
    if (starts({'B', 'M'})) return "BMP";
    if (starts({0xFF, 0xD8})) return "JPEG";
    return nullptr;
}

// The size a PNG's or a BMP's header states, read by hand: the decoder refuses to tell a side beyond its limit.
std::optional<ImageSize> StatedSize(std::span<const uint8_t> bytes) {
    const auto big = [&](size_t at) {
        return static_cast<uint32_t>(bytes[at]) << 24 | static_cast<uint32_t>(bytes[at + 1]) << 16 |
               static_cast<uint32_t>(bytes[at + 2]) << 8 | bytes[at + 3];
    };
    const auto little = [&](size_t at) {
        return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
               static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
    };
    const auto side = [](int64_t value) { return static_cast<int>(std::min<int64_t>(value, INT32_MAX)); };
    const char *format = AnnouncedFormat(bytes);
    const std::string kind = format != nullptr ? format : "";
    const uint8_t ihdr[] = {'I', 'H', 'D', 'R'};
    if (kind == "PNG" && bytes.size() >= 24 && std::equal(std::begin(ihdr), std::end(ihdr), bytes.begin() + 12))
        return ImageSize{side(big(16)), side(big(20))};
    if (kind == "BMP" && bytes.size() >= 26) {
        const int64_t height = static_cast<int32_t>(little(22));
        return ImageSize{side(little(18)), side(height < 0 ? -height : height)};
    }
    return std::nullopt;
}

// What the decoder said of its last failure, in a clause of a reason.
std::string DecoderSaid() {
    const char *said = stbi_failure_reason();
    return said != nullptr && said[0] != '\0' ? std::string(" (the decoder says: ") + said + ")" : std::string();
}

// The size the image's header states, when it is one the loader takes; why not, else. The decoder reads a
// BMP's height as signed (a negative height stores the rows top-down) and negates it, which has no result for
// the lowest 32-bit value; every other format states sizes that are never negative.
std::optional<ImageSize> ReadImageSize(std::span<const uint8_t> bytes, std::string &why) {
    ByteSource source{bytes.data(), bytes.size(), 0};
    int width = 0, height = 0, channels = 0;
    if (!stbi_info_from_callbacks(&kSourceCalls, &source, &width, &height, &channels)) {
        const char *format = AnnouncedFormat(bytes);
        const std::optional<ImageSize> stated = StatedSize(bytes);
        if (stated && (stated->width > kLargestSide || stated->height > kLargestSide)) {
            why = "has a header that states an image of " + std::to_string(stated->width) + " x " +
                  std::to_string(stated->height) + " pixels, beyond the host's " + std::to_string(kLargestSide) +
                  " pixels a side";
        } else {
            why = format != nullptr ? std::string("is a ") + format + " file cut short or damaged before its size"
                                    : "is not a PNG, BMP, TGA or JPEG image";
        }
        return std::nullopt;
    }
    const bool bmp = bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M';
    if (bmp && height < 0 && height != INT32_MIN) height = -height;
    const std::string stated = std::to_string(width) + " x " + std::to_string(height) + " pixels";
    if (width <= 0 || height <= 0) {
        why = "has a header that states an image of " + stated;
        return std::nullopt;
    }
    if (width > kLargestSide || height > kLargestSide ||
        static_cast<size_t>(width) * static_cast<size_t>(height) * sizeof(BMM_Color_64) > kLargestPixelBytes) {
        why = "has a header that states an image of " + stated + ", beyond the host's " + std::to_string(kLargestSide) +
              " pixels a side and 256 MiB of pixels";
        return std::nullopt;
    }
    return ImageSize{width, height};
}

// The image of a file's bytes; null with why set when they give none.
std::unique_ptr<Bitmap> DecodeBitmap(std::span<const uint8_t> bytes, std::string &why) {
    if (bytes.empty()) {
        why = "is empty";
        return nullptr;
    }
    if (bytes.size() > static_cast<size_t>(INT32_MAX)) {
        why = "is larger than 2 GiB";
        return nullptr;
    }
    const std::optional<ImageSize> size = ReadImageSize(bytes, why);
    if (!size) return nullptr;
    ByteSource source{bytes.data(), bytes.size(), 0};
    int width = 0, height = 0, channels = 0;
    // Four 16-bit channels whatever the file holds; 8-bit files are widened by the decoder (v * 257).
    stbi_us *decoded = stbi_load_16_from_callbacks(&kSourceCalls, &source, &width, &height, &channels, 4);
    const char *format = AnnouncedFormat(bytes);
    const std::string kind = format != nullptr ? format : "TGA";
    if (decoded == nullptr) {
        why = "is a " + kind + " image cut short or damaged" + DecoderSaid();
        return nullptr;
    }
    // Only the size the header was judged by is taken.
    if (width != size->width || height != size->height) {
        stbi_image_free(decoded);
        why = "is a " + kind + " image whose pixels are not of the size its header states";
        return nullptr;
    }
    std::vector<BMM_Color_64> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = BMM_Color_64{decoded[4 * i], decoded[4 * i + 1], decoded[4 * i + 2], decoded[4 * i + 3]};
    stbi_image_free(decoded);
    return std::make_unique<Bitmap>(width, height, std::move(pixels));
}

std::unique_ptr<Bitmap> LoadBitmap(const char *path) {
    std::vector<uint8_t> bytes;
    if (path == nullptr || path[0] == '\0' || !ReadWholeFile(path, bytes)) return nullptr;
    std::string why;
    return DecodeBitmap(bytes, why);
}

}  // namespace

Bitmap *BitmapTex::GetBitmap(TimeValue) {
    if (bitmap && bitmapName == static_cast<const char *>(mapName.data())) return bitmap.get();
    bitmap = LoadBitmap(mapName.data());
    bitmapName = mapName.data();
    return bitmap.get();
}

namespace kiro::testing {

HSDK_API std::string ImageBytesProblem(std::span<const uint8_t> bytes) {
    std::string why;
    return DecodeBitmap(bytes, why) ? std::string() : why;
}

}  // namespace kiro::testing
