// The engine clock: one process-wide timer over CLOCK_MONOTONIC, with a millisecond fallback and an
// optional client reader.
#include <ctime>

#include "core/timer_source.h"
#include "kiro/timer.h"

namespace {

// Seconds and nanoseconds become one count: 2 s and 5 ns give 2000000005. A false return sends
// StartTimer to the millisecond clock.
bool ReadMonotonicCounter(int64_t *count) {
    timespec now{};
    if (clock_gettime(CLOCK_MONOTONIC, &now) != 0) return false;
    *count = static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
    return true;
}

// The cast keeps the low 32 bits, so the value wraps about every 49.7 days.
uint32_t ReadMonotonicMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint32_t>(static_cast<uint64_t>(now.tv_sec) * 1000u +
                                 static_cast<uint64_t>(now.tv_nsec) / 1000000u);
}

constexpr TimerSource kSystemSource{ReadMonotonicCounter, 1000000000, ReadMonotonicMilliseconds};

struct TimerState {
    bool started;
    uint32_t startMilliseconds;
    int64_t startCount;
    float countsPerSecond;
    float secondsPerCount;
    bool counterAvailable;
    TimerReadFunc customReader;
};

// Zeroed state makes TimerRead return 0 before the timer starts, because secondsPerCount is 0,
// unless a custom reader is installed.
TimerState g_timer{};
TimerSource g_source = kSystemSource;

// Sets the millisecond scale first, then replaces it if the counter can be read. A restart moves
// the origin but keeps any custom reader.
void StartTimer() {
    g_timer.startMilliseconds = g_source.readMilliseconds();
    g_timer.countsPerSecond = 1000.0f;
    g_timer.secondsPerCount = 0.001f;
    int64_t count = 0;
    if (g_source.countsPerSecond > 0 && g_source.readCounter(&count)) {
        g_timer.startCount = count;
        g_timer.counterAvailable = true;
        g_timer.countsPerSecond = static_cast<float>(g_source.countsPerSecond);
        g_timer.secondsPerCount = static_cast<float>(1.0 / static_cast<double>(g_source.countsPerSecond));
    } else {
        g_timer.counterAvailable = false;
    }
    g_timer.started = true;
}

}  // namespace

// The source is copied, so the caller's struct need not outlive the call.
void SetTimerSource(const TimerSource *source) { g_source = source != nullptr ? *source : kSystemSource; }

extern "C" {

KIRO_API void TimerInit(void) { StartTimer(); }

KIRO_API void TimerRelease(void) {
    if (!g_timer.started) return;
    // Resetting the whole state also removes the custom reader.
    g_timer = TimerState{};
}

KIRO_API float TimerRead(void) {
    if (g_timer.customReader != nullptr) return g_timer.customReader();
    if (g_timer.counterAvailable) {
        // Preset to the start, so a failed read that leaves count untouched yields 0 elapsed.
        int64_t count = g_timer.startCount;
        g_source.readCounter(&count);
        // In double: a float product would lose the nanoseconds of a clock that has run for hours.
        return static_cast<float>(static_cast<double>(count - g_timer.startCount) * g_timer.secondsPerCount);
    }
    // Unsigned subtraction survives one wrap: a start of 4294967290 and a reading of 10 give 16
    // ms.
    const uint32_t elapsed = g_source.readMilliseconds() - g_timer.startMilliseconds;  // wraps
    return static_cast<float>(static_cast<double>(elapsed) * g_timer.secondsPerCount);
}

KIRO_API float TimerCalcRate(float rate) {
    if (!g_timer.started) StartTimer();
    return (1.0f / rate) * g_timer.countsPerSecond * g_timer.secondsPerCount;
}

KIRO_API int32_t TimerSetCustom(TimerReadFunc reader) {
    g_timer.customReader = reader;
    return 1;
}
}
