// The plug-in's new files listed as staged and unlisted as the Win32 stand-in tells of them, for the removal of
// support/staged_files.h.
#include "interrupted_run.h"

#include <string>

#include "kiro_testing/scripted_desktop.h"
#include "support/staged_files.h"

namespace kirohost {

namespace {

void Watch(const std::string &path, bool made) {
    if (made) kiro::support::StagedFileMade(path);
    else kiro::support::StagedFileDone(path);
}

// A signal taken while the plug-in's new file is not listed yet waits until it is.
void Hold(bool holding) {
    if (holding) kiro::support::BeginSignalHold();
    else kiro::support::EndSignalHold();
}

}  // namespace

void RemoveStagedFilesWhenInterrupted() {
    kiro::testing::WatchNewFiles(Watch);
    kiro::testing::HoldAroundNewFiles(Hold);
    kiro::support::TellRemovalWhenInterrupted("kirohost");
    kiro::support::RemoveStagedFilesWhenInterrupted();
}

}  // namespace kirohost
