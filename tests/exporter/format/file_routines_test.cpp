// The file routines hand back what the system said: positions, sizes, counts and refusals.
#include <gtest/gtest.h>

#include "format/file_routines.h"
#include "scratch_folder.h"

namespace {

using FilesTest = ScratchFolderTest;

// One six-byte file goes through a write handle and then a read handle, and every expected
// position follows from the calls before it. Origins 0, 1 and 2 count from the start, the current
// position and the end.
TEST_F(FilesTest, RoutinesReportWhatTheSystemDid) {
    const std::string path = Win32Path("routines.bin");
    HANDLE file = FileCreate(path.c_str());
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_EQ(FileWrite(file, "abcdef", 6), 6u);
    EXPECT_EQ(FileSeek(file, 0, 1), 6u);
    // The write left the position at 6, so two back from there is 4.
    EXPECT_EQ(FileSeek(file, -2, 1), 4u);
    EXPECT_EQ(FileSeek(file, 10, 0), 10u) << "past the end is allowed";
    // The seek to 10 wrote nothing, so the file still ends at 6 and one before the end is 5.
    EXPECT_EQ(FileSeek(file, -1, 2), 5u);
    EXPECT_EQ(FileSeek(file, -100, 0), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(FileSeek(file, 0, 3), INVALID_SET_FILE_POINTER) << "no such origin";
    char byte = 0;
    EXPECT_EQ(FileRead(file, &byte, 1), 0u) << "a write-only handle reads nothing";

    // Not shared: a second open of the same file is refused while the first is held.
    EXPECT_EQ(FileOpenRead(path.c_str()), INVALID_HANDLE_VALUE);
    EXPECT_EQ(FileCreate(path.c_str()), INVALID_HANDLE_VALUE);
    EXPECT_TRUE(FileClose(file));

    HANDLE in = FileOpenRead(path.c_str());
    ASSERT_NE(in, INVALID_HANDLE_VALUE);
    EXPECT_EQ(FileSeek(in, 3, 0), 3u);
    EXPECT_EQ(FileSize(in), 6u);
    // Zero-filled and two bytes longer than the file, so the six bytes read stay terminated for
    // the string comparison.
    char text[8] = {};
    EXPECT_EQ(FileRead(in, text, 8), 6u) << "the size left the position at the start";
    EXPECT_STREQ(text, "abcdef");
    EXPECT_EQ(FileRead(in, text, 8), 0u) << "at the end";
    EXPECT_EQ(FileWrite(in, "x", 1), 0u) << "a read-only handle writes nothing";
    EXPECT_TRUE(FileClose(in));
    EXPECT_FALSE(FileClose(in));

    EXPECT_EQ(FileOpenRead(Win32Path("missing.bin").c_str()), INVALID_HANDLE_VALUE);
    EXPECT_EQ(kiro::testing::OpenFileCount(), 0u);
}

TEST_F(FilesTest, CreateTruncatesAndShortWritesCount) {
    const std::string path = Win32Path("short.bin");
    HANDLE file = FileCreate(path.c_str());
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    FileWrite(file, "0123456789", 10);
    FileClose(file);

    file = FileCreate(path.c_str());
    // The limit starts after the old ten bytes were written, so three of the five new bytes fit
    // and the next write gets none. Had the create kept the old content, the file would read
    // "abc3456789".
    kiro::testing::SetDiskSpaceLimit(3);
    EXPECT_EQ(FileWrite(file, "abcde", 5), 3u);
    EXPECT_EQ(FileWrite(file, "f", 1), 0u);
    kiro::testing::SetDiskSpaceLimit(std::nullopt);
    FileClose(file);
    const auto bytes = ReadBack("short.bin");
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "abc");
}

}  // namespace
