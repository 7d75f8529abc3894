// Sweeps of the routines whose results a build's instructions or C library could change: the
// float-to-integer conversions, the elementary functions and the power of the specular highlight.
#pragma once

// One line per routine: "values NAME HASH", the FNV-1a 64 of its results' bits over the sweep.
void PrintValueSweeps();
// One line per size whose byte count does not fit 32 bits: "guard NAME refused" (or "made").
void PrintSizeGuards();
