// The arithmetic the player repeats from the preview, bit for bit against the engine's own routines.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

#include "core/fixed.h"
#include "core/quaternion.h"
#include "player/view_maths.h"

namespace {

// A mesh's animation matrix from its keyed rotation: the engine's transposed layout, every bit.
TEST(PlayerViewMaths, TheRotationOfAQuaternionIsTheEnginesTransposedMatrix) {
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<Quaternion> cases = {{0, 0, 0, 1},
                                     {0, 0, 0, -1},
                                     {-0.0f, 0, 0, 1},
                                     {0, 0, 0, 0},
                                     {0.5f, 0.5f, 0.5f, 0.5f},
                                     {0.2f, -0.7f, 0.1f, 0.3f},
                                     {3, 4, 5, 6},
                                     {1e-20f, 0, 0, 1},
                                     {1e20f, 1e20f, 0, 0},
                                     {inf, 0, 0, 1},
                                     {std::nanf(""), 0, 0, 1}};
    uint32_t state = 7;
    for (int i = 0; i < 2000; ++i) {
        float v[4];
        for (float &c : v) {
            state = state * 1664525u + 1013904223u;
            c = static_cast<float>(static_cast<int32_t>(state)) / 2147483648.0f;
        }
        cases.push_back({v[0], v[1], v[2], v[3]});
    }
    for (const Quaternion &q : cases) {
        Matrix3x4 engine{}, player{};
        for (auto &row : engine.m)
            for (float &x : row) x = 99.0f;
        CreateMatrixFromQuaternion(&q, &engine, MatrixLayoutTransposed);
        kiro::player::TransposedRotationOf(q, player);
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 4; ++c) {
                ASSERT_EQ(std::bit_cast<uint32_t>(player.m[r][c]), std::bit_cast<uint32_t>(engine.m[r][c]))
                    << q.x << " " << q.y << " " << q.z << " " << q.w << " [" << r << "][" << c << "]";
            }
        }
    }
}

// The engine's rounding: to nearest, ties to even, and the lowest value for what has none.
TEST(PlayerViewMaths, RoundingIsTheEnginesConversion) {
    const float inf = std::numeric_limits<float>::infinity();
    for (float v : {0.0f,           -0.0f,          0.5f,   1.5f,   2.5f,  -0.5f,         -1.5f,
                    254.5f,         255.49998f,     127.5f, 1e9f,   -1e9f, 2147483520.0f, 2147483648.0f,
                    -2147483648.0f, -2147483904.0f, 1e30f,  -1e30f, inf,   -inf,          std::nanf("")}) {
        EXPECT_EQ(kiro::player::RoundToInt(v), kiro_round_to_int(v)) << v;
    }
}

// The framing of a box: the eye before its centre at 1.5 times its largest side, on the orbit at its distance.
TEST(PlayerViewMaths, TheFramingStandsBeforeTheBox) {
    // A box starts from 5000 and -5000: one point far out still reaches back to 5000.
    kiro::player::SceneBox box;
    box.Widen({6000, 0, -7000});
    EXPECT_EQ(box.min.x, 5000.0f);
    EXPECT_EQ(box.max.x, 6000.0f);
    EXPECT_EQ(box.min.z, -7000.0f);
    EXPECT_EQ(box.max.z, -5000.0f);
    kiro::player::SceneBox both;
    both.Widen({-10, -20, -30});
    both.Widen({10, 20, 30});
    const kiro::player::Orbit orbit = kiro::player::FrameBox(both);
    EXPECT_EQ(orbit.target.z, 0.0f);
    EXPECT_EQ(orbit.eye.z, -90.0f);
    EXPECT_EQ(orbit.distance, 90.0f);
    Camera camera{};
    kiro::player::PlaceOnOrbit(camera, orbit);
    EXPECT_EQ(camera.eye.z, -90.0f);
    EXPECT_EQ(camera.target.x, 0.0f);
}

}  // namespace
