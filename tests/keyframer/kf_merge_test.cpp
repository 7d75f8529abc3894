// Merging sequences: a sequence merged into itself gains one copy of each channel it had before the
// call, and merging into a sequence that is playing keeps its channels evaluating what they did.
#include "kf_test_support.h"

namespace {

using namespace kftest;

// Two float channels bound to values[0] and values[1] of the context: 0 to 20 and 100 to 50 over 2 s.
KfSequence *MakeTwoRamps() {
    KfSequence *sequence = KfSequenceCreate();
    const float keys[2][2] = {{0.0f, 20.0f}, {100.0f, 50.0f}};
    for (int c = 0; c < 2; ++c) {
        const int32_t k = KfCreateKey(sequence, KfFormatFloat, c == 0 ? BindToContext : BindNothing);
        KfAddKey(sequence, k, &keys[c][0], 0.0f, 0);
        KfAddKey(sequence, k, &keys[c][1], 2.0f, 0);
    }
    return sequence;
}

class MergeTest : public KeyframerTest {};

TEST_F(MergeTest, SelfMergeAppendsOneCopyOfEachChannel) {
    KfSequence *s = MakeTwoRamps();
    ASSERT_EQ(s->channelCount, 2);
    EXPECT_EQ(KfSequenceMerge(s, s), 1);
    ASSERT_EQ(s->channelCount, 4);
    for (int i = 0; i < 4; ++i) {
        const KfKeyChannel &channel = s->channels[i];
        const KfKeyChannel &original = s->channels[i % 2];
        EXPECT_EQ(channel.sequence, s) << i;
        ASSERT_EQ(channel.keyCount, 2) << i;
        EXPECT_EQ(channel.keys[0].values.f[0], original.keys[0].values.f[0]) << i;
        EXPECT_EQ(channel.keys[1].values.f[0], original.keys[1].values.f[0]) << i;
        EXPECT_EQ(channel.keys[1].time, 2.0f) << i;
    }
    EXPECT_NE(s->channels[2].keys, s->channels[0].keys) << "a copy has keys of its own";
    EXPECT_NE(s->channels[3].keys, s->channels[1].keys);
    // Merged again: the four it has now, once each.
    EXPECT_EQ(KfSequenceMerge(s, s), 1);
    EXPECT_EQ(s->channelCount, 8);
    EXPECT_EQ(KfSequenceFree(s), 1);
}

TEST_F(MergeTest, MergingIntoAPlayingSequenceKeepsItsChannelsEvaluating) {
    for (const bool self : {false, true}) {
        float value = kPoison;
        KfSequence *played = KfSequencePlay(MakeTwoRamps(), &value, 1);
        ASSERT_NE(played, nullptr);
        Tick(0.5f);
        EXPECT_FLOAT_EQ(value, 5.0f) << self;
        KfSequence *other = MakeTwoRamps();
        EXPECT_EQ(KfSequenceMerge(played, self ? played : other), 1);
        Tick(0.5f);
        EXPECT_FLOAT_EQ(value, 10.0f) << self;
        Tick(0.5f);
        EXPECT_FLOAT_EQ(value, 15.0f) << self;
        KfSequenceFree(played);
        KfSequenceFree(other);
    }
}

}  // namespace
