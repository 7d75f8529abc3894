// The host SDK stand-in's controllers: values drawn from the keys alone (linear, TCB, Bezier, on/off, Euler),
// checked against double-precision references written from the keys' meaning, the out-of-range types, and the
// ticks over which each value holds.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <vector>

#include <control.h>

#include "keyed_controls.h"
#include "same_rotation.h"

namespace {

using host_sdk_test::ExpectSameRotation;
using host_sdk_test::KeyAt;

// Builds controllers from lists of keys and checks the values and validity intervals they return.
// FloatController adds the keys to a Control, and ValueAt and HoldsAt evaluate it at a tick with a
// fresh interval. For splines the same ScalarKey list goes two ways: through ToHostKeys into the
// controller, and into TcbReference, which combines tangents, EasedParameter and Casteljau in
// double precision. Rotation tests turn about one axis where they can, so the scalar reference
// serves them too. The tests share no state, as each makes its own controllers.
HostKey TcbKey(TimeValue t, float v, float tension, float continuity, float bias, float easeIn = 0.0f,
               float easeOut = 0.0f) {
    HostKey k = KeyAt(t, v);
    k.tens = tension;
    k.cont = continuity;
    k.bias = bias;
    k.easeIn = easeIn;
    k.easeOut = easeOut;
    return k;
}

// Adds the keys one at a time in the order given, without sorting or dropping any, so a test can
// pass unordered or repeated times and see what the controller makes of them.
std::unique_ptr<Control> FloatController(unsigned long classA, const std::vector<HostKey> &keys) {
    auto c = std::make_unique<Control>(Class_ID(classA, 0), CTRL_FLOAT_CLASS_ID);
    for (const HostKey &k : keys) c->AddKey(k);
    return c;
}

// The interval is required by the call but thrown away; it starts at FOREVER on each call so that
// nothing carries over from an earlier one.
float ValueAt(Control &c, TimeValue t) {
    Interval valid = FOREVER;
    return c.FloatAt(t, valid);
}

// FloatAt narrows the interval it is given, so starting from FOREVER leaves exactly the span the
// controller reports.
Interval HoldsAt(Control &c, TimeValue t) {
    Interval valid = FOREVER;
    c.FloatAt(t, valid);
    return valid;
}

// --- References --------------------------------------------------------------------------------------

// The parameter of a segment after easing, found the long way: the distance covered under a speed that
// rises evenly over the first a of the segment, holds, and falls evenly over the last b (a, b fractions of
// the segment, normalised to the whole when they add up to more), integrated numerically.
double EasedParameter(double s, double easeOutOfFirst, double easeInOfSecond) {
    // An ease of 50 covers the whole segment, and values outside 0 to 50 are clamped. An ease of
    // 25 gives a fraction of 0.5.
    double a = std::min(1.0, std::max(0.0, easeOutOfFirst / 50.0)),
           b = std::min(1.0, std::max(0.0, easeInOfSecond / 50.0));
    // Without eases the speed is 1 throughout, so s is returned exactly, free of integration
    // error.
    if (a + b == 0.0) return s;
    // Scaling both by their sum keeps their ratio and makes the ramps meet: eases of 50 and 50
    // give 1 and 1, which become 0.5 and 0.5 with no steady part between.
    if (a + b > 1.0) {
        const double sum = a + b;
        a /= sum;
        b /= sum;
    }
    // For x from 0 to 1 a zero a or b is never divided by, because its comparison is then false.
    auto speed = [&](double x) { return x < a ? x / a : (x > 1.0 - b ? (1.0 - x) / b : 1.0); };
    const int steps = 20000;
    // Sums trapezoids over 20000 steps from 0 to upTo; for upTo 0 the width is 0 and so is the
    // result.
    auto covered = [&](double upTo) {
        double sum = 0.0;
        const double h = upTo / steps;
        for (int i = 0; i < steps; ++i) sum += 0.5 * (speed(i * h) + speed((i + 1) * h)) * h;
        return sum;
    };
    // Dividing by the whole distance brings the result back to 0 at the start and 1 at the end.
    // With a = 0.5, b = 0 and s = 0.25 the distances are 0.0625 and 0.75, so the parameter is
    // about 0.083.
    return covered(s) / covered(1.0);
}

// A cubic through the Bezier control points p0..p3 at parameter u, by de Casteljau.
double Casteljau(double p0, double p1, double p2, double p3, double u) {
    const double a = p0 + (p1 - p0) * u, b = p1 + (p2 - p1) * u, c = p2 + (p3 - p2) * u;
    const double d = a + (b - a) * u, e = b + (c - b) * u;
    return d + (e - d) * u;
}

// Kochanek-Bartels through scalar keys: the tangents from the keys' tension, continuity and bias with
// neighbours mirrored at the ends, scaled for unequal key spacing; each segment a cubic Bezier whose inner
// control points lie a third of the tangents in from its keys, drawn at the eased parameter.
struct ScalarKey {
    // The tests fill these by position, so the order matters: time in ticks, value, tension,
    // continuity, bias, then the two eases on the scale EasedParameter takes.
    double t, v, tension, continuity, bias, easeIn, easeOut;
};

// Needs at least two keys in rising time order, because the end tangents read keys[1] and the
// times are divided by their differences.
double TcbReference(const std::vector<ScalarKey> &keys, double t) {
    const size_t n = keys.size();
    // Finds the segment that holds t. A key's own time belongs to the segment it starts, except
    // for the last key, which stays in the last segment: with keys at 0, 300, 1000 and 1200, t =
    // 300 gives 1 and t = 1200 gives 2.
    size_t i = 0;
    while (i + 2 < n && t >= keys[i + 1].t) ++i;
    auto tangents = [&](size_t j, double &out, double &in) {
        // At an end key the one difference there is stands in for the missing one, so dp equals
        // dn; the times below are treated the same way, which makes the spacing factor 1.
        const double dp = j > 0 ? keys[j].v - keys[j - 1].v : keys[1].v - keys[0].v;
        const double dn = j + 1 < n ? keys[j + 1].v - keys[j].v : keys[j].v - keys[j - 1].v;
        const double before = j > 0 ? keys[j].t - keys[j - 1].t : keys[1].t - keys[0].t;
        const double after = j + 1 < n ? keys[j + 1].t - keys[j].t : keys[j].t - keys[j - 1].t;
        const double T = keys[j].tension, C = keys[j].continuity, B = keys[j].bias;
        // The spacing factors give both sides one slope per tick when continuity is 0. For the key
        // (300, 10) between (0, 0) and (1000, 4), dp is 10 and dn is -6, so the mean is 2; the
        // factors 1.4 and 0.6 give 2.8 over 700 ticks and 1.2 over 300, both 0.004.
        out =
            ((1 - T) * (1 + C) * (1 + B) * dp + (1 - T) * (1 - C) * (1 - B) * dn) / 2 * (2 * after / (before + after));
        in =
            ((1 - T) * (1 - C) * (1 + B) * dp + (1 - T) * (1 + C) * (1 - B) * dn) / 2 * (2 * before / (before + after));
    };
    // A segment uses the outgoing tangent of its first key and the incoming one of its second; in0
    // and out1 are filled but take no part.
    double out0, in0, out1, in1;
    tangents(i, out0, in0);
    tangents(i + 1, out1, in1);
    const double s = (t - keys[i].t) / (keys[i + 1].t - keys[i].t);
    // The same pairing holds for eases: the first key's easeOut shapes the start of the segment
    // and the second key's easeIn its end.
    const double u = EasedParameter(s, keys[i].easeOut, keys[i + 1].easeIn);
    return Casteljau(keys[i].v, keys[i].v + out0 / 3.0, keys[i + 1].v - in1 / 3.0, keys[i + 1].v, u);
}

// The casts narrow to whole ticks and floats, so key times have to be whole numbers for the
// controller and the reference to see the same keys.
std::vector<HostKey> ToHostKeys(const std::vector<ScalarKey> &keys) {
    std::vector<HostKey> out;
    for (const ScalarKey &k : keys)
        out.push_back(TcbKey(TimeValue(k.t), float(k.v), float(k.tension), float(k.continuity), float(k.bias),
                             float(k.easeIn), float(k.easeOut)));
    return out;
}

// --- Linear, TCB and Bezier values -------------------------------------------------------------------

TEST(HostController, LinearKeysInterpolateByTimeAndHoldTheEndKeys) {
    auto c = FloatController(LININTERP_FLOAT_CLASS_ID, {KeyAt(0, 2.0f), KeyAt(400, 10.0f), KeyAt(1000, -2.0f)});
    struct Case {
        TimeValue t;
        float value;
    };
    // Tick 100 is a quarter of the way from 2 to 10, which gives 4; tick 700 is half way from 10
    // to -2, again 4. Ticks -500 and 5000 lie outside the keys and take the nearer end key's
    // value.
    const Case cases[] = {{-500, 2.0f}, {0, 2.0f},     {100, 4.0f},  {400, 10.0f},
                          {700, 4.0f},  {1000, -2.0f}, {5000, -2.0f}};
    for (const Case &k : cases) EXPECT_NEAR(ValueAt(*c, k.t), k.value, 1e-5) << k.t;
}

TEST(HostController, TcbKeysFollowTheKochanekBartelsSpline) {
    struct Case {
        const char *name;
        std::vector<ScalarKey> keys;
    };
    // The eases of 50 and 50 reach the normalising branch of EasedParameter, and a tension of 1
    // makes the factor 1 - T zero, so both tangents vanish.
    const Case cases[] = {
        {"Catmull-Rom through uneven keys",
         {{0, 0, 0, 0, 0, 0, 0}, {300, 10, 0, 0, 0, 0, 0}, {1000, 4, 0, 0, 0, 0, 0}, {1200, 8, 0, 0, 0, 0, 0}}},
        {"tension, continuity and bias",
         {{0, 1, 0.5, 0, 0, 0, 0}, {500, 6, -0.3, 0.8, -0.6, 0, 0}, {900, -2, 0.2, -0.7, 0.9, 0, 0}}},
        {"eases at both ends of each segment",
         {{0, 0, 0, 0, 0, 0, 25}, {800, 20, 0, 0, 0, 50, 10}, {1600, 5, 0, 0, 0, 40, 0}}},
        {"eases that add up past the segment", {{0, 3, 0, 0, 0, 0, 50}, {480, -3, 0.1, 0.1, 0.1, 50, 0}}},
        {"full tension stops at every key", {{0, 0, 1, 0, 0, 0, 0}, {160, 5, 1, 0, 0, 0, 0}, {320, 1, 1, 0, 0, 0, 0}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto control = FloatController(TCBINTERP_FLOAT_CLASS_ID, ToHostKeys(c.keys));
        const double first = c.keys.front().t, last = c.keys.back().t;
        for (int i = 0; i <= 200; ++i) {
            const double t = first + (last - first) * i / 200.0;
            // The controller takes whole ticks, so the reference is evaluated at the same
            // rounded-down tick; comparing it at the fractional t would add a difference that is
            // not the controller's.
            const double expected = TcbReference(c.keys, std::floor(t));
            EXPECT_NEAR(ValueAt(*control, TimeValue(std::floor(t))), expected, 1e-4 * (1.0 + std::fabs(expected)))
                << "t " << std::floor(t);
        }
        // The spline passes through its keys, so here the tighter float comparison applies instead
        // of the tolerance above.
        for (const ScalarKey &k : c.keys) EXPECT_FLOAT_EQ(ValueAt(*control, TimeValue(k.t)), float(k.v));
    }
}

TEST(HostController, TcbPointKeysInterpolateEachComponentAsAFloat) {
    Control point(Class_ID(TCBINTERP_POSITION_CLASS_ID, 0), CTRL_POSITION_CLASS_ID);
    const float values[3][3] = {{0, 10, -4}, {5, 2, 7}, {-3, 8, 1}};
    const TimeValue times[3] = {0, 640, 1600};
    std::vector<ScalarKey> perComponent[3];
    for (int k = 0; k < 3; ++k) {
        // The value 0 is a placeholder that the loop below overwrites for each component. Tension,
        // continuity, bias and eases are common to the three, so one key matches three scalar
        // references.
        HostKey key = TcbKey(times[k], 0, 0.25f, -0.5f, 0.5f, 10.0f, 20.0f);
        for (int c = 0; c < 3; ++c) {
            key.value[c] = values[k][c];
            perComponent[c].push_back({double(times[k]), values[k][c], 0.25, -0.5, 0.5, 10, 20});
        }
        point.AddKey(key);
    }
    for (TimeValue t = 0; t <= 1600; t += 80) {
        Interval valid = FOREVER;
        const Point3 p = point.Point3At(t, valid);
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(p[c], TcbReference(perComponent[c], t), 1e-4) << t << " " << c;
    }
}

TEST(HostController, BezierKeysFollowTheirTangents) {
    struct Case {
        const char *name;
        BezierTangent out0, in1;
        float slopeOut0, slopeIn1;
        // The slopes the tangents stand for, per tick, on the segment from (0, 2) to (800, 10) with a third
        // key at (1200, 4).
        double m0, m1;
    };
    // Slopes are per tick. A linear tangent follows the chord, 8 over 800 ticks. A smooth one at
    // the middle key takes the slope from the first key to the third, (4 - 2) / 1200, while at the
    // first key, with no neighbour before it, it equals the chord.
    const Case cases[] = {
        {"custom slopes", BezierTangent::Custom, BezierTangent::Custom, 0.05f, -0.02f, 0.05, -0.02},
        {"flat", BezierTangent::Flat, BezierTangent::Flat, 0, 0, 0.0, 0.0},
        {"linear", BezierTangent::Linear, BezierTangent::Linear, 0, 0, 8.0 / 800, 8.0 / 800},
        {"smooth through the neighbours", BezierTangent::Smooth, BezierTangent::Smooth, 0, 0, 8.0 / 800, 2.0 / 1200},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HostKey k0 = KeyAt(0, 2.0f), k1 = KeyAt(800, 10.0f), k2 = KeyAt(1200, 4.0f);
        k0.outType = c.out0;
        k0.outtan[0] = c.slopeOut0;
        k1.inType = c.in1;
        k1.intan[0] = c.slopeIn1;
        auto control = FloatController(HYBRIDINTERP_FLOAT_CLASS_ID, {k0, k1, k2});
        for (TimeValue t = 0; t <= 800; t += 40) {
            const double u = t / 800.0;
            // A slope times a third of the 800 ticks gives the offset of an inner control point.
            // For the custom case these are 2 + 0.05 * 800 / 3 and 10 + 0.02 * 800 / 3, both about
            // 15.33.
            const double expected = Casteljau(2.0, 2.0 + c.m0 * 800 / 3, 10.0 - c.m1 * 800 / 3, 10.0, u);
            EXPECT_NEAR(ValueAt(*control, t), expected, 1e-4) << t;
        }
        // The key-control interface hands out the slopes the curve takes.
        IBezFloatKey key;
        // The linear and smooth keys were stored with a slope of 0, so the slope read back has to
        // come from the tangent type and the neighbouring keys.
        control->GetKey(0, &key);
        EXPECT_NEAR(key.outtan, c.m0, 1e-6);
        control->GetKey(1, &key);
        EXPECT_NEAR(key.intan, c.m1, 1e-6);
    }
}

TEST(HostController, ABezierStepHoldsTheKeyUntilTheNextOne) {
    HostKey k0 = KeyAt(0, 1.0f), k1 = KeyAt(100, 3.0f);
    k0.outType = BezierTangent::Step;
    auto control = FloatController(HYBRIDINTERP_FLOAT_CLASS_ID, {k0, k1});
    EXPECT_EQ(ValueAt(*control, 0), 1.0f);
    // The last tick before the next key still has the old value to the bit; no blend leads up to
    // the change.
    EXPECT_EQ(ValueAt(*control, 99), 1.0f);
    EXPECT_EQ(ValueAt(*control, 100), 3.0f);
}

// A turn about z by the angle (radians), as the host's quaternion.
Quat TurnZ(double angle) { return Quat(0.0f, 0.0f, float(std::sin(angle / 2)), float(std::cos(angle / 2))); }

// Also checks that the turn really is about z, since the angle from z and w would mean nothing
// otherwise. The sign of the quaternion counts: q and -q are the same rotation but give angles 2
// pi apart.
double AngleAboutZ(const Quat &q) {
    EXPECT_NEAR(q.x, 0.0f, 1e-6);
    EXPECT_NEAR(q.y, 0.0f, 1e-6);
    return 2.0 * std::atan2(double(q.z), double(q.w));
}

// Turns about one axis commute, so a TCB rotation through them is the TCB spline of their angles.
TEST(HostController, TcbRotationsAboutOneAxisFollowTheSplineOfTheirAngles) {
    const std::vector<ScalarKey> angles = {{0, 0.0, 0, 0, 0, 0, 0},
                                           {480, 1.2, 0.3, -0.2, 0.4, 0, 20},
                                           {1120, 0.4, -0.5, 0.6, 0, 30, 0},
                                           {1600, 2.5, 0, 0, -0.5, 0, 0}};
    Control rotation(Class_ID(TCBINTERP_ROTATION_CLASS_ID, 0), CTRL_ROTATION_CLASS_ID);
    for (const ScalarKey &a : angles) {
        HostKey k = TcbKey(TimeValue(a.t), 0, float(a.tension), float(a.continuity), float(a.bias), float(a.easeIn),
                           float(a.easeOut));
        const Quat q = TurnZ(a.v);
        k.value[0] = q.x;
        k.value[1] = q.y;
        k.value[2] = q.z;
        k.value[3] = q.w;
        rotation.AddKey(k);
    }
    // Steps of 32 ticks land on the keys at 480, 1120 and 1600 as well as between them.
    for (TimeValue t = 0; t <= 1600; t += 32) {
        Interval valid = FOREVER;
        EXPECT_NEAR(AngleAboutZ(rotation.QuatAt(t, valid)), TcbReference(angles, t), 2e-4) << t;
    }
}

// Between two keys without tension, continuity or bias, a TCB rotation turns evenly like a linear one.
TEST(HostController, TwoPlainTcbRotationKeysTurnAsALinearRotation) {
    const Quat a = QFromAngAxis(0.3f, Point3(1.0f, 2.0f, 0.5f)), b = QFromAngAxis(-1.1f, Point3(-0.4f, 1.0f, 2.0f));
    Control tcb(Class_ID(TCBINTERP_ROTATION_CLASS_ID, 0), CTRL_ROTATION_CLASS_ID);
    Control linear(Class_ID(LININTERP_ROTATION_CLASS_ID, 0), CTRL_ROTATION_CLASS_ID);
    for (const auto &[t, q] : {std::pair<TimeValue, Quat>{0, a}, {960, b}}) {
        HostKey k;
        k.time = t;
        k.value[0] = q.x;
        k.value[1] = q.y;
        k.value[2] = q.z;
        k.value[3] = q.w;
        // Both controllers get the identical key, so any difference between them comes from the
        // interpolation alone.
        tcb.AddKey(k);
        linear.AddKey(k);
    }
    // The linear rotation is the even turn from a to b: the turn a^-1 b scaled by the time fraction.
    Quat turn = Inverse(a) * b;
    // A quaternion and its negative are the same rotation; choosing w at or above 0 takes the
    // shorter way round.
    if (turn.w < 0.0f) turn = -turn;
    // Half the angle of the turn, from the sine (length of the vector part) and the cosine (w).
    const double half = std::atan2(
        std::sqrt(double(turn.x) * turn.x + double(turn.y) * turn.y + double(turn.z) * turn.z), double(turn.w));
    for (TimeValue t = 0; t <= 960; t += 96) {
        Interval valid = FOREVER;
        const Quat q1 = tcb.QuatAt(t, valid), q2 = linear.QuatAt(t, valid);
        const double f = t / 960.0;
        // Rescales the vector part from the sine of the full half angle to that of its fraction f.
        // At f = 0 the part is the identity and at f = 1 the whole turn, so a * part runs from a
        // to b. A turn of zero would divide by zero, so a and b must differ.
        const double s = std::sin(half * f) / std::sin(half);
        const Quat part(float(turn.x * s), float(turn.y * s), float(turn.z * s), float(std::cos(half * f)));
        const Quat expected = a * part;
        ExpectSameRotation(q1, expected);
        ExpectSameRotation(q2, expected);
    }
}

TEST(HostController, EulerRotationTurnsByItsThreeAngles) {
    Control euler(Class_ID(EULER_CONTROL_CLASS_ID, 0), CTRL_ROTATION_CLASS_ID);
    // release() gives up the unique_ptr's ownership as the controller is handed over. The y axis
    // is given no controller and is expected to count as 0.
    euler.SetAxisController(0, FloatController(LININTERP_FLOAT_CLASS_ID, {KeyAt(0, 0.0f), KeyAt(100, 1.0f)}).release());
    euler.SetAxisController(2, FloatController(HYBRIDINTERP_FLOAT_CLASS_ID, {KeyAt(0, 0.5f)}).release());
    Interval valid = FOREVER;
    const Quat q = euler.QuatAt(50, valid);
    Quat expected;
    // At tick 50 the x ramp from 0 to 1 over 100 ticks is half way, and the single z key holds
    // 0.5.
    const float angles[3] = {0.5f, 0.0f, 0.5f};
    EulerToQuat(angles, expected);
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(q[c], expected[c], 1e-6);
    EXPECT_EQ(valid, Interval(50, 50)) << "the x angle turns";
    // Reset before the next call, because evaluation narrows the interval passed in and the single
    // tick from above would remain.
    valid = FOREVER;
    euler.QuatAt(500, valid);
    EXPECT_EQ(valid, Interval(100, TIME_PosInfinity)) << "every angle holds after its last key";
}

TEST(HostController, OutOfRangeTypesRepeatOrContinueTheKeys) {
    struct Case {
        int ort;
        float before, after;  // at -30 and at 150, the keys (0, 0) and (100, 10)
    };
    // Tick -30 lands on 70 in a cycle (7) and on 30 when mirrored (3), while tick 150 lands on 50
    // either way (5), so the before side is what tells them apart. A relative repeat shifts the
    // cycle by the rise of 10: 7 - 10 = -3 and 5 + 10 = 15, the same as the straight line gives.
    const Case cases[] = {
        {ORT_CONSTANT, 0.0f, 10.0f}, {ORT_CYCLE, 7.0f, 5.0f},    {ORT_LOOP, 7.0f, 5.0f},
        {ORT_OSCILLATE, 3.0f, 5.0f}, {ORT_LINEAR, -3.0f, 15.0f}, {ORT_RELATIVE_REPEAT, -3.0f, 15.0f},
        {ORT_IDENTITY, 0.0f, 10.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ort);
        auto control = FloatController(LININTERP_FLOAT_CLASS_ID, {KeyAt(0, 0.0f), KeyAt(100, 10.0f)});
        control->SetORT(c.ort, ORT_BEFORE);
        control->SetORT(c.ort, ORT_AFTER);
        EXPECT_NEAR(ValueAt(*control, -30), c.before, 1e-5);
        EXPECT_NEAR(ValueAt(*control, 150), c.after, 1e-5);
        EXPECT_NEAR(ValueAt(*control, 50), 5.0f, 1e-5) << "within the keys nothing changes";
    }
}

// A linear out-of-range type goes on along the end key's outer side, whatever the segment inside does: a
// step there holds the value between the keys, not beyond them. The keys (0, 0) and (100, 10) step, and
// their outer sides slope by -0.2 before and 0.5 after.
TEST(HostController, ALinearOutOfRangeFollowsTheOuterSideOfASteppingEnd) {
    HostKey k0 = KeyAt(0, 0.0f), k1 = KeyAt(100, 10.0f);
    k0.outType = BezierTangent::Step;
    k1.inType = BezierTangent::Step;
    k0.inType = k1.outType = BezierTangent::Custom;
    k0.intan[0] = -0.2f;
    k1.outtan[0] = 0.5f;
    auto control = FloatController(HYBRIDINTERP_FLOAT_CLASS_ID, {k0, k1});
    control->SetORT(ORT_LINEAR, ORT_BEFORE);
    control->SetORT(ORT_LINEAR, ORT_AFTER);
    // From the first key, -0.2 per tick over -30 ticks gives 6; from the last, 10 + 0.5 * 50 gives
    // 35 below.
    EXPECT_NEAR(ValueAt(*control, -30), 6.0f, 1e-5);
    EXPECT_NEAR(ValueAt(*control, 50), 0.0f, 1e-6);
    EXPECT_NEAR(ValueAt(*control, 150), 35.0f, 1e-5);
    EXPECT_EQ(HoldsAt(*control, 150), Interval(150, 150)) << "a value that goes on is its tick's alone";
}

// A relative repeat of a turn keeps turning: each period adds the turn from the first key to the last.
TEST(HostController, ARelativeRepeatOfATurnKeepsTurning) {
    Control rotation(Class_ID(LININTERP_ROTATION_CLASS_ID, 0), CTRL_ROTATION_CLASS_ID);
    for (const auto &[t, angle] : {std::pair<TimeValue, double>{0, 0.0}, {100, 0.5}}) {
        HostKey k;
        k.time = t;
        const Quat q = TurnZ(angle);
        k.value[0] = q.x;
        k.value[1] = q.y;
        k.value[2] = q.z;
        k.value[3] = q.w;
        rotation.AddKey(k);
    }
    rotation.SetORT(ORT_RELATIVE_REPEAT, ORT_AFTER);
    rotation.SetORT(ORT_LINEAR, ORT_BEFORE);
    Interval valid = FOREVER;
    // Tick 250 is two full periods and half of a third: 2 * 0.5 + 0.25 = 1.25. Before the keys the
    // turn goes on at 0.005 per tick, so tick -60 gives -0.3.
    EXPECT_NEAR(AngleAboutZ(rotation.QuatAt(250, valid)), 1.25, 1e-5);
    EXPECT_NEAR(AngleAboutZ(rotation.QuatAt(-60, valid)), -0.3, 1e-5);
}

TEST(HostController, AnOnOffControllerTogglesAtEachKey) {
    Control onOff(BOOLCNTRL_CLASS_ID, CTRL_FLOAT_CLASS_ID);
    // Both keys hold the value 0, yet the controller returns to 1 after the second, so it is the
    // number of keys passed that sets the state and not their values.
    onOff.AddKey(KeyAt(100, 0.0f));
    onOff.AddKey(KeyAt(200, 0.0f));
    struct Case {
        TimeValue t;
        float value;
        Interval holds;
    };
    // Each span ends one tick before the next key, because the key's own tick already has the new
    // state.
    const Case on[] = {{50, 1.0f, Interval(TIME_NegInfinity, 99)},
                       {100, 0.0f, Interval(100, 199)},
                       {199, 0.0f, Interval(100, 199)},
                       {250, 1.0f, Interval(200, TIME_PosInfinity)}};
    for (const Case &c : on) {
        EXPECT_EQ(ValueAt(onOff, c.t), c.value) << c.t;
        EXPECT_EQ(HoldsAt(onOff, c.t), c.holds) << c.t;
    }
    // Flipping the start flips the result everywhere: 0 before the first key and 1 between the
    // two.
    onOff.SetOnOffStart(false);
    EXPECT_EQ(ValueAt(onOff, 50), 0.0f);
    EXPECT_EQ(ValueAt(onOff, 150), 1.0f);
}

// --- Where values hold --------------------------------------------------------------------------------

TEST(HostController, ValuesHoldBetweenEqualKeysAndBeyondTheEnds) {
    // 1 from tick 0 to 100, a ramp to 5 at 200, 5 to 300.
    auto linear = FloatController(LININTERP_FLOAT_CLASS_ID,
                                  {KeyAt(0, 1.0f), KeyAt(100, 1.0f), KeyAt(200, 5.0f), KeyAt(300, 5.0f)});
    // The step holds 1 until tick 99, then flat tangents between two keys of 3 keep the curve
    // level, so one span runs from 100 on without end.
    HostKey s0 = KeyAt(0, 1.0f), s1 = KeyAt(100, 3.0f), s2 = KeyAt(200, 3.0f);
    s0.outType = BezierTangent::Step;
    s1.outType = BezierTangent::Flat;
    s2.inType = BezierTangent::Flat;
    auto stepped = FloatController(HYBRIDINTERP_FLOAT_CLASS_ID, {s0, s1, s2});
    // Equal keys whose neighbours move: the spline overshoots between them, so nothing holds there.
    auto tcb = FloatController(TCBINTERP_FLOAT_CLASS_ID,
                               {KeyAt(0, 0.0f), KeyAt(100, 4.0f), KeyAt(200, 4.0f), KeyAt(300, 0.0f)});
    // The cycle is set on the before side alone, so tick -50 lands on 150, on the ramp, and holds
    // for that tick only. The level stretch from 0 to 100 stops at 0 here, since the value before
    // it differs.
    auto cycled = FloatController(LININTERP_FLOAT_CLASS_ID, {KeyAt(0, 1.0f), KeyAt(100, 1.0f), KeyAt(200, 5.0f)});
    cycled->SetORT(ORT_CYCLE, ORT_BEFORE);
    // Both keys are 2, so cycling repeats 2 and the linear continuation has slope 0; the value
    // holds for ever although neither side is constant by type.
    auto flatLinear = FloatController(LININTERP_FLOAT_CLASS_ID, {KeyAt(0, 2.0f), KeyAt(100, 2.0f)});
    flatLinear->SetORT(ORT_CYCLE, ORT_BEFORE);
    flatLinear->SetORT(ORT_LINEAR, ORT_AFTER);
    struct Case {
        const char *name;
        Control *control;
        TimeValue t;
        Interval holds;
    };
    // A span covers all neighbouring ticks with the same value, so the level stretch of the linear
    // curve joins the held value before the keys. The TCB pair at 4 has neighbours at 0, and its
    // tangents of 2 and -2 lift the curve to 4.5 at tick 150, so equal keys alone do not make a
    // span.
    const Case cases[] = {
        {"before the keys", linear.get(), -50, Interval(TIME_NegInfinity, 100)},
        {"between two equal keys", linear.get(), 50, Interval(TIME_NegInfinity, 100)},
        {"at the key that starts the ramp", linear.get(), 100, Interval(TIME_NegInfinity, 100)},
        {"on the ramp", linear.get(), 150, Interval(150, 150)},
        {"at the key that ends the ramp", linear.get(), 200, Interval(200, TIME_PosInfinity)},
        {"after the keys", linear.get(), 400, Interval(200, TIME_PosInfinity)},
        {"a step holds its key's span", stepped.get(), 50, Interval(TIME_NegInfinity, 99)},
        {"the key after a step", stepped.get(), 100, Interval(100, TIME_PosInfinity)},
        {"between flat equal Bezier keys", stepped.get(), 150, Interval(100, TIME_PosInfinity)},
        {"between equal TCB keys that overshoot", tcb.get(), 150, Interval(150, 150)},
        {"at a TCB key", tcb.get(), 100, Interval(100, 100)},
        {"a cycle before the keys", cycled.get(), -50, Interval(-50, -50)},
        {"the first key of a cycle", cycled.get(), 50, Interval(0, 100)},
        {"a constant curve cycled and continued", flatLinear.get(), -500, FOREVER},
    };
    for (const Case &c : cases) EXPECT_EQ(HoldsAt(*c.control, c.t), c.holds) << c.name;

    // Without keys, or with one, a controller holds its value for ever.
    auto none = FloatController(HYBRIDINTERP_FLOAT_CLASS_ID, {});
    none->SetConstant(0.25f);
    EXPECT_EQ(ValueAt(*none, 77), 0.25f);
    EXPECT_EQ(HoldsAt(*none, 77), FOREVER);
    auto one = FloatController(TCBINTERP_FLOAT_CLASS_ID, {KeyAt(40, 3.0f)});
    EXPECT_EQ(ValueAt(*one, -1000), 3.0f);
    EXPECT_EQ(HoldsAt(*one, 77), FOREVER);
}

TEST(HostController, ValidityIsNarrowedNotReplaced) {
    auto ramp = FloatController(LININTERP_FLOAT_CLASS_ID, {KeyAt(0, 1.0f), KeyAt(100, 1.0f), KeyAt(200, 5.0f)});
    // The curve holds from the distant past to tick 100, so a caller's span inside that comes back
    // unchanged.
    Interval valid(40, 60);
    ramp->FloatAt(50, valid);
    EXPECT_EQ(valid, Interval(40, 60));
    // Here the upper end is cut from 150 to 100, where the ramp starts, and the lower end stays at
    // -10 instead of widening to the curve's own span.
    valid = Interval(-10, 150);
    ramp->FloatAt(50, valid);
    EXPECT_EQ(valid, Interval(-10, 100)) << "the caller's span narrowed to where both hold";
}

TEST(HostController, KeysAtOneTimeReplaceEachOtherAndStayInTimeOrder) {
    auto c = FloatController(LININTERP_FLOAT_CLASS_ID,
                             {KeyAt(200, 2.0f), KeyAt(0, 0.0f), KeyAt(200, 5.0f), KeyAt(100, 1.0f)});
    // Four keys go in out of order with tick 200 used twice; the later value, 5, takes the place
    // of 2, so three remain.
    ASSERT_EQ(c->NumKeys(), 3);
    EXPECT_EQ(c->GetKeyTime(0), 0);
    EXPECT_EQ(c->GetKeyTime(2), 200);
    ILinFloatKey key;
    c->GetKey(2, &key);
    EXPECT_EQ(key.val, 5.0f);
    EXPECT_EQ(ValueAt(*c, 200), 5.0f);
}

// The layout the key-control interface hands out is the class's own: a controller can withhold the
// interface, not hand out another class's layout.
TEST(HostController, TheKeyLayoutIsTheClasssOwn) {
    Control tcb(Class_ID(TCBINTERP_FLOAT_CLASS_ID, 0), CTRL_FLOAT_CLASS_ID);
    EXPECT_EQ(tcb.GetKeyLayout(), HostKeyLayout::TcbFloat);
    EXPECT_NE(tcb.GetInterface(I_KEYCONTROL), nullptr);
    // Asking for another class's layout changes nothing, as the next check shows, whereas None
    // below takes the interface away.
    tcb.SetKeyLayout(HostKeyLayout::LinearRotation);
    EXPECT_EQ(tcb.GetKeyLayout(), HostKeyLayout::TcbFloat);
    tcb.SetKeyLayout(HostKeyLayout::None);
    EXPECT_EQ(tcb.GetInterface(I_KEYCONTROL), nullptr);
    Control bezierPosition(Class_ID(HYBRIDINTERP_POSITION_CLASS_ID, 0), CTRL_POSITION_CLASS_ID);
    EXPECT_EQ(bezierPosition.GetInterface(I_KEYCONTROL), nullptr);
}

}  // namespace
