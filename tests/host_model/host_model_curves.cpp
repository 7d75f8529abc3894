// The model's controllers: linear, TCB, Bezier, Euler and on/off curves with their out-of-range types, as
// the guide's Controllers section draws them.
#include <algorithm>

#include "host_model/host_model.h"

namespace host_model {

// The ticks of the segment before key j (after, when after), an end key's one segment for the missing one.
double Curve::Span(size_t j, bool after) const {
    // Both branches need at least two keys, which At ensures by answering shorter curves itself.
    // With keys at 0, 10 and 30, key 1 gives 10 before and 20 after, while key 0 gives 10 for
    // both.
    const size_t n = keys.size();
    if (after) return j + 1 < n ? keys[j + 1].t - keys[j].t : keys[n - 1].t - keys[n - 2].t;
    return j > 0 ? keys[j].t - keys[j - 1].t : keys[1].t - keys[0].t;
}

// The value that changes nothing: the identity turn, a scale of one, or zero. At returns it for a
// keyed curve without keys.
std::array<double, 4> Curve::Neutral() const {
    if (form == Form::Rotation) return {0, 0, 0, 1};
    if (form == Form::Scale) return {1, 1, 1, 0};
    return {0, 0, 0, 0};
}

// Rotation keys are made unit on each read, since Log, Conjugate and the slerps take unit
// quaternions; an all-zero key comes back from Unit as the identity. Read rotation keys through
// here, not from v directly.
std::array<double, 4> Curve::KeyValue(size_t i) const {
    std::array<double, 4> v{keys[i].v[0], keys[i].v[1], keys[i].v[2], keys[i].v[3]};
    if (form == Form::Rotation) {
        const Q4 q = Unit(Q4{v[0], v[1], v[2], v[3]});
        v = {q[0], q[1], q[2], q[3]};
    }
    return v;
}

// Finds the segment holding t and sets s to the fraction of it passed. With keys at 0, 10 and 30,
// t = 20 gives segment 1 and s = 0.5. An inner key's time belongs to the segment it starts, so t =
// 10 gives segment 1 with s = 0. The walk stops at the last but one key, so key i + 1 exists.
size_t Curve::Segment(double t, double &s) const {
    size_t i = 0;
    while (i + 2 < keys.size() && t >= keys[i + 1].t) ++i;
    s = (t - keys[i].t) / (keys[i + 1].t - keys[i].t);
    s = std::min(1.0, std::max(0.0, s));
    return i;
}

// The segment's time s reshaped by the ease of its ends: the speed rises evenly over the first a of the
// segment, holds, and falls evenly over its last b, covering the whole parameter.
double Curve::EasedU(size_t i, double s, double *rate, bool atEnd) const {
    // An ease of 50 fills the whole segment, so 25 gives 0.5.
    double a = std::min(1.0, std::max(0.0, keys[i].easeOut / 50.0));
    double b = std::min(1.0, std::max(0.0, keys[i + 1].easeIn / 50.0));
    // Overlapping eases shrink in proportion until they just meet. Two eases of 50 become 0.5
    // each, the speed is 2, and s = 0.25 gives 2 * 0.0625 / 1 = 0.125.
    if (a + b > 1) {
        const double sum = a + b;
        a /= sum;
        b /= sum;
    }
    if (a + b == 0) {
        if (rate) *rate = 1;
        return s;
    }
    const double speed = 2.0 / (2.0 - a - b);  // the held speed: the area under the profile is 1
    // The rate is du/ds at the chosen end, for EndRate: an eased end starts or stops at zero
    // speed, an uneased one moves at the held speed.
    if (rate) *rate = (atEnd ? b : a) > 0 ? 0.0 : speed;
    // With a at 0 this test fails for s from 0 up, and with b at 0 the next one holds up to s = 1,
    // so neither division meets a zero ease.
    if (s < a) return speed * s * s / (2 * a);
    if (s <= 1 - b) return speed * (s - a / 2);
    return 1 - speed * (1 - s) * (1 - s) / (2 * b);
}

// The Kochanek-Bartels tangents of a key from the changes before (dm) and after (dp) it, its tension,
// continuity and bias, and the ticks of the segments before (nm) and after (np) it.
namespace {

void KochanekBartelsTangents(const Key &k, const double dm[3], const double dp[3], double nm, double np, double out[3],
                             double in[3]) {
    const double T = std::clamp(k.tension, -1.0, 1.0), C = std::clamp(k.continuity, -1.0, 1.0),
                 B = std::clamp(k.bias, -1.0, 1.0);
    for (int c = 0; c < 3; ++c) {
        // The last factor fits the tangent to segments of unequal length. With the three settings
        // at 0, changes of 2 and 4 over 10 and 30 ticks give out 4.5 and in 1.5, both 0.15 a tick,
        // so the speed does not jump at the key.
        out[c] = (1 - T) / 2 * ((1 + C) * (1 + B) * dm[c] + (1 - C) * (1 - B) * dp[c]) * 2 * np / (nm + np);
        in[c] = (1 - T) / 2 * ((1 - C) * (1 + B) * dm[c] + (1 + C) * (1 - B) * dp[c]) * 2 * nm / (nm + np);
    }
}

}  // namespace

// Both tangents are value changes over a whole segment, not per tick. An end key uses its only
// segment's change on both sides, so with default settings its tangent is just that change.
void Curve::TcbVector(size_t j, double out[3], double in[3]) const {
    const size_t n = keys.size();
    std::array<double, 3> dm, dp;
    for (int c = 0; c < 3; ++c) {
        const double before = j > 0 ? keys[j].v[c] - keys[j - 1].v[c] : 0;
        const double after = j + 1 < n ? keys[j + 1].v[c] - keys[j].v[c] : 0;
        dm[c] = j > 0 ? before : after;
        dp[c] = j + 1 < n ? after : before;
    }
    KochanekBartelsTangents(keys[j], dm.data(), dp.data(), Span(j, false), Span(j, true), out, in);
}

// The turn from key j to the next as a rotation vector of half the angle, the measure Exp takes
// back. It belongs on the right: key j times Exp of it gives key j + 1.
V3 Curve::Turn(size_t j) const {
    const std::array<double, 4> a = KeyValue(j), b = KeyValue(j + 1);
    const Q4 qa{a[0], a[1], a[2], a[3]}, qb{b[0], b[1], b[2], b[3]};
    return Log(Product(Conjugate(qa), Near(qa, qb)));
}

void Curve::TcbRotation(size_t j, V3 &out, V3 &in) const {
    const size_t n = keys.size();
    V3 dm = j > 0 ? Turn(j - 1) : Turn(0), dp = j + 1 < n ? Turn(j) : Turn(n - 2);
    KochanekBartelsTangents(keys[j], dm.data(), dp.data(), Span(j, false), Span(j, true), out.data(), in.data());
}

// The slope is in value per tick, so VectorWithin multiplies it by the span. A linear side at an
// end key with no segment there borrows the other one.
double Curve::BezierSlope(size_t j, int c, bool outSide) const {
    const std::string &type = outSide ? keys[j].out : keys[j].in;
    const bool hasBefore = j > 0, hasAfter = j + 1 < keys.size();
    auto slope = [&](size_t a, size_t b) { return (keys[b].v[c] - keys[a].v[c]) / (keys[b].t - keys[a].t); };
    if (type == "custom") return outSide ? keys[j].outSlope[c] : keys[j].inSlope[c];
    if (type == "flat" || type == "step") return 0;
    if (type == "linear") {
        if (outSide) return hasAfter ? slope(j, j + 1) : slope(j - 1, j);
        return hasBefore ? slope(j - 1, j) : slope(j, j + 1);
    }
    // Any other type takes the chord between the two neighbours: keys 0, 10, 20 at ticks 0, 10, 30
    // give the middle one 20 / 30.
    if (hasBefore && hasAfter) return slope(j - 1, j + 1);
    return hasAfter ? slope(j, j + 1) : slope(j - 1, j);
}

std::array<double, 4> Curve::VectorWithin(double t) const {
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
        // Segment gives an inner key's time to the next segment, so the second value is reached
        // only at the last key.
        for (int c = 0; c < dims; ++c) out[c] = t < k1.t ? k0.v[c] : k1.v[c];
        return out;
    }
    double m0[3], m1[3], u = s;
    if (type == "tcb") {
        // Each key yields two tangents; the segment uses the outgoing one of its first key and the
        // incoming one of its second.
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
    // The cubic Hermite weights: u = 0 and u = 1 give the key values exactly, and u = 0.5 weighs
    // the keys 0.5 each and the tangents 0.125 and -0.125.
    const double h00 = 2 * u * u * u - 3 * u * u + 1, h10 = u * u * u - 2 * u * u + u, h01 = -2 * u * u * u + 3 * u * u,
                 h11 = u * u * u - u * u;
    for (int c = 0; c < dims; ++c) out[c] = h00 * k0.v[c] + h10 * m0[c] + h01 * k1.v[c] + h11 * m1[c];
    return out;
}

Q4 Curve::RotationWithin(double t) const {
    double s;
    const size_t i = Segment(t, s);
    const std::array<double, 4> a = KeyValue(i), b = KeyValue(i + 1);
    const Q4 q0{a[0], a[1], a[2], a[3]}, q1 = Near(q0, Q4{b[0], b[1], b[2], b[3]});
    // Every type but tcb, bezier included, turns evenly between the keys here.
    if (type != "tcb") return Slerp(q0, q1, s);
    const double u = EasedU(i, s);
    V3 out0, in1, unused;
    TcbRotation(i, out0, unused);
    TcbRotation(i + 1, unused, in1);
    const V3 d = Turn(i);
    // The inner turns bend the path away from the plain slerp by half the difference between
    // tangent and turn. When both tangents equal the turn, they are the keys themselves.
    const Q4 inner0 = Product(q0, Exp(V3{(out0[0] - d[0]) / 2, (out0[1] - d[1]) / 2, (out0[2] - d[2]) / 2}));
    const Q4 inner1 = Product(q1, Exp(V3{(d[0] - in1[0]) / 2, (d[1] - in1[1]) / 2, (d[2] - in1[2]) / 2}));
    // The blend weight is 0 at both ends, so the keys are met exactly, and 0.5 in the middle.
    return SlerpAsGiven(Slerp(q0, q1, u), SlerpAsGiven(inner0, inner1, u), 2 * u * (1 - u));
}

std::array<double, 4> Curve::Within(double t) const {
    if (form != Form::Rotation) return VectorWithin(t);
    const Q4 q = RotationWithin(t);
    return {q[0], q[1], q[2], q[3]};
}

// The change per tick at an end key, for the linear out-of-range type; for a rotation it is a
// half-angle vector for Exp. TCB tangents span a segment, so they are scaled by the ease's speed
// and divided by the span, and an eased end gives zero.
std::array<double, 3> Curve::EndRate(bool atEnd) const {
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

std::array<double, 4> Curve::Beyond(double t) const {
    const bool before = t < keys.front().t;
    const std::string &ort = before ? this->before : after;
    const double first = keys.front().t, last = keys.back().t, period = last - first;
    // The floor keeps times before the first key in range too: with a period of 100, -30 wraps to
    // 70.
    auto wrap = [&](double x) { return x - std::floor(x / period) * period; };
    if (ort == "cycle" || ort == "loop") return Within(first + wrap(t - first));
    if (ort == "ping_pong") {
        // Folds over two periods, the second run backward: with a period of 100 from 0, 130 gives
        // 70 and -30 gives 30.
        const double m = (t - first) - std::floor((t - first) / (2 * period)) * 2 * period;
        return Within(m <= period ? first + m : first + 2 * period - m);
    }
    if (ort == "relative_repeat") {
        // Counts whole periods passed, negative before the first key: with a period of 100 from 0,
        // 250 gives 2 and -30 gives -1, read at 70.
        const double n = std::floor((t - first) / period);
        std::array<double, 4> v = Within(t - n * period);
        if (form == Form::Rotation) {
            const std::array<double, 4> a = KeyValue(0), b = KeyValue(keys.size() - 1);
            // This turn times the first key gives the last, so it goes on the left and each repeat
            // starts where the one before ended. The sign is chosen so that Log takes the shorter
            // way round.
            Q4 whole = Product(Q4{b[0], b[1], b[2], b[3]}, Conjugate(Q4{a[0], a[1], a[2], a[3]}));
            if (whole[3] < 0) whole = Negated(whole);
            const V3 l = Log(whole);
            const Q4 q = Product(Exp(V3{l[0] * n, l[1] * n, l[2] * n}), Q4{v[0], v[1], v[2], v[3]});
            return {q[0], q[1], q[2], q[3]};
        }
        for (int c = 0; c < Dims(); ++c) v[c] += n * (keys.back().v[c] - keys.front().v[c]);
        return v;
    }
    const size_t end = before ? 0 : keys.size() - 1;
    // Any type not handled above holds the end key's value.
    std::array<double, 4> v = KeyValue(end);
    if (ort == "linear") {
        const std::array<double, 3> rate = EndRate(!before);
        // Negative before the first key, so the same rate runs backward from it.
        const double dt = t - keys[end].t;
        if (form == Form::Rotation) {
            const Q4 q = Product(Q4{v[0], v[1], v[2], v[3]}, Exp(V3{rate[0] * dt, rate[1] * dt, rate[2] * dt}));
            return {q[0], q[1], q[2], q[3]};
        }
        for (int c = 0; c < Dims(); ++c) v[c] += rate[c] * dt;
    }
    return v;
}

std::array<double, 4> Curve::At(double t) const {
    if (type == "constant") return {constant[0], constant[1], constant[2], constant[3]};
    if (type == "euler") {
        Q4 q{0, 0, 0, 1};
        // Under Turning's row transforms the left factor acts first, so the turns go X, Y, Z. A
        // missing axis adds no turn.
        for (int a = 0; a < 3; ++a) q = Product(q, AxisTurn(a, axes[a] ? axes[a]->At(t)[0] : 0.0));
        return {q[0], q[1], q[2], q[3]};
    }
    if (type == "on_off") {
        bool on = onOffStart;
        // Each key at or before t flips the state: starting off with keys 10 and 20, it is on from
        // 10 until just before 20. The out-of-range types play no part.
        for (const Key &k : keys)
            if (k.t <= t) on = !on;
        return {on ? 1.0 : 0.0, 0, 0, 0};
    }
    // These two cases must come first, because the segment code reads at least two keys.
    if (keys.empty()) return Neutral();
    if (keys.size() == 1) return KeyValue(0);
    if (t < keys.front().t || t > keys.back().t) return Beyond(t);
    return Within(t);
}

// The value is stored as given; a rotation is not made unit here.
std::unique_ptr<Curve> Constant(Form form, const std::array<double, 4> &value) {
    auto curve = std::make_unique<Curve>();
    curve->form = form;
    for (int c = 0; c < 4; ++c) curve->constant[c] = value[c];
    return curve;
}

}  // namespace host_model
