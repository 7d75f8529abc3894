// The staged files kept where a signal handler can read them, and the handler that removes them. The handler
// calls only async-signal-safe functions (unlink, sigaction, sigprocmask, raise) on a fixed table that the main
// flow fills: a slot's path is written before the slot is marked used, and unmarked before it is written again.
#include "common/staged_files.h"

#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace kiro::tools {

namespace {

// A program stages a file and its few companions at once: far fewer than the slots.
constexpr int kSlots = 64;

struct Slot {
    volatile sig_atomic_t used;
    char path[PATH_MAX];
};
Slot slots[kSlots];

// The signals that end a process by default and that a user, a terminal or a job manager sends; the ones a
// process raises on itself for a fault (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) are no interrupt: what
// happened then is told by the core, not tidied away.
constexpr int kEndingSignals[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGTERM, SIGPIPE,
                                  SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU, SIGXFSZ};

// Then the process ends by the signal itself, as it would have without the handler, so that a shell sees the
// interrupt (status 128 + the signal) and a script that ran the program stops too.
void RemoveAndEnd(int signal) {
    for (Slot &slot : slots)
        if (slot.used) unlink(slot.path);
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
    for (Slot &slot : slots) {
        if (slot.used) continue;
        std::memcpy(slot.path, path.c_str(), path.size() + 1);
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

SignalsHeld::SignalsHeld() {
    sigset_t all;
    sigfillset(&all);
    for (const int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS}) sigdelset(&all, fault);
    pthread_sigmask(SIG_BLOCK, &all, &before);
}

SignalsHeld::~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &before, nullptr); }

void RemoveStagedFilesWhenInterrupted() {
    struct sigaction action = {};
    action.sa_handler = RemoveAndEnd;
    sigemptyset(&action.sa_mask);
    // One handler at a time: a second signal waits until the first has removed everything.
    for (const int signal : kEndingSignals) sigaddset(&action.sa_mask, signal);
    for (const int signal : kEndingSignals) {
        struct sigaction before = {};
        if (sigaction(signal, nullptr, &before) != 0 || before.sa_handler == SIG_IGN) continue;
        sigaction(signal, &action, nullptr);
    }
}

}  // namespace kiro::tools
