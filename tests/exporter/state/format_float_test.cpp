// FormatFloat: the number of decimals asked, "%f" for a negative count, and the buffer's bound.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "state/format_float.h"

namespace {

TEST(FormatFloat, DecimalsAndBounds) {
    struct Case {
        double value;
        int decimals;
        size_t size;
        const char *expected;
    };
    const Case cases[] = {
        {0.5, 4, 32, "0.5000"},
        {-1.25, 2, 32, "-1.25"},
        {2.0 / 3.0, 3, 32, "0.667"},
        {0.125, 2, 32, "0.12"},  // the C library's rounding of the binary value: ties to even here
        {7.0, 0, 32, "7"},
        {1.5, -1, 32, "1.500000"},
        {123456789.0, 4, 8, "1234567"},  // cut to the buffer, always terminated
        {12.5, 2, 1, ""},
    };
    for (const Case &c : cases) {
        char buffer[64];
        std::memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ(FormatFloat(c.value, buffer, c.size, c.decimals), buffer);
        EXPECT_STREQ(buffer, c.expected) << c.value << " with " << c.decimals;
        EXPECT_EQ(buffer[c.size], 'x') << "nothing written past the buffer";
    }
    EXPECT_EQ(FormatFloat(1.0, nullptr, 8, 2), nullptr);
}

}  // namespace
