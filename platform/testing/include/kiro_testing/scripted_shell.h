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
    std::optional<std::string> operation;  // nullopt for the default verb
    std::optional<std::string> file;
    std::optional<std::string> parameters;
    std::optional<std::string> directory;
    int showCommand;
    std::vector<std::string> arguments;  // parameters split by the Windows command-line rules
    std::string program;                 // the POSIX program it maps to (empty when none)
    std::vector<std::string> argv;       // what the started program was given: program, then its arguments
                                         // as handed over (empty when nothing was started)
    INT_PTR result;                      // what ShellExecuteA returned
    int processId;                       // the started process, 0 when none was started
};

// Every call since the desktop was reset, in order.
const std::vector<ShellExecuteCall> &ShellExecuteCalls();

// Lets ShellExecuteA start the mapped program with posix_spawn (never through a shell). Off after every
// desktop reset.
void AllowProgramStarts(bool allow);

// From now on the standard output and error of the programs the shell starts are appended to this POSIX file;
// empty (and after every desktop reset): they write where this process does.
void CaptureProgramOutput(const std::string &posixFile);

// Waits until the program the shell started as processId has ended (at once when it has) and returns its wait
// status as waitpid gives it; -1 for a process the shell did not start.
int WaitForProgram(int processId);

// The Windows rules of the C runtime for splitting a command line's arguments: white space (space, tab)
// separates; "..." groups; inside quotes "" is a literal quote and ends the quoted part; 2n backslashes
// before a quote give n backslashes and the quote delimits; 2n + 1 give n and a literal quote; other
// backslashes are literal; an unclosed quote runs to the end.
std::vector<std::string> SplitWindowsArguments(const std::string &parameters);

// The program a Win32 file name starts, found in the folder the name gives and nowhere else (letter case
// ignored, as for files): the mapped file when it is an executable; for a name ending in ".exe", else the
// executable beside it without that ending, as a program built for this system is named (so the file
// kirowizard.exe of a folder stands for the program kirowizard there). Empty when there is none.
std::string ProgramForFile(const std::string &win32File);

}  // namespace kiro::testing
#pragma GCC visibility pop
