// kiroplay's command line: the file, what to make of it (a frame's PNG, its hash, a run of frames, what the
// file holds, a published page's folder), at which time, how large, through which camera and with which of a
// page's parameter files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kiroplay {

// --frames FIRST:LAST:STEP, in ticks, both ends included.
struct FrameRun {
    int32_t first = 0;
    int32_t last = 0;
    int32_t step = 1;
    int64_t Count() const { return (static_cast<int64_t>(last) - first) / step + 1; }
};

struct Options {
    std::string file;
    std::string png;                 // --png: the one frame's file
    bool hash = false;               // --hash: print the frame's hash (each frame's, with --frames)
    std::optional<FrameRun> frames;  // --frames
    std::string outDir;              // --out: the folder of --frames
    int32_t tick = 0;                // --tick, or --time in ticks
    bool tickGiven = false;          // --tick given (without either, tick 0 or the range's end nearest it)
    bool timeGiven = false;
    int32_t width = 512;  // --size
    int32_t height = 384;
    bool sizeGiven = false;
    std::optional<std::string> camera;  // --camera
    std::string motion;                 // --motion: the .act a .skn plays
    bool info = false;                  // --info
    std::string web;                    // --web: the folder of a page that plays the file
    std::vector<std::string> actions;   // --action, each a bone motion the page lists (with --web)
    std::string settings;               // --settings: a page's parameter file, whose settings the frames take
    bool quiet = false;                 // no progress line
    bool help = false;
    bool version = false;
};

// What ParseOptions found: the options, or the message of the first bad word.
struct ParsedOptions {
    Options options;
    std::string error;  // empty when the command line is good
};

// Reads the words after the program's name by the conventions of support/command_line.h; never exits and does
// no work: everything it can judge without the file is judged here (a tick that is no 32-bit number, a size
// beyond what the player draws, options that contradict one another).
ParsedOptions ParseOptions(const std::vector<std::string> &args);

// The text of --help.
std::string HelpText();

// The preview's picture: 512 by 384 pixels.
constexpr int32_t kDefaultWidth = 512;
constexpr int32_t kDefaultHeight = 384;
// The camera name that, in a file without a camera of that name, stands for the preview's own framing.
constexpr const char *kPreviewCameraName = "PCamera";

}  // namespace kiroplay
