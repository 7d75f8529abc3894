// The preview's own arithmetic, repeated operation for operation.
#include "player/view_maths.h"

#include <cmath>

namespace kiro::player {

namespace {
// Turns quaternions and angles into rotations, and frames a box for a camera. A box widened point
// by point gives FrameBox its centre and largest side. The Orbit made from them goes to
// PlaceOnOrbit, which swings its starting direction by the camera's angles through
// RotationFromAngles. TransposedRotationOf and RoundToInt stand alone, and no state is kept
// between calls.
constexpr float kDegreesToRadians = 0.0174533f;
}  // namespace

void TransposedRotationOf(const Quaternion &q, Matrix3x4 &m) {
    if (q.w - 1.0f == 0.0f && q.x == 0.0f && q.y == 0.0f && q.z == 0.0f) {
        m = Matrix3x4{{{1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}}};
        return;
    }
    const float n = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    // Dividing by the squared length lets a quaternion of another length give the same rotation: x
    // 0, y 0, z 2, w 2 has n 8 and s 0.25, so wz and zz are 1 and the first row is 0, -1, 0. All
    // zeros would divide by zero; s 1 gives the identity instead.
    const float s = n != 0.0f ? 2.0f / n : 1.0f;
    const float X = s * q.x, Y = s * q.y, Z = s * q.z;
    const float wx = X * q.w, wy = Y * q.w, wz = Z * q.w;
    const float xx = X * q.x, xy = Y * q.x, xz = Z * q.x;
    const float yy = Y * q.y, yz = Z * q.y, zz = Z * q.z;
    m = Matrix3x4{{{1.0f - (zz + yy), xy - wz, xz + wy, 0.0f},
                   {xy + wz, 1.0f - (zz + xx), yz - wx, 0.0f},
                   {xz - wy, yz + wx, 1.0f - (yy + xx), 0.0f}}};
}

// Angles are in degrees and act on a column vector about x first, then y, then z. The fourth
// column is not written, so the caller must fill it beforehand.
void RotationFromAngles(Matrix3x4 &m, float x, float y, float z) {
    const float ax = x * kDegreesToRadians, ay = y * kDegreesToRadians, az = z * kDegreesToRadians;
    const float cx = std::cos(ax), sx = std::sin(ax);
    const float cy = std::cos(ay), sy = std::sin(ay);
    const float cz = std::cos(az), sz = std::sin(az);
    m.m[0][0] = cz * cy;
    m.m[0][1] = cz * sy * sx - sz * cx;
    m.m[0][2] = cz * sy * cx + sz * sx;
    m.m[1][0] = sz * cy;
    m.m[1][1] = sz * sy * sx + cz * cx;
    m.m[1][2] = sz * sy * cx - cz * sx;
    m.m[2][0] = -sy;
    m.m[2][1] = cy * sx;
    m.m[2][2] = cy * cx;
}

// Both ends are tested for each point, because one point may move min and max alike. A NaN
// coordinate fails both tests and leaves its axis as it was.
void SceneBox::Widen(const Vector3 &p) {
    if (p.x < min.x) min.x = p.x;
    if (p.y < min.y) min.y = p.y;
    if (p.z < min.z) min.z = p.z;
    if (p.x > max.x) max.x = p.x;
    if (p.y > max.y) max.y = p.y;
    if (p.z > max.z) max.z = p.z;
}

Orbit FrameBox(const SceneBox &box) {
    const Vector3 &min = box.min, &max = box.max;
    const float dx = max.x - min.x, dy = max.y - min.y, dz = max.z - min.z;
    const Vector3 centre = {min.x + dx * 0.5f, min.y + dy * 0.5f, min.z + dz * 0.5f};
    float extent = dx;
    if (dy > extent) extent = dy;
    if (dz > extent) extent = dz;
    Orbit orbit;
    // The eye steps back along z by one and a half times the largest side. A box from (0, 0, 0) to
    // (2, 4, 10) has centre (1, 2, 5), so the eye is at (1, 2, -10) and the distance is 15.
    orbit.eye = {centre.x, centre.y, centre.z - 1.5f * extent};
    orbit.target = centre;
    const float ex = orbit.target.x - orbit.eye.x, ey = orbit.target.y - orbit.eye.y, ez = orbit.target.z - orbit.eye.z;
    orbit.distance = std::sqrt(ex * ex + ey * ey + ez * ez);
    return orbit;
}

void PlaceOnOrbit(Camera &camera, const Orbit &orbit) {
    Vector3 d = {orbit.eye.x - orbit.target.x, orbit.eye.y - orbit.target.y, orbit.eye.z - orbit.target.z};
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // An eye on its target gives no direction, and dividing by the zero length would yield NaN, so
    // a fixed diagonal is used.
    if (length == 0.0f) d = {1.0f, 1.0f, 1.0f};
    else d = {d.x / length, d.y / length, d.z / length};
    Matrix3x4 r = {};
    RotationFromAngles(r, camera.clientAngleX, camera.clientAngleY, camera.roll);
    const Vector3 turned = {r.m[0][0] * d.x + r.m[0][1] * d.y + r.m[0][2] * d.z,
                            r.m[1][0] * d.x + r.m[1][1] * d.y + r.m[1][2] * d.z,
                            r.m[2][0] * d.x + r.m[2][1] * d.y + r.m[2][2] * d.z};
    camera.target = orbit.target;
    // The orbit itself is not changed, so repeated calls apply the angles afresh instead of adding
    // them up.
    camera.eye = {orbit.target.x + turned.x * orbit.distance, orbit.target.y + turned.y * orbit.distance,
                  orbit.target.z + turned.z * orbit.distance};
}

int32_t RoundToInt(float value) {
    if (!(value == value)) return INT32_MIN;  // as the engine's conversion gives a value that is none
    // 2147483648.0f is exactly 2^31, the first value too large, while -2^31 still fits. The cast
    // below would be undefined outside this range.
    if (value >= 2147483648.0f || value < -2147483648.0f) return INT32_MIN;
    // In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    return static_cast<int32_t>(std::nearbyint(value));
}

}  // namespace kiro::player
