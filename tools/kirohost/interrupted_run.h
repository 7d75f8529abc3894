// An interrupted run: a signal that ends the process (Ctrl-C, kill, a closed terminal, a job manager) while the
// plug-in saves. The plug-in stages each file under a new name beside its own and renames it into place once
// it is whole; a signal that ends the process between the two would leave the staged part behind, so the
// program removes it before it ends.
#pragma once

namespace kirohost {

// From now on each signal whose default action ends the process (every one but SIGKILL, which no program can
// catch: SIGHUP when the terminal or the ssh session closed, SIGINT for Ctrl-C, SIGTERM for kill, the limits
// and timers a job manager sets, the real-time signals, support/staged_files.h lists them) removes the files the
// plug-in has made new through the Win32 stand-in and not yet put in place or deleted (its staged files; every
// other file, the user's above all, stays as it is), and then ends the process by that signal with its default
// action, so that a shell sees 128 + the signal's number (130 for SIGINT, 143 for SIGTERM, 129 for SIGHUP). A
// signal that was ignored when the program started (nohup's SIGHUP) stays ignored.
// For the program's main.
void RemoveStagedFilesWhenInterrupted();

}  // namespace kirohost
