// Seeded random sequences of public engine calls, as a client would make them (valid calls, values the
// headers allow, objects handed back in every order, now and then an allocation that fails; links below
// meshes and cameras, second engine starts and releases between the calls with the scenes used on,
// Scene records of the client's own handed to the scene calls; every function the library exports,
// before and after frames and lay-outs; targets with packed or padded rows, bare ones and windows of a
// larger image), checking after every call that nothing was written outside the client's pictures and
// the engine's own blocks.
#pragma once

#include <cstdint>
#include <string>

struct ApiSequenceResult {
    std::string failure;  // empty when every check held; else what broke, at which call
    int calls = 0;
    int drawnFrames = 0;     // DrawScene calls with visible meshes or that changed their target's pixels
    uint64_t frameHash = 0;  // the frame hash continued over the target of every frame drawn, in order
};

// Runs one sequence of the given number of steps from a seed; the engine and the keyframer are
// started before and released after, and every block they took must be back at the end.
ApiSequenceResult RunApiSequence(uint32_t seed, int steps);
