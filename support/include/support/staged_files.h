// Files a program stages: each is written under a name of its own beside the one chosen and renamed into place
// once it is whole. A signal that ends the program from outside between the two would leave the staged part
// behind, so the program lists what it stages where a signal handler can find it and remove it.
#pragma once

#include <signal.h>

#include <string>

namespace kiro::support {

// From now on each signal whose default action ends the process — SIGHUP (the terminal or the ssh session
// closed), SIGINT (Ctrl-C), SIGQUIT (Ctrl-\), SIGTERM (kill, a job manager), SIGPIPE (the output it prints to
// closed), SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU and SIGXFSZ (timers and the limits a job manager sets), SIGUSR1,
// SIGUSR2, SIGIO, SIGPWR, SIGSTKFLT, the real-time signals SIGRTMIN to SIGRTMAX, and SIGABRT, SIGSEGV, SIGBUS,
// SIGFPE, SIGILL, SIGTRAP and SIGSYS; all but SIGKILL, which no program can catch — removes the files listed as
// staged (every other file, the user's above all, stays as it is), and then ends the process by that signal
// with its default action, so that a shell sees 128 + the signal's number (130 for SIGINT, 143 for SIGTERM, 129
// for SIGHUP). A fault of the program's own (a SIGSEGV, SIGBUS, SIGFPE or SIGILL the processor raised) goes
// on, once the files are removed, to what handled it before (the default action's core, or a sanitizer's
// report). A signal that was ignored when the program started (nohup's SIGHUP) stays ignored. For a program's
// main, before it stages anything.
void RemoveStagedFilesWhenInterrupted();

// From now on the removal says on standard error, in one line, which staged files it removed (with their names
// made printable) and that every other file is as it was: "kirohost: interrupted: removed the part-written file
// /out/scene.scn~2; the files there before are as they were" (or "stopped by a fault: ..." for a fault of the
// program's own). A line left open there (LineOpenOnStandardError) is ended first; where nothing was staged,
// only that. program is the name the line starts with; it is kept.
void TellRemovalWhenInterrupted(const char *program);

// Standard error is (open true) or is no longer (false) in the middle of a line, as a progress line rewritten
// in place leaves it: a signal that ends the run ends that line before anything else is said.
void LineOpenOnStandardError(bool open);

// The file at path, made by the program just now, is staged: a signal that ends the run removes it until
// StagedFileDone(path). path is absolute, or relative to a working folder the program keeps; a path too long
// for the system to have made is not listed. Up to 64 files are listed at once.
void StagedFileMade(const std::string &path);

// The staged file at path was renamed into place or removed: a signal no longer touches that path.
void StagedFileDone(const std::string &path);

// From BeginSignalHold to its EndSignalHold, a signal that would end the run waits: taken meanwhile by any
// thread, it is raised again by the EndSignalHold that ends the last hold open. Around the making of a staged
// file and its listing, where the program's own blocking of signals cannot reach (the faults, which stay
// unblocked so that a fault of its own is told; the other threads).
void BeginSignalHold();
void EndSignalHold();

// While it lives, the calling thread holds back every signal but those its own faults raise (a signal sent
// meanwhile waits until the hold ends), and a hold of BeginSignalHold is open: around the making of a staged
// file and its listing, so that no signal comes between the two, and around the start of a thread that stages
// nothing, which then holds them for its whole life, so that a signal that ends the run is taken by the thread
// that stages.
class SignalsHeld {
public:
    SignalsHeld();
    ~SignalsHeld();
    SignalsHeld(const SignalsHeld &) = delete;
    SignalsHeld &operator=(const SignalsHeld &) = delete;

private:
    sigset_t before;
};

}  // namespace kiro::support
