// Scripting surface of the Win32 shell stand-in: what ShellExecuteA was asked, and whether it may start
// real programs (the test host program's switch; tests leave it off).
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#pragma GCC visibility push(default)
namespace kiro::testing {

struct ShellExecuteCall {
    HWND owner;
    std::optional<std::string> operation;   // nullopt for the default verb
    std::optional<std::string> file;
    std::optional<std::string> parameters;
    std::optional<std::string> directory;
    int showCommand;
    std::vector<std::string> arguments;     // parameters split by the Windows command-line rules
    std::string program;                    // the POSIX program it maps to (empty when none)
    INT_PTR result;                         // what ShellExecuteA returned
    int processId;                          // the started process, 0 when none was started
};

// Every call since the desktop was reset, in order.
const std::vector<ShellExecuteCall>& ShellExecuteCalls();

// Lets ShellExecuteA start the mapped program with posix_spawn (never through a shell). Off after every
// desktop reset.
void AllowProgramStarts(bool allow);

// The Windows rules of the C runtime for splitting a command line's arguments: white space (space, tab)
// separates; "..." groups; inside quotes "" is a literal quote and ends the quoted part; 2n backslashes
// before a quote give n backslashes and the quote delimits; 2n + 1 give n and a literal quote; other
// backslashes are literal; an unclosed quote runs to the end.
std::vector<std::string> SplitWindowsArguments(const std::string& parameters);

// The program a Win32 file name starts: the mapped file when it is an executable; for a file named
// "kirowizard.exe" (any folder, any letter case) the installed "kirowizard" beside the running program or
// else on PATH. Empty when there is none.
std::string ProgramForFile(const std::string& win32File);

}  // namespace kiro::testing
#pragma GCC visibility pop
