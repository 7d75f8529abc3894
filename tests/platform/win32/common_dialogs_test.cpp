// Message boxes and the save-file dialog answer from queues; every call is recorded and a surprise fails.
#include <gtest/gtest.h>

#include <commdlg.h>
#include <kiro_testing/desktop_test.h>

#include <cstring>

using namespace kiro::testing;

namespace {

class CommonDialogsTest : public ScriptedDesktopTest {};

TEST_F(CommonDialogsTest, QueuedAnswersAreGivenInOrderAndEveryBoxIsRecorded) {
    QueueMessageBoxAnswer(IDYES);
    // The optional texts state which box the answer is meant for: first the message, then the
    // caption.
    QueueMessageBoxAnswer(IDOK, std::string("Bone missing"), std::string("Skeleton Error"));
    EXPECT_EQ(MessageBoxA(nullptr, "Run the wizard?", "Kiro", MB_YESNO | MB_ICONQUESTION), IDYES);
    EXPECT_EQ(MessageBoxA(nullptr, "Bone missing", "Skeleton Error", MB_OK), IDOK);
    ASSERT_EQ(MessageBoxCalls().size(), 2u);
    EXPECT_EQ(MessageBoxCalls()[0].text, "Run the wizard?");
    EXPECT_EQ(MessageBoxCalls()[0].caption, "Kiro");
    EXPECT_EQ(MessageBoxCalls()[0].type, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
    EXPECT_TRUE(MessageBoxCalls()[1].expected);
}

// The answer for an unexpected box is its cancelling button where it has one. Without a Cancel
// button, Yes/No gives No, Abort/Retry/Ignore gives Abort, and a plain OK box can give nothing but
// OK.
TEST_F(CommonDialogsTest, UnexpectedBoxIsAnErrorAndIsDismissedAsItsTypeAllows) {
    struct Case {
        UINT type;
        int dismissal;
    };
    const Case cases[] = {{MB_OK, IDOK},
                          {MB_OKCANCEL, IDCANCEL},
                          {MB_YESNO, IDNO},
                          {MB_YESNOCANCEL, IDCANCEL},
                          {MB_RETRYCANCEL, IDCANCEL},
                          {MB_ABORTRETRYIGNORE, IDABORT}};
    for (const Case &c : cases) {
        // Cleared at the start of the round, so that exactly one error is left to count after the
        // call.
        ClearDesktopErrors();
        EXPECT_EQ(MessageBoxA(nullptr, "surprise", "Eport Mesh Skin Error", c.type), c.dismissal) << c.type;
        ASSERT_EQ(DesktopErrors().size(), 1u);
        EXPECT_NE(DesktopErrors()[0].find("Eport Mesh Skin Error"), std::string::npos);
        EXPECT_FALSE(MessageBoxCalls().back().expected);
    }
    ClearDesktopErrors();
}

TEST_F(CommonDialogsTest, AnswersThatDoNotFitTheBoxAreErrors) {
    QueueMessageBoxAnswer(IDYES);                               // an OK box has no Yes
    QueueMessageBoxAnswer(IDOK, std::string("expected text"));  // another text shows
    // The queued Yes is used up here although the box cannot return it: the caller gets OK, and
    // one error is noted.
    EXPECT_EQ(MessageBoxA(nullptr, "text", "caption", MB_OK), IDOK);
    // The second answer has a valid button but expects another text. It is still given, and the
    // mismatch makes the second error.
    EXPECT_EQ(MessageBoxA(nullptr, "other text", "caption", MB_OK), IDOK);
    EXPECT_EQ(DesktopErrors().size(), 2u);
    ClearDesktopErrors();
}

// An answer that is none of the box's buttons was meant for another box: this box came unexpected, and the
// error tells it by its caption and text.
TEST_F(CommonDialogsTest, ABoxThatCannotTakeTheQueuedAnswerIsNamedByItsText) {
    QueueMessageBoxAnswer(IDNO);
    EXPECT_EQ(MessageBoxA(nullptr, "No Skeleton attached to this mesh ...", "Eport Mesh Skin Error", MB_OK), IDOK);
    ASSERT_EQ(DesktopErrors().size(), 1u);
    EXPECT_EQ(DesktopErrors()[0],
              "unexpected message box \"Eport Mesh Skin Error\": \"No Skeleton attached to this mesh ...\" (buttons "
              "IDOK; the answer queued, IDNO, is none of them)");
    EXPECT_FALSE(MessageBoxCalls().back().expected);
    // The answer that did not fit has been removed from the queue, so it cannot reach a later box.
    EXPECT_EQ(QueuedMessageBoxAnswers(), 0u);
    ClearDesktopErrors();
}

// The exporter's way of asking: a '|'-separated filter turned into terminated texts, one shared path buffer.
struct Asked {
    BOOL result;
    // Empty when the dialog returned FALSE.
    std::string path;
};

// Asks for a file name with the given default and returns what the dialog made of it. The filter
// text must fit in 64 characters and the name in 256, terminators included, since both are copied
// without a check.
Asked AskSave(const char *filterWithBars, const char *extension, const char *folder, const char *name,
              DWORD flags = OFN_OVERWRITEPROMPT | OFN_NOCHANGEDIR | OFN_HIDEREADONLY) {
    char filter[64];
    std::strcpy(filter, filterWithBars);
    // Each bar becomes a terminator: "Files msh|*.msh||" turns into "Files msh" and "*.msh", and
    // the two bars at the end supply the empty text that closes the list.
    for (char *p = filter; *p; ++p)
        if (*p == '|') *p = 0;
    char path[256];
    std::strcpy(path, name);
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.lpstrFilter = filter;
    // Filters are counted from 1.
    ofn.nFilterIndex = 1;
    // One buffer serves both ways: it holds the default name on entry and the chosen path on
    // return.
    ofn.lpstrFile = path;
    ofn.nMaxFile = sizeof path;
    ofn.lpstrInitialDir = folder;
    ofn.lpstrDefExt = extension;
    ofn.Flags = flags;
    BOOL result = GetSaveFileNameA(&ofn);
    // The buffer means something as a result just after success, so a failed call gives an empty
    // path.
    return {result, result ? std::string(path) : std::string()};
}

TEST_F(CommonDialogsTest, SaveDialogRecordsTheCallAndCompletesTheAnswer) {
    struct Case {
        const char *answer;
        const char *chosen;
    };
    const Case cases[] = {
        {"C:\\scenes\\box.msh", "C:\\scenes\\box.msh"},
        {"C:\\scenes\\box", "C:\\scenes\\box.msh"},      // no extension: the default one is added
        {"box", "C:\\exports\\box.msh"},                 // no folder: the initial folder
        {"C:\\scenes\\box.obj", "C:\\scenes\\box.obj"},  // an extension of the user's own stays
    };
    for (const Case &c : cases) {
        // One answer for one call. The last case shows that the default extension is added to a
        // name without one and does not replace another.
        QueueSaveFileAnswer(c.answer);
        Asked asked = AskSave("Files msh|*.msh||", "msh", "C:\\exports", "Box01");
        EXPECT_TRUE(asked.result) << c.answer;
        EXPECT_EQ(asked.path, c.chosen);
        EXPECT_EQ(SaveFileCalls().back().chosen.value_or(""), c.chosen);
    }
    // The calls above passed the same arguments, so the first record stands for them all.
    const SaveFileCall &call = SaveFileCalls().front();
    // The length is given because the text contains terminators, at which a plain C string would
    // end: 9 + 1 + 5 + 2 = 17 characters.
    EXPECT_EQ(call.filter, std::string("Files msh\0*.msh\0\0", 17));
    EXPECT_EQ(FilterParts(call.filter), (std::vector<std::string>{"Files msh", "*.msh"}));
    EXPECT_EQ(call.filterIndex, 1u);
    EXPECT_EQ(call.defaultName, "Box01");
    EXPECT_EQ(call.initialDir, "C:\\exports");
    EXPECT_EQ(call.defaultExtension, "msh");
    EXPECT_EQ(call.flags, static_cast<DWORD>(OFN_OVERWRITEPROMPT | OFN_NOCHANGEDIR | OFN_HIDEREADONLY));
    EXPECT_EQ(call.structSize, sizeof(OPENFILENAMEA));
}

TEST_F(CommonDialogsTest, SaveDialogPointsAtTheNameAndItsLastExtension) {
    QueueSaveFileAnswer("C:\\out\\scene.v2.scn");
    char path[64] = "scene";
    char title[16];
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.lpstrFile = path;
    ofn.nMaxFile = sizeof path;
    ofn.lpstrFileTitle = title;
    ofn.nMaxFileTitle = sizeof title;
    ofn.Flags = OFN_NOCHANGEDIR;
    ASSERT_TRUE(GetSaveFileNameA(&ofn));
    // The offsets count from the start of the path: "C:\out\" has 7 characters, so the name starts
    // at 7. The extension starts after the last dot, at 16, and the dot in "scene.v2" does not
    // count.
    EXPECT_STREQ(path + ofn.nFileOffset, "scene.v2.scn");
    EXPECT_STREQ(path + ofn.nFileExtension, "scn");
    EXPECT_STREQ(title, "scene.v2.scn");
}

TEST_F(CommonDialogsTest, CancelAndFailuresReturnFalse) {
    QueueSaveFileCancel();
    EXPECT_FALSE(AskSave("Files scn|*.scn||", "scn", "", "scene").result);
    // An error code of zero is what tells a user's cancel from a failure, as both return FALSE.
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_FALSE(SaveFileCalls().back().chosen);

    // Nothing queued: an unexpected dialog, cancelled and reported.
    EXPECT_FALSE(AskSave("Files scn|*.scn||", "scn", "", "scene").result);
    EXPECT_EQ(DesktopErrors().size(), 1u);
    ClearDesktopErrors();

    OPENFILENAMEA wrongSize{};
    // A wrong structure size is refused with its own error code, and no answer needs to be queued
    // for it.
    wrongSize.lStructSize = 12;
    EXPECT_FALSE(GetSaveFileNameA(&wrongSize));
    EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CDERR_STRUCTSIZE));

    QueueSaveFileAnswer("C:\\a rather long folder name\\file.msh");
    char small[8] = "x";
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.lpstrFile = small;
    ofn.nMaxFile = sizeof small;
    EXPECT_FALSE(GetSaveFileNameA(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(FNERR_BUFFERTOOSMALL));
    // When the buffer is too small, its first two bytes receive the size needed, terminator
    // included. The path has 37 characters, so 38 is expected. The bytes are copied out because
    // the buffer is an array of char.
    WORD needed = 0;
    std::memcpy(&needed, small, sizeof needed);
    EXPECT_EQ(needed, std::strlen("C:\\a rather long folder name\\file.msh") + 1);
}

TEST_F(CommonDialogsTest, WithoutNoChangeDirTheCurrentDirectoryMovesAsOnWindows) {
    char before[512], after[512];
    GetCurrentDirectoryA(sizeof before, before);
    QueueSaveFileAnswer("Z:\\tmp\\out.msh");
    // The default flags of AskSave contain OFN_NOCHANGEDIR, so the directory must stay where it
    // was.
    AskSave("Files msh|*.msh||", "msh", "", "out");
    GetCurrentDirectoryA(sizeof after, after);
    EXPECT_STREQ(after, before);

    QueueSaveFileAnswer("Z:\\tmp\\out.msh");
    // The same answer without that flag: the current directory becomes the folder of the chosen
    // file.
    AskSave("Files msh|*.msh||", "msh", "", "out", OFN_OVERWRITEPROMPT);
    GetCurrentDirectoryA(sizeof after, after);
    EXPECT_STREQ(after, "Z:\\tmp");
}

}  // namespace
