// Files written under a temporary name beside their final one and renamed into place only once every
// byte is written, so that a failed export never leaves a cut file, nor replaces a good earlier one.
#pragma once

#include <cstddef>

#include <windows.h>

#include "state/file_state.h"

// Room for a staged name: the final path (at most MAX_PATH - 1 characters) and the suffix.
constexpr size_t STAGED_PATH_SIZE = MAX_PATH + 8;

// Creates the staged file of path and opens it into file: a new file in path's folder, under the first
// of "<path>~", "<path>~2" ... "<path>~999" that nothing has. It is created exclusively, so a file of the
// user's or a link of that name is never opened, truncated or followed, only passed over. True with the
// name in staged; false (staged empty, nothing created) when path is null or too long, or no name could
// be created.
bool CreateStagedFile(const char *path, char (&staged)[STAGED_PATH_SIZE], OutputFile &file);

// Puts the staged file in place of path, replacing an existing file; on failure the staged file is
// deleted and the earlier file at path is left as it was. True when the file is in place.
bool CommitStagedFile(const char *staged, const char *path);

// Deletes what was staged (a file that was not fully written); nothing when staged is empty.
void DiscardStagedFile(const char *staged);

// The error box of a file that could not be created or fully written: owner the active window.
void ReportFileFailure(const char *path);
