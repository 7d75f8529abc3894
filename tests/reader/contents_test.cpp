// The whole file as values, read once: what it gives of a generated scene, the same verdict and message
// as the whole-file check for every cut and every bit flip, and a cost that grows with the file's size.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "reader/check.h"
#include "reader/file_builder.h"
#include "reader/file_contents.h"
#include "reader/format_error.h"
#include "reader/frame_printer.h"
#include "reader/large_scene.h"
#include "reader/read_back.h"

namespace {

using kiro::reader::CheckBytes;
using kiro::reader::CheckDepth;
using kiro::reader::FileContents;
using kiro::reader::FormatError;
using kiro::reader::ReadContents;
using reader_test::BoneChunk;
using reader_test::FileBuilder;
using reader_test::LargeScene;
using reader_test::LargeSceneShape;
using reader_test::MeshChunk;

TEST(ReaderContents, AGeneratedSceneIsGivenWhole) {
    LargeSceneShape shape;
    shape.skins = true;
    const FileBuilder file = LargeScene(shape);
    const FileContents contents = ReadContents(file.bytes);
    const auto &b = contents.bodies;
    EXPECT_EQ(b.bones.size(), shape.meshes);
    EXPECT_EQ(b.meshes.size(), shape.meshes);
    EXPECT_EQ(b.helpers.size(), (shape.meshes + 2) / 3);
    EXPECT_EQ(b.materials.size(), shape.materials);
    EXPECT_EQ(b.cameras.size(), shape.cameras);
    EXPECT_EQ(b.lights.size(), shape.lights);
    EXPECT_EQ(b.textures.size(), shape.textures);
    ASSERT_EQ(contents.frame.synchroKeys.size(), 3u);
    EXPECT_EQ(contents.frame.synchroKeys[2].value, 2.0f);
    EXPECT_EQ(contents.frame.scene.animationEnd, 16000);

    // Every chunk finds its own body, of its own kind, in file order.
    size_t meshes = 0;
    for (const kiro::reader::Chunk &chunk : contents.frame.chunks) {
        const bool mesh = chunk.tag == kiro::reader::kTagMesh;
        ASSERT_EQ(kiro::reader::MeshOf(contents, chunk) != nullptr, mesh);
        EXPECT_EQ(kiro::reader::HelperOf(contents, chunk) != nullptr, chunk.tag == kiro::reader::kTagHelper);
        EXPECT_EQ(kiro::reader::TextureOf(contents, chunk) != nullptr, chunk.tag == kiro::reader::kTagTexture);
        if (!mesh) continue;
        const kiro::reader::MeshBody &body = *kiro::reader::MeshOf(contents, chunk);
        EXPECT_EQ(body.name, "mesh" + std::to_string(meshes++));
        ASSERT_EQ(body.vertices.size(), shape.verticesPerMesh);
        for (uint32_t v = 0; v < shape.verticesPerMesh; ++v) {
            const std::array<float, 3> expected{float(v), float(v % 7), float(v % 5)};
            ASSERT_EQ(body.vertices[v], expected) << body.name << " vertex " << v;
        }
        if (meshes % 2 == 0) {
            ASSERT_TRUE(body.hasSkin);
            EXPECT_EQ(body.skinRoot, "root" + std::to_string(meshes / 2 - 1));
            ASSERT_EQ(body.skin.size(), shape.verticesPerMesh);
            EXPECT_EQ(body.skin[0].weights[1], 0.25f);
            continue;
        }
        ASSERT_EQ(body.keys.keys.size(), shape.keysPerNode);
        EXPECT_EQ(body.keys.keys.back().time, int32_t(160 * (shape.keysPerNode - 1)));
    }
    EXPECT_EQ(b.textures[1].file, std::vector<uint8_t>(shape.textureBytes, 1));
}

// Small files of each kind that pass, the pieces the damage below is made from.
std::vector<std::pair<const char *, std::vector<uint8_t>>> SmallFiles() {
    LargeSceneShape shape;
    shape.meshes = 2;
    shape.verticesPerMesh = 3;
    shape.keysPerNode = 2;
    shape.materials = 2;
    shape.cameras = 1;
    shape.lights = 1;
    shape.textures = 1;
    shape.textureBytes = 5;
    shape.skins = true;
    FileBuilder skinned;
    skinned.Tag("SKN").U32(0x01008000 | 0x1 | 0x40).U32(4);
    reader_test::MaterialChunk(skinned, "skin");
    BoneChunk(skinned, true, 0, 0xFFFFFFFF, "Root");
    BoneChunk(skinned, false, 1, 0, "Arm");
    MeshChunk(skinned, 9, 0xFFFF, {{0}}, "Root", {0, 1, 0xFF});
    FileBuilder motion;
    motion.Tag("MOT").U32(0x01004000).U32(2).U32(30);
    BoneChunk(motion, true, 0, 0xFFFFFFFF, "Root", true);
    BoneChunk(motion, false, 1, 0, "Arm", true);
    return {{"scene", LargeScene(shape).bytes}, {"skinned mesh", skinned.bytes}, {"motion", motion.bytes}};
}

// The verdict of ReadContents, as the check words it: empty when the file is read.
std::string ContentsVerdict(const std::vector<uint8_t> &bytes, uint64_t &offset) {
    try {
        ReadContents(bytes);
        return {};
    } catch (const FormatError &error) {
        offset = error.offset();
        return error.what();
    }
}

// The bodies kept while the frame is read stand in for the bodies the check reads again: a damaged file
// is refused by both, at the same place, with the same words. Each piece is a buffer of its exact size,
// so that a read past the end is one the sanitizer builds see.
TEST(ReaderContents, EveryCutAndBitFlipGetsTheCheckVerdict) {
    size_t refused = 0, read = 0;
    for (const auto &[name, good] : SmallFiles()) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(CheckBytes(good, kiro::reader::BodyReaderRegistry::BuiltIn(), CheckDepth::WholeFile).ok);
        std::vector<std::vector<uint8_t>> damaged;
        for (size_t length = 0; length < good.size(); ++length)
            damaged.emplace_back(good.begin(), good.begin() + length);
        for (size_t byte = 0; byte < good.size(); ++byte) {
            for (int bit = 0; bit < 8; ++bit) {
                damaged.push_back(good);
                damaged.back()[byte] ^= uint8_t(1u << bit);
            }
        }
        for (const std::vector<uint8_t> &piece : damaged) {
            const std::vector<uint8_t> exact(piece.begin(), piece.end());
            const auto check = CheckBytes(exact, kiro::reader::BodyReaderRegistry::BuiltIn(), CheckDepth::WholeFile);
            uint64_t offset = 0;
            const std::string verdict = ContentsVerdict(exact, offset);
            ASSERT_EQ(verdict.empty(), check.ok) << check.message << " / " << verdict;
            if (check.ok) {
                ++read;
                continue;
            }
            ++refused;
            ASSERT_EQ(verdict, check.message);
            ASSERT_EQ(offset, check.errorOffset);
            ASSERT_LE(offset, exact.size());
        }
    }
    EXPECT_GT(refused, 1000u);
    EXPECT_GT(read, 100u);  // flips of values (positions, colours) leave a sound file
}

// The read-back records are the contents sorted by chunk: the same bodies either way.
TEST(ReaderContents, ReadBackGivesTheSameBodies) {
    LargeSceneShape shape;
    shape.meshes = 7;
    const FileBuilder file = LargeScene(shape);
    const FileContents contents = ReadContents(file.bytes);
    const kiro::reader::ReadBackFile back = kiro::reader::ReadBack(file.bytes);
    // It describes its chunks as the check does, for tests that look at the printed lines.
    EXPECT_EQ(kiro::reader::PrintFrame(back.frame), CheckBytes(file.bytes).tree);
    ASSERT_EQ(back.chunks.size(), contents.frame.chunks.size());
    for (size_t i = 0; i < back.chunks.size(); ++i) {
        const kiro::reader::Chunk &chunk = contents.frame.chunks[i];
        const kiro::reader::MeshBody *mesh = kiro::reader::MeshOf(contents, chunk);
        ASSERT_EQ(back.chunks[i].mesh.has_value(), mesh != nullptr);
        if (mesh == nullptr) continue;
        EXPECT_EQ(back.chunks[i].mesh->name, mesh->name);
        EXPECT_EQ(back.chunks[i].mesh->vertices, mesh->vertices);
        EXPECT_EQ(back.chunks[i].object.link, chunk.object.link);
    }
}

double BestSecondsToRead(const std::vector<uint8_t> &bytes) {
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
        const auto start = std::chrono::steady_clock::now();
        const FileContents contents = ReadContents(bytes);
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        EXPECT_FALSE(contents.bodies.meshes.empty());
    }
    return best;
}

// Ten times the chunks cost about ten times the time: no lookup walks all chunks for each chunk. A
// quadratic cost would make the ratio near 100; the bound leaves room for a loaded machine.
TEST(ReaderContents, CostGrowsWithTheFileSize) {
    const FileBuilder small = LargeScene(reader_test::LargeSceneOfAbout(6u << 20));
    const FileBuilder large = LargeScene(reader_test::LargeSceneOfAbout(60u << 20));
    const double smallSeconds = BestSecondsToRead(small.bytes);
    const double largeSeconds = BestSecondsToRead(large.bytes);
    const double megabytes = double(large.Size()) / (1 << 20);
    std::printf("read %.1f MB in %.3f s (%.0f MB/s); %.1f MB in %.3f s\n", megabytes, largeSeconds,
                megabytes / largeSeconds, double(small.Size()) / (1 << 20), smallSeconds);
    RecordProperty("megabytes_per_second", std::to_string(megabytes / largeSeconds));
    const double ratio = (largeSeconds / double(large.Size())) / (smallSeconds / double(small.Size()));
    EXPECT_LT(ratio, 2.0) << "per byte, the large file costs " << ratio << " times the small one";
}

}  // namespace
