// The exporter window's read-outs, from the times the keyframer and the slider give.
#include "ui/exporter_dialog_readouts.h"

#include <cstdio>

#include "animation/synchro_track.h"
#include "engine_access.h"

namespace {

// The window counts frames of 160 ticks (30 a second) whatever the host's frame rate is.
constexpr float kTicksPerSecond = 4800.0f;
constexpr float kFrameTicks = 160.0f;

}  // namespace

// Gives the nearest frame, not the one that contains the time: 0.02 s is 96 ticks, 0.6 of a frame,
// and shows frame 1, although FrameStartTime puts its start at 0.033 s.
uint32_t FrameAtTime(float seconds) {
    int32_t ticks = kiro_round_to_int(seconds * kTicksPerSecond);
    return static_cast<uint32_t>(kiro_round_to_int(static_cast<float>(ticks) * (1.0f / kFrameTicks)));
}

float FrameStartTime(uint32_t frame) { return static_cast<float>(frame) * kFrameTicks * (1.0f / kTicksPerSecond); }

int32_t SliderPositionAt(float seconds) { return kiro_round_to_int(seconds * 100.0f); }

// One hundredth of a second is 48 ticks: 250 becomes 12000 ticks, then frame 75.
uint32_t LoopRangeLastFrame(int32_t rangeEnd) {
    int32_t ticks = kiro_round_to_int(static_cast<float>(rangeEnd) * 48.0f);
    return static_cast<uint32_t>(kiro_round_to_int(static_cast<float>(ticks) * (1.0f / kFrameTicks)));
}

// The limits are tested while the value is still a float, because one beyond 32 bits has no valid
// integer conversion.
int32_t SliderRangeEnd(float totalSeconds) {
    float hundredths = totalSeconds * 100.0f;
    if (!(hundredths > 0.0f)) return 0;                 // also a NaN
    if (hundredths >= 2147483520.0f) return INT32_MAX;  // the largest float below 2^31
    return kiro_round_to_int(hundredths);
}

int FormatSynchroReadout(float t, char *text, size_t size) {
    const int32_t count = SynchroMarkerCount();
    if (count == 0) {
        std::snprintf(text, size, "--/---");
        return 1;
    }
    // Searches from the end, so the first hit has the highest number. With markers at 1.0 and 2.5
    // and t = 2.0, the second is skipped and the first gives "01"; a marker exactly at t counts.
    for (int32_t i = count - 1; i >= 0; --i) {
        const SynchroMarker *marker = GetSynchroMarker(i);
        if (marker->time - t > 0.0f) continue;
        char number[16], value[16];
        std::snprintf(number, sizeof number, i + 1 < 10 ? "0%d" : "%d", i + 1);
        int32_t v = kiro_round_to_int(marker->value);
        std::snprintf(value, sizeof value, v < 10 ? "00%d" : v < 100 ? "0%d" : "%d", v);
        std::snprintf(text, size, "%s/%s", number, value);
        return 1;
    }
    return 0;
}
