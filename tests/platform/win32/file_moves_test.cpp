// MoveFileExA: renames within a drive, replaces only when asked, and leaves both files alone when it
// refuses.
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "mapped_drive.h"

using namespace kiro::testing;

namespace {

using FileMovesTest = MappedDriveTest;

// Checks MoveFileExA by its return value, its last error and the contents of both files
// afterwards. Files are prepared and read back through the fixture's folder, while the calls under
// test name the same files on drive C:. The first test walks a table of target and flag
// combinations; the second goes through refusals and ends by confirming that the source is intact.
TEST_F(FileMovesTest, RenamesAndReplacesOnlyWhenAsked) {
    struct Case {
        const char *name;
        bool targetExists;
        DWORD flags;
        BOOL result;
        DWORD error;
        const char *sourceAfter;
        const char *targetAfter;
    };
    // In the second row b.scn holds "old" and no flag is given, so the call must fail and leave
    // "new" and "old" in place.
    const Case cases[] = {
        {"new name", false, 0, TRUE, ERROR_SUCCESS, "<absent>", "new"},
        {"existing target refused", true, 0, FALSE, ERROR_ALREADY_EXISTS, "new", "old"},
        {"existing target replaced", true, MOVEFILE_REPLACE_EXISTING, TRUE, ERROR_SUCCESS, "<absent>", "new"},
        {"replace flag, no target", false, MOVEFILE_REPLACE_EXISTING, TRUE, ERROR_SUCCESS, "<absent>", "new"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the target left by the previous row; otherwise the last row would find one.
        unlink((folder + "/b.scn").c_str());
        Write("a.scn~", "new");
        if (c.targetExists) Write("b.scn", "old");
        // A marker value, so an expected error code must come from the call itself.
        SetLastError(12345);
        EXPECT_EQ(MoveFileExA("C:\\a.scn~", "C:\\b.scn", c.flags), c.result);
        if (!c.result) {
            EXPECT_EQ(GetLastError(), c.error);
        }
        EXPECT_EQ(Read("a.scn~"), c.sourceAfter);
        EXPECT_EQ(Read("b.scn"), c.targetAfter);
        unlink((folder + "/a.scn~").c_str());
    }
}

// Each refusal uses the replace flag where it could matter, so the failure cannot be put down to a
// missing flag.
TEST_F(FileMovesTest, RefusesMissingSourcesOpenFilesFoldersAndBadPaths) {
    EXPECT_FALSE(MoveFileExA("C:\\missing", "C:\\b", MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

    Write("a", "new");
    Write("b", "old");
    // A handle that does not share deletion pins both the source and the target.
    HANDLE held = CreateFileA("C:\\b", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    // Without an open handle the two sharing checks below would test nothing.
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(MoveFileExA("C:\\a", "C:\\b", MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    // Here the held file is the source, and the target is a free name.
    EXPECT_FALSE(MoveFileExA("C:\\b", "C:\\c", 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    CloseHandle(held);
    EXPECT_EQ(Read("a"), "new");
    EXPECT_EQ(Read("b"), "old");

    ASSERT_EQ(mkdir((folder + "/dir").c_str(), 0700), 0);
    // The replace flag does not extend to an existing folder.
    EXPECT_FALSE(MoveFileExA("C:\\a", "C:\\dir", MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_FALSE(MoveFileExA("C:\\a", "C:\\bad|name", MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_NAME));
    // Only the refusal is checked for an unmapped drive, not its error code.
    EXPECT_FALSE(MoveFileExA("C:\\a", "Q:\\unmapped", MOVEFILE_REPLACE_EXISTING));
    EXPECT_FALSE(MoveFileExA(nullptr, "C:\\b", 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(Read("a"), "new");
}

}  // namespace
