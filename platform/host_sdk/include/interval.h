// Host SDK: time intervals in ticks.
#pragma once

#include "maxtypes.h"

#define TIME_NegInfinity static_cast<TimeValue>(0x80000000)
#define TIME_PosInfinity static_cast<TimeValue>(0x7FFFFFFF)

class Interval {
public:
    Interval() : start(TIME_NegInfinity), end(TIME_NegInfinity) {}
    Interval(TimeValue s, TimeValue e) : start(s), end(e) {}
    TimeValue Start() const { return start; }
    TimeValue End() const { return end; }
    void Set(TimeValue s, TimeValue e) { start = s; end = e; }
    void SetStart(TimeValue s) { start = s; }
    void SetEnd(TimeValue e) { end = e; }
    int InInterval(TimeValue t) const { return t >= start && t <= end; }
    TimeValue Duration() const { return end - start + 1; }

private:
    TimeValue start, end;
};

#define FOREVER Interval(TIME_NegInfinity, TIME_PosInfinity)
#define NEVER Interval(TIME_NegInfinity, TIME_NegInfinity)
