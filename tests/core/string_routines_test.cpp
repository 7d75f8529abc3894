// The string routines and the byte comparison: results, terminators and null handling.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/memory_routines.h"

namespace {

// Pins down the exact results of the string, byte comparison, formatting and allocation routines,
// mostly through tables of inputs and expected values. Null arguments are answered differently by
// each family: copying and appending return null, the length is 0, string comparison gives 1 and
// byte comparison gives 0. Callers that test a result for zero depend on these differences.
// Destination buffers are prefilled where it matters which bytes were written.
TEST(CopyStringN, WritesExactlyNBytes) {
    struct Case {
        const char *source;
        int32_t n;
        // An array and not a string, because zeros in the middle and missing terminators are part
        // of the expected result.
        const char expected[8];  // the eight bytes of the destination afterwards ('#' = untouched)
    };
    const Case cases[] = {
        {"abc", 6, {'a', 'b', 'c', 0, 0, 0, '#', '#'}},       {"abc", 2, {'a', 'b', '#', '#', '#', '#', '#', '#'}},
        {"abc", 3, {'a', 'b', 'c', '#', '#', '#', '#', '#'}}, {"abc", 4, {'a', 'b', 'c', 0, '#', '#', '#', '#'}},
        {"abc", 0, {'#', '#', '#', '#', '#', '#', '#', '#'}}, {"abc", -3, {'#', '#', '#', '#', '#', '#', '#', '#'}},
        {"", 3, {0, 0, 0, '#', '#', '#', '#', '#'}},
    };
    for (const Case &c : cases) {
        char dest[8];
        // The filler makes a written zero distinguishable from a byte that was left alone.
        std::memset(dest, '#', sizeof dest);
        EXPECT_EQ(CopyStringN(dest, c.source, c.n), dest);
        // All eight bytes are compared. With n = 6, "abc" is padded with three zeros; with n = 3
        // no terminator is written, so a string compare would run past the copied text.
        EXPECT_EQ(std::memcmp(dest, c.expected, 8), 0) << "\"" << c.source << "\" n = " << c.n;
    }
    char dest[4] = "xy";
    EXPECT_EQ(CopyStringN(nullptr, "abc", 2), nullptr);
    EXPECT_EQ(CopyStringN(dest, nullptr, 2), nullptr);
    EXPECT_STREQ(dest, "xy");
}

TEST(CopyString, CopiesTheTerminatorAndRejectsNull) {
    char dest[8];
    std::memset(dest, '#', sizeof dest);
    EXPECT_EQ(CopyString(dest, "abc"), dest);
    // The four filler bytes after the terminator must survive, so the copy may not write beyond
    // it.
    EXPECT_EQ(std::memcmp(dest, "abc\0####", 8), 0);
    EXPECT_EQ(CopyString(dest, ""), dest);
    EXPECT_EQ(dest[0], '\0');
    EXPECT_EQ(CopyString(nullptr, "a"), nullptr);
    EXPECT_EQ(CopyString(dest, nullptr), nullptr);
}

TEST(AppendString, ReturnsWhereTheOldTerminatorStood) {
    char dest[8] = "ab";
    char *appended = AppendString(dest, "cd");
    // The result points at the appended part and not at the start of dest: "ab" ended at index 2,
    // and "cd" now begins there.
    EXPECT_EQ(appended, dest + 2);
    EXPECT_STREQ(dest, "abcd");
    EXPECT_EQ(AppendString(nullptr, "x"), nullptr);
    EXPECT_EQ(AppendString(dest, nullptr), nullptr);
    EXPECT_STREQ(dest, "abcd");
}

TEST(GetStringLength, CountsUpToTheTerminator) {
    EXPECT_EQ(GetStringLength("kiro"), 4u);
    EXPECT_EQ(GetStringLength(""), 0u);
    EXPECT_EQ(GetStringLength(nullptr), 0u);
    // Longer than 65535, so a length kept in 16 bits would come out wrong.
    const std::string longText(100000, 'x');
    EXPECT_EQ(GetStringLength(longText.c_str()), 100000u);
}

TEST(CompareStrings, SignedByteDifferenceOfTheFirstMismatch) {
    struct Case {
        std::string a, b;
        // Expected results with and without regard to letter case. The exact difference counts,
        // not just its sign: "ab" against "abc" gives 0 - 99 = -99.
        int32_t exact, noCase;
    };
    const Case cases[] = {
        {"abc", "abc", 0, 0},
        {"abc", "abd", -1, -1},  // differ in the last character, 99 against 100
        {"abd", "abc", 1, 1},
        {"ab", "abc", -99, -99},  // the terminator compares as a byte
        {"abc", "ab", 99, 99},
        {"\xC8", "\x0A", -66, -66},  // 200 - 10 wraps to a signed byte
        {"\x0A", "\xC8", 66, 66},
        {"Mesh01", "mesh01", 'M' - 'm', 0},  // capitals fold in the no-case compare
        {"BOX", "box", 'B' - 'b', 0},
        {"AZ", "az", 'A' - 'a', 0},
        {std::string(1, char(91)), std::string(1, char(123)), 91 - 123, 91 - 123},  // '[' and '{' are not letters
        {"@", "`", '@' - '`', '@' - '`'},                                           // neither are 64 and 96
        {"", "", 0, 0},
    };
    // For bytes 200 and 10 the difference 190 becomes 190 - 256 = -66, so the sign does not follow
    // unsigned byte order. '[' and '{' lie 32 apart just as 'A' and 'a' do, which would expose
    // folding that reaches beyond the letters.
    for (const Case &c : cases) {
        EXPECT_EQ(CompareStrings(c.a.c_str(), c.b.c_str()), c.exact) << c.a << " / " << c.b;
        EXPECT_EQ(CompareStringsNoCase(c.a.c_str(), c.b.c_str()), c.noCase) << c.a << " / " << c.b;
    }
}

TEST(CompareStrings, SamePointerAndNullArguments) {
    // A string compared with itself is not read: an unterminated buffer is fine.
    const char unterminated[3] = {'a', 'b', 'c'};
    EXPECT_EQ(CompareStrings(unterminated, unterminated), 0);
    EXPECT_EQ(CompareStringsNoCase(unterminated, unterminated), 0);
    // Null on either side gives 1, so the result means "not equal" here and says nothing about
    // order.
    EXPECT_EQ(CompareStrings(nullptr, "a"), 1);
    EXPECT_EQ(CompareStrings("a", nullptr), 1);
    EXPECT_EQ(CompareStringsNoCase(nullptr, "a"), 1);
    EXPECT_EQ(CompareStringsNoCase("a", nullptr), 1);
}

TEST(CompareMemoryBytes, ComparesExactlyNBytes) {
    const uint8_t a[] = {1, 0, 5, 200};
    const uint8_t b[] = {1, 0, 5, 10};
    EXPECT_EQ(CompareMemoryBytes(a, b, 3), 0);  // zero bytes do not stop the walk
    EXPECT_EQ(CompareMemoryBytes(a, b, 4), -66);
    EXPECT_EQ(CompareMemoryBytes(b, a, 4), 66);
    EXPECT_EQ(CompareMemoryBytes(a, b, 0), 0);
    EXPECT_EQ(CompareMemoryBytes(a, b, -4), 0);
    // Unlike the string compares, null yields 0, the same answer as for equal blocks. Callers that
    // must tell the two apart have to check the pointers first.
    EXPECT_EQ(CompareMemoryBytes(nullptr, b, 4), 0);
    EXPECT_EQ(CompareMemoryBytes(a, nullptr, 4), 0);
    EXPECT_EQ(CompareMemoryBytes("GenuineIntel", "GenuineIntel", 12), 0);
}

TEST(StringFormatting, InttoAsciiAndStringPrintf) {
    char text[32];
    EXPECT_EQ(InttoAscii(-15, text), text);
    EXPECT_STREQ(text, "-15");
    // The smallest value has no positive counterpart in 32 bits, so a conversion that simply
    // negates its input would fail on it.
    EXPECT_STREQ(InttoAscii(INT32_MIN, text), "-2147483648");
    // The returned count leaves out the terminator: "mesh-007" has 8 characters.
    EXPECT_EQ(StringPrintf(text, "%s-%03d", "mesh", 7), 8);
    EXPECT_STREQ(text, "mesh-007");
}

TEST(AllocateMemory, BlocksAreZeroFilled) {
    auto *block = static_cast<uint8_t *>(AllocateMemory(4096));
    ASSERT_NE(block, nullptr);
    for (int i = 0; i < 4096; ++i) ASSERT_EQ(block[i], 0) << i;
    FreeMemory(block);
    FreeMemory(nullptr);
    // Memory from the Dbg allocator is released by its own matching function.
    DbgFreeMemory(DbgAllocateMemory(16));
}

}  // namespace
