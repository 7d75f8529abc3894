// The model's turns and row transforms, and the look-at frame worked as a heading and a pitch.
#include "host_model/host_model.h"

namespace host_model {

Q4 Product(const Q4 &a, const Q4 &b) {
    return Q4{
        a[3] * b[0] + b[3] * a[0] + a[1] * b[2] - a[2] * b[1], a[3] * b[1] + b[3] * a[1] + a[2] * b[0] - a[0] * b[2],
        a[3] * b[2] + b[3] * a[2] + a[0] * b[1] - a[1] * b[0], a[3] * b[3] - a[0] * b[0] - a[1] * b[1] - a[2] * b[2]};
}

Q4 Unit(const Q4 &q) {
    const double n = std::sqrt(Dot(q, q));
    return n > 0 ? Q4{q[0] / n, q[1] / n, q[2] / n, q[3] / n} : Q4{0, 0, 0, 1};
}

V3 Log(const Q4 &q) {
    const double s = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]);
    if (s == 0) return V3{0, 0, 0};
    const double f = std::atan2(s, q[3]) / s;
    return V3{q[0] * f, q[1] * f, q[2] * f};
}

Q4 Exp(const V3 &v) {
    const double a = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    const double f = a > 0 ? std::sin(a) / a : 1.0;
    return Q4{v[0] * f, v[1] * f, v[2] * f, std::cos(a)};
}

Q4 SlerpAsGiven(const Q4 &a, const Q4 &b, double u) {
    const V3 l = Log(Product(Conjugate(a), b));
    return Product(a, Exp(V3{l[0] * u, l[1] * u, l[2] * u}));
}

Q4 AxisTurn(int axis, double angle) {
    Q4 q{0, 0, 0, std::cos(angle / 2)};
    q[axis] = std::sin(angle / 2);
    return q;
}

M43 M43::Then(const M43 &b) const {
    M43 out;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j)
            out.m[i][j] = m[i][0] * b.m[0][j] + m[i][1] * b.m[1][j] + m[i][2] * b.m[2][j] + (i == 3 ? b.m[3][j] : 0.0);
    return out;
}

V3 M43::Apply(const V3 &p) const {
    V3 out;
    for (int j = 0; j < 3; ++j) out[j] = p[0] * m[0][j] + p[1] * m[1][j] + p[2] * m[2][j] + m[3][j];
    return out;
}

M43 M43::Inverse() const {
    const double(&a)[4][3] = m;
    const double det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
                       a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                       a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    M43 out;
    out.m[0][0] = (a[1][1] * a[2][2] - a[1][2] * a[2][1]) / det;
    out.m[0][1] = (a[0][2] * a[2][1] - a[0][1] * a[2][2]) / det;
    out.m[0][2] = (a[0][1] * a[1][2] - a[0][2] * a[1][1]) / det;
    out.m[1][0] = (a[1][2] * a[2][0] - a[1][0] * a[2][2]) / det;
    out.m[1][1] = (a[0][0] * a[2][2] - a[0][2] * a[2][0]) / det;
    out.m[1][2] = (a[0][2] * a[1][0] - a[0][0] * a[1][2]) / det;
    out.m[2][0] = (a[1][0] * a[2][1] - a[1][1] * a[2][0]) / det;
    out.m[2][1] = (a[0][1] * a[2][0] - a[0][0] * a[2][1]) / det;
    out.m[2][2] = (a[0][0] * a[1][1] - a[0][1] * a[1][0]) / det;
    for (int j = 0; j < 3; ++j) out.m[3][j] = -(a[3][0] * out.m[0][j] + a[3][1] * out.m[1][j] + a[3][2] * out.m[2][j]);
    return out;
}

M43 M43::Unscaled() const {
    M43 out = *this;
    for (int i = 0; i < 3; ++i) {
        const double n = std::sqrt(m[i][0] * m[i][0] + m[i][1] * m[i][1] + m[i][2] * m[i][2]);
        for (int j = 0; j < 3; ++j) out.m[i][j] = n > 0 ? m[i][j] / n : m[i][j];
    }
    return out;
}

M43 Scaling(const V3 &s) {
    M43 out;
    for (int i = 0; i < 3; ++i) out.m[i][i] = s[i];
    return out;
}

M43 Placing(const V3 &p) {
    M43 out;
    for (int j = 0; j < 3; ++j) out.m[3][j] = p[j];
    return out;
}

M43 Turning(const Q4 &raw) {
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

M43 Spin(int axis, double angle) {
    M43 out;
    const int a = (axis + 1) % 3, b = (axis + 2) % 3;
    const double c = std::cos(angle), s = std::sin(angle);
    out.m[a][a] = c;
    out.m[a][b] = s;
    out.m[b][a] = -s;
    out.m[b][b] = c;
    return out;
}

// Unturned, a node looks down its -Z axis, straight below it. A pitch about its X axis by a quarter turn and
// the elevation lifts that view to the target's height, looking along the world's +Y axis with X level; a
// heading about the world's Z axis then swings it round to the target's bearing. Straight above or below,
// the bearing is none and the heading is kept at the one that leaves X as the world's.
M43 LookAt(const V3 &eye, const V3 &target, double roll) {
    const double dx = target[0] - eye[0], dy = target[1] - eye[1], dz = target[2] - eye[2];
    const M43 rolled = Spin(2, roll);
    if (dx == 0 && dy == 0 && dz == 0) return rolled;
    const double level = std::hypot(dx, dy);
    const double elevation = std::atan2(dz, level);
    const double bearing = level > 0 ? std::atan2(dy, dx) : kHalfTurn / 2;
    return rolled.Then(Spin(0, kHalfTurn / 2 + elevation)).Then(Spin(2, bearing - kHalfTurn / 2));
}

}  // namespace host_model
