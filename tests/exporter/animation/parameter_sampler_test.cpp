// The slope rule of the parameter samplers, over scripted parameters and a store that logs its keys.
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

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
        {"ramp", [](TimeValue t) { return static_cast<float>(t) / kEnd; }, 0, kEnd, 8388608.0f, false,
         {{0, 0.0f}, {kEnd, 1.0f}}, {}},
        {"ramp then hold", rampThenHold(1.0f), 0, kEnd, 8388608.0f, false,
         {{0, 0.0f}, {50 * kFrame, 1.0f}, {kEnd, 1.0f}}, {}},
        // 200000 a frame: a slope of 2621440000 at the 2^21 scale, exact in single precision.
        {"steep ramp then hold", [](TimeValue t) { return 200000.0f * static_cast<float>(std::min(t, 50 * kFrame) / kFrame); },
         0, kEnd, 2097152.0f, false,
         {{0, 0.0f}, {50 * kFrame, 1.0e7f}, {kEnd, 1.0e7f}}, {}},
        {"start equal to end", [](TimeValue t) { return static_cast<float>(t); }, 800, 800, 2097152.0f, false,
         {{800, 800.0f}}, {}},
        {"valid forever", [](TimeValue) { return 2.0f; }, 0, kEnd, 2097152.0f, true, {{kEnd, 2.0f}}, {}},
        {"unaligned start", [](TimeValue t) { return t < 0 ? 0.0f : 1.0f; }, -250, 4 * kFrame, 2097152.0f, false,
         {{-250, 0.0f}, {0, 1.0f}, {4 * kFrame, 1.0f}}, {}},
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
    SampleColorParameter(0, kEnd, 65536.0f, Clear, StoreColor,
                         [](TimeValue t, Interval *valid, float color[4]) {
                             valid->Set(t, t);
                             color[0] = 10.0f;
                             color[1] = -0.0f;
                             color[2] = t > 0 ? 0.0f : -0.0f;  // -0 equals +0
                             color[3] = static_cast<float>(t);  // carried, never compared
                         });
    ASSERT_EQ(g_colorStored.size(), 1u);
    EXPECT_EQ(g_colorStored[0].first, 0);
    EXPECT_EQ(g_cleared, std::vector<TimeValue>{0});
}

}  // namespace
