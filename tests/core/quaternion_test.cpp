// Quaternion routines: identities on random rotations, a double-precision slerp reference, and the
// stated edge cases.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

#include "core/quaternion.h"

namespace {

// Drives the quaternion routines through two kinds of check: random unit inputs from a fixed seed
// per test, so a failure repeats, and hand-picked inputs where a formula would divide by zero or
// an exact result is due. Two wrappers turn the pointer-based slerp and product into
// value-returning calls, so that tests can nest them. Results that carry rounding are compared
// within a tolerance; exact ones are compared by value and sign bit. The tests share no state and
// can run in any order.
constexpr float kTolerance = 2e-6f;

// Four independent normal draws have no preferred direction, so after normalising they spread
// evenly over unit quaternions. About half have a negative w, and the tests that use this rely on
// covering those too.
Quaternion RandomUnit(std::mt19937 &rng) {
    std::normal_distribution<float> normal;
    Quaternion q{normal(rng), normal(rng), normal(rng), normal(rng)};
    const float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    return {q.x / n, q.y / n, q.z / n, q.w / n};
}

// Compares component by component, so q and -q count as different although they are the same
// rotation. A routine that flips the overall sign therefore fails here.
void ExpectNear(const Quaternion &actual, const Quaternion &expected, float tolerance, const char *what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
    EXPECT_NEAR(actual.w, expected.w, tolerance) << what;
}

// EXPECT_EQ on floats takes -0 and +0 as equal, so the sign bits are compared separately. Sign and
// value together pin each component exactly; a NaN fails, since it equals nothing.
void ExpectBits(const Quaternion &actual, const Quaternion &expected) {
    EXPECT_EQ(std::signbit(actual.x), std::signbit(expected.x));
    EXPECT_EQ(std::signbit(actual.y), std::signbit(expected.y));
    EXPECT_EQ(std::signbit(actual.z), std::signbit(expected.z));
    EXPECT_EQ(std::signbit(actual.w), std::signbit(expected.w));
    EXPECT_EQ(actual.x, expected.x);
    EXPECT_EQ(actual.y, expected.y);
    EXPECT_EQ(actual.z, expected.z);
    EXPECT_EQ(actual.w, expected.w);
}

// The operands are taken by value, so the output never overlaps an input here. Overlap has its own
// test, which uses this result as its yardstick.
Quaternion Slerp(Quaternion a, Quaternion b, float t) {
    Quaternion out;
    SlerpQuaternion(&out, &a, &b, t);
    return out;
}

Quaternion Product(Quaternion a, Quaternion b) {
    Quaternion out;
    MultiplyQuaternion(&out, &a, &b);
    return out;
}

TEST(Quaternion, ProductWithTheInverseIsTheIdentity) {
    std::mt19937 rng(1);
    for (int i = 0; i < 200; ++i) {
        Quaternion q = RandomUnit(rng);
        // The scale runs from 0.25 to 6.25, so the inverse has to divide by the squared length. A
        // bare conjugate at scale 6.25 would give a product w of about 39 instead of 1.
        const float scale = 0.25f + static_cast<float>(i % 7);  // not only unit quaternions
        q = {q.x * scale, q.y * scale, q.z * scale, q.w * scale};
        Quaternion inverse = q;
        InvertQuaternion(&inverse);
        ExpectNear(Product(q, inverse), {0, 0, 0, 1}, 1e-5f, "q (x) q^-1");
        ExpectNear(Product(inverse, q), {0, 0, 0, 1}, 1e-5f, "q^-1 (x) q");
    }
}

TEST(Quaternion, ProductComposesRotations) {
    // Two quarter turns about z make a half turn; about x then y gives the known product.
    const float s = std::sqrt(0.5f);
    // Quaternions hold half angles, so s is both the sine and cosine of 45 degrees, a quarter
    // turn. Here z = s*s + s*s = 1 and w = s*s - s*s = 0, a half turn.
    ExpectNear(Product({0, 0, s, s}, {0, 0, s, s}), {0, 0, 1, 0}, kTolerance, "z * z");
    // Swapping the operands in the next two checks changes only the sign of z, which pins the
    // order: the first argument is the left factor.
    ExpectNear(Product({s, 0, 0, s}, {0, s, 0, s}), {0.5f, 0.5f, 0.5f, 0.5f}, kTolerance, "x * y");
    ExpectNear(Product({0, s, 0, s}, {s, 0, 0, s}), {0.5f, 0.5f, -0.5f, 0.5f}, kTolerance, "y * x");
}

TEST(Quaternion, InverseEdgeCases) {
    Quaternion zero{0, 0, 0, 0};
    InvertQuaternion(&zero);
    // A zero quaternion has no inverse. The result must stay finite: the vector part is negated to
    // -0 and w stays +0, where dividing by the zero squared length would give NaN.
    ExpectBits(zero, {-0.0f, -0.0f, -0.0f, 0.0f});
    Quaternion two{0, 0, 0, 2};
    InvertQuaternion(&two);
    // With w = 2 the squared length is 4, so w becomes 2 / 4 = 0.5, and the zero vector part still
    // picks up its minus sign.
    ExpectBits(two, {-0.0f, -0.0f, -0.0f, 0.5f});
}

TEST(Quaternion, ExpUndoesLog) {
    std::mt19937 rng(2);
    for (int i = 0; i < 200; ++i) {
        const Quaternion q = RandomUnit(rng);
        Quaternion r = q;
        LogQuaternion(&r);
        // The log of a unit quaternion is a pure vector, so w must be exactly zero and not merely
        // small.
        EXPECT_EQ(r.w, 0.0f);
        ExpQuaternion(&r);
        ExpectNear(r, q, 1e-5f, "exp(log q)");
    }
}

TEST(Quaternion, LogAndExpEdgeCases) {
    Quaternion identity{0, 0, 0, 1};
    LogQuaternion(&identity);
    // The identity has no axis, and dividing by the sine of its half angle would be 0 / 0. The log
    // must be a plain zero instead.
    ExpectBits(identity, {0, 0, 0, 0});

    Quaternion turn{0, 0, std::sin(0.5f), std::cos(0.5f)};
    LogQuaternion(&turn);
    ExpectNear(turn, {0, 0, 0.5f, 0}, kTolerance, "log of a one-radian turn");
    ExpQuaternion(&turn);
    ExpectNear(turn, {0, 0, std::sin(0.5f), std::cos(0.5f)}, kTolerance, "exp back");

    // The length is about 5.4e-5, where sin(x) / x differs from 1 by about 5e-10, less than a
    // float can show. The vector part must therefore come through bit for bit.
    Quaternion tiny{0.00004f, -0.00003f, 0.00002f, 0};
    ExpQuaternion(&tiny);
    const float length = std::sqrt(0.00004f * 0.00004f + 0.00003f * 0.00003f + 0.00002f * 0.00002f);
    ExpectBits(tiny, {0.00004f, -0.00003f, 0.00002f, std::cos(length)});
}

TEST(Quaternion, LogDifferenceIsTheLogOfTheRelativeRotation) {
    std::mt19937 rng(3);
    for (int i = 0; i < 50; ++i) {
        const Quaternion q1 = RandomUnit(rng);
        const Quaternion q2 = RandomUnit(rng);
        Quaternion out;
        LogQuaternionDifference(&out, &q1, &q2);
        // exp(out) turns q1 into q2: q1 (x) exp(out) = q2.
        ExpQuaternion(&out);
        // The difference is applied on the right of q1; on the left it would turn about a
        // different axis. The bound leaves room for the rounding of three routines in a row.
        ExpectNear(Product(q1, out), q2, 2e-5f, "q1 (x) exp(log(q1^-1 (x) q2))");
    }
}

// A double-precision reference: the slerp of unit a and b at t turns a by t times their angle.
Quaternion ReferenceSlerp(const Quaternion &a, const Quaternion &b, double t) {
    // Each cast widens a factor before the multiplication, so the products of two floats are exact
    // in double.
    const double c = double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z + double(a.w) * b.w;
    // The inputs must not be parallel or opposite: sin(omega) would be zero and the weights
    // undefined. Those cases are tested separately with stated results.
    const double omega = std::acos(c);
    // For omega = 120 degrees and t = 0.5 both weights are sin 60 / sin 120 = 1, so the result is
    // a + b, which again has unit length.
    const double s0 = std::sin((1 - t) * omega) / std::sin(omega);
    const double s1 = std::sin(t * omega) / std::sin(omega);
    return {float(s0 * a.x + s1 * b.x), float(s0 * a.y + s1 * b.y), float(s0 * a.z + s1 * b.z),
            float(s0 * a.w + s1 * b.w)};
}

TEST(Quaternion, SlerpFollowsTheGreatArc) {
    std::mt19937 rng(4);
    for (int i = 0; i < 200; ++i) {
        const Quaternion a = RandomUnit(rng);
        const Quaternion b = RandomUnit(rng);  // not aligned: a negative dot takes the long way
        for (float t : {0.0f, 0.1f, 0.5f, 0.75f, 1.0f}) {
            ExpectNear(Slerp(a, b, t), ReferenceSlerp(a, b, t), 2e-5f, "slerp");
        }
        // The end points are also held against the inputs themselves, with a bound ten times
        // tighter than the one used along the arc.
        ExpectNear(Slerp(a, b, 0.0f), a, kTolerance, "t = 0");
        ExpectNear(Slerp(a, b, 1.0f), b, kTolerance, "t = 1");
    }
}

TEST(Quaternion, SlerpNearlyEqualAndOppositeCases) {
    const Quaternion a{0.5f, 0.5f, 0.5f, 0.5f};
    // The last component is the next float above 0.5, so the angle is too small to divide by its
    // sine. Both ends must still come out exactly.
    const Quaternion nearlyA{0.5f, 0.5f, 0.5f, 0.50000006f};
    ExpectBits(Slerp(a, nearlyA, 0.0f), a);
    ExpectBits(Slerp(a, nearlyA, 1.0f), nearlyA);

    const Quaternion q{0.1f, 0.2f, 0.3f, std::sqrt(1.0f - 0.14f)};
    const Quaternion minusQ{-q.x, -q.y, -q.z, -q.w};
    // Between q and -q there is no single shortest arc, so the path is taken through {-y, x, -w,
    // z}, whose dot product with q is zero. At t = 0.5 both weights are sin 45 degrees.
    const Quaternion half = Slerp(q, minusQ, 0.5f);
    const float s = std::sin(0.5f * 1.5707964f);
    ExpectNear(half, {s * q.x + s * -q.y, s * q.y + s * q.x, s * q.z + s * -q.w, q.z}, kTolerance, "opposite");
    EXPECT_EQ(half.w, q.z);  // only the vector part is blended
    // At t = 1 the weights are 0 and 1, so the path ends at the perpendicular quaternion and not
    // at minusQ.
    ExpectNear(Slerp(q, minusQ, 1.0f), {-q.y, q.x, -q.w, q.z}, kTolerance, "opposite, t = 1: the perpendicular");
}

TEST(Quaternion, SlerpMayWriteOverItsInputs) {
    const Quaternion a{0, 0, 0, 1};
    const Quaternion b{0, 0, std::sin(0.5f), std::cos(0.5f)};
    const Quaternion expected = Slerp(a, b, 0.3f);
    Quaternion inPlace = a;
    // The output is also the first operand. Storing a component before all inputs have been read
    // would change the result.
    SlerpQuaternion(&inPlace, &inPlace, &b, 0.3f);
    ExpectBits(inPlace, expected);
}

TEST(Quaternion, SquadTakesTheStepTheAngleCallsFor) {
    const Quaternion p{0, 0, 0, 1};
    const Quaternion q{0, std::sin(0.4f), 0, std::cos(0.4f)};
    const Quaternion a{0.1f, std::sin(0.1f), 0, std::cos(0.1f)};
    const Quaternion b{0, std::sin(0.3f), 0.1f, std::cos(0.3f)};
    const Vector3 axis{0, 1, 0};
    const Quaternion axisQ{0, 1, 0, 0};
    auto squad = [&](float angle, float t) {
        Quaternion out;
        SquadQuaternion(&out, angle, &axis, &p, &a, &b, &q, t);
        return out;
    };
    // The outer weight 2t(1 - t) is zero at both ends, so the curve starts at p0 and ends at q0;
    // at t = 0.3 it is 0.42. The bitwise comparisons need the slerps nested in just this way.
    auto blend = [](Quaternion p0, Quaternion q0, Quaternion a0, Quaternion b0, float t) {
        return Slerp(Slerp(p0, q0, t), Slerp(a0, b0, t), 2 * t * (1 - t));
    };
    // Below one turn: the plain squad blend.
    for (float t : {0.0f, 0.3f, 1.0f}) ExpectBits(squad(0.8f, t), blend(p, q, a, b, t));
    ExpectBits(squad(2 * std::numbers::pi_v<float> - 0.0003f, 0.6f), blend(p, q, a, b, 0.6f));

    // Three half turns: one extra turn, omega = pi / 2.
    const float angle = 3 * std::numbers::pi_v<float>;
    // A quaternion with w = 0 is a half turn, so rp is p turned half way round the axis.
    const Quaternion rp = Product(p, axisQ);
    Quaternion rq = Product(q, axisQ);
    // Only the vector part changes sign, so this is the conjugate and not the negated quaternion:
    // y becomes -cos(0.4) and w stays -sin(0.4).
    rq = {-rq.x, -rq.y, -rq.z, rq.w};
    const float s1 = angle * 0.2f * 0.31830987f;  // 0.6: first step
    ExpectBits(squad(angle, 0.2f), blend(p, rp, a, rp, s1));
    // The weight goes past 1, so the slerp carries on beyond rp: 1.5 half turns is 270 degrees,
    // half of the full 540.
    const float s2 = angle * 0.5f * 0.31830987f;  // 1.5, v = -0.5: slerp towards the axis
    ExpectBits(squad(angle, 0.5f), Slerp(p, rp, s2));
    const float s3 = angle * 0.9f * 0.31830987f;  // 2.7, v = 0.7
    const float omega = angle / 2.0f - 3.1415927f;
    // With omega = pi / 2 this is s3 - 2, so v is positive only in the last half turn and reaches
    // 1 at t = 1, where the blend ends at q.
    const float v = s3 + 1.0f - 2.0f * (1.0f + omega * 0.31830987f);
    EXPECT_NEAR(v, 0.7f, 1e-5f);
    ExpectBits(squad(angle, 0.9f), blend(rq, q, rq, b, v));
}

TEST(Quaternion, SquadWithAnInfiniteAngleTerminates) {
    const Quaternion p{0, 0, 0, 1};
    const Vector3 axis{0, 0, 1};
    Quaternion out;
    // Taking one turn off infinity, or off 1e30f in float, leaves the value unchanged, so a loop
    // that counts turns that way would never end. Returning at all is the only check; the output
    // is not looked at.
    SquadQuaternion(&out, INFINITY, &axis, &p, &p, &p, &p, 0.5f);
    SquadQuaternion(&out, 1e30f, &axis, &p, &p, &p, &p, 0.5f);
    SUCCEED();
}

TEST(Quaternion, AlignNegatesOnlyOnAStrictlyNegativeDot) {
    const Quaternion reference{0, 0, 0, 1};
    Quaternion behind{0.6f, 0, 0, -0.8f};
    AlignQuaternion(&reference, &behind);
    // The dot product is -0.8, so all four components are negated, the zeros included.
    ExpectBits(behind, {-0.6f, -0.0f, -0.0f, 0.8f});
    Quaternion perpendicular{1, 0, 0, 0};
    AlignQuaternion(&reference, &perpendicular);
    ExpectBits(perpendicular, {1, 0, 0, 0});
    Quaternion negativeZeroDot{1, 0, 0, -0.0f};
    AlignQuaternion(&reference, &negativeZeroDot);
    // A zero of either sign is not below zero, so nothing is negated and w keeps its minus sign.
    ExpectBits(negativeZeroDot, {1, 0, 0, -0.0f});
}

TEST(Quaternion, AxisAngleRoundTrip) {
    std::mt19937 rng(5);
    // The range stays just inside 0 and 2 pi, because at both ends the vector part vanishes and no
    // axis can be recovered. Angles above pi must come back as they are, not as a shorter turn
    // about the opposite axis.
    std::uniform_real_distribution<float> angles(0.01f, 6.27f);
    for (int i = 0; i < 200; ++i) {
        Quaternion direction = RandomUnit(rng);
        const float n = std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
        const Vector3 axis{direction.x / n, direction.y / n, direction.z / n};
        const float angle = angles(rng);
        Quaternion q;
        CreateQuaternionFromAxisAngle(angle, &axis, &q);
        const Quaternion scaled{3 * q.x, 3 * q.y, 3 * q.z, 3 * q.w};  // normalised on the way
        float outAngle;
        Vector3 outAxis;
        GetQuaternionAxisAngle(&scaled, &outAngle, &outAxis);
        EXPECT_NEAR(outAngle, angle, 2e-3f);
        EXPECT_NEAR(outAxis.x, axis.x, 2e-3f);
        EXPECT_NEAR(outAxis.y, axis.y, 2e-3f);
        EXPECT_NEAR(outAxis.z, axis.z, 2e-3f);
    }
}

TEST(Quaternion, AxisAngleEdgeCases) {
    struct Case {
        Quaternion q;
        float angle;
        Vector3 axis;
    };
    // Without a vector part the axis is exactly zero, not NaN, and w alone decides the angle: -1
    // gives 2 * acos(-1), a full turn, while 5 normalises to 1 and gives none.
    const Case cases[] = {
        {{0, 0, 0, 1}, 0.0f, {0, 0, 0}},
        {{0, 0, 0, -1}, 2 * std::numbers::pi_v<float>, {0, 0, 0}},
        {{1, 0, 0, 0}, std::numbers::pi_v<float>, {1, 0, 0}},
        {{0, 0, 0, 0}, 0.0f, {0, 0, 0}},
        {{0, 0, 0, 5}, 0.0f, {0, 0, 0}},
    };
    for (const Case &c : cases) {
        // Neither start value is a possible answer, so an output left unwritten shows up.
        float angle = -1;
        Vector3 axis{9, 9, 9};
        GetQuaternionAxisAngle(&c.q, &angle, &axis);
        EXPECT_NEAR(angle, c.angle, 1e-6f);
        EXPECT_EQ(axis.x, c.axis.x);
        EXPECT_EQ(axis.y, c.axis.y);
        EXPECT_EQ(axis.z, c.axis.z);
    }
}

}  // namespace
