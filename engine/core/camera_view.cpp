// The camera's derived state: view matrix from eye, target and roll, and the focal length.
#include <cmath>

#include "core/camera_internal.h"
#include "core/elementary.h"
#include "core/vector_maths.h"
#include "kiro/camera.h"

namespace {

constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kHalfPi = 1.5707964f;

void SetRow(Matrix3x4 *m, int row, float a, float b, float c) {
    m->m[row][0] = a;
    m->m[row][1] = b;
    m->m[row][2] = c;
}

}  // namespace

void UpdateCameraViewMatrix(Camera *camera) {
    Vector3 d = {camera->targetWorking.x - camera->eyeWorking.x, camera->targetWorking.y - camera->eyeWorking.y,
                 camera->targetWorking.z - camera->eyeWorking.z};
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (length != 0.0f) {
        const float inverse = 1.0f / length;
        d.x *= inverse;
        d.y *= inverse;
        d.z *= inverse;
    } else {
        // Eye on the target: no direction exists; keep a fixed, deliberately unnormalised one.
        d = {1.0f, 1.0f, 1.0f};
    }
    camera->direction = d;

    Matrix3x4 *view = &camera->viewMatrix;
    const float r = camera->roll * kDegreesToRadians;
    const float cr = Cosine(r);
    const float sr = Sine(r);
    // A vertical direction whose y rounded to just below 1 (a target 41 units straight above the
    // eye, say) has no horizontal part to build the right vector from: it takes the vertical case too.
    const bool vertical = d.y - 1.0f == 0.0f || d.y + 1.0f == 0.0f || (d.x == 0.0f && d.z == 0.0f);
    if (!vertical) {
        const float s = std::sqrt(1.0f - d.y * d.y);
        SetRow(view, 0, d.z / s, 0.0f, -d.x / s);
        SetRow(view, 1, -(d.y * d.x) / s, s, -(d.z * d.y) / s);
        SetRow(view, 2, d.x, d.y, d.z);
        Matrix3x4 rollMatrix = {};
        SetRow(&rollMatrix, 0, cr, -sr, 0.0f);
        SetRow(&rollMatrix, 1, sr, cr, 0.0f);
        SetRow(&rollMatrix, 2, 0.0f, 0.0f, 1.0f);
        MultiplyRotations(rollMatrix, *view, view);  // roll applied after the look rotation
    } else {
        // Looking straight up or down: the general formula would divide by zero.
        const float a = d.y < 0.0f ? -kHalfPi : kHalfPi;
        const float ca = Cosine(a);
        const float sa = Sine(a);
        // Rows before the roll: (1, 0, 0), (0, ca, -sa), (0, sa, ca).
        SetRow(view, 0, cr, -sr * ca, sr * sa);
        SetRow(view, 1, sr, cr * ca, -cr * sa);
        SetRow(view, 2, 0.0f, sa, ca);
    }
    view->m[0][3] = camera->eyeWorking.x;
    view->m[1][3] = camera->eyeWorking.y;
    view->m[2][3] = camera->eyeWorking.z;
}

float ComputeCameraFocal(float halfWidth, float aspect, float fovDegrees) {
    const float h = fovDegrees * 0.5f * kDegreesToRadians;
    float focal = halfWidth / Tangent(h);
    // The 4:3 picture is the reference; any other shape scales by its aspect factor.
    if (aspect != -1.0f) focal = focal * (aspect * -0.75f);
    return focal;
}
