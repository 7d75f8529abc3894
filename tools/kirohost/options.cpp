// Parsing of kirohost's command line.
#include "options.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace kirohost {

namespace {

bool ParseWholeNumber(const std::string &text, int &value) {
    const char *begin = text.data();
    const char *end = begin + text.size();
    auto [at, error] = std::from_chars(begin, end, value);
    return error == std::errc() && at == end && !text.empty();
}

// A plain decimal number (digits with at most one point); no signs, exponents, infinities or NaNs.
bool ParseSeconds(const std::string &text, double &value) {
    if (text.empty() || text.size() > 32) return false;
    int points = 0;
    for (char c : text) {
        if (c == '.') {
            ++points;
        } else if (c < '0' || c > '9') {
            return false;
        }
    }
    if (points > 1 || text == ".") return false;
    value = std::strtod(text.c_str(), nullptr);
    return std::isfinite(value);
}

}  // namespace

ParsedOptions ParseOptions(const std::vector<std::string> &args) {
    ParsedOptions parsed;
    Options &o = parsed.options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string &arg = args[i];
        auto value = [&](std::string &out) {
            if (i + 1 >= args.size()) {
                parsed.error = "option " + arg + " needs a value";
                return false;
            }
            const std::string &next = args[i + 1];
            if (next.rfind("--", 0) == 0 || next == "-h") {
                parsed.error = "option " + arg + " needs a value, not the option '" + next + "'";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string text;
        if (arg == "--help" || arg == "-h") {
            o.help = true;
        } else if (arg == "--wizard") {
            o.wizard = true;
        } else if (arg == "--quiet") {
            o.quiet = true;
        } else if (arg == "--print-script") {
            o.printScript = true;
        } else if (arg == "--host") {
            if (!value(text)) return parsed;
            int host = 0;
            if (!ParseWholeNumber(text, host) || host < 3 || host > 6) {
                parsed.error = "--host takes 3, 4, 5 or 6, not '" + text + "'";
                return parsed;
            }
            o.host = host;
        } else if (arg == "--modules") {
            if (!value(o.moduleDir)) return parsed;
        } else if (arg == "--scene") {
            if (!value(o.sceneFile)) return parsed;
            if (o.sceneFile.empty()) {
                parsed.error = "--scene needs a file name";
                return parsed;
            }
        } else if (arg == "--out") {
            if (!value(o.outDir)) return parsed;
            if (o.outDir.empty()) {
                parsed.error = "--out needs a folder";
                return parsed;
            }
        } else if (arg == "--script") {
            if (!value(o.scriptFile)) return parsed;
            if (o.scriptFile.empty()) {
                parsed.error = "--script needs a file name";
                return parsed;
            }
        } else if (arg == "--ticks") {
            if (!value(text)) return parsed;
            int ticks = 0;
            if (!ParseWholeNumber(text, ticks) || ticks < 0 || ticks > kMaxPlayTicks) {
                parsed.error =
                    "--ticks takes a whole number from 0 to " + std::to_string(kMaxPlayTicks) + ", not '" + text + "'";
                return parsed;
            }
            o.playTicks = ticks;
        } else if (arg == "--seconds") {
            if (!value(text)) return parsed;
            double seconds = 0.0;
            const double most = kMaxPlayTicks * kTickMilliseconds / 1000.0;
            if (!ParseSeconds(text, seconds) || seconds > most) {
                parsed.error = "--seconds takes a number of seconds from 0 to " + std::to_string(int(most)) +
                               ", not '" + text + "'";
                return parsed;
            }
            o.playTicks = static_cast<int>(std::ceil(seconds * 1000.0 / kTickMilliseconds - 1e-9));
        } else if (arg.size() > 1 && arg[0] == '-') {
            parsed.error = "unknown option '" + arg + "' (kirohost --help lists the options)";
            return parsed;
        } else {
            // A word that is no option and no option's value: a file meant for an option, most likely.
            parsed.error = "stray argument '" + arg +
                           "': kirohost takes only options and their values (a scene file is given with --scene "
                           "FILE, a script with --script FILE; kirohost --help lists the options)";
            return parsed;
        }
    }
    if (o.playTicks && !o.scriptFile.empty())
        parsed.error = "--ticks and --seconds set the default script's play; a script of --script plays its own ticks";
    else if (o.printScript && !o.scriptFile.empty())
        parsed.error = "--print-script prints the default script, which --script replaces";
    return parsed;
}

std::string HelpText() {
    return "Usage: kirohost [options]\n"
           "Loads the exporter plug-in into a stand-in host, builds a scene, opens the utility, presses \"Run\"\n"
           "and drives the exporter window by a script; every file written is checked with kirocheck.\n"
           "\n"
           "Options:\n"
           "  --host N          the plug-in build to load: Kiro3.so to Kiro6.so (3, 4, 5 or 6; default 4)\n"
           "  --modules DIR     the folder of the modules (default: this build's exporter folder)\n"
           "  --scene FILE      a scene file in JSON (default: the built-in sample scene)\n"
           "  --out DIR         the folder for the files, frames and registry (default build/kirohost)\n"
           "  --script FILE     the script that drives the dialogs (default: the main job's script, made for\n"
           "                    the scene: it saves the scene, its first mesh, skinned mesh and bone motion)\n"
           "  --print-script    print the main job's script made for the scene, to start a script from it, and\n"
           "                    stop (the plug-in's pages are looked at, nothing is saved)\n"
           "  --seconds S       preview play of the default script, in seconds (default 2)\n"
           "  --ticks N         the same in 50 ms timer ticks (default 40)\n"
           "  --wizard          answer Yes to the exporter's offer to publish the scene: the wizard starts on the\n"
           "                    scene file, and kirohost waits until it is closed (it needs a display: without\n"
           "                    one, run kirohost under xvfb-run)\n"
           "  --quiet           no progress line\n"
           "  --help            this text\n"
           "\n"
           "Exit status: 0 done, 1 bad scene or script file, 2 bad command line, 3 the run failed (a script\n"
           "command, a save, answers no dialog took, a module, kirocheck on a written file, or the wizard).\n";
}

}  // namespace kirohost
