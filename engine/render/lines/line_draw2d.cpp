// DrawLine2D: a line in screen pixels, clipped to the whole frame buffer, one pixel wide through the
// rasteriser of its kind or wider as a thick line.
#include "kiro/draw2d.h"
#include "raster/render_state.h"
#include "render/lines/line_state.h"

namespace {

void FillEnd(LineVertex *end, const Vector3 &point, TrueColorPixel color) {
    *end = LineVertex{};
    end->screenX = point.x;
    end->screenY = point.y;
    end->w = point.z;
    SetLineVertexColor(end, color);
}

}  // namespace

extern "C" {

KIRO_API void DrawLine2D(const Vector3 *a, const Vector3 *b, TrueColorPixel color, Viewport *viewport, int32_t width,
                         const Material *material, int32_t kind) {
    if (a == nullptr || b == nullptr || viewport == nullptr) return;
    // The lines' clip rectangle becomes the whole buffer and stays so until the next SetRenderInfos.
    ClipperInfo &clip = CurrentClipper;
    clip.xmin = 0.0f;
    clip.ymin = 0.0f;
    clip.xmaxInner = viewport->width - 1.0f;
    clip.ymaxInner = viewport->height - 1.0f;
    if (viewport->frameBuffer == nullptr) return;

    LineState &ls = theLineState;
    SetLineTarget(viewport, false);
    SetLineFlatColor(color);
    ls.gouraud = false;
    ls.depthTested = false;
    SetLineBlend(material);
    ls.brushWidth = width;
    LineVertex first, second;
    FillEnd(&first, *a, color);
    FillEnd(&second, *b, color);

    if (width == 1) {
        // Only the eight rasterisers are kinds; anything else draws nothing.
        if (kind < 0 || kind >= LineRasterCount) return;
        ls.rasteriser = LineRasterTable[kind].raster;
        ClipLine2D(&first, &second);
        return;
    }
    if (!ClipLineEnds(&first, &second, false)) return;
    SetupLineDDA(&first, &second);
    RasterThickLine();
}

}  // extern "C"
