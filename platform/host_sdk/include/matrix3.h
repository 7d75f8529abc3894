// Host SDK: affine transforms stored as four rows.
//
// Points are row vectors transformed as p * M: rows 0 to 2 carry the rotation and scale, row 3 the
// translation. A child's world transform is its local transform times its parent's: world = local * parent.
#pragma once

#include "point3.h"
#include "quat.h"

class HSDK_API Matrix3 {
public:
    Matrix3();                   // the identity
    explicit Matrix3(int init);  // identity when init is non-zero, else all zeros
    Matrix3(const Point3 &r0, const Point3 &r1, const Point3 &r2, const Point3 &r3);

    Point3 GetRow(int i) const { return m[i]; }
    void SetRow(int i, const Point3 &p) { m[i] = p; }
    Point3 GetTrans() const { return m[3]; }
    void SetTrans(const Point3 &p) { m[3] = p; }
    void IdentityMatrix();
    void NoTrans() { m[3] = Point3(); }
    void NoScale();                 // rows 0 to 2 to unit length (a zero row stays zero); the translation is kept
    void SetRotate(const Quat &q);  // rotation rows = R(q); the translation is kept
    void Translate(const Point3 &p) { m[3] += p; }  // post-translation
    void Scale(const Point3 &s);                    // post-multiplies by a scale along the world axes
    void PreScale(const Point3 &s);                 // pre-multiplies by a scale along the local axes
    void PreRotate(const Quat &q);                  // this = R(q) * this
    int Parity() const;  // 1 when the rotation rows form a left-handed frame (negative determinant)
    Matrix3 operator*(const Matrix3 &b) const;  // this applied first, then b
    Matrix3 &operator*=(const Matrix3 &b) {
        *this = *this * b;
        return *this;
    }
    bool Equals(const Matrix3 &b, float epsilon = 1e-6f) const;

private:
    Point3 m[4];
};

HSDK_API Point3 operator*(const Point3 &p, const Matrix3 &m);        // p transformed as a point
HSDK_API Point3 VectorTransform(const Matrix3 &m, const Point3 &v);  // without translation
HSDK_API Matrix3 Inverse(const Matrix3 &m);
HSDK_API Matrix3 TransMatrix(const Point3 &p);
HSDK_API Matrix3 ScaleMatrix(const Point3 &s);
HSDK_API Matrix3 RotateXMatrix(float angle);
HSDK_API Matrix3 RotateYMatrix(float angle);
HSDK_API Matrix3 RotateZMatrix(float angle);
