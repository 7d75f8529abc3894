// The player's images of texture files against the preview's: the host's stand-in decodes a bitmap file and
// the exporter turns it into the preview's texture; the player decodes the same bytes. Every texel equal,
// in every format a host bitmap file may be.
#include <stb/stb_image_write.h>

#include <fstream>
#include <iterator>

#include "convert/png16.h"
#include "player_side.h"
#include "preview_oracle.h"
#include "scene/records.h"

namespace player_oracle {
namespace {

using ImageTexelsTest = PreviewOracleTest;

// Texels of every shade in a pattern that no two neighbours share.
std::vector<uint8_t> Channels(int width, int height, int components) {
    std::vector<uint8_t> bytes(static_cast<size_t>(width) * height * components);
    // The fixed seed gives the same bytes on every run.
    uint32_t state = 12345;
    for (uint8_t &b : bytes) {
        state = state * 1103515245u + 12345u;
        // The low bits of such a generator repeat after short periods, so the byte comes from bits
        // 16 to 23. The first state is 3554416254, which gives 220.
        b = static_cast<uint8_t>(state >> 16);
    }
    return bytes;
}

TEST_F(ImageTexelsTest, EveryFormatDecodesToThePreviewsTexels) {
    struct Image {
        const char *file;
        int width;  // each image a width of its own
        int components;
    };
    // The last number is the channel count: 1 grey, 2 grey with alpha, 3 colour, 4 colour with
    // alpha. A row of rgb.bmp is 21 * 3 = 63 bytes, which the format pads to 64.
    const Image images[] = {{"rgb.png", 17, 3},   {"rgba.png", 18, 4}, {"grey.png", 19, 1}, {"grey_alpha.png", 20, 2},
                            {"rgb.bmp", 21, 3},   {"rgba.bmp", 22, 4}, {"rgb.tga", 23, 3},  {"rgba.tga", 24, 4},
                            {"photo.jpg", 25, 3}, {"deep.png", 26, 3}};
    const int height = 7;
    std::string materials, nodes;
    for (const Image &image : images) {
        const std::string path = PosixPath(image.file);
        const std::vector<uint8_t> pixels = Channels(image.width, height, image.components);
        const std::string name = image.file;
        bool written = false;
        if (name == "deep.png") {
            std::vector<convert_test::Rgb16> deep;
            // Three bytes make one 16-bit pixel, and the factors keep each product within 65535
            // (255 * 257 is exactly that). They also tell ways of narrowing to 8 bits apart: 200 *
            // 251 = 50200 has the high byte 196, but divided by 257 it gives 195.
            for (size_t i = 0; i + 2 < pixels.size(); i += 3)
                deep.push_back(
                    {uint16_t(pixels[i] * 251u), uint16_t(pixels[i + 1] * 257u), uint16_t(pixels[i + 2] * 3u)});
            convert_test::WritePng16(path, image.width, height, deep);
            written = true;
        } else if (name.ends_with(".png")) {
            written = stbi_write_png(path.c_str(), image.width, height, image.components, pixels.data(), 0) != 0;
        } else if (name.ends_with(".bmp")) {
            written = stbi_write_bmp(path.c_str(), image.width, height, image.components, pixels.data()) != 0;
        } else if (name.ends_with(".tga")) {
            written = stbi_write_tga(path.c_str(), image.width, height, image.components, pixels.data()) != 0;
        } else {
            // JPEG loses detail, which does no harm here: the two decoders' results are compared
            // with each other, never with the pixels written.
            written = stbi_write_jpg(path.c_str(), image.width, height, image.components, pixels.data(), 80) != 0;
        }
        ASSERT_TRUE(written) << name;
        const std::string material = "M " + name;
        materials += std::string(materials.empty() ? "" : ",") + R"({"name": ")" + material +
                     R"(", "maps": {"diffuse": ")" + name + R"("}})";
        // One triangle for each image, wearing the material that maps it, so every file is used by
        // some mesh.
        nodes +=
            std::string(nodes.empty() ? "" : ",") + R"({"name": ")" + name +
            R"(", "type": "mesh", "vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 0]], "faces": [[0, 1, 2]], "material": ")" +
            material + R"("})";
    }
    BuildScene(R"({"materials": [)" + materials + R"(], "nodes": [)" + nodes + "]}", Folder().string());
    OpenPreview();
    // The loop below walks the textures found, so one dropped or merged would go uncompared
    // without this count.
    ASSERT_EQ(utility.textures.Count(), static_cast<int>(std::size(images)));
    for (int i = 0; i < utility.textures.Count(); ++i) {
        const TextureRecord *record = utility.textures[i];
        SCOPED_TRACE(record->fileName);
        ASSERT_NE(record->image, nullptr);
        // The file is looked up by the record's own name, so the order of the textures does not
        // matter.
        std::ifstream in(PosixPath(record->fileName), std::ios::binary);
        // The extra parentheses keep this from being parsed as a function declaration.
        const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const PlayerImage decoded = DecodeWithPlayer(file);
        ASSERT_TRUE(decoded.decoded) << decoded.why;
        const Texture &preview = *record->image;
        EXPECT_EQ(decoded.width, preview.width);
        EXPECT_EQ(decoded.height, preview.height);
        EXPECT_EQ(decoded.pitch, preview.pitch);
        // Copies width * height texels in one run, which holds only for rows without padding; 17 x
        // 7 gives 119. The whole 32-bit values are compared, top byte included.
        const std::vector<uint32_t> texels(preview.pixels, preview.pixels + size_t(preview.width) * preview.height);
        EXPECT_EQ(decoded.texels, texels);
    }
}

}  // namespace
}  // namespace player_oracle
