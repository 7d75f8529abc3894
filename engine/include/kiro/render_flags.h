/* Kiro engine: the render flag word of a queued face, the pixel and depth formats and the colour key. */
#ifndef KIRO_RENDER_FLAGS_H
#define KIRO_RENDER_FLAGS_H

#include "kiro/api.h"

/* One 32-bit word 0x00RRGGBB: frame-buffer pixels, texels, polygon colours and clear colours. */
typedef uint32_t TrueColorPixel;

/* One word per pixel: (1/z) x 2^30, rounded; greater is nearer and 0 (the cleared value) is farthest. */
typedef uint32_t DepthBufferValue;

/* The 32-bit flag word of a queued triangle; meshes, polygons and materials keep theirs in the same places.
   The bits they share (shade, cull and antialiased-wire bits, render mode and texture slots) are the
   MeshFlags of kiro/mesh.h, the back-side bit is PolygonFlagBackSide and the colour-operation and
   specular bits are the MaterialFlags of kiro/material.h. */
typedef uint32_t RenderFlags;

/* The bit only a queued triangle's word carries. */
enum RenderFlagBits {
    RenderFlagSeparateSpecular = 0x20000 /* bit 17: separate specular colours */
};

/* Primitive kind = (flags >> RenderKindShift) & RenderKindMask; any kind not listed draws nothing. */
enum RenderKind {
    RenderKindShift = 20,
    RenderKindMask = 0x7F,
    RenderKindPoints = 1,
    RenderKindWire = 3,
    RenderKindSolid = 7,
    RenderKindTextured0 = 15,
    RenderKindTextured1 = 23,
    RenderKindTextured2 = 39
};

/* The texel that colour-keyed spans leave out (neither colour nor depth is written); elsewhere a black
   texel. A macro, not an enum constant: the value lies above what a C enum constant can hold. */
#define TexelColorKey 0x80000000u

#endif /* KIRO_RENDER_FLAGS_H */
