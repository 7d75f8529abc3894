// The interpolator registry and the linear and step interpolators.
#include "keyframer/kf_interpolator.h"
#include "kf_test_support.h"

namespace {

using namespace kftest;

// PlayTwoKeys serves the tests that need just one segment from 0 to 2 s, where the blend factor is
// half the time in seconds; the others build their own channels.
class InterpolatorTest : public KeyframerTest {
protected:
    // A channel of the given format with keys at 0 and 2 s, played in place on target.
    KfSequence *PlayTwoKeys(int32_t format, const float *first, const float *second, void *target) {
        // The sequence is played in place (flag 1), so the pointer returned is the one built here,
        // and the channel index k stays valid on it.
        KfSequence *sequence = KfSequenceCreate();
        const int32_t k = KfCreateKey(sequence, format, BindToContext);
        KfAddKey(sequence, k, first, 0.0f, 0);
        KfAddKey(sequence, k, second, 2.0f, 0);
        return KfSequencePlay(sequence, target, 0x81);
    }
};

TEST_F(InterpolatorTest, LinearBlendsFloatsAndRoundsIntegersToEven) {
    // All blends here are exact in binary, so the float results can be compared with EXPECT_EQ.
    const float zero[3] = {0.0f, 0.0f, 0.0f};
    const float ten[3] = {10.0f, -10.0f, 1.0f};
    float floats[3];
    KfSequence *linear = PlayTwoKeys(KfFormatVector3, zero, ten, floats);
    KfSequenceSeek(linear, 1.0f, 0);
    EXPECT_EQ(floats[0], 5.0f);
    EXPECT_EQ(floats[1], -5.0f);
    EXPECT_EQ(floats[2], 0.5f);

    int32_t integers[3];
    KfSequence *rounded = PlayTwoKeys(KfFormatIntVector3, zero, ten, integers);
    // The rows sit on ties to tell rounding to even from rounding away from zero: at 0.5 s the
    // blend is 0.25, so 2.5 gives 2 and -2.5 gives -2; at 1.5 s, 7.5 gives 8; at 1 s the third
    // component is 0.5 and gives 0.
    const struct {
        float time;
        int32_t x, y, z;
    } cases[] = {{1.0f, 5, -5, 0}, {0.5f, 2, -2, 0}, {1.5f, 8, -8, 1}, {2.0f, 10, -10, 1}, {0.0f, 0, 0, 0}};
    for (const auto &c : cases) {
        // No row expects -99, so a seek that writes nothing cannot pass on the values of the row
        // before.
        integers[0] = integers[1] = integers[2] = -99;
        KfSequenceSeek(rounded, c.time, 0);
        EXPECT_EQ(integers[0], c.x) << c.time;
        EXPECT_EQ(integers[1], c.y) << c.time;
        EXPECT_EQ(integers[2], c.z) << c.time;
    }
}

TEST_F(InterpolatorTest, LinearQuaternionsFollowTheGreatCircle) {
    const float identity[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    // A quaternion holds half the angle, so sin(0.5) and cos(0.5) make a turn of 1 radian.
    const float turned[4] = {0.0f, 0.0f, std::sin(0.5f), std::cos(0.5f)};
    Quaternion q{};
    KfSequence *sequence = PlayTwoKeys(KfFormatQuaternion, identity, turned, &q);
    KfSequenceSeek(sequence, 1.0f, 0);  // u = 0.5: half of the 1-radian turn about z
    EXPECT_NEAR(q.x, 0.0f, 1e-6f);
    // Averaging the components without normalising would give z = 0.240 instead of sin(0.25) =
    // 0.247.
    EXPECT_NEAR(q.z, std::sin(0.25f), 1e-6f);
    EXPECT_NEAR(q.w, std::cos(0.25f), 1e-6f);
    Quaternion into{};
    // evaluateInto writes to the buffer it is handed, not to the channel's target; at 2 s, exactly
    // the last key's time, it must give that key.
    EXPECT_EQ(sequence->channels[0].interpolator->evaluateInto(&sequence->channels[0], &into, 2.0f), 1);
    EXPECT_NEAR(into.z, std::sin(0.5f), 1e-6f);
}

TEST_F(InterpolatorTest, SegmentSearchWalksBothWaysFromTheCache) {
    KfSequence *sequence = KfSequenceCreate();
    const int32_t k = KfCreateKey(sequence, KfFormatFloat, BindToContext);
    for (int i = 0; i <= 10; ++i) {
        // Squares give every segment its own slope (1, 3, 5 and so on), so a search that stops in
        // a neighbouring segment gives a wrong value inside it.
        const float value = static_cast<float>(i * i);
        KfAddKey(sequence, k, &value, static_cast<float>(i), 0);
    }
    float target = 0.0f;
    KfSequence *played = KfSequencePlay(sequence, &target, 0x81);
    // Forward, far back, and forward again: the reference is the straight line between squares.
    for (float time : {0.5f, 1.5f, 7.25f, 9.999f, 0.25f, 3.0f, 2.999f, 10.0f, 5.5f}) {
        KfSequenceSeek(played, time, 0);
        const float lo = std::floor(time);
        const float hi = lo + 1.0f;
        // At 7.25 s this is 49 + 0.25 * (64 - 49) = 52.75. At 10 s hi names a key that does not
        // exist, but time - lo is 0 and the result is 100.
        const double expected = lo * lo + (time - lo) * (hi * hi - lo * lo);
        EXPECT_NEAR(target, expected, 1e-3) << time;
    }
}

// Step does not move on to the second key: the value stays 1 at that key's own time, 1 s, and
// beyond it at 3 s.
TEST_F(InterpolatorTest, StepWritesTheFirstKeyAtEveryTime) {
    const float one = 1.0f;
    const float two = 2.0f;
    float target = 0.0f;
    KfSequence *sequence = KfSequenceCreate();
    const int32_t k = KfCreateKey(sequence, KfFormatFloat, BindToContext);
    KfAddKey(sequence, k, &one, 0.0f, 0);
    KfAddKey(sequence, k, &two, 1.0f, 0);
    EXPECT_EQ(KfSetInterpolationType(sequence, k, KfInterpolateStep), 1);
    KfSequence *played = KfSequencePlay(sequence, &target, 0x81);
    for (float time : {0.0f, 0.5f, 1.0f, 3.0f}) {
        // The poison makes a seek that writes nothing fail, since the target would otherwise still
        // hold 1 from the seek before.
        target = kPoison;
        KfSequenceSeek(played, time, 0);
        EXPECT_EQ(target, 1.0f) << time;
    }
}

TEST_F(InterpolatorTest, OneKeyChannelNeverReadsPastItsKey) {
    // Linear set again after the play's fallback to step: the search must stay inside the one key.
    for (int32_t format : {KfFormatFloat, KfFormatQuaternion}) {
        // Both formats share these numbers: the float channel uses only the leading 0, and 0.6 and
        // 0.8 make the quaternion unit length. The first component is 0 either way, which lets one
        // check serve both.
        const float value[4] = {0.0f, 0.0f, 0.6f, 0.8f};
        float target[4];
        KfSequence *sequence = KfSequenceCreate();
        const int32_t k = KfCreateKey(sequence, format, BindToContext);
        KfAddKey(sequence, k, value, 1.0f, 0);
        KfSequence *played = KfSequencePlay(sequence, target, 0x81);
        ASSERT_EQ(KfSetInterpolationType(played, k, KfInterpolateLinear), 1);
        // The low half of the mode word governs times before the first key and the high half times
        // after the last. With one key the span to fold into has no length, the hardest case for
        // the repeat and ping-pong modes.
        for (uint32_t modes : {0x20002u, 0x30003u, 0x40004u, 0x50005u, 0x80008u}) {
            KfSetKeyExtrapolator(played, k, modes);
            // Before, on and after the only key, which lies at 1 s.
            for (float time : {0.0f, 1.0f, 2.0f}) {
                target[0] = kPoison;
                KfSequenceSeek(played, time, 0);
                EXPECT_EQ(target[0], 0.0f) << "format " << format << " at " << time;
            }
        }
    }
}

// Registry rules, on a registry of the test's own (the built-ins are registered again afterwards).
int32_t AcceptNothing(int32_t) { return 0; }

// The registry keeps the address it is given, as the lookup of the replacement shows. The
// descriptors are locals of this test, so they must be cleared out before it returns, and the
// built-ins put back for other tests.
TEST(InterpolatorRegistry, ReplacesTheSameIdAndHoldsSixteen) {
    ClearKfInterpolatorsForTesting();
    EXPECT_EQ(RegisterKfInterpolator(nullptr), 0);
    KfInterpolator descriptors[17] = {};
    for (int i = 0; i < 17; ++i) descriptors[i].id = 100 + i;
    // Ids 100 to 115 fill all sixteen places, so id 116 is refused below and its lookup finds
    // nothing.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(RegisterKfInterpolator(&descriptors[i]), 1);
    EXPECT_EQ(RegisterKfInterpolator(&descriptors[16]), 0);
    KfInterpolator replacement{};
    replacement.id = 105;
    replacement.acceptsFormat = AcceptNothing;
    // The table is full here, yet this succeeds: an id that is already registered takes over its
    // old place and needs no new one.
    EXPECT_EQ(RegisterKfInterpolator(&replacement), 1);
    EXPECT_EQ(FindKfInterpolator(105), &replacement);
    EXPECT_EQ(FindKfInterpolator(116), nullptr);
    ClearKfInterpolatorsForTesting();
    RegisterBuiltInKfInterpolators();
    EXPECT_EQ(FindKfInterpolator(KfInterpolateLinear), &kKfLinearInterpolator);
    EXPECT_EQ(FindKfInterpolator(KfInterpolateStep), &kKfStepInterpolator);
}

}  // namespace
