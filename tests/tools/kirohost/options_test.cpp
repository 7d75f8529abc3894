// kirohost's command line: what each option sets, and the message for every kind of bad argument.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "options.h"

namespace {

using kirohost::ParseOptions;

// The error is asserted before the values are read, so a refused command line stops the test with
// its message instead of a row of misleading value failures.
TEST(KirohostOptions, ValuesAndDefaults) {
    // The list holds the words after the program's name, and an empty one is a valid command line
    // that leaves the defaults.
    const auto none = ParseOptions({});
    ASSERT_EQ(none.error, "");
    EXPECT_EQ(none.options.host, 4);
    EXPECT_EQ(none.options.outDir, "build/kirohost");
    EXPECT_EQ(none.options.sceneFile, "");
    // An unset value means that neither --ticks nor --seconds was given, which a plain number
    // could not tell from an explicit 0.
    EXPECT_FALSE(none.options.playTicks.has_value());
    EXPECT_FALSE(none.options.wizard);

    // Values with spaces stay whole because one list entry is one word. --wizard and --quiet take
    // no value, so the word after them is read as an option again.
    const auto all = ParseOptions({"--host", "3", "--scene", "a b.json", "--out", "/tmp/x y", "--ticks", "7",
                                   "--wizard", "--quiet", "--modules", "/m"});
    ASSERT_EQ(all.error, "");
    EXPECT_EQ(all.options.host, 3);
    EXPECT_EQ(all.options.sceneFile, "a b.json");
    EXPECT_EQ(all.options.outDir, "/tmp/x y");
    EXPECT_EQ(all.options.playTicks, 7);
    EXPECT_TRUE(all.options.wizard);
    EXPECT_TRUE(all.options.quiet);
    EXPECT_EQ(all.options.moduleDir, "/m");
    EXPECT_EQ(ParseOptions({"--script", "s.txt"}).options.scriptFile, "s.txt");
    // A leading "./" makes the word a path, so this is how a file named like an option is given as
    // a separate word; the bare --quiet is refused in the test below.
    EXPECT_EQ(ParseOptions({"--scene", "./--quiet"}).options.sceneFile, "./--quiet");
    EXPECT_EQ(ParseOptions({"--out", "-"}).options.outDir, "-") << "one dash is no option";
    // --print-script goes together with --ticks, but not with --script, which the bad cases below
    // show.
    EXPECT_TRUE(ParseOptions({"--print-script", "--ticks", "2"}).options.printScript);

    // The conventions of the system's programs: combined short options, values after "=", even one that reads
    // as an option.
    struct Line {
        std::vector<std::string> args;
        bool quiet, help, version;
        std::string outDir, sceneFile;
    };
    // "-qh" and "-hq" give the same result, so parsing goes on after -h. "-x.json" is taken as a
    // file name although it starts with a dash, because it is no known option; "-q" in the same
    // place is refused below. After "=" even "--quiet" is a plain value.
    const Line lines[] = {
        {{"-q"}, true, false, false, "build/kirohost", ""},
        {{"-qh"}, true, true, false, "build/kirohost", ""},
        {{"-hq"}, true, true, false, "build/kirohost", ""},
        {{"--version"}, false, false, true, "build/kirohost", ""},
        {{"-V"}, false, false, true, "build/kirohost", ""},
        {{"-qV"}, true, false, true, "build/kirohost", ""},
        {{"--out=/tmp/x y", "--scene=a.json"}, false, false, false, "/tmp/x y", "a.json"},
        {{"--scene=--quiet"}, false, false, false, "build/kirohost", "--quiet"},
        {{"--scene", "-x.json"}, false, false, false, "build/kirohost", "-x.json"},
    };
    for (const Line &l : lines) {
        // The first word labels the row, so a row needs at least one argument.
        SCOPED_TRACE(l.args[0]);
        const auto parsed = ParseOptions(l.args);
        ASSERT_EQ(parsed.error, "");
        EXPECT_EQ(parsed.options.quiet, l.quiet);
        EXPECT_EQ(parsed.options.help, l.help);
        EXPECT_EQ(parsed.options.version, l.version);
        EXPECT_EQ(parsed.options.outDir, l.outDir);
        EXPECT_EQ(parsed.options.sceneFile, l.sceneFile);
    }

    // Seconds become whole 50 ms ticks, rounded up; the later of --ticks and --seconds counts.
    struct Seconds {
        const char *text;
        int ticks;
    };
    // 0.05 s is exactly one tick, while 0.051 s is 1.02 ticks and becomes 2. The longest time,
    // 3600 s, gives 3600 * 20 = 72000 ticks, the same upper limit that --ticks has.
    for (const Seconds &s : {Seconds{"2", 40}, Seconds{"0", 0}, Seconds{"0.05", 1}, Seconds{"0.051", 2},
                             Seconds{"1.5", 30}, Seconds{"3600", 72000}}) {
        SCOPED_TRACE(s.text);
        // --ticks 3 comes first in each row, so "0" must give 0: the later option replaces the
        // earlier one, it is not a maximum or a sum.
        const auto parsed = ParseOptions({"--ticks", "3", "--seconds", s.text});
        ASSERT_EQ(parsed.error, "");
        EXPECT_EQ(parsed.options.playTicks, s.ticks);
    }
}

TEST(KirohostOptions, BadArgumentsNameTheProblem) {
    struct Case {
        std::vector<std::string> args;
        const char *message;  // a part of the error
    };
    // The limits are tried from just outside: host 2 and 7, 72001 ticks, 3601 seconds. "1e3" is
    // refused for its form, as 1000 would be in range. After "--" a word is no longer read as an
    // option, so "--quiet" becomes a stray argument there. An empty value is still a value, so it
    // gets another message than a missing one.
    const Case cases[] = {
        {{"--frobnicate"}, "unknown option '--frobnicate'"},
        {{"-x"}, "unknown option '-x'"},
        // A word that is no option is a stray argument, not an unknown option.
        {{"scene.json"}, "stray argument 'scene.json': kirohost takes only options"},
        {{"--quiet", "extra"}, "stray argument 'extra'"},
        {{"-"}, "stray argument '-'"},
        {{"--host"}, "--host needs a value"},
        {{"--host", "7"}, "--host takes 3, 4, 5 or 6, not '7'"},
        {{"--host", "2"}, "not '2'"},
        {{"--host", "4x"}, "not '4x'"},
        {{"--host", ""}, "not ''"},
        {{"--ticks", "-1"}, "--ticks takes a whole number"},
        {{"--ticks", "99999999999"}, "not '99999999999'"},
        {{"--ticks", "72001"}, "from 0 to 72000"},
        {{"--seconds", "nan"}, "--seconds takes a number"},
        {{"--seconds", "1e3"}, "not '1e3'"},
        {{"--seconds", "-2"}, "not '-2'"},
        {{"--seconds", "1.2.3"}, "not '1.2.3'"},
        {{"--seconds", "3601"}, "from 0 to 3600"},
        {{"--scene", ""}, "--scene needs a file name"},
        {{"--out", ""}, "--out needs a folder"},
        {{"--script"}, "--script needs a value"},
        {{"--script", "job.txt", "--seconds", "3"}, "a script of --script plays its own ticks"},
        // An option where a value belongs is refused, not taken as the value.
        {{"--scene", "--quiet"}, "option --scene needs a value, not the option '--quiet'"},
        {{"--out", "--wizard"}, "option --out needs a value, not the option '--wizard'"},
        {{"--script", "-h"}, "option --script needs a value, not the option '-h'"},
        {{"--host", "--ticks", "3"}, "option --host needs a value, not the option '--ticks'"},
        {{"--print-script", "--script", "job.txt"},
         "--print-script prints the default script, which --script replaces"},
        {{"-qx"}, "unknown option '-x' in '-qx' (kirohost --help lists the options)"},
        {{"--quiet=1"}, "option --quiet takes no value"},
        {{"--scene", "-q"}, "option --scene needs a value, not the option '-q'"},
        {{"--", "--quiet"}, "stray argument '--quiet'"},
        {{"--scene=", "x"}, "--scene needs a file name"},
        // What the user typed is shown escaped, never as raw control characters.
        {{"--host", "4\x1b[2J"}, "--host takes 3, 4, 5 or 6, not '4\\u001b[2J'"},
        {{"a\nb"}, "stray argument 'a\\u000ab'"},
        {{"--\x1b[31m"}, "unknown option '--\\u001b[31m'"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : ""));
        const auto parsed = ParseOptions(c.args);
        // An accepted command line fails here too, since no message can be found in an empty
        // error.
        EXPECT_NE(parsed.error.find(c.message), std::string::npos) << parsed.error;
    }
}

// Every option the parser knows is in the help text, and the help names no option the parser refuses.
TEST(KirohostOptions, HelpListsExactlyTheOptions) {
    const std::string help = kirohost::HelpText();
    // This matches long names alone; the short forms are covered by the list of names further
    // down.
    const std::regex option("--[a-z-]+");
    int listed = 0;
    for (auto it = std::sregex_iterator(help.begin(), help.end(), option); it != std::sregex_iterator(); ++it) {
        const std::string name = it->str();
        ++listed;
        // The "4" serves options that need a value. For those that take none it is a stray
        // argument, an error that the next check lets pass, as it looks for "unknown option"
        // alone.
        const auto parsed = ParseOptions({name, "4"});
        EXPECT_EQ(parsed.error.find("unknown option '" + name), std::string::npos) << name << ": " << parsed.error;
    }
    for (const char *name :
         {"--host", "--modules", "--scene", "--out", "--script", "--seconds", "--ticks", "--wizard", "--quiet",
          "--help", "--print-script", "--version", "-q, --quiet", "-h, --help", "-V, --version"})
        EXPECT_NE(help.find(name), std::string::npos) << name;
    // The defaults that depend on where it runs are said as they stand: the output folder in the current one.
    EXPECT_NE(help.find("build/kirohost in the"), std::string::npos) << help;
    // The help shows the full path as well, so the expected text depends on the folder the test
    // runs in.
    EXPECT_NE(help.find((std::filesystem::current_path() / "build/kirohost").string()), std::string::npos) << help;
    EXPECT_NE(help.find(KIRO_MODULE_DIR), std::string::npos) << help;
    // Without this the loop above would pass on a help text in which the pattern finds nothing.
    // Repeated names count again, so this is a lower bound and not the number of options.
    EXPECT_GE(listed, 10);
}

}  // namespace
