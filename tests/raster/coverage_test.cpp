// Which pixels a triangle covers: every filled family against an independent 64-bit predicate of
// the fill rule, on seeded random triangles (negative coordinates and near-horizontal edges
// included), and triangles tiling a rectangle cover every pixel exactly once.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "raster/triangle_entries.h"
#include "raster_fixture.h"

namespace {

struct Fixed {
    int64_t x, y;  // 28.4
};

// Pixel centre (px, py) is covered when it lies strictly inside every edge of the clockwise (on
// screen, y down) triangle, or on an edge that is a left edge (going up) or a top edge (horizontal,
// going right). Counter-clockwise and zero-area triangles cover nothing.
bool Covers(const Fixed c[3], int32_t px, int32_t py) {
    const int64_t area = (c[1].x - c[0].x) * (c[2].y - c[0].y) - (c[2].x - c[0].x) * (c[1].y - c[0].y);
    if (area <= 0) return false;
    const int64_t x = static_cast<int64_t>(px) * 16;
    const int64_t y = static_cast<int64_t>(py) * 16;
    for (int i = 0; i < 3; ++i) {
        const Fixed &a = c[i];
        const Fixed &b = c[(i + 1) % 3];
        const int64_t dx = b.x - a.x;
        const int64_t dy = b.y - a.y;
        const int64_t e = dx * (y - a.y) - dy * (x - a.x);
        if (e > 0) continue;
        if (e == 0 && (dy < 0 || (dy == 0 && dx > 0))) continue;
        return false;
    }
    return true;
}

using Entry = void (*)(const MeshPolygon *, const MeshVertex *);

struct Family {
    const char *name;
    Entry draw;
};

const Family families[] = {
    {"DrawFlatTriangle", &DrawFlatTriangle},
    {"DrawFlatTriangleZ", &DrawFlatTriangleZ},
    {"DrawGouraudTriangle", &DrawGouraudTriangle},
    {"DrawGouraudTriangleZ", &DrawGouraudTriangleZ},
};

constexpr int32_t Size = 48;    // visible part of the target, in pixels
constexpr int32_t Margin = 40;  // room on every side for negative and large coordinates
constexpr uint32_t Ink = 0x00123456u;

// Draws the triangle with drawing-order corners c through entry and compares every pixel of the
// target, margin included, with the predicate. Returns the number of covered pixels.
int32_t CheckTriangle(const Family &family, const Fixed c[3], RasterTarget &target) {
    target.Fill(0);
    std::fill(target.depthStorage.begin(), target.depthStorage.end(), 0u);
    TestTriangle t;
    t.DrawingOrder(c[0].x / 16.0f, c[0].y / 16.0f, c[1].x / 16.0f, c[1].y / 16.0f, c[2].x / 16.0f, c[2].y / 16.0f);
    t.Color(Ink);
    family.draw(&t.polygon, t.vertices);
    int32_t covered = 0;
    for (int32_t y = -target.margin; y < target.height + target.margin; ++y) {
        for (int32_t x = -target.margin; x < target.width + target.margin; ++x) {
            const bool expected = Covers(c, x, y);
            const bool drawn = target.Pixel(x, y) == Ink;
            covered += expected;
            if (expected != drawn) {
                ADD_FAILURE() << family.name << ": pixel (" << x << ", " << y << ") expected " << expected
                              << " for corners (" << c[0].x << "," << c[0].y << ") (" << c[1].x << "," << c[1].y
                              << ") (" << c[2].x << "," << c[2].y << ") [28.4]";
                return -1;
            }
        }
    }
    return covered;
}

TEST(Coverage, RandomTrianglesMatchTheFillRule) {
    std::mt19937 random(20261215);
    // Corners stay within 36 pixels outside the visible part, inside the margin.
    std::uniform_int_distribution<int32_t> coordinate(-36 * 16, (Size + 36) * 16);
    std::uniform_int_distribution<int32_t> nudge(-24, 24);
    RasterTarget target(Size, Size, Margin);
    int64_t pixels = 0;
    for (int trial = 0; trial < 3000; ++trial) {
        Fixed c[3];
        for (auto &corner : c) corner = {coordinate(random), coordinate(random)};
        if (trial % 4 == 1) {
            // Near-horizontal: all three rows within a pixel and a half of each other.
            c[1].y = c[0].y + nudge(random);
            c[2].y = c[0].y + nudge(random);
        } else if (trial % 4 == 2) {
            // One near-horizontal edge.
            c[1].y = c[0].y + nudge(random) / 8;
        }
        const Family &family = families[trial % 4];
        const int32_t covered = CheckTriangle(family, c, target);
        ASSERT_GE(covered, 0);
        pixels += covered;
        // The same corners in the other order cover nothing.
        std::swap(c[1], c[2]);
        ASSERT_GE(CheckTriangle(family, c, target), 0);
    }
    EXPECT_GT(pixels, 100000);  // the sample is not trivially empty
}

TEST(Coverage, DocumentedSmallTriangles) {
    RasterTarget target(8, 8);
    const Fixed whole[3] = {{0, 0}, {64, 0}, {0, 64}};      // (0,0) (4,0) (0,4): 10 pixels
    const Fixed halves[3] = {{8, 8}, {72, 8}, {8, 72}};     // (0.5,0.5) (4.5,0.5) (0.5,4.5): 6 pixels
    const Fixed reversed[3] = {{0, 64}, {64, 0}, {0, 0}};   // counter-clockwise: nothing
    const Fixed oneRow[3] = {{0, 32}, {64, 32}, {16, 32}};  // one 28.4 row: nothing
    for (const Family &family : families) {
        EXPECT_EQ(CheckTriangle(family, whole, target), 10) << family.name;
        EXPECT_EQ(CheckTriangle(family, halves, target), 6) << family.name;
        EXPECT_EQ(CheckTriangle(family, reversed, target), 0) << family.name;
        EXPECT_EQ(CheckTriangle(family, oneRow, target), 0) << family.name;
    }
}

// A jittered grid cut into triangles, drawn with Add and colour 1: every pixel of the rectangle
// receives exactly 1 and nothing outside it is touched.
TEST(Coverage, TrianglesTilingARectangleCoverEveryPixelOnce) {
    constexpr int32_t Cells = 6;
    constexpr int32_t Cell = 8;  // pixels per cell
    std::mt19937 random(7);
    std::uniform_int_distribution<int32_t> jitter(-3 * 16 / 2, 3 * 16 / 2);
    Fixed grid[Cells + 1][Cells + 1];
    for (int32_t j = 0; j <= Cells; ++j) {
        for (int32_t i = 0; i <= Cells; ++i) {
            const bool border = i == 0 || j == 0 || i == Cells || j == Cells;
            grid[j][i] = {i * Cell * 16 + (border ? 0 : jitter(random)) - 5 * 16,
                          j * Cell * 16 + (border ? 0 : jitter(random)) - 5 * 16};
        }
    }
    for (const Family &family : families) {
        RasterTarget target(Cells * Cell, Cells * Cell, 8);
        for (int32_t j = 0; j < Cells; ++j) {
            for (int32_t i = 0; i < Cells; ++i) {
                const Fixed a = grid[j][i], b = grid[j][i + 1], c = grid[j + 1][i + 1], d = grid[j + 1][i];
                // Both diagonals in turn, clockwise on the screen.
                const Fixed first[3] = {a, b, (i + j) % 2 ? c : d};
                const Fixed second[3] = {(i + j) % 2 ? a : b, c, d};
                for (const Fixed *tri : {first, second}) {
                    TestTriangle t;
                    t.DrawingOrder(tri[0].x / 16.0f, tri[0].y / 16.0f, tri[1].x / 16.0f, tri[1].y / 16.0f,
                                   tri[2].x / 16.0f, tri[2].y / 16.0f);
                    t.Color(1).Blend(AlphaModeAdd);
                    family.draw(&t.polygon, t.vertices);
                }
            }
        }
        int32_t wrong = 0;
        for (int32_t y = -8; y < Cells * Cell + 8; ++y) {
            for (int32_t x = -8; x < Cells * Cell + 8; ++x) {
                const bool inside = x >= -5 && x < Cells * Cell - 5 && y >= -5 && y < Cells * Cell - 5;
                wrong += target.Pixel(x, y) != (inside ? 1u : 0u);
            }
        }
        EXPECT_EQ(wrong, 0) << family.name;
    }
}

}  // namespace
