// Host SDK stand-in: quaternion, matrix and decomposition arithmetic.
#include <algorithm>
#include <cmath>

#include "decomp.h"

// --- Quat -----------------------------------------------------------------------------------------

Quat Quat::operator*(const Quat &q) const {
    // Hamilton product: (1,0,0,0) * (0,1,0,0) gives +z. With the R of RotationOf, R(a * b) = R(a)
    // R(b), so SetRotate of a product equals the product of the two matrices in the same order.
    return Quat(w * q.x + x * q.w + y * q.z - z * q.y, w * q.y - x * q.z + y * q.w + z * q.x,
                w * q.z + x * q.y - y * q.x + z * q.w, w * q.w - x * q.x - y * q.y - z * q.z);
}

// The result r solves q * r = *this. The inverse goes on the left, so this is not *this *
// q.Inverse(), and the two differ because the product does not commute.
Quat Quat::operator/(const Quat &q) const { return q.Inverse() * *this; }

// Divides the conjugate by the squared length, so quaternions that are not of unit length are
// inverted correctly too. A zero one returns its conjugate, which avoids the division.
Quat Quat::Inverse() const {
    float n = x * x + y * y + z * z + w * w;
    if (n == 0.0f) return Conjugate();
    return Quat(-x / n, -y / n, -z / n, w / n);
}

Quat &Quat::Normalize() {
    float n = std::sqrt(x * x + y * y + z * z + w * w);
    // A zero quaternion has no direction to keep, so it goes to Identity() instead of being
    // divided by zero.
    if (n == 0.0f) return Identity();
    x /= n;
    y /= n;
    z /= n;
    w /= n;
    return *this;
}

Quat Inverse(const Quat &q) { return q.Inverse(); }

// The angle is in radians and the axis may have any length other than zero, as it is normalized
// first. A quarter turn about x gives (0.7071, 0, 0, 0.7071), from the sine and cosine of half the
// angle.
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
    // Dividing by the squared length makes the matrix a pure rotation even when q is not of unit
    // length. A zero q gives s = 0 and so the identity.
    float s = n > 0.0f ? 2.0f / n : 0.0f;
    r[0][0] = 1 - s * (yy + zz);
    r[0][1] = s * (xy - wz);
    r[0][2] = s * (xz + wy);
    r[1][0] = s * (xy + wz);
    r[1][1] = 1 - s * (xx + zz);
    r[1][2] = s * (yz - wx);
    r[2][0] = s * (xz - wy);
    r[2][1] = s * (yz + wx);
    r[2][2] = 1 - s * (xx + yy);
}

// The quaternion whose R(q) is the orthonormal matrix r (Shepperd's method, largest pivot first).
static Quat QuatOf(const double r[3][3]) {
    double trace = r[0][0] + r[1][1] + r[2][2];
    double x, y, z, w;
    // For a rotation the trace is 4w² - 1, so a positive one means |w| > 0.5 and a divisor s =
    // 4|w| well away from zero. The identity has trace 3, hence s = 4 and w = 1.
    if (trace > 0.0) {
        double s = std::sqrt(trace + 1.0) * 2.0;
        w = 0.25 * s;
        x = (r[2][1] - r[1][2]) / s;
        y = (r[0][2] - r[2][0]) / s;
        z = (r[1][0] - r[0][1]) / s;
    } else if (r[0][0] > r[1][1] && r[0][0] > r[2][2]) {
        // With w small, the largest diagonal element shows which of x, y, z is largest, and that
        // one becomes the divisor. A half turn about x, diag(1, -1, -1), gives s = 4, x = 1 and w
        // = 0. In these branches the pivot comes out positive and w may be negative.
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

// The rotation nearest to the rows, as decomp_affine finds it (scale, stretch and mirroring left out).
Quat::Quat(const Matrix3 &m) {
    // A mirrored matrix is negated before its rotation is taken, so diag(-1, 1, 1) gives the half
    // turn about x that belongs to diag(1, -1, -1), not the identity.
    AffineParts parts;
    decomp_affine(m, &parts);
    *this = parts.q;
}

// SetRotate leaves row 3 alone, so IdentityMatrix must come first to clear any translation m held.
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
    // Rounding can carry the element just past 1 in size, where asin would return NaN.
    const double sinB = r[0][2] > 1.0 ? 1.0 : (r[0][2] < -1.0 ? -1.0 : r[0][2]);
    const double b = std::asin(sinB);
    double a, c;
    // At this limit cos b is about 0.001. Closer to the pole both arguments of each atan2 shrink
    // towards zero, and a and c could no longer be told apart reliably.
    if (std::fabs(sinB) < 0.9999995) {
        a = std::atan2(-r[1][2], r[2][2]);
        c = std::atan2(-r[0][1], r[0][0]);
    } else {
        // Gimbal lock: x and z turn about one axis; with c = 0, R[2][1] = sin a and R[1][1] = cos a.
        a = std::atan2(r[2][1], r[1][1]);
        // Here the matrix fixes only a + c (b near 90 degrees) or a - c (b near -90), so the whole
        // turn is put into a.
        c = 0.0;
    }
    ang[0] = static_cast<float>(a);
    ang[1] = static_cast<float>(b);
    ang[2] = static_cast<float>(c);
}

// Angles are in radians and multiply in the order Rx Ry Rz that QuatToEuler takes apart. The
// rotation survives the round trip but the angles may not: b = 120 degrees alone comes back as b =
// 60 with a and c half turns.
void EulerToQuat(const float *ang, Quat &q) {
    q = QFromAngAxis(ang[0], Point3(1.0f, 0.0f, 0.0f)) * QFromAngAxis(ang[1], Point3(0.0f, 1.0f, 0.0f)) *
        QFromAngAxis(ang[2], Point3(0.0f, 0.0f, 1.0f));
}

// --- Matrix3 --------------------------------------------------------------------------------------

Matrix3::Matrix3() { IdentityMatrix(); }

// With init 0 nothing is assigned here; operator* and Inverse use that form because they write all
// four rows themselves.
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

// Replaces rows 0 to 2, scale included, and keeps the translation in row 3. Points are row vectors
// while R(q) is for column vectors, so a quarter turn about z sends the point (1,0,0) to row 0,
// which is (0,-1,0).
void Matrix3::SetRotate(const Quat &q) {
    float r[3][3];
    RotationOf(q, r);
    for (int i = 0; i < 3; ++i) m[i] = Point3(r[i][0], r[i][1], r[i][2]);
}

// Multiplying on the right scales after the existing transform, so the translation is scaled as
// well: (1,2,3) under a factor of 2 becomes (2,4,6).
void Matrix3::Scale(const Point3 &s) { *this = *this * ScaleMatrix(s); }
// Multiplying on the left scales along the local axes, before the existing transform, and leaves
// the translation as it was.
void Matrix3::PreScale(const Point3 &s) { *this = ScaleMatrix(s) * *this; }
void Matrix3::PreRotate(const Quat &q) {
    Matrix3 r;
    r.SetRotate(q);
    *this = r * *this;
}

// Only the row lengths change. Rows that are not perpendicular stay so, a mirrored matrix stays
// mirrored, and the translation is kept.
void Matrix3::NoScale() {
    for (int i = 0; i < 3; ++i) m[i] = Normalize(m[i]);
}

// The sign of the determinant, as cross product dot third row: 1 for a mirrored matrix, 0
// otherwise, a zero determinant included.
int Matrix3::Parity() const { return ((m[0] ^ m[1]) % m[2]) < 0.0f ? 1 : 0; }

// In a * b the transform a acts first, since points are rows multiplied from the left.
Matrix3 Matrix3::operator*(const Matrix3 &b) const {
    Matrix3 out(0);
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 3; ++j) {
            float v = m[i][0] * b.m[0][j] + m[i][1] * b.m[1][j] + m[i][2] * b.m[2][j];
            // The fourth column is implied as (0,0,0,1), so only the translation row picks up b's
            // translation.
            if (i == 3) v += b.m[3][j];
            out.m[i][j] = v;
        }
    }
    return out;
}

// The tolerance is absolute and the same for rotation and translation elements; a difference of
// exactly epsilon still passes.
bool Matrix3::Equals(const Matrix3 &b, float epsilon) const {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j)
            if (std::fabs(m[i][j] - b.m[i][j]) > epsilon) return false;
    return true;
}

// Points take the translation; directions go through VectorTransform alone, which leaves it out.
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
    // Without an inverse the result is the plain identity, translation dropped, and the caller
    // gets no other sign of it.
    if (det == 0.0) return Matrix3(1);
    double inv[3][3] = {
        {c00 / det, (r[0][2] * r[2][1] - r[0][1] * r[2][2]) / det, (r[0][1] * r[1][2] - r[0][2] * r[1][1]) / det},
        {c01 / det, (r[0][0] * r[2][2] - r[0][2] * r[2][0]) / det, (r[0][2] * r[1][0] - r[0][0] * r[1][2]) / det},
        {c02 / det, (r[0][1] * r[2][0] - r[0][0] * r[2][1]) / det, (r[0][0] * r[1][1] - r[0][1] * r[1][0]) / det}};
    Matrix3 out(0);
    for (int i = 0; i < 3; ++i) out.SetRow(i, Point3(inv[i][0], inv[i][1], inv[i][2]));
    Point3 t = a.GetTrans();
    Point3 it;
    // From p' = p R + t follows p = p' R^-1 - t R^-1, so the new translation is -t times the
    // inverse. A scale of 2 with translation (4,0,0) inverts to a scale of 0.5 with (-2,0,0).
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

// Radians, with the row convention of SetRotate: a quarter turn sends the point (0,1,0) to
// (0,0,-1). The Y and Z versions work the same way.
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

namespace {

using Matrix33 = double[3][3];

// The product is built in a local array, so out may be the same array as a or b.
void Multiply33(const double a[3][3], const double b[3][3], double out[3][3]) {
    double r[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) out[i][j] = r[i][j];
}

void Transpose33(const double a[3][3], double out[3][3]) {
    double r[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r[i][j] = a[j][i];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) out[i][j] = r[i][j];
}

double Determinant33(const double a[3][3]) {
    return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
           a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
}

// The inverse of the transpose, of a matrix whose determinant is not zero.
void InverseTranspose33(const double a[3][3], double out[3][3]) {
    const double det = Determinant33(a);
    double cof[3][3];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            // The cyclic indices give each cofactor its sign without a separate factor: i = 0, j =
            // 1 yields a12 a20 - a10 a22. Stored without swapping i and j, the cofactors over the
            // determinant are the inverse already transposed.
            const int i1 = (i + 1) % 3, i2 = (i + 2) % 3, j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            cof[i][j] = (a[i1][j1] * a[i2][j2] - a[i1][j2] * a[i2][j1]) / det;
        }
    }
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) out[i][j] = cof[i][j];
}

double Largest33(const double a[3][3]) {
    double m = 0.0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m = std::max(m, std::fabs(a[i][j]));
    return m;
}

// Off-diagonal parts this small beside the diagonal are the rounding of a float transform, not a stretch.
bool NearlyDiagonal(const double s[3][3]) {
    // Reads only the upper triangle, so s must be symmetric. A zero matrix counts as diagonal.
    const double scale = std::max(std::fabs(s[0][0]), std::max(std::fabs(s[1][1]), std::fabs(s[2][2])));
    const double off = std::max(std::fabs(s[0][1]), std::max(std::fabs(s[0][2]), std::fabs(s[1][2])));
    return off <= 1e-6 * scale;
}

// Eigenvalues and eigenvectors (the columns of v, a rotation) of a symmetric matrix, by Jacobi sweeps.
void SymmetricEigen(const double in[3][3], double v[3][3], double values[3]) {
    double a[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            a[i][j] = in[i][j];
            v[i][j] = i == j ? 1.0 : 0.0;
        }
    for (int sweep = 0; sweep < 50; ++sweep) {
        const double off = std::fabs(a[0][1]) + std::fabs(a[0][2]) + std::fabs(a[1][2]);
        const double diagonal = std::fabs(a[0][0]) + std::fabs(a[1][1]) + std::fabs(a[2][2]);
        // Stops once the off-diagonal sum is negligible beside the diagonal; the limit of 50
        // sweeps bounds the loop if rounding keeps it above that.
        if (off <= 1e-17 * diagonal || off == 0.0) break;
        for (int p = 0; p < 2; ++p) {
            for (int q = p + 1; q < 3; ++q) {
                if (a[p][q] == 0.0) continue;
                // t is the smaller root of t² + 2 theta t - 1 = 0, so each turn is at most 45
                // degrees and clears a[p][q]. With both diagonals 2 and 1 between them, theta = 0,
                // t = 1, and the diagonals become 1 and 3.
                const double theta = (a[q][q] - a[p][p]) / (2.0 * a[p][q]);
                const double t = (theta >= 0.0 ? 1.0 : -1.0) / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
                const double c = 1.0 / std::sqrt(t * t + 1.0), s = t * c;
                for (int k = 0; k < 3; ++k) {
                    const double akp = a[k][p], akq = a[k][q];
                    a[k][p] = c * akp - s * akq;
                    a[k][q] = s * akp + c * akq;
                }
                // Second half of Jt A J: the rows must be combined from the columns just updated,
                // or the matrix would not stay symmetric.
                for (int k = 0; k < 3; ++k) {
                    const double apk = a[p][k], aqk = a[q][k];
                    a[p][k] = c * apk - s * aqk;
                    a[q][k] = s * apk + c * aqk;
                }
                // v gathers the same turns, so that in = v diag(values) vt holds at the end, with
                // values[i] belonging to column i. The values are not sorted.
                for (int k = 0; k < 3; ++k) {
                    const double vkp = v[k][p], vkq = v[k][q];
                    v[k][p] = c * vkp - s * vkq;
                    v[k][q] = s * vkp + c * vkq;
                }
            }
        }
    }
    for (int i = 0; i < 3; ++i) values[i] = a[i][i];
    // An eigenvector may be reversed without changing v diag(values) vt, and QuatOf needs a
    // rotation, not a reflection.
    if (Determinant33(v) < 0.0)
        for (int k = 0; k < 3; ++k) v[k][2] = -v[k][2];
}

// out is written while a and b are still being read, so it must be a different array from both.
void Cross(const double a[3], const double b[3], double out[3]) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

// A row of zero length is left unchanged and reported with false.
bool NormalizeRow(double r[3]) {
    const double n = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
    if (n == 0.0) return false;
    for (int c = 0; c < 3; ++c) r[c] /= n;
    return true;
}

// A matrix without inverse (a zero scale on some axis): the stretch from the eigenvectors of M Mt, and
// the rotation from the rows that keep a length, completed to a right-handed frame.
void DecomposeSingular(const double m[3][3], double v[3][3], double k[3], double q[3][3]) {
    double mt[3][3], b[3][3];
    Transpose33(m, mt);
    // With M = S Q the rotation cancels in M Mt = S S, so the eigenvalues found here are the
    // squares of the stretch factors.
    Multiply33(m, mt, b);
    double values[3];
    if (NearlyDiagonal(b)) {
        for (int i = 0; i < 3; ++i) {
            values[i] = b[i][i];
            for (int j = 0; j < 3; ++j) v[i][j] = i == j ? 1.0 : 0.0;
        }
    } else {
        SymmetricEigen(b, v, values);
    }
    // W = Vt M: its rows are k_i times the rows of Vt Q.
    double vt[3][3], w[3][3];
    Transpose33(v, vt);
    Multiply33(vt, m, w);
    bool kept[3];
    for (int i = 0; i < 3; ++i) {
        k[i] = std::sqrt(std::max(values[i], 0.0));
        // The limit is relative for entries above 1 and fixed at 1e-12 below: a largest entry of 5
        // gives 5e-12. A row under it is mostly rounding and has no usable direction, so it is
        // rebuilt from the others.
        kept[i] = k[i] > 1e-12 * std::max(1.0, Largest33(m)) && NormalizeRow(w[i]);
    }
    const int count = int(kept[0]) + int(kept[1]) + int(kept[2]);
    if (count == 0) {
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) w[i][j] = i == j ? 1.0 : 0.0;
    } else if (count == 1) {
        const int a = kept[0] ? 0 : (kept[1] ? 1 : 2), b1 = (a + 1) % 3, b2 = (a + 2) % 3;
        // Any unit row across the kept one.
        double axis[3] = {0.0, 0.0, 0.0};
        // The x axis serves unless the kept row lies close to it, then y. The cross product
        // therefore has a length of at least about 0.43 and can be normalized.
        axis[std::fabs(w[a][0]) < 0.9 ? 0 : 1] = 1.0;
        Cross(w[a], axis, w[b1]);
        NormalizeRow(w[b1]);
        Cross(w[a], w[b1], w[b2]);
    } else if (count == 2) {
        // Taking the other two rows in cyclic order keeps the frame right-handed: a missing row 1
        // is row 2 cross row 0.
        const int missing = !kept[0] ? 0 : (!kept[1] ? 1 : 2);
        Cross(w[(missing + 1) % 3], w[(missing + 2) % 3], w[missing]);
        NormalizeRow(w[missing]);
    }
    // W = Vt Q once its rows have unit length, so V W gives back Q.
    Multiply33(v, w, q);
}

}  // namespace

// Left polar decomposition of the parity-corrected 3x3 part M' = f M = S Q: Q the rotation nearest to
// M' (Newton's iteration Q <- (Q + Q^-T) / 2), S = M' Qt the symmetric stretch, whose eigenvectors give
// the stretch rotation u and whose eigenvalues the factors k. So
//   A = (U K Ut) (f I) R(q) T(t), with U = R(u) read as rows (u.MakeMatrix),
// which holds for every affine transform, sheared ones (a non-uniform scale under a rotation) included.
// A stretch whose axes lie within float rounding of the local axes is taken along them (u the identity).
void decomp_affine(Matrix3 A, AffineParts *parts) {
    parts->t = A.GetTrans();
    double m[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m[i][j] = A.GetRow(i)[j];
    const double det = Determinant33(m);
    // Negating all of a 3x3 matrix flips the sign of its determinant, so after the loop below M'
    // has no mirroring and the iteration ends in a proper rotation.
    const double f = det < 0.0 ? -1.0 : 1.0;
    parts->f = float(f);
    for (auto &row : m)
        for (double &c : row) c *= f;

    double v[3][3], k[3], q[3][3];
    const double size = Largest33(m);
    // The determinant grows with the cube of the entries, so the limit does too and the test does
    // not depend on the units. Newton's iteration needs an inverse at each step and cannot take
    // these matrices.
    if (size == 0.0 || std::fabs(det) <= 1e-18 * size * size * size) {
        DecomposeSingular(m, v, k, q);
    } else {
        double x[3][3], xit[3][3];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) x[i][j] = m[i][j];
        for (int iteration = 0; iteration < 100; ++iteration) {
            // Each step takes a stretch factor s to (s + 1/s) / 2, which tends to 1 while the
            // rotation stays: a scale of 2 runs 2, 1.25, 1.025, 1.0003. The inverse transpose is
            // complete before x is overwritten.
            InverseTranspose33(x, xit);
            double change = 0.0;
            for (int i = 0; i < 3; ++i) {
                for (int j = 0; j < 3; ++j) {
                    const double next = 0.5 * (x[i][j] + xit[i][j]);
                    change = std::max(change, std::fabs(next - x[i][j]));
                    x[i][j] = next;
                }
            }
            if (change <= 1e-15 * std::max(1.0, Largest33(x))) break;
        }
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) q[i][j] = x[i][j];
        double qt[3][3], s[3][3];
        Transpose33(q, qt);
        Multiply33(m, qt, s);
        // Rounding leaves S slightly unsymmetric; averaging the pairs gives NearlyDiagonal and
        // SymmetricEigen the symmetry they assume.
        for (int i = 0; i < 3; ++i)
            for (int j = i + 1; j < 3; ++j) s[i][j] = s[j][i] = 0.5 * (s[i][j] + s[j][i]);
        // With equal factors, even a tiny off-diagonal element would make the Jacobi step turn by
        // 45 degrees and give a uniform scale a meaningless u. Taken along the axes, a scale
        // (2,3,4) before a rotation yields k = (2,3,4) in that order.
        if (NearlyDiagonal(s)) {
            for (int i = 0; i < 3; ++i) {
                k[i] = s[i][i];
                for (int j = 0; j < 3; ++j) v[i][j] = i == j ? 1.0 : 0.0;
            }
        } else {
            SymmetricEigen(s, v, k);
        }
    }
    for (int i = 0; i < 3; ++i) parts->k[i] = float(k[i]);
    parts->q = QuatOf(q);
    parts->u = QuatOf(v);
}
