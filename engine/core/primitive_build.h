// What every primitive generator shares: argument checks, counts, the scale, edge bits, fan-wedge
// texture coordinates, and the finishing steps (normals, box, sphere, kind, name).
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "core/elementary.h"
#include "kiro/mesh.h"

// One name counter per word; the cube and the chamfered cube share "Cube".
enum class PrimitiveWord { Billboard, Cube, Sphere, HSphere, GeoSphere, Grid, Cylinder, Tube, Torus, Disk, Ring };

// Degrees to radians, as the generators convert their stepped angles.
inline constexpr float kDegreesToRadians = 0.017453292f;

inline float CosDegrees(float degrees) { return Cosine(degrees * kDegreesToRadians); }
inline float SinDegrees(float degrees) { return Sine(degrees * kDegreesToRadians); }

// A size or radius the generators accept: greater than 0, and a number.
inline bool IsPositive(float value) { return value > 0.0f; }
inline bool IsNotNegative(float value) { return value >= 0.0f; }

// A vertex or polygon count worked out from a generator's arguments, each sum and product checked
// before it is formed: a segment count near 2^31 squares past any integer, and a count that wrapped
// would size a mesh block too small for the vertices written into it. Once a step does not fit (or
// an operand is negative) the count stays unusable, and CreatePrimitiveMesh refuses it.
class PrimitiveCount {
public:
    constexpr PrimitiveCount(int64_t value) : value_(static_cast<size_t>(value)), fits_(value >= 0) {}

    friend PrimitiveCount operator+(PrimitiveCount a, PrimitiveCount b) {
        PrimitiveCount sum = a;
        sum.fits_ = a.fits_ && b.fits_ && !__builtin_add_overflow(a.value_, b.value_, &sum.value_);
        return sum;
    }
    friend PrimitiveCount operator-(PrimitiveCount a, PrimitiveCount b) {
        PrimitiveCount difference = a;
        difference.fits_ = a.fits_ && b.fits_ && !__builtin_sub_overflow(a.value_, b.value_, &difference.value_);
        return difference;
    }
    friend PrimitiveCount operator*(PrimitiveCount a, PrimitiveCount b) {
        PrimitiveCount product = a;
        product.fits_ = a.fits_ && b.fits_ && !__builtin_mul_overflow(a.value_, b.value_, &product.value_);
        return product;
    }
    // Division by a positive constant cannot overflow.
    friend PrimitiveCount operator/(PrimitiveCount a, size_t divisor) {
        PrimitiveCount quotient = a;
        quotient.value_ = a.value_ / divisor;
        return quotient;
    }

    // The count as a mesh holds it: false when it does not fit a signed 32-bit count.
    bool FitsMesh(int32_t *out) const {
        if (!fits_ || value_ > static_cast<size_t>(INT32_MAX)) return false;
        *out = static_cast<int32_t>(value_);
        return true;
    }

private:
    size_t value_;
    bool fits_;
};

// A mesh of the given counts; null when either is below 1 or does not fit a mesh's 32-bit counts.
Mesh *CreatePrimitiveMesh(PrimitiveCount vertexCount, PrimitiveCount polygonCount, uint32_t color);

// The caller's scale, or (1, 1, 1) for a null pointer.
Vector3 PrimitiveScale(const Vector3 *scale);

// Replaces the three edge-visible bits of a polygon by the given ones.
void SetPolygonEdges(Mesh *mesh, int32_t polygon, uint32_t edgeBits);

// A running fraction 0, 1/count, 2/count, ... stepped by repeated addition, as texture coordinates and
// angles are stepped; the last step of a closed loop lands exactly on the end value.
class FractionStepper {
public:
    FractionStepper(int32_t count, float end) : step_(end / static_cast<float>(count)), end_(end), remaining_(count) {}
    float Current() const { return current_; }
    float Next() const { return remaining_ <= 1 ? end_ : current_ + step_; }  // the following value
    void Advance() {
        current_ += step_;
        --remaining_;
    }

private:
    float step_;
    float end_;
    float current_ = 0.0f;
    int32_t remaining_;
};

// Texture coordinates of a fan wedge whose hub is corner hub (0, 1 or 2 in setter order) and whose
// rim corners at ring positions j and j + 1 are the corners low and high: the hub and the low corner
// take u = uLow, the high corner u = uHigh; v is hubV at the hub and rimV on the rim.
void SetWedgeTexCoords(Mesh *mesh, int32_t polygon, int hub, int low, int high, float uLow, float uHigh, float hubV,
                       float rimV);

// Normals, bounding box and sphere, kind and name. On a failed box the mesh is deleted and null returned
// (the name counter does not move).
Mesh *FinishPrimitive(Mesh *mesh, PrimitiveWord word, MeshKind kind);
