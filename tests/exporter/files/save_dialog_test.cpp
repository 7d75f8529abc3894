// AskSaveFileName as the save dialog sees it, and what it hands back.
#include <gtest/gtest.h>

#include <string>

#include "files/save_dialog.h"
#include "scratch_folder.h"

namespace {

using FilesTest = ScratchFolderTest;
using kiro::testing::SaveFileCalls;

TEST_F(FilesTest, SaveDialogGetsTheFilterPairsAndFlags) {
    kiro::testing::QueueSaveFileAnswer("Z:\\out\\walk.scn");
    const char *path = AskSaveFileName(nullptr, "scn", "Files scn|*.scn||", "Z:\\out\\", "walk");
    ASSERT_NE(path, nullptr);
    EXPECT_STREQ(path, "Z:\\out\\walk.scn");

    ASSERT_EQ(SaveFileCalls().size(), 1u);
    const auto &call = SaveFileCalls()[0];
    EXPECT_EQ(call.filter, std::string("Files scn\0*.scn\0\0", 17));
    EXPECT_EQ(call.filterIndex, 1u);
    EXPECT_EQ(call.defaultName, "walk");
    EXPECT_EQ(call.maxFile, 256u);
    EXPECT_EQ(call.initialDir, "Z:\\out\\");
    EXPECT_EQ(call.defaultExtension, "scn");
    EXPECT_EQ(call.flags & (OFN_OVERWRITEPROMPT | OFN_NOCHANGEDIR), DWORD{OFN_OVERWRITEPROMPT | OFN_NOCHANGEDIR});
}

TEST_F(FilesTest, SaveDialogCancelAndAwkwardTexts) {
    kiro::testing::QueueSaveFileCancel();
    EXPECT_EQ(AskSaveFileName(nullptr, "act", "Files act|*.act||", "", "take"), nullptr);

    // A filter without its closing bars is still closed; a default name longer than the buffer is cut.
    kiro::testing::QueueSaveFileCancel();
    const std::string longName(400, 'n');
    EXPECT_EQ(AskSaveFileName(nullptr, "msh", "Files msh|*.msh", nullptr, longName.c_str()), nullptr);
    ASSERT_EQ(SaveFileCalls().size(), 2u);
    EXPECT_EQ(SaveFileCalls()[1].filter, std::string("Files msh\0*.msh\0\0", 17));
    EXPECT_EQ(SaveFileCalls()[1].defaultName, std::string(255, 'n'));
    EXPECT_EQ(SaveFileCalls()[1].initialDir, "");

    // The chosen path lands in the one shared buffer.
    kiro::testing::QueueSaveFileAnswer("Z:\\a b\\it's.msh");
    char *first = AskSaveFileName(nullptr, "msh", "Files msh|*.msh||", nullptr, "x");
    kiro::testing::QueueSaveFileAnswer("Z:\\c.msh");
    char *second = AskSaveFileName(nullptr, "msh", "Files msh|*.msh||", nullptr, "y");
    EXPECT_EQ(first, second);
    EXPECT_STREQ(second, "Z:\\c.msh");
}

}  // namespace
