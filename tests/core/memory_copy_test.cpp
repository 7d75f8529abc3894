// CopyMemoryBlock on its plain, 64-bit and streaming paths against memcpy, at the sizes where the
// streaming copy changes strategy, with misaligned destinations and sources.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/forced_cpu_features.h"
#include "core/memory_routines.h"

namespace {

// Compares CopyMemoryBlock with memcpy under four sets of forced processor flags. For each count
// and alignment, two buffers are filled with a guard value, one receives the expected bytes and
// the other the routine's output, and then both are compared whole, so a stray write before or
// after the block shows up as well as a wrong copy. A second test checks the refused arguments on
// the same paths.
constexpr size_t kGuard = 16;
constexpr uint8_t kGuardByte = 0x5A;

struct PathCase {
    const char *name;
    uint32_t flags;
};

// The last entry sets its flag alone, without the 64-bit one, so that path must be chosen by its
// own bit.
constexpr PathCase kPaths[] = {
    {"plain", 0},
    {"wide", CpuFeatureWide64},
    {"streaming (SSE)", CpuFeatureWide64 | CpuFeatureStreaming},
    {"streaming (3DNow! extensions)", CpuFeature3DNowExt},
};

// Around 0 and 64 bytes, the unaligned window (32768, 65536], the in-cache limit of 1024 blocks,
// the uncached limit of 3152 blocks, the 128-block touch-ahead rounds, and a few megabytes.
constexpr int32_t kCounts[] = {1,
                               3,
                               4,
                               6,
                               7,
                               63,
                               64,
                               65,
                               127,
                               4096,
                               32767,
                               32768,
                               32769,
                               40000,
                               65535,
                               65536,
                               65537,
                               65600,
                               201663,
                               201664,
                               201728,
                               201793,
                               201728 + 8192 + 17,
                               3 * 1048576 + 3,
                               5 * 1048576 + 61};
// These are subtracted from the guard size, so the copy starts at index 16, 15, 11, 9 or 8 and at
// least eight guard bytes stay in front.
constexpr size_t kDestOffsets[] = {0, 1, 5, 7, 8};
constexpr size_t kSrcOffsets[] = {0, 3};

std::vector<uint8_t> Pattern(size_t n) {
    std::vector<uint8_t> v(n);
    uint32_t x = 0x12345678u;
    for (auto &b : v) {
        x = x * 1664525u + 1013904223u;
        // The top byte is taken because the low bits of such a generator repeat after short
        // periods. The fixed seed makes every run use the same data.
        b = static_cast<uint8_t>(x >> 24);
    }
    return v;
}

TEST(CopyMemoryBlock, EveryPathMatchesMemcpyAtEverySizeAndAlignment) {
    // Large enough for the biggest count, 5 * 1048576 + 61, with both guards, and for a source
    // that starts 3 bytes in.
    const size_t largest = kGuard + 5 * 1048576 + 64 + kGuard;
    const std::vector<uint8_t> source = Pattern(largest);
    std::vector<uint8_t> dest(largest);
    std::vector<uint8_t> expected(largest);
    for (const PathCase &path : kPaths) {
        ForcedCpuFeatures forced(path.flags);
        for (int32_t count : kCounts) {
            for (size_t destOffset : kDestOffsets) {
                for (size_t srcOffset : kSrcOffsets) {
                    const size_t total = kGuard + static_cast<size_t>(count) + kGuard;
                    // Only the part used by this count is reset, which keeps the small cases cheap
                    // beside the buffers of several megabytes.
                    std::memset(dest.data(), kGuardByte, total);
                    std::memset(expected.data(), kGuardByte, total);
                    // With offset 5 and count 7, indices 11 to 17 are written, and 0 to 10 and 18
                    // to 38 must keep the guard value.
                    std::memcpy(&expected[kGuard - destOffset], &source[srcOffset], static_cast<size_t>(count));
                    void *out = &dest[kGuard - destOffset];
                    ASSERT_EQ(CopyMemoryBlock(out, &source[srcOffset], count), out);
                    ASSERT_EQ(std::memcmp(dest.data(), expected.data(), total), 0)
                        << path.name << " count " << count << " dest offset " << destOffset << " src offset "
                        << srcOffset;
                }
            }
        }
    }
}

TEST(CopyMemoryBlock, NullPointerOrNonPositiveCountReturnsNullAndCopiesNothing) {
    for (const PathCase &path : kPaths) {
        ForcedCpuFeatures forced(path.flags);
        uint8_t a[4] = {1, 2, 3, 4};
        uint8_t b[4] = {9, 9, 9, 9};
        // A refused call returns null even when the destination is valid, unlike the fill
        // routines, which return the destination for a count below one.
        EXPECT_EQ(CopyMemoryBlock(nullptr, a, 4), nullptr) << path.name;
        EXPECT_EQ(CopyMemoryBlock(b, nullptr, 4), nullptr) << path.name;
        EXPECT_EQ(CopyMemoryBlock(b, a, 0), nullptr) << path.name;
        EXPECT_EQ(CopyMemoryBlock(b, a, -1), nullptr) << path.name;
        EXPECT_EQ(b[0], 9);
    }
}

}  // namespace
