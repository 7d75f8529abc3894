// Shared set-up of the keyframer tests: a hand-driven clock, a started keyframer, and binders.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "keyframer/kf_records.h"
#include "kiro/keyframer.h"
#include "kiro/timer.h"

namespace kftest {

inline float g_clock = 0.0f;
inline float ReadTestClock() { return g_clock; }

// Every test starts with a fresh keyframer on a clock that only moves when the test says so, and
// ticks on every KfUpdate.
class KeyframerTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_clock = 0.0f;
        TimerSetCustom(ReadTestClock);
        ASSERT_EQ(KfInit(), 1);
        KfRefreshSet(0.0f);
    }
    void TearDown() override {
        KfRelease();
        TimerSetCustom(nullptr);
    }

    static void Tick(float seconds) {
        g_clock += seconds;
        KfUpdate();
    }
};

// A value that no evaluation produces, written before a call so that an unwritten target shows.
constexpr float kPoison = -12345.0f;

// Binders: the context is the address of the value to animate.
inline int32_t BindToContext(void **target, KfSequence *, int32_t, void *context) {
    *target = context;
    return 1;
}

inline int32_t BindNothing(void **, KfSequence *, int32_t, void *) { return 1; }

// A log of callbacks, each entry "what:who".
inline std::vector<std::string> g_log;

inline void Log(const std::string &entry) { g_log.push_back(entry); }

}  // namespace kftest
