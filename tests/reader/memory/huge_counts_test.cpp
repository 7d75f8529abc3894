// Counts far beyond what a file holds: each is refused before storage for it is asked for. This program
// counts every allocation (its own operator new), so it runs apart from the other reader tests.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "reader/check.h"
#include "reader/file_builder.h"
#include "reader/file_contents.h"
#include "reader/format_error.h"

namespace {
// Builds small files whose count fields promise far more records than the bytes hold, and expects
// both CheckBytes and ReadContents to refuse them. HugeCases writes one file for each count field
// under test. The replaced operator new raises gLargestAllocation to the largest single request
// since the test last set it to 0. The test therefore zeroes it once its own copy of the file is
// made, and reads it after both calls are over.
std::atomic<size_t> gLargestAllocation{0};
}  // namespace

void *operator new(size_t size) {
    size_t seen = gLargestAllocation.load();
    // A failed exchange loads the current value into seen, so the loop ends as soon as another
    // thread has stored a size at least as large.
    while (size > seen && !gLargestAllocation.compare_exchange_weak(seen, size)) {}
    // malloc(0) may return null, which would be taken for a failure here, so an empty request asks
    // for one byte.
    if (void *p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
// The replaced operator new allocates with malloc, so free is the matching release; the compiler, which
// sees the standard pairing at the call sites it inlines these into, is told so.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void *p) noexcept { std::free(p); }
// The sized form needs replacing too, as the compiler may call it instead of the plain one for
// memory that came from malloc.
void operator delete(void *p, size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

using reader_test::FileBuilder;

constexpr uint32_t kHuge = 0x80000000u;

// Object chunk around a body.
void Object(FileBuilder &f, const char *tag, uint32_t flags, uint32_t link, const FileBuilder &body) {
    // The size field counts the header as well: tag, size, flags, two 16-bit fields and link make
    // 20 bytes, so a 30-byte body gives 50.
    f.Tag(tag).U32(static_cast<uint32_t>(20 + body.Size())).U32(flags).U16(0).U16(0).U32(link);
    f.bytes.insert(f.bytes.end(), body.bytes.begin(), body.bytes.end());
}

// A mesh body's fixed part with the given counts; textured when texVertices is given.
FileBuilder MeshStart(uint32_t vertices, uint32_t faces, const uint32_t *texVertices = nullptr) {
    FileBuilder body;
    body.U32(0).U32(vertices).U32(faces);
    for (float v : {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f}) body.F32(v);
    // The texture-vertex count is in the body only when asked for; the caller has to set flag 0x8
    // on the chunk to match, as the textured case does.
    if (texVertices != nullptr) body.U32(*texVertices);
    body.Name("m");
    return body.Fill(24);
}

struct HugeCase {
    const char *name;
    std::vector<uint8_t> bytes;
};

std::vector<HugeCase> HugeCases(uint32_t count) {
    std::vector<HugeCase> cases;
    auto meshFile = [](const FileBuilder &body, uint32_t flags) {
        FileBuilder f;
        f.Tag("MSH").U32(0x01008000 | 0x1).U32(1);
        Object(f, "MSH", flags, 0xFFFF, body);
        return f.bytes;
    };
    // One count at a time is huge and the others stay 0, so that a refusal can only come from the
    // count under test.
    cases.push_back({"vertex count", meshFile(MeshStart(count, 0), 0)});
    cases.push_back({"face count", meshFile(MeshStart(0, count), 0)});
    cases.push_back({"texture-vertex count", meshFile(MeshStart(0, 0, &count), 0x8)});
    auto scene = [](uint32_t flags, uint32_t synchro, const std::function<void(FileBuilder &)> &chunks) {
        FileBuilder f;
        f.Tag("SCN").U32(0x01008000 | flags).U32(1).U32(synchro).U32(0).U32(0).U32(100);
        chunks(f);
        return f.bytes;
    };
    cases.push_back({"mesh key count", scene(0x1 | 0x100, 0, [&](FileBuilder &f) {
                         FileBuilder body = MeshStart(0, 0);
                         // Cuts off the 24 filler bytes that MeshStart ends with, so that the key
                         // count comes directly after the name.
                         body.bytes.resize(body.Size() - 24);
                         body.U32(count).Fill(24);
                         Object(f, "MSH", 0x80000002, 0xFFFF, body);
                     })});
    // The synchro keys belong to no chunk: their count follows the 28-byte scene header at once.
    cases.push_back({"synchro key count", scene(0x20, 0x80000000, [&](FileBuilder &f) { f.U32(count).Fill(40); })});
    cases.push_back({"material key count", scene(0x40 | 0x100, 0, [&](FileBuilder &f) {
                         FileBuilder body;
                         body.U32(0x261 | 0x180).U32(0).U32(0).U32(0).Name("mat").U32(count).Fill(24);
                         f.Chunk("MAT", body.bytes);
                     })});
    cases.push_back({"dummy key count", scene(0x20 | 0x100, 0, [&](FileBuilder &f) {
                         FileBuilder body;
                         for (float v : {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f}) body.F32(v);
                         body.Fill(24).Name("d").U32(count).Fill(24);
                         Object(f, "HLP", 0x80000001, 0xFFFF, body);
                     })});
    cases.push_back({"camera key count", scene(0x4 | 0x100, 0, [&](FileBuilder &f) {
                         FileBuilder body;
                         // The 28 filler bytes and the zero word take the place of eight floats;
                         // the zero word is the roll, which has to be 0.0 for the reader to get as
                         // far as the key count.
                         body.Fill(28).U32(0).Name("c").U32(count).Fill(24);
                         Object(f, "CAM", 0xD, 0xFFFFFFFF, body);
                     })});
    cases.push_back({"light key count", scene(0x8 | 0x100, 0, [&](FileBuilder &f) {
                         FileBuilder body;
                         body.Fill(12).U32(0).Fill(12).Name("l").U16(0).U32(count).Fill(24);
                         Object(f, "LGT", 0x1303, 0xFFFFFFFF, body);
                     })});
    {
        FileBuilder f;
        f.Tag("MOT").U32(0x01004000).U32(1).U32(30);
        FileBuilder body;
        body.Fill(28).Name("Root").U32(count).Fill(24);
        Object(f, "BON", 0x80000003, 0xFFFFFFFF, body);
        cases.push_back({"bone key count", f.bytes});
    }
    {
        FileBuilder f;
        f.Tag("MSH").U32(0x01008000 | 0x80).U32(1);
        FileBuilder body;
        // For the count 0xFFFFFFFF this field gets 0xFFFFFFFE instead, so the all-ones length is
        // not tried here.
        body.U32(0x10000).U32(1).U32(count == 0xFFFFFFFFu ? count - 1 : count).Fill(24);
        f.Chunk("TEX", body.bytes);
        cases.push_back({"embedded image length", f.bytes});
    }
    {
        FileBuilder f;
        // The file ends right after this count, at 12 bytes, without a single chunk.
        f.Tag("MSH").U32(0x01008000).U32(count);
        cases.push_back({"chunk count", f.bytes});
    }
    return cases;
}

TEST(ReaderHugeCounts, AreRefusedBeforeStorage) {
    // 0x7FFFFFFF and 0x80000000 lie on either side of the signed 32-bit limit. 0x10000000 records
    // of 16 bytes come to 2^32, which wraps to 0 in 32 bits, so a size worked out that way would
    // seem to fit.
    for (const uint32_t count : {kHuge, 0xFFFFFFFFu, 0x7FFFFFFFu, 0x10000000u}) {
        for (const HugeCase &c : HugeCases(count)) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(count));
            // Keeps the files far below the 4096-byte limit used at the end, so a request above it
            // cannot be explained by the size of the file.
            ASSERT_LT(c.bytes.size(), 200u);
            const std::vector<uint8_t> exact(c.bytes.begin(), c.bytes.end());
            // Reset only now, so that building the cases, the trace text and the copy do not count
            // towards the peak.
            gLargestAllocation = 0;
            const kiro::reader::CheckResult checked =
                kiro::reader::CheckBytes(exact, kiro::reader::BodyReaderRegistry::BuiltIn());
            EXPECT_FALSE(checked.ok);
            // The offset may equal the size, for an error found at the very end of the file.
            EXPECT_LE(checked.errorOffset, exact.size()) << checked.message;
            std::string message;
            try {
                // The result is dropped: only the exception matters. If nothing is thrown, message
                // stays empty and the check after the handler fails; an exception of another type,
                // such as bad_alloc, is not caught here and fails the test as well.
                kiro::reader::ReadContents(exact);
            } catch (const kiro::reader::FormatError &error) {
                message = error.what();
            }
            EXPECT_FALSE(message.empty()) << "the file was read";
            // Names, messages and a chunk's few records: nothing that grows with the count.
            EXPECT_LT(gLargestAllocation.load(), 4096u) << message;
        }
    }
}

}  // namespace
