// TCB keys against a double-precision Kochanek-Bartels reference, the ease rule, and rotation keys.
#include "keyframer/kf_interpolator.h"
#include "kf_test_support.h"

namespace {

using namespace kftest;

// The tests fill this in by position: time, value, tension, continuity, bias, ease in, ease out.
struct RefKey {
    double time, value, tension, continuity, bias, easeIn, easeOut;
};

// Kochanek and Bartels' spline: Hermite segments whose tangents weigh the chords before and after a
// key by tension, continuity and bias, scaled for uneven key spacing; the open ends take the tangent
// that makes the curve's second derivative vanish there.
class ReferenceSpline {
public:
    // At least two keys are needed, in rising time order. The first incoming and the last outgoing
    // tangent stay zero, and At never reads them.
    explicit ReferenceSpline(std::vector<RefKey> keys) : keys_(std::move(keys)), in_(keys_.size()), out_(keys_.size()) {
        const size_t n = keys_.size();
        for (size_t i = 1; i + 1 < n; ++i) {
            const RefKey &k = keys_[i];
            const double before = k.value - keys_[i - 1].value;
            const double after = keys_[i + 1].value - k.value;
            const double dp = k.time - keys_[i - 1].time;
            const double dn = keys_[i + 1].time - k.time;
            const double t = 1.0 - k.tension, c = k.continuity, b = k.bias;
            // The last factor converts the tangent to the length of its own segment, and is 1 for
            // even spacing. With 0.5 before the key and 1.5 after it, the incoming tangent is
            // multiplied by 0.5 and the outgoing one by 1.5, so the speed in time stays the same
            // on both sides when continuity is zero.
            in_[i] = (t * (1 - c) * (1 + b) / 2 * before + t * (1 + c) * (1 - b) / 2 * after) * 2 * dp / (dp + dn);
            out_[i] = (t * (1 + c) * (1 + b) / 2 * before + t * (1 - c) * (1 - b) / 2 * after) * 2 * dn / (dp + dn);
        }
        // Two keys have no inner key to supply a tangent, so both ends take the chord. At zero
        // tension this gives a straight line.
        if (n == 2) {
            const double d = keys_[1].value - keys_[0].value;
            out_[0] = d * (1 - keys_[0].tension);
            in_[1] = d * (1 - keys_[1].tension);
            return;
        }
        // Zero second derivative at u = 0: 6 (p1 - p0) - 4 m0 - 2 m1 = 0; likewise at the far end.
        out_[0] = (3 * (keys_[1].value - keys_[0].value) - in_[1]) / 2 * (1 - keys_[0].tension);
        // The end tangents depend on their inner neighbours, so the loop has to run first. For the
        // values 0, 1, 0 at even times, the middle tangents are 0 and the first outgoing one is (3
        // * 1 - 0) / 2 = 1.5.
        in_[n - 1] = (3 * (keys_[n - 1].value - keys_[n - 2].value) - out_[n - 2]) / 2 * (1 - keys_[n - 1].tension);
    }

    double At(double time) const {
        // The search stops at the last segment, so the time of the last key gives u = 1 there
        // instead of reading past the end. At an inner key the later segment is used, with u = 0.
        size_t a = 0;
        while (a + 2 < keys_.size() && time >= keys_[a + 1].time) ++a;
        const RefKey &ka = keys_[a];
        const RefKey &kb = keys_[a + 1];
        double u = (time - ka.time) / (kb.time - ka.time);
        // A segment is eased by the outgoing ease of its left key and the incoming ease of its
        // right key.
        u = Ease(u, ka.easeOut, kb.easeIn);
        const double h1 = 2 * u * u * u - 3 * u * u + 1, h2 = -2 * u * u * u + 3 * u * u;
        const double h3 = u * u * u - 2 * u * u + u, h4 = u * u * u - u * u;
        return h1 * ka.value + h2 * kb.value + h3 * out_[a] + h4 * in_[a + 1];
    }

    // The ease rule: a start at constant acceleration, a middle at constant speed, a constant braking.
    static double Ease(double u, double e1, double e2) {
        const double s = e1 + e2;
        // The ends are returned untouched so that keys are hit exactly. The divisions below are
        // reached only with a non-zero ease: e1 = 0 fails the first comparison for any u above 0,
        // and e2 = 0 passes the second for any u below 1.
        if (u == 0 || u == 1 || s == 0) return u;
        // Eases that overlap are shrunk in proportion until they just fill the segment: 0.6 and
        // 0.9 become 0.4 and 0.6, with no constant-speed part between them.
        if (s > 1) {
            e1 /= s;
            e2 /= s;
        }
        // This k makes the three pieces join and end at 1. With both eases at 0.5 it is 1, so u =
        // 0.25 gives 1 / 0.5 * 0.0625 = 0.125.
        const double k = 1 / (2 - e1 - e2);
        if (u < e1) return k / e1 * u * u;
        if (u < 1 - e2) return k * (2 * u - e1);
        return 1 - k / e2 * (1 - u) * (1 - u);
    }

private:
    // Must stay declared before the tangents, whose sizes are taken from it during construction;
    // the constructor's argument has been moved from by then.
    std::vector<RefKey> keys_;
    std::vector<double> in_, out_;
};

class TcbTest : public KeyframerTest {
protected:
    // Handles integer and float channels only; rotation tests build their keys themselves. Key
    // information is found by time, so it is set after the key, with the same float conversion of
    // the time. All of it is in place before the sequence is played.
    KfSequence *PlayTcb(const std::vector<RefKey> &keys, int32_t format, void *target) {
        KfSequence *sequence = KfSequenceCreate();
        const int32_t k = KfCreateKey(sequence, format, BindToContext);
        EXPECT_EQ(KfSetInterpolationType(sequence, k, KfInterpolateTcb), 1);
        for (const RefKey &key : keys) {
            const float value = static_cast<float>(key.value);
            const int32_t integer = static_cast<int32_t>(key.value);
            // The cast to const void * gives both branches of the conditional a common type. An
            // integer channel receives the truncated value, so its keys should be whole numbers.
            KfAddKey(sequence, k, format == KfFormatInt ? static_cast<const void *>(&integer) : &value,
                     static_cast<float>(key.time), 0);
            KfKeyInfo info{static_cast<float>(key.tension), static_cast<float>(key.continuity),
                           static_cast<float>(key.bias), static_cast<float>(key.easeIn),
                           static_cast<float>(key.easeOut)};
            EXPECT_EQ(KfSetKeyInfo(sequence, k, &info, static_cast<float>(key.time)), 1);
        }
        return KfSequencePlay(sequence, target, 0x80);
    }

    void ExpectMatches(const std::vector<RefKey> &keys, double tolerance) {
        const ReferenceSpline reference(keys);
        float target = 0.0f;
        KfSequence *played = PlayTcb(keys, KfFormatFloat, &target);
        const double first = keys.front().time;
        const double last = keys.back().time;
        for (int i = 0; i <= 200; ++i) {
            const double time = first + (last - first) * i / 200.0;
            KfSequenceSeek(played, static_cast<float>(time), 0);
            // The reference gets the time after rounding to float, the same instant the seek uses,
            // so that rounding does not count as an error of the spline.
            EXPECT_NEAR(target, reference.At(static_cast<float>(time)), tolerance) << "at " << time;
        }
        // The even samples can miss inner keys, so each key is also sought directly, with its own
        // fixed tolerance.
        for (const RefKey &key : keys) {
            KfSequenceSeek(played, static_cast<float>(key.time), 0);
            EXPECT_NEAR(target, key.value, 1e-5) << "key at " << key.time;
        }
    }
};

TEST_F(TcbTest, ZeroParametersPassThroughEveryKeyWithFlatTangentsAtEqualNeighbours) {
    ExpectMatches({{0, 0, 0, 0, 0, 0, 0}, {1, 1, 0, 0, 0, 0, 0}, {2, 0, 0, 0, 0, 0, 0}}, 1e-5);
    float target = 0.0f;
    KfSequence *played =
        PlayTcb({{0, 0, 0, 0, 0, 0, 0}, {1, 1, 0, 0, 0, 0, 0}, {2, 0, 0, 0, 0, 0, 0}}, KfFormatFloat, &target);
    // The chords around the middle key are +1 and -1 with equal weights, so they cancel to exactly
    // zero and no tolerance is needed.
    EXPECT_EQ(played->channels[0].keys[1].work.value.inTangent[0], 0.0f);
    EXPECT_EQ(played->channels[0].keys[1].work.value.outTangent[0], 0.0f);
}

TEST_F(TcbTest, TensionAndBiasOnUnevenKeysMatchTheReference) {
    // The gaps of 0.5, 1.5, 1 and 1.5 exercise the spacing factors. At the second key the weighted
    // chords are 2.1 and -1.8; their sum of 0.3 becomes 0.15 incoming and 0.45 outgoing. Tension 1
    // on the fourth key makes both its tangents zero.
    ExpectMatches({{0, 1, 0.3, 0, -0.2, 0, 0},
                   {0.5, 3, -0.5, 0, 0.4, 0, 0},
                   {2, -1, 0.3, 0, -0.2, 0, 0},
                   {3, 2, 1, 0, 1, 0, 0},
                   {4.5, 0, 0, 0, 0, 0, 0}},
                  1e-4);
}

TEST_F(TcbTest, ContinuityStillPassesThroughTheKeys) {
    const std::vector<RefKey> keys{
        {0, 0, 0, 0.5, 0, 0, 0}, {1, 4, 0, -0.7, 0, 0, 0}, {3, 1, 0, 0.2, 0.5, 0, 0}, {4, 2, 0, 0, 0, 0, 0}};
    float target = 0.0f;
    KfSequence *played = PlayTcb(keys, KfFormatFloat, &target);
    // Only the key times are checked. The tangent weights of a Hermite segment vanish at its ends,
    // so continuity may bend the curve between keys but cannot move it off them.
    for (const RefKey &key : keys) {
        KfSequenceSeek(played, static_cast<float>(key.time), 0);
        EXPECT_NEAR(target, key.value, 1e-5) << key.time;
    }
}

TEST_F(TcbTest, EaseFollowsTheReferenceRule) {
    // Full ease on both ends: scaled to 0.5 each, and halfway stays halfway.
    EXPECT_EQ(ReferenceSpline::Ease(0.5, 1, 1), 0.5);
    ExpectMatches({{0, 0, 0, 0, 0, 0, 1}, {1, 10, 0, 0, 0, 1, 0}}, 1e-4);
    // The first segment has eases 0.3 and 0.2, which leave a constant-speed middle; the second has
    // 0.6 and 0.9, which must be scaled down.
    ExpectMatches({{0, 0, 0, 0, 0, 0, 0.3}, {1, 10, 0, 0, 0, 0.2, 0.6}, {3, -4, 0, 0, 0, 0.9, 0}}, 1e-4);
    float target = 0.0f;
    KfSequence *played = PlayTcb({{0, 0, 0, 0, 0, 0, 1}, {1, 10, 0, 0, 0, 1, 0}}, KfFormatFloat, &target);
    KfSequenceSeek(played, 0.5f, 0);
    EXPECT_NEAR(target, 5.0f, 1e-5f);
    // With two keys and no tension the curve is 10 * u, so the eased 0.125 must give 1.25.
    KfSequenceSeek(played, 0.25f, 0);  // eased to u = 0.125 on a straight segment
    EXPECT_NEAR(target, 1.25f, 1e-5f);
}

TEST_F(TcbTest, KeyInformationIsClampedInTheCallersBlock) {
    KfSequence *sequence = KfSequenceCreate();
    const int32_t k = KfCreateKey(sequence, KfFormatFloat, nullptr);
    KfSetInterpolationType(sequence, k, KfInterpolateTcb);
    KfKeyInfo info{2.0f, -3.0f, 0.5f, -1.0f, 4.0f};
    // No key is added beforehand, yet keys[0] holds the information afterwards. Tension and
    // continuity are limited to -1 and 1 and the eases to 0 and 1; the value 0.5 for bias passes
    // unchanged.
    EXPECT_EQ(KfSetKeyInfo(sequence, k, &info, 1.0f), 1);
    EXPECT_EQ(info.tension, 1.0f);
    EXPECT_EQ(info.continuity, -1.0f);
    EXPECT_EQ(info.bias, 0.5f);
    EXPECT_EQ(info.easeIn, 0.0f);
    EXPECT_EQ(info.easeOut, 1.0f);
    EXPECT_EQ(sequence->channels[0].keys[0].work.value.info.easeOut, 1.0f);
}

TEST_F(TcbTest, IntegerTargetsAreRoundedAndTheSecondEvaluatorIsNot) {
    const std::vector<RefKey> keys{{0, 0, 0, 0, 0, 0, 0}, {1, 7, 0, 0, 0, 0, 0}, {2, 3, 0, 0, 0, 0, 0}};
    const ReferenceSpline reference(keys);
    int32_t target = 0;
    KfSequence *played = PlayTcb(keys, KfFormatInt, &target);
    KfKeyChannel &channel = played->channels[0];
    for (float time : {0.3f, 0.8f, 1.4f, 1.9f}) {
        KfSequenceSeek(played, time, 0);
        float exact = 0.0f;
        // Calls the channel's other evaluator directly for the same time; it writes the unrounded
        // float. At 0.3 the curve is about 2.85, so the integer target must be 3, where truncation
        // would give 2.
        ASSERT_EQ(channel.interpolator->evaluateInto(&channel, &exact, time), 1);
        EXPECT_NEAR(exact, reference.At(time), 1e-4) << time;
        EXPECT_EQ(target, static_cast<int32_t>(std::nearbyint(exact))) << time;
    }
}

TEST_F(TcbTest, CyclicRingMakesTheEndsMeetSmoothly) {
    float target = 0.0f;
    // The first and last values are equal, so the closed ring has no jump where it meets.
    std::vector<RefKey> keys{
        {0, 0, 0, 0, 0, 0, 0}, {1, 5, 0, 0, 0, 0, 0}, {2, 1, 0, 0, 0, 0, 0}, {3, 0, 0, 0, 0, 0, 0}};
    KfSequence *sequence = KfSequenceCreate();
    const int32_t k = KfCreateKey(sequence, KfFormatFloat, BindToContext);
    KfSetInterpolationType(sequence, k, KfInterpolateTcb);
    for (const RefKey &key : keys) {
        const float value = static_cast<float>(key.value);
        KfAddKey(sequence, k, &value, static_cast<float>(key.time), 0);
    }
    // The extrapolator has to be set before the play call for the tangents to be built around the
    // ring, which is why PlayTcb is not used here.
    KfSetKeyExtrapolator(sequence, k, 0x40004);
    KfSequence *played = KfSequencePlay(sequence, &target, 0x80);
    const KfKeyChannel &channel = played->channels[0];
    // The last key's neighbour after it is key 0, so its outgoing tangent points towards key 0's value.
    EXPECT_LT(channel.keys[3].work.value.outTangent[0], 0.0f + 1e-6f);
    // The small margins accept a tangent of zero and reject one that clearly points the wrong way.
    EXPECT_GT(channel.keys[0].work.value.inTangent[0], -1e-6f);
    for (const RefKey &key : keys) {
        KfSequenceSeek(played, static_cast<float>(key.time), 0);
        EXPECT_NEAR(target, key.value, 1e-5) << key.time;
    }
}

// Rotation keys are rotations from the previous key; the channel turns them into a chain.
Quaternion AboutAxis(float angle, float x, float y, float z) {
    // A quaternion holds half the angle. The axis must have unit length for the result to have it
    // too, as with (0, 0.6, 0.8), where 0.36 + 0.64 = 1.
    const float s = std::sin(angle / 2.0f);
    return Quaternion{x * s, y * s, z * s, std::cos(angle / 2.0f)};
}

TEST_F(TcbTest, RotationsStayUnitLengthAndReachEveryKey) {
    const Quaternion steps[] = {AboutAxis(0.3f, 0, 0, 1), AboutAxis(0.5f, 0, 0, 1), AboutAxis(0.4f, 0, 0, 1),
                                AboutAxis(0.9f, 0, 0, 1)};
    KfSequence *sequence = KfSequenceCreate();
    const int32_t k = KfCreateKey(sequence, KfFormatQuaternion, BindToContext);
    KfSetInterpolationType(sequence, k, KfInterpolateTcb);
    for (int i = 0; i < 4; ++i) KfAddKey(sequence, k, &steps[i], static_cast<float>(i), 0);
    Quaternion q{};
    KfSequence *played = KfSequencePlay(sequence, &q, 0x80);
    // Running sums of the steps: 0.3, then 0.3 + 0.5 = 0.8, then 1.2 and 2.1. The first step
    // counts from no rotation.
    const float absolute[] = {0.3f, 0.8f, 1.2f, 2.1f};
    for (int i = 0; i < 4; ++i) {
        KfSequenceSeek(played, static_cast<float>(i), 0);
        EXPECT_NEAR(q.z, std::sin(absolute[i] / 2), 1e-5f) << i;
        EXPECT_NEAR(q.w, std::cos(absolute[i] / 2), 1e-5f) << i;
    }
    // Between keys: unit length, still about z, the angle moving forward.
    float previous = -1.0f;
    for (int i = 0; i <= 60; ++i) {
        KfSequenceSeek(played, 3.0f * static_cast<float>(i) / 60.0f, 0);
        EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0f, 1e-5f);
        EXPECT_NEAR(q.x, 0.0f, 1e-6f);
        EXPECT_NEAR(q.y, 0.0f, 1e-6f);
        // Angles up to 2.1 keep z and w positive, so atan2 does not wrap. A quaternion that
        // flipped sign between keys would be the same rotation, but would show here as a jump
        // backwards.
        const float angle = 2.0f * std::atan2(q.z, q.w);
        EXPECT_GE(angle, previous - 1e-5f);
        previous = angle;
    }
    EXPECT_NEAR(previous, 2.1f, 1e-5f);
}

TEST_F(TcbTest, MixedAxisRotationsStayUnitLength) {
    const Quaternion steps[] = {AboutAxis(0.2f, 1, 0, 0), AboutAxis(0.7f, 0, 1, 0), AboutAxis(1.1f, 0, 0.6f, 0.8f)};
    KfSequence *sequence = KfSequenceCreate();
    const int32_t k = KfCreateKey(sequence, KfFormatQuaternion, BindToContext);
    KfSetInterpolationType(sequence, k, KfInterpolateTcb);
    for (int i = 0; i < 3; ++i) KfAddKey(sequence, k, &steps[i], 0.5f * static_cast<float>(i), 0);
    // Only the middle key, at 0.5, gets its own parameters; the outer keys keep what they were
    // created with.
    KfKeyInfo info{0.4f, 0.2f, -0.3f, 0.0f, 0.0f};
    KfSetKeyInfo(sequence, k, &info, 0.5f);
    Quaternion q{};
    KfSequence *played = KfSequencePlay(sequence, &q, 0x80);
    for (int i = 0; i <= 40; ++i) {
        KfSequenceSeek(played, static_cast<float>(i) / 40.0f, 0);
        EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0f, 1e-4f) << i;
    }
    KfSequenceSeek(played, 1.0f, 0);
    // The played channel already holds the chained rotation, not the step that was added: the last
    // step has x = 0, while the chain of all three axes is what the seek must reach.
    const KfKeyFrame &last = played->channels[0].keys[2];
    EXPECT_NEAR(q.x, last.values.f[0], 1e-5f);
    EXPECT_NEAR(q.w, last.values.f[3], 1e-5f);
}

}  // namespace
