// An interrupted run: Ctrl-C (SIGINT) or kill (SIGTERM) while the plug-in saves. The plug-in stages each file
// under a new name beside its own and renames it into place once it is whole; an interrupt that ends the
// process between the two would leave the staged part behind, so the program removes it before it ends.
#pragma once

namespace kirohost {

// From now on SIGINT and SIGTERM remove the files the plug-in has made new through the Win32 stand-in and not
// yet put in place or deleted (its staged files; every other file, the user's above all, stays as it is), and
// then end the process by that signal (a shell's status 130 for SIGINT, 143 for SIGTERM). For the program's main.
void RemoveStagedFilesWhenInterrupted();

}  // namespace kirohost
