// The mesh processors: side and material choice, culling, transparency, outcode rejection, colours,
// render flags, and the queue positions of depth-sorted and depth-buffered frames.
#include <gtest/gtest.h>

#include <vector>

#include "core/fast_sqrt.h"
#include "identity_matrix.h"
#include "kiro/camera.h"
#include "kiro/light.h"
#include "kiro/material.h"
#include "kiro/memory.h"
#include "kiro/mesh.h"
#include "kiro/mesh_modes.h"
#include "kiro/viewport.h"
#include "raster/render_state.h"
#include "render/scene_pass/mesh_processors.h"
#include "render/scene_pass/mesh_projection.h"

namespace {

// The camera sits at the world origin looking along +z (identity view); meshes stand 100 units in
// front of it. A polygon whose normal is +z has the eye on its front side (n . e + d < 0).
struct ProcessorFixture : ::testing::Test {
    Viewport viewport{};
    Camera camera{};
    // Backing storage for the render queue. Start hands its data pointer to the queue, so tests
    // can read the entries here by index.
    std::vector<RenderQueueEntry> queue;
    // Meshes that TearDown deletes. A mesh listed here must not be deleted by its test as well.
    std::vector<Mesh *> meshes;
    Light light{};

    void SetUp() override {
        // The projection centre is the middle of the 200 x 100 clip rectangle set below.
        viewport.centreX = 100.0f;
        viewport.centreY = 50.0f;
        viewport.ySign = -1.0f;
        camera.focal = 100.0f;
        camera.nearPlane = 10.0f;
        camera.farPlane = 1000.0f;
        camera.viewMatrix = IdentityMatrix();
        // A mesh processor is called with a mesh alone, so the viewport, camera and clip rectangle
        // have to be in these globals before a queue is filled.
        CurrentViewport = &viewport;
        CurrentCamera = &camera;
        CurrentClipper = {0.0f, 200.0f, 0.0f, 100.0f, 199.0f, 99.0f};
    }
    void TearDown() override {
        for (Mesh *mesh : meshes) DeleteMesh(mesh);
    }

    // A mesh of `count` separate triangles side by side, each facing the camera.
    Mesh *MakeMesh(int32_t count, float z = 100.0f) {
        Mesh *mesh = CreateMesh(3 * count, count, 0x808080);
        for (int32_t i = 0; i < count; ++i) {
            // The step of 20 with a width of 10 leaves a gap between neighbours. Five triangles,
            // the largest count used here, span x = -60 to 30.
            const float x = -60.0f + 20.0f * static_cast<float>(i);
            SetMeshVertex(mesh, 3 * i + 0, x, 10.0f, 0.0f);
            SetMeshVertex(mesh, 3 * i + 1, x + 10.0f, 10.0f, 0.0f);
            SetMeshVertex(mesh, 3 * i + 2, x, 0.0f, 0.0f);
            SetMeshTriPolygon(mesh, i, 3 * i, 3 * i + 1, 3 * i + 2, 0, 0);
            // The plane is written by hand to fix the side. With the mesh at z = 100 the eye is
            // (0, 0, -100) in model space, so n . e + d = -100, the front.
            mesh->polygons[i].plane = {{0.0f, 0.0f, 1.0f}, 0.0f};
        }
        mesh->kind = MeshKindRigid;
        mesh->worldMatrix = IdentityMatrix();
        mesh->worldMatrix.m[2][3] = z;
        // With an identity view, model-view and world matrices are equal. A test that moves the
        // mesh afterwards has to change both.
        mesh->modelViewMatrix = mesh->worldMatrix;
        meshes.push_back(mesh);
        return mesh;
    }

    // Reverses only the plane normal; the corners keep their order. Since d is 0 in MakeMesh, this
    // is the complete opposite plane, and the side value goes from -100 to +100.
    void TurnAway(Mesh *mesh, int32_t polygon) { mesh->polygons[polygon].plane.normal = {0.0f, 0.0f, -1.0f}; }

    void Start(bool depthBuffered, int32_t capacity = 10) {
        // The vector is refilled before data() is taken because assign may reallocate. It also
        // blanks the entries of an earlier run, so a test that wants a marker in an entry must
        // write it after Start.
        queue.assign(static_cast<size_t>(capacity), RenderQueueEntry{});
        StartRenderQueue(queue.data(), capacity, depthBuffered);
    }

    int32_t QueueRigid(Mesh *mesh) {
        // Projection setup comes first, then the unlit processor (slot 0) for shade mode 1 or the
        // lit one (slot 1) for other modes. Returns the number of triangles queued.
        SetupMeshProjection(mesh, &viewport, &camera);
        const int32_t lit = (mesh->flags & 7) == 1 ? 0 : 1;
        return MeshProcessorTable[lit](mesh);
    }
};

TEST_F(ProcessorFixture, DefaultCullModeQueuesOnlyFrontSides) {
    Mesh *mesh = MakeMesh(2);
    TurnAway(mesh, 1);
    mesh->polygons[0].flags |= 0x80;  // rewritten every frame
    Start(false);
    EXPECT_EQ(QueueRigid(mesh), 1);
    EXPECT_EQ(queue[0].polygon, &mesh->polygons[0]);
    EXPECT_EQ(queue[0].mesh, mesh);
    // Bit 0x80 records that the back side is shown and 0x40 that the triangle is drawn
    // antialiased. The 0x80 set beforehand must be gone, or a stale side would carry over between
    // frames.
    EXPECT_EQ(mesh->polygons[0].flags & 0xC0, 0u);

    Material back{};
    back.flags = 0x700063;
    mesh->polygons[1].backMaterial = &back;
    SetMeshCullMode(mesh, 0x10);  // back sides only
    Start(false);
    EXPECT_EQ(QueueRigid(mesh), 1);
    // Both runs return 1, so the entry's polygon pointer is what shows that the choice was
    // reversed.
    EXPECT_EQ(queue[0].polygon, &mesh->polygons[1]);
    EXPECT_EQ(mesh->polygons[1].flags & 0x80, 0x80u);
    EXPECT_EQ(mesh->polygons[1].flags & 0x40, 0u);
}

TEST_F(ProcessorFixture, BothSidesMaterialOverridesTheMeshCullMode) {
    Mesh *mesh = MakeMesh(2);
    TurnAway(mesh, 1);
    Material twoSided{};
    // In material flags 0x08 is the both-sides bit; the mesh keeps its own cull mode in bits 0x38.
    twoSided.flags = 0x700063 | 0x08;
    twoSided.diffuse[0] = 255.0f;
    Material backSide = twoSided;
    backSide.diffuse[0] = 0.0f;
    backSide.diffuse[2] = 255.0f;
    for (int i = 0; i < 2; ++i) {
        mesh->polygons[i].frontMaterial = &twoSided;
        mesh->polygons[i].backMaterial = &backSide;
    }
    // Unlit shading with no emissive or ambient colour leaves the plain diffuse, so the colour
    // tells which material was chosen.
    SetMeshShadeMode(mesh, 1);
    Start(false);
    EXPECT_EQ(QueueRigid(mesh), 2);
    EXPECT_EQ(mesh->polygons[0].colors[0], 0xFF0000u);  // front side, front material
    EXPECT_EQ(mesh->polygons[1].colors[0], 0x0000FFu);  // back side, back material
    EXPECT_EQ(mesh->polygons[1].flags & 0x80, 0x80u);

    mesh->flags &= ~0x38u;  // cull bits 0: only the both-sides material keeps polygons
    Start(false);
    EXPECT_EQ(QueueRigid(mesh), 2);
    // With the bit gone from both materials and the mesh cull bits still 0, nothing accepts either
    // side.
    twoSided.flags &= ~0x08u;
    backSide.flags &= ~0x08u;
    Start(false);
    EXPECT_EQ(QueueRigid(mesh), 0);
}

TEST_F(ProcessorFixture, DepthBufferedFrameSortsOnlyBlendedAndAntialiasedTriangles) {
    Mesh *mesh = MakeMesh(3);
    Material blend{};
    blend.flags = 0x700063;
    blend.alphaMode = AlphaModeBlend;
    mesh->polygons[0].frontMaterial = &blend;
    Start(true);
    struct Case {
        uint16_t level;
        int32_t queued, sorted, opaque;
    };
    // Polygon 0 alone uses the blend material. Level 128 sorts it, 255 makes it count as opaque
    // with the other two, and 0 drops it, leaving 2 queued.
    for (const Case c : {Case{128, 3, 1, 2}, Case{255, 3, 0, 3}, Case{0, 2, 0, 2}}) {
        blend.alphaLevel = c.level;
        Start(true);
        EXPECT_EQ(QueueRigid(mesh), c.queued) << c.level;
        EXPECT_EQ(QueueCursors.sortedCount, c.sorted) << c.level;
        EXPECT_EQ(QueueCursors.opaqueCount, c.opaque) << c.level;
    }
    blend.alphaLevel = 128;
    Start(true);
    // A marker in the entry that the first opaque triangle will take; it has to survive the
    // queuing.
    queue[9].depthKey = -1.0f;
    QueueRigid(mesh);
    EXPECT_EQ(queue[0].polygon, &mesh->polygons[0]);
    // The key is the sum of the three corner depths: 3 x 100.
    EXPECT_FLOAT_EQ(queue[0].depthKey, 300.0f);
    EXPECT_EQ(queue[9].polygon, &mesh->polygons[1]);  // opaque from the end, in queuing order
    EXPECT_EQ(queue[8].polygon, &mesh->polygons[2]);
    EXPECT_EQ(queue[9].depthKey, -1.0f);  // no key for opaque entries

    // The level is still 128 here, so these modes are tested with a partly transparent material.
    for (uint16_t mode : {AlphaModeAdd, AlphaModeSub}) {
        blend.alphaMode = mode;
        Start(true);
        QueueRigid(mesh);
        EXPECT_EQ(QueueCursors.sortedCount, 1) << mode;
    }
    // Depth-sorted frames queue everything, a fully transparent triangle too.
    blend.alphaMode = AlphaModeBlend;
    blend.alphaLevel = 0;
    Start(false);
    EXPECT_EQ(QueueRigid(mesh), 3);
}

TEST_F(ProcessorFixture, AntialiasedWireNeedsTheMeshAndTheMaterial) {
    Mesh *mesh = MakeMesh(1);
    Start(true);
    SetMeshRenderMode(mesh, 0x700040);  // mesh and its default material allow it
    EXPECT_EQ(QueueRigid(mesh), 1);
    EXPECT_EQ(QueueCursors.sortedCount, 1);
    EXPECT_EQ(mesh->polygons[0].flags & 0x40, 0x40u);
    // The mesh still has the bit, but the material's refusal is enough: the triangle goes back to
    // the opaque end and its recorded 0x40 is cleared.
    mesh->defaultMaterial.flags &= ~0x40u;
    Start(true);
    QueueRigid(mesh);
    EXPECT_EQ(QueueCursors.sortedCount, 0);
    EXPECT_EQ(mesh->polygons[0].flags & 0x40, 0u);
}

TEST_F(ProcessorFixture, DepthBufferedQueuePositions) {
    Mesh *mesh = MakeMesh(5);
    Material blend{};
    blend.flags = 0x700063;
    blend.alphaMode = AlphaModeBlend;
    blend.alphaLevel = 100;
    // Blended and opaque triangles alternate, so the two runs must advance independently: 0, 2, 4
    // fill entries 9, 8, 7 while 1, 3 fill 0, 1.
    mesh->polygons[1].frontMaterial = &blend;
    mesh->polygons[3].frontMaterial = &blend;
    Start(true, 10);
    EXPECT_EQ(QueueRigid(mesh), 5);
    EXPECT_EQ(queue[9].polygon, &mesh->polygons[0]);
    EXPECT_EQ(queue[8].polygon, &mesh->polygons[2]);
    EXPECT_EQ(queue[7].polygon, &mesh->polygons[4]);
    EXPECT_EQ(queue[0].polygon, &mesh->polygons[1]);
    EXPECT_EQ(queue[1].polygon, &mesh->polygons[3]);
    EXPECT_EQ(QueueCursors.opaqueCount, 3);
    EXPECT_EQ(QueueCursors.sortedCount, 2);
}

TEST_F(ProcessorFixture, TrianglesWhollyBeyondOneSideAreNotQueued) {
    Mesh *mesh = MakeMesh(1);
    // The corners move to x = -560 and -550 at depth 100, so all three lie beyond the same edge,
    // which is what permits rejection without clipping.
    mesh->worldMatrix.m[0][3] = mesh->modelViewMatrix.m[0][3] = -500.0f;  // far left of the screen
    Start(false);
    EXPECT_EQ(QueueRigid(mesh), 0);
}

TEST_F(ProcessorFixture, SharedCornersAreProjectedOnceAndEachKeyIsItsOwnSum) {
    Mesh *mesh = CreateMesh(4, 2, 0x808080);
    meshes.push_back(mesh);
    // Model depths 0, 10, 20, 30 become view depths 100, 110, 120, 130. The two triangles share
    // corners 1 and 2 but have different sums, 330 and 360.
    SetMeshVertex(mesh, 0, 0, 0, 0);
    SetMeshVertex(mesh, 1, 10, 0, 10);
    SetMeshVertex(mesh, 2, 0, 10, 20);
    SetMeshVertex(mesh, 3, 10, 10, 30);
    SetMeshTriPolygon(mesh, 0, 0, 1, 2, 0, 0);
    SetMeshTriPolygon(mesh, 1, 1, 3, 2, 0, 0);
    mesh->polygons[0].plane = {{0, 0, 1}, -100.0f};  // the eye (0, 0, -100) in front
    mesh->polygons[1].plane = {{0, 0, 1}, -100.0f};
    mesh->kind = MeshKindRigid;
    mesh->worldMatrix = IdentityMatrix();
    mesh->worldMatrix.m[2][3] = 100.0f;
    mesh->modelViewMatrix = mesh->worldMatrix;
    Start(false);
    EXPECT_EQ(QueueRigid(mesh), 2);
    EXPECT_EQ(queue[0].depthKey, 100.0f + 110.0f + 120.0f);
    EXPECT_EQ(queue[1].depthKey, 110.0f + 130.0f + 120.0f);
    // One bit per vertex: all four are marked as projected.
    EXPECT_EQ(mesh->projectedBits[0], 0xFu);
}

TEST_F(ProcessorFixture, UnlitColorIsEmissivePlusDiffusePlusAmbientLimitedTo255) {
    Mesh *mesh = MakeMesh(1);
    SetMeshShadeMode(mesh, 1);
    Material *m = &mesh->defaultMaterial;
    SetMaterialColor(m, MaterialColorEmissive, 10, 0, 0);
    SetMaterialColor(m, MaterialColorDiffuse, 100, 50, 0);
    SetMaterialColor(m, MaterialColorAmbient, 200, 0, 5);
    Start(false);
    ASSERT_EQ(QueueRigid(mesh), 1);
    // Red is 10 + 100 + 200 = 310, limited to 255; green is 50 (0x32) and blue is 5.
    EXPECT_EQ(mesh->polygons[0].colors[0], 0xFF3205u);
    EXPECT_EQ(queue[0].flags, 0x700001u);  // (mesh & material & polygon & 0x7F00000) | 1

    // Textured faces are not tinted.
    m->flags |= 0x800000;
    // The bit must be in mesh, material and polygon to reach the queue entry. The mesh already has
    // it, so only the other two are set.
    mesh->polygons[0].flags |= 0x800000;
    Start(false);
    QueueRigid(mesh);
    EXPECT_EQ(mesh->polygons[0].colors[0], 0xFFFFFFu);
    EXPECT_EQ(queue[0].flags, 0xF00001u);
}

TEST_F(ProcessorFixture, LitMeshWithoutLightsIsShadedFlatByTheHeadLight) {
    Mesh *mesh = MakeMesh(2);
    TurnAway(mesh, 1);
    mesh->polygons[0].plane.normal = {0.0f, 0.6f, 0.8f};  // cosine 0.8 to the eye
    SetMeshCullMode(mesh, 0x08);
    Material *m = &mesh->defaultMaterial;
    // The both-sides bit lets the turned triangle reach the shading, where the opposite sign is
    // checked.
    m->flags |= 0x08;
    SetMaterialColor(m, MaterialColorDiffuse, 200, 100, 50);
    SetMaterialColor(m, MaterialColorAmbient, 10, 10, 10);
    EXPECT_EQ(mesh->flags & 7, 7u);  // Gouraud
    Start(false);
    ASSERT_EQ(QueueRigid(mesh), 2);
    EXPECT_EQ(queue[0].flags & 7, 3u);                  // drawn flat
    EXPECT_EQ(mesh->polygons[0].colors[0], 0xAA5A32u);  // 0.8 x (200, 100, 50) + 10
    EXPECT_EQ(mesh->polygons[0].speculars[0], 0u);
    // The processor rewrites this camera field for the mesh it handles: the world origin less the
    // mesh's z of 100.
    EXPECT_EQ(camera.eyeLighting.z, -100.0f);  // the eye in model space
    // The back side, seen from the front of its normal's reverse: +(n . e) / |e| = 1.
    EXPECT_EQ(mesh->polygons[1].colors[0], 0xD26E3Cu);
}

TEST_F(ProcessorFixture, LitMeshWithLightsAsksTheLightingForItsShadeMode) {
    Mesh *mesh = MakeMesh(1);
    // A light in the first place of the table takes the mesh off the head-light path.
    mesh->lights[0] = &light;
    SetMeshShadeMode(mesh, 1);
    mesh->flags = (mesh->flags & ~7u) | 3;  // a lit mesh whose material and polygon are unlit
    mesh->polygons[0].flags = (mesh->polygons[0].flags & ~7u) | 1;
    SetMaterialColor(&mesh->defaultMaterial, MaterialColorDiffuse, 1, 2, 3);
    // A junk colour, so that the final value can only come from this run.
    mesh->polygons[0].colors[0] = 0xDEAD;
    Start(false);
    ASSERT_EQ(QueueRigid(mesh), 1);
    EXPECT_EQ(queue[0].flags & 7, 1u);  // 3 & 1 & 1: the unlit colour
    EXPECT_EQ(mesh->polygons[0].colors[0], 0x010203u);
}

TEST_F(ProcessorFixture, EnvironmentMappedFacesGetTheirCoordinates) {
    Mesh *mesh = MakeMesh(1);
    SetMeshShadeMode(mesh, 1);
    auto *normals = static_cast<Vector3 *>(AllocateMemory(3 * sizeof(Vector3)));  // freed with the mesh
    normals[0] = {0, 0, 1};
    normals[1] = {1, 0, 0};
    normals[2] = {0, 1, 0};
    // The mesh owns its normal array, so the old one is released before the pointer is replaced.
    FreeMemory(mesh->cornerNormals);
    mesh->cornerNormals = normals;
    // Corner 0 gets normal 1, the only one with x = 1, so u1 reflects the normal index and not the
    // corner number.
    mesh->polygons[0].normalIndex[0] = 1;
    mesh->defaultMaterial.flags |= 0x2000000;
    mesh->polygons[0].flags |= 0x2000000;
    Start(false);
    ASSERT_EQ(QueueRigid(mesh), 1);
    EXPECT_EQ(mesh->polygons[0].corners[0].u1, 1.0f);
    EXPECT_EQ(mesh->polygons[0].colors[0], 0x808080u);  // the environment map alone is untextured
}

TEST_F(ProcessorFixture, BillboardsShowTheirFrontWhateverTheSide) {
    Mesh *mesh = MakeMesh(1);
    mesh->kind = MeshKindBillboard;
    TurnAway(mesh, 0);
    // Both bits are set beforehand, and the eye is on the back side; a billboard must still clear
    // them.
    mesh->polygons[0].flags |= 0xC0;
    Material back{};
    mesh->polygons[0].backMaterial = &back;
    SetupMeshProjection(mesh, &viewport, &camera);
    Start(false);
    // QueueRigid chooses only between slots 0 and 1, so projection and the lit billboard slot are
    // called directly.
    EXPECT_EQ(MeshProcessorTable[5](mesh), 1);
    EXPECT_EQ(mesh->polygons[0].flags & 0xC0, 0u);
    // Lit: the head light still takes the sign of the side the eye is on.
    EXPECT_EQ(queue[0].flags & 7, 3u);
    // Normal (0, 0, -1) and eye (0, 0, -100) give cosine +1, hence the full diffuse. The empty
    // back material would have given black.
    EXPECT_EQ(mesh->polygons[0].colors[0], 0x808080u);
}

// A skinned mesh: its world positions come from skinning, already projected.
TEST_F(ProcessorFixture, SkinnedTrianglesUseTheirProjectedCornersAndWorldSpaceSides) {
    Mesh *mesh = MakeMesh(2);
    mesh->kind = MeshKindSkinned;
    SetMeshShadeMode(mesh, 1);
    for (int i = 0; i < 6; ++i) {
        MeshVertex &v = mesh->vertices[i];
        // Depths 50 to 55 differ from the mesh's placement at 100, so a key of 153 proves that the
        // stored positions were used, while projecting again would give 300.
        v.viewPosition = {0.0f, 0.0f, 50.0f + static_cast<float>(i)};
        v.word &= ~0xFCu;
    }
    // All corners of polygon 1 share one outcode bit. Its plane puts the eye in front, so the
    // outcode and not the side rejects it.
    for (int i = 3; i < 6; ++i) mesh->vertices[i].word |= 64;  // above ymin
    mesh->polygons[0].plane = {{0, 0, 1}, 10.0f};              // eye (0, 0, 0) in world space: side 10, the back
    mesh->polygons[1].plane = {{0, 0, 1}, -10.0f};
    SetMeshCullMode(mesh, 0x08);  // rigid only: a skinned mesh keeps cull mode 0x20
    EXPECT_EQ(mesh->flags & 0x38, 0x20u);
    mesh->flags = (mesh->flags & ~0x38u) | 0x08;
    Start(true);
    EXPECT_EQ(MeshProcessorTable[2](mesh), 1);
    EXPECT_EQ(queue[9].polygon, &mesh->polygons[0]);
    EXPECT_EQ(mesh->polygons[0].flags & 0x80, 0x80u);
    Start(false);
    EXPECT_EQ(MeshProcessorTable[2](mesh), 1);
    EXPECT_EQ(queue[0].depthKey, 50.0f + 51.0f + 52.0f);
    EXPECT_EQ(camera.eyeLighting.z, 0.0f);  // world space
}

TEST_F(ProcessorFixture, SkinnedAndBillboardMeshesSortFullyTransparentTriangles) {
    Material clear{};
    clear.flags = 0x700063;
    clear.alphaMode = AlphaModeBlend;
    clear.alphaLevel = 0;
    Mesh *billboard = MakeMesh(1);
    billboard->kind = MeshKindBillboard;
    billboard->polygons[0].frontMaterial = &clear;
    SetupMeshProjection(billboard, &viewport, &camera);
    Start(true);
    // A rigid mesh drops a level 0 triangle in a depth-buffered frame; a billboard queues it among
    // the sorted ones.
    EXPECT_EQ(MeshProcessorTable[5](billboard), 1);
    EXPECT_EQ(QueueCursors.sortedCount, 1);
    EXPECT_FLOAT_EQ(queue[0].depthKey, 300.0f);
}

TEST(SkinnedFaceNormals, AreRecomputedFromTheSkinnedPositions) {
    // This test runs without the fixture, so it prepares the table and deletes its mesh itself.
    InitFastRSqrtTable();
    Mesh *mesh = CreateMesh(3, 1, 0);
    SetMeshTriPolygon(mesh, 0, 0, 1, 2, 0, 0);
    const uint32_t *v = mesh->polygons[0].vertexIndex;  // stored (2, 1, 0)
    mesh->vertices[v[0]].worldPosition = {0.0f, 0.0f, 3.0f};
    mesh->vertices[v[1]].worldPosition = {2.0f, 0.0f, 3.0f};
    mesh->vertices[v[2]].worldPosition = {2.0f, 2.0f, 3.0f};
    // Junk values that the recalculation must replace entirely.
    mesh->polygons[0].plane = {{9.0f, 9.0f, 9.0f}, 9.0f};
    CalcSkinnedFaceNormals(mesh);
    // (P1 - P0) x (P2 - P1) = (0, 0, 4), scaled by the table's 1/sqrt(16).
    const float scale = CalcFastRSqrt(16.0f);
    EXPECT_EQ(mesh->polygons[0].plane.normal.x, 0.0f);
    EXPECT_EQ(mesh->polygons[0].plane.normal.y, 0.0f);
    EXPECT_EQ(mesh->polygons[0].plane.normal.z, 4.0f * scale);
    EXPECT_NEAR(mesh->polygons[0].plane.normal.z, 1.0f, 1e-3f);
    // d is minus the normal times the centroid: the z sum 9 times a third is 3, so d is about -3.
    // The factors are grouped this way because the comparison is exact.
    EXPECT_EQ(mesh->polygons[0].plane.d, -(4.0f * scale * (9.0f * 0.33333334f)));
    DeleteMesh(mesh);
}

}  // namespace
