// The offer to start the publish wizard on a file just written (.msh and .scn files).
#pragma once

// Asks "Would you like to run the Kiro publish wizard ?" and, on Yes, asks the shell to start the
// wizard of the installation folder with the file's full path in double quotes as its one argument.
// The folder must be absolute and the program path and argument must fit their buffers, neither holding
// a '"'; otherwise, and when the shell cannot start it, the box "Can't execute Kiro publish wizard" is
// shown and nothing starts. A null path does nothing.
void RunPublishWizard(const char *path);

// Whether a path names a place independent of the current drive and folder: "X:\..." or "\\server\...".
bool IsAbsoluteWindowsPath(const char *path);
