// Camera helpers offered to clients: one-point projection, unprojection of a screen point, a pick ray
// through a pixel, and a look-at matrix (the exporter places its preview camera and helpers with it).
#include <cmath>

#include "core/elementary.h"
#include "core/fixed.h"
#include "kiro/camera.h"
#include "kiro/projection.h"
#include "kiro/viewport.h"

extern "C" {

KIRO_API uint32_t ProjectOneVertex(float *out, float *in, const float *centre, float xmax, float ymax, int32_t *rect,
                                   float focal) {
    in[2] += focal;
    if (in[2] == 0.0f) in[2] = 1.0f;
    out[2] = 1.0f / in[2];
    const float s = focal * out[2];
    out[0] = s * in[0] + centre[0];
    out[1] = centre[1] - s * in[1];
    uint32_t code = 0;
    if (out[0] < 0.0f) {
        code |= 16;
    } else if (out[0] > xmax) {
        code |= 32;
    }
    if (out[1] < 0.0f) {
        code |= 64;
    } else if (out[1] > ymax) {
        code |= 128;
    }
    const int32_t x = kiro_round_to_int(out[0]);
    const int32_t y = kiro_round_to_int(out[1]);
    if (x < rect[0]) rect[0] = x;
    if (x > rect[1]) rect[1] = x;
    if (y < rect[2]) rect[2] = y;
    if (y > rect[3]) rect[3] = y;
    return code;
}

// The screen offset is scaled by the eye's z taken as a depth, the eye is subtracted from that
// view-space point and the rotated result is negated. For a camera without rotation (on the negative
// z side, looking along +z) this is the point under the cursor on the plane z = 0; for any other
// orientation it mixes view and world space. Clients rely on the formula as it is, so it stays.
KIRO_API void UnTransformOneVertex(float *out, const float *screen, Viewport *viewport, Camera *camera) {
    AdjustCameraFocale(viewport, camera);
    const Matrix3x4 &view = camera->viewMatrix;
    const float ez = camera->eyeWorking.z;
    const float k = camera->focal / ez;
    const float vx = (screen[0] - viewport->centreX) / k - camera->eyeWorking.x;
    const float vy = (screen[1] - viewport->centreY) / (k * viewport->ySign) - camera->eyeWorking.y;
    const float vz = ez - camera->eyeWorking.z;
    out[0] = -(view.m[0][0] * vx + view.m[1][0] * vy + view.m[2][0] * vz);
    out[1] = -(view.m[0][1] * vx + view.m[1][1] * vy + view.m[2][1] * vz);
    out[2] = -(view.m[0][2] * vx + view.m[1][2] * vy + view.m[2][2] * vz);
}

KIRO_API void CreateRayonFromMouse(Rayon *ray, const float *screen, Viewport *viewport, Camera *camera) {
    AdjustCameraFocale(viewport, camera);
    const Matrix3x4 &view = camera->viewMatrix;
    const float dx = (screen[0] - viewport->centreX) / camera->focal;
    const float dy = (screen[1] - viewport->centreY) / (camera->focal * viewport->ySign);
    float x = dx * view.m[0][0] + dy * view.m[1][0] + view.m[2][0];
    float y = dx * view.m[0][1] + dy * view.m[1][1] + view.m[2][1];
    float z = dx * view.m[0][2] + dy * view.m[1][2] + view.m[2][2];
    const float length = std::sqrt(x * x + y * y + z * z);
    if (length != 0.0f) {
        x /= length;
        y /= length;
        z /= length;
    } else {
        x = y = z = 1.0f;
    }
    ray->direction = {x, y, z};
    ray->origin = camera->eyeWorking;
}

KIRO_API void CreateLookAtMatrix(const float *eye, const float *target, Matrix3x4 *out) {
    float fx = eye[0] - target[0];
    float fy = eye[1] - target[1];
    float fz = eye[2] - target[2];
    const float length = std::sqrt(fx * fx + fy * fy + fz * fz);
    if (length != 0.0f) {
        fx /= length;
        fy /= length;
        fz /= length;
    } else {
        fx = fy = fz = 1.0f;
    }
    float(*m)[4] = out->m;
    if (fy != 1.0f && fy != -1.0f) {
        const float s = std::sqrt(1.0f - fy * fy);
        m[0][0] = fz / s;
        m[0][1] = 0.0f;
        m[0][2] = -fx / s;
        m[1][0] = -(fx * fy) / s;
        m[1][1] = s;
        m[1][2] = -(fz * fy) / s;
        m[2][0] = fx;
        m[2][1] = fy;
        m[2][2] = fz;
    } else {
        // Straight above or below the target: a quarter turn about x, with sin and cos of the float
        // nearest to pi/2 (cos is then -4.371139e-08, not 0).
        const float a = fy >= 0.0f ? 1.5707964f : -1.5707964f;
        const float c = Cosine(a);
        const float s = Sine(a);
        m[0][0] = 1.0f;
        m[0][1] = 0.0f;
        m[0][2] = 0.0f;
        m[1][0] = 0.0f;
        m[1][1] = c;
        m[1][2] = -s;
        m[2][0] = 0.0f;
        m[2][1] = s;
        m[2][2] = c;
    }
    m[0][3] = eye[0];
    m[1][3] = eye[1];
    m[2][3] = eye[2];
}

}  // extern "C"
