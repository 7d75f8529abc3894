// Host SDK: rotation quaternions.
//
// Convention of this host: the product is the Hamilton product, a rotation q turns column vectors by
// the usual matrix R(q), and R(a * b) = R(a) R(b). Division undoes a product from the left:
// a / b = Inverse(b) * a.
#pragma once

#include "point3.h"

class Matrix3;

class HSDK_API Quat {
public:
    float x, y, z, w;

    Quat() : x(0.0f), y(0.0f), z(0.0f), w(1.0f) {}
    Quat(float X, float Y, float Z, float W) : x(X), y(Y), z(Z), w(W) {}
    explicit Quat(const Matrix3 &m);  // the rotation of the matrix's rotation rows (which should be orthonormal)

    float &operator[](int i) { return (&x)[i]; }
    const float &operator[](int i) const { return (&x)[i]; }
    Quat operator*(const Quat &q) const;  // Hamilton product this x q
    Quat operator/(const Quat &q) const;  // Inverse(q) x this
    Quat operator-() const { return Quat(-x, -y, -z, -w); }
    bool operator==(const Quat &q) const { return x == q.x && y == q.y && z == q.z && w == q.w; }
    Quat Conjugate() const { return Quat(-x, -y, -z, w); }
    Quat Inverse() const;  // conjugate / |q|^2
    Quat &Normalize();     // to unit length (the identity for a zero quaternion)
    Quat &Identity() {
        x = y = z = 0.0f;
        w = 1.0f;
        return *this;
    }
    int IsIdentity() const { return x == 0.0f && y == 0.0f && z == 0.0f && (w == 1.0f || w == -1.0f); }
    void MakeMatrix(Matrix3 &m) const;  // rotation rows = R(q), translation row cleared
};

HSDK_API Quat Inverse(const Quat &q);
HSDK_API Quat QFromAngAxis(float angle, const Point3 &axis);  // right-handed turn by angle (radians) about the axis
// Euler angles in radians, ang[0] about x, ang[1] about y, ang[2] about z, applied in that order
// (R = Rx Ry Rz in this header's product). QuatToEuler gives y in [-pi/2, pi/2]; at y = +-pi/2 it puts
// the whole turn about x into ang[0] and 0 into ang[2].
HSDK_API void QuatToEuler(const Quat &q, float *ang);
HSDK_API void EulerToQuat(const float *ang, Quat &q);
