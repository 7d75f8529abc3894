// Host SDK: time intervals in ticks.
#pragma once

#include "maxtypes.h"

#define TIME_NegInfinity static_cast<TimeValue>(0x80000000)
#define TIME_PosInfinity static_cast<TimeValue>(0x7FFFFFFF)

// A closed span of ticks. The empty interval has both ends at TIME_NegInfinity; the whole time line
// (FOREVER) runs from TIME_NegInfinity to TIME_PosInfinity.
class Interval {
public:
    Interval() : start(TIME_NegInfinity), end(TIME_NegInfinity) {}
    Interval(TimeValue s, TimeValue e) : start(s), end(e) {}
    TimeValue Start() const { return start; }
    TimeValue End() const { return end; }
    void Set(TimeValue s, TimeValue e) {
        start = s;
        end = e;
    }
    void SetStart(TimeValue s) { start = s; }
    void SetEnd(TimeValue e) { end = e; }
    void SetInfinite() { Set(TIME_NegInfinity, TIME_PosInfinity); }
    void SetEmpty() { Set(TIME_NegInfinity, TIME_NegInfinity); }
    void SetInstant(TimeValue t) { Set(t, t); }
    int Empty() const { return start == TIME_NegInfinity && end == TIME_NegInfinity; }
    int InInterval(TimeValue t) const { return t >= start && t <= end; }
    TimeValue Duration() const { return end - start + 1; }
    bool operator==(const Interval &o) const { return start == o.start && end == o.end; }
    bool operator!=(const Interval &o) const { return !(*this == o); }
    // Narrows this interval to the ticks both hold; spans that do not meet give the empty interval.
    Interval &operator&=(const Interval &o) {
        const TimeValue s = start > o.start ? start : o.start;
        const TimeValue e = end < o.end ? end : o.end;
        if (Empty() || o.Empty() || s > e) {
            SetEmpty();
        } else {
            Set(s, e);
        }
        return *this;
    }
    Interval operator&(const Interval &o) const {
        Interval both = *this;
        both &= o;
        return both;
    }

private:
    TimeValue start, end;
};

#define FOREVER Interval(TIME_NegInfinity, TIME_PosInfinity)
#define NEVER Interval(TIME_NegInfinity, TIME_NegInfinity)
