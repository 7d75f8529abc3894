// The engine's own sine, cosine, tangent, arc tangent and power against the x87's long double
// functions (64-bit significands) rounded to float: a stride through every float, dense walks of the
// ranges the engine passes (angles, cosines to a shininess), and C99's special values.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>

#include "core/elementary.h"

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

// Distance in floats (units in the last place) between two finite floats, or 0 for two NaNs.
int64_t UlpsApart(float a, float b) {
    if (std::isnan(a) && std::isnan(b)) return 0;
    if (std::isnan(a) || std::isnan(b)) return INT64_MAX;
    const auto ordered = [](float f) {
        const int32_t bits = std::bit_cast<int32_t>(f);
        return bits < 0 ? int64_t{INT32_MIN} - bits : int64_t{bits};
    };
    return std::llabs(ordered(a) - ordered(b));
}

struct Tally {
    int64_t checked = 0, off = 0, worst = 0;
    void Add(float ours, float reference) {
        ++checked;
        const int64_t ulps = UlpsApart(ours, reference);
        if (ulps != 0) ++off;
        worst = std::max(worst, ulps);
    }
};

// The reference rounds a long double, so a result halfway between floats to within 2^-40 may round
// either way: a float or two in millions may then be one float off, none more.
void ExpectCorrectlyRounded(const Tally &t, const char *what) {
    EXPECT_GT(t.checked, 0) << what;
    EXPECT_LE(t.worst, 1) << what;
    EXPECT_LE(t.off * 1000000, t.checked) << what << ": " << t.off << " of " << t.checked << " off by one";
}

void SweepUnary(const std::function<float(float)> &ours, long double (*reference)(long double), float lo, float hi,
                const char *what) {
    Tally t;
    const auto check = [&](float x) { t.Add(ours(x), static_cast<float>(reference(x))); };
    for (uint64_t bits = 0; bits < (uint64_t{1} << 32); bits += 65537) {
        const float x = std::bit_cast<float>(static_cast<uint32_t>(bits));
        if (std::isfinite(x)) check(x);
    }
    for (int i = 0; i <= 2000000; ++i) check(lo + (hi - lo) * (static_cast<float>(i) / 2000000.0f));
    ExpectCorrectlyRounded(t, what);
}

TEST(Elementary, SineCosineAndTangentAreCorrectlyRounded) {
    const float pi = 3.14159265f;
    SweepUnary(Sine, sinl, -8 * pi, 8 * pi, "sin");
    SweepUnary(Cosine, cosl, -8 * pi, 8 * pi, "cos");
    SweepUnary(Tangent, tanl, -2 * pi, 2 * pi, "tan");
    // Degrees as the placements turn them, up to the largest angles a client might keep.
    SweepUnary([](float d) { return Sine(d * 0.017453292f); },
               [](long double d) { return sinl(static_cast<float>(d) * 0.017453292f); }, -36000.0f, 36000.0f,
               "sin of degrees");
}

TEST(Elementary, ArcTangentIsCorrectlyRounded) {
    Tally t;
    for (int i = 0; i <= 1000; ++i) {
        const float y = -3.0f + 6.0f * static_cast<float>(i) / 1000.0f;
        for (int j = 0; j <= 1000; ++j) {
            const float x = -3.0f + 6.0f * static_cast<float>(j) / 1000.0f;
            t.Add(ArcTangent2(y, x), static_cast<float>(atan2l(y, x)));
        }
    }
    for (uint64_t bits = 0; bits < (uint64_t{1} << 32); bits += 1048583) {
        const float y = std::bit_cast<float>(static_cast<uint32_t>(bits));
        for (const float x : {1.0f, -1.0f, 1e-30f, -7e20f, 0.3f}) {
            if (std::isfinite(y)) t.Add(ArcTangent2(y, x), static_cast<float>(atan2l(y, x)));
        }
    }
    ExpectCorrectlyRounded(t, "atan2");
}

TEST(Elementary, PowerOfACosineIsCorrectlyRounded) {
    Tally t;
    for (const float shininess : {0.5f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 7.5f, 10.0f, 40.0f, 128.0f, 1000.0f, -1.5f}) {
        for (uint32_t bits = 0x30000000u; bits <= 0x3F800000u; bits += 1999)
            t.Add(Power(std::bit_cast<float>(bits), shininess),
                  static_cast<float>(powl(std::bit_cast<float>(bits), shininess)));
        for (int i = 0; i <= 20000; ++i) {
            const float q =
                1.0f + static_cast<float>(i) / 20000.0f * 0.01f;  // a little above 1, as the fast root gives
            t.Add(Power(q, shininess), static_cast<float>(powl(q, shininess)));
        }
    }
    // Every binade of x, below the smallest normal float to the largest, to powers that overflow and
    // underflow there.
    for (const float y : {0.5f, -0.75f, 1.5f, 3.3f, -7.0f}) {
        for (uint32_t bits = 1; bits < 0x7F800000u; bits += 65537)
            t.Add(Power(std::bit_cast<float>(bits), y), static_cast<float>(powl(std::bit_cast<float>(bits), y)));
    }
    ExpectCorrectlyRounded(t, "pow");
    // Whole powers whose exact value lies halfway between two floats round to the even one.
    const float x = 1.0f + 0x1p-12f;  // x^2 = 1 + 2^-11 + 2^-24, a tie
    EXPECT_EQ(Power(x, 2.0f), x * x);
    EXPECT_EQ(Power(0.630859375f, 3.0f), static_cast<float>(0.630859375 * 0.630859375 * 0.630859375));
}

TEST(Elementary, SpecialValuesAreC99s) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float pi = static_cast<float>(3.14159265358979323846), halfPi = pi / 2;
    struct Case {
        const char *what;
        float result, expected;
    };
    const Case cases[] = {
        {"sin(-0)", Sine(-0.0f), -0.0f},
        {"sin(+0)", Sine(0.0f), 0.0f},
        {"tan(-0)", Tangent(-0.0f), -0.0f},
        {"cos(-0)", Cosine(-0.0f), 1.0f},
        {"sin(tiny)", Sine(1e-30f), 1e-30f},
        {"sin(inf)", Sine(kInf), nan},
        {"cos(-inf)", Cosine(-kInf), nan},
        {"tan(nan)", Tangent(nan), nan},
        {"atan2(+0, +0)", ArcTangent2(0.0f, 0.0f), 0.0f},
        {"atan2(-0, +0)", ArcTangent2(-0.0f, 0.0f), -0.0f},
        {"atan2(+0, -0)", ArcTangent2(0.0f, -0.0f), pi},
        {"atan2(-0, -1)", ArcTangent2(-0.0f, -1.0f), -pi},
        {"atan2(1, 0)", ArcTangent2(1.0f, 0.0f), halfPi},
        {"atan2(-1, -0)", ArcTangent2(-1.0f, -0.0f), -halfPi},
        {"atan2(inf, inf)", ArcTangent2(kInf, kInf), static_cast<float>(0.78539816339744830962)},
        {"atan2(-inf, -inf)", ArcTangent2(-kInf, -kInf), static_cast<float>(-2.35619449019234492885)},
        {"atan2(1, -inf)", ArcTangent2(1.0f, -kInf), pi},
        {"atan2(-1, inf)", ArcTangent2(-1.0f, kInf), -0.0f},
        {"atan2(inf, 5)", ArcTangent2(kInf, 5.0f), halfPi},
        {"atan2(nan, 1)", ArcTangent2(nan, 1.0f), nan},
        {"pow(nan, 0)", Power(nan, 0.0f), 1.0f},
        {"pow(1, nan)", Power(1.0f, nan), 1.0f},
        {"pow(0, 40)", Power(0.0f, 40.0f), 0.0f},
        {"pow(-0, 3)", Power(-0.0f, 3.0f), -0.0f},
        {"pow(-0, -3)", Power(-0.0f, -3.0f), -kInf},
        {"pow(0, -2)", Power(0.0f, -2.0f), kInf},
        {"pow(0.5, inf)", Power(0.5f, kInf), 0.0f},
        {"pow(0.5, -inf)", Power(0.5f, -kInf), kInf},
        {"pow(-1, inf)", Power(-1.0f, kInf), 1.0f},
        {"pow(inf, -2)", Power(kInf, -2.0f), 0.0f},
        {"pow(-inf, 3)", Power(-kInf, 3.0f), -kInf},
        {"pow(-2, 3)", Power(-2.0f, 3.0f), -8.0f},
        {"pow(-2, 0.5)", Power(-2.0f, 0.5f), nan},
        {"pow(2, 200)", Power(2.0f, 200.0f), kInf},
        {"pow(0.5, 200)", Power(0.5f, 200.0f), 0.0f},
        {"pow(0.5, 149)", Power(0.5f, 149.0f), 0x1p-149f},
        {"pow(nan, 2)", Power(nan, 2.0f), nan},
    };
    for (const Case &c : cases) {
        if (std::isnan(c.expected)) {
            EXPECT_TRUE(std::isnan(c.result)) << c.what;
        } else {
            EXPECT_EQ(std::bit_cast<uint32_t>(c.result), std::bit_cast<uint32_t>(c.expected))
                << c.what << " = " << c.result << ", not " << c.expected;
        }
    }
}

// Large arguments go through the bits of 2/pi: the identities hold there as near 0.
TEST(Elementary, LargeArgumentsKeepTheIdentities) {
    for (const float x : {1e5f, 3.0e8f, 1.2e15f, 6.0e22f, 3.4e38f, -2.7e30f, 0x1p100f}) {
        const double s = Sine(x), c = Cosine(x), t = Tangent(x);
        EXPECT_NEAR(s * s + c * c, 1.0, 3e-7) << x;
        if (std::fabs(c) > 1e-3) {
            EXPECT_NEAR(t, s / c, std::fabs(s / c) * 1e-6) << x;
        }
        EXPECT_EQ(Sine(-x), -Sine(x)) << x;
        EXPECT_EQ(Cosine(-x), Cosine(x)) << x;
    }
}

}  // namespace
