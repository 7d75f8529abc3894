// Channels and keys: creation, time-ordered insertion, formats, interpolation types and options.
#include "kf_test_support.h"

namespace {

using namespace kftest;

// Checks the channel calls on a fresh sequence: creating channels, adding and finding keys,
// changing formats, and setting interpolation and extrapolation words. A test gets a channel
// number from KfCreateKey, passes it to the call under test, then checks the return value and
// often reads the stored channel fields directly. Most calls answer 1 for success and 0 for
// refusal, and 0 is also the number that stands for no channel. The sequence is made in SetUp
// after the base fixture's own setup.
class KeyChannelTest : public KeyframerTest {
protected:
    void SetUp() override {
        KeyframerTest::SetUp();
        sequence_ = KfSequenceCreate();
    }

    // Channel numbers start at 1 and the array at 0, so k = 1 reads channels[0]. There is no range
    // check here: k must be a number KfCreateKey returned.
    KfKeyChannel &Channel(int32_t k) { return sequence_->channels[k - 1]; }

    KfSequence *sequence_ = nullptr;
};

TEST_F(KeyChannelTest, BadHandlesAndChannelNumbersAreRefused) {
    // An address that is no sequence, used as a handle. Calls given it must return 0 and leave the
    // real sequence with no channels.
    auto *stranger = reinterpret_cast<KfSequence *>(&g_clock);
    const float value = 1.0f;
    EXPECT_EQ(KfCreateKey(stranger, KfFormatFloat, nullptr), 0);
    EXPECT_EQ(sequence_->channelCount, 0);
    const int32_t k = KfCreateKey(sequence_, KfFormatFloat, nullptr);
    EXPECT_EQ(k, 1);
    // Only channel 1 exists, so these are the number below it, the one past the end and a negative
    // one.
    for (int32_t bad : {0, 2, -1}) {
        EXPECT_EQ(KfAddKey(sequence_, bad, &value, 0.0f, 0), 0);
        EXPECT_EQ(KfGetKeyFormat(sequence_, bad), 0);
        EXPECT_EQ(KfSetInterpolationType(sequence_, bad, 2), 0);
        EXPECT_EQ(KfSetKeyExtrapolator(sequence_, bad, 0), 0);
    }
    EXPECT_EQ(KfAddKey(stranger, 1, &value, 0.0f, 0), 0);
}

TEST_F(KeyChannelTest, NewValueChannelIsLinearHoldAndEmpty) {
    const int32_t k = KfCreateKey(sequence_, KfFormatVector3, BindNothing);
    EXPECT_EQ(KfGetInterpolationType(sequence_, k), KfInterpolateLinear);
    EXPECT_EQ(KfGetKeyExtrapolator(sequence_, k), 0x20002u);
    EXPECT_EQ(Channel(k).keyCount, 0);
    // An empty channel has its first time after its last, so neither field means anything until
    // keyCount is above 0.
    EXPECT_EQ(Channel(k).firstKeyTime, 86400.0f);
    EXPECT_EQ(Channel(k).lastKeyTime, 0.0f);
    EXPECT_EQ(Channel(k).keyCapacity, 16);
    EXPECT_EQ(Channel(k).sequence, sequence_);
    EXPECT_EQ(KfGetKeyInfo(sequence_, k), 0);
}

TEST_F(KeyChannelTest, UnknownFormatsGetAChannelButNoValues) {
    for (int32_t format : {0, 9}) {
        const int32_t k = KfCreateKey(sequence_, format, nullptr);
        ASSERT_NE(k, 0);
        const float value = 3.0f;
        // A result of 0 does not mean the channel is unchanged: the value could not be stored, but
        // the key is there. With a null value pointer there is nothing to convert, so the same
        // format gives 1.
        EXPECT_EQ(KfAddKey(sequence_, k, &value, 1.0f, 0), 0);
        EXPECT_EQ(Channel(k).keyCount, 1);  // the key was inserted all the same
        EXPECT_EQ(KfAddKey(sequence_, k, nullptr, 2.0f, 0), 1);
    }
}

TEST_F(KeyChannelTest, KeysAreKeptInTimeOrderWithTheirOwnValues) {
    const int32_t k = KfCreateKey(sequence_, KfFormatFloat, nullptr);
    // Each value is ten times its time, so a value that lost its key while keys were shifted shows
    // up. Added as 2, 0, 1, the keys must end at index i with time i and value 10 * i.
    const float values[] = {20.0f, 0.0f, 10.0f};
    const float times[] = {2.0f, 0.0f, 1.0f};
    for (int i = 0; i < 3; ++i) KfAddKey(sequence_, k, &values[i], times[i], 0);
    ASSERT_EQ(Channel(k).keyCount, 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Channel(k).keys[i].time, static_cast<float>(i));
        EXPECT_EQ(Channel(k).keys[i].values.f[0], 10.0f * static_cast<float>(i));
    }
    EXPECT_EQ(Channel(k).firstKeyTime, 0.0f);
    EXPECT_EQ(Channel(k).lastKeyTime, 2.0f);
    EXPECT_EQ(KfSequenceGetTotalTime(sequence_), 2.0f);
}

TEST_F(KeyChannelTest, SameTimeUpdatesValuesAndKeepsTheFirstFlags) {
    const int32_t k = KfCreateKey(sequence_, KfFormatFloat, nullptr);
    const float first = 1.0f;
    const float second = 2.0f;
    KfAddKey(sequence_, k, &first, 0.5f, KfKeyOffsets);
    // The second add replaces the value but not the key's flags, while the channel's options
    // gather the flags of both adds.
    KfAddKey(sequence_, k, &second, 0.5f, KfKeyIncrements);
    ASSERT_EQ(Channel(k).keyCount, 1);
    EXPECT_EQ(Channel(k).keys[0].values.f[0], 2.0f);
    EXPECT_EQ(Channel(k).keys[0].flags, static_cast<uint32_t>(KfKeyOffsets));
    EXPECT_EQ(Channel(k).options, static_cast<uint32_t>(KfKeyOffsets | KfKeyIncrements));
}

TEST_F(KeyChannelTest, RelativeTimesCountFromTheLatestKey) {
    const int32_t k = KfCreateKey(sequence_, KfFormatFloat, nullptr);
    KfAddKey(sequence_, k, nullptr, 2.0f, 0);
    // With the last time set back to 0, a relative add based on it would land at 0.5 s. The
    // expected 2.5 s is the channel's latest key, 2 s, plus 0.5 s.
    KfKeySetLastTime(0.0f);
    EXPECT_EQ(KfAddKey(sequence_, k, nullptr, 0.5f, KfKeyRelativeTime), 1);
    EXPECT_EQ(Channel(k).keys[1].time, 2.5f);
    EXPECT_EQ(KfKeyGetLastTime(), 2.5f);
}

TEST_F(KeyChannelTest, ValuesAreReadByFormat) {
    const int32_t integer = 7;
    const int32_t intChannel = KfCreateKey(sequence_, KfFormatInt, nullptr);
    KfAddKey(sequence_, intChannel, &integer, 0.0f, 0);
    EXPECT_EQ(KfGetKey(sequence_, intChannel, 0.0f)->f[0], 7.0f);
    EXPECT_EQ(Channel(intChannel).components, 1);

    const float four[4] = {1.0f, 2.0f, 3.0f, 4.0f};
    const struct {
        int32_t format;
        int32_t components;
    } cases[] = {{KfFormatFloat, 1},    {KfFormatIntVector3, 3}, {KfFormatVector3, 3},
                 {KfFormatVector3b, 3}, {KfFormatVector4, 4},    {KfFormatQuaternion, 4}};
    // Each format here gets the same four floats, KfFormatIntVector3 included, which also reads
    // them as floats. Slots past the component count must be 0: three components store 1, 2, 3, 0.
    for (const auto &c : cases) {
        const int32_t k = KfCreateKey(sequence_, c.format, nullptr);
        KfAddKey(sequence_, k, four, 1.0f, 0);
        const KfKeyValue *stored = KfGetKey(sequence_, k, 1.0f);
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(Channel(k).components, c.components) << "format " << c.format;
        for (int i = 0; i < 4; ++i) EXPECT_EQ(stored->f[i], i < c.components ? four[i] : 0.0f) << "format " << c.format;
    }
}

// A long channel built mostly in time order, with keys dropped in front, between and on existing
// times now and then: the keys stay those of a sorted set, their values stay with their times, and the
// capacity still reports growth by 16 (the first capacity the count stays below).
TEST_F(KeyChannelTest, LongChannelKeepsOrderValuesAndSixteenKeyCapacity) {
    const int32_t k = KfCreateKey(sequence_, KfFormatFloat, nullptr);
    std::vector<float> model;
    for (int i = 0; i < 3000; ++i) {
        float t = static_cast<float>(i);
        if (i % 97 == 5) t = -static_cast<float>(i);        // in front
        if (i % 89 == 7) t = static_cast<float>(i) - 0.5f;  // between two existing keys
        if (i % 83 == 9) t = static_cast<float>(i / 2);     // on an existing time: no new key
        // The value depends only on the time, so adding a time again writes the same value and the
        // final check needs no record of which add came last.
        const float value = t * 3.0f;
        ASSERT_EQ(KfAddKey(sequence_, k, &value, t, 0), 1);
        if (std::find(model.begin(), model.end(), t) == model.end())
            model.insert(std::upper_bound(model.begin(), model.end(), t), t);
        const int32_t count = static_cast<int32_t>(model.size());
        ASSERT_EQ(Channel(k).keyCount, count);
        // The capacity stays above the count: 15 keys give 16, while 16 keys already give 32.
        ASSERT_EQ(Channel(k).keyCapacity, 16 * (count / 16 + 1)) << "after " << count << " keys";
    }
    for (size_t i = 0; i < model.size(); ++i) {
        ASSERT_EQ(Channel(k).keys[i].time, model[i]);
        ASSERT_EQ(Channel(k).keys[i].values.f[0], model[i] * 3.0f);
    }
}

TEST_F(KeyChannelTest, GetKeyWantsTheExactTime) {
    const int32_t k = KfCreateKey(sequence_, KfFormatFloat, nullptr);
    KfAddKey(sequence_, k, nullptr, 1.0f, 0);
    EXPECT_NE(KfGetKey(sequence_, k, 1.0f), nullptr);
    // The nearest floats above and below 1 must miss, which rules out any tolerance in the lookup.
    EXPECT_EQ(KfGetKey(sequence_, k, std::nextafter(1.0f, 2.0f)), nullptr);
    EXPECT_EQ(KfGetKey(sequence_, k, std::nextafter(1.0f, 0.0f)), nullptr);
}

TEST_F(KeyChannelTest, SixteenthKeyGrowsTheCapacityToThirtyTwo) {
    const int32_t k = KfCreateKey(sequence_, KfFormatFloat, nullptr);
    for (int i = 0; i < 15; ++i) KfAddKey(sequence_, k, nullptr, static_cast<float>(i), 0);
    EXPECT_EQ(Channel(k).keyCapacity, 16);
    KfAddKey(sequence_, k, nullptr, -1.0f, 0);  // inserted at the front while growing
    EXPECT_EQ(Channel(k).keyCapacity, 32);
    ASSERT_EQ(Channel(k).keyCount, 16);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(Channel(k).keys[i].time, static_cast<float>(i - 1));
}

TEST_F(KeyChannelTest, FormatChangesOnlyBetweenIntegerAndFloatForms) {
    const struct {
        int32_t from;
        // A result of 0 also covers a change to the format the channel already has, as in 3 to 3.
        // After a refusal the old format must still be in place.
        int32_t to;
        int32_t result;
    } cases[] = {{3, 2, 1}, {2, 3, 1}, {4, 5, 1}, {5, 4, 1}, {5, 8, 0}, {6, 4, 0}, {3, 5, 0}, {3, 3, 0}};
    for (const auto &c : cases) {
        const int32_t k = KfCreateKey(sequence_, c.from, nullptr);
        EXPECT_EQ(KfChangeKeyFormat(sequence_, k, c.to), c.result) << c.from << " to " << c.to;
        EXPECT_EQ(KfGetKeyFormat(sequence_, k), c.result ? c.to : c.from);
    }
}

TEST_F(KeyChannelTest, InterpolationTypeWordCarriesOptionsInItsHighBits) {
    const int32_t k = KfCreateKey(sequence_, KfFormatFloat, nullptr);
    // The low half of the word is 0 and the type reads back as linear; the high bit goes to the
    // channel's options and is not part of the type returned.
    EXPECT_EQ(KfSetInterpolationType(sequence_, k, 0x00010000u), 1);
    EXPECT_EQ(KfGetInterpolationType(sequence_, k), KfInterpolateLinear);
    EXPECT_EQ(Channel(k).options, 0x10000u);
    EXPECT_EQ(KfSetInterpolationType(sequence_, k, 7), 0);
    EXPECT_EQ(KfSetInterpolationType(sequence_, k, 0x00206u), 0);  // type 0x206 is not registered
    EXPECT_EQ(KfSetInterpolationType(sequence_, k, KfInterpolateStep), 1);
    EXPECT_EQ(KfGetInterpolationType(sequence_, k), KfInterpolateStep);
}

TEST_F(KeyChannelTest, ExtrapolationWordIsMasked) {
    const int32_t k = KfCreateKey(sequence_, KfFormatFloat, nullptr);
    // Bits 0 to 3 and 16 to 19 survive the mask, so the default word 0x20002 fits in it whole.
    EXPECT_EQ(KfSetKeyExtrapolator(sequence_, k, 0xFFFFFFFFu), 1);
    EXPECT_EQ(KfGetKeyExtrapolator(sequence_, k), 0xF000Fu);
}

// Records the channel number and returns 1 to go on or 0 to stop. Channel 1 continues and channel
// 2 stops, so channel 3 is not visited, yet KfEnumKey still returns 1. The data pointer must be a
// vector of int32_t.
int32_t CountTwo(KfSequence *, int32_t k, void *data) {
    static_cast<std::vector<int32_t> *>(data)->push_back(k);
    return k < 2 ? 1 : 0;
}

TEST_F(KeyChannelTest, EnumKeyVisitsChannelsUntilTold) {
    for (int i = 0; i < 3; ++i) KfCreateKey(sequence_, KfFormatFloat, nullptr);
    std::vector<int32_t> seen;
    EXPECT_EQ(KfEnumKey(sequence_, CountTwo, &seen), 1);
    EXPECT_EQ(seen, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(KfEnumKey(sequence_, nullptr, &seen), 0);
}

TEST_F(KeyChannelTest, ReleaseKeyNeedsAFunction) {
    const int32_t k = KfCreateKey(sequence_, KfFormatFloat, nullptr);
    EXPECT_EQ(KfSetKeyReleaseKey(sequence_, k, nullptr), 0);
}

TEST_F(KeyChannelTest, KeyInfoNeedsAPointerAndInsertsTheKey) {
    const int32_t k = KfCreateKey(sequence_, KfFormatFloat, nullptr);
    KfKeyInfo info{};
    EXPECT_EQ(KfSetKeyInfo(sequence_, k, nullptr, 1.0f), 0);
    EXPECT_EQ(KfSetKeyInfo(sequence_, k, &info, 1.0f), 1);  // the linear interpolator takes nothing
    EXPECT_EQ(Channel(k).keyCount, 1);
}

}  // namespace
