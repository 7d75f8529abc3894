// Sequences: play, duplicates, contexts and "QVO" objects, the time rule, seek, stop, pause and
// resume, and callbacks that free what runs them.
#include "kf_test_support.h"

namespace {

using namespace kftest;

// A float channel with keys (0 s, 0) and (2 s, 20).
KfSequence *MakeRamp(uint32_t modes = 0x20002) {
    // The value climbs by 10 a second, so a test that evaluates at t seconds within the keys
    // expects 10 * t.
    KfSequence *sequence = KfSequenceCreate();
    const int32_t k = KfCreateKey(sequence, KfFormatFloat, BindToContext);
    const float zero = 0.0f;
    const float twenty = 20.0f;
    KfAddKey(sequence, k, &zero, 0.0f, 0);
    KfAddKey(sequence, k, &twenty, 2.0f, 0);
    // The default holds the end keys: 0 before 0 s and 20 after 2 s. The low half of the word is
    // the mode before the keys, the high half the mode after them.
    KfSetKeyExtrapolator(sequence, k, modes);
    return sequence;
}

bool IsPlaying(KfSequence *sequence) {
    // Looks in the list the tick reads, so a clip that has only been copied by a play is not found
    // there.
    return FindCollectionElement(g_kf.globals->sorter.playing, AsKey(sequence)) != 0;
}

void LogState(KfSequence *, int32_t state, float time, void *data) {
    Log(std::string(static_cast<const char *>(data)) + ":" + std::to_string(state) + "@" + std::to_string(time));
}

class SequenceTest : public KeyframerTest {
protected:
    // g_log is shared by all tests, and several check entries by absolute position, so it has to
    // start empty.
    void SetUp() override {
        KeyframerTest::SetUp();
        g_log.clear();
    }
};

TEST_F(SequenceTest, PlayingTwiceGivesTwoIndependentCopies) {
    KfSequence *clip = MakeRamp();
    float a = kPoison;
    float b = kPoison;
    // Without flag 1 a play works on a copy: the clip is not entered in the playing list and its
    // channel gets no target. The contexts differ, so the second play leaves the first copy alone.
    KfSequence *first = KfSequencePlay(clip, &a, 0);
    Tick(0.5f);
    // Started half a second after the first, this copy counts from its own 0: after the next tick
    // they stand at 1 s and 0.5 s.
    KfSequence *second = KfSequencePlay(clip, &b, 0);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_NE(first, clip);
    EXPECT_FALSE(IsPlaying(clip));
    EXPECT_EQ(clip->channels[0].target, nullptr);
    Tick(0.5f);
    EXPECT_FLOAT_EQ(a, 10.0f);  // evaluated at 1 s
    EXPECT_FLOAT_EQ(b, 5.0f);   // evaluated at 0.5 s
}

TEST_F(SequenceTest, AnotherSequenceOnTheSameContextFreesTheFirst) {
    float value = 0.0f;
    KfSequence *first = KfSequencePlay(MakeRamp(), &value, 0);
    // A play without flag 0x80 first frees what already plays on the same context, so one context
    // normally drives one sequence.
    KfSequence *second = KfSequencePlay(MakeRamp(), &value, 0);
    EXPECT_EQ(KfCheckSequence(first), nullptr);
    EXPECT_EQ(KfSequenceGetFromContext(&value), second);
    // Flag 0x80 skips that freeing, leaving two sequences on the context; the free by context
    // below must then remove both, not just the one found first.
    KfSequence *third = KfSequencePlay(MakeRamp(), &value, 0x80);
    EXPECT_EQ(KfCheckSequence(second), second);
    EXPECT_EQ(KfCheckSequence(third), third);
    EXPECT_EQ(KfSequenceFreeFromContext(&value), 1);
    EXPECT_EQ(KfCheckSequence(second), nullptr);
    EXPECT_EQ(KfCheckSequence(third), nullptr);
    EXPECT_EQ(KfSequenceFreeFromContext(nullptr), 0);
}

TEST_F(SequenceTest, UnboundValueChannelsAreDroppedAtPlay) {
    KfSequence *sequence = KfSequenceCreate();
    float value = 0.0f;
    // The channel that binds stands between ones that do not, so removal has to close gaps both
    // before and after it. A bind callback that binds nothing and a null callback count the same.
    KfCreateKey(sequence, KfFormatFloat, BindNothing);
    KfCreateKey(sequence, KfFormatVector3, nullptr);
    const int32_t kept = KfCreateKey(sequence, KfFormatFloat, BindToContext);
    KfCreateKey(sequence, KfFormatFloat, BindNothing);
    KfAddKey(sequence, kept, nullptr, 1.0f, 0);
    // Channels are dropped from the played copy only; the clip keeps all four and can be played
    // again on another context.
    KfSequence *played = KfSequencePlay(sequence, &value, 0);
    ASSERT_EQ(played->channelCount, 1);
    EXPECT_EQ(played->channels[0].target, &value);
    EXPECT_EQ(sequence->channelCount, 4);
}

TEST_F(SequenceTest, EmptySequencePlaysOverOneSecondAndNullMakesAnEndlessLoop) {
    KfSequence *played = KfSequencePlay(KfSequenceCreate(), nullptr, 0);
    EXPECT_EQ(KfSequenceGetTotalTime(played), 1.0f);
    KfSequence *endless = KfSequencePlay(nullptr, nullptr, 0);
    ASSERT_NE(endless, nullptr);
    EXPECT_EQ(KfSequenceGetTotalTime(endless), 86400.0f);
    EXPECT_EQ(KfSequenceGetLoop(endless), 1);
    // A pointer that is not a registered sequence is refused, unlike null, which asks for the
    // endless loop.
    EXPECT_EQ(KfSequencePlay(reinterpret_cast<KfSequence *>(&g_clock), nullptr, 0), nullptr);
}

TEST_F(SequenceTest, StandaloneSequenceEvaluatesPastItsEndThenStops) {
    float value = kPoison;
    KfSequence *played = KfSequencePlay(MakeRamp(0x30003), &value, 0);
    // One tick goes past the 2 s end. The channel is evaluated at the raw 2.5 s first, and only
    // then is the clock clamped to 2 s, so the value shows the repeat mode and not the last key.
    Tick(2.5f);
    // Evaluated at 2.5 s through the repeat mode (0.5 s and one tick into the keys), then clamped.
    EXPECT_NEAR(value, 5.0f + 20.0f / 9599.0f * 0.5f, 0.02f);
    EXPECT_EQ(KfSequenceGetCurrentTime(played), 2.0f);
    EXPECT_TRUE(KfSequenceGetState(played) & KfSequenceEndReached);
    // Poisoned again to prove that a sequence whose end was reached leaves its target alone on
    // later ticks.
    value = kPoison;
    Tick(0.1f);
    EXPECT_EQ(value, kPoison);  // nothing is evaluated any more
    // Resuming a stopped sequence starts it over: it clears the stopped and end-reached bits, sets
    // the clock to 0 and writes the value for 0 s at once, before any tick.
    KfSequenceStop(played);
    KfSequenceResume(played);  // restarts at 0
    EXPECT_EQ(value, 0.0f);
    EXPECT_EQ(KfSequenceGetCurrentTime(played), 0.0f);
    EXPECT_FALSE(KfSequenceGetState(played) & (KfSequenceEndReached | KfSequenceStopped));
    Tick(1.0f);
    EXPECT_FLOAT_EQ(value, 10.0f);
}

TEST_F(SequenceTest, LoopingSequenceFoldsOntoTheRangeGrid) {
    float value = 0.0f;
    KfSequence *played = KfSequencePlay(MakeRamp(), &value, 0);
    // The range is shorter than the keys, so the loop must fold at 1 s and not at the last key.
    KfSequenceSetRange(played, 0.0f, 1.0f);
    KfSequenceSetLoop(played, 1);
    Tick(1.5f);
    // A range of 1 s folds over 4799 ticks, not 4800: 1.5 s is tick 7200, and 7200 - 4799 leaves
    // 2401 ticks, one tick past 0.5 s.
    EXPECT_NEAR(KfSequenceGetCurrentTime(played), 0.5f + 1.0f / 4800.0f, 1e-6f);
    EXPECT_EQ(played->wrapped, 1);
    Tick(0.25f);
    // The wrapped mark belongs to the update that folded; the next one, moving on to about 0.75 s,
    // clears it.
    EXPECT_EQ(played->wrapped, 0);
    KfSequenceSeek(played, 1.0f, 0);  // exactly the end does not fold
    EXPECT_EQ(KfSequenceGetCurrentTime(played), 1.0f);
}

TEST_F(SequenceTest, PausedAndStoppedStandaloneSequencesStandStill) {
    float value = 0.0f;
    KfSequence *played = KfSequencePlay(MakeRamp(), &value, 0);
    Tick(0.5f);
    KfSequencePause(played);
    // The second that passes here must not be made up later: after the resume, a tick of 0.25 s
    // leads from 0.5 s to 0.75 s, not to 1.75 s.
    Tick(1.0f);
    EXPECT_EQ(KfSequenceGetCurrentTime(played), 0.5f);
    KfSequenceResume(played);  // no time passes over the pause
    Tick(0.25f);
    EXPECT_EQ(KfSequenceGetCurrentTime(played), 0.75f);
}

TEST_F(SequenceTest, SeekReturnsTheRequestedTimeAndTellsEveryone) {
    float value = 0.0f;
    KfSequence *played = KfSequencePlay(MakeRamp(), &value, 0);
    KfSequenceSetStateCallBack(played, LogState, const_cast<char *>("s"));
    // Adding a second state callback does not replace the first; both run, in the order they were
    // added. A null callback is refused.
    KfSequenceSetStateCallBack(played, LogState, const_cast<char *>("t"));
    EXPECT_EQ(KfSequenceSetStateCallBack(played, nullptr, nullptr), 0);
    EXPECT_EQ(KfSequenceSeek(played, 1.0f, 0), 1.0f);
    EXPECT_FLOAT_EQ(value, 10.0f);
    // The last argument picks the origin: 0 is absolute, 1 counts from the current time (1 + 0.5)
    // and 2 from the end (2 - 0.5).
    EXPECT_EQ(KfSequenceSeek(played, 0.5f, 1), 1.5f);
    EXPECT_EQ(KfSequenceSeek(played, -0.5f, 2), 1.5f);
    EXPECT_EQ(KfSequenceSeek(played, 5.0f, 0), 5.0f);  // clamped afterwards, but reported as asked
    EXPECT_EQ(KfSequenceGetCurrentTime(played), 2.0f);
    // Four seeks, each told to two callbacks. The stop then fills entries 8 and 9 and the pause 10
    // and 11, which is why the checks below look at 8 and 10.
    EXPECT_EQ(g_log.size(), 8u);
    EXPECT_EQ(g_log[0], "s:5@1.000000");
    EXPECT_EQ(g_log[1], "t:5@1.000000");
    KfSequenceStop(played);
    KfSequencePause(played);
    EXPECT_EQ(g_log[8], "s:2@2.000000");
    EXPECT_EQ(g_log[10], "s:3@2.000000");
}

TEST_F(SequenceTest, GroupMembersFollowTheirGroupAndCannotSeek) {
    float value = 0.0f;
    KfGroup *group = KfGroupCreate();
    // Membership takes the clock away from the sequence: the seek below returns 0 and moves
    // nothing, because the time comes from the group.
    KfSequence *member = KfGroupAssignSequence(group, KfSequencePlay(MakeRamp(), &value, 0), 1);
    ASSERT_NE(member, nullptr);
    EXPECT_EQ(KfSequenceGetGroup(member), group);
    EXPECT_EQ(KfSequenceSeek(member, 1.0f, 0), 0.0f);
    EXPECT_EQ(KfSequenceGetCurrentTime(member), 0.0f);
    // Paused on its own, a member is still driven by its group's time.
    KfSequencePause(member);
    // The group's clock is set by hand and the member updated directly, so the value can only come
    // from the group's time: 1 s gives 10.
    group->currentTime = 1.0f;
    KfSequenceUpdate(member);
    EXPECT_FLOAT_EQ(value, 10.0f);
    EXPECT_EQ(KfGroupReleaseSequence(group, member), 1);
    EXPECT_EQ(KfSequenceGetGroup(member), nullptr);
    // The member has already left the group, so a second release reports 0.
    EXPECT_EQ(KfGroupReleaseSequence(group, member), 0);
}

TEST_F(SequenceTest, DuplicateCopiesTheClipButNotItsClockOrCallbacks) {
    KfSequence *clip = MakeRamp();
    // The copy gets the value behind the pointer, 3, but not the pointer: later changes to this
    // variable do not reach it.
    uint32_t priority = 3;
    KfSequenceSetPriorityPointer(clip, &priority);
    KfSequenceSetLoop(clip, 1);
    KfSequenceSetStateCallBack(clip, LogState, const_cast<char *>("clip"));
    int context = 0;
    // Flag 2 keeps the context from being examined as a client object, which a plain int is not.
    KfSequenceSetContext(clip, &context, 0x82);
    // A clock other than 0 on the clip makes it visible that the copy starts at 0.
    clip->time = 1.25f;
    KfSequence *copy = KfSequenceDuplicate(clip, 0);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->state, clip->state);
    EXPECT_EQ(copy->priority, 3u);
    EXPECT_EQ(copy->priorityPointer, nullptr);
    EXPECT_EQ(copy->stateCallbacks, nullptr);
    EXPECT_EQ(copy->context, &context);
    EXPECT_EQ(copy->time, 0.0f);
    EXPECT_NE(copy->id, clip->id);
    ASSERT_EQ(copy->channelCount, 1);
    // Each copy owns its key storage, so changing or freeing one sequence leaves the other's keys
    // intact. The copied storage is sized to the two keys present.
    EXPECT_NE(copy->channels[0].keys, clip->channels[0].keys);
    EXPECT_EQ(copy->channels[0].keyCapacity, 2);
    EXPECT_EQ(copy->channels[0].sequence, copy);
    EXPECT_EQ(KfSequenceMerge(copy, clip), 1);
    EXPECT_EQ(copy->channelCount, 2);
    // Every channel points back to the sequence that holds it; a merged channel must name its new
    // owner, not the clip it came from.
    EXPECT_EQ(copy->channels[1].sequence, copy);
    EXPECT_EQ(copy->channels[1].keys[1].values.f[0], 20.0f);
}

TEST_F(SequenceTest, DuplicateOfAMemberJoinsTheSameGroup) {
    KfGroup *group = KfGroupCreate();
    KfSequence *clip = MakeRamp();
    // The clip itself becomes a member here, so its duplicate inherits the group; flag 1 on the
    // duplicate call makes a copy outside any group.
    KfGroupAssignSequence(group, clip, 1);
    KfSequence *copy = KfSequenceDuplicate(clip, 0);
    EXPECT_EQ(copy->group, group);
    EXPECT_EQ(KfSequenceDuplicate(clip, 1)->group, nullptr);
}

TEST_F(SequenceTest, RangeAndAccessorsRefuseBadInput) {
    KfSequence *sequence = KfSequenceCreate();
    // A range needs an end later than its start: equal ends are refused, while 1 to 3 s gives a
    // total of 2 s.
    EXPECT_EQ(KfSequenceSetRange(sequence, 2.0f, 2.0f), 0);
    EXPECT_EQ(KfSequenceSetRange(sequence, 1.0f, 3.0f), 1);
    EXPECT_EQ(KfSequenceGetTotalTime(sequence), 2.0f);
    EXPECT_EQ(KfSequenceSetCallBack(sequence, nullptr), 0);
    // Never registered, so the handle check turns it away: its context reads as null and freeing
    // it reports 0, though the memory itself is valid.
    KfSequence unregistered{};
    KfSequence *stranger = &unregistered;
    EXPECT_EQ(KfSequenceGetContext(stranger, 0), nullptr);
    EXPECT_EQ(KfSequenceGetContext(nullptr, 1), nullptr);
    EXPECT_EQ(KfSequenceFree(stranger), 0);
    int context = 0;
    KfSequenceSetContext(sequence, &context, 0x82);
    EXPECT_EQ(KfSequenceGetContext(sequence, 0), &context);
    KfSequenceFree(sequence);
    // Flag 1 skips the handle check: the word is read even from a freed or foreign pointer.
    KfSequence fake{};
    fake.context = &context;
    EXPECT_EQ(KfSequenceGetContext(&fake, 1), &context);
}

TEST_F(SequenceTest, LastSequenceIsNeverHandedOutAgain) {
    KfSequence *sequence = KfSequenceCreate();
    KfSetLastSequence(sequence);
    EXPECT_EQ(KfGetLastSequence(), sequence);
    KfSequenceFree(sequence);
    // The remembered address is only compared, not owned. If a new sequence were given the same
    // address, it would pass for the remembered one, so creation has to avoid it even after the
    // free.
    for (int i = 0; i < 8; ++i) EXPECT_NE(KfSequenceCreate(), sequence);
    EXPECT_EQ(KfGetLastSequence(), sequence);  // still the remembered address
    KfSetLastSequence(sequence);               // no longer registered
    EXPECT_EQ(KfGetLastSequence(), nullptr);
}

// A client object of the kind the keyframer recognises by its tag.
struct ClientObject {
    QvObject object{};
    QvObjectClass objectClass{};

    ClientObject() {
        // Four bytes are copied, so the terminating zero is part of the tag; a later test changes
        // just that byte and the object is no longer recognised.
        std::memcpy(object.tag, "QVO", 4);
        // This points into the struct itself, so a ClientObject must not be copied: the copy would
        // still use the original's class record.
        object.objectClass = &objectClass;
        object.priority = 9;
    }
};

void ObjectPre(void *context, void *data) {
    // A missing context adds a question mark to the entry, so the exact comparison of the log also
    // checks that the context was passed.
    Log(std::string("pre:") + static_cast<const char *>(data) + (context ? "" : "?"));
}
void ObjectUpdate(void *, void *data) { Log(std::string("update:") + static_cast<const char *>(data)); }
void ObjectPost(void *, void *data) { Log(std::string("post:") + static_cast<const char *>(data)); }

TEST_F(SequenceTest, QvObjectContextSuppliesCallbacksAndPriority) {
    ClientObject client;
    client.objectClass.pre = ObjectPre;
    client.objectClass.preData = const_cast<char *>("a");
    client.objectClass.update = ObjectUpdate;
    client.objectClass.updateData = const_cast<char *>("b");
    client.objectClass.post = ObjectPost;
    client.objectClass.postData = const_cast<char *>("c");
    KfSequence *sequence = KfSequenceCreate();
    KfSequenceSetContext(sequence, &client.object, 0);
    EXPECT_TRUE(KfSequenceGetState(sequence) & KfSequenceQvContext);
    EXPECT_EQ(KfSequenceGetPriority(sequence), 9u);
    // The priority is read through a pointer into the client's object, so that object must stay
    // alive as long as the sequence uses it.
    EXPECT_EQ(sequence->priorityPointer, &client.object.priority);
    KfSequencePlay(sequence, &client.object, 0x81);
    // The object's link back to its sequence is set by hand; freeing the sequence must clear it,
    // or the client would be left with a dangling pointer.
    client.object.sequence = sequence;
    Tick(0.1f);
    EXPECT_EQ(g_log, (std::vector<std::string>{"pre:a", "update:b", "post:c"}));
    KfSequenceFree(sequence);
    EXPECT_EQ(client.object.sequence, nullptr);

    // Flag 2 leaves the object unexamined; a context without the tag leaves the block as it was.
    KfSequence *plain = KfSequenceCreate();
    KfSequenceSetContext(plain, &client.object, 2);
    EXPECT_FALSE(KfSequenceGetState(plain) & KfSequenceQvContext);
    EXPECT_EQ(plain->callbacks.pre, nullptr);
    // With the tag broken, even a call without flag 2 takes neither callbacks nor priority from
    // the object.
    client.object.tag[3] = '!';
    KfSequenceSetContext(plain, &client.object, 0);
    EXPECT_EQ(plain->callbacks.update, nullptr);
    EXPECT_EQ(KfSequenceGetPriority(plain), 0u);
}

TEST_F(SequenceTest, QvObjectWithoutClassRecordStillGivesItsPriority) {
    ClientObject client;
    client.object.objectClass = nullptr;
    KfSequence *sequence = KfSequenceCreate();
    // The priority lies in the object and the callbacks in the class record, so a null record must
    // be skipped without losing the priority.
    KfSequenceSetContext(sequence, &client.object, 0);
    EXPECT_EQ(KfSequenceGetPriority(sequence), 9u);
}

// A context is any value of the client's: a float on a 4-byte boundary is played, bound and looked at
// for the tag as bytes (the sanitizer build sees a read through a QvObject pointer there).
TEST_F(SequenceTest, AContextOnAFourByteBoundaryIsReadAsBytes) {
    // The alignment is fixed so that values[1] is off an 8-byte boundary on every run, not just by
    // chance.
    alignas(8) float values[4] = {kPoison, kPoison, kPoison, kPoison};
    float *context = &values[1];  // 4 bytes past an 8-byte boundary: no QvObject could lie there
    KfSequence *played = KfSequencePlay(MakeRamp(), context, 0);
    ASSERT_NE(played, nullptr);
    EXPECT_EQ(KfSequenceGetState(played) & KfSequenceQvContext, 0u);
    KfSequenceSeek(played, 1.0f, 0);
    EXPECT_EQ(*context, 10.0f);
    // Flag 0x80 keeps the first sequence on this context alive while the frame counter is tried on
    // it.
    KfSequence *counter = KfSequencePlay(KfSequenceCreateByFramesPerSec(25), context, 0x80);
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(counter->channelCount, 0);  // no frame counter in a float: nothing bound
    // The neighbours of the bound float still hold poison, so nothing wider than one float was
    // written.
    EXPECT_EQ(values[0], kPoison);
    EXPECT_EQ(values[2], kPoison);
}

TEST_F(SequenceTest, FramesPerSecondSequenceCountsFromTheInitialValue) {
    ClientObject client;
    client.object.frameCounter = 100;
    KfSequence *clip = KfSequenceCreateByFramesPerSec(25);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(KfSequenceGetLoop(clip), 1);
    KfSequence *played = KfSequencePlay(clip, &client.object, 2);
    // The counter is the initial 100 plus 25 a second: at 30 s it is 100 + 750 = 850. Each seek
    // counts from that initial value and not from the last result, or the rows would add up.
    const struct {
        float time;
        int32_t counter;
    } cases[] = {{0.0f, 100}, {1.0f, 125}, {30.0f, 850}, {60.0f, 1600}};
    for (const auto &c : cases) {
        KfSequenceSeek(played, c.time, 0);
        EXPECT_EQ(client.object.frameCounter, c.counter) << c.time;
    }
    // Without a client object there is nothing to bind: the channel is dropped.
    int other = 0;
    EXPECT_EQ(KfSequencePlay(clip, &other, 0)->channelCount, 0);
}

TEST_F(SequenceTest, FramesPerSecondSequenceKeepsTheLastSequence) {
    KfSequence *last = KfSequenceCreate();
    KfSetLastSequence(last);
    // Building the frame-rate clip must not disturb the last sequence and last key time, which the
    // client may still be relying on.
    KfKeySetLastTime(4.0f);
    KfSequenceCreateByFramesPerSec(30);
    EXPECT_EQ(KfGetLastSequence(), last);
    EXPECT_EQ(KfKeyGetLastTime(), 4.0f);
}

// Callbacks that free the sequence they belong to.
void FreeOnState(KfSequence *sequence, int32_t state, float, void *) {
    // The entry is logged before the free, so the log proves the callback ran although its
    // sequence is gone when it returns.
    Log("state:" + std::to_string(state));
    KfSequenceFree(sequence);
}

int32_t FreeWhileBinding(void **, KfSequence *sequence, int32_t, void *) {
    // The sequence is freed and the bind still reports 1, so the caller cannot learn from the
    // result that its channels have gone; it has to check the handle.
    KfSequenceFree(sequence);
    return 1;
}

// The context is the address of a sequence pointer, which lets the callback find the sequence
// without being handed it.
void FreeContextSequence(void *context, void *) { KfSequenceFree(*static_cast<KfSequence **>(context)); }

TEST_F(SequenceTest, CallbacksThatFreeTheirSequence) {
    // A state callback during play, with a second callback that must not run on the freed sequence.
    KfSequence *first = KfSequenceCreate();
    KfSequenceSetStateCallBack(first, FreeOnState, nullptr);
    KfSequenceSetStateCallBack(first, LogState, const_cast<char *>("late"));
    // Played in place, so the callback frees the very sequence the play is working on; the "late"
    // entry must not appear.
    KfSequencePlay(first, nullptr, 1);
    EXPECT_EQ(g_log, (std::vector<std::string>{"state:1"}));
    EXPECT_EQ(KfCheckSequence(first), nullptr);

    // A bind callback.
    KfSequence *bound = KfSequenceCreate();
    KfCreateKey(bound, KfFormatFloat, FreeWhileBinding);
    // The second channel matters: after the first bind frees the sequence, a loop that simply went
    // on would read freed channels.
    KfCreateKey(bound, KfFormatFloat, FreeWhileBinding);
    EXPECT_EQ(KfSequencePlay(bound, nullptr, 1), nullptr);

    // The update callback of a seek.
    KfSequence *seeker = nullptr;
    KfSequence *played = KfSequencePlay(MakeRamp(), &seeker, 0x80);
    // Filled in only now, because the played copy's address is not known until the play returns.
    seeker = played;
    const KfCallBackBlock block{nullptr, nullptr, nullptr, FreeContextSequence, nullptr, nullptr};
    KfSequenceSetCallBack(played, &block);
    played->channels[0].target = nullptr;  // the context is not a float: write nothing through it
    KfSequenceSetStateCallBack(played, LogState, const_cast<char *>("seek"));
    // The seek reports the time asked for even though its sequence was freed on the way; the tick
    // afterwards must find no trace of it.
    EXPECT_EQ(KfSequenceSeek(played, 1.0f, 0), 1.0f);
    EXPECT_EQ(KfCheckSequence(played), nullptr);
    Tick(0.1f);
}

TEST_F(SequenceTest, PlayingInPlaceAgainKeepsOnePlaceInThePlayingList) {
    KfSequence *sequence = MakeRamp();
    float value = 0.0f;
    KfSequencePlay(sequence, &value, 0x81);
    // A second entry would survive the free below, which the count of 0 rules out.
    KfSequencePlay(sequence, &value, 0x81);
    EXPECT_EQ(g_kf.globals->sorter.playing->count, 1);
    KfSequenceFree(sequence);  // nothing of it may stay behind in the list the tick reads
    EXPECT_EQ(g_kf.globals->sorter.playing->count, 0);
    Tick(0.1f);
}

TEST_F(SequenceTest, MergedUnboundChannelsWriteNothing) {
    float value = 0.0f;
    KfSequence *played = KfSequencePlay(MakeRamp(), &value, 0);
    // The merged channel has no target, as binding happens only in a play. It must be skipped on
    // the tick while the bound channel goes on to 10 at 1 s.
    KfSequenceMerge(played, MakeRamp());  // the merged channel never went through a bind
    Tick(1.0f);
    EXPECT_FLOAT_EQ(value, 10.0f);
}

}  // namespace
