// The wizard offer: the question, the exact start request the shell gets, and the error box for an
// installation folder that cannot start the wizard. No test here starts a program.
#include "driver_fixture.h"

#include <kiro_testing/scripted_shell.h>

#include "files/publish_wizard.h"

namespace driver_test {
namespace {

using kiro::testing::MessageBoxCalls;
using kiro::testing::QueueMessageBoxAnswer;
using kiro::testing::ShellExecuteCalls;

// Text the error box must show, queued as the second expected box whenever the wizard cannot be
// started.
constexpr const char *kCannotStart = "Can't execute Kiro publish wizard";

class PublishWizardTest : public DriverTest {
protected:
    // The base set-up has to run first, because the folders of the C: drive are created below its
    // scratch folder.
    void SetUp() override {
        DriverTest::SetUp();
        // C: is the installation drive, with the wizard in "C:\Program Files\Kiro".
        std::filesystem::create_directories(Folder() / "c" / "Program Files" / "Kiro");
        // Two bytes are enough, as the file only has to exist. The temporary stream closes at the
        // end of the statement, so the file is complete before the drive is mapped.
        std::ofstream(Folder() / "c" / "Program Files" / "Kiro" / "kirowizard.exe") << "MZ";
        kiro::testing::MapDrive('C', (Folder() / "c").string());
        SetInstallPath("C:\\Program Files\\Kiro");
        // RunPublishWizard takes no window argument, so a visible popup is made to be the active
        // window that the tests expect as owner.
        owner_ = CreateWindowExA(0, "STATIC", "Kiro", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                                 nullptr);
    }
    void TearDown() override {
        DestroyWindow(owner_);
        DriverTest::TearDown();
    }
    // A path longer than the array is cut silently, so the 245-character folder used below needs
    // room for 246 bytes to arrive whole.
    void SetInstallPath(const std::string &path) {
        std::snprintf(utility.context.installPath, sizeof utility.context.installPath, "%s", path.c_str());
    }

    HWND owner_ = nullptr;
};

TEST_F(PublishWizardTest, YesStartsTheWizardWithTheQuotedPathAsItsOneArgument) {
    ASSERT_EQ(GetActiveWindow(), owner_);
    QueueMessageBoxAnswer(IDYES, kWizardQuestion, "KiRo");
    RunPublishWizard("Z:\\my exports\\a scene.scn");
    ASSERT_EQ(MessageBoxCalls().size(), 1u);
    EXPECT_EQ(MessageBoxCalls()[0].owner, owner_);
    EXPECT_EQ(MessageBoxCalls()[0].type, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
    ASSERT_EQ(ShellExecuteCalls().size(), 1u);
    const kiro::testing::ShellExecuteCall &call = ShellExecuteCalls()[0];
    EXPECT_EQ(call.owner, owner_);
    EXPECT_FALSE(call.operation.has_value()) << "the default verb";
    EXPECT_EQ(call.file, std::string("C:\\Program Files\\Kiro\\kirowizard.exe"));
    // Without the quotes the spaces would split this path into three arguments: Z:\my, exports\a
    // and scene.scn.
    EXPECT_EQ(call.parameters, std::string("\"Z:\\my exports\\a scene.scn\""));
    EXPECT_FALSE(call.directory.has_value());
    EXPECT_EQ(call.showCommand, SW_SHOW);
    // The wizard's argument vector holds the path whole, spaces and all.
    EXPECT_EQ(call.arguments, std::vector<std::string>{"Z:\\my exports\\a scene.scn"});
    // ShellExecute reports success as a value above 32; lower values are error codes.
    EXPECT_GT(call.result, 32);
    EXPECT_EQ(call.processId, 0);
}

TEST_F(PublishWizardTest, AnyAnswerButYesAndANullPathStartNothing) {
    // A box with only Yes and No buttons has no cancel, which leaves IDNO as the one other answer.
    for (int answer : {IDNO}) {
        QueueMessageBoxAnswer(answer, kWizardQuestion, "KiRo");
        RunPublishWizard("Z:\\a.msh");
    }
    // No answer is queued here, and the count below stays at the one box from the loop.
    RunPublishWizard(nullptr);
    EXPECT_EQ(MessageBoxCalls().size(), 1u) << "a null path asks nothing";
    EXPECT_TRUE(ShellExecuteCalls().empty());
}

TEST_F(PublishWizardTest, AnInstallationThatCannotStartTheWizardShowsTheErrorBox) {
    struct Case {
        const char *name;
        std::string installPath;
        std::string file;
        bool asked;  // the shell was asked (and failed)
    };
    // With "\kirowizard.exe" 260 characters: one more than the 260-byte buffer holds beside its terminator.
    const std::string longFolder = "C:\\" + std::string(260 - 3 - 15, 'f');
    // The longest folder that fits has 244 characters, and 244 + 15 = 259 leaves one byte for the
    // terminator. The overlong argument has 3 + 255 = 258 characters, or 260 once quoted.
    const Case cases[] = {
        {"folder without the wizard", "C:\\Program Files", "Z:\\a.scn", true},
        {"longest folder that fits, without the wizard", longFolder.substr(0, longFolder.size() - 1), "Z:\\a.scn",
         true},
        {"empty folder", "", "Z:\\a.scn", false},
        {"relative folder", "Program Files\\Kiro", "Z:\\a.scn", false},
        {"drive-relative folder", "C:Kiro", "Z:\\a.scn", false},
        {"folder with a quote", "C:\\Kiro\" \"C:\\evil", "Z:\\a.scn", false},
        {"program path too long", longFolder, "Z:\\a.scn", false},
        {"argument too long", "C:\\Program Files\\Kiro", "Z:\\" + std::string(255, 'n'), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetInstallPath(c.installPath);
        // The recorded calls pile up over the cases, so each case is measured against the counts
        // taken before it.
        const size_t before = ShellExecuteCalls().size();
        const size_t boxes = MessageBoxCalls().size();
        QueueMessageBoxAnswer(IDYES, kWizardQuestion, "KiRo");
        // Answers are used in order: the question first, then the error box, whether the shell
        // failed or was never asked.
        QueueMessageBoxAnswer(IDOK, kCannotStart, "KiRo");
        RunPublishWizard(c.file.c_str());
        EXPECT_EQ(ShellExecuteCalls().size(), before + (c.asked ? 1 : 0));
        ASSERT_EQ(MessageBoxCalls().size(), boxes + 2);
        EXPECT_EQ(MessageBoxCalls().back().type, static_cast<UINT>(MB_OK | MB_ICONERROR));
        EXPECT_EQ(MessageBoxCalls().back().owner, owner_);
    }
    // A folder given with its closing backslash still starts.
    SetInstallPath("C:\\Program Files\\Kiro\\");
    // Only the question gets an answer this time, since a successful start shows no error box.
    QueueMessageBoxAnswer(IDYES, kWizardQuestion, "KiRo");
    RunPublishWizard("Z:\\a.scn");
    EXPECT_GT(ShellExecuteCalls().back().result, 32);
}

// Runs the whole path instead of calling RunPublishWizard directly: the preview is built, the save
// dialog picks the name, and Yes must hand the shell the full path of the file just saved.
TEST_F(PublishWizardTest, ASceneFileIsOfferedToTheWizardOnceWritten) {
    scene.AddMesh("Box");
    ASSERT_EQ(BuildPreview(), 1);
    ASSERT_EQ(SaveScene("my scene.scn", IDYES), 1);
    ASSERT_EQ(ShellExecuteCalls().size(), 1u);
    EXPECT_EQ(ShellExecuteCalls()[0].arguments, std::vector<std::string>{Win32Path("my scene.scn")});
}

}  // namespace
}  // namespace driver_test
