/*
 * Sorts the words of the command line into those meant for the toolkit and those meant for the
 * wizard, and turns the wizard's own into an action, a message or a file argument. Two passes walk
 * the words by the same rules: one rewrites the toolkit's options and checks them, the other drops
 * them. The reader runs the checking pass first when those options are still present, and hands
 * what the dropping pass leaves to the general splitter. No state is kept between calls.
 */
#include "wizard_command_line.h"

#include "file_names.h"
#include "support/command_line.h"
#include "support/printable.h"

namespace {

// A further entry needs its own branch in ReadWizardCommandLine, where an option other than help
// counts as version.
const kiro::support::OptionSpec kOptions[] = {
    {"help", 'h', false},
    {"version", 'V', false},
};

// The toolkit's own options, which it takes out of argv as it starts (those of its applications and of its
// X11 platform), each with whether the next word is its value. They are written with one dash or two, and a
// value may also follow after "=". A word the toolkit does not take after all stays for the look that follows
// its start.
struct ToolkitOption {
  // Without dashes, as ToolkitOptionOf strips them before it compares.
  const char* name;
  bool takesValue;
};
const ToolkitOption kToolkitOptions[] = {
    {"platform", true},       {"platformpluginpath", true},
    {"platformtheme", true},  {"plugin", true},
    {"qmljsdebugger", false}, {"qwindowgeometry", true},
    {"qwindowicon", true},    {"qwindowtitle", true},
    {"reverse", false},       {"session", true},
    {"display", true},        {"geometry", true},
    {"style", true},          {"stylesheet", true},
    {"widgetcount", false},   {"name", true},
    {"title", true},          {"icon", true},
    {"visual", true},         {"cmap", false},
    {"sync", false},          {"nograb", false},
    {"dograb", false},
};

// Returns null for a word that is not in the table; valueAttached matters only when an entry is
// returned. For "--platform=offscreen" the "=" is at 10, so the name is the 8 characters from 2,
// "platform".
const ToolkitOption* ToolkitOptionOf(const std::string& word, bool& valueAttached) {
  if (word.size() < 2 || word[0] != '-') return nullptr;
  const size_t dashes = word[1] == '-' ? 2 : 1;
  const size_t equals = word.find('=');
  const std::string name = word.substr(dashes, equals == std::string::npos ? std::string::npos : equals - dashes);
  valueAttached = equals != std::string::npos;
  // The whole name must match, so a shortened option is left to the wizard's own parsing.
  for (const ToolkitOption& option : kToolkitOptions)
    if (name == option.name) return &option;
  return nullptr;
}

}  // namespace

// Drops without complaint what SplitToolkitOptions would refuse, such as "-sync=1" or a last
// "-platform" with no value.
std::vector<std::string> WithoutToolkitOptions(const std::vector<std::string>& argv) {
  std::vector<std::string> kept;
  for (size_t i = 0; i < argv.size(); ++i) {
    const std::string& word = argv[i];
    // The "--" itself is kept too, so that the later split still sees it. Index 0 is the program's
    // name and is never taken for an option.
    if (i > 0 && word == "--") {  // what follows is the file, whatever it is called
      kept.insert(kept.end(), argv.begin() + static_cast<std::ptrdiff_t>(i), argv.end());
      break;
    }
    bool valueAttached = false;
    const ToolkitOption* option = i > 0 ? ToolkitOptionOf(word, valueAttached) : nullptr;
    if (option == nullptr) {
      kept.push_back(word);
      continue;
    }
    // Skips the value as well, or "offscreen" in "-platform offscreen a.msh" would be taken for
    // the file.
    if (option->takesValue && !valueAttached && i + 1 < argv.size()) ++i;
  }
  return kept;
}

// Puts an attached value into a word of its own: "-platform=offscreen" becomes "-platform",
// "offscreen". On an error argv holds just the words before the faulty one.
ToolkitWords SplitToolkitOptions(const std::vector<std::string>& argv) {
  ToolkitWords split;
  for (size_t i = 0; i < argv.size(); ++i) {
    const std::string& word = argv[i];
    if (i > 0 && word == "--") {
      split.argv.insert(split.argv.end(), argv.begin() + static_cast<std::ptrdiff_t>(i), argv.end());
      break;
    }
    bool valueAttached = false;
    const ToolkitOption* option = i > 0 ? ToolkitOptionOf(word, valueAttached) : nullptr;
    if (option == nullptr) {
      split.argv.push_back(word);
      continue;
    }
    // The first "=" divides, so "-title=a=b" gives the value "a=b".
    const size_t equals = word.find('=');
    const std::string written = valueAttached ? word.substr(0, equals) : word;
    if (!option->takesValue && valueAttached) {
      split.error = "option " + kiro::support::Printable(written) + " takes no value";
      return split;
    }
    if (option->takesValue && !valueAttached && i + 1 >= argv.size()) {
      split.error = "option " + kiro::support::Printable(written) + " needs a value";
      return split;
    }
    split.argv.push_back(written);
    if (valueAttached)
      split.argv.push_back(word.substr(equals + 1));
    else if (option->takesValue)
      split.argv.push_back(argv[++i]);
  }
  return split;
}

// On a refusal the arguments stay empty. Help ends the reading at once and wins over an earlier
// version option, so "-V -h" gives help.
WizardCommandLine ReadWizardCommandLine(const std::vector<std::string>& argv, bool toolkitOptionsLeft) {
  WizardCommandLine line;
  const std::string program = argv.empty() ? std::string("kirowizard") : argv.front();
  if (toolkitOptionsLeft) {
    const ToolkitWords split = SplitToolkitOptions(argv);
    if (!split.error.empty()) {
      line.action = WizardCommandLine::kRefused;
      line.message = split.error;
      return line;
    }
  }
  // Starts again from argv, since the split above served for its error alone.
  const std::vector<std::string> read = toolkitOptionsLeft ? WithoutToolkitOptions(argv) : argv;
  // The guard keeps an empty list from being stepped past its end.
  const std::vector<std::string> words(read.empty() ? read.end() : read.begin() + 1, read.end());
  const kiro::support::SplitArguments split = kiro::support::SplitCommandLine(words, kOptions);
  if (!split.error.empty()) {
    line.action = WizardCommandLine::kRefused;
    line.message = split.error + kiro::support::FileNamedSoHint(split);
    return line;
  }
  // The program's name goes in first, so a size of 1 below means that no file has been taken yet.
  line.arguments << FromLocalBytes(QByteArray::fromStdString(program));
  for (const kiro::support::CommandLineItem& item : split.items) {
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
         "  -V, --version  the version\n"
         "  --             what follows is the file, even a name that starts with '-' (or write it ./-name)\n"
         "The toolkit's own options are taken too (-platform offscreen, -platform=offscreen, -display :1,\n"
         "-style fusion). The wizard needs a display; without one, run it under xvfb-run.\n"
         "\n"
         "Exit status: 0 once the wizard is closed, 1 when it cannot open its window (no display), 2 when the\n"
         "command line is wrong.\n";
}
