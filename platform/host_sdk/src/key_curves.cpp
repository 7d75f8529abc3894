// Host SDK stand-in: key interpolation. TCB keys are Kochanek-Bartels splines (Hermite segments whose
// tangents come from tension, continuity and bias, spaced by the keys' times, with the ease of both ends
// reshaping the segment's time); Bezier keys are Hermite segments with the keys' slopes; rotations use the
// same rules on the logarithms of the turns between keys and are drawn with spherical quadrangles.
#include "key_curves.h"

#include <algorithm>
#include <cmath>

namespace host_curves {

namespace {

double Clamp(double v, double low, double high) { return v < low ? low : (v > high ? high : v); }

// The segment of the keys that holds t (the last segment for t at the last key).
size_t SegmentOf(const std::vector<HostKey> &keys, double t) {
    const auto after = std::upper_bound(keys.begin(), keys.end(), t,
                                        [](double time, const HostKey &k) { return time < double(k.time); });
    size_t i = static_cast<size_t>(after - keys.begin());
    i = i == 0 ? 0 : i - 1;
    return std::min(i, keys.size() - 2);
}

double Span(const std::vector<HostKey> &keys, size_t i) { return double(keys[i + 1].time) - double(keys[i].time); }

// --- Ease ------------------------------------------------------------------------------------------

// The ease amounts of a segment as fractions of it: a from its first key's ease out, b from its second
// key's ease in (0 to 50 each); together at most the whole segment.
void EaseAmounts(const HostKey &from, const HostKey &to, double &a, double &b) {
    a = Clamp(double(from.easeOut) / 50.0, 0.0, 1.0);
    b = Clamp(double(to.easeIn) / 50.0, 0.0, 1.0);
    if (a + b > 1.0) {
        const double sum = a + b;
        a /= sum;
        b /= sum;
    }
}

// The curve's parameter at the segment's time fraction s: the motion speeds up evenly over the first a of
// the segment, keeps its speed, and slows down evenly over the last b, covering the whole segment.
double Ease(double s, double a, double b) {
    if (a + b == 0.0) return s;
    const double k = 1.0 / (2.0 - a - b);
    if (s < a) return k / a * s * s;
    if (s <= 1.0 - b) return k * (2.0 * s - a);
    const double r = 1.0 - s;
    return 1.0 - k / b * r * r;
}

// d(parameter)/ds at the segment's start (atEnd false) or end.
double EaseRate(double a, double b, bool atEnd) {
    if (a + b == 0.0) return 1.0;
    const double k = 1.0 / (2.0 - a - b);
    return (atEnd ? b : a) > 0.0 ? 0.0 : 2.0 * k;
}

void Hermite(double u, double h[4]) {
    const double u2 = u * u, u3 = u2 * u;
    h[0] = 2.0 * u3 - 3.0 * u2 + 1.0;
    h[1] = u3 - 2.0 * u2 + u;
    h[2] = -2.0 * u3 + 3.0 * u2;
    h[3] = u3 - u2;
}

// --- TCB tangents --------------------------------------------------------------------------------

// The out and in tangents at key j from the differences before (dp) and after (dn) it, in units of the
// segment after the key (out) and before it (in). A key at an end mirrors its one neighbour.
template <int N>
void TcbTangents(const std::vector<HostKey> &keys, size_t j, const double dp[N], const double dn[N], double out[N],
                 double in[N]) {
    const size_t n = keys.size();
    const double before = j > 0 ? Span(keys, j - 1) : Span(keys, 0);
    const double after = j + 1 < n ? Span(keys, j) : Span(keys, n - 2);
    const double tension = Clamp(keys[j].tens, -1.0, 1.0);
    const double continuity = Clamp(keys[j].cont, -1.0, 1.0);
    const double bias = Clamp(keys[j].bias, -1.0, 1.0);
    const double outFactor = 2.0 * after / (before + after), inFactor = 2.0 * before / (before + after);
    const double oa = (1 - tension) * (1 + continuity) * (1 + bias) / 2,
                 ob = (1 - tension) * (1 - continuity) * (1 - bias) / 2;
    const double ia = (1 - tension) * (1 - continuity) * (1 + bias) / 2,
                 ib = (1 - tension) * (1 + continuity) * (1 - bias) / 2;
    for (int c = 0; c < N; ++c) {
        out[c] = (oa * dp[c] + ob * dn[c]) * outFactor;
        in[c] = (ia * dp[c] + ib * dn[c]) * inFactor;
    }
}

// Differences of value keys around key j: the one ending at j and the one starting at j.
void VectorDifferences(const std::vector<HostKey> &keys, int dims, size_t j, double dp[3], double dn[3]) {
    const size_t n = keys.size();
    const size_t p = j > 0 ? j - 1 : 0, q = j + 1 < n ? j + 1 : n - 1;
    for (int c = 0; c < 3; ++c) {
        dp[c] = dn[c] = 0.0;
        if (c >= dims) continue;
        const double before = j > 0 ? double(keys[j].value[c]) - double(keys[p].value[c]) : 0.0;
        const double after = j + 1 < n ? double(keys[q].value[c]) - double(keys[j].value[c]) : 0.0;
        dp[c] = j > 0 ? before : after;
        dn[c] = j + 1 < n ? after : before;
    }
}

void VectorTcbTangents(const std::vector<HostKey> &keys, int dims, size_t j, double out[3], double in[3]) {
    double dp[3], dn[3];
    VectorDifferences(keys, dims, j, dp, dn);
    TcbTangents<3>(keys, j, dp, dn, out, in);
}

// --- Bezier slopes -------------------------------------------------------------------------------

double Slope(const std::vector<HostKey> &keys, size_t from, size_t to, int c) {
    return (double(keys[to].value[c]) - double(keys[from].value[c])) /
           (double(keys[to].time) - double(keys[from].time));
}

// The slope (value per tick) of component c on one side of key j.
double BezierSlope(const std::vector<HostKey> &keys, size_t j, int c, bool outSide) {
    const size_t n = keys.size();
    const HostKey &k = keys[j];
    const BezierTangent type = outSide ? k.outType : k.inType;
    const bool hasBefore = j > 0, hasAfter = j + 1 < n;
    switch (type) {
    case BezierTangent::Custom: return outSide ? k.outtan[c] : k.intan[c];
    case BezierTangent::Flat:
    case BezierTangent::Step: return 0.0;
    case BezierTangent::Linear:
        if (outSide) return hasAfter ? Slope(keys, j, j + 1, c) : (hasBefore ? Slope(keys, j - 1, j, c) : 0.0);
        return hasBefore ? Slope(keys, j - 1, j, c) : (hasAfter ? Slope(keys, j, j + 1, c) : 0.0);
    case BezierTangent::Smooth:
        if (hasBefore && hasAfter) return Slope(keys, j - 1, j + 1, c);
        if (hasAfter) return Slope(keys, j, j + 1, c);
        if (hasBefore) return Slope(keys, j - 1, j, c);
        return 0.0;
    }
    return 0.0;
}

// --- Rotations -----------------------------------------------------------------------------------

void KeyQuat(const HostKey &k, double q[4]) {
    const double n = std::sqrt(double(k.value[0]) * k.value[0] + double(k.value[1]) * k.value[1] +
                               double(k.value[2]) * k.value[2] + double(k.value[3]) * k.value[3]);
    for (int c = 0; c < 4; ++c) q[c] = n > 0.0 ? double(k.value[c]) / n : (c == 3 ? 1.0 : 0.0);
}

bool SameRotationExactly(const HostKey &a, const HostKey &b) {
    bool same = true, opposite = true;
    for (int c = 0; c < 4; ++c) {
        same = same && a.value[c] == b.value[c];
        opposite = opposite && a.value[c] == -b.value[c];
    }
    return same || opposite;
}

void Conjugate(const double q[4], double out[4]) {
    out[0] = -q[0];
    out[1] = -q[1];
    out[2] = -q[2];
    out[3] = q[3];
}

// b, or -b, whichever lies on a's side.
void Aligned(const double a[4], const double b[4], double out[4]) {
    const double dot = a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
    for (int c = 0; c < 4; ++c) out[c] = dot < 0.0 ? -b[c] : b[c];
}

// The turn from key j to key j + 1, in key j's frame, as a rotation vector; exactly zero for equal keys.
void TurnLog(const std::vector<HostKey> &keys, size_t j, double out[3]) {
    out[0] = out[1] = out[2] = 0.0;
    if (SameRotationExactly(keys[j], keys[j + 1])) return;
    double a[4], b[4], ab[4], inv[4], rel[4];
    KeyQuat(keys[j], a);
    KeyQuat(keys[j + 1], b);
    Aligned(a, b, ab);
    Conjugate(a, inv);
    QuatMultiply(inv, ab, rel);
    QuatLog(rel, out);
}

void RotationTcbTangents(const std::vector<HostKey> &keys, size_t j, double out[3], double in[3]) {
    const size_t n = keys.size();
    double dp[3], dn[3];
    if (j > 0) TurnLog(keys, j - 1, dp);
    if (j + 1 < n) TurnLog(keys, j, dn);
    if (j == 0) std::copy(dn, dn + 3, dp);
    if (j + 1 == n) std::copy(dp, dp + 3, dn);
    TcbTangents<3>(keys, j, dp, dn, out, in);
}

}  // namespace

// --- Quaternion helpers --------------------------------------------------------------------------

void QuatMultiply(const double a[4], const double b[4], double out[4]) {
    const double x = a[3] * b[0] + a[0] * b[3] + a[1] * b[2] - a[2] * b[1];
    const double y = a[3] * b[1] - a[0] * b[2] + a[1] * b[3] + a[2] * b[0];
    const double z = a[3] * b[2] + a[0] * b[1] - a[1] * b[0] + a[2] * b[3];
    const double w = a[3] * b[3] - a[0] * b[0] - a[1] * b[1] - a[2] * b[2];
    out[0] = x;
    out[1] = y;
    out[2] = z;
    out[3] = w;
}

void QuatLog(const double q[4], double out[3]) {
    const double s = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]);
    const double angle = std::atan2(s, q[3]);
    const double f = s > 0.0 ? angle / s : 1.0;
    for (int c = 0; c < 3; ++c) out[c] = q[c] * f;
}

void QuatExp(const double v[3], double out[4]) {
    const double angle = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    const double f = angle > 0.0 ? std::sin(angle) / angle : 1.0;
    for (int c = 0; c < 3; ++c) out[c] = v[c] * f;
    out[3] = std::cos(angle);
}

void QuatSlerp(const double a[4], const double b[4], double u, double out[4]) {
    double bb[4];
    Aligned(a, b, bb);
    QuatSlerpAsGiven(a, bb, u, out);
}

void QuatSlerpAsGiven(const double a[4], const double bb[4], double u, double out[4]) {
    const double dot = std::max(-1.0, std::min(1.0, a[0] * bb[0] + a[1] * bb[1] + a[2] * bb[2] + a[3] * bb[3]));
    double wa = 1.0 - u, wb = u;
    if (dot < 0.9999999 && dot > -0.9999999) {
        const double angle = std::acos(dot), s = std::sin(angle);
        wa = std::sin((1.0 - u) * angle) / s;
        wb = std::sin(u * angle) / s;
    }
    double n = 0.0;
    for (int c = 0; c < 4; ++c) {
        out[c] = wa * a[c] + wb * bb[c];
        n += out[c] * out[c];
    }
    n = std::sqrt(n);
    for (int c = 0; c < 4; ++c) out[c] /= n;
}

// --- Values --------------------------------------------------------------------------------------

void VectorAt(Interpolation kind, const std::vector<HostKey> &keys, int dims, double t, double out[3]) {
    const size_t i = SegmentOf(keys, t);
    const HostKey &k0 = keys[i], &k1 = keys[i + 1];
    const double span = Span(keys, i);
    const double s = Clamp((t - double(k0.time)) / span, 0.0, 1.0);
    for (int c = 0; c < 3; ++c) out[c] = 0.0;
    if (kind == Interpolation::Linear) {
        for (int c = 0; c < dims; ++c) out[c] = double(k0.value[c]) + (double(k1.value[c]) - double(k0.value[c])) * s;
        return;
    }
    if (kind == Interpolation::Bezier && SegmentSteps(kind, keys, i)) {
        for (int c = 0; c < dims; ++c) out[c] = t < double(k1.time) ? double(k0.value[c]) : double(k1.value[c]);
        return;
    }
    double h[4];
    double m0[3] = {0, 0, 0}, m1[3] = {0, 0, 0};
    if (kind == Interpolation::Tcb) {
        double a, b, unused[3];
        EaseAmounts(k0, k1, a, b);
        Hermite(Ease(s, a, b), h);
        VectorTcbTangents(keys, dims, i, m0, unused);
        VectorTcbTangents(keys, dims, i + 1, unused, m1);
    } else {
        Hermite(s, h);
        for (int c = 0; c < dims; ++c) {
            m0[c] = BezierSlope(keys, i, c, true) * span;
            m1[c] = BezierSlope(keys, i + 1, c, false) * span;
        }
    }
    for (int c = 0; c < dims; ++c)
        out[c] = h[0] * double(k0.value[c]) + h[1] * m0[c] + h[2] * double(k1.value[c]) + h[3] * m1[c];
}

void RotationAt(Interpolation kind, const std::vector<HostKey> &keys, double t, double out[4]) {
    const size_t i = SegmentOf(keys, t);
    const HostKey &k0 = keys[i], &k1 = keys[i + 1];
    const double s = Clamp((t - double(k0.time)) / Span(keys, i), 0.0, 1.0);
    double q0[4], q1raw[4], q1[4];
    KeyQuat(k0, q0);
    KeyQuat(k1, q1raw);
    Aligned(q0, q1raw, q1);
    if (kind != Interpolation::Tcb) {
        QuatSlerp(q0, q1, s, out);
        return;
    }
    double a, b;
    EaseAmounts(k0, k1, a, b);
    const double u = Ease(s, a, b);
    double turn[3], out0[3], in1[3], unused[3];
    TurnLog(keys, i, turn);
    RotationTcbTangents(keys, i, out0, unused);
    RotationTcbTangents(keys, i + 1, unused, in1);
    // The inner points of the quadrangle: each end turned by half the tangent's difference from the turn.
    double va[3], vb[3], ea[4], eb[4], inner0[4], inner1[4];
    for (int c = 0; c < 3; ++c) {
        va[c] = (out0[c] - turn[c]) / 2.0;
        vb[c] = (turn[c] - in1[c]) / 2.0;
    }
    QuatExp(va, ea);
    QuatExp(vb, eb);
    QuatMultiply(q0, ea, inner0);
    QuatMultiply(q1, eb, inner1);
    // The quadrangle's slerps take the way their ends lie, as the spline's tangents turned them: aligning
    // the inner points would send a strongly turned tangent round the other way.
    double outer[4], inner[4];
    QuatSlerp(q0, q1, u, outer);
    QuatSlerpAsGiven(inner0, inner1, u, inner);
    QuatSlerpAsGiven(outer, inner, 2.0 * u * (1.0 - u), out);
}

void VectorEndRate(Interpolation kind, const std::vector<HostKey> &keys, int dims, bool atEnd, double out[3]) {
    const size_t n = keys.size();
    const size_t i = atEnd ? n - 2 : 0;
    const double span = Span(keys, i);
    for (int c = 0; c < 3; ++c) out[c] = 0.0;
    if (kind == Interpolation::Linear) {
        for (int c = 0; c < dims; ++c) out[c] = Slope(keys, i, i + 1, c);
    } else if (kind == Interpolation::Bezier) {
        // Along the end key's outer side, whatever the segment inside does: a step there holds the value
        // between the keys, not beyond them.
        for (int c = 0; c < dims; ++c) out[c] = BezierSlope(keys, atEnd ? n - 1 : 0, c, atEnd);
    } else {
        double a, b, m[3], unused[3];
        EaseAmounts(keys[i], keys[i + 1], a, b);
        if (atEnd) {
            VectorTcbTangents(keys, dims, n - 1, unused, m);
        } else {
            VectorTcbTangents(keys, dims, 0, m, unused);
        }
        for (int c = 0; c < dims; ++c) out[c] = m[c] * EaseRate(a, b, atEnd) / span;
    }
}

void RotationEndRate(Interpolation kind, const std::vector<HostKey> &keys, bool atEnd, double out[3]) {
    const size_t n = keys.size();
    const size_t i = atEnd ? n - 2 : 0;
    const double span = Span(keys, i);
    double m[3];
    if (kind == Interpolation::Tcb) {
        double a, b, unused[3];
        EaseAmounts(keys[i], keys[i + 1], a, b);
        if (atEnd) {
            RotationTcbTangents(keys, n - 1, unused, m);
        } else {
            RotationTcbTangents(keys, 0, m, unused);
        }
        for (int c = 0; c < 3; ++c) m[c] *= EaseRate(a, b, atEnd);
    } else {
        TurnLog(keys, i, m);
    }
    for (int c = 0; c < 3; ++c) out[c] = m[c] / span;
}

double BezierKeySlope(const std::vector<HostKey> &keys, size_t j, int c, bool outSide) {
    return keys.size() < 2 ? 0.0 : BezierSlope(keys, j, c, outSide);
}

bool SegmentSteps(Interpolation kind, const std::vector<HostKey> &keys, size_t i) {
    return kind == Interpolation::Bezier &&
           (keys[i].outType == BezierTangent::Step || keys[i + 1].inType == BezierTangent::Step);
}

bool SegmentHolds(Interpolation kind, const std::vector<HostKey> &keys, int dims, size_t i) {
    const HostKey &k0 = keys[i], &k1 = keys[i + 1];
    if (dims == 4) {
        if (!SameRotationExactly(k0, k1)) return false;
        if (kind != Interpolation::Tcb) return true;
        double out0[3], in1[3], unused[3];
        RotationTcbTangents(keys, i, out0, unused);
        RotationTcbTangents(keys, i + 1, unused, in1);
        for (int c = 0; c < 3; ++c)
            if (out0[c] != 0.0 || in1[c] != 0.0) return false;
        return true;
    }
    for (int c = 0; c < dims; ++c)
        if (k0.value[c] != k1.value[c]) return false;
    if (kind == Interpolation::Linear || SegmentSteps(kind, keys, i)) return true;
    if (kind == Interpolation::Bezier) {
        for (int c = 0; c < dims; ++c)
            if (BezierSlope(keys, i, c, true) != 0.0 || BezierSlope(keys, i + 1, c, false) != 0.0) return false;
        return true;
    }
    double out0[3], in1[3], unused[3];
    VectorTcbTangents(keys, dims, i, out0, unused);
    VectorTcbTangents(keys, dims, i + 1, unused, in1);
    for (int c = 0; c < dims; ++c)
        if (out0[c] != 0.0 || in1[c] != 0.0) return false;
    return true;
}

}  // namespace host_curves
