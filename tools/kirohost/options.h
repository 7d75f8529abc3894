// kirohost's command line: the options, their defaults, and the help text that lists them.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kirohost {

struct Options {
    int host = 4;           // the module Kiro<host>.so, 3 to 6
    std::string moduleDir;  // where the modules are; empty: the build's module folder
    std::string sceneFile;  // empty: the built-in sample scene
    std::string outDir = "build/kirohost";
    std::string scriptFile;        // empty: the default script of the main job
    std::optional<int> playTicks;  // --seconds or --ticks: preview timer ticks (50 ms each) of play
    bool wizard = false;           // start kirowizard on the scene file at the end
    bool help = false;
    bool version = false;
    bool quiet = false;        // no progress line
    bool printScript = false;  // print the default script made for the scene, and stop
};

// What ParseOptions found: the options, or the message of the first bad argument.
struct ParsedOptions {
    Options options;
    std::string error;  // empty when the command line is good
};

// Reads argv[1..] by the conventions of support/command_line.h (-qh, --out=DIR, --); never exits. --seconds
// takes a decimal number of seconds (converted to 50 ms ticks, rounded up), --ticks a whole number of ticks.
// An option that takes a value refuses an option in its place ("--scene --quiet"): a file whose name starts
// with "-" is written "./--name" or "--scene=--name".
ParsedOptions ParseOptions(const std::vector<std::string> &args);

// The text of --help, every option with its default (the output and module folders as they stand for this
// run).
std::string HelpText();

// The timer ticks of the default play: two seconds.
constexpr int kDefaultPlayTicks = 40;
// One preview timer tick in milliseconds.
constexpr int kTickMilliseconds = 50;
// The most ticks one run may play (an hour), so that a mistyped number ends in a message, not a long wait.
constexpr int kMaxPlayTicks = 72000;

}  // namespace kirohost
