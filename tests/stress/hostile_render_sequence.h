// Seeded random sequences of renderer calls whose floats are hostile: values that are not numbers,
// infinities, the ends of the float range and ordinary values mixed, in scissors, viewport sizes,
// vertices, placements, cameras, 2D triangles and lines, with engine starts and releases between them.
// After every call nothing may be written outside the client's targets and textures or the engine's
// blocks, every scissor lies inside its viewport, and no call may run for long (a watchdog ends the run).
#pragma once

#include <cstdint>

#include "stress/api_sequence.h"

// Runs one sequence of the given number of steps from a seed; the engine is started before and released
// after, and every block it took must be back at the end.
ApiSequenceResult RunHostileRenderSequence(uint32_t seed, int steps);
