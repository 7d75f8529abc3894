// kirowizard [--] [exported-file]: publishes one exported 3D file as a web folder.
#include <QApplication>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "kiro_wizard.h"
#include "support/command_line.h"
#include "support/staged_files.h"
#include "toolkit_start.h"
#include "wizard_command_line.h"

namespace {

std::vector<std::string> Words(int argc, const char* const* argv) {
  std::vector<std::string> words;
  for (int i = 0; i < argc && argv[i] != nullptr; ++i) words.emplace_back(argv[i]);
  return words;
}

// The answers that need no dialog, so no display either.
int Answered(const WizardCommandLine& line) {
  if (line.action == WizardCommandLine::kHelp) std::fputs(WizardHelpText().c_str(), stdout);
  if (line.action == WizardCommandLine::kVersion) std::fputs(kiro::support::VersionLine("kirowizard").c_str(), stdout);
  if (line.action != WizardCommandLine::kRefused) return 0;
  std::fprintf(stderr, "kirowizard: %s\nusage: kirowizard [--] [FILE] (kirowizard --help tells more)\n",
               line.message.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // A publish ended by a signal (kill, Ctrl-C, a closed terminal) leaves the folder as it was, without the
  // part of a file it was writing, and says so.
  kiro::support::TellRemovalWhenInterrupted("kirowizard");
  kiro::support::RemoveStagedFilesWhenInterrupted();
  // The words are read before the toolkit starts, which wants a display: --help and --version are answered,
  // and a word that is neither the wizard's nor the toolkit's refused, without one.
  const std::vector<std::string> words = Words(argc, argv);
  const WizardCommandLine early = ReadWizardCommandLine(words, true);
  if (early.action != WizardCommandLine::kOpen) return Answered(early);
  // The toolkit is given its options in the form it reads ("-platform=offscreen" as two words); the words
  // live as long as the application, which keeps argv.
  std::vector<std::string> toolkitWords = SplitToolkitOptions(words).argv;
  std::vector<char*> toolkitArgv;
  for (std::string& word : toolkitWords) toolkitArgv.push_back(word.data());
  toolkitArgv.push_back(nullptr);
  int toolkitArgc = static_cast<int>(toolkitWords.size());
  // The toolkit's own threads, started with the application, leave those signals to the thread that publishes.
  std::optional<kiro::support::SignalsHeld> hold(std::in_place);
  std::optional<ToolkitStartWatch> watch(std::in_place);
  QApplication application(toolkitArgc, toolkitArgv.data());
  watch.reset();
  hold.reset();
  // The toolkit takes out the options it understands from argv; the words left are read again by their bytes
  // (the toolkit's own decoding of them would lose a file name that is not UTF-8), so that what it left of
  // the words taken for its own above is refused now.
  const WizardCommandLine line = ReadWizardCommandLine(Words(toolkitArgc, toolkitArgv.data()), false);
  if (line.action != WizardCommandLine::kOpen) return Answered(line);
  const WizardStartup startup{line.arguments, QCoreApplication::applicationDirPath(), nullptr};
  CKiroWizard wizard(startup, nullptr, QStringLiteral("CKiroWizard"), true, CKiroWizard::kWindowFlags);
  return wizard.exec();
}
