// The progress line: drawn under a lock, by the run's own calls and by the heartbeat thread.
#include "progress_line.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>

#include "support/printable.h"
#include "support/staged_files.h"

namespace kirohost {

namespace {

// A step shorter than this says nothing of its time: the line would only flicker.
constexpr auto kToldAfter = std::chrono::seconds(2);
constexpr auto kDetailEvery = std::chrono::milliseconds(100);
constexpr auto kBeatEvery = std::chrono::seconds(1);

// The line cut to fit columns characters (UTF-8 sequences counted as one), so that it never wraps: "\r" returns
// to the start of the last row alone.
std::string Fitted(const std::string &line, int columns) {
    if (columns <= 1) return line;
    int counted = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        if ((static_cast<unsigned char>(line[i]) & 0xC0) == 0x80) continue;
        if (++counted == columns) return line.substr(0, i);
    }
    return line;
}

}  // namespace

uint64_t ResidentMemoryBytes() {
    std::ifstream statm("/proc/self/statm");
    uint64_t size = 0, resident = 0;
    if (!(statm >> size >> resident)) return 0;
    const long page = sysconf(_SC_PAGESIZE);
    return resident * static_cast<uint64_t>(page > 0 ? page : 4096);
}

std::string ProgressLine::Lasting(Clock::duration elapsed, uint64_t memoryBytes) {
    const long long seconds = std::chrono::duration_cast<std::chrono::seconds>(elapsed).count();
    std::string text = " (";
    if (seconds >= 3600) text += std::to_string(seconds / 3600) + " h ";
    if (seconds >= 60) text += std::to_string(seconds / 60 % 60) + " min ";
    text += std::to_string(seconds % 60) + " s";
    if (memoryBytes > 0) {
        char amount[32];
        const double megabytes = static_cast<double>(memoryBytes) / (1 << 20);
        if (megabytes >= 1024) std::snprintf(amount, sizeof amount, ", %.1f GB in use", megabytes / 1024);
        else std::snprintf(amount, sizeof amount, ", %.0f MB in use", megabytes);
        text += amount;
    }
    return text + ")";
}

ProgressLine::ProgressLine(std::ostream &err, bool on, bool heartbeat, int columns,
                           std::function<Clock::time_point()> now, std::function<uint64_t()> memory)
    : err(err),
      on(on),
      columns(columns),
      now(now ? std::move(now) : [] { return Clock::now(); }),
      memory(memory ? std::move(memory) : ResidentMemoryBytes) {
    since = drawn = this->now();
    if (on && heartbeat) {
        // A signal that ends the run is taken by the main thread, which stages the plug-in's files and holds
        // signals back while it makes one: taken by this thread, it could come between a file and its listing.
        // The thread starts with the signals held, and holds them as long as it lives.
        const kiro::support::SignalsHeld hold;
        beat = std::thread([this] {
            std::unique_lock<std::mutex> lock(mutex);
            while (!wake.wait_for(lock, kBeatEvery, [this] { return stopping; }))
                if (shown) DrawLocked(true);
        });
    }
}

ProgressLine::~ProgressLine() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    wake.notify_all();
    if (beat.joinable()) beat.join();
    Finish();
}

void ProgressLine::Show(const std::string &newText) {
    std::lock_guard<std::mutex> lock(mutex);
    text = kiro::support::Printable(newText);
    detail.clear();
    detailDrawn = false;
    since = now();
    DrawLocked(true);
}

void ProgressLine::Detail(const std::string &newDetail) {
    std::lock_guard<std::mutex> lock(mutex);
    detail = kiro::support::Printable(newDetail);
    DrawLocked(!detailDrawn && !detail.empty());
}

void ProgressLine::Redraw() {
    std::lock_guard<std::mutex> lock(mutex);
    DrawLocked(true);
}

void ProgressLine::Finish() {
    std::lock_guard<std::mutex> lock(mutex);
    if (shown) err << "\n" << std::flush;
    if (shown && &err == &std::cerr) kiro::support::LineOpenOnStandardError(false);
    shown = false;
}

void ProgressLine::DrawLocked(bool force) {
    if (!on) return;
    const Clock::time_point at = now();
    if (!force && shown && at - drawn < kDetailEvery) return;
    drawn = at;
    std::string line = text;
    if (!detail.empty()) line += (line.empty() ? "" : ": ") + detail;
    if (at - since >= kToldAfter) line += Lasting(at - since, memory());
    detailDrawn = detailDrawn || !detail.empty();
    // A signal that ends the run while the line is open ends it before its last words (support/staged_files.h).
    if (&err == &std::cerr) kiro::support::LineOpenOnStandardError(true);
    err << "\r" << Fitted(line, columns) << "\x1b[K" << std::flush;
    shown = true;
}

}  // namespace kirohost
