// The slope rule: a run continues while every sample lies on the same line from the run's first key;
// a change of slope closes the run at the previous sample.
#include "animation/parameter_sampler.h"

#include <cmath>
#include <cstring>

#include <maxapi.h>

#include "state/sampling_clock.h"

namespace {

// A value of N floats (1 for a float parameter, 3 compared of 4 for a colour).
template <int Compared>
struct Sample {
    float v[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    bool SameAs(const Sample &o) const {
        for (int i = 0; i < Compared; ++i) {
            if (!(v[i] == o.v[i])) return false;
        }
        return true;
    }
};

template <int Compared>
struct Slope {
    int64_t s[Compared] = {};
    bool operator==(const Slope &o) const {
        for (int i = 0; i < Compared; ++i) {
            if (s[i] != o.s[i]) return false;
        }
        return true;
    }
};

template <int Compared>
Slope<Compared> SlopeOf(TimeValue k, const Sample<Compared> &from, TimeValue t, const Sample<Compared> &to,
                        float scale) {
    Slope<Compared> slope;
    for (int i = 0; i < Compared; ++i) slope.s[i] = ParameterSlope(k, from.v[i], t, to.v[i], scale);
    return slope;
}

// The walk shared by both parameter kinds; Read fills a sample and the validity, Store keys one. Where
// the host says a value holds over a stretch, the walk jumps over it, but the stretch is a run of its
// own: its last tick inside the range counts as a sample, and a run that the range's end finds held is
// closed at its last sample, so that the keys give the held value wherever the host holds it.
template <int Compared, typename Read, typename Store, typename Clear>
void SampleParameter(TimeValue start, TimeValue end, float scale, Clear clear, Store store, Read read) {
    const int ticksPerFrame = RunSamplingClock().ticksPerFrame;
    const int frame = ticksPerFrame > 0 ? ticksPerFrame : 1;
    Interval valid;  // both ends at the smallest tick
    TimeValue k = start;
    Sample<Compared> v0 = read(k, &valid);
    Slope<Compared> run;
    int keysStored = 0;
    TimeValue p = k;
    Sample<Compared> w = v0;
    auto feed = [&](TimeValue t, const Sample<Compared> &v) {
        const Slope<Compared> s = SlopeOf(k, v0, t, v, scale);
        if (keysStored == 0) {
            store(k, v0);
            run = s;
            keysStored = 1;
        } else if (!(s == run)) {
            store(p, w);
            ++keysStored;
            k = p;
            v0 = w;
            run = SlopeOf(k, v0, t, v, scale);
        }
        p = t;
        w = v;
    };
    // A value held from t to a tick before the range's end: that tick is the held run's last sample.
    auto feedHeld = [&](TimeValue t, const Sample<Compared> &v) {
        if (valid.End() > t && valid.End() < end) feed(valid.End(), v);
    };
    feedHeld(k, v0);
    while (valid.End() <= end) {
        int64_t next = (static_cast<int64_t>(valid.End()) / frame + 1) * frame;
        // A step from before 0 past it samples 0 on the way, as every sampler does (ForEachSampleTime).
        if (valid.End() < 0 && next > 0) next = 0;
        if (next > INT32_MAX) break;  // no tick to sample beyond the clock's range
        const TimeValue t = static_cast<TimeValue>(next);
        const Sample<Compared> v = read(t, &valid);
        feed(t, v);
        feedHeld(t, v);
    }
    if (keysStored > 0 && p > k && p < end) {
        store(p, w);  // the run ends where the host starts holding the value to the range's end
        ++keysStored;
        k = p;
        v0 = w;
    }
    if (k == end) {
        // A range of one tick: its one sample is the key, whatever the host says of how long it holds.
        if (keysStored == 0) store(k, v0);
        return;
    }
    const Sample<Compared> last = read(end, &valid);
    if (keysStored == 1 && v0.SameAs(last)) {
        clear(k);  // the parameter never changed: its one key loses its bit
    } else {
        store(end, last);
    }
}

}  // namespace

int64_t ParameterSlope(TimeValue k, float v0, TimeValue t, float v, float scale) {
    const double ticks = static_cast<double>(t) - static_cast<double>(k);
    if (ticks == 0.0) return 0;
    const double slope = std::nearbyint((static_cast<double>(v) - static_cast<double>(v0)) * scale / ticks);
    // Beyond +-2^62 every slope is as steep as the next; NaN (a value the host could not give) is its own.
    constexpr double kLimit = 4611686018427387904.0;
    if (std::isnan(slope)) return INT64_MIN;
    if (slope > kLimit) return INT64_MAX;
    if (slope < -kLimit) return INT64_MIN + 1;
    return static_cast<int64_t>(slope);
}

void SampleFloatParameter(TimeValue start, TimeValue end, float scale, ParameterClear clear, FloatParameterStore store,
                          FloatParameterRead read) {
    SampleParameter<1>(
        start, end, scale, clear, [&](TimeValue t, const Sample<1> &s) { store(t, s.v[0]); },
        [&](TimeValue t, Interval *valid) {
            Sample<1> s;
            s.v[0] = read(t, valid);
            return s;
        });
}

void SampleColorParameter(TimeValue start, TimeValue end, float scale, ParameterClear clear, ColorParameterStore store,
                          ColorParameterRead read) {
    SampleParameter<3>(
        start, end, scale, clear, [&](TimeValue t, const Sample<3> &s) { store(t, s.v); },
        [&](TimeValue t, Interval *valid) {
            Sample<3> s;
            read(t, valid, s.v);
            return s;
        });
}
