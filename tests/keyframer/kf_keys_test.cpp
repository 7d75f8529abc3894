// Evaluating channels around and beyond their keys (every extrapolation mode), and preparing keys
// given as offsets, increments and rates when a sequence is played.
#include "kf_test_support.h"

namespace {

using namespace kftest;

constexpr float kTick = 0.00020833334f;

// A float channel with keys (1 s, 10), (2 s, 20), (3 s, 0), played in place on a target; each seek
// evaluates it at exactly the requested time.
class ExtrapolationTest : public KeyframerTest {
protected:
    float Evaluate(uint32_t modes, float time) {
        KfSequence *sequence = KfSequenceCreate();
        const int32_t k = KfCreateKey(sequence, KfFormatFloat, BindToContext);
        const float values[] = {10.0f, 20.0f, 0.0f};
        for (int i = 0; i < 3; ++i) KfAddKey(sequence, k, &values[i], static_cast<float>(i + 1), 0);
        KfSetKeyExtrapolator(sequence, k, modes);
        target_ = 7.0f;  // the initial value that restore brings back
        KfSequence *played = KfSequencePlay(sequence, &target_, 0x80);
        target_ = kPoison;
        KfSequenceSeek(played, time, 0);
        KfSequenceFree(played);
        KfSequenceFree(sequence);
        return target_;
    }

    float target_ = 0.0f;
};

struct ExtrapolationCase {
    uint32_t modes;
    float time;
    float expected;
};

TEST_F(ExtrapolationTest, EveryModeAroundEveryKeyAndBeyondBothEnds) {
    // In the span of 2 s there are round(2 x 4800 - 1) = 9599 ticks: a fold lands 1/4800 s off.
    const ExtrapolationCase cases[] = {
        // inside the keys, whatever the modes
        {0x00000, 1.0f, 10.0f},
        {0x00000, 1.5f, 15.0f},
        {0x00000, 2.0f, 20.0f},
        {0x00000, 2.5f, 10.0f},
        {0x00000, 3.0f, 0.0f},
        {0x50005, 2.75f, 5.0f},
        // none: the target keeps its value
        {0x00000, 0.5f, kPoison},
        {0x00000, 3.5f, kPoison},
        // restore: the value the target had when the channel was prepared
        {0x10001, 0.5f, 7.0f},
        {0x10001, 3.5f, 7.0f},
        // hold
        {0x20002, 0.5f, 10.0f},
        {0x20002, 3.5f, 0.0f},
        {0x20002, -100.0f, 10.0f},
        {0x20002, 1e6f, 0.0f},
        // repeat: 3.5 s is tick 12000 from the first key, 2401 ticks into the span
        {0x30003, 3.5f, 10.0f + 10.0f * (2401 * kTick)},
        {0x30003, 0.5f, 10.0f},
        {0x40004, 3.5f, 10.0f + 10.0f * (2401 * kTick)},
        {0x80008, 0.5f, 10.0f},
        // ping-pong: the first repetition after the last key runs backwards from it
        {0x50005, 3.5f, 20.0f * (1.0f - (1.0f - 2401 * kTick))},
        {0x50005, 0.5f, 15.0f},
        {0x50005, 6.0f, 20.0f - 20.0f * (4802 * kTick - 1.0f)},
        // modes without a meaning write nothing
        {0x60006, 0.5f, kPoison},
        {0x70007, 3.5f, kPoison},
        {0xF000F, 3.5f, kPoison},
        // before and after modes are independent
        {0x00002, 0.5f, 10.0f},
        {0x00002, 3.5f, kPoison},
        {0x20000, 3.5f, 0.0f},
        {0x20000, 0.5f, kPoison},
    };
    for (const ExtrapolationCase &c : cases) {
        EXPECT_NEAR(Evaluate(c.modes, c.time), c.expected, 2e-3f)
            << "modes 0x" << std::hex << c.modes << " at " << c.time;
    }
}

TEST_F(ExtrapolationTest, RepeatLandsOneTickPastTheFoldedTime) {
    // Keys at 0 and 1 s: 1.5 s is evaluated at 0.5 + 1/4800 s (span 4799 ticks, tick 7200, remainder 2401).
    KfSequence *sequence = KfSequenceCreate();
    const int32_t k = KfCreateKey(sequence, KfFormatFloat, BindToContext);
    const float zero = 0.0f;
    const float one = 4800.0f;
    KfAddKey(sequence, k, &zero, 0.0f, 0);
    KfAddKey(sequence, k, &one, 1.0f, 0);
    KfSetKeyExtrapolator(sequence, k, 0x30003);
    KfSequence *played = KfSequencePlay(sequence, &target_, 0x80);
    KfSequenceSeek(played, 1.5f, 0);
    EXPECT_NEAR(target_, 2401.0f, 0.05f);
}

// Preparation, seen through the keys of the played copy.
class PreparationTest : public KeyframerTest {
protected:
    std::vector<float> PlayedKeys(uint32_t flags, float initial) {
        KfSequence *sequence = KfSequenceCreate();
        const int32_t k = KfCreateKey(sequence, KfFormatFloat, BindToContext);
        const float two = 2.0f;
        const float three = 3.0f;
        KfAddKey(sequence, k, &two, 0.0f, flags);
        KfAddKey(sequence, k, &three, 1.0f, flags);
        KfSequenceSetRange(sequence, 0.0f, 3.0f);
        target_ = initial;
        KfSequence *played = KfSequencePlay(sequence, &target_, 0x80);
        std::vector<float> values;
        const KfKeyChannel &channel = played->channels[0];
        for (int32_t i = 0; i < channel.keyCount; ++i) values.push_back(channel.keys[i].values.f[0]);
        return values;
    }

    float target_ = 0.0f;
};

TEST_F(PreparationTest, RatesBecomeChangesOverEachInterval) {
    EXPECT_EQ(PlayedKeys(KfKeyRates, 100.0f), (std::vector<float>{100.0f, 102.0f, 106.0f}));
    EXPECT_EQ(PlayedKeys(KfKeyRates | KfKeyIncrements, 100.0f), (std::vector<float>{100.0f, 102.0f, 108.0f}));
}

TEST_F(PreparationTest, IncrementsAndOffsets) {
    EXPECT_EQ(PlayedKeys(KfKeyIncrements, 100.0f), (std::vector<float>{2.0f, 5.0f}));
    EXPECT_EQ(PlayedKeys(KfKeyOffsets, 100.0f), (std::vector<float>{102.0f, 103.0f}));
    EXPECT_EQ(PlayedKeys(KfKeyOffsets | KfKeyIncrements, 1.0f), (std::vector<float>{3.0f, 6.0f}));
    EXPECT_EQ(PlayedKeys(0, 100.0f), (std::vector<float>{2.0f, 3.0f}));
}

TEST_F(PreparationTest, IntegerOffsetsReadTheTargetAsAnInteger) {
    KfSequence *sequence = KfSequenceCreate();
    const int32_t k = KfCreateKey(sequence, KfFormatInt, BindToContext);
    const int32_t values[] = {1, 3};
    KfAddKey(sequence, k, &values[0], 0.0f, KfKeyOffsets);
    KfAddKey(sequence, k, &values[1], 1.0f, KfKeyOffsets);
    int32_t counter = 40;
    KfSequence *played = KfSequencePlay(sequence, &counter, 0x80);
    EXPECT_EQ(played->channels[0].keys[1].values.f[0], 43.0f);
    KfSequenceSeek(played, 0.5f, 0);
    EXPECT_EQ(counter, 42);
}

TEST_F(PreparationTest, PlayingInPlaceTwiceTransformsTwice) {
    KfSequence *sequence = KfSequenceCreate();
    const int32_t k = KfCreateKey(sequence, KfFormatFloat, BindToContext);
    const float one = 1.0f;
    KfAddKey(sequence, k, &one, 0.0f, KfKeyOffsets);
    KfAddKey(sequence, k, &one, 1.0f, KfKeyOffsets);
    target_ = 10.0f;
    KfSequencePlay(sequence, &target_, 0x81);
    KfSequencePlay(sequence, &target_, 0x81);
    EXPECT_EQ(sequence->channels[0].keys[0].values.f[0], 21.0f);
}

TEST_F(PreparationTest, QuaternionRatesHoldThePreviousKeyAndStartAtIdentity) {
    KfSequence *sequence = KfSequenceCreate();
    const int32_t k = KfCreateKey(sequence, KfFormatQuaternion, BindToContext);
    const float q0[4] = {0.0f, 0.6f, 0.0f, 0.8f};
    const float q1[4] = {0.8f, 0.0f, 0.0f, 0.6f};
    KfAddKey(sequence, k, q0, 0.0f, KfKeyRates);
    KfAddKey(sequence, k, q1, 1.0f, KfKeyRates);
    KfSequenceSetRange(sequence, 0.0f, 2.0f);
    Quaternion q{0.0f, 0.0f, 0.0f, 1.0f};
    KfSequence *played = KfSequencePlay(sequence, &q, 0x80);
    const KfKeyChannel &channel = played->channels[0];
    ASSERT_EQ(channel.keyCount, 3);
    EXPECT_EQ(channel.keys[0].values.f[3], 1.0f);
    EXPECT_EQ(channel.keys[1].values.f[1], 0.6f);
    EXPECT_EQ(channel.keys[2].values.f[0], 0.8f);
}

TEST_F(PreparationTest, SingleKeyChannelsFallBackToStep) {
    KfSequence *sequence = KfSequenceCreate();
    const int32_t k = KfCreateKey(sequence, KfFormatVector3, BindToContext);
    const float value[3] = {1.0f, 2.0f, 3.0f};
    KfAddKey(sequence, k, value, 5.0f, 0);
    KfSetKeyExtrapolator(sequence, k, 0x30003);
    float target[3] = {0.0f, 0.0f, 0.0f};
    KfSequence *played = KfSequencePlay(sequence, target, 0x80);
    EXPECT_EQ(KfGetInterpolationType(played, 1), KfInterpolateStep);
    for (float time : {0.0f, 5.0f, 7.0f, -3.0f}) {
        target[0] = target[1] = target[2] = kPoison;
        KfSequenceSeek(played, time, 0);
        EXPECT_EQ(target[0], 1.0f);
        EXPECT_EQ(target[2], 3.0f);
    }
}

}  // namespace
