// Modules load as the host loads the plug-in: entry routine, exported names and their own resources.
#include <gtest/gtest.h>

#include <kiro_testing/desktop_test.h>

#include <cstring>

#include "dialog_fixture.h"

using namespace kiro::testing;

namespace {

class ModuleTest : public ScriptedDesktopTest {};

// An exported function of the module, typed as the caller knows it.
template <typename Function>
Function Lookup(HMODULE module, const char *name) {
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

TEST_F(ModuleTest, LoadingCallsTheEntryRoutineOnceAndFreeingDetaches) {
    HMODULE first = LoadLibraryA(KIRO_TEST_MODULE);
    ASSERT_NE(first, nullptr);
    HMODULE again = LoadLibraryA(KIRO_TEST_MODULE);
    EXPECT_EQ(again, first);
    auto attachCount = Lookup<int (*)()>(first, "TestModuleAttachCount");
    auto instance = Lookup<HINSTANCE (*)()>(first, "TestModuleInstance");
    ASSERT_NE(attachCount, nullptr);
    EXPECT_EQ(attachCount(), 1);
    EXPECT_EQ(instance(), first);  // the module sees the handle the loader returned
    EXPECT_EQ(GetProcAddress(first, "NoSuchName"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
    EXPECT_EQ(LoadedModuleCount(), 1u);

    EXPECT_TRUE(FreeLibrary(again));
    EXPECT_EQ(LoadedModuleCount(), 1u);
    EXPECT_TRUE(FreeLibrary(first));
    EXPECT_EQ(LoadedModuleCount(), 0u);
    EXPECT_FALSE(FreeLibrary(first));
    EXPECT_EQ(DllMainCalls(),
              (std::vector<std::pair<HINSTANCE, DWORD>>{{first, DLL_PROCESS_ATTACH}, {first, DLL_PROCESS_DETACH}}));
    EXPECT_EQ(LoadLibraryA("/nowhere/Kiro4.dlu"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

TEST_F(ModuleTest, EachModuleReadsItsOwnResourceTable) {
    HMODULE module = LoadLibraryA(KIRO_TEST_MODULE);
    ASSERT_NE(module, nullptr);
    char text[64];
    std::memset(text, '#', sizeof text);
    EXPECT_EQ(LoadStringA(module, 1, text, sizeof text), 20);
    EXPECT_STREQ(text, "Loaded module string");
    EXPECT_EQ(LoadStringA(fixture::Module(), 1, text, sizeof text), 17);  // the same id in another table
    EXPECT_STREQ(text, "Kiro test strings");

    // A dialog of the module, run by the module's own code.
    OnDialog(300, [](ModalDialog &dialog) {
        char caption[32];
        GetWindowTextA(dialog.Window(), caption, sizeof caption);
        EXPECT_STREQ(caption, "Module dialog");
        dialog.Click(IDOK);
    });
    auto run = Lookup<INT_PTR (*)()>(module, "TestModuleRunDialog");
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run(), 7);
    EXPECT_TRUE(FreeLibrary(module));
}

TEST_F(ModuleTest, StringsCutToTheBufferAndAbsentOnesLeaveIt) {
    HINSTANCE module = fixture::Module();
    struct Case {
        UINT id;
        int size;
        int result;
        std::string buffer;  // the first 8 characters afterwards, from "########"
    };
    const Case cases[] = {
        {3, 8, 7, std::string("Vendrel\0", 8)},  // cut to 7 characters and terminated
        {3, 1, 0, std::string("\0#######", 8)},  // room for the terminator only
        {2, 8, 0, "########"},                   // absent: 0 and nothing written
    };
    for (const Case &c : cases) {
        char buffer[32];
        std::memset(buffer, '#', sizeof buffer);
        EXPECT_EQ(LoadStringA(module, c.id, buffer, c.size), c.result) << c.id << " " << c.size;
        EXPECT_EQ(std::string(buffer, 8), c.buffer) << c.id << " " << c.size;
    }
}

TEST_F(ModuleTest, BitmapsAreNewObjectsUntilDeleted) {
    HBITMAP first = LoadBitmapA(fixture::Module(), MAKEINTRESOURCEA(fixture::kLogoBitmap));
    HBITMAP second = LoadBitmapA(fixture::Module(), MAKEINTRESOURCEA(fixture::kLogoBitmap));
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(LoadBitmapA(fixture::Module(), MAKEINTRESOURCEA(999)), nullptr);
    EXPECT_EQ(LiveBitmapCount(), 2u);
    EXPECT_TRUE(DeleteObject(first));
    EXPECT_FALSE(DeleteObject(first));
    EXPECT_TRUE(DeleteObject(second));
    EXPECT_EQ(LiveBitmapCount(), 0u);
}

}  // namespace
