// An independent model of the host's evaluation of a scene file, written in double precision from the
// words of docs/kirohost.md (Transforms, Controllers, the nodes' fields): each node's transform in the world
// and its object's, its visibility, a camera's field of view and a light's values at any tick. It reads the
// JSON text itself and shares nothing with the stand-in but the text.
#pragma once

#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/look_at_frame.h"

namespace scene_model {

using json = nlohmann::json;
using V3 = std::array<double, 3>;
using Q4 = std::array<double, 4>;  // x, y, z, w

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegrees = kPi / 180.0;

// --- Vectors, turns and transforms -----------------------------------------------------------------------

inline Q4 Product(const Q4 &a, const Q4 &b) {  // Hamilton
    // Turning reads these as row transforms, so in a product the left factor acts first:
    // Turning(Product(a, b)) equals Turning(a).Then(Turning(b)) for unit a and b.
    return Q4{a[3] * b[0] + b[3] * a[0] + a[1] * b[2] - a[2] * b[1], a[3] * b[1] + b[3] * a[1] + a[2] * b[0] - a[0] * b[2],
              a[3] * b[2] + b[3] * a[2] + a[0] * b[1] - a[1] * b[0], a[3] * b[3] - a[0] * b[0] - a[1] * b[1] - a[2] * b[2]};
}
inline Q4 Conjugate(const Q4 &q) { return Q4{-q[0], -q[1], -q[2], q[3]}; }
inline double Dot(const Q4 &a, const Q4 &b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3]; }
// A zero quaternion becomes the identity turn instead of dividing by zero.
inline Q4 Unit(const Q4 &q) {
    const double n = std::sqrt(Dot(q, q));
    return n > 0 ? Q4{q[0] / n, q[1] / n, q[2] / n, q[3] / n} : Q4{0, 0, 0, 1};
}
inline Q4 Negated(const Q4 &q) { return Q4{-q[0], -q[1], -q[2], -q[3]}; }
// The rotation vector (axis times half the angle) of a unit turn, taken as it is written.
inline V3 Log(const Q4 &q) {
    // atan2 gives half the angle in 0 to pi, so a negative w yields a turn of more than half a
    // circle. That is why callers that want the short way apply Near first. A quarter turn about
    // z, (0, 0, 0.7071, 0.7071), gives (0, 0, 0.7854).
    const double s = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]);
    if (s == 0) return V3{0, 0, 0};
    const double f = std::atan2(s, q[3]) / s;
    return V3{q[0] * f, q[1] * f, q[2] * f};
}
// Undoes Log: the length of v is half the angle. For a zero vector sin(a) / a is replaced by its
// limit 1, which gives the identity.
inline Q4 Exp(const V3 &v) {
    const double a = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    const double f = a > 0 ? std::sin(a) / a : 1.0;
    return Q4{v[0] * f, v[1] * f, v[2] * f, std::cos(a)};
}
// b with the sign nearer a.
inline Q4 Near(const Q4 &a, const Q4 &b) { return Dot(a, b) < 0 ? Negated(b) : b; }
// The turn from a to b taken as b lies: a exp(u log(a^-1 b)).
inline Q4 SlerpAsGiven(const Q4 &a, const Q4 &b, double u) {
    // The sign of b is kept, so a b on the far side of a is reached the long way round. The
    // spherical spline in RotationWithin depends on this for its inner turns.
    const V3 l = Log(Product(Conjugate(a), b));
    return Product(a, Exp(V3{l[0] * u, l[1] * u, l[2] * u}));
}
inline Q4 Slerp(const Q4 &a, const Q4 &b, double u) { return SlerpAsGiven(a, Near(a, b), u); }
// The angle is the full one in radians and axis is 0, 1 or 2. Halving happens here, unlike in Exp,
// which expects a vector already holding half the angle.
inline Q4 AxisTurn(int axis, double angle) {
    Q4 q{0, 0, 0, std::cos(angle / 2)};
    q[axis] = std::sin(angle / 2);
    return q;
}

// A row transform: rows 0 to 2 the axes, row 3 the place; p' = p M.
struct M43 {
    // The default is the identity. The fourth column, 0, 0, 0, 1, is implied and never stored.
    double m[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}};
    // This, then b.
    M43 Then(const M43 &b) const {
        M43 out;
        // The extra term for row 3 carries this place through b and then adds b's own place. Order
        // matters: Placing({1, 0, 0}).Then(Scaling({2, 2, 2})) puts the origin at x = 2, while the
        // reverse leaves it at x = 1.
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 3; ++j)
                out.m[i][j] = m[i][0] * b.m[0][j] + m[i][1] * b.m[1][j] + m[i][2] * b.m[2][j] + (i == 3 ? b.m[3][j] : 0.0);
        return out;
    }
    V3 Apply(const V3 &p) const {
        V3 out;
        for (int j = 0; j < 3; ++j) out[j] = p[0] * m[0][j] + p[1] * m[1][j] + p[2] * m[2][j] + m[3][j];
        return out;
    }
};
inline M43 Scaling(const V3 &s) {
    M43 out;
    for (int i = 0; i < 3; ++i) out.m[i][i] = s[i];
    return out;
}
inline M43 Placing(const V3 &p) {
    M43 out;
    for (int j = 0; j < 3; ++j) out.m[3][j] = p[j];
    return out;
}
// R(q) for column vectors, used as rows.
inline M43 Turning(const Q4 &raw) {
    // Normalising first keeps the rows orthonormal for any non-zero input. Since the column matrix
    // is applied to row vectors, the turn runs opposite to the usual sense: a quarter turn about z
    // takes (1, 0, 0) to (0, -1, 0).
    const Q4 q = Unit(raw);
    const double x = q[0], y = q[1], z = q[2], w = q[3];
    M43 out;
    const double r[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y)},
                            {2 * (x * y + w * z), 1 - 2 * (x * x + z * z), 2 * (y * z - w * x)},
                            {2 * (x * z - w * y), 2 * (y * z + w * x), 1 - 2 * (x * x + y * y)}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) out.m[i][j] = r[i][j];
    return out;
}

// --- Curves -------------------------------------------------------------------------------------------

// What a channel holds: its value's form and the unit of the file's numbers.
enum class Form { Number, Angle, Point, Scale, Rotation };

// Times are in ticks and angles in radians once read. Eases run from 0 to 50, and tension,
// continuity and bias from -1 to 1; values outside are clamped where they are used, not here.
struct Key {
    double t = 0;
    double v[4] = {0, 0, 0, 1};
    double tension = 0, continuity = 0, bias = 0, easeIn = 0, easeOut = 0;
    std::string in = "smooth", out = "smooth";  // Bezier tangent types, "custom" for a slope
    double inSlope[3] = {0, 0, 0}, outSlope[3] = {0, 0, 0};
};

// A controller of the file, or a constant.
struct Curve {
    // At picks the evaluation by this name: constant, euler and on_off are answered at once, and
    // the rest go through keys, to Within inside their range and to Beyond outside it.
    std::string type = "constant";  // constant, linear, tcb, bezier, euler, on_off
    Form form = Form::Number;
    double constant[4] = {0, 0, 0, 1};
    std::vector<Key> keys;
    std::string before = "constant", after = "constant";
    bool onOffStart = true;
    // A null axis counts as an angle of 0. Each axis is a full curve with its own keys and its own
    // behaviour outside them.
    std::unique_ptr<Curve> axes[3];  // Euler

    // How many numbers of a value carry meaning. The loops over three-element tangents only run
    // for vector and scalar forms; rotations, with four, take their own path before reaching them.
    int Dims() const { return form == Form::Rotation ? 4 : (form == Form::Point || form == Form::Scale ? 3 : 1); }
    std::array<double, 4> At(double t) const;

private:
    std::array<double, 4> Neutral() const;
    std::array<double, 4> KeyValue(size_t i) const;
    std::array<double, 4> Within(double t) const;  // first key <= t <= last key, two keys or more
    std::array<double, 4> Beyond(double t) const;
    std::array<double, 4> VectorWithin(double t) const;
    Q4 RotationWithin(double t) const;
    // The segment holding t and its time fraction s.
    size_t Segment(double t, double &s) const;
    // TCB tangents (out of key j, into key j) of vectors, or of rotations as rotation vectors.
    void TcbVector(size_t j, double out[3], double in[3]) const;
    void TcbRotation(size_t j, V3 &out, V3 &in) const;
    V3 Turn(size_t j) const;  // log(q_j^-1 q_j+1), the second taken nearer the first
    // The ticks of the segment before key j (after, when after), an end key's one segment for the missing one.
    double Span(size_t j, bool after) const {
        // Needs at least two keys. An end key therefore sees equal spans on both sides, which
        // makes the spacing factors in Tangents equal to 1 there.
        const size_t n = keys.size();
        if (after) return j + 1 < n ? keys[j + 1].t - keys[j].t : keys[n - 1].t - keys[n - 2].t;
        return j > 0 ? keys[j].t - keys[j - 1].t : keys[1].t - keys[0].t;
    }
    double BezierSlope(size_t j, int c, bool outSide) const;
    double EasedU(size_t i, double s, double *rate = nullptr, bool atEnd = false) const;
    // Either end of a segment can make it a step, so the outgoing type of key i and the incoming
    // type of key i + 1 are both looked at.
    bool Steps(size_t i) const { return type == "bezier" && (keys[i].out == "step" || keys[i + 1].in == "step"); }
    // The rate per tick at which the value goes on beyond the first key (atEnd false) or the last.
    std::array<double, 3> EndRate(bool atEnd) const;
};

// The value of a keyed controller without keys: no turn, a scale of 1, or zero, so that it leaves
// a transform unchanged.
inline std::array<double, 4> Curve::Neutral() const {
    if (form == Form::Rotation) return {0, 0, 0, 1};
    if (form == Form::Scale) return {1, 1, 1, 0};
    return {0, 0, 0, 0};
}

inline std::array<double, 4> Curve::KeyValue(size_t i) const {
    std::array<double, 4> v{keys[i].v[0], keys[i].v[1], keys[i].v[2], keys[i].v[3]};
    if (form == Form::Rotation) {
        const Q4 q = Unit(Q4{v[0], v[1], v[2], v[3]});
        v = {q[0], q[1], q[2], q[3]};
    }
    return v;
}

// Keys must be in rising order of t, and there must be two or more. A tick exactly on an inner key
// belongs to the segment after it, while the last key closes the last segment. With keys at 0, 100
// and 300, t = 100 gives segment 1 with s = 0, and t = 300 gives segment 1 with s = 1.
inline size_t Curve::Segment(double t, double &s) const {
    size_t i = 0;
    while (i + 2 < keys.size() && t >= keys[i + 1].t) ++i;
    s = (t - keys[i].t) / (keys[i + 1].t - keys[i].t);
    s = std::min(1.0, std::max(0.0, s));
    return i;
}

// The segment's time s reshaped by the ease of its ends: the speed rises evenly over the first a of the
// segment, holds, and falls evenly over its last b, covering the whole parameter.
inline double Curve::EasedU(size_t i, double s, double *rate, bool atEnd) const {
    // An ease of 50 covers the whole segment. When the two eases overlap they are shrunk in
    // proportion until they just meet: 50 at both ends becomes a = b = 0.5.
    double a = std::min(1.0, std::max(0.0, keys[i].easeOut / 50.0));
    double b = std::min(1.0, std::max(0.0, keys[i + 1].easeIn / 50.0));
    if (a + b > 1) {
        const double sum = a + b;
        a /= sum;
        b /= sum;
    }
    if (a + b == 0) {
        if (rate) *rate = 1;
        return s;
    }
    // With a = 0.5 and b = 0 the speed is 2 / 1.5 = 1.333. At s = 0.5 both the rising and the held
    // formula give 0.333, so the pieces join without a jump, and s = 1 gives 1.
    const double speed = 2.0 / (2.0 - a - b);  // the held speed: the area under the profile is 1
    // The rate is du/ds at the chosen end, which EndRate needs to continue the curve. An eased end
    // starts or stops at rest, hence 0.
    if (rate) *rate = (atEnd ? b : a) > 0 ? 0.0 : speed;
    // The divisions by a and b need no guard: with a = 0 no s lies below it, and with b = 0 every
    // s up to 1 is taken by the middle line.
    if (s < a) return speed * s * s / (2 * a);
    if (s <= 1 - b) return speed * (s - a / 2);
    return 1 - speed * (1 - s) * (1 - s) / (2 * b);
}

// The Kochanek-Bartels tangents of a key from the changes before (dm) and after (dp) it, its tension,
// continuity and bias, and the ticks of the segments before (nm) and after (np) it.
inline void Tangents(const Key &k, const double dm[3], const double dp[3], double nm, double np, double out[3], double in[3]) {
    const double T = std::clamp(k.tension, -1.0, 1.0), C = std::clamp(k.continuity, -1.0, 1.0), B = std::clamp(k.bias, -1.0, 1.0);
    for (int c = 0; c < 3; ++c) {
        // The last factor corrects for uneven key spacing, so that the speed in ticks matches on
        // both sides when continuity is 0. With nm = 100 and np = 300 the outgoing tangent is
        // scaled by 1.5 and the incoming by 0.5. Tension 1 makes both zero.
        out[c] = (1 - T) / 2 * ((1 + C) * (1 + B) * dm[c] + (1 - C) * (1 - B) * dp[c]) * 2 * np / (nm + np);
        in[c] = (1 - T) / 2 * ((1 - C) * (1 + B) * dm[c] + (1 + C) * (1 - B) * dp[c]) * 2 * nm / (nm + np);
    }
}

// An end key has a change on one side only, and that change stands in for the missing one. With
// tension, continuity and bias at 0 its tangent is then simply the change across the neighbouring
// segment.
inline void Curve::TcbVector(size_t j, double out[3], double in[3]) const {
    const size_t n = keys.size();
    std::array<double, 3> dm, dp;
    for (int c = 0; c < 3; ++c) {
        const double before = j > 0 ? keys[j].v[c] - keys[j - 1].v[c] : 0;
        const double after = j + 1 < n ? keys[j + 1].v[c] - keys[j].v[c] : 0;
        dm[c] = j > 0 ? before : after;
        dp[c] = j + 1 < n ? after : before;
    }
    Tangents(keys[j], dm.data(), dp.data(), Span(j, false), Span(j, true), out, in);
}

// The result is in the frame of key j and holds half the angle. It needs a key j + 1. Taking the
// nearer sign means two keys are joined by the shorter arc.
inline V3 Curve::Turn(size_t j) const {
    const std::array<double, 4> a = KeyValue(j), b = KeyValue(j + 1);
    const Q4 qa{a[0], a[1], a[2], a[3]}, qb{b[0], b[1], b[2], b[3]};
    return Log(Product(Conjugate(qa), Near(qa, qb)));
}

// The same rule as TcbVector, with the turns between keys in place of differences; an end key
// again uses its one neighbouring turn for both sides.
inline void Curve::TcbRotation(size_t j, V3 &out, V3 &in) const {
    const size_t n = keys.size();
    V3 dm = j > 0 ? Turn(j - 1) : Turn(0), dp = j + 1 < n ? Turn(j) : Turn(n - 2);
    Tangents(keys[j], dm.data(), dp.data(), Span(j, false), Span(j, true), out.data(), in.data());
}

// Slopes are in value per tick, not per segment, so callers multiply by the span where they need
// Hermite tangents. Needs two keys or more.
inline double Curve::BezierSlope(size_t j, int c, bool outSide) const {
    const std::string &type = outSide ? keys[j].out : keys[j].in;
    const bool hasBefore = j > 0, hasAfter = j + 1 < keys.size();
    auto slope = [&](size_t a, size_t b) { return (keys[b].v[c] - keys[a].v[c]) / (keys[b].t - keys[a].t); };
    if (type == "custom") return outSide ? keys[j].outSlope[c] : keys[j].inSlope[c];
    if (type == "flat" || type == "step") return 0;
    if (type == "linear") {
        if (outSide) return hasAfter ? slope(j, j + 1) : slope(j - 1, j);
        return hasBefore ? slope(j - 1, j) : slope(j, j + 1);
    }
    // Smooth, and whatever name is not handled above, takes the slope between the two neighbours.
    // For keys (0, 0), (100, 10) and (300, 50) the middle key gets 50 / 300 = 0.167 per tick. An
    // end key falls back on its only segment.
    if (hasBefore && hasAfter) return slope(j - 1, j + 1);
    return hasAfter ? slope(j, j + 1) : slope(j - 1, j);
}

inline std::array<double, 4> Curve::VectorWithin(double t) const {
    double s;
    const size_t i = Segment(t, s);
    const Key &k0 = keys[i], &k1 = keys[i + 1];
    const double span = k1.t - k0.t;
    std::array<double, 4> out{0, 0, 0, 0};
    const int dims = Dims();
    if (type == "linear") {
        for (int c = 0; c < dims; ++c) out[c] = k0.v[c] + (k1.v[c] - k0.v[c]) * s;
        return out;
    }
    if (Steps(i)) {
        // The old value holds up to the key. Segment hands an inner key's tick to the next
        // segment, so the second choice matters only at the very last key.
        for (int c = 0; c < dims; ++c) out[c] = t < k1.t ? k0.v[c] : k1.v[c];
        return out;
    }
    double m0[3], m1[3], u = s;
    // Ease reshapes the parameter for tcb only. Its tangents already come scaled to the segment,
    // while the Bezier slopes per tick still have to be multiplied by the span.
    if (type == "tcb") {
        double unused[3];
        TcbVector(i, m0, unused);
        TcbVector(i + 1, unused, m1);
        u = EasedU(i, s);
    } else {
        for (int c = 0; c < dims; ++c) {
            m0[c] = BezierSlope(i, c, true) * span;
            m1[c] = BezierSlope(i + 1, c, false) * span;
        }
    }
    // The Hermite weights: at u = 0 only k0 counts and at u = 1 only k1, so the curve passes
    // through its keys whatever the tangents are.
    const double h00 = 2 * u * u * u - 3 * u * u + 1, h10 = u * u * u - 2 * u * u + u, h01 = -2 * u * u * u + 3 * u * u,
                 h11 = u * u * u - u * u;
    for (int c = 0; c < dims; ++c) out[c] = h00 * k0.v[c] + h10 * m0[c] + h01 * k1.v[c] + h11 * m1[c];
    return out;
}

inline Q4 Curve::RotationWithin(double t) const {
    double s;
    const size_t i = Segment(t, s);
    const std::array<double, 4> a = KeyValue(i), b = KeyValue(i + 1);
    const Q4 q0{a[0], a[1], a[2], a[3]}, q1 = Near(q0, Q4{b[0], b[1], b[2], b[3]});
    // Only tcb rotations use tangents and ease. Linear and Bezier ones turn at constant speed
    // along the shorter arc, and tangent types, step included, have no effect on them.
    if (type != "tcb") return Slerp(q0, q1, s);
    const double u = EasedU(i, s);
    V3 out0, in1, unused;
    TcbRotation(i, out0, unused);
    TcbRotation(i + 1, unused, in1);
    const V3 d = Turn(i);
    // The inner turns shape a spherical spline. The outer slerp leaves q0 at rate d and the blend
    // adds twice the inner offset, so halving out0 - d makes the starting rate exactly out0;
    // inner1 does the same for in1 at the far end. When a tangent equals d, the inner turn is the
    // key itself.
    const Q4 inner0 = Product(q0, Exp(V3{(out0[0] - d[0]) / 2, (out0[1] - d[1]) / 2, (out0[2] - d[2]) / 2}));
    const Q4 inner1 = Product(q1, Exp(V3{(d[0] - in1[0]) / 2, (d[1] - in1[1]) / 2, (d[2] - in1[2]) / 2}));
    // The blend weight 2u(1 - u) is 0 at both ends, so the keys are met exactly. The inner turns
    // are taken as given because flipping a sign would change the arc their tangents were built
    // for.
    return SlerpAsGiven(Slerp(q0, q1, u), SlerpAsGiven(inner0, inner1, u), 2 * u * (1 - u));
}

inline std::array<double, 4> Curve::Within(double t) const {
    if (form != Form::Rotation) return VectorWithin(t);
    const Q4 q = RotationWithin(t);
    return {q[0], q[1], q[2], q[3]};
}

// Rates of rotations are vectors of half the angle per tick in the end key's frame, ready for Exp.
// Other forms give value per tick. Needs two keys.
inline std::array<double, 3> Curve::EndRate(bool atEnd) const {
    const size_t n = keys.size(), i = atEnd ? n - 2 : 0;
    const double span = keys[i + 1].t - keys[i].t;
    std::array<double, 3> rate{0, 0, 0};
    if (form == Form::Rotation) {
        V3 tangent = Turn(i);
        double speed = 1;
        if (type == "tcb") {
            V3 out, in;
            TcbRotation(atEnd ? n - 1 : 0, out, in);
            tangent = atEnd ? in : out;
            // Tangents are per unit of the eased parameter, so they are multiplied by its rate at
            // this end and divided by the span. An eased end has rate 0, and linear continuation
            // then just holds the key's value.
            EasedU(i, atEnd ? 1.0 : 0.0, &speed, atEnd);
        }
        for (int c = 0; c < 3; ++c) rate[c] = tangent[c] * speed / span;
        return rate;
    }
    for (int c = 0; c < Dims(); ++c) {
        if (type == "linear") {
            rate[c] = (keys[i + 1].v[c] - keys[i].v[c]) / span;
        } else if (type == "bezier") {
            // Along the end key's outer side.
            rate[c] = BezierSlope(atEnd ? n - 1 : 0, c, atEnd);
        } else {
            double out[3], in[3], speed;
            TcbVector(atEnd ? n - 1 : 0, out, in);
            EasedU(i, atEnd ? 1.0 : 0.0, &speed, atEnd);
            rate[c] = (atEnd ? in[c] : out[c]) * speed / span;
        }
    }
    return rate;
}

// Called by At only for ticks outside the keys and with at least two of them. The repeating kinds
// map t back into the range and reuse Within; the others start from the end key's value.
inline std::array<double, 4> Curve::Beyond(double t) const {
    const bool before = t < keys.front().t;
    const std::string &ort = before ? this->before : after;
    const double first = keys.front().t, last = keys.back().t, period = last - first;
    // Rounding down rather than toward zero makes this work before the first key too: with keys
    // from 0 to 100, t = -30 maps to 70. A whole multiple of the period maps to the first key, not
    // the last.
    auto wrap = [&](double x) { return x - std::floor(x / period) * period; };
    if (ort == "cycle" || ort == "loop") return Within(first + wrap(t - first));
    if (ort == "ping_pong") {
        // The pattern repeats every two periods, the second half running backwards. With keys from
        // 0 to 100, t = 130 reads 70, and t = -30 gives m = 170 and reads 30.
        const double m = (t - first) - std::floor((t - first) / (2 * period)) * 2 * period;
        return Within(m <= period ? first + m : first + 2 * period - m);
    }
    if (ort == "relative_repeat") {
        // The number of whole periods passed, negative before the first key. For a value going
        // from 0 to 10 over ticks 0 to 100, t = 250 gives n = 2, the value at tick 50 and an added
        // 20.
        const double n = std::floor((t - first) / period);
        std::array<double, 4> v = Within(t - n * period);
        if (form == Form::Rotation) {
            const std::array<double, 4> a = KeyValue(0), b = KeyValue(keys.size() - 1);
            // The turn of one period is multiplied on the left, so that one period on, the first
            // key's turn lands on the last key's and the repeats join. The sign is chosen for the
            // shorter arc before the turn is raised to the power n.
            Q4 whole = Product(Q4{b[0], b[1], b[2], b[3]}, Conjugate(Q4{a[0], a[1], a[2], a[3]}));
            if (whole[3] < 0) whole = Negated(whole);
            const V3 l = Log(whole);
            const Q4 q = Product(Exp(V3{l[0] * n, l[1] * n, l[2] * n}), Q4{v[0], v[1], v[2], v[3]});
            return {q[0], q[1], q[2], q[3]};
        }
        for (int c = 0; c < Dims(); ++c) v[c] += n * (keys.back().v[c] - keys.front().v[c]);
        return v;
    }
    // Constant, and whatever name is not handled here, ends by returning this key's value
    // unchanged.
    const size_t end = before ? 0 : keys.size() - 1;
    std::array<double, 4> v = KeyValue(end);
    if (ort == "linear") {
        const std::array<double, 3> rate = EndRate(!before);
        // Negative before the first key, so the same rate runs backwards from it. A rotation is
        // multiplied on the right because its rate is in the key's own frame.
        const double dt = t - keys[end].t;
        if (form == Form::Rotation) {
            const Q4 q = Product(Q4{v[0], v[1], v[2], v[3]}, Exp(V3{rate[0] * dt, rate[1] * dt, rate[2] * dt}));
            return {q[0], q[1], q[2], q[3]};
        }
        for (int c = 0; c < Dims(); ++c) v[c] += rate[c] * dt;
    }
    return v;
}

inline std::array<double, 4> Curve::At(double t) const {
    if (type == "constant") return {constant[0], constant[1], constant[2], constant[3]};
    if (type == "euler") {
        Q4 q{0, 0, 0, 1};
        // Under the row convention the turn about x acts first, then y, then z. Each axis deals
        // with ticks outside its own keys.
        for (int a = 0; a < 3; ++a) q = Product(q, AxisTurn(a, axes[a] ? axes[a]->At(t)[0] : 0.0));
        return {q[0], q[1], q[2], q[3]};
    }
    if (type == "on_off") {
        // Each key at or before t flips the state, so only their number matters: starting on with
        // keys at 100 and 200, it is off from 100 and on again from 200. The kinds set for before
        // and after play no part.
        bool on = onOffStart;
        for (const Key &k : keys)
            if (k.t <= t) on = !on;
        return {on ? 1.0 : 0.0, 0, 0, 0};
    }
    if (keys.empty()) return Neutral();
    // One key holds for all time. This test also guards the functions below, which index a second
    // key.
    if (keys.size() == 1) return KeyValue(0);
    if (t < keys.front().t || t > keys.back().t) return Beyond(t);
    return Within(t);
}

// --- Reading the file ---------------------------------------------------------------------------------------

inline void ReadValue(const json &v, Form form, double out[4]) {
    // Writes only the components its form has and leaves the rest as the caller set them. Angles
    // go from degrees to radians here, so everything after this works in radians; rotations are
    // normalised.
    switch (form) {
    case Form::Number: out[0] = v.get<double>(); break;
    case Form::Angle: out[0] = v.get<double>() * kDegrees; break;
    case Form::Point:
    case Form::Scale:
        for (int c = 0; c < 3; ++c) out[c] = v.at(c).get<double>();
        break;
    case Form::Rotation: {
        const Q4 q = Unit(Q4{v.at(0).get<double>(), v.at(1).get<double>(), v.at(2).get<double>(), v.at(3).get<double>()});
        for (int c = 0; c < 4; ++c) out[c] = q[c];
        break;
    }
    }
}

inline std::unique_ptr<Curve> ReadCurve(const json &f, Form form) {
    auto curve = std::make_unique<Curve>();
    curve->form = form;
    // Anything but an object is a plain value, stored as a constant that At returns for every
    // tick.
    if (!f.is_object()) {
        if (form == Form::Scale) curve->constant[3] = 0;
        ReadValue(f, form, curve->constant);
        return curve;
    }
    curve->type = f.at("type").get<std::string>();
    if (f.contains("before")) curve->before = f["before"].get<std::string>();
    if (f.contains("after")) curve->after = f["after"].get<std::string>();
    if (curve->type == "euler") {
        const char *names[] = {"x", "y", "z"};
        // Each axis may itself be a plain number of degrees or a controller, since it is read by
        // the same function. Axes not given stay null.
        for (int a = 0; a < 3; ++a)
            if (f.contains(names[a])) curve->axes[a] = ReadCurve(f[names[a]], Form::Angle);
        return curve;
    }
    if (curve->type == "on_off") {
        if (f.contains("start")) curve->onOffStart = f["start"].get<bool>();
        // These keys are bare ticks without values, and the list may be left out. The other keyed
        // types below throw when theirs is missing.
        for (const json &t : f.value("keys", json::array())) {
            Key k;
            k.t = t.get<double>();
            curve->keys.push_back(k);
        }
        return curve;
    }
    for (const json &k : f.at("keys")) {
        Key key;
        key.t = k.at("t").get<double>();
        // Key starts with w = 1 for the identity turn; the other forms clear it, as ReadValue does
        // not write it for them.
        if (form != Form::Rotation) key.v[3] = 0;
        ReadValue(k.at("value"), form, key.v);
        key.tension = k.value("tension", 0.0);
        key.continuity = k.value("continuity", 0.0);
        key.bias = k.value("bias", 0.0);
        key.easeIn = k.value("ease_in", 0.0);
        key.easeOut = k.value("ease_out", 0.0);
        // A string names the tangent type, while a number or an array of three is itself the slope
        // per tick and makes the type custom. An angle's slope is converted from degrees to
        // radians to match its values. An absent side stays smooth.
        auto tangent = [&](const char *side, std::string &type, double slope[3]) {
            if (!k.contains(side)) return;
            const json &s = k[side];
            if (s.is_string()) {
                type = s.get<std::string>();
                return;
            }
            type = "custom";
            const double unit = form == Form::Angle ? kDegrees : 1.0;
            if (s.is_number()) {
                slope[0] = s.get<double>() * unit;
            } else {
                for (int c = 0; c < 3; ++c) slope[c] = s.at(c).get<double>();
            }
        };
        tangent("in", key.in, key.inSlope);
        tangent("out", key.out, key.outSlope);
        curve->keys.push_back(key);
    }
    return curve;
}

// The older form of keys: [[t, values...], ...], a linear controller.
inline std::unique_ptr<Curve> ReadLinearKeys(const json &f, Form form) {
    auto curve = std::make_unique<Curve>();
    curve->form = form;
    curve->type = "linear";
    // How many numbers follow the tick in each entry: a point key reads as [160, 1, 2, 3] and a
    // rotation key has four after the tick.
    const int values = form == Form::Rotation ? 4 : (form == Form::Number || form == Form::Angle ? 1 : 3);
    for (const json &k : f) {
        Key key;
        key.t = k.at(0).get<double>();
        if (form != Form::Rotation) key.v[3] = 0;
        json value = json::array();
        for (int i = 1; i <= values; ++i) value.push_back(k.at(i));
        // ReadValue expects a bare number for one-value forms and an array for the others, so a
        // single value is taken out of its array.
        ReadValue(values == 1 ? value[0] : value, form, key.v);
        curve->keys.push_back(key);
    }
    return curve;
}

// One node of the scene, and the target node "<name>.Target" of a camera or spot light.
struct Node {
    std::string name, type;
    // Not owned, like target below: both point at nodes held by Scene::nodes, and are null when
    // there is none.
    Node *parent = nullptr;
    // A curve the file does not give stays null. For position, rotation, scale and roll the scene
    // then uses the neutral value; whoever reads the others has to test for null.
    std::unique_ptr<Curve> position, rotation, scale, roll, visibility, fov, color, intensity, atten[2];
    // Applies to the node's object only. World ignores it, so children do not inherit it.
    std::optional<M43> offset;
    Node *target = nullptr;  // a node that looks at its target
};

// Owns the nodes and answers transforms for any tick. Nothing is cached: each call evaluates the
// curves again up the chain of parents, so ticks may be asked for in any order.
class Scene {
public:
    explicit Scene(const std::string &text) {
        const json doc = json::parse(text);
        ticksPerFrame = doc.value("ticks_per_frame", 160);
        if (doc.contains("range")) range = {doc["range"][0].get<int>(), doc["range"][1].get<int>()};
        // Parents are kept by name until all nodes are read, because a child may be listed before
        // its parent.
        std::map<std::string, std::string> parents, targetParents;
        for (const json &n : doc.value("nodes", json::array())) {
            auto node = std::make_unique<Node>();
            node->name = n.at("name").get<std::string>();
            node->type = n.at("type").get<std::string>();
            ReadTransform(*node, n);
            if (n.contains("object_offset")) {
                const json &o = n["object_offset"];
                const V3 p = o.contains("position") ? Point(o["position"]) : V3{0, 0, 0};
                const Q4 q = o.contains("rotation") ? Rotation(o["rotation"]) : Q4{0, 0, 0, 1};
                const V3 s = o.contains("scale") ? Point(o["scale"]) : V3{1, 1, 1};
                // Row order: the object is scaled first, then turned, then moved, so the offset's
                // position is not affected by its scale or rotation.
                node->offset = Scaling(s).Then(Turning(q)).Then(Placing(p));
            }
            if (n.contains("visibility")) node->visibility = ReadCurve(n["visibility"], Form::Number);
            // Read second, so the older list of keys wins when a node has both.
            if (n.contains("visibility_keys")) node->visibility = ReadLinearKeys(n["visibility_keys"], Form::Number);
            if (n.contains("roll")) node->roll = ReadCurve(n["roll"], Form::Angle);
            if (n.contains("fov")) node->fov = ReadCurve(n["fov"], Form::Angle);
            if (n.contains("color")) node->color = ReadCurve(n["color"], Form::Point);
            if (n.contains("intensity")) node->intensity = ReadCurve(n["intensity"], Form::Number);
            if (n.contains("attenuation"))
                for (int w = 0; w < 2; ++w) node->atten[w] = ReadCurve(n["attenuation"][w], Form::Number);
            if (n.contains("parent")) parents[node->name] = n["parent"].get<std::string>();
            if (n.contains("target")) {
                auto target = std::make_unique<Node>();
                target->name = node->name + ".Target";
                target->type = "target";
                const json &t = n["target"];
                // A target that is not an object is a fixed position. In the object form it can
                // have a controller and a parent; without a parent it stands in the world and does
                // not follow the node that looks at it.
                if (!t.is_object()) {
                    target->position = ReadCurve(t, Form::Point);
                } else {
                    if (t.contains("position")) target->position = ReadCurve(t["position"], Form::Point);
                    if (t.contains("parent")) targetParents[target->name] = t["parent"].get<std::string>();
                }
                // The plain pointers remain valid after the moves, since moving a unique_ptr, or
                // growing the vector, leaves the node where it is.
                node->target = target.get();
                byName[target->name] = target.get();
                nodes.push_back(std::move(target));
            }
            byName[node->name] = node.get();
            nodes.push_back(std::move(node));
        }
        // An unknown parent name makes at() throw, so a bad file fails in the constructor rather
        // than giving wrong transforms later.
        for (const auto &[child, parent] : parents) byName.at(child)->parent = byName.at(parent);
        for (const auto &[child, parent] : targetParents) byName.at(child)->parent = byName.at(parent);
    }

    int ticksPerFrame = 160;
    std::array<int, 2> range{0, 4800};
    std::vector<std::unique_ptr<Node>> nodes;
    std::map<std::string, Node *> byName;

    // The node's transform relative to its parent (a node that looks at a target has none of its own).
    M43 Local(const Node &n, double t) const {
        const V3 p = n.position ? Vec(n.position->At(t)) : V3{0, 0, 0};
        const std::array<double, 4> r = n.rotation ? n.rotation->At(t) : std::array<double, 4>{0, 0, 0, 1};
        const V3 s = n.scale ? Vec(n.scale->At(t)) : V3{1, 1, 1};
        return Scaling(s).Then(Turning(Q4{r[0], r[1], r[2], r[3]})).Then(Placing(p));
    }

    M43 World(const Node &n, double t) const {
        // The recursion ends at a node without a parent, so the links must not form a loop.
        const M43 up = n.parent ? World(*n.parent, t) : M43{};
        if (n.target == nullptr) return Local(n, t).Then(up);
        // Placed by its parent, turned in the world toward its target, rolled, then scaled.
        const V3 eye = up.Apply(n.position ? Vec(n.position->At(t)) : V3{0, 0, 0});
        // The parent moves the eye, but its turn and scale do not reach the node's own axes. The
        // node's rotation curve is not read here either: the direction comes from the target's
        // origin in the world, and the roll is in radians.
        const std::array<V3, 3> axes =
            look_at::Axes(eye, World(*n.target, t).Apply(V3{0, 0, 0}), n.roll ? n.roll->At(t)[0] : 0.0);
        M43 turn;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) turn.m[i][j] = axes[i][j];
        for (int j = 0; j < 3; ++j) turn.m[3][j] = eye[j];
        const V3 size = n.scale ? Vec(n.scale->At(t)) : V3{1, 1, 1};
        // The turn already holds the eye in its row 3, so scaling comes first and changes the size
        // of the axes without moving the node.
        return Scaling(size).Then(turn);
    }

    // The offset acts before the node's transform, that is, in the node's own space.
    M43 ObjectWorld(const Node &n, double t) const { return n.offset ? n.offset->Then(World(n, t)) : World(n, t); }

private:
    static V3 Vec(const std::array<double, 4> &v) { return V3{v[0], v[1], v[2]}; }
    static V3 Point(const json &v) { return V3{v.at(0).get<double>(), v.at(1).get<double>(), v.at(2).get<double>()}; }
    static Q4 Rotation(const json &v) {
        return Unit(Q4{v.at(0).get<double>(), v.at(1).get<double>(), v.at(2).get<double>(), v.at(3).get<double>()});
    }
    static void ReadTransform(Node &node, const json &n) {
        const char *names[] = {"position", "rotation", "scale"};
        const Form forms[] = {Form::Point, Form::Rotation, Form::Scale};
        std::unique_ptr<Curve> *slots[] = {&node.position, &node.rotation, &node.scale};
        for (int c = 0; c < 3; ++c) {
            // The direct field is read first and an entry under "keys" replaces it. That entry may
            // be a controller object or the older list of linear keys.
            if (n.contains(names[c])) *slots[c] = ReadCurve(n[names[c]], forms[c]);
            if (n.contains("keys") && n["keys"].contains(names[c])) {
                const json &k = n["keys"][names[c]];
                *slots[c] = k.is_object() ? ReadCurve(k, forms[c]) : ReadLinearKeys(k, forms[c]);
            }
        }
    }
};

}  // namespace scene_model
