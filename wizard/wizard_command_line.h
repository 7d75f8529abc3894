// The wizard's command line beside its one argument, the path of an exported file: --help and --version, and
// the conventions of the system's programs (GNU): "--" before a file whose name starts with "-", an option
// the wizard does not know refused with a message instead of opened as a file.
#pragma once

#include <QStringList>

#include <string>
#include <vector>

struct WizardCommandLine {
  enum Action { kOpen, kHelp, kVersion, kRefused };
  Action action = kOpen;
  QStringList arguments;  // for kOpen: the program, then the start file when one was given (as WizardStartup)
  std::string message;    // for kRefused: the line to print, without the program's name (printable)
};

// Reads the words of argv (the program first): every option the wizard does not know is refused; the first word
// that is no option is the start file, and the words after it are ignored. With toolkitOptionsLeft the toolkit
// has not taken its own options out yet (it needs a display to do so): they are taken
// out here first, by their names (WithoutToolkitOptions), so that a word that is neither the wizard's nor the
// toolkit's is refused before the toolkit starts, and --help and --version are answered without a display;
// a toolkit option without its value, or with a value it takes none of, is refused then too (SplitToolkitOptions).
WizardCommandLine ReadWizardCommandLine(const std::vector<std::string>& argv, bool toolkitOptionsLeft);

// argv without the toolkit's own options and their values ("-platform offscreen", "--style=fusion",
// "-reverse"), as the toolkit takes them out when it starts; the program's name stays first, and the words
// from "--" on stay as they are.
std::vector<std::string> WithoutToolkitOptions(const std::vector<std::string>& argv);

// argv as the toolkit is given it: a toolkit option written with its value after "=" ("-platform=offscreen")
// split into the option and its value, the two words the toolkit reads (it would take most such words for
// none of its own and go on without them). error, when set, says which toolkit option has no value (the last
// word, "-platform") or was given one it takes none of ("-reverse=1"): the toolkit would drop the first and
// ignore the second without a word.
struct ToolkitWords {
  std::vector<std::string> argv;
  std::string error;  // printable, without the program's name
};
ToolkitWords SplitToolkitOptions(const std::vector<std::string>& argv);

// The text of --help, with the defaults.
std::string WizardHelpText();
