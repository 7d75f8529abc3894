// The raw time sources under the engine clock, replaceable so that tests can drive them.
#pragma once

#include <cstdint>

struct TimerSource {
    bool (*readCounter)(int64_t *count);  // a high-resolution count; false when unavailable
    int64_t countsPerSecond;              // the count's frequency
    uint32_t (*readMilliseconds)();       // a wrapping millisecond clock, the fallback
};

// Installs other sources (null restores the system's); takes effect at the next TimerInit.
void SetTimerSource(const TimerSource *source);
