// An interrupted run: a signal that ends the process (Ctrl-C, kill, a closed terminal, a job manager) while the
// plug-in saves. The plug-in stages its files as support/staged_files.h says a program does; here the files it
// stages are told to that removal.
#pragma once

namespace kirohost {

// From now on the files the plug-in makes new through the Win32 stand-in are staged files until it puts them in
// place or deletes them, and a signal that ends the process removes them as
// kiro::support::RemoveStagedFilesWhenInterrupted (support/staged_files.h) says: which signals, which files stay
// and how the process then ends, saying on standard error, after the progress line, what it removed. For the
// program's main.
void RemoveStagedFilesWhenInterrupted();

}  // namespace kirohost
