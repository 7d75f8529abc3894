// Files over POSIX with Win32's paths, dispositions, share modes, short writes and seek results.
#include <gtest/gtest.h>

#include <kiro_testing/desktop_test.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

using namespace kiro::testing;

namespace {

// Each test runs in a fresh temporary folder mapped as drive C:, so one file can be reached
// through Win32 as C:\name and through POSIX as folder + "/name". Tests act through one side and
// check the result through the other.
class FilesTest : public ScriptedDesktopTest {
protected:
    void SetUp() override {
        ScriptedDesktopTest::SetUp();
        // mkdtemp writes the generated name over the six X's, so this has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/kiro_files_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        MapDrive('C', folder);
    }
    void TearDown() override {
        // Counted before the base class tears down, so a handle the test body left open fails that
        // test. Every test therefore has to close what it opened.
        EXPECT_EQ(OpenFileCount(), 0u);
        ScriptedDesktopTest::TearDown();
        std::string command = "rm -rf '" + folder + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }
    // Bypasses the Win32 layer. The stream replaces earlier content, and being a temporary it is
    // flushed and closed at the end of the statement, before a following CreateFileA looks at the
    // file.
    void WriteFixture(const std::string &name, const std::string &content) {
        std::ofstream(folder + "/" + name, std::ios::binary) << content;
    }
    // Returns -1 when stat fails, which keeps a missing file distinct from an empty one (0).
    long long PosixSize(const std::string &name) {
        struct stat info {};
        return stat((folder + "/" + name).c_str(), &info) == 0 ? static_cast<long long>(info.st_size) : -1;
    }

    // The POSIX path behind C:, without a trailing slash; callers add the "/" themselves.
    std::string folder;
};

TEST_F(FilesTest, Win32PathsReachTheMappedFolders) {
    ASSERT_EQ(::mkdir((folder + "/cwd").c_str(), 0700), 0);
    ASSERT_TRUE(SetCurrentDirectoryA("C:\\cwd"));
    struct Case {
        std::string path;
        // Holds nullopt where the path has no POSIX counterpart: an unmapped drive, a forbidden
        // character, a network share or too long a path.
        std::optional<std::string> posix;
    };
    const Case cases[] = {
        {"C:\\a\\b.msh", folder + "/a/b.msh"},
        {"c:/a/b.msh", folder + "/a/b.msh"},            // letter case of drives, forward slashes
        {"C:\\a\\..\\..\\b", folder + "/b"},            // ".." stops at the drive's root
        {"C:\\a\\.\\b. .", folder + "/a/b"},            // trailing dots and spaces go
        {"Z:\\etc\\hosts", std::string("/etc/hosts")},  // Z: is the POSIX root
        {"sub\\f.scn", folder + "/cwd/sub/f.scn"},      // relative to the current directory
        {"\\rooted.act", folder + "/rooted.act"},       // the current drive's root
        {"C:relative", folder + "/cwd/relative"},       // the current directory of that drive
        {"Q:\\unmapped", std::nullopt},
        {"C:\\what?.msh", std::nullopt},
        {"C:\\a\"b", std::nullopt},
        {"\\\\server\\share\\f", std::nullopt},
        {"C:\\" + std::string(256, 'n'), folder + "/" + std::string(256, 'n')},  // 259 characters in all
        {"C:\\" + std::string(257, 'n'), std::nullopt},                          // MAX_PATH: too long
    };
    // Folder a is never created, so these rows also require that translation works without the
    // target existing.
    for (const Case &c : cases) EXPECT_EQ(TranslatePath(c.path), c.posix) << c.path;

    char current[512];
    // On success the result leaves out the terminating null: 6 for C:\cwd. With a buffer of 3 the
    // result below is 7, which counts it.
    EXPECT_EQ(GetCurrentDirectoryA(sizeof current, current), std::strlen("C:\\cwd"));
    EXPECT_STREQ(current, "C:\\cwd");
    EXPECT_EQ(GetCurrentDirectoryA(3, current), std::strlen("C:\\cwd") + 1);  // too small: the size needed

    EXPECT_EQ(CreateFileA("C:\\bad|name.msh", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr),
              INVALID_HANDLE_VALUE);
    // The last error tells the two refusals apart: a forbidden character makes the name invalid,
    // while an unmapped drive is a path that is not found.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_NAME));
    EXPECT_EQ(CreateFileA("Q:\\f.msh", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST_F(FilesTest, CreationDispositionsAsOnWindows) {
    struct Case {
        DWORD disposition;
        bool exists;
        bool opens;
        // Checked on success too: CREATE_ALWAYS and OPEN_ALWAYS open an existing file and still
        // report ERROR_ALREADY_EXISTS.
        DWORD lastError;
        long long sizeAfter;  // -1: no file
    };
    const Case cases[] = {
        {CREATE_NEW, true, false, ERROR_FILE_EXISTS, 3},
        {CREATE_NEW, false, true, 0, 0},
        {CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS, 0},
        {CREATE_ALWAYS, false, true, 0, 0},
        {OPEN_EXISTING, true, true, 0, 3},
        {OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND, -1},
        {OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS, 3},
        {OPEN_ALWAYS, false, true, 0, 0},
        {TRUNCATE_EXISTING, true, true, 0, 0},
        {TRUNCATE_EXISTING, false, false, ERROR_FILE_NOT_FOUND, -1},
    };
    for (const Case &c : cases) {
        // Gives each row a known start. The result is ignored because the previous row may have
        // left no file.
        std::remove((folder + "/f.bin").c_str());
        if (c.exists) WriteFixture("f.bin", "abc");
        HANDLE file = CreateFileA("C:\\f.bin", GENERIC_READ | GENERIC_WRITE, 0, nullptr, c.disposition,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
        // Saved at once, since CloseHandle and the checks in between could change the last error.
        DWORD error = GetLastError();
        EXPECT_EQ(file != INVALID_HANDLE_VALUE, c.opens) << c.disposition << " " << c.exists;
        EXPECT_EQ(error, c.lastError) << c.disposition << " " << c.exists;
        if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
        EXPECT_EQ(PosixSize("f.bin"), c.sizeAfter) << c.disposition << " " << c.exists;
    }
    EXPECT_EQ(CreateFileA("C:\\no folder\\f.bin", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr),
              INVALID_HANDLE_VALUE);
    // A missing parent folder gives ERROR_PATH_NOT_FOUND, unlike the ERROR_FILE_NOT_FOUND of a
    // missing file in an existing folder.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST_F(FilesTest, ShareModesDecideWhetherASecondOpenSucceeds) {
    const DWORD R = GENERIC_READ, W = GENERIC_WRITE, SR = FILE_SHARE_READ, SW = FILE_SHARE_WRITE;
    struct Case {
        // Sharing is checked both ways: the first share mode must allow the second access, and the
        // second share mode must allow the first access. With W/SR then R/SR the first allows
        // reading, but the second does not allow the writing already under way, so it is refused.
        DWORD firstAccess, firstShare, secondAccess, secondShare;
        bool secondOpens;
    };
    const Case cases[] = {
        {W, 0, R, SR, false},                                   // held unshared
        {R, SR, R, SR, true},      {R, SR, W, SR | SW, false},  // the first does not share writing
        {R, SR | SW, W, SR, true}, {W, SR, R, SR, false},       // the second does not share the first's writing
        {W, SR, R, SR | SW, true},
    };
    WriteFixture("shared.bin", "content");
    for (const Case &c : cases) {
        HANDLE first = CreateFileA("C:\\shared.bin", c.firstAccess, c.firstShare, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(first, INVALID_HANDLE_VALUE);
        HANDLE second =
            CreateFileA("C:\\shared.bin", c.secondAccess, c.secondShare, nullptr, OPEN_EXISTING, 0, nullptr);
        EXPECT_EQ(second != INVALID_HANDLE_VALUE, c.secondOpens)
            << c.firstAccess << "/" << c.firstShare << " then " << c.secondAccess << "/" << c.secondShare;
        if (second != INVALID_HANDLE_VALUE) CloseHandle(second);
        else EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
        // Both handles must be gone before the next row, or this one would take part in its
        // sharing check.
        CloseHandle(first);
    }
    // A refused CREATE_ALWAYS truncates nothing, and an unshared file cannot be deleted.
    HANDLE held = CreateFileA("C:\\shared.bin", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(CreateFileA("C:\\shared.bin", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr),
              INVALID_HANDLE_VALUE);
    // 7 is the length of "content"; a truncation before the sharing check would leave 0.
    EXPECT_EQ(PosixSize("shared.bin"), 7);
    EXPECT_FALSE(DeleteFileA("C:\\shared.bin"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    CloseHandle(held);
    // The same call succeeds once the handle is closed, so the open handle alone caused the
    // refusal.
    EXPECT_TRUE(DeleteFileA("C:\\shared.bin"));
    EXPECT_EQ(PosixSize("shared.bin"), -1);
}

TEST_F(FilesTest, AShortWriteIsAFailureWithTheBytesWritten) {
    HANDLE file = CreateFileA("C:\\full.bin", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // Set after the file is created, so only the writes meet the limit.
    SetDiskSpaceLimit(10);
    const char bytes[16] = "0123456789abcde";
    // Starts at a value none of the writes yields, so the check of 10 shows that a failing call
    // still stores its count.
    DWORD written = 99;
    EXPECT_FALSE(WriteFile(file, bytes, 16, &written, nullptr));
    EXPECT_EQ(written, 10u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
    // The first write used up all 10 bytes, so even one more byte fails, with a count of 0.
    EXPECT_FALSE(WriteFile(file, bytes, 1, &written, nullptr));
    EXPECT_EQ(written, 0u);
    EXPECT_TRUE(WriteFile(file, bytes, 0, &written, nullptr));  // nothing to write fits
    SetDiskSpaceLimit(std::nullopt);
    // Continues behind the 10 bytes that were kept, which makes the final size 10 + 2 = 12.
    EXPECT_TRUE(WriteFile(file, bytes, 2, &written, nullptr));
    EXPECT_EQ(written, 2u);
    CloseHandle(file);
    EXPECT_EQ(PosixSize("full.bin"), 12);
}

TEST_F(FilesTest, SeeksReturnTheNewPositionOrFailWithoutMoving) {
    HANDLE file = CreateFileA("C:\\seek.bin", GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    char block[100] = {};
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(file, block, sizeof block, &written, nullptr));
    // The rows share one handle and run in order, so FILE_CURRENT starts where the row before
    // ended: 10, then 10 + 5 = 15, then 100 - 20 = 80 from the end. 80 - 200 is negative and is
    // refused. Reordering rows changes the expected results.
    struct Case {
        LONG distance;
        DWORD method;
        DWORD result;
        DWORD error;
    };
    const Case cases[] = {
        {10, FILE_BEGIN, 10, 0},
        {5, FILE_CURRENT, 15, 0},
        {-20, FILE_END, 80, 0},
        {-200, FILE_CURRENT, INVALID_SET_FILE_POINTER, ERROR_NEGATIVE_SEEK},
        {0, FILE_CURRENT, 80, 0},  // the failed seek left the position
        {1000, FILE_BEGIN, 1000, 0},
        {0x7FFFFFFF, FILE_BEGIN, 0x7FFFFFFF, 0},
        {0x7FFFFFFF, FILE_CURRENT, 0xFFFFFFFE, 0},
        {1, FILE_CURRENT, INVALID_SET_FILE_POINTER, ERROR_INVALID_PARAMETER},  // past 4 GiB needs the high word
        {0, 7, INVALID_SET_FILE_POINTER, ERROR_INVALID_PARAMETER},
    };
    for (const Case &c : cases) {
        // A planted error shows that a successful seek clears it to 0. Callers need that, because
        // 0xFFFFFFFF, the value of INVALID_SET_FILE_POINTER, can also be the low word of a
        // position.
        SetLastError(12345);
        EXPECT_EQ(SetFilePointer(file, c.distance, nullptr, c.method), c.result) << c.distance << " " << c.method;
        EXPECT_EQ(GetLastError(), c.error) << c.distance << " " << c.method;
    }
    // The high word goes in and comes back through this variable: the position is 4 GiB + 16, and
    // only its low word, 16, is returned.
    LONG high = 1;
    EXPECT_EQ(SetFilePointer(file, 16, &high, FILE_BEGIN), 16u);
    EXPECT_EQ(high, 1);
    // Back to the start, so that the size query and the reads below begin at position 0.
    EXPECT_EQ(SetFilePointer(file, 0, nullptr, FILE_BEGIN), 0u);
    DWORD sizeHigh = 7;
    EXPECT_EQ(GetFileSize(file, &sizeHigh), 100u);  // seeking past the end wrote nothing
    EXPECT_EQ(sizeHigh, 0u);
    EXPECT_EQ(SetFilePointer(file, 0, nullptr, FILE_CURRENT), 0u);  // the size query does not move
    char read[200];
    DWORD got = 0;
    // Asking for 200 bytes of a 100-byte file succeeds with the 100 there are.
    EXPECT_TRUE(ReadFile(file, read, sizeof read, &got, nullptr));
    EXPECT_EQ(got, 100u);
    EXPECT_TRUE(ReadFile(file, read, sizeof read, &got, nullptr));  // at the end: success with nothing
    EXPECT_EQ(got, 0u);
    CloseHandle(file);
}

TEST_F(FilesTest, HandlesCheckTheirAccessAndTheirLife) {
    HANDLE file = CreateFileA("C:\\w.bin", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    char buffer[4];
    DWORD count = 0;
    EXPECT_FALSE(ReadFile(file, buffer, sizeof buffer, &count, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    // The refused read leaves the handle open.
    EXPECT_EQ(OpenFileCount(), 1u);
    EXPECT_TRUE(CloseHandle(file));
    // A closed handle value is no longer valid, so a second close and a write through it both
    // fail.
    EXPECT_FALSE(CloseHandle(file));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(WriteFile(file, buffer, 1, &count, nullptr));
    EXPECT_EQ(GetFileAttributesA("C:\\w.bin"), static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(GetFileAttributesA("C:\\"), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
    EXPECT_EQ(GetFileAttributesA("C:\\absent"), INVALID_FILE_ATTRIBUTES);
    // A folder has attributes but cannot be opened like a file; the refusal is
    // ERROR_ACCESS_DENIED, not a missing path.
    EXPECT_EQ(CreateFileA("C:\\", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

}  // namespace
