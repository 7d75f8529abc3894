// Host SDK stand-in: quaternion, matrix and decomposition arithmetic.
#include <cmath>

#include "decomp.h"

// --- Quat -----------------------------------------------------------------------------------------

Quat Quat::operator*(const Quat &q) const {
    return Quat(w * q.x + x * q.w + y * q.z - z * q.y,
                w * q.y - x * q.z + y * q.w + z * q.x,
                w * q.z + x * q.y - y * q.x + z * q.w,
                w * q.w - x * q.x - y * q.y - z * q.z);
}

Quat Quat::operator/(const Quat &q) const { return q.Inverse() * *this; }

Quat Quat::Inverse() const {
    float n = x * x + y * y + z * z + w * w;
    if (n == 0.0f) return Conjugate();
    return Quat(-x / n, -y / n, -z / n, w / n);
}

Quat &Quat::Normalize() {
    float n = std::sqrt(x * x + y * y + z * z + w * w);
    if (n == 0.0f) return Identity();
    x /= n; y /= n; z /= n; w /= n;
    return *this;
}

Quat Inverse(const Quat &q) { return q.Inverse(); }

Quat QFromAngAxis(float angle, const Point3 &axis) {
    Point3 n = Normalize(axis);
    float s = std::sin(angle * 0.5f);
    return Quat(n.x * s, n.y * s, n.z * s, std::cos(angle * 0.5f));
}

// R(q) for column vectors: element (row i, column j).
static void RotationOf(const Quat &q, float r[3][3]) {
    float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    float n = xx + yy + zz + q.w * q.w;
    float s = n > 0.0f ? 2.0f / n : 0.0f;
    r[0][0] = 1 - s * (yy + zz); r[0][1] = s * (xy - wz);     r[0][2] = s * (xz + wy);
    r[1][0] = s * (xy + wz);     r[1][1] = 1 - s * (xx + zz); r[1][2] = s * (yz - wx);
    r[2][0] = s * (xz - wy);     r[2][1] = s * (yz + wx);     r[2][2] = 1 - s * (xx + yy);
}

// The quaternion whose R(q) is the orthonormal matrix r (Shepperd's method, largest pivot first).
static Quat QuatOf(const double r[3][3]) {
    double trace = r[0][0] + r[1][1] + r[2][2];
    double x, y, z, w;
    if (trace > 0.0) {
        double s = std::sqrt(trace + 1.0) * 2.0;
        w = 0.25 * s;
        x = (r[2][1] - r[1][2]) / s;
        y = (r[0][2] - r[2][0]) / s;
        z = (r[1][0] - r[0][1]) / s;
    } else if (r[0][0] > r[1][1] && r[0][0] > r[2][2]) {
        double s = std::sqrt(1.0 + r[0][0] - r[1][1] - r[2][2]) * 2.0;
        w = (r[2][1] - r[1][2]) / s;
        x = 0.25 * s;
        y = (r[0][1] + r[1][0]) / s;
        z = (r[0][2] + r[2][0]) / s;
    } else if (r[1][1] > r[2][2]) {
        double s = std::sqrt(1.0 + r[1][1] - r[0][0] - r[2][2]) * 2.0;
        w = (r[0][2] - r[2][0]) / s;
        x = (r[0][1] + r[1][0]) / s;
        y = 0.25 * s;
        z = (r[1][2] + r[2][1]) / s;
    } else {
        double s = std::sqrt(1.0 + r[2][2] - r[0][0] - r[1][1]) * 2.0;
        w = (r[1][0] - r[0][1]) / s;
        x = (r[0][2] + r[2][0]) / s;
        y = (r[1][2] + r[2][1]) / s;
        z = 0.25 * s;
    }
    Quat q(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z), static_cast<float>(w));
    return q.Normalize();
}

Quat::Quat(const Matrix3 &m) {
    double r[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r[i][j] = m.GetRow(i)[j];
    *this = QuatOf(r);
}

void Quat::MakeMatrix(Matrix3 &m) const {
    m.IdentityMatrix();
    m.SetRotate(*this);
}

// Worked in double from the rotation of q: R = Rx(a) Ry(b) Rz(c) has R[0][2] = sin b,
// R[1][2] = -sin a cos b, R[2][2] = cos a cos b, R[0][1] = -cos b sin c, R[0][0] = cos b cos c.
void QuatToEuler(const Quat &q, float *ang) {
    const double x = q.x, y = q.y, z = q.z, w = q.w;
    const double n = x * x + y * y + z * z + w * w;
    const double s = n > 0.0 ? 2.0 / n : 0.0;
    const double r[3][3] = {{1 - s * (y * y + z * z), s * (x * y - w * z), s * (x * z + w * y)},
                            {s * (x * y + w * z), 1 - s * (x * x + z * z), s * (y * z - w * x)},
                            {s * (x * z - w * y), s * (y * z + w * x), 1 - s * (x * x + y * y)}};
    const double sinB = r[0][2] > 1.0 ? 1.0 : (r[0][2] < -1.0 ? -1.0 : r[0][2]);
    const double b = std::asin(sinB);
    double a, c;
    if (std::fabs(sinB) < 0.9999995) {
        a = std::atan2(-r[1][2], r[2][2]);
        c = std::atan2(-r[0][1], r[0][0]);
    } else {
        // Gimbal lock: x and z turn about one axis; with c = 0, R[2][1] = sin a and R[1][1] = cos a.
        a = std::atan2(r[2][1], r[1][1]);
        c = 0.0;
    }
    ang[0] = static_cast<float>(a);
    ang[1] = static_cast<float>(b);
    ang[2] = static_cast<float>(c);
}

void EulerToQuat(const float *ang, Quat &q) {
    q = QFromAngAxis(ang[0], Point3(1.0f, 0.0f, 0.0f)) * QFromAngAxis(ang[1], Point3(0.0f, 1.0f, 0.0f)) *
        QFromAngAxis(ang[2], Point3(0.0f, 0.0f, 1.0f));
}

// --- Matrix3 --------------------------------------------------------------------------------------

Matrix3::Matrix3() { IdentityMatrix(); }

Matrix3::Matrix3(int init) {
    if (init) IdentityMatrix();
}

Matrix3::Matrix3(const Point3 &r0, const Point3 &r1, const Point3 &r2, const Point3 &r3) : m{r0, r1, r2, r3} {}

void Matrix3::IdentityMatrix() {
    m[0] = Point3(1.0f, 0.0f, 0.0f);
    m[1] = Point3(0.0f, 1.0f, 0.0f);
    m[2] = Point3(0.0f, 0.0f, 1.0f);
    m[3] = Point3();
}

void Matrix3::SetRotate(const Quat &q) {
    float r[3][3];
    RotationOf(q, r);
    for (int i = 0; i < 3; ++i) m[i] = Point3(r[i][0], r[i][1], r[i][2]);
}

void Matrix3::Scale(const Point3 &s) { *this = *this * ScaleMatrix(s); }
void Matrix3::PreScale(const Point3 &s) { *this = ScaleMatrix(s) * *this; }
void Matrix3::PreRotate(const Quat &q) {
    Matrix3 r;
    r.SetRotate(q);
    *this = r * *this;
}

void Matrix3::NoScale() {
    for (int i = 0; i < 3; ++i) m[i] = Normalize(m[i]);
}

int Matrix3::Parity() const { return ((m[0] ^ m[1]) % m[2]) < 0.0f ? 1 : 0; }

Matrix3 Matrix3::operator*(const Matrix3 &b) const {
    Matrix3 out(0);
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 3; ++j) {
            float v = m[i][0] * b.m[0][j] + m[i][1] * b.m[1][j] + m[i][2] * b.m[2][j];
            if (i == 3) v += b.m[3][j];
            out.m[i][j] = v;
        }
    }
    return out;
}

bool Matrix3::Equals(const Matrix3 &b, float epsilon) const {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j)
            if (std::fabs(m[i][j] - b.m[i][j]) > epsilon) return false;
    return true;
}

Point3 operator*(const Point3 &p, const Matrix3 &m) { return VectorTransform(m, p) + m.GetRow(3); }

Point3 VectorTransform(const Matrix3 &m, const Point3 &v) {
    return m.GetRow(0) * v.x + m.GetRow(1) * v.y + m.GetRow(2) * v.z;
}

Matrix3 Inverse(const Matrix3 &a) {
    double r[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r[i][j] = a.GetRow(i)[j];
    double c00 = r[1][1] * r[2][2] - r[1][2] * r[2][1];
    double c01 = r[1][2] * r[2][0] - r[1][0] * r[2][2];
    double c02 = r[1][0] * r[2][1] - r[1][1] * r[2][0];
    double det = r[0][0] * c00 + r[0][1] * c01 + r[0][2] * c02;
    if (det == 0.0) return Matrix3(1);
    double inv[3][3] = {
        {c00 / det, (r[0][2] * r[2][1] - r[0][1] * r[2][2]) / det, (r[0][1] * r[1][2] - r[0][2] * r[1][1]) / det},
        {c01 / det, (r[0][0] * r[2][2] - r[0][2] * r[2][0]) / det, (r[0][2] * r[1][0] - r[0][0] * r[1][2]) / det},
        {c02 / det, (r[0][1] * r[2][0] - r[0][0] * r[2][1]) / det, (r[0][0] * r[1][1] - r[0][1] * r[1][0]) / det}};
    Matrix3 out(0);
    for (int i = 0; i < 3; ++i) out.SetRow(i, Point3(inv[i][0], inv[i][1], inv[i][2]));
    Point3 t = a.GetTrans();
    Point3 it;
    for (int j = 0; j < 3; ++j) it[j] = static_cast<float>(-(t.x * inv[0][j] + t.y * inv[1][j] + t.z * inv[2][j]));
    out.SetTrans(it);
    return out;
}

Matrix3 TransMatrix(const Point3 &p) {
    Matrix3 m;
    m.SetTrans(p);
    return m;
}

Matrix3 ScaleMatrix(const Point3 &s) {
    return Matrix3(Point3(s.x, 0.0f, 0.0f), Point3(0.0f, s.y, 0.0f), Point3(0.0f, 0.0f, s.z), Point3());
}

Matrix3 RotateXMatrix(float angle) {
    Matrix3 m;
    m.SetRotate(QFromAngAxis(angle, Point3(1.0f, 0.0f, 0.0f)));
    return m;
}

Matrix3 RotateYMatrix(float angle) {
    Matrix3 m;
    m.SetRotate(QFromAngAxis(angle, Point3(0.0f, 1.0f, 0.0f)));
    return m;
}

Matrix3 RotateZMatrix(float angle) {
    Matrix3 m;
    m.SetRotate(QFromAngAxis(angle, Point3(0.0f, 0.0f, 1.0f)));
    return m;
}

// --- decomp_affine --------------------------------------------------------------------------------

// Rows of A's 3x3 part are k_i times the rotation's rows (times the parity sign): the scale lies along
// the local axes, which is how the host's transforms are built. The rotation is re-orthonormalised so
// that a slightly skewed input still gives a unit quaternion.
void decomp_affine(Matrix3 A, AffineParts *parts) {
    parts->t = A.GetTrans();
    parts->u = Quat();
    double det = (A.GetRow(0) ^ A.GetRow(1)) % A.GetRow(2);
    parts->f = det < 0.0 ? -1.0f : 1.0f;
    double r[3][3];
    for (int i = 0; i < 3; ++i) {
        Point3 row = A.GetRow(i) * parts->f;
        float k = row.Length();
        parts->k[i] = k;
        for (int j = 0; j < 3; ++j) r[i][j] = k != 0.0f ? row[j] / k : (i == j ? 1.0 : 0.0);
    }
    // Gram-Schmidt on the rows, in order.
    for (int i = 1; i < 3; ++i) {
        for (int p = 0; p < i; ++p) {
            double d = r[i][0] * r[p][0] + r[i][1] * r[p][1] + r[i][2] * r[p][2];
            for (int j = 0; j < 3; ++j) r[i][j] -= d * r[p][j];
        }
        double n = std::sqrt(r[i][0] * r[i][0] + r[i][1] * r[i][1] + r[i][2] * r[i][2]);
        if (n > 0.0)
            for (int j = 0; j < 3; ++j) r[i][j] /= n;
    }
    parts->q = QuatOf(r);
}
