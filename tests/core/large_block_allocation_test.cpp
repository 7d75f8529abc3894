// Blocks of several megabytes take their own path through the allocator (huge page boundaries): they
// must come zero-filled to their last byte, also when the memory was just given back dirty, and keep
// the alignment every caller relies on.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "kiro/memory.h"

namespace {

bool AllZero(const uint8_t *block, size_t size) {
    static const uint8_t zeros[4096] = {};
    for (size_t done = 0; done < size; done += sizeof zeros) {
        const size_t part = size - done < sizeof zeros ? size - done : sizeof zeros;
        if (std::memcmp(block + done, zeros, part) != 0) return false;
    }
    return true;
}

TEST(LargeBlocks, ComeZeroFilledAndAlignedAgainAfterADirtyRelease) {
    constexpr uint32_t kMiB = 1u << 20;
    const uint32_t sizes[] = {2 * kMiB - 1, 2 * kMiB, 2 * kMiB + 1, 3 * kMiB + 12345, 9 * kMiB + 7};
    // A large block given back first: a C library that maps big blocks on their own may take blocks of
    // up to its size from its heap afterwards, where freed memory comes back as it was left.
    FreeMemory(AllocateMemory(30 * kMiB));
    for (const uint32_t size : sizes) {
        SCOPED_TRACE(size);
        // Each round dirties its block and gives it back with another block held behind it, so that
        // the memory stays with the process and the next round may get it back as it was left.
        void *held = nullptr;
        for (int round = 0; round < 4; ++round) {
            auto *block = static_cast<uint8_t *>(AllocateMemory(size));
            ASSERT_NE(block, nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16u, 0u);
            EXPECT_TRUE(AllZero(block, size)) << "round " << round;
            // Every byte is the block's own (the sanitizer build checks the ends).
            std::memset(block, 0xA5, size);
            void *next = AllocateMemory(size);
            ASSERT_NE(next, nullptr);
            FreeMemory(held);
            FreeMemory(block);
            held = next;
        }
        FreeMemory(held);
    }
}

}  // namespace
