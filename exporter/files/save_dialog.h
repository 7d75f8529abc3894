// The save-file question every file writer asks before it creates its file.
#pragma once

#include <windows.h>

// Shows the system's save dialog: the default name copied into one shared 256-character path buffer
// (cut to 255 characters), the filter with every '|' made a terminator ("Files scn|*.scn||" is one
// pair and the closing double terminator), the first filter selected, a prompt before overwriting,
// the process's current folder left as it was. Returns the shared buffer holding the chosen full path
// (the next call overwrites it), or null when the user cancels or the dialog fails. Null texts count
// as empty.
char *AskSaveFileName(HWND owner, const char *defaultExtension, const char *filter, const char *initialFolder,
                      const char *defaultName);
