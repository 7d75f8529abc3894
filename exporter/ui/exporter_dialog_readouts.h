// The exporter window's read-outs: frames of the 160-tick frame, slider positions, the loop range's end and the
// synchro marker text.
#pragma once

#include <cstddef>
#include <cstdint>

// The frame shown for a time in seconds: round(round(t × 4800) / 160), frames of 160 ticks.
uint32_t FrameAtTime(float seconds);
// The time in seconds at which a frame starts.
float FrameStartTime(uint32_t frame);
// The slider position (hundredths of a second) of a time in seconds, rounded to nearest even.
int32_t SliderPositionAt(float seconds);
// The last frame of a range that ends at rangeEnd hundredths of a second: round(round(rangeEnd × 48) / 160).
uint32_t LoopRangeLastFrame(int32_t rangeEnd);
// The slider's range end for a total time in seconds: round(total × 100), held to 0..INT32_MAX.
int32_t SliderRangeEnd(float totalSeconds);

// The synchro read-out at time t: "--/---" without markers; otherwise the number and value of the last marker
// at or before t ("03/045"). Returns 0, leaving text as it was, when every marker lies after t.
int FormatSynchroReadout(float t, char *text, size_t size);
