// Host SDK stand-in: images of bitmap maps, read through the file calls and decoded with stb_image.
#include <cstdint>
#include <vector>

#include "stdmat.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_ONLY_BMP
#define STBI_ONLY_TGA
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#include <stb/stb_image.h>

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
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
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

std::unique_ptr<Bitmap> LoadBitmap(const char *path) {
    std::vector<uint8_t> bytes;
    if (path == nullptr || path[0] == '\0' || !ReadWholeFile(path, bytes)) return nullptr;
    if (bytes.size() > static_cast<size_t>(INT32_MAX)) return nullptr;
    int width = 0, height = 0, channels = 0;
    // Four 16-bit channels whatever the file holds; 8-bit files are widened by the decoder (v * 257).
    stbi_us *decoded = stbi_load_16_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels, 4);
    if (decoded == nullptr) return nullptr;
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
