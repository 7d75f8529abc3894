// The band fill against a word-by-word fill: every length up to a few lines and some large ones, at every
// word alignment, with values whose four bytes are equal (the memset path) and values whose bytes differ
// or whose top bit is set (the wide-character path), and the words on both sides left alone.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "render/viewport/viewport_buffers.h"

namespace {

TEST(ViewportFill, SetsExactlyTheWordsOfAWordLoop) {
    const uint32_t values[] = {0u,          0xFFFFFFFFu, 0x5A5A5A5Au, 0x80808080u, 0x00202838u,
                               0x80000000u, 0x000000FFu, 0xFF000000u, 0x7FFFFFFFu, 0x01010100u};
    std::vector<size_t> counts;
    for (size_t n = 0; n <= 80; ++n) counts.push_back(n);
    for (size_t n : {1023u, 1024u, 1025u, 4096u + 7u, 196608u}) counts.push_back(n);
    constexpr uint32_t kGuard = 0xC3C3C3C4u;
    for (const uint32_t value : values) {
        for (const size_t count : counts) {
            for (size_t offset = 0; offset < 4; ++offset) {
                std::vector<uint32_t> actual(count + 16, kGuard), expected(count + 16, kGuard);
                for (size_t i = 0; i < count; ++i) expected[offset + 4 + i] = value;
                FillBandWords(actual.data() + offset + 4, value, count);
                ASSERT_EQ(actual, expected)
                    << std::hex << "value " << value << std::dec << " count " << count << " offset " << offset;
            }
        }
    }
}

}  // namespace
