// The polygon clipper: a recording triangle entry logs every fan triangle it is handed, and the logs
// are compared with polygons computed by hand or by a double-precision reference.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kiro/camera.h"
#include "kiro/material.h"
#include "kiro/render_state.h"
#include "kiro/viewport.h"
#include "render/scene_pass/clipper.h"

namespace {

struct RecordedCorner {
    float x, y, w;
    float u, v;  // of the UV set in use
    uint32_t color;
    uint32_t specular;
};

struct RecordedTriangle {
    const MeshPolygon *polygon;
    const MeshVertex *vertices;
    uint32_t flags;
    uint32_t indices[3];
    const Material *front;
    const Material *back;
    RecordedCorner corners[3];
};

std::vector<RecordedTriangle> recorded;
int recordedUvSet = 0;

void RecordTriangle(const MeshPolygon *polygon, const MeshVertex *vertices) {
    RecordedTriangle t{};
    t.polygon = polygon;
    t.vertices = vertices;
    t.flags = polygon->flags;
    t.front = polygon->frontMaterial;
    t.back = polygon->backMaterial;
    for (int k = 0; k < 3; ++k) {
        t.indices[k] = polygon->vertexIndex[k];
        const MeshVertex &vertex = vertices[polygon->vertexIndex[k]];
        const PolygonCorner &corner = polygon->corners[k];
        t.corners[k] = {vertex.screenX,
                        vertex.screenY,
                        vertex.inverseZ,
                        recordedUvSet == 1 ? corner.u1 : corner.u0,
                        recordedUvSet == 1 ? corner.v1 : corner.v0,
                        polygon->colors[k],
                        polygon->speculars[k]};
    }
    recorded.push_back(t);
}

struct Point {
    float x, y;
};

// A 100 x 80 viewport (scissor the whole of it), focal 50, near 10, far 1000.
struct ClipperFixture : ::testing::Test {
    Viewport viewport{};
    Camera camera{};
    Material front{};
    Material back{};
    MeshVertex vertices[3]{};
    MeshPolygon polygon{};
    Mesh mesh{};
    RenderQueueEntry entry{};

    void SetUp() override {
        recorded.clear();
        recordedUvSet = 0;
        viewport.width = 100.0f;
        viewport.height = 80.0f;
        viewport.centreX = 50.0f;
        viewport.centreY = 40.0f;
        viewport.scissorX1 = 100.0f;
        viewport.scissorY1 = 80.0f;
        viewport.ySign = -1.0f;
        camera.focal = 50.0f;
        camera.nearPlane = 10.0f;
        camera.farPlane = 1000.0f;
        SetRenderInfos(&viewport, &camera);
        polygon.vertexIndex[0] = 0;
        polygon.vertexIndex[1] = 1;
        polygon.vertexIndex[2] = 2;
        polygon.frontMaterial = &front;
        polygon.backMaterial = &back;
        polygon.flags = 0x700000 | 1;
        polygon.colors[0] = 0x123456;
        mesh.vertices = vertices;
        entry.mesh = &mesh;
        entry.polygon = &polygon;
        entry.flags = 0x700000 | 1;  // unlit solid
    }

    // Places a vertex on the screen with outcodes against the scissor, at view depth 100.
    void Place(int i, float x, float y, float w = 0.01f) {
        vertices[i].screenX = x;
        vertices[i].screenY = y;
        vertices[i].inverseZ = w;
        vertices[i].viewPosition = {0.0f, 0.0f, 1.0f / w};
        uint32_t code = 0;
        if (x < 0.0f) code |= 16;
        else if (x > 100.0f) code |= 32;
        if (y < 0.0f) code |= 64;
        else if (y > 80.0f) code |= 128;
        vertices[i].word = (vertices[i].word & ~0xFCu) | code;
    }

    // Places a vertex in camera space; its screen position and outcodes as the clamped projector leaves them.
    void PlaceInCamera(int i, float x, float y, float z) {
        vertices[i].viewPosition = {x, y, z};
        vertices[i].word &= ~0xFCu;
        if (z <= camera.nearPlane) {
            vertices[i].word |= 4;
            vertices[i].inverseZ = 1.0f / camera.nearPlane;
            vertices[i].screenX = vertices[i].screenY = -12345.0f;  // not written by the projector
        } else if (z > camera.farPlane) {
            vertices[i].word |= 8;
            vertices[i].inverseZ = 1.0f / camera.farPlane;
            vertices[i].screenX = vertices[i].screenY = -12345.0f;
        } else {
            Place(i, 50.0f + x * 50.0f / z, 40.0f - y * 50.0f / z, 1.0f / z);
            vertices[i].viewPosition = {x, y, z};
        }
    }

    void Draw() { DrawQueuedPolygon(&entry, RecordTriangle); }

    // The fan corners (pivot first) of the recorded triangles, as one polygon.
    std::vector<Point> FanPolygon() const {
        std::vector<Point> points;
        for (size_t i = 0; i < recorded.size(); ++i) {
            const RecordedTriangle &t = recorded[i];
            if (i == 0) {
                points.push_back({t.corners[0].x, t.corners[0].y});
                points.push_back({t.corners[1].x, t.corners[1].y});
            }
            points.push_back({t.corners[2].x, t.corners[2].y});
        }
        return points;
    }

    void ExpectFan(const std::vector<Point> &expected, float tolerance = 1e-4f) const {
        const std::vector<Point> actual = FanPolygon();
        ASSERT_EQ(actual.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_NEAR(actual[i].x, expected[i].x, tolerance) << "corner " << i;
            EXPECT_NEAR(actual[i].y, expected[i].y, tolerance) << "corner " << i;
        }
        // A fan: every triangle shares the pivot and continues from the previous one.
        for (size_t i = 1; i < recorded.size(); ++i) {
            EXPECT_EQ(recorded[i].corners[0].x, recorded[0].corners[0].x);
            EXPECT_EQ(recorded[i].corners[1].x, recorded[i - 1].corners[2].x);
        }
    }
};

TEST_F(ClipperFixture, TriangleInsideGoesToTheEntryOnceWithTheMeshVertices) {
    Place(0, 10, 10);
    Place(1, 90, 10);
    Place(2, 50, 70);
    Draw();
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_NE(recorded[0].polygon, &polygon);  // a private copy
    EXPECT_EQ(recorded[0].vertices, vertices);
    EXPECT_EQ(recorded[0].flags, polygon.flags);
    EXPECT_EQ(recorded[0].corners[0].color, 0x123456u);
}

TEST_F(ClipperFixture, TriangleWhollyBeyondOneSideIsNotDrawn) {
    const Point sides[4][3] = {{{-5, 10}, {-1, 50}, {-30, 70}},
                               {{105, 10}, {101, 50}, {130, 70}},
                               {{10, -5}, {50, -1}, {70, -30}},
                               {{10, 85}, {50, 81}, {70, 130}}};
    for (const auto &side : sides) {
        for (int i = 0; i < 3; ++i) Place(i, side[i].x, side[i].y);
        Draw();
    }
    EXPECT_TRUE(recorded.empty());
}

TEST_F(ClipperFixture, CrossingTheLeftAndTopSidesClipsLeftFirstAndFansFromTheFirstVertex) {
    // Left stage: (0, 6.667) from edge 0-1, vertices 1 and 2, (0, 26.667) from edge 2-0.
    // Top stage: (0, 6.667), then (10, 0) and (40, 0) replacing vertex 1, vertex 2, (0, 26.667).
    Place(0, -20, 20);
    Place(1, 40, -20);
    Place(2, 40, 40);
    Draw();
    ASSERT_EQ(recorded.size(), 3u);
    ExpectFan({{0, 20.0f - 40.0f / 3.0f}, {10, 0}, {40, 0}, {40, 40}, {0, 40.0f - 40.0f / 3.0f}});
    for (const RecordedTriangle &t : recorded) {
        EXPECT_EQ(t.flags, polygon.flags | 0xE00);
        EXPECT_EQ(t.indices[0], 0u);
        EXPECT_EQ(t.indices[1], 1u);
        EXPECT_EQ(t.indices[2], 2u);
        EXPECT_EQ(t.front, &front);
        EXPECT_EQ(t.back, &back);
        EXPECT_EQ(t.corners[0].color, 0x123456u);  // the flat colour
        EXPECT_EQ(t.corners[0].w, 0.01f);
    }
}

TEST_F(ClipperFixture, CrossingTheRightAndBottomSides) {
    Place(0, 50, 40);
    Place(1, 150, 40);
    Place(2, 50, 120);
    Draw();
    // The right stage cuts x = 100 at (100, 40) and, on edge 1-2, at (100, 80): exactly the bottom side,
    // so the bottom stage drops the repeated corner and cuts edge 2-0 at (50, 80).
    ExpectFan({{50, 40}, {100, 40}, {100, 80}, {50, 80}});
}

TEST_F(ClipperFixture, AnEdgeEndingOnTheClipLineDoesNotRepeatItsEndPoint) {
    Place(0, 0, 40);  // exactly on the left side: inside
    Place(1, -20, 20);
    Place(2, 50, 10);
    Draw();
    // Edge 0-1 leaves at vertex 0 itself, which is not emitted again; edge 1-2 enters at (0, 17.143).
    ASSERT_EQ(recorded.size(), 1u);
    ExpectFan({{0, 40}, {0, 20.0f - 10.0f * 20.0f / 70.0f}, {50, 10}});
}

TEST_F(ClipperFixture, GouraudCornersOfNewVerticesAreInterpolatedAndRounded) {
    entry.flags = 0x700000 | 7;
    polygon.colors[0] = 0x000000;
    polygon.colors[1] = 0xFF0A00;
    polygon.colors[2] = 0x00FF03;
    Place(0, -50, 40);
    Place(1, 50, 40);
    Place(2, 50, 60);
    Draw();
    ASSERT_EQ(recorded.size(), 2u);
    // Edge 0-1 crosses x = 0 half way: (127.5, 5, 0) rounds to (128, 5, 0), halves to even.
    EXPECT_EQ(recorded[0].corners[0].color, 0x800500u);
    EXPECT_EQ(recorded[0].corners[1].color, 0xFF0A00u);
    EXPECT_EQ(recorded[0].corners[2].color, 0x00FF03u);
    // Edge 2-0 crosses at t = 1/2 from vertex 2: (0, 127.5, 1.5) gives (0, 128, 2).
    EXPECT_EQ(recorded[1].corners[2].color, 0x008002u);
}

TEST_F(ClipperFixture, SeparateSpecularsRideAlongWithTexturedGouraudCorners) {
    Texture texture{};
    front.slots[0].width = 9;
    front.slots[0].height = 5;
    front.slots[0].texture = &texture;
    entry.flags = 0x700000 | 0x800000 | 0x20000 | 7;
    polygon.speculars[0] = 0x000000;
    polygon.speculars[1] = 0x102030;
    polygon.speculars[2] = 0x102030;
    polygon.corners[0] = {0.0f, 0.0f, 0, 0};
    polygon.corners[1] = {1.0f, 0.0f, 0, 0};
    polygon.corners[2] = {1.0f, 1.0f, 0, 0};
    Place(0, -50, 40, 0.5f);
    Place(1, 50, 40, 0.5f);
    Place(2, 50, 60, 0.5f);
    Draw();
    ASSERT_EQ(recorded.size(), 2u);
    EXPECT_EQ(recorded[0].corners[0].specular, 0x081018u);  // (8, 16, 24): half way
    EXPECT_EQ(recorded[0].corners[1].specular, 0x102030u);
    // Texel units times 1/z, interpolated with 1/z: u = 0.5 x 8 x 0.5 at the cut.
    EXPECT_FLOAT_EQ(recorded[0].corners[0].u, 2.0f);
    EXPECT_FLOAT_EQ(recorded[0].corners[1].u, 4.0f);
    EXPECT_FLOAT_EQ(recorded[0].corners[2].v, 2.0f);
}

TEST_F(ClipperFixture, TextureCoordinatesAreClampedUnlessTheTextureWraps) {
    front.slots[1].width = 17;
    front.slots[1].height = 9;
    entry.flags = 0x700000 | 0x1000000 | 3;
    polygon.corners[0] = {1.5f, -0.25f, 9, 9};
    polygon.corners[1] = {0.5f, 2.0f, 9, 9};
    polygon.corners[2] = {-0.0f, 0.75f, 9, 9};
    Place(0, 10, 10, 0.5f);
    Place(1, 90, 10, 0.25f);
    Place(2, 50, 70, 0.125f);
    Draw();
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].corners[0].u, 16.0f * 0.5f);  // 1.5 counts as 1
    EXPECT_EQ(recorded[0].corners[0].v, 0.0f);          // negative gives 0
    EXPECT_EQ(recorded[0].corners[1].u, 0.5f * 16.0f * 0.25f);
    EXPECT_EQ(recorded[0].corners[1].v, 8.0f * 0.25f);
    EXPECT_EQ(recorded[0].corners[2].u, 0.0f);
    EXPECT_EQ(recorded[0].corners[2].v, 0.75f * 8.0f * 0.125f);
    EXPECT_EQ(polygon.corners[0].u0, 1.5f);  // the queued polygon keeps its coordinates

    recorded.clear();
    front.slots[1].mode = TextureSlotPowerOfTwo;
    Draw();
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].corners[0].u, 1.5f * 16.0f * 0.5f);
    EXPECT_EQ(recorded[0].corners[1].v, 2.0f * 8.0f * 0.25f);
}

TEST_F(ClipperFixture, EnvironmentCoordinatesMapMinusOneToOneOntoTheTextureWithUReversed) {
    back.slots[2].width = 33;
    back.slots[2].height = 17;
    polygon.flags |= 0x80;  // the back side is drawn: its material's slot
    entry.flags = 0x700000 | 0x2000000 | 1;
    polygon.corners[0] = {5, 5, -1.0f, 1.0f};
    polygon.corners[1] = {5, 5, 1.0f, -1.0f};
    polygon.corners[2] = {5, 5, 0.0f, 0.0f};
    Place(0, 10, 10, 0.5f);
    Place(1, 90, 10, 0.5f);
    Place(2, 50, 70, 0.5f);
    recordedUvSet = 1;
    Draw();
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].corners[0].u, 32.0f * 0.5f);
    EXPECT_EQ(recorded[0].corners[0].v, 16.0f * 0.5f);
    EXPECT_EQ(recorded[0].corners[1].u, 0.0f);
    EXPECT_EQ(recorded[0].corners[1].v, 0.0f);
    EXPECT_EQ(recorded[0].corners[2].u, 0.5f * 32.0f * 0.5f);
    EXPECT_EQ(recorded[0].corners[2].v, 16.0f * 0.5f * 0.5f);
}

TEST_F(ClipperFixture, ClippedBackFacesKeepTheBackSideBit) {
    polygon.flags |= 0x80;
    Place(0, -20, 20);
    Place(1, 40, -20);
    Place(2, 40, 40);
    Draw();
    ASSERT_FALSE(recorded.empty());
    for (const RecordedTriangle &t : recorded) EXPECT_EQ(t.flags & 0x80, 0x80u);
}

TEST_F(ClipperFixture, PointsAndWireframesGoToTheirEntryUnclipped) {
    PlaceInCamera(0, 0, 0, 5);
    PlaceInCamera(1, 10, 0, 100);
    PlaceInCamera(2, 0, 10, 100);
    for (uint32_t mode : {0x300000u, 0x100000u}) {
        recorded.clear();
        entry.flags = mode | 1;
        Draw();
        ASSERT_EQ(recorded.size(), 1u);
        EXPECT_EQ(recorded[0].polygon, &polygon);
        EXPECT_EQ(recorded[0].vertices, vertices);
    }
}

// The corners of the polygon that a plane z = c cuts from a triangle, in the order the clipper walks
// the edges, with the projection of the new corners: a double-precision reference.
struct CameraPoint {
    double x, y, z;
};

std::vector<CameraPoint> ClipAgainstDepth(const std::vector<CameraPoint> &in, double plane, bool keepBelow) {
    std::vector<CameraPoint> out;
    for (size_t i = 0; i < in.size(); ++i) {
        const CameraPoint &a = in[i];
        const CameraPoint &b = in[(i + 1) % in.size()];
        const bool aIn = keepBelow ? a.z <= plane : a.z > plane;
        const bool bIn = keepBelow ? b.z <= plane : b.z > plane;
        if (aIn) out.push_back(a);
        if (aIn != bIn) {
            const double t = (plane - a.z) / (b.z - a.z);
            out.push_back({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, plane});
        }
    }
    return out;
}

TEST_F(ClipperFixture, NearPlaneThenFarPlane) {
    PlaceInCamera(0, 0, 0, 5);  // nearer than near
    PlaceInCamera(1, 100, 0, 500);
    PlaceInCamera(2, 0, 200, 2000);  // beyond far
    Draw();
    std::vector<CameraPoint> reference = {{0, 0, 5}, {100, 0, 500}, {0, 200, 2000}};
    reference = ClipAgainstDepth(reference, 10.0, false);
    reference = ClipAgainstDepth(reference, 1000.0, true);
    ASSERT_EQ(reference.size(), 5u);
    std::vector<Point> expected;
    for (const CameraPoint &p : reference) {
        expected.push_back({static_cast<float>(50.0 + p.x * 50.0 / p.z), static_cast<float>(40.0 - p.y * 50.0 / p.z)});
    }
    ExpectFan(expected, 1e-3f);
    ASSERT_EQ(recorded.size(), 3u);
    EXPECT_EQ(recorded[0].corners[0].w, 1.0f / 10.0f);    // the first near corner
    EXPECT_EQ(recorded[0].corners[2].w, 1.0f / 1000.0f);  // the first far corner
    EXPECT_EQ(recorded[1].corners[2].w, 1.0f / 1000.0f);
    EXPECT_EQ(recorded[2].corners[2].w, 1.0f / 10.0f);
    EXPECT_EQ(recorded[0].corners[1].w, 1.0f / 500.0f);  // vertex 1 kept as projected
}

TEST_F(ClipperFixture, NearClippedTexturedCornersAreConvertedWithTheirOwnDepth) {
    front.slots[0].width = 11;
    front.slots[0].height = 11;
    entry.flags = 0x700000 | 0x800000 | 1;
    polygon.corners[0] = {0.0f, 0.0f, 0, 0};
    polygon.corners[1] = {1.0f, 0.0f, 0, 0};
    polygon.corners[2] = {0.0f, 1.0f, 0, 0};
    PlaceInCamera(0, -10, -10, 0);
    PlaceInCamera(1, 10, 0, 20);
    PlaceInCamera(2, 0, 10, 20);
    Draw();
    ASSERT_EQ(recorded.size(), 2u);
    // The near plane cuts edges 0-1 and 2-0 half way: raw u 0.5 there, converted with 1/z = 1/10.
    EXPECT_FLOAT_EQ(recorded[0].corners[0].u, 0.5f * 10.0f * 0.1f);
    EXPECT_FLOAT_EQ(recorded[0].corners[1].u, 1.0f * 10.0f / 20.0f);
    EXPECT_FLOAT_EQ(recorded[1].corners[2].v, 0.5f * 10.0f * 0.1f);
}

TEST_F(ClipperFixture, NearClippedTriangleIsThenClippedToTheScreen) {
    PlaceInCamera(0, 0, 0, 5);
    PlaceInCamera(1, -400, 0, 100);  // screen x -150: left of the viewport
    PlaceInCamera(2, 0, 40, 100);
    Draw();
    const std::vector<CameraPoint> nearClipped =
        ClipAgainstDepth({{0, 0, 5}, {-400, 0, 100}, {0, 40, 100}}, 10.0, false);
    std::vector<Point> screen;
    for (const CameraPoint &p : nearClipped) {
        screen.push_back({static_cast<float>(50.0 + p.x * 50.0 / p.z), static_cast<float>(40.0 - p.y * 50.0 / p.z)});
    }
    // Then the left side, walking the edges in the same order.
    std::vector<Point> expected;
    for (size_t i = 0; i < screen.size(); ++i) {
        const Point a = screen[i];
        const Point b = screen[(i + 1) % screen.size()];
        if (a.x >= 0.0f) expected.push_back(a);
        if ((a.x >= 0.0f) != (b.x >= 0.0f)) {
            const double t = (0.0 - a.x) / (static_cast<double>(b.x) - a.x);
            expected.push_back({0.0f, static_cast<float>(a.y + (b.y - a.y) * t)});
        }
    }
    ASSERT_EQ(expected.size(), 4u);
    ExpectFan(expected, 1e-3f);
}

TEST_F(ClipperFixture, TriangleWhollyNearerThanNearDrawsNothing) {
    PlaceInCamera(0, 0, 0, 5);
    PlaceInCamera(1, 10, 0, 6);
    PlaceInCamera(2, 0, 10, 9);
    Draw();
    EXPECT_TRUE(recorded.empty());
}

}  // namespace
