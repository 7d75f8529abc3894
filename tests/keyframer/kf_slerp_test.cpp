// Rotation blends with kept set-ups give the very bits of SlerpQuaternion and SquadQuaternion, with a
// set-up made for the same keys, for other keys, or none yet.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "keyframer/kf_slerp.h"

namespace {

uint32_t BitsOf(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

void ExpectSameBits(const Quaternion &expected, const Quaternion &actual, int step) {
    EXPECT_EQ(BitsOf(expected.x), BitsOf(actual.x)) << "step " << step;
    EXPECT_EQ(BitsOf(expected.y), BitsOf(actual.y)) << "step " << step;
    EXPECT_EQ(BitsOf(expected.z), BitsOf(actual.z)) << "step " << step;
    EXPECT_EQ(BitsOf(expected.w), BitsOf(actual.w)) << "step " << step;
}

Quaternion RandomUnit(std::mt19937 &random) {
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    Quaternion q{unit(random), unit(random), unit(random), unit(random)};
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    return {q.x / length, q.y / length, q.z / length, q.w / length};
}

// Pairs on every path: arbitrary, equal (near), opposite, almost equal, and a zero quaternion.
struct PairMaker {
    std::mt19937 random{20261215};

    void Make(int step, Quaternion *a, Quaternion *b) {
        *a = RandomUnit(random);
        switch (step % 5) {
            case 0: *b = RandomUnit(random); break;
            case 1: *b = *a; break;
            case 2: *b = {-a->x, -a->y, -a->z, -a->w}; break;
            case 3: *b = {a->x + 1e-4f, a->y, a->z - 1e-4f, a->w}; break;
            default: *b = {0.0f, 0.0f, 0.0f, 0.0f}; break;
        }
    }
};

TEST(KfSlerp, GivesTheBitsOfSlerpQuaternionWhetherTheSetUpIsKeptOrRenewed) {
    PairMaker pairs;
    std::uniform_real_distribution<float> factor(0.0f, 1.0f);
    KfSlerpSetUp setUp{};
    for (int step = 0; step < 2000; ++step) {
        Quaternion a;
        Quaternion b;
        pairs.Make(step, &a, &b);
        for (int again = 0; again < 3; ++again) {  // the second and third blends use the kept set-up
            const float t = again == 0 ? factor(pairs.random) : (again == 1 ? 0.0f : 1.0f - factor(pairs.random));
            Quaternion expected;
            SlerpQuaternion(&expected, &a, &b, t);
            ExpectSameBits(expected, kfslerp::Slerp(&setUp, a, b, t), step);
        }
    }
}

TEST(KfSlerp, KeysOfTheSameValueButOtherBitsRenewTheSetUp) {
    KfSlerpSetUp setUp{};
    const Quaternion a{0.0f, 0.0f, 0.0f, 1.0f};
    const Quaternion b{0.0f, 0.6f, 0.0f, 0.8f};
    const Quaternion negativeZero{-0.0f, 0.0f, 0.0f, 1.0f};  // equal to a, other bits
    Quaternion expected;
    kfslerp::Slerp(&setUp, a, b, 0.25f);
    SlerpQuaternion(&expected, &negativeZero, &b, 0.25f);
    ExpectSameBits(expected, kfslerp::Slerp(&setUp, negativeZero, b, 0.25f), 0);
    EXPECT_EQ(setUp.from[0], 0x80000000u);
}

TEST(KfSlerp, GivesTheBitsOfSquadQuaternionWithinOneTurnAndBeyond) {
    PairMaker pairs;
    std::uniform_real_distribution<float> factor(0.0f, 1.0f);
    std::uniform_real_distribution<float> angle(0.0f, 20.0f);  // up to about three turns
    KfSlerpSetUp keys{};
    KfSlerpSetUp controls{};
    for (int step = 0; step < 2000; ++step) {
        Quaternion p;
        Quaternion q;
        Quaternion a;
        Quaternion b;
        pairs.Make(step, &p, &q);
        pairs.Make(step + 1, &a, &b);
        const float turn = step % 3 == 0 ? angle(pairs.random) : 0.5f * angle(pairs.random) / 10.0f;
        const Vector3 axis{0.0f, 1.0f, 0.0f};
        for (int again = 0; again < 3; ++again) {
            const float t = factor(pairs.random);
            Quaternion expected;
            SquadQuaternion(&expected, turn, &axis, &p, &a, &b, &q, t);
            ExpectSameBits(expected, kfslerp::Squad(&keys, &controls, turn, axis, p, a, b, q, t), step);
        }
    }
}

}  // namespace
