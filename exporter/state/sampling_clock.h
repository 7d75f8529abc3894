// The host's sampling clock: the animation range and the frame length by which the converters sample the scene.
#pragma once

#include <max.h>

// The host's animation range and frame length, read once per export run (animation/controller_sampling.h).
struct SamplingClock {
    TimeValue start;
    TimeValue end;
    int ticksPerFrame;
};
