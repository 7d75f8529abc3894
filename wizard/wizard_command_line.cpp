#include "wizard_command_line.h"

#include "common/command_line.h"
#include "file_names.h"

namespace {

const kiro::tools::OptionSpec kOptions[] = {
    {"help", 'h', false},
    {"version", 0, false},
};

}  // namespace

WizardCommandLine ReadWizardCommandLine(const std::vector<std::string>& argv, bool toolkitOptionsLeft) {
  WizardCommandLine line;
  const std::string program = argv.empty() ? std::string("kirowizard") : argv.front();
  const std::vector<std::string> words(argv.empty() ? argv.end() : argv.begin() + 1, argv.end());
  if (toolkitOptionsLeft) {
    for (const std::string& word : words) {
      if (word == "--") break;
      if (word == "--help" || word == "-h") line.action = WizardCommandLine::kHelp;
      if (word == "--version" && line.action == WizardCommandLine::kOpen) line.action = WizardCommandLine::kVersion;
    }
    return line;
  }
  const kiro::tools::SplitArguments split = kiro::tools::SplitCommandLine(words, kOptions);
  if (!split.error.empty()) {
    line.action = WizardCommandLine::kRefused;
    line.message = split.error + kiro::tools::FileNamedSoHint(split);
    return line;
  }
  line.arguments << FromLocalBytes(QByteArray::fromStdString(program));
  for (const kiro::tools::CommandLineItem& item : split.items) {
    if (item.option != nullptr && std::string(item.option->name) == "help") {
      line.action = WizardCommandLine::kHelp;
      return line;
    }
    if (item.option != nullptr) line.action = WizardCommandLine::kVersion;
    // The one argument: the first word that is no option; the words after it are ignored.
    if (item.option == nullptr && line.arguments.size() == 1)
      line.arguments << FromLocalBytes(QByteArray::fromStdString(item.value));
  }
  return line;
}

std::string WizardHelpText() {
  return "usage: kirowizard [--] [FILE]\n"
         "Publishes one exported 3D file (.msh, .skn or .scn) as a web folder: an HTML page that embeds the viewer,\n"
         "the viewer's parameter file and copies of the file, the viewer script and the action files. With FILE the\n"
         "wizard opens on its file page with that file; without one (the default) on its welcome page. A word after\n"
         "FILE is ignored.\n"
         "\n"
         "  -h, --help     this text\n"
         "  --version      the version\n"
         "  --             what follows is the file, even a name that starts with '-' (or write it ./-name)\n"
         "The toolkit's own options are taken too (-platform offscreen, -display :1, -style fusion). The wizard\n"
         "needs a display; without one, run it under xvfb-run.\n"
         "\n"
         "Exit status: 0 once the wizard is closed, 2 when the command line is wrong.\n";
}
