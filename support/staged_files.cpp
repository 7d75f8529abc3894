// The staged files kept where a signal handler can read them, and the handler that removes them. The handler
// calls only async-signal-safe functions (unlink, write, sigaction, sigprocmask, raise) on fixed tables that the main
// flow fills: a slot's path is written before the slot is marked used, and unmarked before it is written again.
#include "support/staged_files.h"

#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

#include "support/printable.h"

namespace kiro::support {

namespace {

// A program stages a file and its few companions at once: far fewer than the slots.
constexpr int kSlots = 64;

// The most of a staged file's name the removal's message shows; a longer name is cut with "...".
constexpr size_t kShownPath = 1024;

struct Slot {
    volatile sig_atomic_t used;
    char path[PATH_MAX];
    char shown[kShownPath + 4];  // the path made printable, for the message
};
Slot slots[kSlots];

// What the removal says, and whether a line is open on standard error (both read by the handler).
const char *toldProgram = nullptr;
volatile sig_atomic_t lineOpen = 0;

void Say(const char *text) {
    size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t wrote = write(STDERR_FILENO, text, left);
        if (wrote <= 0) return;  // a closed or full standard error: nothing more can be said
        text += wrote;
        left -= static_cast<size_t>(wrote);
    }
}

// The handler's words, once the staged files are gone: async-signal-safe, from the tables alone.
void TellRemoval(bool ownFault) {
    if (lineOpen) Say("\n");
    lineOpen = 0;
    if (toldProgram == nullptr) return;
    int removed = 0;
    for (const Slot &slot : slots) removed += slot.used ? 1 : 0;
    if (removed == 0) return;
    Say(toldProgram);
    Say(ownFault ? ": stopped by a fault: removed the part-written file"
                 : ": interrupted: removed the part-written file");
    Say(removed > 1 ? "s " : " ");
    int told = 0;
    for (const Slot &slot : slots) {
        if (!slot.used) continue;
        if (told++ > 0) Say(", ");
        Say(slot.shown);
    }
    Say("; the files there before are as they were\n");
}

// The signals whose default action ends the process (with a core or without), beside SIGRTMIN to SIGRTMAX:
// every signal but SIGKILL, which cannot be caught, and those whose default stops the process, continues it
// or is to ignore the signal (SIGSTOP, SIGTSTP, SIGTTIN, SIGTTOU, SIGCONT, SIGCHLD, SIGURG, SIGWINCH).
constexpr int kEndingSignals[] = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,  SIGUSR1, SIGSEGV,
    SIGUSR2,   SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGSYS,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};

// The faults the processor raises at the instruction that made them, which runs again when the handler
// returns: such a fault is handed back to what handled it before (a sanitizer that reports it, or the default
// action with its core at the very instruction), so that it is told as it would have been.
bool IsRepeatedFault(int signal) {
    return signal == SIGSEGV || signal == SIGBUS || signal == SIGILL || signal == SIGFPE;
}

template <typename Visit>
void ForEachEndingSignal(Visit visit) {
    for (const int signal : kEndingSignals) visit(signal);
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) visit(signal);
}

// What each signal did before the handler took it, for the faults it hands back.
struct sigaction previousActions[NSIG];

// While a hold lasts, a staged file may exist that is not listed yet. A signal sent then waits where it can be
// held back (the holding thread blocks it); one that reaches another thread, or cannot be blocked there (a
// fault sent from outside), is noted and raised again when the last hold ends. The count is the number of
// holds open in the process; the note, the last such signal.
std::atomic<int> holdsOpen{0};
std::atomic<int> signalWhileHeld{0};
static_assert(std::atomic<int>::is_always_lock_free, "the handler reads the hold without a lock");

// Then the process ends by the signal itself, as it would have without the handler, so that a shell sees the
// interrupt (status 128 + the signal) and a script that ran the program stops too.
void RemoveAndEnd(int signal, siginfo_t *info, void *) {
    // A fault of the program's own (the kernel's code above 0, not a process's kill or raise).
    const bool ownFault = IsRepeatedFault(signal) && info != nullptr && info->si_code > 0;
    if (!ownFault) {
        // Noted before the hold is read, so that a hold ending meanwhile finds the note.
        signalWhileHeld.store(signal);
        if (holdsOpen.load() > 0) return;
    }
    for (Slot &slot : slots)
        if (slot.used) unlink(slot.path);
    TellRemoval(ownFault);
    if (ownFault) {
        sigaction(signal, &previousActions[signal], nullptr);
        return;
    }
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    // The signal is blocked while its handler runs: unblocked, the raised one is taken at once, by its default
    // action.
    sigset_t own;
    sigemptyset(&own);
    sigaddset(&own, signal);
    raise(signal);
    sigprocmask(SIG_UNBLOCK, &own, nullptr);
}

}  // namespace

void StagedFileMade(const std::string &path) {
    if (path.size() >= PATH_MAX) return;  // a path the system cannot open was never made
    std::string shown = Printable(path);
    if (shown.size() > kShownPath) {
        size_t cut = kShownPath;
        while (cut > 0 && (static_cast<unsigned char>(shown[cut]) & 0xC0) == 0x80) --cut;  // not inside a letter
        shown = shown.substr(0, cut) + "...";
    }
    for (Slot &slot : slots) {
        if (slot.used) continue;
        std::memcpy(slot.path, path.c_str(), path.size() + 1);
        std::memcpy(slot.shown, shown.c_str(), shown.size() + 1);
        std::atomic_signal_fence(std::memory_order_seq_cst);
        slot.used = 1;
        return;
    }
}

void StagedFileDone(const std::string &path) {
    for (Slot &slot : slots) {
        if (slot.used && path == slot.path) {
            slot.used = 0;
            std::atomic_signal_fence(std::memory_order_seq_cst);
        }
    }
}

void TellRemovalWhenInterrupted(const char *program) { toldProgram = program; }

void LineOpenOnStandardError(bool open) { lineOpen = open ? 1 : 0; }

void BeginSignalHold() { holdsOpen.fetch_add(1); }

void EndSignalHold() {
    if (holdsOpen.fetch_sub(1) != 1) return;
    const int signal = signalWhileHeld.exchange(0);
    if (signal != 0) raise(signal);
}

SignalsHeld::SignalsHeld() {
    sigset_t all;
    sigfillset(&all);
    for (const int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS}) sigdelset(&all, fault);
    pthread_sigmask(SIG_BLOCK, &all, &before);
    BeginSignalHold();
}

SignalsHeld::~SignalsHeld() {
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    EndSignalHold();
}

void RemoveStagedFilesWhenInterrupted() {
    struct sigaction action = {};
    action.sa_sigaction = RemoveAndEnd;
    // On the alternate stack where there is one (a sanitizer's), so that a stack overflow reaches the handler.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    // One handler at a time: a second signal waits until the first has removed everything.
    ForEachEndingSignal([&](int signal) { sigaddset(&action.sa_mask, signal); });
    ForEachEndingSignal([&](int signal) {
        struct sigaction before = {};
        if (sigaction(signal, nullptr, &before) != 0) return;
        if ((before.sa_flags & SA_SIGINFO) == 0 && before.sa_handler == SIG_IGN) return;
        // Called again, the handler keeps what came before its first call.
        if ((before.sa_flags & SA_SIGINFO) == 0 || before.sa_sigaction != RemoveAndEnd)
            previousActions[signal] = before;
        sigaction(signal, &action, nullptr);
    });
}

}  // namespace kiro::support
