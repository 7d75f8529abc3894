// Parameter samplers: one generic walk over the animation range that reduces any float or colour
// parameter of a host object to the keys of its piecewise-linear runs, through three callbacks.
#pragma once

#include <cstdint>

#include <max.h>

// Reads the parameter at t and sets the validity interval of the value it returns; the walk steps
// from the end of that interval.
using FloatParameterRead = float (*)(TimeValue t, Interval *valid);
// Colours: red, green, blue on a 0..255 scale, and a fourth (0) that is carried, not compared.
using ColorParameterRead = void (*)(TimeValue t, Interval *valid, float color[4]);
// Records a key at t: finds or inserts the record, sets the parameter's field and its channel bit.
using FloatParameterStore = void (*)(TimeValue t, float value);
using ColorParameterStore = void (*)(TimeValue t, const float color[4]);
// Removes the parameter's channel bit from the record at t, if there is one (the record stays).
using ParameterClear = void (*)(TimeValue t);

// The slope between the last key (K, V) and a sample (t, v): the integer nearest (ties to even) to
// (v - V) x scale / (t - K), computed wide so that steep runs neither wrap nor saturate into each
// other; 0 when t equals K.
int64_t ParameterSlope(TimeValue k, float v0, TimeValue t, float v, float scale);

// Samples from start to end (ticks) with the export run's frame length (RunSamplingClock); keys go where store
// puts them.
void SampleFloatParameter(TimeValue start, TimeValue end, float scale, ParameterClear clear, FloatParameterStore store,
                          FloatParameterRead read);
void SampleColorParameter(TimeValue start, TimeValue end, float scale, ParameterClear clear, ColorParameterStore store,
                          ColorParameterRead read);
