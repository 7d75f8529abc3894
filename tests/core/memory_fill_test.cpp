// The fill routines on both paths against a byte-wise reference, with guard bytes on either side.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/forced_cpu_features.h"
#include "core/memory_routines.h"

namespace {

// Runs the 8, 16 and 32-bit fill routines with and without the 64-bit flag and compares each whole
// buffer with one built by Expected. Fill picks the routine from a Width, so one set of loops
// covers all three. The smaller tests then spell out the bytes for counts that are not a multiple
// of the element size, and the results for null and non-positive counts.
constexpr uint32_t kPlain = 0;
constexpr uint32_t kWide = CpuFeatureWide64;
constexpr size_t kFillGuard = 16;
// This byte occurs in none of the fill values of the main test, so an extra write cannot pass for
// an untouched guard.
constexpr uint8_t kFillGuardByte = 0xA5;

// The order matters: the main test uses the enumerator as an index into its table of values.
enum class Width { Bytes, Words, Dwords };

// What the routine must leave: count / width whole elements of the value, every other byte untouched.
std::vector<uint8_t> Expected(size_t total, size_t offset, Width width, uint32_t value, int32_t count) {
    std::vector<uint8_t> out(total, kFillGuardByte);
    // Must come before the division, since a negative count cast to size_t would become huge.
    if (count < 1) return out;
    const size_t size = width == Width::Bytes ? 1 : width == Width::Words ? 2 : 4;
    // The count is in bytes and the remainder is dropped: 7 bytes of dwords make one element and
    // leave three bytes untouched.
    const size_t elements = static_cast<size_t>(count) / size;
    for (size_t e = 0; e < elements; ++e) std::memcpy(&out[offset + e * size], &value, size);  // little-endian
    return out;
}

// Narrows the value to the element width and passes on the routine's return value, so the caller
// can check that too.
void *Fill(Width width, void *dest, uint32_t value, int32_t count) {
    switch (width) {
    case Width::Bytes: return FillMemory8(dest, static_cast<uint8_t>(value), count);
    case Width::Words: return FillMemory16(dest, static_cast<uint16_t>(value), count);
    case Width::Dwords: return FillMemory32(dest, value, count);
    }
    return nullptr;
}

const char *WidthName(Width w) { return w == Width::Bytes ? "8" : w == Width::Words ? "16" : "32"; }

TEST(FillMemory, EveryPathMatchesTheReferenceAtEverySizeAndAlignment) {
    const int32_t counts[] = {
        0, 1, 2, 3, 5, 6, 7, 15, 16, 17, 31, 63, 64, 65, 32768, 65536, 65539, 201731, 3 * 1048576 + 6};
    const size_t offsets[] = {0, 1, 2, 3, 7};
    // The bytes within each wider value all differ, so a pattern that starts at the wrong byte on
    // a misaligned destination is noticed.
    const uint32_t values[] = {0x000000C3u, 0x0000B2C3u, 0xA1B2C3D4u};
    for (uint32_t flags : {kPlain, kWide}) {
        ForcedCpuFeatures forced(flags);
        for (Width width : {Width::Bytes, Width::Words, Width::Dwords}) {
            for (int32_t count : counts) {
                for (size_t offset : offsets) {
                    const uint32_t value = values[static_cast<int>(width)];
                    const size_t total = kFillGuard + static_cast<size_t>(count) + kFillGuard;
                    std::vector<uint8_t> buffer(total, kFillGuardByte);
                    // Offset 7 starts the fill at index 9, still leaving nine guard bytes in
                    // front.
                    void *dest = &buffer[kFillGuard - offset];
                    ASSERT_EQ(Fill(width, dest, value, count), dest);
                    ASSERT_TRUE(buffer == Expected(total, kFillGuard - offset, width, value, count))
                        << "FillMemory" << WidthName(width) << " flags " << flags << " count " << count << " offset "
                        << offset;
                }
            }
        }
    }
}

TEST(FillMemory, ShortAndOddCountsWriteOnlyWholeElements) {
    for (uint32_t flags : {kPlain, kWide}) {
        ForcedCpuFeatures forced(flags);
        uint8_t bytes[8];
        // Fewer than four bytes hold no whole dword, so nothing may be written.
        for (int32_t count = 1; count <= 3; ++count) {
            std::memset(bytes, 0x11, sizeof bytes);
            FillMemory32(bytes, 0xFFFFFFFFu, count);
            EXPECT_EQ(bytes[0], 0x11) << "count " << count << " flags " << flags;
        }
        std::memset(bytes, 0x11, sizeof bytes);
        // Six bytes hold one dword, so bytes 4 and 5 keep the background value 0x11.
        FillMemory32(bytes, 0x44332211u, 6);
        const uint8_t one[8] = {0x11, 0x22, 0x33, 0x44, 0x11, 0x11, 0x11, 0x11};
        EXPECT_EQ(std::memcmp(bytes, one, 8), 0) << "flags " << flags;

        std::memset(bytes, 0x00, sizeof bytes);
        // Six bytes hold three words, each with its low byte 0xAA first.
        FillMemory16(bytes, 0xBBAAu, 6);
        const uint8_t three[8] = {0xAA, 0xBB, 0xAA, 0xBB, 0xAA, 0xBB, 0x00, 0x00};
        EXPECT_EQ(std::memcmp(bytes, three, 8), 0) << "flags " << flags;
    }
}

TEST(FillMemory, NullOrNonPositiveCountWritesNothing) {
    for (uint32_t flags : {kPlain, kWide}) {
        ForcedCpuFeatures forced(flags);
        EXPECT_EQ(FillMemory8(nullptr, 1, 16), nullptr);
        EXPECT_EQ(FillMemory16(nullptr, 1, 16), nullptr);
        EXPECT_EQ(FillMemory32(nullptr, 1, 16), nullptr);
        uint8_t byte = 7;
        // A count below one is not an error here: the destination comes back, and the single byte
        // behind it stays 7.
        EXPECT_EQ(FillMemory8(&byte, 1, -5), &byte);
        EXPECT_EQ(FillMemory32(&byte, 1, 0), &byte);
        EXPECT_EQ(byte, 7);
    }
}

}  // namespace
