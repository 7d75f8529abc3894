// A random edge walker for the stepper identity tests: integer parts in range and interpolants drawn
// by the test's own float source.
#pragma once

#include <cstdint>
#include <random>

#include "raster/triangle_edge.h"

// An edge of the given height with denominator 16..1024, numerator and error term below it, a slope of
// -3..3 columns and every value, step and carry step from anyFloat(random), drawn in that order.
template <int N, class FloatSource>
TriangleEdge<N> RandomSteppingEdge(std::mt19937 &random, int32_t height, FloatSource &&anyFloat) {
    std::uniform_int_distribution<int32_t> denominator(16, 16 * 64), shift(-3, 3);
    TriangleEdge<N> edge{};
    edge.denominator = denominator(random);
    edge.numerator = std::uniform_int_distribution<int32_t>(0, edge.denominator - 1)(random);
    edge.errorTerm = std::uniform_int_distribution<int32_t>(0, edge.denominator - 1)(random);
    edge.xStep = shift(random);
    edge.height = height;
    for (int i = 0; i < N; ++i) {
        edge.value[i] = anyFloat(random);
        edge.step[i] = anyFloat(random);
        edge.stepExtra[i] = anyFloat(random);
    }
    return edge;
}
