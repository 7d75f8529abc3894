// ShellExecuteA: the Windows splitting of its arguments, what it records and answers, and the real start
// of the mapped program when the scripting surface allows it.
#include <gtest/gtest.h>

#include <kiro_testing/desktop_test.h>
#include <kiro_testing/scripted_shell.h>
#include <shellapi.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace kiro::testing;

namespace {

using Args = std::vector<std::string>;

TEST(WindowsArgumentsTest, SplitsAsTheCRuntimeDoes) {
    struct Case {
        const char *line;
        Args expected;
    };
    // The C runtime's documented examples first, then the edges around them.
    const Case cases[] = {
        {R"("a b c" d e)", {"a b c", "d", "e"}},
        {R"("ab\"c" "\\" d)", {"ab\"c", "\\", "d"}},
        {R"(a\\\b d"e f"g h)", {"a\\\\\\b", "de fg", "h"}},
        {R"(a\\\"b c d)", {"a\\\"b", "c", "d"}},
        {R"(a\\\\"b c" d e)", {"a\\\\b c", "d", "e"}},
        {R"(a"b"" c d)", {"ab\"", "c", "d"}},
        {"", {}},
        {" \t ", {}},
        {R"("")", {""}},  // an empty quoted argument is still one
        {R"("Z:\my scenes\a b.scn")", {"Z:\\my scenes\\a b.scn"}},
        {R"("C:\folder\")", {"C:\\folder\""}},  // \" escapes: the quote never closes
        {R"("unclosed tail)", {"unclosed tail"}},
        {"one\ttwo  three", {"one", "two", "three"}},
        {R"(trailing\\)", {"trailing\\\\"}},  // backslashes without a quote stay
    };
    for (const Case &c : cases) {
        EXPECT_EQ(SplitWindowsArguments(c.line), c.expected) << "line: " << c.line;
    }
}

class ShellTest : public ScriptedDesktopTest {
protected:
    void SetUp() override {
        ScriptedDesktopTest::SetUp();
        char pattern[] = "/tmp/kiro shell XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        MapDrive('C', folder);
        std::ofstream(folder + "/kirowizard.exe") << "MZ";
    }
    void TearDown() override {
        ScriptedDesktopTest::TearDown();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::string folder;
};

TEST_F(ShellTest, RecordsEveryCallAndAnswersAsTheShellWould) {
    struct Case {
        const char *verb;
        const char *file;
        INT_PTR result;
    };
    const Case cases[] = {
        {nullptr, "C:\\kirowizard.exe", 42},
        {"open", "C:\\kirowizard.exe", 42},
        {"print", "C:\\kirowizard.exe", SE_ERR_NOASSOC},
        {nullptr, "C:\\missing\\kirowizard.exe", SE_ERR_FNF},
        {nullptr, "", SE_ERR_FNF},
        {nullptr, "Q:\\unmapped.exe", SE_ERR_PNF},
    };
    HWND owner = GetDesktopWindow();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        const size_t before = ShellExecuteCalls().size();
        const auto result = reinterpret_cast<INT_PTR>(
            ShellExecuteA(owner, c.verb, c.file, "\"C:\\my scenes\\a b.scn\"", nullptr, SW_SHOW));
        EXPECT_EQ(result, c.result);
        ASSERT_EQ(ShellExecuteCalls().size(), before + 1);
        const ShellExecuteCall &call = ShellExecuteCalls().back();
        EXPECT_EQ(call.owner, owner);
        EXPECT_EQ(call.operation.has_value(), c.verb != nullptr);
        EXPECT_EQ(call.file, std::string(c.file));
        EXPECT_EQ(call.parameters, std::string("\"C:\\my scenes\\a b.scn\""));
        EXPECT_FALSE(call.directory.has_value());
        EXPECT_EQ(call.showCommand, SW_SHOW);
        EXPECT_EQ(call.arguments, Args{"C:\\my scenes\\a b.scn"});
        EXPECT_EQ(call.result, c.result);
        EXPECT_EQ(call.processId, 0) << "nothing starts while starts are off";
    }
    ResetDesktop();
    EXPECT_TRUE(ShellExecuteCalls().empty());
}

// The one test that lets programs start: a stand-in wizard in the folder the shell is given, which writes down
// the argument vector it was given and says so on its output.
TEST_F(ShellTest, AnAllowedStartRunsTheProgramOfTheFolderGivenWithTheSplitArguments) {
    const std::string bin = folder + "/Program Files/Kiro";
    std::filesystem::create_directories(bin);
    {
        std::ofstream script(bin + "/kirowizard");
        script << "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done > \"$(dirname \"$0\")/args.txt\"\n"
                  "echo started >&2\nexit 3\n";
    }
    ASSERT_EQ(chmod((bin + "/kirowizard").c_str(), 0700), 0);
    // A program of that name elsewhere, on PATH, is not the one the folder holds.
    const std::string elsewhere = folder + "/bin";
    std::filesystem::create_directories(elsewhere);
    std::filesystem::copy_file(bin + "/kirowizard", elsewhere + "/kirowizard");
    const char *oldPath = std::getenv("PATH");
    const std::string saved = oldPath != nullptr ? oldPath : "";
    setenv("PATH", (elsewhere + ":" + saved).c_str(), 1);

    EXPECT_EQ(ProgramForFile("C:\\Program Files\\Kiro\\KIROWIZARD.EXE"), bin + "/kirowizard");
    EXPECT_EQ(ProgramForFile("C:\\absent\\kirowizard.exe"), "");
    AllowProgramStarts(true);
    CaptureProgramOutput(folder + "/output.txt");
    const auto absent = reinterpret_cast<INT_PTR>(
        ShellExecuteA(nullptr, nullptr, "C:\\absent\\kirowizard.exe", "\"Z:\\a.scn\"", nullptr, SW_SHOW));
    EXPECT_EQ(absent, SE_ERR_FNF) << "a folder without the program starts nothing";
    EXPECT_EQ(ShellExecuteCalls().back().processId, 0);
    const auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteA(nullptr, nullptr, "C:\\PROGRAM FILES\\kiro\\KiroWizard.exe",
                      "\"Z:\\my scenes\\a b.scn\" \"say \\\"hi\\\"\" $(id) ;x", nullptr, SW_SHOW));
    setenv("PATH", saved.c_str(), 1);
    ASSERT_GT(result, 32);
    const ShellExecuteCall &call = ShellExecuteCalls().back();
    ASSERT_GT(call.processId, 0);
    EXPECT_EQ(call.program, bin + "/kirowizard");
    const int status = WaitForProgram(call.processId);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << status;
    EXPECT_EQ(WaitForProgram(call.processId), status) << "an ended program keeps its status";
    EXPECT_EQ(WaitForProgram(1), -1) << "a process the shell did not start";
    std::ifstream in(bin + "/args.txt");
    const std::string args((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // No shell saw the line: "$(id)" and ";x" arrive as plain arguments; the mapped drive path arrives as the
    // file's path on this system, and the call keeps what the Windows rules split.
    EXPECT_EQ(args, "[/my scenes/a b.scn][say \"hi\"][$(id)][;x]");
    EXPECT_EQ(call.arguments.front(), "Z:\\my scenes\\a b.scn");
    std::ifstream output(folder + "/output.txt");
    const std::string said((std::istreambuf_iterator<char>(output)), std::istreambuf_iterator<char>());
    EXPECT_EQ(said, "started\n") << "what the program wrote went to the capture file";
}

}  // namespace
