// A fixture for the file calls: a fresh desktop whose drive C: is a new temporary folder, with helpers that write
// and read its files behind the desktop's back, as files made before the run.
#pragma once

#include <gtest/gtest.h>

#include <kiro_testing/desktop_test.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

class MappedDriveTest : public kiro::testing::ScriptedDesktopTest {
protected:
    void SetUp() override {
        ScriptedDesktopTest::SetUp();
        char pattern[] = "/tmp/kiro_drive_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        kiro::testing::MapDrive('C', folder);
    }
    void TearDown() override {
        EXPECT_EQ(kiro::testing::OpenFileCount(), 0u);
        ScriptedDesktopTest::TearDown();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    void Write(const std::string &name, const std::string &content) {
        std::ofstream(folder + "/" + name, std::ios::binary) << content;
    }
    // The content, or "<absent>".
    std::string Read(const std::string &name) {
        std::ifstream in(folder + "/" + name, std::ios::binary);
        if (!in) return "<absent>";
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    std::string folder;
};
