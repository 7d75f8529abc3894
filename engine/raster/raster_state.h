// The rasterizer's one working state, written by the triangle set-ups and read by the span fillers.
//
// How the rasterizer is put together (read this before adding a family)
// ----------------------------------------------------------------------
// A triangle travels: DrawModeTable entry -> corner preparation -> set-up -> scan-line walk -> span
// filler, once per row. Every family reuses the same pieces; a new family writes only what is its own.
//
//   triangle_corners.h  ChooseTriangleSide (material and corner order from the back-side bit),
//                       PrepareCornerPositions (28.4 rounding), TriangleCorner<N> with N float
//                       interpolants per corner.
//   triangle_sort.h     SortTriangleCorners: top, middle, bottom and the side of the middle corner.
//   triangle_edge.h     TriangleEdge<N>, SetupTriangleEdge<N> (floor-division 28.4 edge with 64-bit
//                       intermediates, interpolants pre-stepped to the first pixel centre),
//                       StepTriangleEdge<N>; the Carrying forms set up and step only the first few
//                       interpolants (a right edge carries only what its span fillers read).
//   plane_gradients.h   ComputeAreaGradients<N> (the textured and flat-depth form) and
//                       ComputePixelGradients<N> (the untextured Gouraud form): dP/dx and dP/dy;
//                       ColorRoundingBias and TexelRoundingBias, the two 16.16 rounding rules.
//   scanline_walk.h     WalkTriangle: positions colorRow/depthRow, runs the upper and lower part and
//                       calls the span once per row whose width is positive.
//   span_gouraud.h      the Gouraud span body: the set-up calls the plain (None) member directly so
//                       that it is taken into the row loop; the table's members wrap the same body.
//   blend.h             BlendPixel<Mode>: the four AlphaMode blends; ResolveBlend: per-triangle
//                       resolution (alpha level 0 draws nothing, 255 draws as None, else blendFactor).
//   blend_simd.h        BlendPixels4<Mode>: the same blends on four pixels (SSE2) for uniform sources.
//   depth.h             DepthFromOneOverZ (the one corner/span depth conversion), DepthStepFromGradient,
//                       DepthPasses, IsColorKey.
//   span_filler_table.h / draw_mode_table.h  the two tables. Each slot has the debug name of the
//                       function it holds; the fillers are std::variant alternatives typed by their
//                       edge arguments, so no function type is ever cast.
//
// The textured families (unlit, flat textured, Gouraud textured, Gouraud specular textured):
//   textured_triangle.cpp  the one set-up of every textured entry: corners TriangleCorner<3> (1/z,
//                       u/z, v/z), <6> with colours, <9> with speculars; ComputeAreaGradients and
//                       StoreTexturedGradients (textured_gradients.h: perspective-run gradients, the
//                       texel and colour rounding biases, depth step); BindTextureTexels
//                       (texture_binding.h: slot or bound Texture, wrap masks or clamp limits).
//   textured_span.h     the one perspective-span engine, SpanTextured<Colour, Test, Depth, Wrap, Mode>;
//                       each colour model is a small TexelShader. Instantiated only in the
//                       textured_span_*.cpp files; textured_fillers.h declares it for the tables.
//                       The last run of a span divides by its length through small_division.h.
//   Per pixel: depth test first (DepthPasses), then texel fetch, then IsColorKey, then the depth write
//   for BlendMode::None only, then the colour and BlendPixel<Mode>; every interpolant steps for every
//   pixel. Non-wrapping fillers clamp the texel index to the texture.
// Adding the line routines: they keep their own line state, but use BlendPixel<Mode>, DepthPasses and
// CurrentClipper (raster/render_state.h) and draw into the current viewport like the fillers.
#pragma once

#include <cstdint>

#include "kiro/render_flags.h"

// Pixels between two perspective divisions in the textured spans, with its log2 and mask.
constexpr int32_t PerspectiveRun = 16;
constexpr int32_t PerspectiveRunShift = 4;
constexpr int32_t PerspectiveRunMask = 15;

// Per-triangle constants of the perspective-correct textured spans (gradients of 1/z, u/z and v/z
// per pixel and per run, and the rounding biases of the 16.16 texel coordinates).
struct TexturedSpanConstants {
    float dOneOverZdX, dOneOverZdX16;
    float dUOverZdX, dUOverZdX16;
    float dVOverZdX, dVOverZdX16;
    int32_t uRounding, vRounding;
};

// Channel order of channelStep and channelBias.
enum RasterChannel : int {
    ChannelRed,
    ChannelGreen,
    ChannelBlue,
    ChannelSpecularRed,
    ChannelSpecularGreen,
    ChannelSpecularBlue,
    RasterChannelCount
};

struct RasterState {
    // Target rows: the first pixel (column 0) of the current scan line, and its depth word.
    TrueColorPixel *colorRow;
    DepthBufferValue *depthRow;
    int32_t pitchBytes;   // viewport pitch in pixels x 4
    int32_t pitchPixels;  // viewport pitch in pixels; depthRow advances by this many words per row

    // 255 - alpha level, valid while the triangle blends with AlphaModeBlend (the "inverse alpha").
    int32_t blendFactor;

    // The untextured flat families' face colour in the forms their fillers use: whole (masked to
    // 0xFFFFFF, or the colour key unchanged) and each channel in its place in the pixel word.
    TrueColorPixel flatColor;
    uint32_t flatRed, flatGreen, flatBlue;

    // The flat-textured family's face colour as channel values 0..255 that modulate the texel, and its
    // flat specular colour with each channel in its place (red << 16, green << 8, blue).
    uint32_t modulateRed, modulateGreen, modulateBlue;
    uint32_t flatSpecularRed, flatSpecularGreen, flatSpecularBlue;

    // Texture being drawn.
    TrueColorPixel *texels;   // texel (0, 0)
    int32_t texelRowOrShift;  // row length in texels, or log2 of the width when the texture wraps
    int32_t wrapMaskU;        // width - 1 (wrapping textures)
    int32_t wrapMaskV;        // height - 1
    // Last column and row a non-wrapping texture can be read at. The clamping fillers hold every texel
    // index inside them, so a sliver triangle's extreme gradients or a bound texture that has shrunk
    // below the slot's size never read outside the image; texels inside it are not affected.
    int32_t texelLastColumn;
    int32_t texelLastRow;
    TrueColorPixel maskColor;  // colour-op colour that the mask spans write

    // Per-triangle span constants, formed once by the set-up because every span of the triangle uses
    // the same values: the depth step per pixel, the 16.16 colour steps per pixel and their rounding
    // biases, and the textured gradients.
    int32_t depthStep;
    int32_t channelStep[RasterChannelCount];
    int32_t channelBias[RasterChannelCount];
    TexturedSpanConstants texturedSpan;

    // The walks' prefetch side (row_prefetch.h): the previous triangle's first long-edge column, and
    // whether the triangles were last seen moving left. Only where a prefetch goes depends on them.
    int32_t prefetchColumn;
    bool prefetchLeftward;
};

// The one instance. Single-threaded: one triangle is drawn at a time and nothing here is re-entrant.
extern RasterState theRasterState;
