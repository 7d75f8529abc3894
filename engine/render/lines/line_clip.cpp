// Line clipping: against the near and far planes in camera space, then against the clip rectangle
// in screen space (xmin to xmaxInner, ymin to ymaxInner), before the DDA and the rasteriser.
#include <cmath>

#include "kiro/camera.h"
#include "kiro/mesh.h"
#include "raster/render_state.h"
#include "render/lines/line_state.h"

namespace {

constexpr uint32_t NearBit = ClipOutcodeNear;
constexpr uint32_t FarBit = ClipOutcodeFar;

inline float Lerp(float a, float b, float t) { return a + (b - a) * t; }

// The point of the segment from -> to at camera z = plane, projected onto the screen.
LineVertex IntersectPlane(const LineVertex &from, const LineVertex &to, float plane, const Camera &camera,
                          const Viewport &viewport) {
    const float t = (plane - from.cameraZ) / (to.cameraZ - from.cameraZ);
    LineVertex cut;
    cut.cameraX = Lerp(from.cameraX, to.cameraX, t);
    cut.cameraY = Lerp(from.cameraY, to.cameraY, t);
    cut.cameraZ = plane;
    cut.screenX = viewport.centreX + cut.cameraX * camera.focal / plane;
    cut.screenY = viewport.centreY + cut.cameraY * (camera.focal / plane) * viewport.ySign;
    cut.w = 1.0f / plane;
    cut.word = 0;
    cut.red = Lerp(from.red, to.red, t);
    cut.green = Lerp(from.green, to.green, t);
    cut.blue = Lerp(from.blue, to.blue, t);
    return cut;
}

inline bool SameScreenPoint(const LineVertex &a, const LineVertex &b) {
    return a.screenX == b.screenX && a.screenY == b.screenY;
}

// Moves end onto the line at the given x (from the other end towards end's old place).
inline void MoveToX(LineVertex *end, const LineVertex &other, float x, bool withDepth) {
    const float t = (x - other.screenX) / (end->screenX - other.screenX);
    end->screenY = Lerp(other.screenY, end->screenY, t);
    if (withDepth) end->w = Lerp(other.w, end->w, t);
    end->screenX = x;
}

inline void MoveToY(LineVertex *end, const LineVertex &other, float y, bool withDepth) {
    const float t = (y - other.screenY) / (end->screenY - other.screenY);
    end->screenX = Lerp(other.screenX, end->screenX, t);
    if (withDepth) end->w = Lerp(other.w, end->w, t);
    end->screenY = y;
}

inline bool HasNaN(const LineVertex &v) { return std::isnan(v.screenX) || std::isnan(v.screenY); }

struct Bounds {
    float xmin, xmaxInner, ymin, ymaxInner;
};

// The clip rectangle held inside the buffer being drawn. For a viewport's own scissor this is the
// rectangle itself; but the rectangle may be another viewport's, the one a 2D call or a line last set
// up, and a line clipped only to it was walked pixel by pixel across all of it, minutes long for the
// rectangle of a viewport a billion pixels wide. A side that is not a number gives the buffer's edge.
// The result may be empty (a first side past the last): a rectangle wholly beyond the buffer, or a
// scissor whose first column or row lies after its last.
inline Bounds HeldInsideBuffer(const ClipperInfo &clip, const LineState &ls) {
    const float lastColumn = static_cast<float>(ls.bufferWidth - 1);
    const float lastRow = static_cast<float>(ls.bufferHeight - 1);
    return {clip.xmin > 0.0f ? clip.xmin : 0.0f, clip.xmaxInner < lastColumn ? clip.xmaxInner : lastColumn,
            clip.ymin > 0.0f ? clip.ymin : 0.0f, clip.ymaxInner < lastRow ? clip.ymaxInner : lastRow};
}

}  // namespace

bool ClipLineEnds(LineVertex *a, LineVertex *b, bool withDepth) {
    // A NaN end passes every comparison below and would leave the DDA without bounds.
    if (HasNaN(*a) || HasNaN(*b)) return false;
    const Bounds clip = HeldInsideBuffer(CurrentClipper, theLineState);
    // An empty rectangle holds no pixel. Clipped to it, the ends would swap sides and the line would
    // run between them outside it, across a billion rows for a rectangle that starts that far below.
    if (!(clip.xmin <= clip.xmaxInner) || !(clip.ymin <= clip.ymaxInner)) return false;
    LineVertex *left = a->screenX < b->screenX ? a : b;  // b when both have the same x
    LineVertex *right = left == a ? b : a;
    if (left->screenX > clip.xmaxInner || right->screenX < clip.xmin) return false;
    if (left->screenX < clip.xmin) MoveToX(left, *right, clip.xmin, withDepth);
    if (right->screenX > clip.xmaxInner) MoveToX(right, *left, clip.xmaxInner, withDepth);

    LineVertex *top = a->screenY < b->screenY ? a : b;  // b when both have the same y
    LineVertex *bottom = top == a ? b : a;
    if (top->screenY > clip.ymaxInner || bottom->screenY < clip.ymin) return false;
    if (top->screenY < clip.ymin) MoveToY(top, *bottom, clip.ymin, withDepth);
    if (bottom->screenY > clip.ymaxInner) MoveToY(bottom, *top, clip.ymaxInner, withDepth);
    return !HasNaN(*a) && !HasNaN(*b);
}

void ClipLine2D(const LineVertex *a, const LineVertex *b) {
    LineVertex first = *a;
    LineVertex second = *b;
    if (!ClipLineEnds(&first, &second, true)) return;
    SetupLineDDA(&first, &second);
    if (theLineState.rasteriser != nullptr) theLineState.rasteriser();
}

void ClipLine3D(const LineVertex *a, const LineVertex *b) {
    const uint32_t any = (a->word | b->word) & (NearBit | FarBit);
    const uint32_t both = (a->word & b->word) & (NearBit | FarBit);
    if (both != 0) return;  // both ends beyond the same plane
    if (any == 0) {
        ClipLine2D(a, b);
        return;
    }
    const Camera *camera = CurrentCamera;
    const Viewport *viewport = CurrentViewport;
    if (camera == nullptr || viewport == nullptr) return;  // no planes to clip against
    if (any != (NearBit | FarBit)) {
        const float plane = any == NearBit ? camera->nearPlane : camera->farPlane;
        const LineVertex &beyond = (a->word & any) != 0 ? *a : *b;
        const LineVertex &kept = (a->word & any) != 0 ? *b : *a;
        const LineVertex cut = IntersectPlane(kept, beyond, plane, *camera, *viewport);
        if (SameScreenPoint(cut, kept)) return;
        ClipLine2D(&kept, &cut);
        return;
    }
    // One end nearer than the near plane, the other beyond the far plane.
    const LineVertex &nearEnd = (a->word & NearBit) != 0 ? *a : *b;
    const LineVertex &farEnd = (a->word & NearBit) != 0 ? *b : *a;
    const LineVertex nearPoint = IntersectPlane(farEnd, nearEnd, camera->nearPlane, *camera, *viewport);
    const LineVertex farPoint = IntersectPlane(nearPoint, farEnd, camera->farPlane, *camera, *viewport);
    if (SameScreenPoint(nearPoint, farPoint)) return;
    ClipLine2D(&nearPoint, &farPoint);
}
