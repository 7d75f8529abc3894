// Shared set-up of the file tests: a fresh scripted desktop, a scratch folder reached through drive Z:,
// and the raw bytes of what was written.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

#include "kiro_testing/desktop_test.h"

namespace files_test {

class FilesTest : public kiro::testing::ScriptedDesktopTest {
protected:
    void SetUp() override {
        ScriptedDesktopTest::SetUp();
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        // One folder per process and test, so builds tested side by side never share a file.
        folder_ = std::filesystem::path(::testing::TempDir()) /
                  ("kiro files " + std::to_string(getpid())) / info->name();
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override {
        ScriptedDesktopTest::TearDown();
        std::error_code ignored;
        std::filesystem::remove_all(folder_.parent_path(), ignored);
    }

    // The Win32 path of a file in the scratch folder ("Z:\tmp\...\name").
    std::string Win32Path(const std::string &name) const {
        std::string path = "Z:" + (folder_ / name).string();
        for (char &c : path) {
            if (c == '/') c = '\\';
        }
        return path;
    }
    std::string PosixPath(const std::string &name) const { return (folder_ / name).string(); }

    std::vector<uint8_t> ReadBack(const std::string &name) const {
        std::ifstream in(PosixPath(name), std::ios::binary);
        return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

private:
    std::filesystem::path folder_;
};

}  // namespace files_test
