// The record of the files whose content the desktop set: what a host reports as written must be what this
// run wrote, not what lay in the folder before.
#include <string>
#include <vector>

#include "mapped_drive.h"

using namespace kiro::testing;

namespace {

class FilesWrittenTest : public MappedDriveTest {
protected:
    void SetUp() override {
        MappedDriveTest::SetUp();
        for (const char *name : {"old.scn", "old.Log", "kept.txt"}) Write(name, "earlier");
    }
    static HANDLE Open(const char *path, DWORD access, DWORD disposition) {
        return CreateFileA(path, access, 0, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    static void Put(HANDLE file, const std::string &text) {
        DWORD written = 0;
        WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    }
    std::string At(const std::string &name) const { return folder + "/" + name; }
};

TEST_F(FilesWrittenTest, OnlyWhatThisDesktopWroteIsListed) {
    // Opened without a change: read, or opened for writing and left alone.
    CloseHandle(Open("C:\\kept.txt", GENERIC_READ, OPEN_EXISTING));
    CloseHandle(Open("C:\\kept.txt", GENERIC_WRITE, OPEN_EXISTING));
    CloseHandle(Open("C:\\kept.txt", GENERIC_WRITE, OPEN_ALWAYS));
    EXPECT_TRUE(FilesWritten().empty());

    // A scene staged beside its name and moved over the earlier one; its log written in place.
    HANDLE staged = Open("C:\\old.scn~", GENERIC_WRITE, CREATE_ALWAYS);
    Put(staged, "scene");
    CloseHandle(staged);
    EXPECT_EQ(FilesWritten(), std::vector<std::string>{At("old.scn~")});
    ASSERT_TRUE(MoveFileExA("C:\\old.scn~", "C:\\OLD.SCN", MOVEFILE_REPLACE_EXISTING));
    CloseHandle(Open("C:\\new.Txt", GENERIC_WRITE, CREATE_NEW));  // created empty: its content is set
    HANDLE appended = Open("C:\\kept.txt", GENERIC_WRITE, OPEN_EXISTING);
    SetFilePointer(appended, 0, nullptr, FILE_END);
    Put(appended, " and more");
    CloseHandle(appended);
    CloseHandle(Open("C:\\old.log", GENERIC_WRITE, TRUNCATE_EXISTING));
    EXPECT_EQ(FilesWritten(), (std::vector<std::string>{At("old.scn"), At("new.Txt"), At("kept.txt"), At("old.Log")}));

    // Deleted, or moved away, since: no longer this run's file at that name.
    EXPECT_TRUE(DeleteFileA("C:\\new.txt"));
    EXPECT_TRUE(MoveFileExA("C:\\kept.txt", "C:\\moved.txt", 0));
    EXPECT_EQ(FilesWritten(), (std::vector<std::string>{At("old.scn"), At("old.Log"), At("moved.txt")}));
    ResetDesktop();
    EXPECT_TRUE(FilesWritten().empty());
}

}  // namespace
