// GoogleTest glue for the scripted desktop: a fixture that starts each test on a fresh desktop and fails it when
// the desktop recorded errors (an unexpected box, a dialog nobody drove...).
#pragma once

#include <gtest/gtest.h>

#include <sstream>

#include "kiro_testing/scripted_desktop.h"

namespace kiro::testing {

// Every desktop error as one text, for assertion messages.
inline std::string DesktopErrorText() {
    std::ostringstream text;
    for (const std::string &error : DesktopErrors()) text << "  " << error << "\n";
    return text.str();
}

}  // namespace kiro::testing

// Fails the current test when the desktop recorded errors, and lists them.
#define EXPECT_NO_DESKTOP_ERRORS() \
    EXPECT_TRUE(::kiro::testing::DesktopErrors().empty()) << ::kiro::testing::DesktopErrorText()

namespace kiro::testing {

class ScriptedDesktopTest : public ::testing::Test {
protected:
    void SetUp() override { ResetDesktop(); }
    // A test that expects errors asserts on them and calls ClearDesktopErrors before it ends.
    void TearDown() override {
        EXPECT_NO_DESKTOP_ERRORS();
        ResetDesktop();
    }
};

}  // namespace kiro::testing
