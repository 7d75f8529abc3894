// Rotation blends from a set-up made once for two quaternions give the very bits of SlerpQuaternion and
// SquadQuaternion at every blend factor, on every path of the blend.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "keyframer/kf_slerp.h"

namespace {

// Comparing bit patterns is stricter than comparing floats: 0.0f and -0.0f count as different
// here, while a NaN matches a NaN with the same bits, which == would reject.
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
    // Braced initialisers are evaluated left to right, so the four draws land in x, y, z, w in a
    // fixed order.
    Quaternion q{unit(random), unit(random), unit(random), unit(random)};
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    return {q.x / length, q.y / length, q.z / length, q.w / length};
}

// Pairs on every path: arbitrary, equal (near), opposite, almost equal, and a zero quaternion.
struct PairMaker {
    // The tests also draw their factors and angles from this engine, so an added or removed draw
    // changes every pair and factor after it.
    std::mt19937 random{20261215};

    void Make(int step, Quaternion *a, Quaternion *b) {
        *a = RandomUnit(random);
        switch (step % 5) {
        case 0: *b = RandomUnit(random); break;
        case 1: *b = *a; break;
        // The negated quaternion stands for the same rotation, but its dot product with a is about
        // -1 instead of 1.
        case 2: *b = {-a->x, -a->y, -a->z, -a->w}; break;
        case 3: *b = {a->x + 1e-4f, a->y, a->z - 1e-4f, a->w}; break;
        default: *b = {0.0f, 0.0f, 0.0f, 0.0f}; break;
        }
    }
};

TEST(KfSlerp, GivesTheBitsOfSlerpQuaternionAtEveryFactor) {
    PairMaker pairs;
    std::uniform_real_distribution<float> factor(0.0f, 1.0f);
    for (int step = 0; step < 2000; ++step) {
        Quaternion a;
        Quaternion b;
        pairs.Make(step, &a, &b);
        // One set-up serves all four factors below. BlendSlerp still receives a and b, which must
        // be the pair the set-up was made from.
        const KfSlerpSetUp setUp = kfslerp::MakeSlerpSetUp(a, b);
        for (int again = 0; again < 4; ++again) {
            // The two ends are tried exactly; the factor range is half open, so a draw is not a
            // way to reach 1.
            const float t = again == 0 ? 0.0f : (again == 1 ? 1.0f : factor(pairs.random));
            Quaternion expected;
            SlerpQuaternion(&expected, &a, &b, t);
            ExpectSameBits(expected, kfslerp::BlendSlerp(setUp, a, b, t), step);
        }
    }
}

TEST(KfSlerp, GivesTheBitsOfSquadQuaternionWithinOneTurn) {
    PairMaker pairs;
    std::uniform_real_distribution<float> factor(0.0f, 1.0f);
    std::uniform_real_distribution<float> angle(0.0f, 6.283f);
    const Vector3 axis{0.0f, 1.0f, 0.0f};
    int blended = 0;
    for (int step = 0; step < 2000; ++step) {
        Quaternion p;
        Quaternion q;
        Quaternion a;
        Quaternion b;
        pairs.Make(step, &p, &q);
        // The controls take the next kind of pair after the keys. Step 3, for example, joins
        // almost equal keys to a zero control b, and step 4 a zero key q to arbitrary controls.
        pairs.Make(step + 1, &a, &b);
        const float turn = step == 0 ? 6.2829855f : angle(pairs.random);  // the first just below the limit
        if (!kfslerp::SquadIsWithinOneTurn(turn)) continue;
        const KfSlerpSetUp keys = kfslerp::MakeSlerpSetUp(p, q);
        const KfSlerpSetUp controls = kfslerp::MakeSlerpSetUp(a, b);
        for (int again = 0; again < 3; ++again) {
            const float t = factor(pairs.random);
            Quaternion expected;
            SquadQuaternion(&expected, turn, &axis, &p, &a, &b, &q, t);
            ExpectSameBits(expected, kfslerp::BlendSquad(keys, controls, p, a, b, q, t), step);
        }
        ++blended;
    }
    // Skipped turns must not hollow out the test: at most 99 of the 2000 steps may be left out.
    EXPECT_GT(blended, 1900);
    EXPECT_FALSE(kfslerp::SquadIsWithinOneTurn(6.2831855f));  // one turn takes SquadQuaternion's other paths
}

}  // namespace
