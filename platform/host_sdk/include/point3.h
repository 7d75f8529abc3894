// Host SDK: three-component points and vectors.
#pragma once

#include <cmath>

#include "maxtypes.h"

// Carries three floats used alike as position, direction or texture coordinate. The arithmetic
// operators return new values, while += and -= change the object and return it for chaining. The
// free functions below forward to the members, so both spellings give the same result.
class Point3 {
public:
    // Must stay adjacent and in this order, because operator[] counts from the address of x: 0 is
    // x, 2 is z, unchecked.
    float x, y, z;

    Point3() : x(0.0f), y(0.0f), z(0.0f) {}
    Point3(float X, float Y, float Z) : x(X), y(Y), z(Z) {}
    // Narrows to float. Three int arguments match both constructors equally well and do not
    // compile.
    Point3(double X, double Y, double Z)
        : x(static_cast<float>(X)), y(static_cast<float>(Y)), z(static_cast<float>(Z)) {}

    float &operator[](int i) { return (&x)[i]; }
    const float &operator[](int i) const { return (&x)[i]; }
    Point3 operator+(const Point3 &p) const { return Point3(x + p.x, y + p.y, z + p.z); }
    Point3 operator-(const Point3 &p) const { return Point3(x - p.x, y - p.y, z - p.z); }
    Point3 operator-() const { return Point3(-x, -y, -z); }
    Point3 operator*(float f) const { return Point3(x * f, y * f, z * f); }
    Point3 operator/(float f) const { return Point3(x / f, y / f, z / f); }
    Point3 &operator+=(const Point3 &p) {
        x += p.x;
        y += p.y;
        z += p.z;
        return *this;
    }
    Point3 &operator-=(const Point3 &p) {
        x -= p.x;
        y -= p.y;
        z -= p.z;
        return *this;
    }
    bool operator==(const Point3 &p) const { return x == p.x && y == p.y && z == p.z; }
    bool operator!=(const Point3 &p) const { return !(*this == p); }
    // Cross product.
    Point3 operator^(const Point3 &p) const { return Point3(y * p.z - z * p.y, z * p.x - x * p.z, x * p.y - y * p.x); }
    // Dot product.
    float operator%(const Point3 &p) const { return x * p.x + y * p.y + z * p.z; }
    float Length() const { return std::sqrt(x * x + y * y + z * z); }
};

inline Point3 operator*(float f, const Point3 &p) { return p * f; }
inline float Length(const Point3 &p) { return p.Length(); }
inline float DotProd(const Point3 &a, const Point3 &b) { return a % b; }
inline Point3 CrossProd(const Point3 &a, const Point3 &b) { return a ^ b; }
// A zero vector comes back unchanged, avoiding division by zero; (3, 0, 4) has length 5 and gives
// (0.6, 0, 0.8).
inline Point3 Normalize(const Point3 &p) {
    float l = p.Length();
    return l != 0.0f ? p / l : p;
}

typedef Point3 UVVert;
