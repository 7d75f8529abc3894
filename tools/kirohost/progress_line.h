// kirohost's progress line on a terminal: one line, rewritten in place, that says what the run does (the script's
// command, the host's progress bar, the file being written) and, through a long step, how long it has taken and
// how much memory the process holds, so that a long export never runs silently.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>

namespace kirohost {

class ProgressLine {
public:
    using Clock = std::chrono::steady_clock;

    // Draws on err when on, cut to columns characters (0: as long as it is); with heartbeat, a thread of its own
    // redraws the line once a second, so that its time and memory move while a step runs without a word from it.
    // now and memory stand in for the clock and the process's resident memory in bytes (null: the real ones).
    ProgressLine(std::ostream &err, bool on, bool heartbeat, int columns = 0,
                 std::function<Clock::time_point()> now = nullptr, std::function<uint64_t()> memory = nullptr);
    ~ProgressLine();
    ProgressLine(const ProgressLine &) = delete;
    ProgressLine &operator=(const ProgressLine &) = delete;

    // A new step: the line says text, and the step's time starts.
    void Show(const std::string &text);
    // What the step is at ("Creating Node List 50%", "writing scene.scn~: 12.5 MB"), after the step's text;
    // empty: nothing. The step's first is drawn at once, the others at most ten times a second, since a save
    // tells one at every write; the heartbeat draws the last.
    void Detail(const std::string &detail);
    // Draws the line again with the step's time and memory (what the heartbeat does).
    void Redraw();
    // Ends the line, so that what follows starts on a line of its own.
    void Finish();

    // The text after a step has lasted long enough to be told: " (12 s, 350 MB)", " (2 min 5 s, 1.2 GB)".
    static std::string Lasting(Clock::duration elapsed, uint64_t memoryBytes);

private:
    void DrawLocked(bool force);

    std::ostream &err;
    const bool on;
    const int columns;
    std::function<Clock::time_point()> now;
    std::function<uint64_t()> memory;
    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    bool shown = false;
    std::string text;
    std::string detail;
    bool detailDrawn = false;  // the step's line has shown a detail
    Clock::time_point since;   // when the step began
    Clock::time_point drawn;   // when the line was last drawn
    std::thread beat;
};

// The resident memory of this process in bytes (0 when the system does not tell).
uint64_t ResidentMemoryBytes();

}  // namespace kirohost
