// Event keys: firing order forwards, across a loop's wrap and backwards, the re-entry guard, and event
// functions that free what is running them.
#include "kf_test_support.h"

namespace {

using namespace kftest;

int32_t LogFire(KfSequence *, uintptr_t key, uintptr_t) {
    Log("fire:" + std::to_string(key));
    return 1;
}

// Key 1 seeks its own sequence again: the guard keeps key 1 from firing inside itself.
int32_t FireAndSeek(KfSequence *sequence, uintptr_t key, uintptr_t) {
    Log("fire:" + std::to_string(key));
    KfSequenceSeek(sequence, 1.0f, 0);
    return 1;
}

int32_t FireAndFreeSequence(KfSequence *sequence, uintptr_t key, uintptr_t) {
    Log("fire:" + std::to_string(key));
    KfSequenceFree(sequence);
    return 1;
}

int32_t FireAndFreeGroup(KfSequence *sequence, uintptr_t key, uintptr_t) {
    Log("fire:" + std::to_string(key));
    KfGroupFree(KfSequenceGetGroup(sequence));
    return 1;
}

void LogRelease(KfSequence *, uintptr_t key, uintptr_t extra) {
    Log("release:" + std::to_string(key) + "/" + std::to_string(extra));
}

class EventTest : public KeyframerTest {
protected:
    void SetUp() override {
        KeyframerTest::SetUp();
        g_log.clear();
    }

    // Events at 0, 1 and 2 s, each logging its key number, with the given function on key 1.
    KfSequence *MakeEvents(KfEventFunc middle = LogFire) {
        KfSequence *sequence = KfSequenceCreate();
        const int32_t k = KfCreateKey(sequence, KfFormatEvent, nullptr);
        for (uintptr_t i = 0; i < 3; ++i) {
            const KfEventRecord event{0, i == 1 ? middle : LogFire, i, 100 + i};
            KfAddKey(sequence, k, &event, static_cast<float>(i), 0);
        }
        return sequence;
    }

    void RunTicks(int count, float step) {
        for (int i = 0; i < count; ++i) Tick(step);
    }
};

TEST_F(EventTest, NewEventChannelHasOneEmptyKeyAtZero) {
    KfSequence *sequence = KfSequenceCreate();
    const int32_t k = KfCreateKey(sequence, KfFormatEvent, nullptr);
    ASSERT_EQ(k, 1);
    EXPECT_EQ(sequence->channels[0].keyCount, 1);
    EXPECT_EQ(sequence->channels[0].keys[0].time, 0.0f);
    EXPECT_EQ(KfGetInterpolationType(sequence, k), KfInterpolateEvent);
    EXPECT_EQ(KfGetKeyExtrapolator(sequence, k), 0x20001u);
    EXPECT_EQ(KfSetInterpolationType(sequence, k, KfInterpolateTcb), 0);
}

TEST_F(EventTest, EachKeyFiresOnceInOrder) {
    KfSequencePlay(MakeEvents(), nullptr, 0);
    RunTicks(12, 0.25f);  // to 3 s: past the end
    EXPECT_EQ(g_log, (std::vector<std::string>{"fire:0", "fire:1", "fire:2"}));
}

TEST_F(EventTest, LoopingFiresAgainAfterTheWrap) {
    KfSequence *played = KfSequencePlay(MakeEvents(), nullptr, 0);
    KfSequenceSetLoop(played, 1);
    RunTicks(9, 0.25f);  // 2.25 s folds to 0.25 s; the tick after it sees the wrap
    EXPECT_EQ(g_log, (std::vector<std::string>{"fire:0", "fire:1", "fire:2"}));
    RunTicks(1, 0.25f);
    EXPECT_EQ(g_log.back(), "fire:0");
    RunTicks(3, 0.25f);
    EXPECT_EQ(g_log, (std::vector<std::string>{"fire:0", "fire:1", "fire:2", "fire:0", "fire:1"}));
}

TEST_F(EventTest, WrapFiresTheKeysAfterTheLastFiredThenUpToTheCurrent) {
    KfSequence *played = KfSequencePlay(MakeEvents(), nullptr, 0);
    KfSequenceSeek(played, 0.5f, 0);
    EXPECT_EQ(g_log, (std::vector<std::string>{"fire:0"}));
    g_log.clear();
    KfKeyChannel &channel = played->channels[0];
    channel.wrapped = 1;
    played->wrapped = 1;
    KfSequenceSeek(played, 0.5f, 0);  // the same key again, but the clock came round
    EXPECT_EQ(g_log, (std::vector<std::string>{"fire:1", "fire:2", "fire:0"}));
}

TEST_F(EventTest, SeekingBackFiresTheKeysInBetweenBackwards) {
    KfSequence *played = KfSequencePlay(MakeEvents(), nullptr, 0);
    KfSequenceSeek(played, 2.0f, 0);
    g_log.clear();
    KfSequenceSeek(played, 0.1f, 0);
    EXPECT_EQ(g_log, (std::vector<std::string>{"fire:1", "fire:0"}));
}

TEST_F(EventTest, GuardKeepsAKeyFromFiringInsideItself) {
    KfSequence *played = KfSequencePlay(MakeEvents(FireAndSeek), nullptr, 0);
    KfSequenceSeek(played, 0.0f, 0);
    KfSequenceSeek(played, 1.5f, 0);
    EXPECT_EQ(g_log, (std::vector<std::string>{"fire:0", "fire:1"}));
    EXPECT_EQ(played->channels[0].keys[1].work.event.guard, 0);
}

TEST_F(EventTest, EventMayFreeItsOwnSequence) {
    KfSequence *played = KfSequencePlay(MakeEvents(FireAndFreeSequence), nullptr, 0);
    KfSequence *other = KfSequencePlay(MakeEvents(), nullptr, 0);
    RunTicks(12, 0.25f);
    EXPECT_EQ(KfCheckSequence(played), nullptr);
    EXPECT_EQ(KfCheckSequence(other), other);
    // The freed sequence fired 0 and 1; the other one all three.
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "fire:2"), 1);
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "fire:1"), 2);
}

// A ramp (0 s, 0) to (2 s, 2) on a float.
KfSequence *MakeEventRamp() {
    KfSequence *sequence = KfSequenceCreate();
    const int32_t k = KfCreateKey(sequence, KfFormatFloat, BindToContext);
    const float zero = 0.0f;
    const float two = 2.0f;
    KfAddKey(sequence, k, &zero, 0.0f, 0);
    KfAddKey(sequence, k, &two, 2.0f, 0);
    return sequence;
}

KfSequence *g_doomed = nullptr;
KfSequence *g_started = nullptr;
float g_startedValue = kPoison;

// Frees a sequence that plays after this one and starts a new one (which may take the freed address).
int32_t FireAndReplace(KfSequence *, uintptr_t key, uintptr_t) {
    Log("fire:" + std::to_string(key));
    KfSequenceFree(g_doomed);
    g_started = KfSequencePlay(MakeEventRamp(), &g_startedValue, 0x82);
    return 1;
}

TEST_F(EventTest, EventMayFreeALaterSequenceAndStartAnother) {
    KfSequencePlay(MakeEvents(FireAndReplace), nullptr, 0);
    float doomed = kPoison;
    float last = kPoison;
    g_doomed = KfSequencePlay(MakeEventRamp(), &doomed, 0x82);
    KfSequencePlay(MakeEventRamp(), &last, 0x82);
    RunTicks(3, 0.25f);  // 0.75 s: key 1 has not fired yet
    EXPECT_EQ(doomed, 0.75f);
    EXPECT_EQ(last, 0.75f);
    Tick(0.5f);                                      // key 1 fires at 1.25 s, ahead of the other two in the list
    ASSERT_NE(KfCheckSequence(g_started), nullptr);  // often at the freed sequence's address
    EXPECT_EQ(g_kf.globals->sorter.playing->count, 3);
    EXPECT_EQ(doomed, 0.75f);            // freed before its turn
    EXPECT_EQ(last, 1.25f);              // still visited after the free
    EXPECT_EQ(g_startedValue, kPoison);  // started during the tick: not visited by it
    Tick(0.25f);
    EXPECT_EQ(g_startedValue, 0.25f);
    EXPECT_EQ(last, 1.5f);
}

void LogUpdateOf(void *, void *data) { Log(std::string("update:") + static_cast<const char *>(data)); }

KfSequence *g_listener = nullptr;

// Gives another sequence its first callback while the tick advances the sequences.
int32_t FireAndListen(KfSequence *, uintptr_t key, uintptr_t) {
    Log("fire:" + std::to_string(key));
    KfCallBackBlock block{};
    block.update = LogUpdateOf;
    block.updateData = const_cast<char *>("listener");
    KfSequenceSetCallBack(g_listener, &block);
    return 1;
}

TEST_F(EventTest, ACallbackGivenDuringTheTickRunsInTheSameTick) {
    // Until the event, no sequence has a callback and the tick's callback phases have nothing to call.
    KfSequencePlay(MakeEvents(FireAndListen), nullptr, 0);
    float value = kPoison;
    g_listener = KfSequencePlay(MakeEventRamp(), &value, 0x82);
    RunTicks(3, 0.25f);
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "update:listener"), 0);
    Tick(0.5f);  // key 1 fires, then the update callbacks run
    EXPECT_EQ(g_log.back(), "update:listener");
    KfSequenceFree(g_listener);
    g_log.clear();
    Tick(0.25f);
    EXPECT_TRUE(g_log.empty());
}

TEST_F(EventTest, EventMayFreeItsOwnGroup) {
    KfGroup *group = KfGroupCreate();
    KfSequence *member = KfGroupAssignSequence(group, MakeEvents(FireAndFreeGroup), 1);
    KfSequence *outsider = KfSequencePlay(MakeEvents(), nullptr, 0);
    KfGroupPlay(group);
    RunTicks(12, 0.25f);
    EXPECT_EQ(KfCheckGroup(group), nullptr);
    EXPECT_EQ(KfCheckSequence(member), nullptr);
    EXPECT_EQ(KfCheckSequence(outsider), outsider);
}

TEST_F(EventTest, ReleaseKeyHearsEveryKeyWhenTheChannelIsFreed) {
    KfSequence *sequence = MakeEvents();
    EXPECT_EQ(KfSetKeyReleaseKey(sequence, 1, LogRelease), 1);
    KfSequenceFree(sequence);
    EXPECT_EQ(g_log, (std::vector<std::string>{"release:0/100", "release:1/101", "release:2/102"}));
}

TEST_F(EventTest, LoneKeyAtZeroIsClosedAtTheGroupsTotalTime) {
    KfGroup *group = KfGroupCreate();
    KfGroupSetRange(group, 0.0f, 4.0f);
    KfSequence *sequence = KfSequenceCreate();
    KfCreateKey(sequence, KfFormatEvent, nullptr);
    KfGroupAssignSequence(group, sequence, 1);
    KfGroupPlay(group);
    ASSERT_EQ(sequence->channels[0].keyCount, 2);
    EXPECT_EQ(sequence->channels[0].keys[1].time, 4.0f);

    // Outside a group the sequence's own total time counts; a total of 0 adds nothing.
    KfSequence *alone = KfSequenceCreate();
    KfCreateKey(alone, KfFormatEvent, nullptr);
    KfSequence *played = KfSequencePlay(alone, nullptr, 0);
    EXPECT_EQ(played->channels[0].keyCount, 1);
}

TEST_F(EventTest, EventTypeOnAValueChannelHoldsEachKey) {
    KfSequence *sequence = KfSequenceCreate();
    const int32_t k = KfCreateKey(sequence, KfFormatFloat, BindToContext);
    const float values[] = {1.0f, 2.0f, 3.0f};
    for (int i = 0; i < 3; ++i) KfAddKey(sequence, k, &values[i], static_cast<float>(i), 0);
    EXPECT_EQ(KfSetInterpolationType(sequence, k, KfInterpolateEvent), 1);
    float target = 0.0f;
    KfSequence *played = KfSequencePlay(sequence, &target, 0);
    const struct {
        float time;
        float value;
    } cases[] = {{0.0f, 1.0f}, {0.99f, 1.0f}, {1.0f, 2.0f}, {1.5f, 2.0f}, {2.0f, 3.0f}, {5.0f, 3.0f}};
    for (const auto &c : cases) {
        KfSequenceSeek(played, c.time, 0);
        EXPECT_EQ(target, c.value) << c.time;
    }
}

}  // namespace
