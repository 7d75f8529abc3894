// What every primitive generator shares: argument checks, counts, the scale, edge bits, fan-wedge
// texture coordinates, and the finishing steps (normals, box, sphere, kind, name).
#pragma once

#include <cmath>
#include <cstdint>

#include "kiro/mesh.h"

// One name counter per word; the cube and the chamfered cube share "Cube".
enum class PrimitiveWord { Billboard, Cube, Sphere, HSphere, GeoSphere, Grid, Cylinder, Tube, Torus, Disk, Ring };

// Degrees to radians, as the generators convert their stepped angles.
inline constexpr float kDegreesToRadians = 0.017453292f;

inline float CosDegrees(float degrees) { return std::cos(degrees * kDegreesToRadians); }
inline float SinDegrees(float degrees) { return std::sin(degrees * kDegreesToRadians); }

// A size or radius the generators accept: greater than 0, and a number.
inline bool IsPositive(float value) { return value > 0.0f; }
inline bool IsNotNegative(float value) { return value >= 0.0f; }

// Vertex and polygon counts computed in 64 bits; null when they do not fit a mesh's 32-bit counts, so
// that large segment counts are refused instead of wrapping into a mesh block too small for them.
Mesh *CreatePrimitiveMesh(int64_t vertexCount, int64_t polygonCount, uint32_t color);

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
