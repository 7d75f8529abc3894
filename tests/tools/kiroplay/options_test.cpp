// kiroplay's command line as its user types it: every wrong word is told before any work, with exit status 2,
// and the options that hold together are read as the help text says.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "options.h"
#include "play.h"
#include "said.h"

namespace {

using kiroplay_test::Kiroplay;
using kiroplay_test::Said;

// Each row runs through Kiroplay, which hands back the exit status and what was written to out and
// err. The checks are all EXPECTs, so a row that fails does not stop the rows after it.
TEST(KiroplayOptions, AWrongCommandLineIsToldBeforeAnyWork) {
    // The file named is not there: had any work begun, the message would be about it.
    const std::string none = "/nonexistent/scene.scn";
    // A value this long must not be echoed whole: its row expects the first 64 bytes, then "..."
    // and the full length, 100000 bytes.
    const std::string huge(100000, 'x');
    // message is a piece to be found anywhere in err, not the whole text, so one long message can
    // be held by several rows, as the two for --colour do.
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // Several rows sit just past a limit. 447392.5 s times 4800 is 2147484000 ticks, above the
    // largest 32-bit value 2147483647. 4294967808 is 2^32 + 512, which cut to 32 bits would pass
    // as a width of 512. 8192x4096 is refused although each side is allowed alone, while 8192x2048
    // is accepted in the next test.
    const Case cases[] = {
        {{}, "no file named"},
        {{none}, "nothing to do: give --png FILE, --hash, --frames FIRST:LAST:STEP or --info"},
        {{none, "--colour"}, "unknown option '--colour'"},
        {{none, "--colour"}, "(kiroplay --help lists the options)"},
        {{"-x", "--hash"}, "unknown option '-x' (for a file named -x, write ./-x or -- -x)"},
        {{none, none, "--hash"}, "a second file '/nonexistent/scene.scn'"},
        {{none, "--png"}, "option --png needs a value"},
        {{none, "--png", "--hash"}, "option --png needs a value, not the option '--hash'"},
        {{none, "--png="}, "--png needs a file name"},
        {{none, "--hash", "--tick", "1.5"}, "--tick takes a whole number of ticks (4800 a second, 32 bits), not '1.5'"},
        {{none, "--hash", "--tick", "2147483648"}, "not '2147483648'"},
        {{none, "--hash", "--tick", "-2147483649"}, "not '-2147483649'"},
        {{none, "--hash", "--tick", "+5"}, "not '+5'"},
        {{none, "--hash", "--tick", huge}, "not '" + huge.substr(0, 64) + "...' (100000 bytes)"},
        {{none, "--hash", "--time", "nan"}, "--time takes a number of seconds whose ticks fit in 32 bits, not 'nan'"},
        {{none, "--hash", "--time", "inf"}, "not 'inf'"},
        {{none, "--hash", "--time", "1e300"}, "not '1e300'"},
        {{none, "--hash", "--time", "447392.5"}, "not '447392.5'"},  // 2^31 ticks and more
        {{none, "--hash", "--time", "2s"}, "not '2s'"},
        {{none, "--hash", "--tick", "0", "--time", "0"}, "--tick and --time both give the frame's time: give one"},
        {{none, "--hash", "--size", "512"}, "--size takes WIDTHxHEIGHT"},
        {{none, "--hash", "--size", "0x384"}, "not '0x384'"},
        {{none, "--hash", "--size", "8193x1"}, "not '8193x1'"},
        {{none, "--hash", "--size", "8192x4096"}, "not '8192x4096'"},  // more pixels than the player draws
        {{none, "--hash", "--size", "-1x-1"}, "not '-1x-1'"},
        {{none, "--hash", "--size", "4294967808x384"}, "not '4294967808x384'"},
        {{none, "--frames", "0:100"}, "--frames takes FIRST:LAST:STEP"},
        {{none, "--frames", "100:0:10", "--out", "o"}, "not '100:0:10'"},
        {{none, "--frames", "0:100:0", "--out", "o"}, "not '0:100:0'"},
        {{none, "--frames", "0:100:-1", "--out", "o"}, "not '0:100:-1'"},
        {{none, "--frames", "0:100:10"}, "--frames needs --out DIR, the folder of its frames (or --hash)"},
        {{none, "--frames", "0:100:10", "--png", "a.png"}, "--png writes one frame"},
        {{none, "--frames", "0:100:10", "--out", "o", "--tick", "5"}, "no --tick or --time with it"},
        {{none, "--png", "a.png", "--out", "o"}, "--out is the folder of --frames, which is not given"},
        {{none, "--info", "--tick", "5"}, "--info draws nothing: --tick, --time, --size and --camera are for a frame"},
        {{none, "--hash", "--camera="}, "--camera needs a camera's name"},
        {{none, "--hash", "--motion="}, "--motion needs a file name"},
        {{none, "--hash", "--quiet=yes"}, "option --quiet takes no value"},
        // A page's folder draws nothing itself; a page's settings are for a frame.
        {{none, "--web="}, "--web needs a folder"},
        {{none, "--web", "w", "--hash"}, "--web makes a page's folder and draws nothing: no --hash with it"},
        {{none, "--web", "w", "--png", "a.png"}, "no --png with it"},
        {{none, "--web", "w", "--frames", "0:1:1"}, "no --frames with it"},
        {{none, "--web", "w", "--info"}, "no --info with it"},
        {{none, "--web", "w", "--time", "1"}, "no --time with it"},
        {{none, "--web", "w", "--tick", "1"}, "no --tick with it"},
        {{none, "--web", "w", "--camera", "c"}, "no --camera with it"},
        {{none, "--web", "w", "--motion", "m.act"}, "no --motion with it (the folder's action files are given"},
        {{none, "--web", "w", "--settings", "a.ini"}, "no --settings with it"},
        {{none, "--web", "w", "--action="}, "--action needs a file name"},
        {{none, "--hash", "--action", "m.act"}, "--action lists a bone motion in the folder of --web, which is"},
        {{none, "--hash", "--settings="}, "--settings needs a file name"},
        {{none, "--settings", "a.ini"}, "nothing to do"},
        {{none, "--info", "--settings", "a.ini"}, "--info draws nothing: --settings is for a frame"},
        {{none, "--hash", "--settings", "a.ini", "--camera", "c"}, "--settings chooses the camera as the page does"},
    };
    for (const Case &c : cases) {
        std::string shown;
        // Words over 40 characters are shortened for the trace only, so that a failure in the row
        // of 100000 characters stays readable; the run below still gets the words in full.
        for (const std::string &a : c.args) shown += (a.size() > 40 ? a.substr(0, 40) + "..." : a) + " ";
        SCOPED_TRACE(shown);
        const Said said = Kiroplay(c.args);
        EXPECT_EQ(said.status, kiroplay::kExitUsage) << said.err;
        // rfind from position 0 can match only at the very start, so this holds the prefix without
        // searching the rest of the text.
        EXPECT_EQ(said.err.rfind("kiroplay: ", 0), 0u) << said.err;
        EXPECT_NE(said.err.find(c.message), std::string::npos) << said.err;
        EXPECT_EQ(said.err.find("No such file"), std::string::npos) << "no work was done: " << said.err;
        // The first newline must also be the last character, which allows exactly one line. An
        // empty err would pass here, since npos equals size() - 1 when the size is 0; the prefix
        // check above is what catches that.
        EXPECT_EQ(said.err.find('\n'), said.err.size() - 1) << "one line: " << said.err;
        // Output that a script reads, such as a hash, must not be mixed with an error: the message
        // goes to err alone.
        EXPECT_TRUE(said.out.empty()) << said.out;
    }
}

// These rows go to ParseOptions directly and not through a run, so a.scn and the other files named
// need not exist and nothing is drawn.
TEST(KiroplayOptions, WhatTheCommandLineSays) {
    struct Case {
        std::vector<std::string> args;
        // A predicate instead of a whole expected Options: each row states just the fields it is
        // about, and a field it leaves out is not checked.
        std::function<bool(const kiroplay::Options &)> holds;
    };
    // Worked values: 0.2 s times 4800 is tick 960, and -1.5 s is -7200. 0:100:30 gives frames 0,
    // 30, 60 and 90, so 4, and LAST itself need not be met. The widest range at step 1 has 2^32
    // frames, which is why the count must be wider than 32 bits. After "--" a word with a dash is
    // the file, so --hash there leaves o.hash false.
    const Case cases[] = {
        {{"a.scn", "--hash"},
         [](const kiroplay::Options &o) {
             return o.tick == 0 && o.width == 512 && o.height == 384 && !o.camera && o.hash && o.png.empty();
         }},
        {{"a.scn", "--hash", "--tick=-800"}, [](const kiroplay::Options &o) { return o.tick == -800; }},
        {{"a.scn", "--hash", "--tick", "-800"}, [](const kiroplay::Options &o) { return o.tick == -800; }},
        {{"a.scn", "--hash", "--tick", "-2147483648"}, [](const kiroplay::Options &o) { return o.tick == INT32_MIN; }},
        {{"a.scn", "--hash", "--tick", "2147483647"}, [](const kiroplay::Options &o) { return o.tick == INT32_MAX; }},
        {{"a.scn", "--hash", "--time", "0.2"}, [](const kiroplay::Options &o) { return o.tick == 960; }},
        {{"a.scn", "--hash", "--time", "-1.5"}, [](const kiroplay::Options &o) { return o.tick == -7200; }},
        // Seconds are rounded to the nearest tick: 0.0003 s is 1.44 ticks.
        {{"a.scn", "--hash", "--time", "0.0003"}, [](const kiroplay::Options &o) { return o.tick == 1; }},
        {{"a.scn", "--hash", "--size", "8192x2048"},
         [](const kiroplay::Options &o) { return o.width == 8192 && o.height == 2048; }},
        {{"a.scn", "--hash", "--size", "1x1"},
         [](const kiroplay::Options &o) { return o.width == 1 && o.height == 1; }},
        {{"a.scn", "--frames", "-2147483648:2147483647:1", "--hash"},
         [](const kiroplay::Options &o) { return o.frames && o.frames->Count() == 4294967296LL; }},
        {{"a.scn", "--frames", "0:100:30", "--out", "o"},
         [](const kiroplay::Options &o) { return o.frames && o.frames->Count() == 4 && o.outDir == "o"; }},
        {{"--info", "--", "-a.scn"}, [](const kiroplay::Options &o) { return o.file == "-a.scn" && o.info; }},
        {{"--info", "--", "--hash"}, [](const kiroplay::Options &o) { return o.file == "--hash" && !o.hash; }},
        {{"a.skn", "-q", "--png=o.png", "--motion", "walk.act", "--camera", "Cam 2"},
         [](const kiroplay::Options &o) {
             return o.quiet && o.png == "o.png" && o.motion == "walk.act" && o.camera == "Cam 2";
         }},
        {{"a.skn", "--web", "w", "--size", "320x240", "--action", "a.act", "--action=b.act"},
         [](const kiroplay::Options &o) {
             // sizeGiven tells a typed size from the default one, which width and height alone
             // cannot do. Actions keep the order they were given in, in both spellings.
             return o.web == "w" && o.sizeGiven && o.width == 320 &&
                    o.actions == std::vector<std::string>{"a.act", "b.act"};
         }},
        {{"a.skn", "--hash", "--settings", "a.ini", "--motion", "m.act", "--time", "1"},
         [](const kiroplay::Options &o) {
             // --motion and --time may stand with --settings, though --camera is refused in the
             // table above. With sizeGiven false, the parameter file's own resolution can apply.
             return o.settings == "a.ini" && o.motion == "m.act" && !o.sizeGiven && o.tick == 4800;
         }},
    };
    for (const Case &c : cases) {
        // args[1] is read without a check, so a row here needs at least two words; the third and
        // fourth are optional.
        SCOPED_TRACE(c.args[1] + " " + (c.args.size() > 2 ? c.args[2] : "") + " " +
                     (c.args.size() > 3 ? c.args[3] : ""));
        const kiroplay::ParsedOptions parsed = kiroplay::ParseOptions(c.args);
        // ASSERT ends the whole test at the first row refused, since the options of a failed parse
        // say nothing worth checking.
        ASSERT_TRUE(parsed.error.empty()) << parsed.error;
        EXPECT_TRUE(c.holds(parsed.options));
    }
}

// No file is named here, yet the status is kExitDone, where an empty command line is a usage
// error.
TEST(KiroplayOptions, HelpAndVersionAnswerAlone) {
    const Said help = Kiroplay({"--help"});
    EXPECT_EQ(help.status, kiroplay::kExitDone);
    // The list is written by hand, so a new option is held to appear in the help only once its
    // word is added here.
    for (const char *word :
         {"--png", "--hash", "--frames", "--out", "--tick", "--time", "--size", "--camera", "--motion", "--info",
          "--quiet", "--version", "--settings", "--web", "--action", "Exit status"})
        EXPECT_NE(help.out.find(word), std::string::npos) << word;
    const Said version = Kiroplay({"-h", "--version"});
    EXPECT_EQ(version.status, kiroplay::kExitDone);
    EXPECT_EQ(version.out.rfind("Usage: kiroplay", 0), 0u) << "the first of the two answers";
    const Said alone = Kiroplay({"--version"});
    // The version line starts with the program's name and a space, which sets it apart from the
    // help, whose first word is "Usage:".
    EXPECT_EQ(alone.out.rfind("kiroplay ", 0), 0u) << alone.out;
    EXPECT_EQ(std::count(alone.out.begin(), alone.out.end(), '\n'), 1) << alone.out;
}

}  // namespace
