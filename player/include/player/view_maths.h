// The arithmetic the preview does on its own, outside the engine's interface, done the same way: rotation
// matrices from quaternions and angles, the framing of a box and the orbit camera's placement. Each routine
// repeats the preview's operations in their order, so that the player's numbers are the preview's bits.
#pragma once

#include <cstdint>

#include <kiro/engine.h>

namespace kiro::player {

// The rotation of q written transposed into the three rows of m (translation column 0), as the engine's own
// routine writes a mesh's animation matrix; the identity for the unit quaternion (0, 0, 0, 1).
void TransposedRotationOf(const Quaternion &q, Matrix3x4 &m);

// The rotation part of m from three angles in degrees: R = Rz(z) Ry(y) Rx(x); the translation stays.
void RotationFromAngles(Matrix3x4 &m, float x, float y, float z);

// The smallest and largest corner of points, starting from (5000, 5000, 5000) and (-5000, -5000, -5000) as
// the preview's scene box does: a scene wholly beyond 5000 units still reaches back to 5000.
struct SceneBox {
    Vector3 min{5000.0f, 5000.0f, 5000.0f};
    Vector3 max{-5000.0f, -5000.0f, -5000.0f};
    void Widen(const Vector3 &p);
};

// An orbit: the target, the eye it started from and its distance.
struct Orbit {
    Vector3 eye{};
    Vector3 target{};
    float distance = 0.0f;
};

// The preview's framing of a box: the eye 1.5 times the box's largest extent in front of its centre (along
// -z), looking at the centre.
Orbit FrameBox(const SceneBox &box);

// Puts the camera on the orbit as the preview does before each frame: the direction from target to eye,
// turned by the camera's angles, at the orbit's distance from the target.
void PlaceOnOrbit(Camera &camera, const Orbit &orbit);

// Round to nearest, ties to even, as the engine rounds (values within the 32-bit range).
int32_t RoundToInt(float value);

}  // namespace kiro::player
