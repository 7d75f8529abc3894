// Groups: one clock for their members, with range, loop, time scale, chapters, client timers, state
// callbacks and sub-groups.
#include "kf_test_support.h"

namespace {

using namespace kftest;

// A float ramp (0 s, 0) to (2 s, 20) played by a group on target.
KfSequence *AddRamp(KfGroup *group, float *target) {
    KfSequence *sequence = KfSequenceCreate();
    const int32_t k = KfCreateKey(sequence, KfFormatFloat, BindToContext);
    const float zero = 0.0f;
    const float twenty = 20.0f;
    KfAddKey(sequence, k, &zero, 0.0f, 0);
    KfAddKey(sequence, k, &twenty, 2.0f, 0);
    // The value is ten times the time, so 0.5 s gives 5 and 1 s gives 10. Playback writes through
    // target, so it must stay alive while the group is ticked.
    KfSequenceSetContext(sequence, target, 2);
    return KfGroupAssignSequence(group, sequence, 1);
}

void LogGroupState(KfGroup *, int32_t state, float time, void *data) {
    Log(std::string(static_cast<const char *>(data)) + ":" + std::to_string(state) + "@" + std::to_string(time));
}
// Writes to the same log in the same form as LogGroupState, so one comparison covers the order
// between a group and its members.
void LogMemberState(KfSequence *, int32_t state, float time, void *data) {
    Log(std::string(static_cast<const char *>(data)) + ":" + std::to_string(state) + "@" + std::to_string(time));
}

// Gives each test an empty log and a new group without range or members. The log is global, so
// entries left by an earlier test would break the exact comparisons. Some tests free group_
// themselves, after which the pointer may only be used as a handle to check.
class GroupTest : public KeyframerTest {
protected:
    void SetUp() override {
        KeyframerTest::SetUp();
        g_log.clear();
        group_ = KfGroupCreate();
    }
    KfGroup *group_ = nullptr;
};

TEST_F(GroupTest, NewGroupHasNoRangeYet) {
    EXPECT_EQ(KfGroupGetState(group_), 0u);
    EXPECT_EQ(KfGroupGetTimeScale(group_), 1.0f);
    // A negative total marks a group without a range. The refused empty range and zero scale below
    // must leave both the total and the scale as they were.
    EXPECT_EQ(KfGroupGetTotalTime(group_), -86400.0f);
    EXPECT_EQ(KfGroupSetRange(group_, 2.0f, 2.0f), 0);
    EXPECT_EQ(KfGroupSetTimeScale(group_, 0.0f), 0);
    EXPECT_EQ(KfGroupGetTotalTime(group_), -86400.0f);
    EXPECT_EQ(KfGroupGetTimeScale(group_), 1.0f);
    auto *stranger = reinterpret_cast<KfGroup *>(&g_clock);
    EXPECT_EQ(KfGroupPlay(stranger), 0);
    // The calls that return a time give 0 for a bad handle, which a caller cannot tell from a real
    // time of 0.
    EXPECT_EQ(KfGroupGetCurrentTime(stranger), 0.0f);
    EXPECT_EQ(KfGroupSeek(stranger, 1.0f, 0), 0.0f);
}

TEST_F(GroupTest, MembersFollowTheGroupClockWithItsScale) {
    float a = kPoison;
    float b = kPoison;
    AddRamp(group_, &a);
    KfSequence *second = AddRamp(group_, &b);
    KfSequenceSetRange(second, 0.0f, 2.0f);
    EXPECT_EQ(KfGroupGetTotalTime(group_), 2.0f);
    EXPECT_EQ(KfGroupPlay(group_), 1);
    EXPECT_EQ(KfGroupGetNumberChapter(group_), 1);
    Tick(0.5f);
    EXPECT_FLOAT_EQ(a, 5.0f);
    EXPECT_FLOAT_EQ(b, 5.0f);
    // The scale applies to the whole local time, not just to what follows the change: (0.5 + 0.25)
    // * 2 is 1.5 s, where scaling only the new part would give 1 s.
    KfGroupSetTimeScale(group_, 2.0f);
    Tick(0.25f);  // local 0.75 s, current 1.5 s
    EXPECT_FLOAT_EQ(KfGroupGetCurrentTime(group_), 1.5f);
    EXPECT_FLOAT_EQ(a, 15.0f);
    KfGroupPause(group_);
    Tick(1.0f);
    EXPECT_FLOAT_EQ(KfGroupGetCurrentTime(group_), 1.5f);
    KfGroupResume(group_);  // no time passes over the pause
    // The local time goes from 0.75 to 0.875 s, which at scale 2 is 1.75 s. The 1 s tick during
    // the pause adds nothing.
    Tick(0.125f);
    EXPECT_FLOAT_EQ(KfGroupGetCurrentTime(group_), 1.75f);
}

TEST_F(GroupTest, ClampAtTheEndAndLoopOnTheTickGrid) {
    float value = 0.0f;
    AddRamp(group_, &value);
    // The range is shorter than the 2 s ramp, so it is the range and not the last key that ends
    // the clock.
    KfGroupSetRange(group_, 0.0f, 1.0f);
    KfGroupPlay(group_);
    Tick(2.0f);
    EXPECT_EQ(KfGroupGetCurrentTime(group_), 1.0f);
    EXPECT_TRUE(KfGroupGetState(group_) & 8u);
    KfGroupSeek(group_, 0.25f, 0);  // a seek clears the end-reached bit
    EXPECT_FALSE(KfGroupGetState(group_) & 8u);

    KfGroupSetLoop(group_, 1);
    EXPECT_EQ(KfGroupGetLoop(group_), 1);
    KfGroupSeek(group_, 1.0f, 0);  // exactly the end: no fold
    EXPECT_EQ(KfGroupGetCurrentTime(group_), 1.0f);
    EXPECT_EQ(group_->wrapped, 0);
    // Folding takes off the 1 s range and adds one step of 1/4800 s, about 0.0002 s, well above
    // the test's tolerance. The local time is folded too and equals the current time, as the scale
    // is 1.
    KfGroupSeek(group_, 1.5f, 0);
    EXPECT_NEAR(KfGroupGetCurrentTime(group_), 0.5f + 1.0f / 4800.0f, 1e-6f);
    EXPECT_EQ(group_->wrapped, 1);
    EXPECT_NEAR(group_->localTime, 0.5f + 1.0f / 4800.0f, 1e-6f);
}

TEST_F(GroupTest, SeekReturnsTheRequestedTime) {
    KfGroupSetRange(group_, 0.0f, 1.0f);
    group_->localTime = 1.0f;
    // Mode 1 adds to the local time set above: 1 + 0.25 is 1.25 s.
    EXPECT_EQ(KfGroupSeek(group_, 0.25f, 1), 1.25f);  // clamped to 1 afterwards, reported as asked
    EXPECT_EQ(KfGroupGetCurrentTime(group_), 1.0f);
    // Mode 2 with -0.5 lands half a second before the range end of 1 s.
    EXPECT_EQ(KfGroupSeek(group_, -0.5f, 2), 0.5f);
    EXPECT_EQ(KfGroupGetCurrentTime(group_), 0.5f);
}

TEST_F(GroupTest, StateCallbacksHearTheGroupThenItsMembers) {
    float value = 0.0f;
    KfSequence *member = AddRamp(group_, &value);
    KfGroupSetStateCallBack(group_, LogGroupState, const_cast<char *>("g1"));
    KfGroupSetStateCallBack(group_, LogGroupState, const_cast<char *>("g2"));
    KfSequenceSetStateCallBack(member, LogMemberState, const_cast<char *>("m"));
    EXPECT_EQ(KfGroupSetStateCallBack(group_, nullptr, nullptr), 0);
    KfGroupPlay(group_);
    // The member's own play (state 1) comes first, then the group's play to everyone.
    EXPECT_EQ(g_log, (std::vector<std::string>{"m:1@0.000000", "g1:1@0.000000", "g2:1@0.000000", "m:1@0.000000"}));
    g_log.clear();
    Tick(0.5f);
    KfGroupPlay(group_);  // playing and not stopped: only a resume
    // No tick runs between these calls, so the three rounds share the time 0.5 s. Each round goes
    // to g1, g2 and then the member, with 4 from the repeated play, 3 from the pause and 2 from
    // the stop.
    KfGroupPause(group_);
    KfGroupStop(group_);
    EXPECT_EQ(g_log, (std::vector<std::string>{"g1:4@0.500000", "g2:4@0.500000", "m:4@0.500000", "g1:3@0.500000",
                                               "g2:3@0.500000", "m:3@0.500000", "g1:2@0.500000", "g2:2@0.500000",
                                               "m:2@0.500000"}));
    g_log.clear();
    // State 1 does not come back here: a play after a stop reports 5 for the return to 0 and then
    // 4.
    KfGroupPlay(group_);  // from stopped: back to 0, then resume
    EXPECT_EQ(g_log, (std::vector<std::string>{"g1:5@0.000000", "g2:5@0.000000", "m:5@0.000000", "g1:4@0.000000",
                                               "g2:4@0.000000", "m:4@0.000000"}));
    EXPECT_EQ(KfGroupGetCurrentTime(group_), 0.0f);
}

TEST_F(GroupTest, ChaptersAreSortedAndTheFirstIsCurrentEvenWhenLater) {
    KfChapter chapter{};
    // The order 2, 1, 3 covers an insertion in front and one at the end. One struct is reused for
    // the adds, so the group must keep its own copy of each chapter.
    for (float time : {2.0f, 1.0f, 3.0f}) {
        chapter.time = time;
        std::snprintf(chapter.name, sizeof chapter.name, "at %g", time);
        EXPECT_EQ(KfGroupAddChapter(group_, &chapter), 1);
    }
    // A chapter at an existing time replaces the old one in place: the count stays 3 and index 1
    // gets the new name.
    chapter.time = 2.0f;
    std::strcpy(chapter.name, "replaced");
    KfGroupAddChapter(group_, &chapter);
    EXPECT_EQ(KfGroupAddChapter(group_, nullptr), 0);
    ASSERT_EQ(KfGroupGetNumberChapter(group_), 3);
    EXPECT_EQ(KfGroupGetChapterInfo(group_, 0)->time, 1.0f);
    EXPECT_STREQ(KfGroupGetChapterInfo(group_, 1)->name, "replaced");
    EXPECT_EQ(KfGroupGetChapterInfo(group_, 2)->time, 3.0f);
    EXPECT_EQ(KfGroupGetChapterInfo(group_, 3), nullptr);
    EXPECT_EQ(KfGroupGetChapterInfo(group_, -1), nullptr);
    EXPECT_EQ(group_->rangeEnd, 3.0f);  // appended chapters raise the range end

    // The current chapter is the last one that starts at or before the current time, so 2.5 s is
    // in chapter 1. Before the first chapter, as at 0.5 s, the index is 0 and not an error.
    const struct {
        float time;
        int32_t chapter;
    } cases[] = {{0.5f, 0}, {1.0f, 0}, {2.0f, 1}, {2.5f, 1}, {3.0f, 2}, {9.0f, 2}};
    for (const auto &c : cases) {
        // Writing the field directly tests the lookup alone, without a seek that would clamp 9 s
        // to the range.
        group_->currentTime = c.time;
        EXPECT_EQ(KfGroupGetCurrentChapter(group_), c.chapter) << c.time;
        EXPECT_EQ(KfGroupGetCurrentChapterInfo(group_), KfGroupGetChapterInfo(group_, c.chapter));
    }
    // Choosing a chapter moves the clock to its start, and the clock is clamped to the range, so a
    // range that holds 3 s is set first.
    KfGroupSetRange(group_, 0.0f, 5.0f);
    EXPECT_EQ(KfGroupSetCurrentChapter(group_, 3), 0);
    EXPECT_EQ(KfGroupSetCurrentChapter(group_, 2), 1);
    EXPECT_EQ(KfGroupGetCurrentTime(group_), 3.0f);
}

TEST_F(GroupTest, ManyChaptersGrowTheArray) {
    KfChapter chapter{};
    // Falling times put each new chapter in front, so the existing ones must move each time, also
    // when the array grows.
    for (int i = 40; i > 0; --i) {
        chapter.time = static_cast<float>(i);
        KfGroupAddChapter(group_, &chapter);
    }
    ASSERT_EQ(KfGroupGetNumberChapter(group_), 40);
    // Growth in steps of 16, as for keys, would give 48 here.
    EXPECT_EQ(group_->chapterCapacity, 64);
    for (int i = 0; i < 40; ++i) EXPECT_EQ(KfGroupGetChapterInfo(group_, i)->time, static_cast<float>(i + 1));
}

TEST_F(GroupTest, FirstPlayMakesOneDefaultChapter) {
    KfGroupPlay(group_);
    // The second play must find the default chapter and not add another.
    KfGroupPlay(group_);
    ASSERT_EQ(KfGroupGetNumberChapter(group_), 1);
    EXPECT_EQ(KfGroupGetChapterInfo(group_, 0)->kind, 1u);
    EXPECT_EQ(KfGroupGetChapterInfo(group_, 0)->time, 0.0f);
    EXPECT_EQ(KfGroupGetCurrentChapter(group_), 0);
}

// A client clock that the test sets, with its notifications logged.
struct ClientClock {
    float now = 0.0f;
};
// user1 carries the clock's address as an integer, so the ClientClock must outlive its use by the
// group.
float ReadClient(uintptr_t user1, uintptr_t) { return reinterpret_cast<ClientClock *>(user1)->now; }
void NotifyClient(int32_t code, uintptr_t, uintptr_t user2) {
    Log("notify:" + std::to_string(code) + "/" + std::to_string(user2));
}
// Mode 1 moves the clock by time, and any other mode sets it to time. The returned value is what
// KfGroupSeek reports: 1 + 0.5 gives 1.5.
float SeekClient(float time, int32_t mode, uintptr_t user1, uintptr_t) {
    auto *clock = reinterpret_cast<ClientClock *>(user1);
    clock->now = mode == 1 ? clock->now + time : time;
    return clock->now;
}

TEST_F(GroupTest, AttachedTimerDrivesTheGroup) {
    ClientClock clock;
    const KfTimer timer{ReadClient, NotifyClient, SeekClient, reinterpret_cast<uintptr_t>(&clock), 7};
    EXPECT_EQ(KfGroupAttachTimer(group_, nullptr), 0);
    EXPECT_EQ(KfGroupAttachTimer(group_, &timer), 1);
    EXPECT_EQ(KfGroupGetTimerRead(group_), ReadClient);
    float value = 0.0f;
    AddRamp(group_, &value);
    KfGroupPlay(group_);
    clock.now = 1.0f;
    Tick(0.001f);  // the engine clock barely moves; the client's says 1 s
    EXPECT_FLOAT_EQ(value, 10.0f);
    EXPECT_EQ(KfGroupSeek(group_, 0.5f, 1), 1.5f);
    EXPECT_EQ(clock.now, 1.5f);
    KfGroupPause(group_);
    KfGroupStop(group_);
    // These codes are not the state callback's: a stop is 4 here but 2 there. The seek leaves no
    // entry.
    EXPECT_EQ(g_log, (std::vector<std::string>{"notify:1/7", "notify:3/7", "notify:4/7"}));
}

KfGroup *g_announced = nullptr;
int g_announcements = 0;
void AnnounceGroup(KfGroup *group) {
    g_announced = group;
    ++g_announcements;
}

TEST_F(GroupTest, GroupPlayCallbackHearsTopLevelPlaysAndTheirFree) {
    // The counter is global, so it starts from 0 here whatever ran before.
    g_announcements = 0;
    KfGroupSetCallbackGroupPlay(AnnounceGroup);
    KfGroup *child = KfGroupCreate();
    // As a sub-group, the child plays without an announcement; only the parent's play is
    // announced.
    KfGroupAssignGroup(group_, child);
    KfGroupPlay(child);
    EXPECT_EQ(g_announcements, 0);
    KfGroupPlay(group_);
    EXPECT_EQ(g_announced, group_);
    // Freeing the announced group calls the function again with null, so a listener can drop its
    // pointer. That is the second announcement.
    KfGroupFree(group_);
    EXPECT_EQ(g_announced, nullptr);
    EXPECT_EQ(g_announcements, 2);
    // The callback is set without naming a group, so it is cleared here to keep later tests from
    // calling AnnounceGroup.
    KfGroupSetCallbackGroupPlay(nullptr);
}

TEST_F(GroupTest, SubGroupsCopyTheirParentsTimeOfTheSameTick) {
    float value = 0.0f;
    // Children made first, so that on 64-bit their handles would usually sort before the parent's.
    KfGroup *child = KfGroupCreate();
    KfGroup *grandchild = KfGroupCreate();
    KfGroup *parent = KfGroupCreate();
    EXPECT_EQ(KfGroupAssignGroup(parent, child), 1);
    EXPECT_EQ(KfGroupAssignGroup(child, grandchild), 1);
    // Assigning a group under a top-level parent puts it one below the top level of 65535.
    EXPECT_EQ(child->level, 65534u);
    EXPECT_EQ(KfGroupAssignGroup(grandchild, parent), 0);  // no cycles
    EXPECT_EQ(KfGroupAssignGroup(child, child), 0);
    KfGroupSetRange(parent, 0.0f, 10.0f);
    KfGroupSetRange(child, 0.0f, 10.0f);  // the time rule still applies to a child's copied time
    AddRamp(grandchild, &value);
    // Playing the deepest group first is the reverse of the order the tick needs. One tick of 1 s
    // must still bring the three groups to 1 s, which puts the ramp at 10.
    KfGroupPlay(grandchild);
    KfGroupPlay(child);
    KfGroupPlay(parent);
    Tick(1.0f);
    EXPECT_EQ(KfGroupGetCurrentTime(child), 1.0f);
    EXPECT_EQ(KfGroupGetCurrentTime(grandchild), 1.0f);
    EXPECT_FLOAT_EQ(value, 10.0f);
    // Only the direct parent can release a group. Once its own parent lets it go, the grandchild
    // is back at the top level.
    EXPECT_EQ(KfGroupReleaseGroup(parent, grandchild), 0);
    EXPECT_EQ(KfGroupReleaseGroup(child, grandchild), 1);
    EXPECT_EQ(grandchild->level, 65535u);
}

TEST_F(GroupTest, FreeingAParentOrChildLeavesNothingDangling) {
    KfGroup *child = KfGroupCreate();
    KfGroup *grandchild = KfGroupCreate();
    KfGroupAssignGroup(group_, child);
    KfGroupAssignGroup(child, grandchild);
    KfGroupPlay(group_);
    KfGroupPlay(child);
    KfGroupPlay(grandchild);
    KfGroupFree(child);  // in the middle: the grandchild goes back to the top level
    EXPECT_EQ(grandchild->parent, nullptr);
    EXPECT_EQ(grandchild->level, 65535u);
    // The ticks after each free would reach any link still pointing at the freed group.
    Tick(0.5f);
    KfGroupFree(group_);
    Tick(0.5f);
    EXPECT_EQ(KfGroupGetCurrentTime(grandchild), 0.0f);  // without a range the clamp ends at range end 0
}

TEST_F(GroupTest, FreeingAGroupFreesItsMembers) {
    float value = 0.0f;
    KfSequence *member = AddRamp(group_, &value);
    KfGroupPlay(group_);
    KfGroupFree(group_);
    EXPECT_EQ(KfCheckSequence(member), nullptr);
    EXPECT_EQ(KfCheckGroup(group_), nullptr);
    // An empty playing list shows that the freed member is no longer there for a tick to visit.
    EXPECT_EQ(g_kf.globals->sorter.playing->count, 0);
}

TEST_F(GroupTest, DuplicateIsAnUnplayedCopyWithItsOwnMembersAndChapters) {
    float value = 0.0f;
    AddRamp(group_, &value);
    KfGroupSetLoop(group_, 1);
    KfGroupSetStateCallBack(group_, LogGroupState, const_cast<char *>("g"));
    ClientClock clock;
    const KfTimer timer{ReadClient, nullptr, nullptr, reinterpret_cast<uintptr_t>(&clock), 0};
    KfGroupAttachTimer(group_, &timer);
    KfGroup *parent = KfGroupCreate();
    KfGroupAssignGroup(parent, group_);
    // This play adds the default chapter, which gives the copy a chapter to duplicate into its own
    // array.
    KfGroupPlay(group_);
    KfGroup *copy = KfGroupDuplicate(group_);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->id, group_->id);
    EXPECT_EQ(KfGroupGetState(copy), 16u);  // the loop setting stays; the playing state does not
    EXPECT_EQ(copy->parent, nullptr);
    // The timer and the parent stay with the original, while the state callback is carried over,
    // as the log entry from the copy's play shows.
    EXPECT_EQ(KfGroupGetTimerRead(copy), nullptr);
    EXPECT_EQ(copy->members->count, 1);
    EXPECT_NE(copy->chapters, group_->chapters);
    EXPECT_EQ(KfGroupGetNumberChapter(copy), 1);
    EXPECT_EQ(KfGroupGetTotalTime(copy), 2.0f);
    g_log.clear();
    KfGroupPlay(copy);  // a real first play
    EXPECT_EQ(g_log.front(), "g:1@0.000000");
    // The copy's member must survive, since freeing a group frees the members it holds.
    KfGroupFree(group_);
    EXPECT_EQ(copy->members->count, 1);
}

void FreeGroupOnState(KfGroup *group, int32_t, float, void *) { KfGroupFree(group); }

TEST_F(GroupTest, StateCallbackMayFreeItsGroup) {
    float value = 0.0f;
    AddRamp(group_, &value);
    // Registered before the logging callback, so the group is gone before "late" gets its turn and
    // the log must stay empty. The play that led to the free still returns 1.
    KfGroupSetStateCallBack(group_, FreeGroupOnState, nullptr);
    KfGroupSetStateCallBack(group_, LogGroupState, const_cast<char *>("late"));
    EXPECT_EQ(KfGroupPlay(group_), 1);
    EXPECT_EQ(KfCheckGroup(group_), nullptr);
    EXPECT_TRUE(g_log.empty());
    Tick(0.5f);
}

TEST_F(GroupTest, LastGroupIsStoredUnchecked) {
    auto *anything = reinterpret_cast<KfGroup *>(&g_clock);
    // The pointer is no group, yet it comes back unchanged, unlike with the calls that check their
    // handle. It is set to null at the end so that it does not outlast the test.
    KfSetLastGroup(anything);
    EXPECT_EQ(KfGetLastGroup(), anything);
    KfSetLastGroup(nullptr);
}

}  // namespace
