// Picking: ray tests against spheres and triangles, and picks of a drawn scene (mesh, polygon and texel
// under screen points), including a mesh behind the camera, a mesh hidden behind another, a scaled
// mesh compared in world units and more than eight triangle hits on one mesh.
#include <gtest/gtest.h>

#include <cmath>

#include "picking_ray.h"
#include "scenes/sample_scene.h"

namespace {

TEST(RayTests, Sphere) {
    const float sphere[4] = {0.0f, 0.0f, 100.0f, 10.0f};
    Rayon toward = MakeRay({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
    Rayon away = MakeRay({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -1.0f});
    Rayon past = MakeRay({0.0f, 11.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
    Rayon inside = MakeRay({0.0f, 0.0f, 95.0f}, {0.0f, 1.0f, 0.0f});
    EXPECT_EQ(TestIntersectionRaySphere(&toward, sphere), 1);
    EXPECT_EQ(TestIntersectionRaySphere(&away, sphere), 0);
    EXPECT_EQ(TestIntersectionRaySphere(&past, sphere), 0);
    EXPECT_EQ(TestIntersectionRaySphere(&inside, sphere), 1) << "from inside, whatever the direction";
    float out = 7.0f;
    EXPECT_EQ(FindIntersectionRaySphere(&away, sphere, &out), 1);
    EXPECT_EQ(out, 0.0f);
}

TEST(RayTests, TriangleIsSingleSidedAndReportsHitsBehindTheOrigin) {
    Vector3 p0 = {0.0f, 0.0f, 10.0f}, p1 = {0.0f, 4.0f, 10.0f}, p2 = {4.0f, 0.0f, 10.0f};
    Rayon ray = MakeRay({1.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
    PickHit hit{};
    ASSERT_EQ(FindIntersectionRayTriangle(&ray, &p0, &p1, &p2, &hit), 1);
    EXPECT_FLOAT_EQ(hit.t, 10.0f);
    EXPECT_FLOAT_EQ(hit.u, 0.25f);  // weight of p1
    EXPECT_FLOAT_EQ(hit.v, 0.25f);  // weight of p2
    EXPECT_EQ(FindIntersectionRayTriangle(&ray, &p0, &p2, &p1, &hit), 0) << "seen from its back";
    Rayon beyond = MakeRay({1.0f, 1.0f, 20.0f}, {0.0f, 0.0f, 1.0f});
    PickHit untouched{nullptr, 3, 5.0f, 6.0f, 7.0f};
    Vector3 q0 = {0.0f, 0.0f, 10.0f}, q1 = {4.0f, 0.0f, 10.0f}, q2 = {0.0f, 4.0f, 10.0f};
    Rayon back = MakeRay({1.0f, 1.0f, 20.0f}, {0.0f, 0.0f, -1.0f});
    EXPECT_EQ(FindIntersectionRayTriangle(&back, &q0, &q1, &q2, &untouched), 1) << "the same face ahead";
    EXPECT_EQ(FindIntersectionRayTriangle(&beyond, &p0, &p1, &p2, &untouched), 1) << "behind the origin";
    EXPECT_FLOAT_EQ(untouched.t, -10.0f);
}

// A square in the plane z = z0 seen from the camera at z = -200, texture coordinates 0..1 over it.
Mesh *MakeSquare(Scene *scene, float half, float z0, Texture *texture) {
    Mesh *mesh = CreateMesh(4, 2, 0x808080);
    if (mesh == nullptr) return nullptr;
    SetMeshVertex(mesh, 0, -half, -half, z0);
    SetMeshVertex(mesh, 1, half, -half, z0);
    SetMeshVertex(mesh, 2, half, half, z0);
    SetMeshVertex(mesh, 3, -half, half, z0);
    SetMeshQuadPolygon(mesh, 0, 0, 3, 2, 1, 0x808080, 0);
    SetMeshQuadTexCoords(mesh, 0, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f);
    mesh = ValidateMesh(mesh);
    if (mesh == nullptr) return nullptr;
    SetMeshCullMode(mesh, MeshCullBoth);
    SetMeshPickable(mesh, 1);
    if (texture != nullptr) SetMaterialTexture(GetMeshDefaultMaterial(mesh), 0, texture, 0);
    AssignMeshToScene(scene, mesh, 0);
    return mesh;
}

// Barycentric point-in-triangle test in the xy plane: which polygon of a square holds (x, y).
int32_t PolygonHolding(const Mesh *mesh, float x, float y) {
    for (int32_t i = 0; i < mesh->polygonCount; ++i) {
        const MeshPolygon &p = mesh->polygons[i];
        const Vector3 &a = mesh->vertices[p.vertexIndex[0]].modelPosition;
        const Vector3 &b = mesh->vertices[p.vertexIndex[1]].modelPosition;
        const Vector3 &c = mesh->vertices[p.vertexIndex[2]].modelPosition;
        const double d = (b.y - c.y) * (a.x - c.x) + (c.x - b.x) * (a.y - c.y);
        const double l0 = ((b.y - c.y) * (x - c.x) + (c.x - b.x) * (y - c.y)) / d;
        const double l1 = ((c.y - a.y) * (x - c.x) + (a.x - c.x) * (y - c.y)) / d;
        if (l0 >= 0 && l1 >= 0 && l0 + l1 <= 1) return i;
    }
    return -1;
}

class PickScene : public ::testing::Test {
protected:
    void SetUp() override {
        InitEngine3D();
        ASSERT_TRUE(SampleTargetInit(&target, 64, 48));
        viewport = SampleViewport(&target, 1);
        scene = CreateScene();
        SetSceneViewport(scene, viewport);
        const Vector3 eye = {0.0f, 0.0f, -200.0f};
        const Vector3 at = {0.0f, 0.0f, 0.0f};
        camera = CreateCamera(&eye, &at, 0.0f, 60.0f, 10.0f);
        AssignCameraToScene(scene, camera);
        SetActiveSceneCamera(scene, camera);
        texture = CreateCheckerTexture(64, 32, 4, 0xFFFFFF, 0x000000);
    }
    void TearDown() override {
        DeleteWholeScene(scene);
        DeleteViewport(viewport);
        SampleTargetRelease(&target);
        if (texture != nullptr) {
            FreeMemory(texture->pixels);
            FreeMemory(texture);
        }
        ReleaseEngine3D();
    }
    Rayon RayAt(float x, float y) {
        Rayon ray;
        const float screen[2] = {x, y};
        CreateRayonFromMouse(&ray, screen, viewport, camera);
        return ray;
    }

    SampleTarget target{};
    Viewport *viewport = nullptr;
    Scene *scene = nullptr;
    Camera *camera = nullptr;
    Texture *texture = nullptr;
};

TEST_F(PickScene, MeshPolygonAndTexelUnderScreenPoints) {
    Mesh *near = MakeSquare(scene, 50.0f, 0.0f, texture);
    Mesh *far = MakeSquare(scene, 400.0f, 300.0f, nullptr);
    Mesh *behind = MakeSquare(scene, 400.0f, -400.0f, nullptr);  // behind the camera
    ASSERT_NE(near, nullptr);
    ASSERT_NE(far, nullptr);
    ASSERT_NE(behind, nullptr);
    SampleClear(viewport);
    DrawScene(scene);

    const float points[][2] = {{32.0f, 24.0f}, {27.0f, 20.0f}, {37.0f, 29.0f}, {25.0f, 30.0f}, {38.0f, 18.0f}};
    for (const auto &p : points) {
        Rayon ray = RayAt(p[0], p[1]);
        EXPECT_EQ(PickSceneMesh(scene, &ray), near) << p[0] << "," << p[1];
        PickHit *hit = PickSceneMeshPolygon(scene, &ray);
        ASSERT_NE(hit, nullptr);
        ASSERT_EQ(hit->mesh, near);
        // Where the ray meets z = 0, and the texel of the square's planar coordinates there.
        const float t = -ray.origin.z / ray.direction.z;
        const float x = ray.origin.x + t * ray.direction.x;
        const float y = ray.origin.y + t * ray.direction.y;
        EXPECT_EQ(hit->polygonIndex, PolygonHolding(near, x, y));
        EXPECT_NEAR(hit->t, t, 1e-2f);
        EXPECT_NEAR(hit->u, (x + 50.0f) / 100.0f * 64.0f, 1e-2f);
        EXPECT_NEAR(hit->v, (y + 50.0f) / 100.0f * 32.0f, 1e-2f);
        EXPECT_EQ(PickMeshPolygon(scene, far, &ray), nullptr) << "the far square is hidden behind the near one";
        EXPECT_EQ(PickMeshPolygon(scene, near, &ray), hit);
    }

    // Off the near square: the far one, never the one behind the camera.
    Rayon corner = RayAt(4.0f, 4.0f);
    EXPECT_EQ(PickSceneMesh(scene, &corner), far);
    PickHit *hit = PickSceneMeshPolygon(scene, &corner);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->mesh, far);
    EXPECT_EQ(hit->u, 0.0f) << "an empty slot gives texel 0";

    // Hidden or not pickable meshes are never picked.
    HideMesh(near);
    SetMeshPickable(far, 0);
    DrawScene(scene);
    Rayon centre = RayAt(32.0f, 24.0f);
    EXPECT_EQ(PickSceneMesh(scene, &centre), nullptr);
    EXPECT_EQ(PickSceneMeshPolygon(scene, &centre), nullptr);
}

TEST_F(PickScene, TheCameraBehindAMeshsSpherePicksNothingBehindIt) {
    // The eye lies inside this mesh's sphere, which it meets whatever the direction; every triangle
    // it holds lies behind the eye.
    Mesh *around = MakeSquare(scene, 300.0f, -250.0f, nullptr);
    ASSERT_NE(around, nullptr);
    DrawScene(scene);
    around->flags &= ~MeshFlagCulled;  // as if the scene pass had kept it
    Rayon ray = RayAt(32.0f, 24.0f);
    EXPECT_EQ(PickSceneMeshPolygon(scene, &ray), nullptr);
}

// Meshes placed by hand: picking reads only the world matrix, the view depth and the flags.
TEST_F(PickScene, ScaledMeshesAreComparedInWorldUnits) {
    Mesh *scaled = MakeSquare(scene, 10.0f, 0.0f, nullptr);
    Mesh *plain = MakeSquare(scene, 50.0f, 0.0f, nullptr);
    ASSERT_NE(scaled, nullptr);
    ASSERT_NE(plain, nullptr);
    // The scaled square stands at world z = 300 at ten times its size: 500 world units from the eye,
    // 50 of its own. The plain one stands at z = 100, 300 units from the eye.
    for (int r = 0; r < 3; ++r) scaled->worldMatrix.m[r][r] = 10.0f;
    scaled->worldMatrix.m[2][3] = 300.0f;
    scaled->modelViewMatrix.m[2][3] = 500.0f;
    plain->worldMatrix.m[2][3] = 100.0f;
    plain->modelViewMatrix.m[2][3] = 300.0f;
    scaled->sphere->radius = 200.0f;
    Rayon ray = MakeRay({0.0f, 0.0f, -200.0f}, {0.0f, 0.0f, 1.0f});
    PickHit *hit = PickSceneMeshPolygon(scene, &ray);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->mesh, plain);
    EXPECT_NEAR(hit->t, 300.0f, 1e-3f);
    EXPECT_EQ(PickMeshPolygon(scene, scaled, &ray), nullptr);

    HideMesh(plain);
    hit = PickSceneMeshPolygon(scene, &ray);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->mesh, scaled);
    EXPECT_NEAR(hit->t, 50.0f, 1e-3f) << "the hit keeps its model-space distance";
}

TEST_F(PickScene, AFewerCandidatesPickDoesNotReuseTheLastOrder) {
    // Three squares on the ray, listed farthest first, so that sorting them reverses the list.
    Mesh *squares[3];
    for (int i = 0; i < 3; ++i) {
        squares[i] = MakeSquare(scene, 50.0f, 0.0f, nullptr);
        ASSERT_NE(squares[i], nullptr);
        squares[i]->worldMatrix.m[2][3] = 300.0f - 100.0f * static_cast<float>(i);
        squares[i]->modelViewMatrix.m[2][3] = 500.0f - 100.0f * static_cast<float>(i);
    }
    Rayon ray = MakeRay({0.0f, 0.0f, -200.0f}, {0.0f, 0.0f, 1.0f});
    EXPECT_EQ(PickSceneMesh(scene, &ray), squares[2]);
    HideMesh(squares[2]);
    EXPECT_EQ(PickSceneMesh(scene, &ray), squares[1]);
    PickHit *hit = PickSceneMeshPolygon(scene, &ray);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->mesh, squares[1]);
}

TEST_F(PickScene, TheNearestOfMoreThanEightHitsWins) {
    // Ten triangles stacked along the ray, the nearest last.
    Mesh *stack = CreateMesh(30, 10, 0x808080);
    ASSERT_NE(stack, nullptr);
    for (int32_t i = 0; i < 10; ++i) {
        const float z = 100.0f - 10.0f * static_cast<float>(i);
        SetMeshVertex(stack, 3 * i, -10.0f, -10.0f, z);
        SetMeshVertex(stack, 3 * i + 1, 10.0f, -10.0f, z);
        SetMeshVertex(stack, 3 * i + 2, 0.0f, 10.0f, z);
        SetMeshTriPolygon(stack, i, 3 * i, 3 * i + 2, 3 * i + 1, 0x808080, 0);
    }
    stack = ValidateMesh(stack);
    ASSERT_NE(stack, nullptr);
    SetMeshPickable(stack, 1);
    AssignMeshToScene(scene, stack, 0);
    Rayon ray = MakeRay({0.0f, 0.0f, -200.0f}, {0.0f, 0.0f, 1.0f});
    PickHit *hit = PickSceneMeshPolygon(scene, &ray);
    if (hit == nullptr) {  // the other winding faces the ray
        for (int32_t i = 0; i < 10; ++i) SetMeshTriPolygon(stack, i, 3 * i, 3 * i + 1, 3 * i + 2, 0x808080, 0);
        hit = PickSceneMeshPolygon(scene, &ray);
    }
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->polygonIndex, 9);
    EXPECT_NEAR(hit->t, 210.0f, 1e-3f);
}

TEST(Picking, TexelOfKnownWeights) {
    // Weights u = 0.25, v = 0.5 on corners c0 = (0, 0), c1 = (1, 0), c2 = (0, 1) of a 64 x 32 texture.
    InitEngine3D();
    Scene *scene = CreateScene();
    Mesh *mesh = CreateMesh(3, 1, 0x808080);
    ASSERT_NE(mesh, nullptr);
    // Stored corners (0, 2, 1 tested) chosen so that the hit weights are u = 0.25 toward stored 2 and
    // v = 0.5 toward stored 1.
    SetMeshVertex(mesh, 0, 0.0f, 0.0f, 0.0f);
    SetMeshVertex(mesh, 1, 0.0f, 4.0f, 0.0f);
    SetMeshVertex(mesh, 2, 4.0f, 0.0f, 0.0f);
    SetMeshTriPolygon(mesh, 0, 0, 1, 2, 0x808080, 0);
    mesh = ValidateMesh(mesh);
    ASSERT_NE(mesh, nullptr);
    SetMeshPickable(mesh, 1);
    Texture *texture = CreateCheckerTexture(64, 32, 2, 0xFFFFFF, 0);
    ASSERT_NE(texture, nullptr);
    SetMaterialTexture(GetMeshDefaultMaterial(mesh), 0, texture, 0);
    AssignMeshToScene(scene, mesh, 0);
    MeshPolygon &polygon = mesh->polygons[0];
    // Which stored corner is at which point, and the texture coordinates c0, c1, c2 in stored order.
    const Vector3 &s1 = mesh->vertices[polygon.vertexIndex[1]].modelPosition;
    const Vector3 &s2 = mesh->vertices[polygon.vertexIndex[2]].modelPosition;
    polygon.corners[0].u0 = 0.0f, polygon.corners[0].v0 = 0.0f;
    polygon.corners[1].u0 = 1.0f, polygon.corners[1].v0 = 0.0f;
    polygon.corners[2].u0 = 0.0f, polygon.corners[2].v0 = 1.0f;
    const Vector3 &s0 = mesh->vertices[polygon.vertexIndex[0]].modelPosition;
    const Vector3 at = {s0.x + 0.25f * (s2.x - s0.x) + 0.5f * (s1.x - s0.x),
                        s0.y + 0.25f * (s2.y - s0.y) + 0.5f * (s1.y - s0.y), 0.0f};
    Rayon ray = MakeRay({at.x, at.y, -50.0f}, {0.0f, 0.0f, 1.0f});
    PickHit *hit = PickSceneMeshPolygon(scene, &ray);
    if (hit == nullptr) {
        ray = MakeRay({at.x, at.y, 50.0f}, {0.0f, 0.0f, -1.0f});
        hit = PickSceneMeshPolygon(scene, &ray);
    }
    ASSERT_NE(hit, nullptr);
    EXPECT_NEAR(hit->u, 32.0f, 1e-4f);
    EXPECT_NEAR(hit->v, 8.0f, 1e-4f);
    DeleteWholeScene(scene);
    FreeMemory(texture->pixels);
    FreeMemory(texture);
    ReleaseEngine3D();
}

}  // namespace
