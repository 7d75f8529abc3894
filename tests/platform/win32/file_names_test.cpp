// Names that differ only in letter case name one file, in every call that takes a path, as on the platform the
// plug-in is built for; a name that exists in no spelling keeps its own.
#include <kiro_testing/scripted_shell.h>
#include <shellapi.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "mapped_drive.h"

using namespace kiro::testing;

namespace {

class FileNamesTest : public MappedDriveTest {
protected:
    void SetUp() override {
        MappedDriveTest::SetUp();
        std::filesystem::create_directories(folder + "/Sub");
        Write("a.log", "old");
        Write("Sub/Deep.TXT", "deep");
    }
    // The names in a folder of the drive, sorted.
    std::vector<std::string> Names(const std::string &sub = "") {
        std::vector<std::string> names;
        for (const auto &entry : std::filesystem::directory_iterator(folder + "/" + sub))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // Writes text through CreateFileA with the disposition; false when the file could not be opened.
    static bool WriteThrough(const char *path, DWORD disposition, const std::string &text) {
        HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) return false;
        DWORD written = 0;
        WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
        CloseHandle(file);
        return written == text.size();
    }
    static std::string ReadThrough(const char *path) {
        HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) return "<not opened>";
        char buffer[64];
        DWORD read = 0;
        ReadFile(file, buffer, sizeof buffer, &read, nullptr);
        CloseHandle(file);
        return std::string(buffer, read);
    }
};

TEST_F(FileNamesTest, PathsReachTheFileOfAnySpelling) {
    struct Case {
        const char *path;
        std::string posix;
    };
    const Case cases[] = {
        {"C:\\A.LOG", folder + "/a.log"},
        {"C:\\sub\\deep.txt", folder + "/Sub/Deep.TXT"},
        {"C:\\SUB\\DEEP.TXT\\..\\DEEP.txt", folder + "/Sub/Deep.TXT"},
        {"C:\\sUb", folder + "/Sub"},
        {"C:\\SUB\\New.Msh", folder + "/Sub/New.Msh"},          // new names keep their spelling
        {"C:\\NoSuch\\Deep.TXT", folder + "/NoSuch/Deep.TXT"},  // and so do the names below them
    };
    for (const Case &c : cases) EXPECT_EQ(TranslatePath(c.path), c.posix) << c.path;
}

TEST_F(FileNamesTest, EveryFileCallUsesTheFileThatExists) {
    // Creating "A.LOG" where "a.log" exists overwrites a.log.
    ASSERT_TRUE(WriteThrough("C:\\A.LOG", CREATE_ALWAYS, "new"));
    EXPECT_EQ(Read("a.log"), "new");
    EXPECT_EQ(ReadThrough("c:\\a.Log"), "new");
    EXPECT_EQ(ReadThrough("C:\\SUB\\deep.txt"), "deep");
    EXPECT_FALSE(WriteThrough("C:\\a.LOG", CREATE_NEW, "again"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));

    EXPECT_EQ(GetFileAttributesA("C:\\SUB"), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
    EXPECT_NE(GetFileAttributesA("C:\\sub\\DEEP.TXT"), INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(SetCurrentDirectoryA("C:\\sub"));
    EXPECT_EQ(ReadThrough("deep.TXT"), "deep");

    // A file written beside its final name and moved into place replaces the file of the other spelling.
    ASSERT_TRUE(WriteThrough("C:\\Scene.Log~", CREATE_ALWAYS, "log"));
    EXPECT_TRUE(MoveFileExA("C:\\SCENE.LOG~", "C:\\A.Log", MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(Read("a.log"), "log");

    EXPECT_TRUE(DeleteFileA("C:\\sub\\DEEP.txt"));
    EXPECT_EQ(Read("Sub/Deep.TXT"), "<absent>");
    EXPECT_EQ(Names(), (std::vector<std::string>{"Sub", "a.log"})) << "no file of a second spelling was made";
    EXPECT_TRUE(Names("Sub").empty());
}

// A folder may hold names that differ only in case (made outside the desktop): the own spelling wins, else the
// first in byte order.
TEST_F(FileNamesTest, NamesTwinnedByCaseResolveTheSameWayEachTime) {
    Write("Twin.txt", "upper");
    Write("twin.txt", "lower");
    EXPECT_EQ(ReadThrough("C:\\twin.txt"), "lower");
    EXPECT_EQ(ReadThrough("C:\\Twin.txt"), "upper");
    EXPECT_EQ(ReadThrough("C:\\TWIN.TXT"), "upper");
    EXPECT_EQ(ReadThrough("C:\\tWIN.txt"), "upper");
}

TEST_F(FileNamesTest, TheShellFindsAProgramOfAnySpellingOnlyInItsFolder) {
    std::filesystem::create_directories(folder + "/Kiro");
    const std::string program = folder + "/Kiro/kirowizard";
    std::ofstream(program) << "#!/bin/sh\nexit 0\n";
    ASSERT_EQ(chmod(program.c_str(), 0700), 0);
    EXPECT_EQ(ProgramForFile("C:\\KIRO\\KiroWizard.EXE"), program);
    EXPECT_EQ(ProgramForFile("C:\\kiro\\kirowizard"), program);
    EXPECT_EQ(ProgramForFile("C:\\KiroWizard.exe"), "") << "another folder does not hold it";
    EXPECT_EQ(ProgramForFile("C:\\Kiro\\kirowizard.exe.exe"), "");
    EXPECT_GT(
        reinterpret_cast<INT_PTR>(ShellExecuteA(nullptr, nullptr, "C:\\KIRO\\KIROWIZARD.EXE", "", nullptr, SW_SHOW)),
        32);
    EXPECT_EQ(
        reinterpret_cast<INT_PTR>(ShellExecuteA(nullptr, nullptr, "C:\\Sub\\kirowizard.exe", "", nullptr, SW_SHOW)),
        SE_ERR_FNF);
}

}  // namespace
