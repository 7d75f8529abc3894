// The textured span fillers: one perspective-span engine, generated per colour model, texel test,
// depth test, texel addressing and blend. Each SpanFillerTable slot of the textured families holds
// one instantiation; the instantiations are made in the textured_span_*.cpp files.
#pragma once

#include <cstdint>

#include "raster/blend.h"
#include "raster/triangle_edge.h"

// How a texel becomes the source pixel.
enum class TexturedColor : int32_t {
    Unlit,            // the texel as it stands (the whole 32-bit word under None)
    Flat,             // texel x face colour / 256 per channel
    FlatSpecular,     // the same, plus the face's specular colour, saturated
    Gouraud,          // texel x interpolated corner colour / 256 per channel
    GouraudSpecular,  // the same, plus the interpolated specular colour, saturated
};

// What a texel equal to the colour key does.
enum class TexelTest : int32_t {
    Plain,  // nothing special: the key is an ordinary (black) texel
    Key,    // a key texel leaves pixel and depth word alone
    Mask,   // a key texel leaves the pixel alone; any other writes the mask colour
};

// Interpolants carried by the edges of each colour model: 1/z, u/z, v/z, then the corner colours
// and the corner speculars where the model interpolates them.
template <TexturedColor Color>
constexpr int TexturedInterpolants = Color == TexturedColor::GouraudSpecular ? 9
                                     : Color == TexturedColor::Gouraud       ? 6
                                                                             : 3;

// The right edge carries only 1/z, u/z and v/z: the fillers end a span's last run on them.
constexpr int TexturedRightInterpolants = 3;

template <TexturedColor Color>
using TexturedEdge = TriangleEdge<TexturedInterpolants<Color>>;

// Fills width pixels (width >= 1) from column left->x of the current row; right carries the values
// one pixel beyond the row's last pixel. Wraps selects the shift-and-mask addressing of power-of-two
// textures; the others clamp the texel index to the texture.
template <TexturedColor Color, TexelTest Test, bool DepthTested, bool Wraps, BlendMode Mode>
void SpanTextured(const TexturedEdge<Color> *left, const TexturedEdge<Color> *right, int32_t width);

// The four blends of one SpanTextured member, for explicit instantiation.
#define KIRO_INSTANTIATE_TEXTURED_GROUP(colour, test, depth, wrap)                                                  \
    template void SpanTextured<colour, test, depth, wrap, BlendMode::None>(const TexturedEdge<colour> *,            \
                                                                           const TexturedEdge<colour> *, int32_t);  \
    template void SpanTextured<colour, test, depth, wrap, BlendMode::Add>(const TexturedEdge<colour> *,             \
                                                                          const TexturedEdge<colour> *, int32_t);   \
    template void SpanTextured<colour, test, depth, wrap, BlendMode::Blend>(const TexturedEdge<colour> *,           \
                                                                            const TexturedEdge<colour> *, int32_t); \
    template void SpanTextured<colour, test, depth, wrap, BlendMode::Sub>(const TexturedEdge<colour> *,             \
                                                                          const TexturedEdge<colour> *, int32_t);

// Plain and wrapping groups of one variant.
#define KIRO_INSTANTIATE_TEXTURED_VARIANT(colour, test, depth)  \
    KIRO_INSTANTIATE_TEXTURED_GROUP(colour, test, depth, false) \
    KIRO_INSTANTIATE_TEXTURED_GROUP(colour, test, depth, true)

// The four variants every textured family has: plain, depth, key, key + depth.
#define KIRO_INSTANTIATE_TEXTURED_FAMILY(colour)                       \
    KIRO_INSTANTIATE_TEXTURED_VARIANT(colour, TexelTest::Plain, false) \
    KIRO_INSTANTIATE_TEXTURED_VARIANT(colour, TexelTest::Plain, true)  \
    KIRO_INSTANTIATE_TEXTURED_VARIANT(colour, TexelTest::Key, false)   \
    KIRO_INSTANTIATE_TEXTURED_VARIANT(colour, TexelTest::Key, true)
