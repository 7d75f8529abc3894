/* Kiro engine: the current render target and camera, and the clip rectangle of the rasterizer. */
#ifndef KIRO_RENDER_STATE_H
#define KIRO_RENDER_STATE_H

#include "kiro/api.h"
#include "kiro/types.h"

/* The rasterizer's clip rectangle in pixels of the buffer being drawn (doubled while supersampling). */
typedef struct ClipperInfo {
    float xmin;      /* first column drawn */
    float xmax;      /* first column not drawn */
    float ymin;      /* first row drawn */
    float ymax;      /* first row not drawn */
    float xmaxInner; /* xmax - 1: the last column drawn (line clipping) */
    float ymaxInner; /* ymax - 1: the last row drawn (line clipping) */
} ClipperInfo;

KIRO_BEGIN_DECLS

KIRO_API void SetRenderInfos(Viewport *viewport, Camera *camera);                  /* makes viewport and camera current; clip rectangle from the viewport's scissor */
KIRO_API void GetClipperInfos(float *xmin, float *xmax, float *ymin, float *ymax); /* the current clip rectangle */

KIRO_END_DECLS

#endif /* KIRO_RENDER_STATE_H */
