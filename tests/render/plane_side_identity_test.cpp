// The back-face loop's lane forms against the scalar ones they replace: a face plane's side of the eye
// from one load of the plane against Dot and the plane constant, and the pivot's choice made by one
// comparison against the short and full plane tests, over random and edge-case floats.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>

#include "common/same_bits.h"
#include "core/vector_maths.h"
#include "raster/random_floats.h"
#include "render/scene_pass/face_side.h"

namespace {

Vector3 AnyVector(std::mt19937 &random) {
    return {AnyFloat(random, WithInfinities::Yes), AnyFloat(random, WithInfinities::Yes),
            AnyFloat(random, WithInfinities::Yes)};
}

TEST(PlaneSideIdentity, TheLaneSideIsTheScalarDotAndSum) {
    std::mt19937 random(32);
    for (int trial = 0; trial < 200000; ++trial) {
        const PolygonPlane plane = {AnyVector(random), AnyFloat(random, WithInfinities::Yes)};
        const Vector3 eye = AnyVector(random);
        const PlaneSide lanes = EyeSideOfPlane(plane, _mm_setr_ps(eye.x, eye.y, eye.z, 0.0f));
        const float dot = Dot(plane.normal, eye);
        EXPECT_TRUE(SameFloat(lanes.normalDotEye, dot))
            << "trial " << trial << ": " << lanes.normalDotEye << " vs " << dot;
        EXPECT_TRUE(SameFloat(lanes.side, dot + plane.d))
            << "trial " << trial << ": " << lanes.side << " vs " << dot + plane.d;
    }
}

TEST(PlaneSideIdentity, TheSideLimitDecidesAsThePivotFlagDoes) {
    std::mt19937 random(33);
    const float zeros[2] = {0.0f, -0.0f};
    for (int trial = 0; trial < 200000; ++trial) {
        const Vector3 n = AnyVector(random);
        // Half the pivots at the origin (zeros of either sign), half anywhere.
        const Vector3 pivot = trial % 2 == 0
                                  ? Vector3{zeros[(trial >> 1) & 1], zeros[(trial >> 2) & 1], zeros[(trial >> 3) & 1]}
                                  : AnyVector(random);
        const float side = Dot(n, AnyVector(random)) + AnyFloat(random, WithInfinities::Yes);
        const bool atOrigin = PivotAtOrigin(pivot);
        EXPECT_EQ(EyeOnBackSideBelow(side, n, pivot, ShortSideLimit(pivot)), EyeOnBackSide(side, n, pivot, atOrigin))
            << "trial " << trial << ": side " << side;
    }
}

}  // namespace
