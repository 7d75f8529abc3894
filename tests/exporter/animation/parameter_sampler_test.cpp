// The slope rule of the parameter samplers, over scripted parameters and a store that logs its keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include <control.h>
#include <maxapi.h>

#include "animation/parameter_sampler.h"

namespace {

// The parameter under test and what the callbacks saw; plain functions reach them here.
std::function<float(TimeValue)> g_curve;
bool g_forever = false;  // the reader says the value holds for all time
std::vector<std::pair<TimeValue, float>> g_stored;
std::vector<TimeValue> g_cleared;
std::vector<std::pair<TimeValue, std::vector<float>>> g_colorStored;

float Read(TimeValue t, Interval *valid) {
    if (g_forever) {
        *valid = FOREVER;
    } else {
        valid->Set(t, t);
    }
    return g_curve(t);
}
void Store(TimeValue t, float value) { g_stored.emplace_back(t, value); }

// A host controller read as the light readers read: the validity starts at forever and the host
// narrows it to the stretch where the value holds.
Control *g_control = nullptr;
float ReadControl(TimeValue t, Interval *valid) {
    *valid = FOREVER;
    float value = 0.0f;
    g_control->GetValue(t, &value, *valid);
    return value;
}

// The stored keys' straight lines at t, held beyond the ends.
float KeyedValueAt(const std::vector<std::pair<TimeValue, float>> &keys, TimeValue t) {
    if (t <= keys.front().first) return keys.front().second;
    for (size_t i = 1; i < keys.size(); ++i) {
        if (t <= keys[i].first) {
            const auto &[k0, v0] = keys[i - 1];
            const auto &[k1, v1] = keys[i];
            return v0 + (v1 - v0) * static_cast<float>(t - k0) / static_cast<float>(k1 - k0);
        }
    }
    return keys.back().second;
}
void Clear(TimeValue t) { g_cleared.push_back(t); }

// Red follows the curve, green twice the curve until frame 50 then holds, blue holds at 7.
void ReadColor(TimeValue t, Interval *valid, float color[4]) {
    valid->Set(t, t);
    const float v = g_curve(t);
    color[0] = v;
    color[1] = 2.0f * g_curve(std::min(t, 50 * 160));
    color[2] = 7.0f;
    color[3] = 0.0f;
}
void StoreColor(TimeValue t, const float color[4]) {
    g_colorStored.emplace_back(t, std::vector<float>(color, color + 4));
}

constexpr TimeValue kFrame = 160;
constexpr TimeValue kEnd = 100 * kFrame;

class ParameterSamplerTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetTicksPerFrame(kFrame);
        g_stored.clear();
        g_cleared.clear();
        g_colorStored.clear();
        g_forever = false;
    }
};

TEST(ParameterSlope, NearestIntegerWithoutWrapping) {
    struct Case {
        const char *name;
        TimeValue k;
        float v0;
        TimeValue t;
        float v;
        float scale;
        int64_t slope;
    };
    const Case cases[] = {
        {"constant", 0, 0.5f, 160, 0.5f, 8388608.0f, 0},
        {"opacity ramp", 0, 0.0f, 160, 1.0f, 8388608.0f, 52429},
        {"falling", 160, 1.0f, 320, 0.0f, 8388608.0f, -52429},
        {"tie to even", 0, 0.0f, 2, 5.0f, 1.0f, 2},
        {"steep beyond 32 bits", 0, 0.0f, 160, 200000.0f, 2097152.0f, 2621440000LL},
        {"steeper, other sign", 0, 0.0f, 160, -400000.0f, 2097152.0f, -5242880000LL},
        {"no ticks between", 160, 0.0f, 160, 1.0f, 65536.0f, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ParameterSlope(c.k, c.v0, c.t, c.v, c.scale), c.slope);
    }
}

TEST_F(ParameterSamplerTest, FloatRunsBecomeKeys) {
    struct Case {
        const char *name;
        std::function<float(TimeValue)> curve;
        TimeValue start, end;
        float scale;
        bool forever;
        std::vector<std::pair<TimeValue, float>> stored;
        std::vector<TimeValue> cleared;
    };
    const auto rampThenHold = [](float top) {
        return [top](TimeValue t) { return top * static_cast<float>(std::min(t, 50 * kFrame)) / (50.0f * kFrame); };
    };
    const Case cases[] = {
        {"constant", [](TimeValue) { return 0.5f; }, 0, kEnd, 8388608.0f, false, {{0, 0.5f}}, {0}},
        {"ramp",
         [](TimeValue t) { return static_cast<float>(t) / kEnd; },
         0,
         kEnd,
         8388608.0f,
         false,
         {{0, 0.0f}, {kEnd, 1.0f}},
         {}},
        {"ramp then hold",
         rampThenHold(1.0f),
         0,
         kEnd,
         8388608.0f,
         false,
         {{0, 0.0f}, {50 * kFrame, 1.0f}, {kEnd, 1.0f}},
         {}},
        // 200000 a frame: a slope of 2621440000 at the 2^21 scale, exact in single precision.
        {"steep ramp then hold",
         [](TimeValue t) { return 200000.0f * static_cast<float>(std::min(t, 50 * kFrame) / kFrame); },
         0,
         kEnd,
         2097152.0f,
         false,
         {{0, 0.0f}, {50 * kFrame, 1.0e7f}, {kEnd, 1.0e7f}},
         {}},
        {"start equal to end",
         [](TimeValue t) { return static_cast<float>(t); },
         800,
         800,
         2097152.0f,
         false,
         {{800, 800.0f}},
         {}},
        {"valid forever", [](TimeValue) { return 2.0f; }, 0, kEnd, 2097152.0f, true, {{kEnd, 2.0f}}, {}},
        {"unaligned start",
         [](TimeValue t) { return t < 0 ? 0.0f : 1.0f; },
         -250,
         4 * kFrame,
         2097152.0f,
         false,
         {{-250, 0.0f}, {0, 1.0f}, {4 * kFrame, 1.0f}},
         {}},
        // The first step from -100 goes to 160; tick 0 is sampled on the way, so the value held up to 0 is
        // keyed there and the ramp starts where the host starts it.
        {"held across 0 from a start off a frame",
         [](TimeValue t) { return static_cast<float>(std::clamp(t, 0, 10 * kFrame)) / (10.0f * kFrame); },
         -100,
         20 * kFrame,
         8388608.0f,
         false,
         {{-100, 0.0f}, {0, 0.0f}, {10 * kFrame, 1.0f}, {20 * kFrame, 1.0f}},
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        g_stored.clear();
        g_cleared.clear();
        g_curve = c.curve;
        g_forever = c.forever;
        SampleFloatParameter(c.start, c.end, c.scale, Clear, Store, Read);
        EXPECT_EQ(g_stored, c.stored);
        EXPECT_EQ(g_cleared, c.cleared);
    }
}

// Where the host says a value holds over a stretch, the sampler jumps over it; the keys it leaves still
// give the host's value at every frame of the range.
TEST_F(ParameterSamplerTest, KeysFollowAHostThatReportsHeldStretches) {
    struct Case {
        const char *name;
        std::vector<std::pair<TimeValue, float>> keys;  // a linear float controller's
        TimeValue start, end;
    };
    const Case cases[] = {
        {"ramp then held", {{0, 1.0f}, {3200, 2.0f}}, 0, 4800},
        {"held then ramp", {{1600, 1.0f}, {4800, 3.0f}}, 0, 4800},
        {"ramp, held, ramp", {{0, 0.0f}, {1600, 1.0f}, {2400, 1.0f}, {4000, 4.0f}}, 0, 4800},
        {"held before a range that starts before 0", {{800, 2.0f}, {3200, 1.0f}}, -800, 4800},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Control control(Class_ID(LININTERP_FLOAT_CLASS_ID, 0), CTRL_FLOAT_CLASS_ID);
        for (const auto &[t, v] : c.keys) {
            HostKey key;
            key.time = t;
            key.value[0] = v;
            control.AddKey(key);
        }
        g_control = &control;
        g_stored.clear();
        SampleFloatParameter(c.start, c.end, 2097152.0f, Clear, Store, ReadControl);
        ASSERT_FALSE(g_stored.empty());
        for (const auto &[t, v] : g_stored) {
            EXPECT_GE(t, c.start);
            EXPECT_LE(t, c.end);
        }
        for (TimeValue t = c.start; t <= c.end; t += kFrame) {
            Interval valid = FOREVER;
            float host = 0.0f;
            control.GetValue(t, &host, valid);
            EXPECT_NEAR(KeyedValueAt(g_stored, t), host, 1e-4f) << "at " << t;
        }
    }
}

TEST_F(ParameterSamplerTest, ColorRunClosesWhenAnyComponentBends) {
    g_curve = [](TimeValue t) { return 255.0f * static_cast<float>(t) / kEnd; };
    SampleColorParameter(0, kEnd, 65536.0f, Clear, StoreColor, ReadColor);
    ASSERT_EQ(g_colorStored.size(), 3u);
    EXPECT_EQ(g_colorStored[0].first, 0);
    EXPECT_EQ(g_colorStored[1].first, 50 * kFrame);  // green stops rising while red goes on
    EXPECT_EQ(g_colorStored[1].second, (std::vector<float>{127.5f, 255.0f, 7.0f, 0.0f}));
    EXPECT_EQ(g_colorStored[2].first, kEnd);
    EXPECT_TRUE(g_cleared.empty());
}

TEST_F(ParameterSamplerTest, ConstantColorKeepsOneClearedKey) {
    g_curve = [](TimeValue) { return 0.0f; };
    SampleColorParameter(0, kEnd, 65536.0f, Clear, StoreColor, [](TimeValue t, Interval *valid, float color[4]) {
        valid->Set(t, t);
        color[0] = 10.0f;
        color[1] = -0.0f;
        color[2] = t > 0 ? 0.0f : -0.0f;   // -0 equals +0
        color[3] = static_cast<float>(t);  // carried, never compared
    });
    ASSERT_EQ(g_colorStored.size(), 1u);
    EXPECT_EQ(g_colorStored[0].first, 0);
    EXPECT_EQ(g_cleared, std::vector<TimeValue>{0});
}

}  // namespace
