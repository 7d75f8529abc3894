// The host's sampling clock: the animation range and the frame length by which the converters sample the
// scene, read once per export run, and the sample times it steps through.
#pragma once

#include <cstdint>

#include <max.h>

// The host's animation range and frame length.
struct SamplingClock {
    TimeValue start;
    TimeValue end;
    int ticksPerFrame;
};

// The host's current animation range and GetTicksPerFrame (a range of 0 to 0 without a host).
SamplingClock HostSamplingClock();

// While it lives, an export run: the host's sampling clock is read once, when the run starts, and kept in the
// export context, so that every converter the run calls samples the same range by the same frame length. The
// drivers of the runs hold one (the scene export, the scene file, the single-object saves); a run started inside
// another keeps the outer run's clock.
class SamplingClockRun {
public:
    SamplingClockRun();
    ~SamplingClockRun();
    SamplingClockRun(const SamplingClockRun &) = delete;
    SamplingClockRun &operator=(const SamplingClockRun &) = delete;

private:
    bool outermost;
};

// The clock of the export run in progress, as its driver read it; a converter called outside a run (by a
// test) reads the host's now.
SamplingClock RunSamplingClock();

// The sample times of a range, in order: the start, then every step-th whole frame after it (the
// division truncating toward zero, so a negative start steps toward 0 first), tick 0 itself when the
// range holds it and no step lands on it, and the end itself when no step lands on it, so that the keys
// hold what the host holds at both ends of the range and at the tick the placements are taken at: a
// step from a start off a frame before 0 (-100 to 160), or a step of several frames (-320 to 160), would
// otherwise ramp a value the host holds up to 0 across 0. Nothing when the start lies after the end.
// Computed in 64 bits, so a range that ends at the last tick does not wrap; a frame length or step of 0
// counts as 1.
template <typename Visit>
void ForEachSampleTime(int64_t start, int64_t end, int ticksPerFrame, uint32_t step, Visit visit) {
    if (start > end) return;
    const int64_t frame = ticksPerFrame > 0 ? ticksPerFrame : 1;
    const int64_t frames = step > 0 ? step : 1;
    for (int64_t t = start;;) {
        visit(static_cast<TimeValue>(t));
        if (t >= end) return;
        const int64_t next = (t / frame + frames) * frame;
        const int64_t to = next < end ? next : end;
        if (t < 0 && to > 0) visit(0);
        t = to;
    }
}
