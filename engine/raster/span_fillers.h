// The untextured span fillers, generated from templates over their options (explicitly instantiated
// in their families' files, one instantiation per SpanFillerTable slot).
#pragma once

#include <cstdint>

#include "raster/blend.h"
#include "raster/triangle_edge.h"

// Flat face colour over width pixels from column left->x of colorRow (slots 0 to 3).
template <BlendMode Mode>
void SpanFlat(const TriangleEdge<0> *left, int32_t width);

// The same, depth-tested; the edge carries 1/z (slots 180 to 183).
template <BlendMode Mode>
void SpanFlatZ(const TriangleEdge<1> *left, int32_t width);

// Interpolated colour from 16.16 accumulators; depth-tested members carry 1/z first (slots 108 to 115).
template <bool DepthTested>
constexpr int GouraudInterpolants = DepthTested ? 4 : 3;

template <BlendMode Mode, bool DepthTested>
void SpanGouraud(const TriangleEdge<GouraudInterpolants<DepthTested>> *left, int32_t width);

#define KIRO_FOR_EACH_BLEND_MODE(X) X(BlendMode::None) X(BlendMode::Add) X(BlendMode::Blend) X(BlendMode::Sub)
