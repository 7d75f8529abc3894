// kiroplay's run: the command line read, the file opened with the player, and the frames drawn, hashed and
// written, or what the file holds printed.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace kiroplay {

// Exit statuses.
constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;  // the file cannot be read or played as asked, an output cannot be written
constexpr int kExitUsage = 2;   // a wrong command line, told before any work

// Runs kiroplay with the words after the program's name: results (the hashes, --info) go to out, messages and
// the progress line to err; the line is shown only where terminal says err is one.
int RunKiroplay(const std::vector<std::string> &args, std::ostream &out, std::ostream &err, bool terminal = false);

}  // namespace kiroplay
