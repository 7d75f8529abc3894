// Hits behind the ray's origin: the exported ray-triangle test reports them with their negative
// distance, while the polygon picks refuse them, and refused hits take none of a mesh's eight places.
#include <gtest/gtest.h>

#include "kiro/engine.h"
#include "picking_ray.h"

namespace {

TEST(RayTriangleBehind, HitBehindTheOriginKeepsItsNegativeDistance) {
    Vector3 p0 = {0.0f, 0.0f, 10.0f}, p1 = {0.0f, 4.0f, 10.0f}, p2 = {4.0f, 0.0f, 10.0f};
    Rayon beyond = MakeRay({1.0f, 1.0f, 20.0f}, {0.0f, 0.0f, 1.0f});
    PickHit hit{};
    ASSERT_EQ(FindIntersectionRayTriangle(&beyond, &p0, &p1, &p2, &hit), 1);
    EXPECT_FLOAT_EQ(hit.t, -10.0f);
    EXPECT_FLOAT_EQ(hit.u, 0.25f);
    EXPECT_FLOAT_EQ(hit.v, 0.25f);
}

// Ten triangles stacked along z facing the ray: eight behind its origin listed first (z = -90 to -20),
// then two ahead of it (z = 60, and the nearest, z = 30, last).
TEST(PickBehind, RefusedHitsTakeNoneOfTheEightPlaces) {
    InitEngine3D();
    Scene *scene = CreateScene();
    const float depths[10] = {-90, -80, -70, -60, -50, -40, -30, -20, 60, 30};
    Mesh *stack = CreateMesh(30, 10, 0x808080);
    ASSERT_NE(stack, nullptr);
    for (int32_t i = 0; i < 10; ++i) {
        SetMeshVertex(stack, 3 * i, -10.0f, -10.0f, depths[i]);
        SetMeshVertex(stack, 3 * i + 1, 10.0f, -10.0f, depths[i]);
        SetMeshVertex(stack, 3 * i + 2, 0.0f, 10.0f, depths[i]);
        SetMeshTriPolygon(stack, i, 3 * i, 3 * i + 2, 3 * i + 1, 0x808080, 0);
    }
    stack = ValidateMesh(stack);
    ASSERT_NE(stack, nullptr);
    SetMeshPickable(stack, 1);
    AssignMeshToScene(scene, stack, 0);
    // As a scene pass with the identity placement would leave it.
    stack->worldMatrix = Matrix3x4{};
    for (int r = 0; r < 3; ++r) stack->worldMatrix.m[r][r] = 1.0f;
    stack->flags &= ~MeshFlagCulled;

    Rayon ray = MakeRay({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
    PickHit *hit = PickSceneMeshPolygon(scene, &ray);
    if (hit == nullptr) {  // the other winding faces the ray
        for (int32_t i = 0; i < 10; ++i) SetMeshTriPolygon(stack, i, 3 * i, 3 * i + 1, 3 * i + 2, 0x808080, 0);
        hit = PickSceneMeshPolygon(scene, &ray);
    }
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->polygonIndex, 9);
    EXPECT_NEAR(hit->t, 30.0f, 1e-4f);
    hit = PickMeshPolygon(scene, stack, &ray);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->polygonIndex, 9);

    DeleteWholeScene(scene);
    ReleaseEngine3D();
}

}  // namespace
