// The SpanFillerTable: 184 span fillers in 46 groups of four (None, Add, Blend, Sub).
#pragma once

#include <array>
#include <cstdint>
#include <variant>

#include "raster/textured_fillers.h"
#include "raster/triangle_edge.h"

// A filler's type is given by the edges it reads: the untextured families pass their left edge, the
// textured ones both edges. The number is the count of interpolants the family's edges carry.
template <int N>
using SingleEdgeSpanFiller = void (*)(const TriangleEdge<N> *left, int32_t width);
template <int N>
using EdgePairSpanFiller = void (*)(const TriangleEdge<N> *left, const TriangleEdge<N> *right, int32_t width);

using FlatSpanFiller = SingleEdgeSpanFiller<0>;                   // flat: no interpolant
using FlatDepthSpanFiller = SingleEdgeSpanFiller<1>;              // flat, depth: 1/z
using GouraudSpanFiller = SingleEdgeSpanFiller<3>;                // red, green, blue
using GouraudDepthSpanFiller = SingleEdgeSpanFiller<4>;           // 1/z, red, green, blue
using TexturedSpanFiller = EdgePairSpanFiller<3>;                 // unlit and flat textured: 1/z, u/z, v/z
using GouraudTexturedSpanFiller = EdgePairSpanFiller<6>;          // + red, green, blue
using GouraudSpecularTexturedSpanFiller = EdgePairSpanFiller<9>;  // + specular red, green, blue

using SpanFiller = std::variant<FlatSpanFiller, FlatDepthSpanFiller, GouraudSpanFiller, GouraudDepthSpanFiller,
                                TexturedSpanFiller, GouraudTexturedSpanFiller, GouraudSpecularTexturedSpanFiller>;

struct SpanFillerSlot {
    char name[40];  // debug name of the filler the slot holds
    SpanFiller fill;
};

constexpr int32_t SpanFillerCount = 184;

// First slots of the families, and the offsets added to them.
constexpr int32_t SpanFlatBase = 0;
constexpr int32_t SpanTexBase = 4;
constexpr int32_t SpanTexGouraudSpecBase = 44;
constexpr int32_t SpanTexGouraudBase = 76;
constexpr int32_t SpanGouraudZBase = 108;
constexpr int32_t SpanGouraudBase = 112;
constexpr int32_t SpanTexFlatBase = 116;
constexpr int32_t SpanFlatZBase = 180;
constexpr int32_t SpanWrapOffset = 4;
constexpr int32_t SpanVariantDepth = 8;
constexpr int32_t SpanVariantKey = 16;
constexpr int32_t SpanVariantKeyDepth = 24;
constexpr int32_t SpanVariantMask = 32;          // unlit textured only
constexpr int32_t SpanVariantFlatSpecular = 32;  // flat textured only, added to the others

extern const std::array<SpanFillerSlot, SpanFillerCount> SpanFillerTable;

// First slot of each textured family.
template <TexturedColor Family>
constexpr int32_t TexturedFamilyBase = Family == TexturedColor::Unlit     ? SpanTexBase
                                       : Family == TexturedColor::Flat    ? SpanTexFlatBase
                                       : Family == TexturedColor::Gouraud ? SpanTexGouraudBase
                                                                          : SpanTexGouraudSpecBase;

// The slot of SpanTextured<Family, TexelTest::Plain, DepthTested, Wraps, BlendMode::None>, the plain
// unblended member of a family (no key, mask or flat specular).
template <TexturedColor Family, bool DepthTested, bool Wraps>
constexpr int32_t TexturedPlainSlot = TexturedFamilyBase<Family> + (DepthTested ? SpanVariantDepth : 0) +
                                      (Wraps ? SpanWrapOffset : 0) + static_cast<int32_t>(BlendMode::None);

// The filler at index when it has the type the caller's family expects, else null (draw nothing).
template <class Filler>
Filler LookupSpanFiller(int32_t index) {
    if (index < 0 || index >= SpanFillerCount) return nullptr;
    const Filler *filler = std::get_if<Filler>(&SpanFillerTable[static_cast<size_t>(index)].fill);
    return filler != nullptr ? *filler : nullptr;
}
