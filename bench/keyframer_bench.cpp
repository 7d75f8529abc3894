// Keyframer costs: one tick over many playing sequences, and building a long channel key by key.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "kiro/keyframer.h"
#include "kiro/timer.h"

namespace {

// The benchmarks' hand-driven clock: RunUpdate installs its reader, zeroes it and adds 1/60 s per
// iteration, so the playback position depends on the tick count and not on how fast the machine
// runs.
float g_now = 0.0f;
float ReadBenchClock() { return g_now; }

// What one playing copy writes into; the bind callbacks get it back as their context pointer.
struct Pose {
    float position[3];
    Quaternion rotation;
};

// Hands the keyframer the address of the pose's field, so the Pose must stay in place while its
// sequence plays.
int32_t BindPosition(void **target, KfSequence *, int32_t, void *context) {
    *target = static_cast<Pose *>(context)->position;
    return 1;
}

int32_t BindRotation(void **target, KfSequence *, int32_t, void *context) {
    *target = &static_cast<Pose *>(context)->rotation;
    return 1;
}

// A looping clip of ten seconds: a position and a rotation channel with a key every second,
// interpolated linearly or by TCB splines.
KfSequence *BuildClip(int32_t interpolation, bool withRotation) {
    KfSequence *clip = KfSequenceCreate();
    const int32_t position = KfCreateKey(clip, 5, BindPosition);
    // Without a rotation channel the 0 is only a placeholder; each later use is guarded by
    // withRotation.
    const int32_t rotation = withRotation ? KfCreateKey(clip, 8, BindRotation) : 0;
    KfSetInterpolationType(clip, position, static_cast<uint32_t>(interpolation));
    if (withRotation) KfSetInterpolationType(clip, rotation, static_cast<uint32_t>(interpolation));
    // Eleven keys, at 0 to 10 s inclusive, make the ten intervals of the clip.
    for (int i = 0; i <= 10; ++i) {
        const float t = static_cast<float>(i);
        const float p[3] = {t, 2.0f * t, std::sin(t)};
        // Half the turn angle, as a quaternion needs: at t = 2 it is 0.5, a turn of 1 radian about
        // y, and sine and cosine keep the length at 1.
        const float half = 0.25f * t;
        const float q[4] = {0.0f, std::sin(half), 0.0f, std::cos(half)};
        KfAddKey(clip, position, p, t, 0);
        if (withRotation) KfAddKey(clip, rotation, q, t, 0);
    }
    KfSequenceSetLoop(clip, 1);
    return clip;
}

// One tick of n playing copies of the clip; ns_per_channel is the cost of one channel's evaluation.
void RunUpdate(benchmark::State &state, int32_t interpolation, bool withRotation = true) {
    const int32_t sequences = static_cast<int32_t>(state.range(0));
    TimerSetCustom(ReadBenchClock);
    g_now = 0.0f;
    KfInit();
    KfRefreshSet(1.0f / 60.0f);
    KfSequence *clip = BuildClip(interpolation, withRotation);
    // Sized once and never grown, since a reallocation would move the poses whose addresses are
    // passed to KfSequencePlay below.
    std::vector<Pose> poses(static_cast<size_t>(sequences));
    for (Pose &pose : poses) KfSequencePlay(clip, &pose, 0x80);
    for (auto _ : state) {
        // The clock moves before the flush, by the same 1/60 s given to KfRefreshSet.
        g_now += 1.0f / 60.0f;
        KfFlush(2);
    }
    benchmark::DoNotOptimize(poses.data());
    const double evaluations = static_cast<double>(state.iterations()) * sequences * (withRotation ? 2.0 : 1.0);
    // The inverted rate is elapsed time over evaluations / 1e9, hence nanoseconds: 1000
    // two-channel sequences at 100 us a tick give 2000 evaluations and 50 ns.
    state.counters["ns_per_channel"] =
        benchmark::Counter(evaluations / 1e9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    KfRelease();
    TimerSetCustom(nullptr);
}
void BM_KfUpdate(benchmark::State &state) { RunUpdate(state, KfInterpolateLinear); }
void BM_KfUpdateTcb(benchmark::State &state) { RunUpdate(state, KfInterpolateTcb); }
// Position channels alone: the linear vector blend without the rotations' spherical one.
void BM_KfUpdatePositions(benchmark::State &state) { RunUpdate(state, KfInterpolateLinear, false); }
BENCHMARK(BM_KfUpdate)->Arg(1)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KfUpdateTcb)->Arg(1)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KfUpdatePositions)->Arg(1)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_BuildTenThousandKeyChannel(benchmark::State &state) {
    KfInit();
    for (auto _ : state) {
        // Creating and freeing the sequence are timed too, spread over its 10000 keys.
        KfSequence *sequence = KfSequenceCreate();
        const int32_t k = KfCreateKey(sequence, 5, BindPosition);
        for (int i = 0; i < 10000; ++i) {
            // Times only rise, so each key comes after all those already in the channel.
            const float t = static_cast<float>(i) * (1.0f / 30.0f);
            const float p[3] = {t, t, t};
            KfAddKey(sequence, k, p, t, 0);
        }
        KfSequenceFree(sequence);
    }
    state.counters["ns_per_key"] = benchmark::Counter(static_cast<double>(state.iterations()) * 10000.0 / 1e9,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    KfRelease();
}
BENCHMARK(BM_BuildTenThousandKeyChannel)->Unit(benchmark::kMillisecond);

}  // namespace
