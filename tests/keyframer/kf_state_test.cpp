// The keyframer's start and release, the refresh throttle and the callback order of the tick.
#include "kf_test_support.h"

namespace {

using namespace kftest;

// Besides counting updates, this variable lends its address to NothingWorksBeforeInit as a
// non-null pointer that is no sequence.
int g_updates = 0;
void CountUpdate(void *, void *) { ++g_updates; }

// A sequence that plays in place, with pre, update and post callbacks logging its name.
void LogPre(void *, void *data) { Log(std::string("pre:") + static_cast<const char *>(data)); }
void LogUpdate(void *, void *data) { Log(std::string("update:") + static_cast<const char *>(data)); }
void LogPost(void *, void *data) { Log(std::string("post:") + static_cast<const char *>(data)); }

// The name is handed over as the data of all three callbacks, so each entry reads as phase and
// name, such as "pre:A". The casts only satisfy the void pointers of the block; the callbacks read
// the text and never write it. Callers pass string literals, which stay valid until the ticks that
// log them.
KfSequence *PlayLogged(const char *name, uint32_t priority) {
    KfSequence *sequence = KfSequenceCreate();
    const KfCallBackBlock block{const_cast<char *>(name), LogPre, const_cast<char *>(name), LogUpdate,
                                const_cast<char *>(name), LogPost};
    KfSequenceSetCallBack(sequence, &block);
    KfSequenceSetPriority(sequence, priority);
    return KfSequencePlay(sequence, nullptr, 1);
}

std::vector<std::string> Phase(const std::string &prefix) {
    std::vector<std::string> entries;
    for (const std::string &entry : g_log) {
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. With "update:" the entry "update:B" yields "B" and "post:B" is passed over; the
        // log order is kept.
        if (entry.rfind(prefix, 0) == 0) entries.push_back(entry.substr(prefix.size()));
    }
    return entries;
}

TEST(KeyframerState, NothingWorksBeforeInit) {
    // An earlier test may have left the keyframer running, so it is released first. The calls
    // after it must then do nothing and return, with the getter giving 0 and the setter reporting
    // failure.
    KfRelease();
    KfUpdate();
    KfFlush(2);
    KfStop();
    KfResume();
    EXPECT_EQ(KfRefreshGet(), 0.0f);
    EXPECT_EQ(KfRefreshSet(0.5f), 0);
    EXPECT_EQ(KfCheckSequence(reinterpret_cast<KfSequence *>(&g_updates)), nullptr);
}

TEST(KeyframerState, InitTwiceKeepsTheStateAndReleaseStartsAfresh) {
    // This test has no fixture, so it installs the test clock itself and has to remove it again at
    // the end.
    TimerSetCustom(ReadTestClock);
    ASSERT_EQ(KfInit(), 1);
    KfGlobals *globals = g_kf.globals;
    EXPECT_FLOAT_EQ(KfRefreshGet(), 0.016666668f);
    KfGroup *group = KfGroupCreate();
    KfSequence *sequence = KfSequenceCreate();
    // The second start also reports success, but it must keep the same globals; the group and
    // sequence made before it still have their first ids.
    EXPECT_EQ(KfInit(), 1);
    EXPECT_EQ(g_kf.globals, globals);
    EXPECT_EQ(group->id, -1);
    EXPECT_EQ(sequence->id, 1);
    KfRelease();
    // Only the pointer value is of use here, since the group went with the release. The check has
    // to answer without finding it among the live groups.
    EXPECT_EQ(KfCheckGroup(group), nullptr);
    ASSERT_EQ(KfInit(), 1);
    // Numbering begins again after a release: the first group gets -1 and the first sequence 1,
    // just as in the first run.
    EXPECT_EQ(KfGroupCreate()->id, -1);
    EXPECT_EQ(KfSequenceCreate()->id, 1);
    KfRelease();
    TimerSetCustom(nullptr);
}

TEST(KeyframerState, SequenceCreateStartsTheKeyframer) {
    KfRelease();
    // KfInit is not called here; creating the sequence has to bring up the state that
    // KfCheckSequence then searches.
    KfSequence *sequence = KfSequenceCreate();
    ASSERT_NE(sequence, nullptr);
    EXPECT_EQ(KfCheckSequence(sequence), sequence);
    KfRelease();
}

// One playing sequence counts its updates, so g_updates equals the number of ticks that got past
// the throttle.
class KeyframerTickTest : public KeyframerTest {
protected:
    void SetUp() override {
        KeyframerTest::SetUp();
        g_updates = 0;
        g_log.clear();
        KfSequence *sequence = KfSequenceCreate();
        const KfCallBackBlock block{nullptr, nullptr, nullptr, CountUpdate, nullptr, nullptr};
        KfSequenceSetCallBack(sequence, &block);
        KfSequencePlay(sequence, nullptr, 1);
    }
};

TEST_F(KeyframerTickTest, ThrottleLetsOneTickThroughPerInterval) {
    // The interval is about 0.0167 s. The step of 0.02 s exceeds it and ticks; the next 0.005 s
    // does not. KfFlush(2) then ticks without any clock movement, whereas KfFlush(1) straight
    // after it is still held back by that tick.
    KfRefreshSet(1.0f / 60.0f);
    Tick(0.02f);
    EXPECT_EQ(g_updates, 1);
    Tick(0.005f);  // within the interval of the last tick
    EXPECT_EQ(g_updates, 1);
    KfFlush(2);  // forgets the last tick
    EXPECT_EQ(g_updates, 2);
    KfFlush(1);
    EXPECT_EQ(g_updates, 2);
    Tick(0.02f);
    EXPECT_EQ(g_updates, 3);
}

TEST_F(KeyframerTickTest, ZeroIntervalTicksEveryTimeAndNanNever) {
    KfRefreshSet(0.0f);
    // The clock stands still between these two calls, so both can tick only if an elapsed time of
    // zero satisfies a zero interval.
    KfUpdate();
    KfUpdate();
    EXPECT_EQ(g_updates, 2);
    // No elapsed time compares as greater than or equal to NaN, so the throttle must stay shut.
    KfRefreshSet(std::nanf(""));
    KfUpdate();
    EXPECT_EQ(g_updates, 2);
}

TEST_F(KeyframerTickTest, StopOnlyMattersToTheResumeThatRestartsTheThrottle) {
    KfRefreshSet(1.0f);
    Tick(1.0f);
    EXPECT_EQ(g_updates, 1);
    KfStop();
    KfPause();
    Tick(1.0f);  // the flags do not stop the tick
    EXPECT_EQ(g_updates, 2);
    // The last tick was at 2 s and the resume comes at 2.5 s. At 3.25 s more than a second has
    // passed since the tick but only 0.75 s since the resume, so the update is held; at 3.5 s the
    // full second is reached. Without the restart, the call at 3.25 s would already tick.
    g_clock += 0.5f;
    KfResume();  // the throttle now counts from 2.5 s
    Tick(0.75f);
    EXPECT_EQ(g_updates, 2);
    Tick(0.25f);
    EXPECT_EQ(g_updates, 3);
}

TEST_F(KeyframerTickTest, LastRefreshTimeIsTheTickDuration) {
    Tick(1.0f);
    EXPECT_EQ(KfGetLastRefreshTime(), 0.0f);  // the hand-driven clock does not move inside a tick
}

class KeyframerOrderTest : public KeyframerTest {
protected:
    void SetUp() override {
        KeyframerTest::SetUp();
        // An empty log lets the tests address entries by position.
        g_log.clear();
    }
};

TEST_F(KeyframerOrderTest, CallbacksRunInPriorityOrder) {
    PlayLogged("A", 5);
    PlayLogged("B", 1);
    PlayLogged("C", 5);
    Tick(0.1f);
    // Updates and posts run from low to high priority, and equal priorities keep the order of
    // play, so A precedes C. The pre callbacks run through the same order backwards, ties
    // included.
    EXPECT_EQ(Phase("pre:"), (std::vector<std::string>{"C", "A", "B"}));
    EXPECT_EQ(Phase("update:"), (std::vector<std::string>{"B", "A", "C"}));
    EXPECT_EQ(Phase("post:"), (std::vector<std::string>{"B", "A", "C"}));
    // All updates come before the first post.
    EXPECT_EQ(g_log[3], "update:B");
    // Three sequences write three entries per phase: 0 to 2 are pre, 3 to 5 update and 6 to 8
    // post.
    EXPECT_EQ(g_log[6], "post:B");
}

TEST_F(KeyframerOrderTest, OnlyTheLowSixteenBitsOfAPrioritySort) {
    // 0x10005 keeps only 5 and ties with "low", which was played later. Compared in full it would
    // come after 0xFF00. That value sorts last, so the sixteen bits count as unsigned; read as
    // signed they would be negative and come first.
    PlayLogged("high", 0x10005);
    PlayLogged("low", 0x00005);
    PlayLogged("first", 0x00004);
    PlayLogged("last", 0x0FF00);
    Tick(0.1f);
    EXPECT_EQ(Phase("update:"), (std::vector<std::string>{"first", "high", "low", "last"}));
}

TEST_F(KeyframerOrderTest, PriorityChangesTakeEffectInTheSameTick) {
    KfSequence *a = PlayLogged("A", 1);
    PlayLogged("B", 2);
    // Raising A above B only marks the order as dirty; the sorting waits for the tick. The two
    // phases therefore log the same sequence for different reasons: the pre callbacks walk the old
    // order A, B backwards, and the updates walk the new order B, A forwards.
    KfSequenceSetPriority(a, 3);
    EXPECT_EQ(g_kf.globals->sorter.dirty, 1);
    Tick(0.1f);
    // The pre callbacks use the order sorted before the tick; the tick re-sorts before the updates.
    EXPECT_EQ(Phase("pre:"), (std::vector<std::string>{"B", "A"}));
    EXPECT_EQ(Phase("update:"), (std::vector<std::string>{"B", "A"}));
}

TEST_F(KeyframerOrderTest, SettingTheSamePriorityLeavesTheOrderClean) {
    KfSequence *a = PlayLogged("A", 7);
    // Playing a sequence leaves the list sorted, so a dirty flag seen after the next call could
    // come only from setting the priority.
    EXPECT_EQ(g_kf.globals->sorter.dirty, 0);
    KfSequenceSetPriority(a, 7);
    EXPECT_EQ(g_kf.globals->sorter.dirty, 0);
}

TEST_F(KeyframerOrderTest, PriorityPointerIsFollowedOnEveryUpdate) {
    uint32_t priority = 1;
    KfSequence *a = PlayLogged("A", 0);
    PlayLogged("B", 2);
    EXPECT_EQ(KfSequenceSetPriorityPointer(a, nullptr), 0);
    EXPECT_EQ(KfSequenceSetPriorityPointer(a, &priority), 1);
    EXPECT_EQ(KfSequenceGetPriority(a), 1u);
    // Only the variable changes, with no call to the keyframer. The tick has to read it and
    // re-sort before the updates, which moves A from before B to after it.
    priority = 9;
    Tick(0.1f);
    EXPECT_EQ(KfSequenceGetPriority(a), 9u);
    EXPECT_EQ(Phase("update:"), (std::vector<std::string>{"B", "A"}));
}

// Callbacks that free sequences in the middle of a tick.
KfSequence *g_victim = nullptr;
// A callback gets just its context and data, so the sequence to free comes through g_victim, which
// the test must set before the tick.
void FreeVictim(void *, void *data) {
    Log(std::string("update:") + static_cast<const char *>(data));
    KfSequenceFree(g_victim);
}
// The context has to be the sequence itself, set with KfSequenceSetContext; any other pointer
// would be passed to KfSequenceFree as though it were one.
void FreeSelf(void *context, void *data) {
    Log(std::string("post:") + static_cast<const char *>(data));
    KfSequenceFree(static_cast<KfSequence *>(context));
}
void ReleaseAll(void *, void *) {
    Log("pre:release");
    KfRelease();
}

TEST_F(KeyframerOrderTest, CallbacksMayFreeTheirOwnAndOtherSequences) {
    KfSequence *a = PlayLogged("A", 1);
    KfSequence *b = PlayLogged("B", 2);
    KfSequence *c = PlayLogged("C", 3);
    const KfCallBackBlock killer{const_cast<char *>("A"), LogPre, const_cast<char *>("A"), FreeVictim,
                                 const_cast<char *>("A"), LogPost};
    KfSequenceSetCallBack(a, &killer);
    g_victim = b;
    // C frees itself in its post callback; its context is itself.
    const KfCallBackBlock self{const_cast<char *>("C"), LogPre,  const_cast<char *>("C"), LogUpdate,
                               const_cast<char *>("C"), FreeSelf};
    KfSequenceSetCallBack(c, &self);
    KfSequenceSetContext(c, c, 0x82);
    // A's update runs first and frees B before B's turn, so B logs neither update nor post. C
    // completes its update and goes away in its own post callback. The walk over the playing list
    // must survive both removals.
    Tick(0.1f);
    EXPECT_EQ(Phase("update:"), (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(Phase("post:"), (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(KfCheckSequence(b), nullptr);
    EXPECT_EQ(KfCheckSequence(c), nullptr);
    g_log.clear();
    // A's callback passes the already freed B to KfSequenceFree again in this tick, and that must
    // leave A playing.
    Tick(0.1f);
    EXPECT_EQ(Phase("update:"), (std::vector<std::string>{"A"}));
    EXPECT_EQ(g_kf.globals->sorter.playing->count, 1);
}

TEST_F(KeyframerOrderTest, ReleaseInsideACallbackEndsTheTick) {
    PlayLogged("A", 1);
    // B has the higher priority, so its pre callback is the first to run. Once it releases
    // everything, A's pre callback and all updates and posts must be skipped, which leaves a
    // single log entry.
    KfSequence *last = PlayLogged("B", 2);
    const KfCallBackBlock release{nullptr, ReleaseAll, nullptr, LogUpdate, nullptr, LogPost};
    KfSequenceSetCallBack(last, &release);
    Tick(0.1f);
    EXPECT_EQ(g_log, (std::vector<std::string>{"pre:release"}));
    EXPECT_EQ(g_kf.globals, nullptr);
}

TEST_F(KeyframerTest, ReleaseFreesGroupsSequencesAndChannels) {
    float target = 0.0f;
    for (int i = 0; i < 40; ++i) {
        KfSequence *sequence = KfSequenceCreate();
        const int32_t k = KfCreateKey(sequence, KfFormatFloat, BindToContext);
        for (int key = 0; key < 20; ++key) {
            const float value = static_cast<float>(key);
            KfAddKey(sequence, k, &value, static_cast<float>(key), 0);
        }
        // Both the sequence that owns the keys and the one returned by the play call are left for
        // the release to free. Every second round also puts the two into a group, so grouped and
        // ungrouped sequences are released together.
        KfSequence *played = KfSequencePlay(sequence, &target, 0x80);
        if (i % 2 == 0) {
            KfGroup *group = KfGroupCreate();
            KfGroupAssignSequence(group, played, 1);
            KfGroupAssignSequence(group, sequence, 0);
        }
    }
    Tick(0.5f);
    KfRelease();
    EXPECT_EQ(g_kf.globals, nullptr);
    ASSERT_EQ(KfInit(), 1);  // for TearDown
}

}  // namespace
