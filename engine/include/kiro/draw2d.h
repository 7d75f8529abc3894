/* Kiro engine: drawing into a viewport outside the scene pass: 2D lines, wire triangles, screen-space
   triangles and the viewport's background and foreground layers. */
#ifndef KIRO_DRAW2D_H
#define KIRO_DRAW2D_H

#include "kiro/api.h"
#include "kiro/material.h"
#include "kiro/maths.h"
#include "kiro/mesh.h"
#include "kiro/render_flags.h"
#include "kiro/viewport.h"

/* The kind of DrawLine2D picks the line rasteriser: 4 x Gouraud + 2 x depth-tested + antialiased (0 to 7;
   any other kind draws nothing). A 2D line has neither a depth buffer nor colour gradients: the
   depth-tested kinds draw nothing and the Gouraud kinds draw the line's colour. A width other than 1
   draws a thick line in the colour, unblended, 2 x (width / 2) pixels across; the kind is then not used. */

KIRO_BEGIN_DECLS

KIRO_API void DrawLine2D(const Vector3 *a, const Vector3 *b, TrueColorPixel color, Viewport *viewport, int32_t width, const Material *material, int32_t kind); /* line from a to b (x, y; z kept as 1/z), clipped to the whole buffer */
KIRO_API void FlatWireTriangle(const MeshPolygon *polygon, const MeshVertex *vertices);                                                                        /* visible edges in colour 0 into the current viewport, front material's blend */
KIRO_API void GouraudWireTriangle(const MeshPolygon *polygon, const MeshVertex *vertices);                                                                     /* visible edges in the corner colours into the current viewport */
KIRO_API void DrawTriangle2D(const MeshPolygon *polygon, const MeshVertex *vertices, Viewport *viewport);                                                      /* screen triangle in colour 0, clipped where the outcodes ask; nothing for a corner that is not a number */
KIRO_API void DrawTexturedTriangle2D(const MeshPolygon *polygon, const MeshVertex *vertices, Viewport *viewport);                                              /* screen triangle textured from slot 0 or 1, texels unmodulated; as DrawTriangle2D */
KIRO_API void DrawViewportPreFX(Viewport *viewport);                                                                                                           /* fills the scissor with the background material, unblended */
KIRO_API void DrawViewportPostFX(Viewport *viewport);                                                                                                          /* fills the scissor with the foreground material and its blend */

KIRO_END_DECLS

#endif /* KIRO_DRAW2D_H */
