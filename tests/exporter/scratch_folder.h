// The fixture of every exporter test that writes files: a fresh scripted desktop and a folder of the test's
// own, made before the test and removed after it, with the paths by which the test and the exporter name
// the folder's files and what the files hold.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "kiro_testing/desktop_test.h"

class ScratchFolderTest : public kiro::testing::ScriptedDesktopTest {
protected:
    // One folder per process and test, so that programs run side by side (the host builds, the presets)
    // never share a file; with a space in its name, as users' folders have.
    void SetUp() override {
        ScriptedDesktopTest::SetUp();
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        processFolder_ = std::filesystem::path(::testing::TempDir()) / ("kiro scratch " + std::to_string(getpid()));
        folder_ = processFolder_ / (std::string(info->test_suite_name()) + "." + info->name());
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override {
        ScriptedDesktopTest::TearDown();
        std::error_code ignored;
        std::filesystem::remove_all(processFolder_, ignored);
    }

    // The test's folder.
    const std::filesystem::path &Folder() const { return folder_; }
    // The Win32 path of a file in the folder, as the exporter is given it ("Z:\tmp\...\name"; drive Z: is
    // the root of the POSIX tree).
    std::string Win32Path(const std::string &name) const {
        std::string path = "Z:" + (folder_ / name).string();
        for (char &c : path) {
            if (c == '/') c = '\\';
        }
        return path;
    }
    // The POSIX path of a file in the folder.
    std::string PosixPath(const std::string &name) const { return (folder_ / name).string(); }

    // The bytes of a file in the folder; none when there is no such file.
    std::vector<uint8_t> ReadBack(const std::string &name) const {
        std::ifstream in(folder_ / name, std::ios::binary);
        return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // The same as a text.
    std::string ReadText(const std::string &name) const {
        const std::vector<uint8_t> bytes = ReadBack(name);
        return std::string(bytes.begin(), bytes.end());
    }
    bool Exists(const std::string &name) const { return std::filesystem::exists(folder_ / name); }
    // The names in the folder, sorted.
    std::vector<std::string> FolderNames() const {
        std::vector<std::string> names;
        for (const auto &entry : std::filesystem::directory_iterator(folder_)) names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::filesystem::path processFolder_;
    std::filesystem::path folder_;
};
