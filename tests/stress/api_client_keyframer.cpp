// The random client's keyframer calls beside playing: the accessors of sequences, channels, keys and
// groups, the callbacks (state, pre, update and post, event-key release, channel walks, the group
// that plays), a clock of the client's attached to a group, copies of groups, the frame-counter
// sequence, and the keyframer's global switches. Channel numbers and chapter indices are drawn past
// the ends too: the keyframer refuses them.
#include <cmath>
#include <string>

#include "stress/api_client.h"

namespace {

// What the callbacks were told, so that the calls are not optimised away; nothing else reads it.
int callbackCalls = 0;

// These callbacks only count and call nothing in the keyframer, so the client's pools never change
// from inside one.
void CountSequenceState(KfSequence *, int32_t, float, void *) { ++callbackCalls; }
void CountGroupState(KfGroup *, int32_t, float, void *) { ++callbackCalls; }
void CountSequenceCall(void *, void *) { ++callbackCalls; }
void CountReleasedKey(KfSequence *, uintptr_t, uintptr_t) { ++callbackCalls; }
void CountGroupPlay(KfGroup *) { ++callbackCalls; }
int32_t CountChannel(KfSequence *, int32_t, void *data) {
    ++callbackCalls;
    return data != nullptr ? 1 : 0;  // with data every channel, without it the first only
}

// Ignores its two words and reads the client's clock, so a group with its own timer still runs on
// repeatable time.
float TimerClock(uintptr_t, uintptr_t) { return ApiClient::ReadClock(); }
void TimerNotify(int32_t, uintptr_t, uintptr_t) { ++callbackCalls; }
float TimerSeek(float time, int32_t, uintptr_t, uintptr_t) { return time; }

}  // namespace

// Draws a sequence and a group, then runs one of eight groups of calls on them. Either may be null
// when its pool is empty, and the cases that need one return at once. Cases that may end a
// sequence or group finish with Prune, so that a later call does not pick a dead handle.
void ApiClient::KeyframerMore() {
    KfSequence **pickedSequence = Pick(sequences_);
    KfGroup **pickedGroup = Pick(groups_);
    // The handle is copied out of the pool: a later push_back may move the pool's storage and
    // leave the picked slot dangling.
    KfSequence *s = pickedSequence != nullptr ? *pickedSequence : nullptr;
    KfGroup *g = pickedGroup != nullptr ? *pickedGroup : nullptr;
    const int32_t channel = Int(0, 4);
    switch (Int(0, 7)) {
    case 0:
        if (s == nullptr) return;
        Note("sequence getters");
        API(KfSequenceGetState)(s);
        API(KfSequenceGetLoop)(s);
        API(KfSequenceGetPriority)(s);
        API(KfSequenceGetCurrentTime)(s);
        API(KfSequenceGetTotalTime)(s);
        API(KfSequenceGetGroup)(s);
        // An unbound sequence may have no context, and then there is nothing to look up. The
        // lookup need only find some sequence, not this one, as the check is against null alone.
        if (void *context = API(KfSequenceGetContext)(s, Chance(50) ? static_cast<uint32_t>(KfContextUnchecked) : 0u)) {
            if (API(KfSequenceGetFromContext)(context) == nullptr)
                Fail("KfSequenceGetFromContext finds no sequence of a bound context");
        }
        break;
    case 1: {
        if (s == nullptr) return;
        switch (Int(0, 4)) {
        case 0:
            Note("KfSequenceSetPriority");
            API(KfSequenceSetPriority)(s, static_cast<uint32_t>(Int(0, 0x30000)));
            break;
        case 1:
            // The word the sequence follows lives as long as the client.
            if (priorities_.size() < 8) priorities_.push_back(static_cast<uint32_t>(Int(0, 9)));
            Note("KfSequenceSetPriorityPointer");
            // The pool is a deque because push_back leaves its existing elements in place; in a
            // vector, growth would move the words that sequences point at. The push above
            // guarantees at least one word to draw.
            API(KfSequenceSetPriorityPointer)
            (s, &priorities_[static_cast<size_t>(Int(0, static_cast<int>(priorities_.size()) - 1))]);
            // Drawn again, so it may change a word that another sequence follows, whose priority
            // then changes without any call being made.
            priorities_[static_cast<size_t>(Int(0, static_cast<int>(priorities_.size()) - 1))] =
                static_cast<uint32_t>(Int(0, 9));
            break;
        case 2: {
            // Each function stays null about three times in ten, all three in about 3% of blocks.
            // The data pointers are set regardless, so data without a function is covered too.
            KfCallBackBlock block = {};
            if (Chance(70)) block.pre = CountSequenceCall;
            if (Chance(70)) block.update = CountSequenceCall;
            if (Chance(70)) block.post = CountSequenceCall;
            block.preData = block.updateData = block.postData = &callbackCalls;
            Note("KfSequenceSetCallBack");
            API(KfSequenceSetCallBack)(s, &block);
            break;
        }
        case 3:
            Note("KfSequenceSetStateCallBack");
            API(KfSequenceSetStateCallBack)(s, CountSequenceState, &callbackCalls);
            break;
        default:
            Note("KfSequenceUpdate");
            API(KfSequenceUpdate)(s);
            break;
        }
        // Asks the keyframer about every handle kept, so a sequence that one of the calls above
        // ended is dropped here.
        Prune();
        break;
    }
    case 2: {
        if (s == nullptr) return;
        Note("channel calls");
        // One time serves the add, the lookup and the information, so about half the lookups aim
        // at a key just added and the others at whatever is there.
        const float time = Real(-1, 5);
        if (Chance(50)) {
            const float values[4] = {Real(-10, 10), Real(-10, 10), Real(-10, 10), Real(-1, 1)};
            API(KfAddKey)(s, channel, values, time, 0);
        }
        API(KfGetKey)(s, channel, time);
        KfKeyInfo info = {Real(-1, 1), Real(-1, 1), Real(-1, 1), Real(0, 1), Real(0, 1)};
        API(KfSetKeyInfo)(s, channel, &info, time);
        // The information handed over just above must not be reported back: any answer but 0
        // fails.
        if (API(KfGetKeyInfo)(s, channel) != 0) Fail("KfGetKeyInfo reports key information");
        const int32_t format = API(KfGetKeyFormat)(s, channel);
        // Only a key in formats 2 to 5 is converted, any other answer is left alone. The format
        // asked for runs from 1 to 7, one below and two above that range.
        if (format >= 2 && format <= 5 && Chance(50)) API(KfChangeKeyFormat)(s, channel, Int(1, 7));
        API(KfGetInterpolationType)(s, channel);
        API(KfGetKeyExtrapolator)(s, channel);
        // One time in five null is passed, in place of a callback set earlier.
        API(KfSetKeyReleaseKey)(s, channel, Chance(80) ? CountReleasedKey : nullptr);
        API(KfEnumKey)(s, CountChannel, Chance(50) ? &callbackCalls : nullptr);
        break;
    }
    case 3: {
        Note("KfSequenceCreateByFramesPerSec");
        // The rate may be zero or negative, and a null answer is accepted.
        if (KfSequence *counter = API(KfSequenceCreateByFramesPerSec)(Int(-5, 60))) {
            sequences_.push_back(counter);
            if (Chance(60)) {
                Note("KfSequencePlay (client object)");
                // The client object is kept to the end, so the sequence never holds a pointer to a
                // freed one.
                API(KfSequencePlay)(counter, ClientObject(), Chance(50) ? static_cast<uint32_t>(KfPlayInPlace) : 0u);
            }
        }
        Prune();
        break;
    }
    case 4:
        if (g == nullptr) return;
        Note("group getters");
        API(KfGroupGetState)(g);
        API(KfGroupGetLoop)(g);
        API(KfGroupGetCurrentTime)(g);
        API(KfGroupGetTotalTime)(g);
        // Case 5 asks for a scale of 0 on purpose, so this fails if the group ever keeps it.
        if (!(API(KfGroupGetTimeScale)(g) != 0.0f)) Fail("a group's time scale of 0");
        API(KfGroupGetTimerRead)(g);
        {
            const int32_t chapters = API(KfGroupGetNumberChapter)(g);
            const int32_t current = API(KfGroupGetCurrentChapter)(g);
            API(KfGroupGetCurrentChapterInfo)(g);
            // Reaches one past either end: with 3 chapters, -1 and 3 must give null and 0 to 2
            // must not. The comparison of the two truths fails a mismatch in either direction.
            const int32_t index = Int(-1, chapters);
            if ((API(KfGroupGetChapterInfo)(g, index) != nullptr) != (index >= 0 && index < chapters)) {
                Fail("KfGroupGetChapterInfo of chapter " + std::to_string(index) + " of " + std::to_string(chapters));
            }
            // With no chapters any current chapter from 0 up is accepted, since there is no upper
            // end to hold it to.
            if (current < 0 || (chapters > 0 && current >= chapters)) Fail("the current chapter past the chapters");
        }
        break;
    case 5: {
        if (g == nullptr) return;
        switch (Int(0, 6)) {
        case 0:
            Note("KfGroupSetTimeScale");
            API(KfGroupSetTimeScale)(g, Chance(10) ? 0.0f : Real(-3, 3));
            break;
        case 1:
            Note("KfGroupSetStateCallBack");
            API(KfGroupSetStateCallBack)(g, CountGroupState, &callbackCalls);
            break;
        case 2: {
            // Static, so that a timer stays valid for a group that keeps its address after this
            // call. The three are a full timer, a clock alone and one without a clock.
            static const KfTimer timers[] = {{TimerClock, TimerNotify, TimerSeek, 1, 2},
                                             {TimerClock, nullptr, nullptr, 0, 0},
                                             {nullptr, TimerNotify, nullptr, 0, 0}};
            Note("KfGroupAttachTimer");
            API(KfGroupAttachTimer)(g, &timers[Int(0, 2)]);
            break;
        }
        case 3:
            Note("KfGroupResume");
            API(KfGroupResume)(g);
            break;
        case 4:
            Note("KfGroupUpdate");
            API(KfGroupUpdate)(g);
            break;
        case 5:
            // The sequence and the group were drawn apart, so the sequence may well belong to
            // another group or to none.
            if (s != nullptr) {
                Note("KfGroupReleaseSequence");
                API(KfGroupReleaseSequence)(g, s);
            }
            break;
        default:
            // The limit matters because copies join the pool and can be copied in turn.
            if (groups_.size() < 4) {
                Note("KfGroupDuplicate");
                if (KfGroup *copy = API(KfGroupDuplicate)(g)) groups_.push_back(copy);
            }
            break;
        }
        Prune();
        break;
    }
    case 6: {
        Note("remembered group and sequence");
        // The group or the sequence may be null here, and null has to come back like any other
        // value.
        API(KfSetLastGroup)(g);
        if (API(KfGetLastGroup)() != g) Fail("KfGetLastGroup is not the group remembered");
        API(KfSetLastSequence)(s);
        if (API(KfGetLastSequence)() != s) Fail("KfGetLastSequence is not the sequence remembered");
        const float time = Real(-2, 8);
        API(KfKeySetLastTime)(time);
        // Compared exactly, as the time is only stored and read back, with no arithmetic between.
        if (API(KfKeyGetLastTime)() != time) Fail("KfKeyGetLastTime is not the time set");
        break;
    }
    default:
        Note("keyframer switches");
        API(KfRefreshGet)();
        API(KfGetLastRefreshTime)();
        // Both 3 and 4 resume, so resuming is twice as likely as stopping or pausing and the
        // keyframer does not stay halted for long.
        switch (Int(0, 4)) {
        case 0: API(KfStop)(); break;
        case 1: API(KfPause)(); break;
        case 2: API(KfGroupSetCallbackGroupPlay)(Chance(70) ? CountGroupPlay : nullptr); break;
        default: API(KfResume)(); break;
        }
        // The clock only moves forward, by at most 0.05 a time, and before the update so that the
        // update sees the new time.
        clock_ += Real(0, 0.05f);
        API(KfUpdate)();
        Prune();
        break;
    }
}
