// The one home of the stb implementation for the test programs: those that share png_io.h, and those that
// write their fixture images through stb itself.
#include "common/png_io.h"

#include "common/golden.h"

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

// Converts packed pixels to RGB bytes and back, and checks a test's frame against a stored image.
// The comparison reads the fixture back through the same three-channel form it was written in, so
// the top byte of a pixel never counts. Pixel rows must follow each other without a gap, because
// no function here takes a pitch. When the golden switch is on, the comparison writes the fixture
// and returns before reading anything.
bool WritePngPixels(const std::string &path, const uint32_t *pixels, int width, int height) {
    std::vector<unsigned char> rgb(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    for (size_t i = 0; i < static_cast<size_t>(width) * static_cast<size_t>(height); ++i) {
        rgb[3 * i + 0] = static_cast<unsigned char>(pixels[i] >> 16);
        rgb[3 * i + 1] = static_cast<unsigned char>(pixels[i] >> 8);
        rgb[3 * i + 2] = static_cast<unsigned char>(pixels[i]);
    }
    return stbi_write_png(path.c_str(), width, height, 3, rgb.data(), width * 3) != 0;
}

bool ReadPngPixels(const std::string &path, std::vector<uint32_t> *pixels, int *width, int *height) {
    int channels = 0;
    // Asking for 3 channels makes stb deliver RGB triples whatever the file holds, so the stride
    // of 3 below fits grey and RGBA files too.
    unsigned char *rgb = stbi_load(path.c_str(), width, height, &channels, 3);
    if (rgb == nullptr) return false;
    const size_t count = static_cast<size_t>(*width) * static_cast<size_t>(*height);
    pixels->resize(count);
    for (size_t i = 0; i < count; ++i) {
        (*pixels)[i] = static_cast<uint32_t>(rgb[3 * i]) << 16 | static_cast<uint32_t>(rgb[3 * i + 1]) << 8 |
                       static_cast<uint32_t>(rgb[3 * i + 2]);
    }
    stbi_image_free(rgb);
    return true;
}

std::string CompareWithGoldenIn(const std::string &folder, const std::string &name, const uint32_t *pixels, int width,
                                int height) {
    const std::string base = folder + "/" + name;
    if (UpdatingGoldenFiles()) {
        WritePngPixels(base + ".png", pixels, width, height);
        return std::string();
    }
    std::vector<uint32_t> expected;
    int expectedWidth = 0, expectedHeight = 0;
    if (!ReadPngPixels(base + ".png", &expected, &expectedWidth, &expectedHeight)) {
        WritePngPixels(base + ".actual.png", pixels, width, height);
        return "no fixture " + base + ".png; the frame is in " + name + ".actual.png";
    }
    // The sizes must agree before the loop, which indexes the frame by the fixture's pixel count.
    if (expectedWidth != width || expectedHeight != height) return "fixture " + base + ".png has another size";
    int differing = 0;
    // Pixels read back have a zero top byte, so the frame's is masked off: 0xFF102030 matches
    // 0x00102030.
    for (size_t i = 0; i < expected.size(); ++i) differing += (pixels[i] & 0xFFFFFFu) != expected[i] ? 1 : 0;
    if (differing == 0) return std::string();
    WritePngPixels(base + ".actual.png", pixels, width, height);
    return std::to_string(differing) + " pixels differ; the frame is in " + name + ".actual.png";
}
