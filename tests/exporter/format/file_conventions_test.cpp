// Names, colours, angles and times as the files hold them.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "animation/key_track.h"
#include "format/file_conventions.h"
#include "scratch_folder.h"

namespace {

using FilesTest = ScratchFolderTest;

// Red lands in bits 16 to 23, green in 8 to 15 and blue in 0 to 7. Exact halves go to the even
// neighbour.
TEST(FileConventions, ColoursRoundEachChannel) {
    struct Case {
        float r, g, b;
        uint32_t packed;
    };
    // NaN fails every ordered comparison, so a plain range check can let it through; the expected
    // channel value is 0.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {0.0f, 0.0f, 0.0f, 0x000000},
        {1.0f, 1.0f, 1.0f, 0xFFFFFF},
        {0.5f, 0.25f, 0.75f, 0x8040BF},  // 127.5 to the even 128; 63.75 to 64; 191.25 to 191
        {1.0f, 0.0f, 0.0f, 0xFF0000},
        {0.0f, 0.0f, 1.0f, 0x0000FF},
        {1.5f, -0.2f, nan, 0xFF0000},               // out of range: held, never spilling into the next channel
        {0.002f, 0.998f, 0.5f / 255.0f, 0x01FE00},  // 0.51 up, 254.49 down, 0.5 to the even 0
    };
    for (const Case &c : cases) {
        EXPECT_EQ(PackColor(c.r, c.g, c.b), c.packed) << c.r << " " << c.g << " " << c.b;
    }
}

TEST(FileConventions, TimesAndAngles) {
    // Exact equality pins the float factor itself, while the near checks below only confirm its
    // meaning of 4800 ticks to the second.
    EXPECT_EQ(TicksToSeconds(4800), 4800.0f * 0.00020833334f);
    EXPECT_NEAR(TicksToSeconds(4800), 1.0, 1e-6);
    EXPECT_NEAR(TicksToSeconds(16000), 3.333333, 1e-5);
    EXPECT_NEAR(TicksToSeconds(-2400), -0.5, 1e-6);
    EXPECT_NEAR(RadiansToDegrees(3.14159265f), 180.0, 1e-4);
    EXPECT_EQ(RadiansToDegrees(1.0f), 57.29578f);
}

TEST_F(FilesTest, NamesAreALengthByteAndTheText) {
    struct Case {
        const char *text;
        size_t cap;
        std::string expected;
    };
    // The cases keep bare pointers into this string, so it must outlive them.
    const std::string longName(300, 'n');
    // The length byte holds at most 255, so a cap of 1000 still cuts there. The prefix "\x05" is a
    // separate literal because the B of Box01 would be read as another hex digit.
    const Case cases[] = {
        {"Box01", 255, std::string("\x05") + "Box01"},
        {"", 255, std::string(1, '\0')},
        {nullptr, 255, std::string(1, '\0')},
        {longName.c_str(), 255, std::string(1, char(255)) + std::string(255, 'n')},
        {longName.c_str(), 1000, std::string(1, char(255)) + std::string(255, 'n')},
        {"Camera with a long name of many words", 31, std::string(1, char(31)) + "Camera with a long name of many"},
        {"Q\xE9", 255, std::string("\x02Q\xE9")},
    };
    int i = 0;
    for (const Case &c : cases) {
        const std::string file = "name" + std::to_string(i++) + ".bin";
        OutputFile out;
        ASSERT_TRUE(OpenOutputFile(out, Win32Path(file).c_str()));
        WriteName(out, c.text, c.cap);
        // Closed before reading back, so that buffered bytes have reached the file.
        ASSERT_TRUE(CloseOutputFile(out));
        const auto bytes = ReadBack(file);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.expected) << file;
    }
}

}  // namespace
