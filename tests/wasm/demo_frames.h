// The demo's frames, built from the sample scenes as scripts/demo.sh's programs build them (the scene
// sample, the textured sample and the C example's keyframed cube), at a size of the caller's choice.
#pragma once

#include <cstdint>
#include <functional>

// Shows one frame: its name, its pixels (rows pitch pixels apart) and a call that clears and draws it
// again, which has run once before the visit.
using DemoFrameVisitor =
    std::function<void(const char *name, const uint32_t *pixels, int32_t pitch, const std::function<void()> &draw)>;

// Builds each demo scene in turn, draws its frames into a width x height target and shows each; the
// engine is started and released around them. False when a scene could not be built.
bool ForEachDemoFrame(int32_t width, int32_t height, const DemoFrameVisitor &visit);
