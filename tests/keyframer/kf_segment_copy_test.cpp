// A playing channel keeps a copy of its current segment's keys; every way a client can change those
// keys while the sequence plays shows on the next tick exactly as if the keys were read afresh.
#include "kf_test_support.h"

namespace {

using namespace kftest;

class SegmentCopyTest : public KeyframerTest {
protected:
    // A played float ramp (0 s, 0) to (2 s, 10), advanced to 0.5 s so that its segment is copied.
    KfSequence *PlayRamp(float *value, int32_t type = KfInterpolateLinear) {
        KfSequence *clip = KfSequenceCreate();
        const int32_t k = KfCreateKey(clip, KfFormatFloat, BindToContext);
        const float zero = 0.0f;
        const float ten = 10.0f;
        KfAddKey(clip, k, &zero, 0.0f, 0);
        KfAddKey(clip, k, &ten, 2.0f, 0);
        KfSetInterpolationType(clip, k, static_cast<uint32_t>(type));
        KfSequence *played = KfSequencePlay(clip, value, 0x82);
        Tick(0.5f);
        Tick(0.25f);  // stays in the copied segment
        return played;
    }
};

TEST_F(SegmentCopyTest, KeyValuesChangedThroughKfGetKeyShowOnTheNextTick) {
    float value = kPoison;
    KfSequence *played = PlayRamp(&value);
    EXPECT_EQ(value, 3.75f);
    KfGetKey(played, 1, 2.0f)->f[0] = 20.0f;
    Tick(0.25f);
    EXPECT_EQ(value, 10.0f);                 // half way to the changed key
    KfGetKey(played, 1, 0.0f)->f[0] = 4.0f;  // the values stay live from now on
    Tick(0.5f);
    EXPECT_EQ(value, 0.25f * 4.0f + 0.75f * 20.0f);
}

TEST_F(SegmentCopyTest, AKeyAddedInsideTheCurrentSegmentShowsOnTheNextTick) {
    float value = kPoison;
    KfSequence *played = PlayRamp(&value);
    const float forty = 40.0f;
    ASSERT_EQ(KfAddKey(played, 1, &forty, 1.5f, 0), 1);
    Tick(0.25f);  // 1 s, now between the keys at 0 s and 1.5 s
    const float u = 1.0f / 1.5f;
    EXPECT_EQ(value, (1.0f - u) * 0.0f + u * 40.0f);
    const float eight = 8.0f;
    KfAddKey(played, 1, &eight, 1.5f, 0);  // new values for an existing key
    Tick(0.25f);
    const float w = 1.25f / 1.5f;
    EXPECT_EQ(value, (1.0f - w) * 0.0f + w * 8.0f);
}

TEST_F(SegmentCopyTest, EaseSetOnAPlayingTcbKeyShowsOnTheNextTick) {
    // Ease changes no tangent: the ramp whose ease is set while it plays and one played with the ease
    // already set agree from the next tick on.
    float live = kPoison;
    float preset = kPoison;
    KfSequence *changed = PlayRamp(&live, KfInterpolateTcb);
    KfSequence *clip = KfSequenceCreate();
    const int32_t k = KfCreateKey(clip, KfFormatFloat, BindToContext);
    const float zero = 0.0f;
    const float ten = 10.0f;
    KfAddKey(clip, k, &zero, 0.0f, 0);
    KfAddKey(clip, k, &ten, 2.0f, 0);
    KfSetInterpolationType(clip, k, KfInterpolateTcb);
    KfKeyInfo easeOut{0.0f, 0.0f, 0.0f, 0.0f, 0.7f};
    KfSetKeyInfo(clip, k, &easeOut, 0.0f);
    KfSequence *reference = KfSequencePlay(clip, &preset, 0x82);
    ASSERT_NE(reference, nullptr);
    KfSequenceSeek(reference, 0.75f, 0);
    EXPECT_NE(live, preset);
    KfKeyInfo same = easeOut;
    KfSetKeyInfo(changed, 1, &same, 0.0f);
    Tick(0.25f);
    EXPECT_EQ(live, preset);
    Tick(0.25f);
    EXPECT_EQ(live, preset);
}

TEST_F(SegmentCopyTest, AChangedInterpolatorOrFormatTakesOverOnTheNextTick) {
    float value = kPoison;
    KfSequence *played = PlayRamp(&value);
    ASSERT_EQ(KfSetInterpolationType(played, 1, KfInterpolateEvent), 1);  // holds key a's value
    Tick(0.25f);
    EXPECT_EQ(value, 0.0f);
    ASSERT_EQ(KfSetInterpolationType(played, 1, KfInterpolateLinear), 1);
    Tick(0.25f);
    EXPECT_EQ(value, 6.25f);
    int32_t rounded = 0;
    std::memcpy(&rounded, &value, sizeof rounded);
    ASSERT_EQ(KfChangeKeyFormat(played, 1, KfFormatInt), 1);
    Tick(0.25f);  // 1.5 s: 7.5 rounds to 8 as an integer target
    std::memcpy(&rounded, &value, sizeof rounded);
    EXPECT_EQ(rounded, 8);
}

// A channel whose key values were handed out never copies its segment and evaluates from the keys
// themselves: the same clip played twice, once so, must give the same bits on every tick, for every
// kind of channel (linear and TCB values and rotations, ease, rotations of almost a full turn).
struct CopyCase {
    const char *name;
    int32_t format;
    int32_t type;
};

class CopiedAgainstUncopiedTest : public SegmentCopyTest, public ::testing::WithParamInterface<CopyCase> {};

void AddRotation(KfSequence *clip, int32_t k, float time, float angle, float ax, float ay, float az) {
    const float length = std::sqrt(ax * ax + ay * ay + az * az);
    const float s = std::sin(0.5f * angle) / length;
    const float q[4] = {ax * s, ay * s, az * s, std::cos(0.5f * angle)};
    KfAddKey(clip, k, q, time, 0);
}

TEST_P(CopiedAgainstUncopiedTest, GivesTheSameBitsOnEveryTick) {
    const CopyCase &c = GetParam();
    KfSequence *clip = KfSequenceCreate();
    const int32_t k = KfCreateKey(clip, c.format, BindToContext);
    ASSERT_EQ(KfSetInterpolationType(clip, k, static_cast<uint32_t>(c.type)), 1);
    const float times[5] = {0.0f, 0.4f, 1.1f, 1.3f, 2.0f};
    for (int i = 0; i < 5; ++i) {
        if (c.format == KfFormatQuaternion) {
            const float angles[5] = {0.2f, 6.2830f, 1.0f, -2.5f, 6.2831f};  // near-full turns take squad's other paths
            AddRotation(clip, k, times[i], angles[i], 0.3f * static_cast<float>(i) - 0.5f, 1.0f, 0.2f);
        } else {
            const float values[4] = {static_cast<float>(i * i) - 3.0f, 2.5f * static_cast<float>(i), -1.0f,
                                     0.75f * static_cast<float>(5 - i)};
            KfAddKey(clip, k, values, times[i], 0);
        }
    }
    KfKeyInfo info{0.3f, -0.4f, 0.2f, 0.6f, 0.8f};
    KfSetKeyInfo(clip, k, &info, 0.4f);
    KfKeyInfo other{-0.2f, 0.5f, -0.6f, 0.3f, 0.4f};
    KfSetKeyInfo(clip, k, &other, 1.3f);
    KfSetKeyExtrapolator(clip, k, 0x30003);
    KfSequenceSetLoop(clip, 1);
    float copied[4] = {kPoison, kPoison, kPoison, kPoison};
    float uncopied[4] = {kPoison, kPoison, kPoison, kPoison};
    KfSequencePlay(clip, copied, 0x82);
    KfSequence *reference = KfSequencePlay(clip, uncopied, 0x82);
    ASSERT_NE(KfGetKey(reference, 1, 0.0f), nullptr);
    for (int tick = 0; tick < 240; ++tick) {
        Tick(tick % 5 == 2 ? 0.037f : 1.0f / 60.0f);
        ASSERT_EQ(std::memcmp(copied, uncopied, sizeof copied), 0) << c.name << " tick " << tick;
    }
}

INSTANTIATE_TEST_SUITE_P(Channels, CopiedAgainstUncopiedTest,
                         ::testing::Values(CopyCase{"linear_float", KfFormatFloat, KfInterpolateLinear},
                                           CopyCase{"linear_int_vector", KfFormatIntVector3, KfInterpolateLinear},
                                           CopyCase{"linear_vector4", KfFormatVector4, KfInterpolateLinear},
                                           CopyCase{"linear_rotation", KfFormatQuaternion, KfInterpolateLinear},
                                           CopyCase{"tcb_int", KfFormatInt, KfInterpolateTcb},
                                           CopyCase{"tcb_vector3", KfFormatVector3, KfInterpolateTcb},
                                           CopyCase{"tcb_rotation", KfFormatQuaternion, KfInterpolateTcb}),
                         [](const ::testing::TestParamInfo<CopyCase> &info) { return std::string(info.param.name); });

}  // namespace
