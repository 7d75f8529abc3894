// The tick as a whole, bit for bit: a mixed scene (linear, TCB, step, event and rate channels, values
// and rotations, looping and ending sequences, a group, a sequence started mid-way, a seek, a pause,
// priorities and callbacks) is ticked a few hundred times, and every bound word and every callback
// of every tick is compared with a recorded trace. The trace was recorded before the update loop was
// tuned for speed; any change to what a tick computes, or to the order it calls things in, shows here.
//
// KIRO_UPDATE_GOLDEN=1 in the environment rewrites the fixture instead of comparing.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "common/golden.h"
#include "kf_test_support.h"

namespace {

using namespace kftest;

// Builds four clips, plays them on Actor objects and turns what each of 360 ticks leaves behind
// into text, which is compared as one string with the fixture file. BindActorSlot points the
// channels at words of an actor and the callbacks append to g_log, so words and log together hold
// the outcome of a tick. The loop applies any scheduled change, clears the log, ticks, and then
// writes the clock, the words, the sequences' times and states, and the calls. Floats enter the
// text as their bits, so a difference in the last place counts.
constexpr const char *kFixture = KIRO_TEST_DATA_DIR "/update_trace.txt";

// A client object: a block of words, and where each channel k of its sequence writes into it.
struct Actor {
    // Starts the actor's trace lines and ends its callback entries, so two actors need different
    // names to be told apart.
    const char *name;
    int32_t wordCount;  // words the trace shows
    // Entry k - 1 belongs to channel k and holds the index of its first word; -1 leaves the
    // channel without a target. A vector or quaternion runs on into the following words, so the
    // slots must leave room: a rotation at 5 takes words 5 to 8.
    int32_t slotOfChannel[8];
    uint32_t words[16];
};

// Channel numbers count from 1. A channel outside 1 to 8, or one whose slot is -1, leaves *target
// as it came and still returns 1, just like a bound one.
int32_t BindActorSlot(void **target, KfSequence *, int32_t k, void *context) {
    auto *actor = static_cast<Actor *>(context);
    if (k >= 1 && k <= 8 && actor->slotOfChannel[k - 1] >= 0) *target = &actor->words[actor->slotOfChannel[k - 1]];
    return 1;
}

std::string Hex(uint32_t word) {
    char text[16];
    std::snprintf(text, sizeof text, "%08" PRIx32, word);
    return text;
}

// Copies the bits instead of formatting the number, so 0.0 and -0.0 read differently and no
// rounding hides a change: 1.0f becomes 3f800000.
std::string HexOf(float value) {
    uint32_t word;
    std::memcpy(&word, &value, sizeof word);
    return Hex(word);
}

// The first argument is the address of a text and the second a number, as BuildEventClip packs
// them, giving entries such as "event:events:0".
int32_t LogEvent(KfSequence *, uintptr_t argument1, uintptr_t argument2) {
    Log("event:" + std::string(reinterpret_cast<const char *>(argument1)) + ":" + std::to_string(argument2));
    return 1;
}

// These three cast the context to an Actor without a check, so they may be set only on sequences
// whose context is one.
void LogActorUpdate(void *context, void *) { Log(std::string("update:") + static_cast<Actor *>(context)->name); }
void LogActorPre(void *context, void *) { Log(std::string("pre:") + static_cast<Actor *>(context)->name); }
void LogActorPost(void *context, void *) { Log(std::string("post:") + static_cast<Actor *>(context)->name); }

void SetCallbacks(KfSequence *sequence) {
    KfCallBackBlock block{};
    block.pre = LogActorPre;
    block.update = LogActorUpdate;
    block.post = LogActorPost;
    KfSequenceSetCallBack(sequence, &block);
}

void AddFloatKey(KfSequence *sequence, int32_t k, float time, float value, uint32_t flags = 0) {
    KfAddKey(sequence, k, &value, time, flags);
}

// Four floats are handed over whatever the channel's format is; for three-component channels w is
// left at 0.
void AddVectorKey(KfSequence *sequence, int32_t k, float time, float x, float y, float z, float w = 0.0f) {
    const float values[4] = {x, y, z, w};
    KfAddKey(sequence, k, values, time, 0);
}

// A unit rotation by angle about a (not necessarily unit) axis.
void AddRotationKey(KfSequence *sequence, int32_t k, float time, float angle, float ax, float ay, float az) {
    // Dividing by the length below makes the axis part a unit vector times the sine, so the
    // quaternion has length 1. The axis must not be zero, or the division fails.
    const float length = std::sqrt(ax * ax + ay * ay + az * az);
    const float s = std::sin(0.5f * angle) / length;
    const float values[4] = {ax * s, ay * s, az * s, std::cos(0.5f * angle)};
    KfAddKey(sequence, k, values, time, 0);
}

// The key is picked by its time, so callers pass the same literal the key was added with, after
// adding it.
void SetInfo(KfSequence *sequence, int32_t k, float time, float tension, float continuity, float bias, float easeIn,
             float easeOut) {
    KfKeyInfo info{tension, continuity, bias, easeIn, easeOut};
    KfSetKeyInfo(sequence, k, &info, time);
}

// Linear channels of every value kind on a looping four-second clip.
KfSequence *BuildLinearClip() {
    KfSequence *clip = KfSequenceCreate();
    // The order in which channels are created is the order of the slots given to MakeActor:
    // scalar, counter, position, rotation, int vector. Moving a channel here without moving its
    // slot would send values to the wrong words.
    const int32_t scalar = KfCreateKey(clip, KfFormatFloat, BindActorSlot);
    AddFloatKey(clip, scalar, 0.0f, 0.0f);
    AddFloatKey(clip, scalar, 1.0f, 2.5f);
    AddFloatKey(clip, scalar, 2.5f, -1.0f);
    AddFloatKey(clip, scalar, 4.0f, 3.0f);
    const int32_t counter = KfCreateKey(clip, KfFormatInt, BindActorSlot);  // offset by the target's 7
    const int32_t zero = 0;
    const int32_t hundred = 100;
    KfAddKey(clip, counter, &zero, 0.0f, KfKeyOffsets);
    KfAddKey(clip, counter, &hundred, 3.0f, KfKeyOffsets);
    const int32_t position = KfCreateKey(clip, KfFormatVector3, BindActorSlot);
    AddVectorKey(clip, position, 0.0f, 1.0f, 0.0f, -2.0f);
    AddVectorKey(clip, position, 0.7f, 0.5f, 0.25f, 0.125f);
    AddVectorKey(clip, position, 2.0f, -0.75f, 1.0f, 3.0f);
    KfSetInterpolationType(clip, position, KfKeyIncrements);
    const int32_t rotation = KfCreateKey(clip, KfFormatQuaternion, BindActorSlot);
    AddRotationKey(clip, rotation, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f);
    AddRotationKey(clip, rotation, 1.0f, 0.8f, 0.0f, 1.0f, 0.0f);
    AddRotationKey(clip, rotation, 2.0f, 1.9f, 0.3f, 1.0f, 0.1f);
    AddRotationKey(clip, rotation, 3.0f, 1.9f, 0.3f, 1.0f, 0.1f);  // equal keys: the nearly-parallel path
    AddRotationKey(clip, rotation, 4.0f, -0.4f, 1.0f, 0.0f, 0.5f);
    const int32_t ints = KfCreateKey(clip, KfFormatIntVector3, BindActorSlot);
    AddVectorKey(clip, ints, 0.5f, 0.0f, 10.0f, -10.0f);
    AddVectorKey(clip, ints, 3.5f, 7.5f, -2.5f, 33.0f);
    // The keys cover 0.5 to 3.5 of the four seconds, so each pass runs through a stretch on both
    // sides where the extrapolator decides.
    KfSetKeyExtrapolator(clip, ints, 0x10001);  // restore before and after
    KfSequenceSetLoop(clip, 1);
    return clip;
}

// TCB channels with tension, continuity, bias and ease, cyclic and closed rings, on a clip that ends.
KfSequence *BuildTcbClip() {
    KfSequence *clip = KfSequenceCreate();
    const int32_t position = KfCreateKey(clip, KfFormatVector3, BindActorSlot);
    KfSetInterpolationType(clip, position, KfInterpolateTcb);
    AddVectorKey(clip, position, 0.0f, 0.0f, 0.0f, 0.0f);
    AddVectorKey(clip, position, 0.8f, 1.0f, 2.0f, -1.0f);
    AddVectorKey(clip, position, 1.5f, 3.0f, -1.0f, 0.5f);
    AddVectorKey(clip, position, 2.6f, 0.5f, 0.5f, 4.0f);
    SetInfo(clip, position, 0.8f, 0.3f, -0.2f, 0.5f, 0.25f, 0.4f);
    SetInfo(clip, position, 1.5f, -0.5f, 0.6f, -0.4f, 0.7f, 0.6f);
    // The last position key is at 2.6 and the range set below ends at 3.25, which leaves 0.65 s to
    // extrapolate.
    KfSetKeyExtrapolator(clip, position, 0x40004);
    const int32_t rotation = KfCreateKey(clip, KfFormatQuaternion, BindActorSlot);
    KfSetInterpolationType(clip, rotation, KfInterpolateTcb);
    AddRotationKey(clip, rotation, 0.0f, 0.3f, 1.0f, 0.0f, 0.0f);
    AddRotationKey(clip, rotation, 1.0f, 1.2f, 0.0f, 1.0f, 0.2f);
    AddRotationKey(clip, rotation, 1.8f, 2.5f, 0.5f, 0.5f, 1.0f);
    AddRotationKey(clip, rotation, 3.0f, 0.7f, 0.0f, 0.0f, 1.0f);
    SetInfo(clip, rotation, 1.0f, 0.2f, 0.1f, 0.3f, 0.0f, 0.5f);
    SetInfo(clip, rotation, 1.8f, -0.3f, -0.2f, 0.0f, 0.4f, 0.0f);
    const int32_t vector4 = KfCreateKey(clip, KfFormatVector4, BindActorSlot);
    KfSetInterpolationType(clip, vector4, KfInterpolateTcb);
    AddVectorKey(clip, vector4, 0.2f, 1.0f, 2.0f, 3.0f, 4.0f);
    AddVectorKey(clip, vector4, 1.1f, -1.0f, 0.0f, 1.0f, 2.0f);
    // Repeats the values of the first key, so a ring closed over these keys joins without a jump.
    AddVectorKey(clip, vector4, 2.2f, 1.0f, 2.0f, 3.0f, 4.0f);
    KfSetKeyExtrapolator(clip, vector4, 0x80008);
    const int32_t scalar = KfCreateKey(clip, KfFormatInt, BindActorSlot);
    KfSetInterpolationType(clip, scalar, KfInterpolateTcb);
    // AddFloatKey passes the address of a float to an integer channel here; that works because
    // 0.0f has the same bits as the integer 0. Any other value has to be passed as an int32_t, as
    // is done for 25 below.
    AddFloatKey(clip, scalar, 0.0f, 0.0f);
    AddFloatKey(clip, scalar, 1.4f, 0.0f);  // two keys: the open pair's tangents
    const int32_t value = 25;
    KfAddKey(clip, scalar, &value, 1.4f, 0);
    KfSequenceSetRange(clip, 0.0f, 3.25f);
    return clip;
}

// Events, a step channel, ping-pong and repeat extrapolation, and a rate channel.
KfSequence *BuildEventClip(const char *name) {
    KfSequence *clip = KfSequenceCreate();
    // Events write no value and need no binder, but they still take channel number 1, which is why
    // the slots of this clip's actor start with -1.
    const int32_t events = KfCreateKey(clip, KfFormatEvent, nullptr);
    for (int i = 0; i < 3; ++i) {
        const float times[3] = {0.5f, 1.0f, 1.7f};
        // The index goes along as the second argument so that the log tells the three events
        // apart. The record keeps just the address of the name, so the text has to outlive the
        // sequence; the test passes a string literal.
        KfEventRecord record{0, LogEvent, reinterpret_cast<uintptr_t>(name), static_cast<uintptr_t>(i)};
        KfAddKey(clip, events, &record, times[i], 0);
    }
    const int32_t step = KfCreateKey(clip, KfFormatFloat, BindActorSlot);
    AddFloatKey(clip, step, 0.9f, 42.5f);
    const int32_t pingPong = KfCreateKey(clip, KfFormatFloat, BindActorSlot);
    AddFloatKey(clip, pingPong, 0.5f, -3.0f);
    AddFloatKey(clip, pingPong, 1.5f, 5.0f);
    KfSetKeyExtrapolator(clip, pingPong, 0x50005);
    const int32_t repeat = KfCreateKey(clip, KfFormatVector3b, BindActorSlot);
    AddVectorKey(clip, repeat, 0.25f, 1.0f, 2.0f, 3.0f);
    AddVectorKey(clip, repeat, 0.75f, -1.0f, 0.5f, 8.0f);
    // The keys span half a second, so the 2.6 s range holds several repeats after the last key as
    // well as a part before the first.
    KfSetKeyExtrapolator(clip, repeat, 0x30003);
    const int32_t rate = KfCreateKey(clip, KfFormatFloat, BindActorSlot);
    AddFloatKey(clip, rate, 0.0f, 2.0f, KfKeyRates);
    AddFloatKey(clip, rate, 1.0f, 3.0f, KfKeyRates);
    KfSequenceSetRange(clip, 0.0f, 2.6f);
    KfSequenceSetLoop(clip, 1);
    return clip;
}

// Members of a looping, scaled group: a repeated float and a linear rotation.
KfSequence *BuildGroupClip() {
    KfSequence *clip = KfSequenceCreate();
    const int32_t scalar = KfCreateKey(clip, KfFormatFloat, BindActorSlot);
    AddFloatKey(clip, scalar, 0.2f, 1.0f);
    AddFloatKey(clip, scalar, 0.9f, 4.0f);
    AddFloatKey(clip, scalar, 1.3f, -2.0f);
    KfSetKeyExtrapolator(clip, scalar, 0x30003);
    const int32_t rotation = KfCreateKey(clip, KfFormatQuaternion, BindActorSlot);
    AddRotationKey(clip, rotation, 0.0f, 0.5f, 0.0f, 0.0f, 1.0f);
    AddRotationKey(clip, rotation, 1.0f, 2.0f, 1.0f, 1.0f, 0.0f);
    AddRotationKey(clip, rotation, 2.0f, 3.0f, 0.0f, 1.0f, 1.0f);
    return clip;
}

class UpdateTraceTest : public KeyframerTest {
protected:
    // The base class has to start the keyframer first. The log is a global shared by the tests of
    // the program, so entries of an earlier one are dropped.
    void SetUp() override {
        KeyframerTest::SetUp();
        g_log.clear();
    }
};

// Takes at most eight slots, since the list is copied into slotOfChannel without a bounds check.
// Channels not listed keep -1, and the words start as a fixed pattern, so a word that no channel
// writes stands out in the trace.
Actor MakeActor(const char *name, int32_t wordCount, std::initializer_list<int32_t> slots) {
    Actor actor{};
    actor.name = name;
    actor.wordCount = wordCount;
    for (int32_t &slot : actor.slotOfChannel) slot = -1;
    int32_t k = 0;
    for (int32_t slot : slots) actor.slotOfChannel[k++] = slot;
    for (uint32_t &word : actor.words) word = 0xDEADBEEFu;
    return actor;
}

TEST_F(UpdateTraceTest, EveryBoundWordOfEveryTickMatchesTheRecordedTrace) {
    // Slots: scalar 0, counter 1, position 2-4, rotation 5-8, int vector 9-11.
    Actor linearA = MakeActor("linearA", 12, {0, 1, 2, 5, 9});
    Actor linearB = MakeActor("linearB", 12, {0, 1, 2, 5, 9});
    // Position takes words 0 to 2, rotation 3 to 6, the four-component vector 7 to 10 and the
    // integer 11.
    Actor tcb = MakeActor("tcb", 12, {0, 3, 7, 11});
    Actor events = MakeActor("events", 6, {-1, 0, 1, 2, 5});
    Actor member1 = MakeActor("member1", 5, {0, 1});
    Actor member2 = MakeActor("member2", 5, {0, 1});
    // Plays the linear clip through another slot list: scalar 0, counter 3, position 7 to 9,
    // rotation 11 to 14. Words 1, 2, 4 to 6 and 10 therefore keep the fill pattern.
    Actor late = MakeActor("late", 15, {0, 3, 7, 11});  // four slots: its fifth channel stays unbound and is dropped
    // Starting values go in after MakeActor has filled the words and before anything is bound to
    // them.
    linearA.words[1] = 7;
    linearB.words[1] = static_cast<uint32_t>(-3);
    linearB.words[9] = 5;           // restored before the first int vector key
    events.words[5] = 0x3F800000u;  // the rate channel's initial 1.0

    KfSequence *linearClip = BuildLinearClip();
    KfSequence *tcbClip = BuildTcbClip();
    KfSequence *eventClip = BuildEventClip("events");
    KfSequence *groupClip = BuildGroupClip();

    KfSequence *a = KfSequencePlay(linearClip, &linearA, 0x82);
    KfSequence *b = KfSequencePlay(linearClip, &linearB, 0x82);
    KfSequence *t = KfSequencePlay(tcbClip, &tcb, 0x82);
    KfSequence *e = KfSequencePlay(eventClip, &events, 0x82);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(t, nullptr);
    ASSERT_NE(e, nullptr);
    SetCallbacks(a);
    SetCallbacks(t);
    SetCallbacks(e);
    // Sequences a and t share priority 5, so the trace also pins the order of calls between
    // equals.
    KfSequenceSetPriority(a, 5);
    KfSequenceSetPriority(b, 1);
    KfSequenceSetPriority(t, 5);
    KfSequenceSetPriority(e, 0x10002);

    KfGroup *group = KfGroupCreate();
    KfSequence *m1 = KfGroupAssignSequence(group, groupClip, 0);
    KfSequence *m2 = KfGroupAssignSequence(group, groupClip, 0);
    ASSERT_NE(m1, nullptr);
    ASSERT_NE(m2, nullptr);
    // Assigning to a group passes no context, so each member gets its actor here, before the group
    // plays.
    KfSequenceSetContext(m1, &member1, 0x82);
    KfSequenceSetContext(m2, &member2, 0x82);
    KfGroupSetLoop(group, 1);
    KfGroupSetTimeScale(group, 1.5f);
    KfGroupPlay(group);
    SetCallbacks(m1);

    // This order fixes the order of the trace lines. The late actor is listed from tick 0,
    // although its sequence starts at tick 120, so its words show the fill pattern until then.
    std::vector<Actor *> actors{&linearA, &linearB, &tcb, &events, &member1, &member2, &late};
    std::ostringstream trace;
    KfSequence *lateSequence = nullptr;
    for (int tick = 0; tick < 360; ++tick) {
        // Uneven steps make ticks land at varying distances from the keys. Where both conditions
        // hold, as at tick 38, the first wins and the step is 0.05. All steps add up to about 7.58
        // s, enough for the 2.6 s event clip to wrap twice.
        const float dt = tick % 7 == 3 ? 0.05f : (tick % 11 == 5 ? 0.0123f : 1.0f / 60.0f);
        if (tick == 120) {
            lateSequence = KfSequencePlay(linearClip, &late, 0x82);
            ASSERT_NE(lateSequence, nullptr);
            SetCallbacks(lateSequence);
            KfSequenceSetPriority(lateSequence, 3);
        }
        if (tick == 150) KfSequencePause(a);
        if (tick == 170) KfSequenceResume(a);
        if (tick == 200) KfSequenceSeek(b, 1.25f, 1);
        if (tick == 230) KfSequenceSetPriority(b, 9);
        // The clock is near 5.5 s by now, past the 3.25 s end of this clip, so the stop meets a
        // sequence that has run out.
        if (tick == 260) KfSequenceStop(t);
        if (tick == 280) KfSequenceResume(t);  // back to 0: the ended TCB clip plays again
        // Cleared after the changes above and right before the tick, so calls made by a seek or
        // stop itself are left out of the trace.
        g_log.clear();
        Tick(dt);
        trace << "tick " << tick << " clock " << HexOf(g_clock) << "\n";
        for (const Actor *actor : actors) {
            trace << actor->name;
            for (int32_t w = 0; w < actor->wordCount; ++w) trace << ' ' << Hex(actor->words[w]);
            trace << "\n";
        }
        trace << "clocks";
        // lateSequence is null until tick 120 and is skipped, so this line has six entries before
        // that and seven after.
        for (KfSequence *sequence : {a, b, t, e, m1, m2, lateSequence}) {
            if (sequence == nullptr) continue;
            trace << ' ' << HexOf(KfSequenceGetCurrentTime(sequence)) << '/' << KfSequenceGetState(sequence);
        }
        trace << "\n";
        trace << "calls";
        for (const std::string &entry : g_log) trace << ' ' << entry;
        trace << "\n";
    }

    const std::string actual = trace.str();
    // The skip leaves the test here, so a run that rewrites the fixture is reported as skipped and
    // not as passed.
    if (UpdatingGoldenFiles()) {
        // Binary mode on writing and reading keeps line ends as they are, which the comparison of
        // whole strings relies on.
        std::ofstream(kFixture, std::ios::binary) << actual;
        GTEST_SKIP() << "trace written to " << kFixture;
    }
    std::ifstream in(kFixture, std::ios::binary);
    ASSERT_TRUE(in.good()) << "no fixture " << kFixture;
    std::stringstream expectedStream;
    expectedStream << in.rdbuf();
    const std::string expected = expectedStream.str();
    if (actual == expected) return;
    const std::string actualPath = std::string(kFixture) + ".actual";
    std::ofstream(actualPath, std::ios::binary) << actual;
    std::istringstream expectedLines(expected);
    std::istringstream actualLines(actual);
    std::string want;
    std::string got;
    // Counts from 1 and rises with each equal pair of lines. If one trace is the beginning of the
    // other, the search stops at the end of the shorter one and the number is one past its last
    // line.
    int line = 1;
    while (std::getline(expectedLines, want) && std::getline(actualLines, got) && want == got) ++line;
    FAIL() << "trace differs from line " << line << ":\n  expected: " << want << "\n  actual:   " << got
           << "\nthe whole trace is in " << actualPath;
}

}  // namespace
