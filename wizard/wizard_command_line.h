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

// Reads the words of argv (the program first). With toolkitOptionsLeft the toolkit has not taken its own options
// out yet (it needs a display to do so): then only --help, -h and --version before "--" are looked for, and
// every other word is left alone. Without it every option the wizard does not know is refused; the first word
// that is no option is the start file, and the words after it are ignored.
WizardCommandLine ReadWizardCommandLine(const std::vector<std::string>& argv, bool toolkitOptionsLeft);

// The text of --help, with the defaults.
std::string WizardHelpText();
