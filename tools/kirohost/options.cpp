// Parsing of kirohost's command line.
#include "options.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "module_host.h"
#include "support/command_line.h"
#include "support/printable.h"

namespace kirohost {

namespace {

// Turns the argument words into an Options value or one error message, and writes the help text.
// SplitCommandLine first pairs words with the options of kOptions; ParseOptions then goes through
// the items in order, checks each value and stores it, and stops at the first bad one. Conflicts
// between options are looked for only after the last item. An option is therefore described in
// three places that have to agree: the table, the chain of name comparisons and the help text.
bool ParseWholeNumber(const std::string &text, int &value) {
    const char *begin = text.data();
    const char *end = begin + text.size();
    auto [at, error] = std::from_chars(begin, end, value);
    // Reaching the end refuses trailing text such as "4x", and a number too large for int comes
    // back as an error. from_chars takes a leading minus, so "-1" parses here and the callers'
    // range checks have to refuse it.
    return error == std::errc() && at == end && !text.empty();
}

// A plain decimal number (digits with at most one point); no signs, exponents, infinities or NaNs.
bool ParseSeconds(const std::string &text, double &value) {
    // The length is bounded before the scan, so a longer text is refused even when it is all
    // digits.
    if (text.empty() || text.size() > 32) return false;
    int points = 0;
    for (char c : text) {
        if (c == '.') {
            ++points;
        } else if (c < '0' || c > '9') {
            return false;
        }
    }
    // A lone point passes the scan but holds no digit. "5." and ".5" are both taken, as 5 and 0.5.
    if (points > 1 || text == ".") return false;
    value = std::strtod(text.c_str(), nullptr);
    return std::isfinite(value);
}

// What the command line may hold; the help text below lists the same.
const kiro::support::OptionSpec kOptions[] = {
    {"host", 0, true},          {"modules", 0, true},  {"scene", 0, true},   {"out", 0, true},
    {"script", 0, true},        {"ticks", 0, true},    {"seconds", 0, true}, {"wizard", 0, false},
    {"print-script", 0, false}, {"quiet", 'q', false}, {"help", 'h', false}, {"version", 'V', false},
};

}  // namespace

ParsedOptions ParseOptions(const std::vector<std::string> &args) {
    ParsedOptions parsed;
    // A reference into the result: an early return also carries the options stored so far, so a
    // caller has to look at error before using them.
    Options &o = parsed.options;
    const kiro::support::SplitArguments split = kiro::support::SplitCommandLine(args, kOptions);
    if (!split.error.empty()) {
        parsed.error = split.error + (split.unknownOption ? " (kirohost --help lists the options)" : "");
        return parsed;
    }
    for (const kiro::support::CommandLineItem &item : split.items) {
        if (!item.option) {
            // A word that is no option and no option's value: a file meant for an option, most likely.
            parsed.error = "stray argument " + kiro::support::QuotedWord(item.value) +
                           ": kirohost takes only options and their values (a scene file is given with --scene "
                           "FILE, a script with --script FILE; kirohost --help lists the options)";
            return parsed;
        }
        const std::string name = item.option->name;
        const std::string &text = item.value;
        // The value as the messages quote it, a long one cut.
        const std::string shown = kiro::support::QuotedWord(text);
        if (name == "help") {
            o.help = true;
        } else if (name == "version") {
            o.version = true;
        } else if (name == "wizard") {
            o.wizard = true;
        } else if (name == "quiet") {
            o.quiet = true;
        } else if (name == "print-script") {
            o.printScript = true;
        } else if (name == "host") {
            int host = 0;
            // Parsed into a local first, so a refused value leaves the host in the options
            // untouched. The range is repeated in the message below and in the help text.
            if (!ParseWholeNumber(text, host) || host < 3 || host > 6) {
                parsed.error = "--host takes 3, 4, 5 or 6, not " + shown;
                return parsed;
            }
            o.host = host;
        } else if (name == "modules") {
            o.moduleDir = text;
        } else if (name == "scene") {
            o.sceneFile = text;
            if (o.sceneFile.empty()) {
                parsed.error = "--scene needs a file name";
                return parsed;
            }
        } else if (name == "out") {
            o.outDir = text;
            if (o.outDir.empty()) {
                parsed.error = "--out needs a folder";
                return parsed;
            }
        } else if (name == "script") {
            o.scriptFile = text;
            // An empty name has to be refused, because the conflict checks after the loop take an
            // empty scriptFile to mean that no script was given.
            if (o.scriptFile.empty()) {
                parsed.error = "--script needs a file name";
                return parsed;
            }
        } else if (name == "ticks") {
            int ticks = 0;
            if (!ParseWholeNumber(text, ticks) || ticks < 0 || ticks > kMaxPlayTicks) {
                parsed.error =
                    "--ticks takes a whole number from 0 to " + std::to_string(kMaxPlayTicks) + ", not " + shown;
                return parsed;
            }
            // --seconds writes the same field, so when both are given the later one stands.
            o.playTicks = ticks;
        } else if (name == "seconds") {
            double seconds = 0.0;
            // Derived from the tick limit, so --seconds can ask for no longer a play than --ticks
            // can.
            const double most = kMaxPlayTicks * kTickMilliseconds / 1000.0;
            if (!ParseSeconds(text, seconds) || seconds > most) {
                parsed.error =
                    "--seconds takes a number of seconds from 0 to " + std::to_string(int(most)) + ", not " + shown;
                return parsed;
            }
            // Part of a tick counts as a whole one: with 50 ms ticks, 0.12 seconds is 2.4 ticks
            // and becomes 3, while 2 seconds is exactly 40. The small subtraction keeps a whole
            // result that floating point left a hair above, such as 3.0000000000000004, from being
            // rounded up to 4. Zero seconds still gives 0.
            o.playTicks = static_cast<int>(std::ceil(seconds * 1000.0 / kTickMilliseconds - 1e-9));
        }
    }
    // Done after the loop so that the order of the options does not matter. Only one conflict is
    // told: with a script, a play length and --print-script together, it is the play length.
    if (o.playTicks && !o.scriptFile.empty())
        parsed.error = "--ticks and --seconds set the default script's play; a script of --script plays its own ticks";
    else if (o.printScript && !o.scriptFile.empty())
        parsed.error = "--print-script prints the default script, which --script replaces";
    return parsed;
}

std::string HelpText() {
    // The defaults that depend on where the program runs are said as they stand for this run.
    std::error_code ec;
    // The error_code form does not throw. Where the current folder cannot be found it gives an
    // empty path, and the text then shows the default output folder by itself.
    const std::filesystem::path here = std::filesystem::current_path(ec);
    // Taken from a fresh Options, so the help shows the default folder even when --out was given
    // on the same command line.
    const std::string out = kiro::support::Printable((here / Options().outDir).string());
    const std::string modules = kiro::support::Printable(DefaultModuleFolder());
    // Only the two folders are computed. The other defaults (host 4, 2 seconds, 40 ticks) and the
    // 50 ms tick are written out in the text, so a change to any of them has to be made here as
    // well.
    return "Usage: kirohost [options]\n"
           "Loads the exporter plug-in into a stand-in host, builds a scene, opens the utility, presses \"Run\"\n"
           "and drives the exporter window by a script; every file written is checked with kirocheck.\n"
           "\n"
           "Options:\n"
           "  --host N          the plug-in build to load: Kiro3.so to Kiro6.so (3, 4, 5 or 6; default 4)\n"
           "  --modules DIR     the folder of the modules (default: this build's exporter folder,\n"
           "                    " +
           modules +
           ")\n"
           "  --scene FILE      a scene file in JSON (default: the built-in sample scene)\n"
           "  --out DIR         the folder for the files, frames and registry (default: build/kirohost in the\n"
           "                    current folder, here " +
           out +
           ")\n"
           "  --script FILE     the script that drives the dialogs (default: the main job's script, made for\n"
           "                    the scene: it saves the scene, its first mesh, skinned mesh and bone motion)\n"
           "  --print-script    print the main job's script made for the scene, to start a script from it, and\n"
           "                    stop (the plug-in's pages are looked at, nothing is saved)\n"
           "  --seconds S       preview play of the default script, in seconds (default 2)\n"
           "  --ticks N         the same in 50 ms timer ticks (default 40)\n"
           "  --wizard          answer Yes to the exporter's offer to publish the scene: the wizard starts on the\n"
           "                    scene file, and kirohost waits until it is closed (it needs a display: without\n"
           "                    one, run kirohost under xvfb-run; by default the offer is answered No)\n"
           "  -q, --quiet       no progress line (by default it is shown where standard error is a terminal)\n"
           "  -h, --help        this text\n"
           "  -V, --version     the version\n"
           "A value may also follow its option after '=' (--out=DIR), and must where it reads as an option\n"
           "(--scene=--quiet, or --scene ./--quiet). Short options combine: -qh is -q -h.\n"
           "\n"
           "Exit status: 0 done, 1 bad scene or script file, 2 bad command line, 3 the run failed (a script\n"
           "command, a save, answers no dialog took, a module, kirocheck on a written file, the output folder, or\n"
           "the wizard); a run ended by a signal ends by that signal (a shell shows 128 + its number).\n";
}

}  // namespace kirohost
