/* Kiro engine: viewports, the render targets with their colour, depth and supersampling buffers. */
#ifndef KIRO_VIEWPORT_H
#define KIRO_VIEWPORT_H

#include "kiro/api.h"
#include "kiro/render_flags.h"
#include "kiro/types.h"

/* ViewportFlags: the bits of Viewport.flags. */
enum ViewportFlagBits {
    VIEWPORT_TYPE_MASK = 0x3,          /* type set by SetViewportType; no further meaning */
    VIEWPORT_CREATED = 0x4,            /* set at creation */
    VIEWPORT_DEPTH_BUFFER = 0x8,       /* a depth buffer is present: scenes render depth-buffered */
    VIEWPORT_DEPTH_BUFFER_TWIN = 0x10, /* set and cleared together with VIEWPORT_DEPTH_BUFFER */
    VIEWPORT_DEPTH_FLAGS = 0x18,
    VIEWPORT_SUPERSAMPLE_DIAGONAL = 0x80, /* supersampled, two-sample diagonal filter (mode 1) */
    VIEWPORT_SUPERSAMPLE_BOX = 0x100,     /* supersampled, 2x2 box filter (mode 2) */
    VIEWPORT_SUPERSAMPLED = 0x180
};
/* Bit 31 stays a macro: an ISO C enumerator is an int. */
#define VIEWPORT_DRAWABLE 0x80000000u /* set by the client when the buffers are ready */
typedef uint32_t ViewportFlags;

typedef struct Viewport {
    ViewportFlags flags;
    float width; /* of the buffer being drawn: twice the target's while supersampled */
    float height;
    float centreX;                 /* width x 0.5 */
    float centreY;                 /* height x 0.5 */
    float scissorX0;               /* first column drawn */
    float scissorX1;               /* first column not drawn */
    float scissorY0;               /* first row drawn */
    float scissorY1;               /* first row not drawn */
    float ySign;                   /* always -1: view-space up is screen-up */
    float aspect;                  /* -(4 x height) / (3 x width) */
    uint32_t reserved;             /* 0; read by nothing */
    TrueColorPixel clearColor;     /* used by ClearViewportAABuffer */
    TrueColorPixel *frameBuffer;   /* the buffer the rasterizer writes */
    TrueColorPixel *keptTarget;    /* while supersampled: the target, written by DownSampleAAViewport */
    DepthBufferValue *depthBuffer; /* depthRowLength x height words, or NULL */
    Material *background;          /* layer drawn before the scene */
    Material *foreground;          /* layer drawn after the scene */
    uint32_t pitch;                /* row length of frameBuffer in pixels */
    uint32_t keptPitch;            /* while supersampled: the target's row length in pixels */
    Camera *camera;                /* kept for the client; scenes render with their active camera */
    uint32_t depthRowLength;       /* row length of depthBuffer in words: the larger of pitch and width */
} Viewport;

KIRO_BEGIN_DECLS

KIRO_API Viewport *CreateViewport(Texture *target, int32_t width, int32_t height, int32_t depth, int32_t superSampleMode); /* new viewport on target's pixels and pitch (or none); NULL when out of memory, for a negative size or pitch, or a size larger than one the target states (not 0) */
KIRO_API void DeleteViewport(Viewport *viewport);                                                                          /* frees the viewport and its own buffers, never the target */
KIRO_API int32_t SetViewportDepthState(Viewport *viewport, int32_t on);                                                    /* on 1: 1 when a depth buffer exists or was made; else frees it, 0 */
KIRO_API void ClearViewportDepthBuffer(Viewport *viewport, uint32_t value);                                                /* fills the scissor rows of the depth buffer */
KIRO_API int32_t SetViewportSuperSampleState(Viewport *viewport, int32_t mode);                                            /* 0 off, 1 diagonal, 2 box; 1 when supersampled afterwards */
KIRO_API void DownSampleAAViewport(Viewport *viewport);                                                                    /* filters the supersampling buffer's scissor rows into the target */
KIRO_API void ClearViewportAABuffer(Viewport *viewport);                                                                   /* fills the scissor rows of the frame buffer with clearColor */
KIRO_API void SetViewportScissor(Viewport *viewport, float x0, float x1, float y0, float y1);                              /* scissor in target pixels, clamped to the viewport */
KIRO_API void GetViewportScissor(Viewport *viewport, float *scissor);                                                      /* x0, x1, y0, y1 in target pixels */
KIRO_API void SetViewportMaterial(Viewport *viewport, Material *material, int32_t which);                                  /* which 1: foreground, else background */
KIRO_API Material *GetViewportMaterial(Viewport *viewport, int32_t which);                                                 /* foreground when which is 1, else background */
KIRO_API void SetViewportType(Viewport *viewport, int32_t type);                                                           /* stores type 1, 2 or 3; any other value changes nothing */
KIRO_API int32_t GetViewportType(Viewport *viewport);                                                                      /* flags & 3 */
KIRO_API void SetViewportCamera(Viewport *viewport, Camera *camera);                                                       /* stores the camera pointer (NULL clears it) */
KIRO_API Camera *GetViewportCamera(Viewport *viewport);                                                                    /* the stored camera pointer */

KIRO_END_DECLS

#endif /* KIRO_VIEWPORT_H */
