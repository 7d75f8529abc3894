// Placing the "PCamera"s before the scene or one mesh, and the rotation that three angles give.
#include <cmath>

#include "preview/live_preview.h"
#include "state/export_context.h"

namespace {

// Pi / 180 rounded to six digits: 90 degrees becomes 1.570797, so its cosine comes out tiny rather
// than exactly zero.
constexpr float kDegreesToRadians = 0.0174533f;

float Distance(const Vector3 &a, const Vector3 &b) {
    const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Eye and target before a box: the eye 1.5 times the box's largest extent in front of its centre.
void ViewOfBox(const Vector3 &min, const Vector3 &max, Vector3 *eye, Vector3 *target) {
    // A box from (-100, 0, -50) to (100, 300, 50) has extents 200, 300 and 100 and its centre at
    // (0, 150, 0). The largest extent, 300, puts the eye at (0, 150, -450).
    const float dx = max.x - min.x, dy = max.y - min.y, dz = max.z - min.z;
    const Vector3 centre = {min.x + dx * 0.5f, min.y + dy * 0.5f, min.z + dz * 0.5f};
    float extent = dx;
    if (dy > extent) extent = dy;
    if (dz > extent) extent = dz;
    *eye = {centre.x, centre.y, centre.z - 1.5f * extent};
    *target = centre;
}

void PlaceCamera(Camera *camera, const Vector3 &eye, const Vector3 &target) {
    if (camera == nullptr) return;
    // RenderPreviewFrame turns the orbit direction by these three angles, so angles left from
    // earlier mouse moves would swing the new view away from the box.
    camera->clientAngleX = 0.0f;
    camera->clientAngleY = 0.0f;
    camera->roll = 0.0f;
    camera->eye = eye;
    camera->target = target;
}

void FrameMain(ExportContext *context, const Vector3 &min, const Vector3 &max) {
    Vector3 eye, target;
    ViewOfBox(min, max, &eye, &target);
    PlaceCamera(context->mainCamera, eye, target);
    // The orbit must match the camera: while the mouse camera is active, each frame rebuilds eye
    // and target from it, and an old orbit would undo this placement.
    context->mainOrbit.eye = eye;
    context->mainOrbit.target = target;
    context->mainOrbit.distance = Distance(eye, target);
}

}  // namespace

void SetRotationFromAngles(Matrix3x4 *m, float x, float y, float z) {
    const float ax = x * kDegreesToRadians, ay = y * kDegreesToRadians, az = z * kDegreesToRadians;
    const float cx = std::cos(ax), sx = std::sin(ax);
    const float cy = std::cos(ay), sy = std::sin(ay);
    const float cz = std::cos(az), sz = std::sin(az);
    // The matrix multiplies column vectors. Angles (90, 0, 0) give the rows (1, 0, 0), (0, 0, -1)
    // and (0, 1, 0), so a point on +y moves to +z. Column 3 is not written.
    m->m[0][0] = cz * cy;
    m->m[0][1] = cz * sy * sx - sz * cx;
    m->m[0][2] = cz * sy * cx + sz * sx;
    m->m[1][0] = sz * cy;
    m->m[1][1] = sz * sy * sx + cz * cx;
    m->m[1][2] = sz * sy * cx - cz * sx;
    m->m[2][0] = -sy;
    m->m[2][1] = cy * sx;
    m->m[2][2] = cy * cx;
}

void FramePreviewScene() {
    ExportContext *context = theExportContext;
    FrameMain(context, context->sceneMin, context->sceneMax);
    // One zoom step is 2% of the distance but at least 1: a distance of 450 gives 9, while 30
    // would give 0.6 and is raised to 1.
    context->zoomStep = 0.02f * context->mainOrbit.distance;
    if (context->zoomStep < 1.0f) context->zoomStep = 1.0f;
    Vector3 eye, target;
    // The bones camera starts from the same view but has its own orbit, so turning one view leaves
    // the other alone.
    ViewOfBox(context->sceneMin, context->sceneMax, &eye, &target);
    PlaceCamera(context->bonesCamera, eye, target);
    context->bonesOrbit.eye = eye;
    context->bonesOrbit.target = target;
    context->bonesOrbit.distance = Distance(eye, target);
}

// The box starts at (5000, 5000, 5000) to (-5000, -5000, -5000), not at the float extremes: a mesh wholly
// beyond 5000 units on an axis gets a box still reaching back to 5000 there, as the scene box does.
void FramePreviewMesh(EngineMesh *mesh) {
    ExportContext *context = theExportContext;
    if (mesh == nullptr) return;
    Vector3 min = {5000.0f, 5000.0f, 5000.0f};
    Vector3 max = {-5000.0f, -5000.0f, -5000.0f};
    // Only the translation column is used; a rotation or scale in the model matrix does not change
    // the box.
    const Vector3 offset = {mesh->modelMatrix.m[0][3], mesh->modelMatrix.m[1][3], mesh->modelMatrix.m[2][3]};
    for (int32_t i = 0; i < mesh->vertexCount; ++i) {
        const Vector3 &p = mesh->vertices[i].modelPosition;
        const Vector3 q = {p.x + offset.x, p.y + offset.y, p.z + offset.z};
        // Minimum and maximum are tested independently, without else, because the first vertex
        // usually has to set both.
        if (q.x < min.x) min.x = q.x;
        if (q.y < min.y) min.y = q.y;
        if (q.z < min.z) min.z = q.z;
        if (q.x > max.x) max.x = q.x;
        if (q.y > max.y) max.y = q.y;
        if (q.z > max.z) max.z = q.z;
    }
    // The mesh box is kept apart from sceneMin and sceneMax, so FramePreviewScene can still return
    // to the whole scene. The bones camera and the zoom step stay as they were.
    context->meshBoxMin = min;
    context->meshBoxMax = max;
    FrameMain(context, min, max);
}
