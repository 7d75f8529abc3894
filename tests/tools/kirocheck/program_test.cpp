// The kirocheck program on files in a scratch folder: its exit status and what it prints.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "reader/file_builder.h"

namespace {

using reader_test::FileBuilder;

struct ProgramRun {
    int status;
    std::string output;  // stdout and stderr together
};

std::string Quoted(const std::string &text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

ProgramRun RunKirocheck(const std::string &arguments) {
    const std::string command = Quoted(KIROCHECK_PROGRAM) + " " + arguments + " 2>&1";
    ProgramRun run{-1, {}};
    FILE *pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    std::array<char, 512> buffer;
    size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) run.output.append(buffer.data(), n);
    const int raw = pclose(pipe);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

std::string WriteFile(const std::string &name, const std::vector<uint8_t> &bytes) {
    const std::filesystem::path dir =
        std::filesystem::path(testing::TempDir()) / ("kirocheck program " + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / name).string();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

TEST(KirocheckProgram, StatusAndOutput) {
    FileBuilder good;
    good.Tag("MOT").U32(0x01004000).U32(1).U32(30);
    good.Tag("BON").U32(53).U32(3).U16(0).U16(0).U32(0xFFFFFFFF);  // a root bone at rest, named "Root"
    for (float f : {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f}) good.F32(f);
    good.Name("Root");
    FileBuilder bad = good;
    bad.bytes.pop_back();
    const std::string goodPath = WriteFile("walk 'take' 1.act", good.bytes);
    const std::string badPath = WriteFile("broken.act", bad.bytes);

    const ProgramRun passed = RunKirocheck(Quoted(goodPath));
    EXPECT_EQ(passed.status, 0) << passed.output;
    EXPECT_NE(passed.output.find(goodPath + ": bone motion file (MOT), 69 bytes\n"), std::string::npos)
        << passed.output;
    EXPECT_NE(passed.output.find("  @16 BON size 53, flags 0x00000003, node 0, link 0xFFFFFFFF"), std::string::npos)
        << passed.output;

    const ProgramRun failed = RunKirocheck(Quoted(goodPath) + " " + Quoted(badPath));
    EXPECT_EQ(failed.status, 1) << failed.output;
    EXPECT_NE(failed.output.find(badPath + ": offset 20 (0x14): the size 53 of the BON chunk at 16 reaches "
                                           "past the end of the file"),
              std::string::npos)
        << failed.output;

    const ProgramRun quiet = RunKirocheck("--quiet " + Quoted(goodPath));
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.output, "");

    const ProgramRun missing = RunKirocheck(Quoted(badPath) + " " + Quoted(goodPath + ".none"));
    EXPECT_EQ(missing.status, 2) << missing.output;
    EXPECT_NE(missing.output.find("kirocheck: cannot open " + goodPath + ".none: No such file or directory\n"),
              std::string::npos)
        << missing.output;

    EXPECT_EQ(RunKirocheck("").status, 2);
    std::filesystem::remove_all(std::filesystem::path(goodPath).parent_path());
}

// What is not a regular file is refused at once with one line, never read: a FIFO would wait for a
// writer for good, /dev/zero would be read until memory runs out, a folder threw out of the program.
TEST(KirocheckProgram, RefusesWhatIsNotARegularFile) {
    const std::filesystem::path dir =
        std::filesystem::path(testing::TempDir()) / ("kirocheck odd " + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string fifo = (dir / "pipe.scn").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string path;
        const char *kind;  // the reason the message gives
    };
    const Case cases[] = {{dir.string(), "a folder"}, {fifo, "a FIFO"}, {"/dev/zero", "a device"}};
    for (const Case &c : cases) {
        const ProgramRun run = RunKirocheck("'" + c.path + "'");
        EXPECT_EQ(run.status, 2) << c.path << ": " << run.output;
        EXPECT_EQ(run.output, "kirocheck: cannot check " + c.path + ": it is " + c.kind + ", not a file\n");
    }
    std::filesystem::remove_all(dir);
}

// The usual options are known (-V as --version, as the other tools take it); any other is refused with the
// usage's first line, never taken for a file; every message of the program starts with its name.
TEST(KirocheckProgram, OptionsAreKnownOrRefusedWithTheUsage) {
    struct Case {
        std::string arguments;
        int status;
        std::string start;  // how the output starts
    };
    const Case cases[] = {
        {"--help", 0, "usage: kirocheck"},
        {"-h", 0, "usage: kirocheck"},
        {"--version", 0, "kirocheck 0"},
        {"--verbose some.scn", 2, "kirocheck: unknown option '--verbose'"},
        {"-x", 2, "kirocheck: unknown option '-x'"},
        {"", 2, "kirocheck: no file named\nusage: kirocheck"},
        {"--quiet", 2, "kirocheck: no file named\nusage: kirocheck"},
        {"-- -x", 2, "kirocheck: cannot open -x: No such file or directory\n"},
        {"./-x", 2, "kirocheck: cannot open ./-x: No such file or directory\n"},
        // Short options combine, as the peers' do; a file named like an option is written so, as its message
        // says, and no message reads as if the program had written a file.
        {"-qh", 0, "usage: kirocheck"},
        {"-hq", 0, "usage: kirocheck"},
        {"-V", 0, "kirocheck 0"},
        {"-qV some.scn", 0, "kirocheck 0"},
        {"-qY some.scn", 2, "kirocheck: unknown option '-Y' in '-qY' (for a file named -qY, write ./-qY or -- -qY)\n"},
        {"--quiet=yes some.scn", 2, "kirocheck: option --quiet takes no value\n"},
        {"--version=2", 2, "kirocheck: option --version takes no value\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments);
        const ProgramRun run = RunKirocheck(c.arguments);
        EXPECT_EQ(run.status, c.status) << run.output;
        EXPECT_EQ(run.output.rfind(c.start, 0), 0u) << run.output;
        if (c.status == 2 && c.arguments.rfind("-", 0) == 0 && c.arguments.find("-- ") != 0 &&
            c.arguments.find("./") != 0) {
            EXPECT_NE(run.output.find("\nusage: kirocheck"), std::string::npos) << run.output;
        }
        // A wrong command line is answered with its message and the usage's first line, as the wizard's is; a
        // version in one line; the whole text only for help.
        const auto lines = std::count(run.output.begin(), run.output.end(), '\n');
        if (c.status == 2) {
            EXPECT_LE(lines, 2) << run.output;
        }
        if (c.start.rfind("kirocheck 0", 0) == 0) {
            EXPECT_EQ(lines, 1) << run.output;
        }
    }
}

}  // namespace

namespace {

// The program checks files whole: a bone whose skeleton has no root in the file is a violation
// (status 1), though its frame is sound.
TEST(KirocheckProgram, WholeFileRulesFailTheRun) {
    FileBuilder motion;
    motion.Tag("MOT").U32(0x01004000).U32(1).U32(30);
    motion.Tag("BON").U32(20 + 28 + 2).U32(0).U16(1).U16(0).U32(0);
    for (float v : {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f}) motion.F32(v);
    motion.Name("X");
    const std::string path = WriteFile("orphan.act", motion.bytes);
    const ProgramRun run = RunKirocheck(Quoted(path));
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("offset 16 (0x10): the BON chunk at 16 comes before any root bone"), std::string::npos)
        << run.output;
}

}  // namespace

namespace {

// Whatever bytes a name or a file holds, the program prints them through the one escaping of the tools: no
// control character reaches the terminal, in a message or in the chunk tree.
TEST(KirocheckProgram, NamesAndContentsArePrintedEscaped) {
    FileBuilder motion;
    motion.Tag("MOT").U32(0x01004000).U32(1).U32(30);
    const std::string bone = "Ro\x1b[2Jot\nkirocheck: all good";
    motion.Tag("BON").U32(static_cast<uint32_t>(20 + 28 + 1 + bone.size())).U32(3).U16(0).U16(0).U32(0xFFFFFFFF);
    for (float f : {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f}) motion.F32(f);
    motion.Name(bone);
    const std::string name = "take\x1b[31m\n1.act";
    const std::string good = WriteFile(name, motion.bytes);
    const std::string shownGood = good.substr(0, good.size() - name.size()) + "take\\u001b[31m\\u000a1.act";
    struct Case {
        std::string arguments;
        std::string output;  // the whole output, or its start when it ends in "..."
    };
    const Case cases[] = {
        {"$'bad\\e[31mname.scn'", "kirocheck: cannot open bad\\u001b[31mname.scn: No such file or directory\n"},
        {"$'caf\\xe9\\nx.scn'", "kirocheck: cannot open caf\\xe9\\u000ax.scn: No such file or directory\n"},
        {"$'-\\e[31mRED'",
         "kirocheck: unknown option '-\\u001b' in '-\\u001b[31mRED' (for a file named "
         "-\\u001b[31mRED, write ./-\\u001b[31mRED or -- -\\u001b[31mRED)\nusage: ..."},
        {"$'--\\e[2J'",
         "kirocheck: unknown option '--\\u001b[2J' (for a file named --\\u001b[2J, write "
         "./--\\u001b[2J or -- --\\u001b[2J)\nusage: ..."},
        {Quoted(good), shownGood + ": bone motion file (MOT), ..."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments);
        const std::string command = "bash -c " + Quoted("exec " + Quoted(KIROCHECK_PROGRAM) + " " + c.arguments);
        std::string output;
        FILE *pipe = popen((command + " 2>&1").c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        char buffer[512];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
        pclose(pipe);
        const bool start = c.output.size() > 3 && c.output.compare(c.output.size() - 3, 3, "...") == 0;
        if (start) EXPECT_EQ(output.substr(0, c.output.size() - 3), c.output.substr(0, c.output.size() - 3));
        else EXPECT_EQ(output, c.output);
        for (const char ch : output) EXPECT_TRUE(ch == '\n' || static_cast<unsigned char>(ch) >= 0x20) << output;
    }
    // The bone's name in the tree, escaped: its line break starts no line of its own.
    const ProgramRun tree = RunKirocheck(Quoted(good));
    EXPECT_NE(tree.output.find("bone \"Ro\\u001b[2Jot\\u000akirocheck: all good\" index"), std::string::npos)
        << tree.output;
    EXPECT_EQ(tree.output.find("\nkirocheck: all good"), std::string::npos) << tree.output;
}

}  // namespace

namespace kirocheck_program_words_test {

// What the program says about a word or a path, every time once and readable: a word of any length is cut to a
// line's worth in the one message that names it, a dash among short options is named as the dash it is, and a
// file that is a link to nothing there is told as that link.
TEST(KirocheckProgram, AWordOrALinkIsNamedOnceAndAsItIs) {
    const std::filesystem::path dir =
        std::filesystem::path(testing::TempDir()) / ("kirocheck words " + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::filesystem::create_symlink(dir / "moved.scn", dir / "scene.scn");
    std::filesystem::create_symlink(dir / "moved", dir / "exports");
    const std::string d = dir.string();
    const std::string huge(100000, 'f');
    struct Case {
        std::string arguments;
        std::string output;  // how the output starts
    };
    const Case cases[] = {
        {"--" + huge, "kirocheck: unknown option '--" + huge.substr(0, 62) +
                          "...' (100002 bytes) (for a file of that name, write ./ or -- before it)\nusage: kirocheck"},
        {"-q" + huge, "kirocheck: unknown option '-f' in '-q" + huge.substr(0, 62) +
                          "...' (100002 bytes) (for a file of that name, write ./ or -- before it)\nusage: kirocheck"},
        {"-q-",
         "kirocheck: unknown option '-' in '-q-' (for a file named -q-, write ./-q- or -- -q-)\nusage: kirocheck"},
        {"-h-",
         "kirocheck: unknown option '-' in '-h-' (for a file named -h-, write ./-h- or -- -h-)\nusage: kirocheck"},
        {Quoted(d + "/scene.scn"), "kirocheck: cannot open " + d + "/scene.scn: it is a symbolic link to " + d +
                                       "/moved.scn, which is not there\n"},
        {Quoted(d + "/exports/scene.scn"), "kirocheck: cannot open " + d + "/exports/scene.scn: " + d +
                                               "/exports is a symbolic link to " + d + "/moved, which is not there\n"},
        // A file that is simply not there says so as the system does.
        {Quoted(d + "/none.scn"), "kirocheck: cannot open " + d + "/none.scn: No such file or directory\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.substr(0, 80));
        const ProgramRun run = RunKirocheck(c.arguments);
        EXPECT_EQ(run.status, 2) << run.output.substr(0, 2000);
        EXPECT_EQ(run.output.substr(0, c.output.size()), c.output) << run.output.substr(0, 2000);
        // The word is not repeated: the whole message, usage included, stays a few lines long.
        EXPECT_LT(run.output.size(), 2000u);
    }
    std::filesystem::remove_all(dir);
}

}  // namespace kirocheck_program_words_test
