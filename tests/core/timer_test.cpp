// The engine clock: start, release, the custom reader and the fallback millisecond clock.
#include <gtest/gtest.h>

#include "core/timer_source.h"
#include "kiro/timer.h"

namespace {

float g_customTime = 0.0f;
float ReadCustom() { return g_customTime; }

// A fake source: the counter and the millisecond clock read whatever the test sets.
int64_t g_counter = 0;
// While this is false the fake counter reports failure, which sends TimerInit to the millisecond
// clock.
bool g_counterWorks = true;
uint32_t g_milliseconds = 0;
bool ReadFakeCounter(int64_t *count) {
    *count = g_counter;
    return g_counterWorks;
}
uint32_t ReadFakeMilliseconds() { return g_milliseconds; }

class TimerTest : public ::testing::Test {
protected:
    void SetUp() override {
        TimerRelease();
        TimerSetCustom(nullptr);
        g_counterWorks = true;
        // At 1000000 counts a second, a counter step of 2000000 reads as 2 seconds.
        const TimerSource fake{ReadFakeCounter, 1000000, ReadFakeMilliseconds};
        SetTimerSource(&fake);
    }
    // Takes the fake away again, since the EngineClock test runs without this fixture and needs a
    // clock that moves by itself.
    void TearDown() override {
        TimerRelease();
        SetTimerSource(nullptr);
    }
};

TEST_F(TimerTest, ReadsZeroBeforeTheStartAndAfterTheRelease) {
    EXPECT_EQ(TimerRead(), 0.0f);
    // Starting at 5 shows that the reading is a difference: (2000005 - 5) / 1000000 = 2.
    g_counter = 5;
    TimerInit();
    g_counter = 2000005;
    EXPECT_FLOAT_EQ(TimerRead(), 2.0f);
    TimerRelease();
    EXPECT_EQ(TimerRead(), 0.0f);
}

TEST_F(TimerTest, CustomReaderWinsUntilTheRelease) {
    g_customTime = 12.5f;
    EXPECT_EQ(TimerSetCustom(ReadCustom), 1);
    EXPECT_EQ(TimerRead(), 12.5f);
    TimerInit();  // survives a start
    EXPECT_EQ(TimerRead(), 12.5f);
    TimerSetCustom(nullptr);
    g_counter = 0;
    TimerInit();
    TimerSetCustom(ReadCustom);
    TimerRelease();
    EXPECT_EQ(TimerRead(), 0.0f);
}

TEST_F(TimerTest, CalcRateStartsTheClock) {
    EXPECT_NEAR(TimerCalcRate(60.0f), 1.0f / 60.0f, 1e-7f);
    // The step is relative because the counter still holds whatever an earlier test left in it.
    g_counter += 500000;
    EXPECT_GT(TimerRead(), 0.0f);
}

TEST_F(TimerTest, MillisecondFallbackSurvivesAWrap) {
    g_counterWorks = false;
    g_milliseconds = 0xFFFFFF00u;
    TimerInit();
    // Unsigned subtraction carries across the wrap: 0x100 - 0xFFFFFF00 = 0x200, which is 512.
    g_milliseconds = 0x100u;  // 512 ms later, across the wrap
    EXPECT_FLOAT_EQ(TimerRead(), 0.512f);
    EXPECT_NEAR(TimerCalcRate(100.0f), 0.01f, 1e-7f);
}

TEST(EngineClock, MonotonicClockMovesForward) {
    TimerInit();
    const float first = TimerRead();
    float later = first;
    // The cap on reads turns a stopped clock into a failed expectation instead of an endless loop.
    for (int i = 0; i < 1000000 && later == first; ++i) later = TimerRead();
    EXPECT_GE(first, 0.0f);
    EXPECT_GT(later, first);
    TimerRelease();
}

}  // namespace
