// Parsing of kiroplay's command line.
#include "options.h"

#include <charconv>
#include <cstdlib>
#include <utility>

#include <kiro/player.h>

#include "support/command_line.h"
#include "support/printable.h"

namespace kiroplay {

namespace {

using kiro::support::QuotedWord;

// The whole text must be one number: "12x" stops before the x and fails, and a number beyond 32
// bits fails with an error from from_chars. On "12x" the 12 has already been stored, so a caller
// must not use value after false.
bool ParseInt32(std::string_view text, int32_t &value) {
    const char *begin = text.data();
    const char *end = begin + text.size();
    // from_chars takes no '+'; a tick is written as the keys are, with a '-' before 0 at most.
    auto [at, error] = std::from_chars(begin, end, value);
    return error == std::errc() && at == end && !text.empty();
}

// WxH, each side from 1 to the player's largest, and no more pixels than it draws.
bool ParseSize(const std::string &text, int32_t &width, int32_t &height) {
    // The split is at the first x, so in "640x480x2" the height is read from "480x2" and fails. A
    // capital X does not separate the sides.
    const size_t x = text.find('x');
    if (x == std::string::npos) return false;
    if (!ParseInt32(std::string_view(text).substr(0, x), width)) return false;
    if (!ParseInt32(std::string_view(text).substr(x + 1), height)) return false;
    if (width < 1 || height < 1 || width > PLAYER_LARGEST_SIDE || height > PLAYER_LARGEST_SIDE) return false;
    // The product is taken in 64 bits, so two sides that each pass the test above cannot overflow
    // before they are compared with the pixel limit.
    return static_cast<int64_t>(width) * height <= PLAYER_LARGEST_PICTURE;
}

// FIRST:LAST:STEP, LAST not before FIRST, STEP at least 1.
bool ParseFrameRun(const std::string &text, FrameRun &run) {
    const size_t a = text.find(':');
    // A missing first colon makes b npos as well, so the one test below covers both.
    const size_t b = a == std::string::npos ? a : text.find(':', a + 1);
    if (b == std::string::npos) return false;
    const std::string_view view(text);
    // For "0:4800:160" a is 1 and b is 6, so the middle is the 4 characters from 2, "4800", and
    // the run has 31 frames. A third colon ends up in the step's text and fails there. The range
    // tests come last because they need the parsed numbers; a step of at least 1 is also what lets
    // FrameRun::Count divide by it.
    return ParseInt32(view.substr(0, a), run.first) && ParseInt32(view.substr(a + 1, b - a - 1), run.last) &&
           ParseInt32(view.substr(b + 1), run.step) && run.step >= 1 && run.last >= run.first;
}

// Seconds as strtod reads them, the whole word; the player turns them into ticks and refuses what no tick is.
bool ParseSeconds(const std::string &text, int32_t &ticks) {
    if (text.empty() || text.size() > 64) return false;
    char *end = nullptr;
    const double seconds = std::strtod(text.c_str(), &end);
    // strtod stops at the first character it cannot use, so "1.5s" ends before the s and is
    // refused rather than read as 1.5.
    if (end != text.c_str() + text.size()) return false;
    return ConvertPlayerSecondsToTicks(seconds, &ticks) == PlayerStatusOk;
}

// What the command line may hold; the help text below lists the same.
const kiro::support::OptionSpec kOptions[] = {
    {"png", 0, true},      {"hash", 0, false}, {"frames", 0, true},   {"out", 0, true},
    {"tick", 0, true},     {"time", 0, true},  {"size", 0, true},     {"camera", 0, true},
    {"motion", 0, true},   {"info", 0, false}, {"quiet", 'q', false}, {"help", 'h', false},
    {"version", 0, false}, {"web", 0, true},   {"action", 0, true},   {"settings", 0, true},
};

// The checks that need the whole command line; empty when it holds together.
std::string CheckTogether(const Options &o, bool tickGiven) {
    // Help and version need no file and excuse any contradiction between the other options. A word
    // that cannot be parsed is still an error beside them, since ParseOptions returns before it
    // gets here.
    if (o.help || o.version) return {};
    if (o.file.empty()) return "no file named (kiroplay --help shows how to call it)";
    if (!o.web.empty()) {
        // The folder's page draws the frames; kiroplay only writes its files.
        const std::pair<bool, const char *> drawing[] = {
            {!o.png.empty(), "--png"},
            {o.hash, "--hash"},
            {o.frames.has_value(), "--frames"},
            {!o.outDir.empty(), "--out"},
            {o.info, "--info"},
            {tickGiven, "--tick"},
            {o.timeGiven, "--time"},
            {o.camera.has_value(), "--camera"},
            {!o.motion.empty(), "--motion"},
            {!o.settings.empty(), "--settings"},
        };
        // The option named is the first given one in the table's order, not the command line's:
        // with --hash --png A.png the message names --png. --size, --action and --quiet are not in
        // the table and so may accompany --web.
        for (const auto &[given, name] : drawing) {
            if (given) {
                return std::string("--web makes a page's folder and draws nothing: no ") + name +
                       " with it (the folder's action files are given with --action FILE.act)";
            }
        }
        return {};
    }
    // The --web branch has returned by now, so any action here has no page to be listed in.
    if (!o.actions.empty())
        return "--action lists a bone motion in the folder of --web, which is not given (a frame's motion is "
               "--motion FILE.act)";
    if (o.png.empty() && !o.hash && !o.frames && !o.info)
        return "nothing to do: give --png FILE, --hash, --frames FIRST:LAST:STEP or --info (or --web DIR, a page's "
               "folder)";
    // Both options store their time in o.tick, so without this check the later one would silently
    // replace the other.
    if (tickGiven && o.timeGiven) return "--tick and --time both give the frame's time: give one";
    if (o.frames) {
        if (!o.png.empty()) return "--png writes one frame; the frames of --frames go to the folder of --out";
        if (tickGiven || o.timeGiven) return "--frames gives the times of its frames: no --tick or --time with it";
        // A run must leave something behind, files or hashes; --out and --hash may also be given
        // together.
        if (o.outDir.empty() && !o.hash) return "--frames needs --out DIR, the folder of its frames (or --hash)";
    } else if (!o.outDir.empty()) {
        return "--out is the folder of --frames, which is not given (one frame goes to --png FILE)";
    }
    // One of the four outputs was required above, so with no --png, --hash or --frames the output
    // here can only be --info. Together with one of those three, --info accepts the frame's
    // options, because a frame is then drawn. --motion is not refused, as the player attaches it
    // before the information is printed.
    if (o.png.empty() && !o.hash && !o.frames && (tickGiven || o.timeGiven || o.sizeGiven || o.camera))
        return "--info draws nothing: --tick, --time, --size and --camera are for a frame";
    if (o.png.empty() && !o.hash && !o.frames && !o.settings.empty())
        return "--info draws nothing: --settings is for a frame";
    if (!o.settings.empty() && o.camera) return "--settings chooses the camera as the page does: no --camera with it";
    return {};
}

}  // namespace

// The words are taken in order and the first bad one ends the parsing, with the options read so
// far left in the result. A caller has to look at error before it uses options. When a
// single-valued option is repeated, the last value stands.
ParsedOptions ParseOptions(const std::vector<std::string> &args) {
    ParsedOptions parsed;
    Options &o = parsed.options;
    const kiro::support::SplitArguments split = kiro::support::SplitCommandLine(args, kOptions);
    if (!split.error.empty()) {
        parsed.error = split.error + kiro::support::FileNamedSoHint(split) +
                       (split.unknownOption ? " (kiroplay --help lists the options)" : "");
        return parsed;
    }
    bool tickGiven = false;
    for (const kiro::support::CommandLineItem &item : split.items) {
        // An item without an option is a plain word, and the one plain word accepted is the file.
        if (!item.option) {
            if (!o.file.empty()) {
                parsed.error = "a second file " + QuotedWord(item.value) + ": kiroplay plays one file (a bone " +
                               "motion for a skinned mesh is given with --motion FILE.act)";
                return parsed;
            }
            o.file = item.value;
            // An empty o.file means that no file has been named yet, so an empty name must be
            // refused here; otherwise a second name would be accepted after it.
            if (o.file.empty()) {
                parsed.error = "an empty file name";
                return parsed;
            }
            continue;
        }
        // The chain below has no final else: an option added to kOptions without a branch here
        // would be accepted and then ignored.
        const std::string name = item.option->name;
        const std::string &text = item.value;
        const std::string shown = QuotedWord(text);
        if (name == "help") {
            o.help = true;
        } else if (name == "version") {
            o.version = true;
        } else if (name == "quiet") {
            o.quiet = true;
        } else if (name == "hash") {
            o.hash = true;
        } else if (name == "info") {
            o.info = true;
        } else if (name == "png" || name == "out" || name == "motion" || name == "web" || name == "settings") {
            // For these options an empty string in Options means not given. An empty value, as in
            // --png=, would look like a missing option to CheckTogether, so it is refused while
            // the word is still known.
            if (text.empty()) {
                parsed.error =
                    "--" + name + (name == "out" || name == "web" ? " needs a folder" : " needs a file name");
                return parsed;
            }
            (name == "png"      ? o.png
             : name == "out"    ? o.outDir
             : name == "motion" ? o.motion
             : name == "web"    ? o.web
                                : o.settings) = text;
        } else if (name == "action") {
            if (text.empty()) {
                parsed.error = "--action needs a file name";
                return parsed;
            }
            // Actions gather in the order given, duplicates included; they are the one option here
            // whose repeats add up.
            o.actions.push_back(text);
        } else if (name == "camera") {
            if (text.empty()) {
                parsed.error = "--camera needs a camera's name";
                return parsed;
            }
            o.camera = text;
        } else if (name == "tick") {
            if (!ParseInt32(text, o.tick)) {
                parsed.error = "--tick takes a whole number of ticks (4800 a second, 32 bits), not " + shown;
                return parsed;
            }
            tickGiven = true;
        } else if (name == "time") {
            // The seconds become ticks at once, so the rest of the program deals with one unit:
            // --time 0.5 leaves 2400 in o.tick.
            if (!ParseSeconds(text, o.tick)) {
                parsed.error = "--time takes a number of seconds whose ticks fit in 32 bits, not " + shown;
                return parsed;
            }
            o.timeGiven = true;
        } else if (name == "size") {
            if (!ParseSize(text, o.width, o.height)) {
                parsed.error = "--size takes WIDTHxHEIGHT, each from 1 to " + std::to_string(PLAYER_LARGEST_SIDE) +
                               " pixels and " + std::to_string(PLAYER_LARGEST_PICTURE) + " pixels at most, not " +
                               shown;
                return parsed;
            }
            // An explicit 512x384 equals the default, so the size alone cannot show that it was
            // asked for. The run needs to know: a given size overrides the one in a page's
            // settings.
            o.sizeGiven = true;
        } else if (name == "frames") {
            // The run is parsed into a local, so o.frames gets a value only once all three numbers
            // and their order have passed.
            FrameRun run;
            if (!ParseFrameRun(text, run)) {
                parsed.error =
                    "--frames takes FIRST:LAST:STEP in ticks (LAST not before FIRST, STEP 1 or more), "
                    "not " +
                    shown;
                return parsed;
            }
            o.frames = run;
        }
    }
    // This keeps an explicit --tick 0 apart from no time at all: with neither option, a single
    // frame's tick is moved into the file's range, while a given one outside it is an error.
    o.tickGiven = tickGiven;
    // Contradictions are judged after the last word, so the order of the options does not matter:
    // --out DIR may come before its --frames.
    parsed.error = CheckTogether(o, tickGiven);
    return parsed;
}

// The text is fixed and not built from kOptions or the defaults in Options, so a new option,
// another default size or a changed exit status has to be entered here by hand.
std::string HelpText() {
    return "Usage: kiroplay FILE [--png OUT.png] [--hash] [--tick T | --time S] [--size WxH] [--camera NAME]\n"
           "       kiroplay FILE --frames FIRST:LAST:STEP --out DIR [--hash] [--size WxH] [--camera NAME]\n"
           "       kiroplay FILE --info\n"
           "       kiroplay FILE --web DIR [--size WxH] [--action FILE.act ...]\n"
           "Draws an exported .scn, .msh or .skn file with the engine, as the exporter's preview draws the scene it\n"
           "was written from: without options, the preview's own picture of the file's first camera at tick 0.\n"
           "\n"
           "Options:\n"
           "  --png OUT.png      write the frame as a PNG file\n"
           "  --hash             print the frame's FNV-1a 64-bit hash (16 hex digits) of its R, G, B, 255 bytes,\n"
           "                     rows from the top, so that frames compare as text\n"
           "  --frames F:L:S     a frame every S ticks from tick F to tick L, into the folder of --out as\n"
           "                     frame_0001.png on, with index.txt; with --hash a line \"TICK HASH\" per frame\n"
           "  --out DIR          the folder of --frames (made when it is not there)\n"
           "  --tick T           the frame's time in ticks, 4800 a second (default 0, or the end of the file's\n"
           "                     range nearest 0 where the range does not hold it)\n"
           "  --time S           the same in seconds, rounded to the nearest tick\n"
           "  --size WxH         the frame's size in pixels (default 512x384, the preview's)\n"
           "  --camera NAME      the file's camera of that name (default: its first; for a file without one,\n"
           "                     the preview's framing, which PCamera names where no camera has that name)\n"
           "  --motion FILE.act  the bone motion a skinned mesh (.skn) plays\n"
           "  --settings INI     draw as the published page with that parameter file draws: its camera, light,\n"
           "                     modes, colours and sequence, at its resolution unless --size is given, a\n"
           "                     skinned mesh with its first action found beside it (unless --motion is given)\n"
           "  --web DIR          make DIR a published page's folder that plays the file in a browser (play.html\n"
           "                     with the page's files, the copies, the parameter file of the wizard's default\n"
           "                     settings) and print the page's address; --size gives its resolution\n"
           "  --action FILE.act  with --web, a bone motion the page lists and plays (repeatable)\n"
           "  --info             print what the file holds (kind, nodes by kind, cameras, time range, textures)\n"
           "                     and the player's notes on it\n"
           "  -q, --quiet        no progress line (by default a long --frames shows one on a terminal)\n"
           "  -h, --help         this text\n"
           "  --version          the version\n"
           "A value may also follow its option after '=' (--png=OUT.png), and must where it reads as an option;\n"
           "a time before 0 is written --tick=-800 or --tick -800. Short options combine: -qh is -q -h.\n"
           "\n"
           "Exit status: 0 done, 1 the file cannot be read or played as asked (a file cut short or malformed, a\n"
           "camera it does not hold, a tick outside its range, an output that cannot be written, or a texture\n"
           "the frames are drawn without), 2 a wrong command line.\n";
}

}  // namespace kiroplay
