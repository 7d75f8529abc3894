// The whole run of kirohost: options, scene, module, script, checks of what was written, summary.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "script.h"

namespace kirohost {

// Exit statuses.
constexpr int kExitDone = 0;
constexpr int kExitBadInput = 1;  // a scene or script file that cannot be read or is wrong
constexpr int kExitUsage = 2;     // a bad command line
constexpr int kExitFailed = 3;    // a module, a script command, a save, a check of a written file or the wizard failed

// One file the run wrote, with kirocheck's verdict (exported files only).
struct WrittenFile {
    std::string path;
    uintmax_t bytes = 0;
    bool checked = false;  // an exported file that kirocheck read
    bool ok = true;
    std::string verdict;
};

// Runs kirohost with the arguments after the program name; the summary goes to out, the progress line and
// errors to err. frames replaces the source of preview frames (null: the desktop's).
int RunKirohost(const std::vector<std::string> &args, std::ostream &out, std::ostream &err,
                const FrameSource &frames = nullptr);

// The files this run wrote (written: every file the plug-in wrote, as the desktop recorded them), each with
// kirocheck's verdict when it was chosen in a save dialog (saved) or bears an exported file's extension; then
// each file chosen in a save dialog that the run did not write, as "not written". A file the run did not write
// is never listed as written, whatever lies in the folder.
std::vector<WrittenFile> CheckWrittenFiles(const std::vector<std::string> &saved,
                                           const std::vector<std::string> &written);

}  // namespace kirohost
