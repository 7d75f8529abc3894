/* Kiro engine: the render flag word of a queued face, the pixel and depth formats and the colour key. */
#ifndef KIRO_RENDER_FLAGS_H
#define KIRO_RENDER_FLAGS_H

#include "kiro/api.h"

/* One 32-bit word 0x00RRGGBB: frame-buffer pixels, texels, polygon colours and clear colours. */
typedef uint32_t TrueColorPixel;

/* One word per pixel: (1/z) x 2^30, rounded; greater is nearer and 0 (the cleared value) is farthest. */
typedef uint32_t DepthBufferValue;

/* The 32-bit flag word of a queued triangle; meshes, polygons and materials keep theirs in the same places. */
typedef uint32_t RenderFlags;

#define RENDER_SHADE_MASK 0x7u              /* bits 0-2: shade mode */
#define RENDER_SHADE_UNLIT 0x1u
#define RENDER_SHADE_FLAT 0x3u
#define RENDER_SHADE_GOURAUD 0x7u
#define RENDER_WIRE_ANTIALIASED 0x40u       /* bit 6: antialiased wire */
#define RENDER_BACK_SIDE 0x80u              /* bit 7 of a polygon's flags: the triangle shows its back side */
#define RENDER_COLOR_OP 0x100u              /* bit 8 of a material's flags: colour operation (mask) on */
#define RENDER_SEPARATE_SPECULAR 0x20000u   /* bit 17: separate specular colours */
#define RENDER_FLAT_SPECULAR 0x80000u       /* bit 19 of a material's flags: flat specular highlight */
#define RENDER_MODE_MASK 0x700000u          /* bits 20-22: render mode */
#define RENDER_MODE_POINTS 0x100000u
#define RENDER_MODE_WIRE 0x300000u
#define RENDER_MODE_SOLID 0x700000u
#define RENDER_TEXTURE_SLOT0 0x800000u      /* bits 23-26: texture slots bound */
#define RENDER_TEXTURE_SLOT1 0x1000000u
#define RENDER_TEXTURE_SLOT2 0x2000000u     /* the environment map */
#define RENDER_TEXTURE_SLOT3 0x4000000u

/* Primitive kind = (flags >> RENDER_KIND_SHIFT) & RENDER_KIND_MASK; any kind not listed draws nothing. */
#define RENDER_KIND_SHIFT 20
#define RENDER_KIND_MASK 0x7Fu
#define RENDER_KIND_POINTS 1u
#define RENDER_KIND_WIRE 3u
#define RENDER_KIND_SOLID 7u
#define RENDER_KIND_TEXTURED0 15u
#define RENDER_KIND_TEXTURED1 23u
#define RENDER_KIND_TEXTURED2 39u

/* The texel that colour-keyed spans leave out (neither colour nor depth is written); elsewhere a black texel. */
#define TEXEL_COLOR_KEY 0x80000000u

#endif /* KIRO_RENDER_FLAGS_H */
