// The scene pass's inlined and split paths against the forms they replace, bit for bit: the lazy
// triangle projection against a per-vertex projector called through the installed pointer, the copy
// DrawQueuedPolygon hands an entry for a triangle inside the scissor against the copy converted as
// written out here, and the Gouraud driver with kept corners against every corner lit anew.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "common/same_bits.h"
#include "core/fast_sqrt.h"
#include "hostile_floats.h"
#include "identity_matrix.h"
#include "kiro/camera.h"
#include "kiro/light.h"
#include "kiro/material.h"
#include "kiro/render_flags.h"
#include "kiro/render_state.h"
#include "kiro/viewport.h"
#include "raster/render_state.h"
#include "render/lighting/corner_shades.h"
#include "render/lighting/shading.h"
#include "render/scene_pass/clipper.h"
#include "render/scene_pass/mesh_projection.h"
#include "shaded_corners.h"

namespace {

// Values a model position, a matrix entry or a texture coordinate may hold, ordinary ones most often.
float AnyFastPathFloat(std::mt19937 &random) {
    // Kinds 0 to 7 are the special cases and 8 to 15 all land in the default, so half the draws
    // are plain values in -300..300. NaN takes one draw in sixteen and the infinities together
    // another.
    std::uniform_int_distribution<int> kind(0, 15);
    std::uniform_real_distribution<float> small(-300.0f, 300.0f), unit(-1.5f, 2.5f), large(-1e30f, 1e30f);
    switch (kind(random)) {
    case 0: return 0.0f;
    case 1: return -0.0f;
    case 2: return large(random);
    case 3: return NaN;
    case 4: return kind(random) < 8 ? Inf : -Inf;
    // A second draw picks the sign: 0 to 7 give +Inf, 8 to 15 give -Inf.
    case 5: return 1.0f;
    case 6:
    // The range runs past 0..1 at both ends, so a texture coordinate drawn here meets either clamp
    // or neither.
    case 7: return unit(random);
    default: return small(random);
    }
}

// --- Lazy projection ---------------------------------------------------------------------------------

// The vertex projection as the projector once did it, one out-of-line step after another.
float ReferenceProject(MeshVertex *vertex, bool clamped) {
    // The projector takes its matrix, pivot, planes and scales from the shared MeshProjection
    // state, so SetupMeshProjection has to run for the mesh before this is called.
    const ProjectionState &state = MeshProjection;
    const Matrix3x4 &mv = *state.modelView;
    // Old outcodes have to go first because the new ones are OR-ed in below; a stale bit would
    // otherwise survive. The bits outside the mask keep their value.
    vertex->word &= ~static_cast<uint32_t>(VertexOutcodeMask);
    Vector3 p;
    p.x = vertex->modelPosition.x + state.pivot->x;
    p.y = vertex->modelPosition.y + state.pivot->y;
    p.z = vertex->modelPosition.z + state.pivot->z;
    // The grouping is part of the result: three products summed left to right, translation last.
    // Float addition is not associative, so another order could round differently and break a
    // comparison made bit for bit.
    const float z = (mv.m[2][0] * p.x + mv.m[2][1] * p.y + mv.m[2][2] * p.z) + mv.m[2][3];
    vertex->viewPosition.z = z;
    // The near test includes its plane and the far test does not: with planes at 1 and 5000, z = 1
    // is clamped and z = 5000 is not. A NaN z fails both comparisons and goes through the full
    // projection below.
    if (clamped && (z <= state.nearPlane || z > state.farPlane)) {
        const bool near = z <= state.nearPlane;
        vertex->word |= near ? ClipOutcodeNear : ClipOutcodeFar;
        const float plane = near ? state.nearPlane : state.farPlane;
        // A clamped vertex takes its 1/z from the plane, while viewPosition.z keeps the true depth
        // stored above. Its screenX and screenY are not written, and it gets no screen outcodes.
        vertex->inverseZ = 1.0f / plane;
        vertex->viewPosition.x = (mv.m[0][0] * p.x + mv.m[0][1] * p.y + mv.m[0][2] * p.z) + mv.m[0][3];
        vertex->viewPosition.y = (mv.m[1][0] * p.x + mv.m[1][1] * p.y + mv.m[1][2] * p.z) + mv.m[1][3];
        // The caller sums the plane's depth here, not the vertex's own. With the near plane at 1,
        // a vertex at z = 0.25 adds 1 to the key of the triangle that projects it and 0.25 to the
        // key of a later one, which reads viewPosition.z.
        return plane;
    }
    const float inverseZ = 1.0f / z;
    vertex->inverseZ = inverseZ;
    // With focal 180 and z = 400 the scale is 0.45. For centre 128, 96 and ySign -1, a view
    // position of x = 100, y = 100 then lands near screen 173, 51.
    const float s = state.focal * inverseZ;
    const float x = (mv.m[0][0] * p.x + mv.m[0][1] * p.y + mv.m[0][2] * p.z) + mv.m[0][3];
    vertex->viewPosition.x = x;
    vertex->screenX = x * s + state.centreX;
    const float y = (mv.m[1][0] * p.x + mv.m[1][1] * p.y + mv.m[1][2] * p.z) + mv.m[1][3];
    vertex->viewPosition.y = y;
    vertex->screenY = y * (s * state.ySign) + state.centreY;
    // The outcode needs both finished screen coordinates, so it comes last. It is OR-ed in, which
    // leaves the non-outcode bits of the word alone.
    vertex->word |= ComputeScreenOutcode(vertex->screenX, vertex->screenY, CurrentClipper);
    return z;
}

// The lazy triangle projection as it once was: the key written first, then summed into corner by corner.
int32_t ReferenceTriangle(MeshVertex *vertices, std::vector<bool> &projected, const uint32_t *indices, float *key,
                          bool clamped) {
    // Starting from +0.0 shows in the result: adding depths of -0.0 to it gives +0.0, where a sum
    // begun with the first depth would stay -0.0. The corners are added in index order for the
    // same reason of exact rounding.
    if (key != nullptr) *key = 0.0f;
    // Starting with just the outcode bits set keeps colour bits out of the result. After AND-ing
    // the three words, a bit is left only if all corners lie outside the same plane; corners
    // outside different planes give 0, and the triangle is not rejected.
    uint32_t common = VertexOutcodeMask;
    for (int corner = 0; corner < 3; ++corner) {
        MeshVertex *vertex = &vertices[indices[corner]];
        // The same index may occur twice in one triangle. The second occurrence then finds the
        // vertex marked and adds its stored view depth without projecting it again.
        if (!projected[indices[corner]]) {
            const float depth = ReferenceProject(vertex, clamped);
            projected[indices[corner]] = true;
            if (key != nullptr) *key += depth;
        } else if (key != nullptr) {
            *key += vertex->viewPosition.z;
        }
        common &= vertex->word;
    }
    return common != 0 ? 1 : 0;
}

void ExpectSameVertex(const MeshVertex &a, const MeshVertex &b, int trial) {
    EXPECT_EQ(a.word, b.word) << "trial " << trial;
    EXPECT_TRUE(SameFloat(a.viewPosition.x, b.viewPosition.x)) << "trial " << trial;
    EXPECT_TRUE(SameFloat(a.viewPosition.y, b.viewPosition.y)) << "trial " << trial;
    EXPECT_TRUE(SameFloat(a.viewPosition.z, b.viewPosition.z)) << "trial " << trial;
    EXPECT_TRUE(SameFloat(a.screenX, b.screenX)) << "trial " << trial;
    EXPECT_TRUE(SameFloat(a.screenY, b.screenY)) << "trial " << trial;
    EXPECT_TRUE(SameFloat(a.inverseZ, b.inverseZ)) << "trial " << trial;
}

TEST(LazyProjectionIdentity, TrianglesProjectAsThePerVertexProjectorDid) {
    std::mt19937 random(20261215);
    std::uniform_int_distribution<uint32_t> index(0, 5), word(0, 0xFFFFFFFFu);
    Viewport viewport{};
    viewport.centreX = 128.0f;
    viewport.centreY = 96.0f;
    viewport.ySign = -1.0f;
    Camera camera{};
    camera.focal = 180.0f;
    camera.nearPlane = 1.0f;
    camera.farPlane = 5000.0f;
    // The bounds are set by hand, since this test does not call SetRenderInfos. They describe a
    // 256 by 192 area, whose middle is the viewport centre given above.
    CurrentClipper = {0.0f, 256.0f, 0.0f, 192.0f, 255.0f, 191.0f};
    for (int trial = 0; trial < 4000; ++trial) {
        const bool clamped = trial % 3 == 0;
        Mesh mesh{};
        // The mesh learns of clamping through this flag and the reference through its clamped
        // argument, so both must come from the same condition.
        mesh.flags = clamped ? static_cast<uint32_t>(MeshFlagCrossesNearFar) : 0u;
        mesh.modelViewMatrix = IdentityMatrix();
        if (trial % 2 == 0) {
            for (auto &row : mesh.modelViewMatrix.m) {
                // The scale brings the common -300..300 values down to -3..3, so that many
                // products stay of ordinary size. Infinities and NaN come through the
                // multiplication as they are.
                for (float &m : row) m = AnyFastPathFloat(random) * 0.01f;
            }
        }
        // This overrides the depth translation after the random fill. With an identity matrix and
        // no pivot, a position in -300..300 gets a depth of 100 to 700, well inside the planes at
        // 1 and 5000.
        mesh.modelViewMatrix.m[2][3] = trial % 5 == 0 ? AnyFastPathFloat(random) : 400.0f;
        // The three values are drawn even when the next line replaces them with zeros, so the
        // number of draws does not depend on that choice.
        mesh.pivot = {AnyFastPathFloat(random), AnyFastPathFloat(random), AnyFastPathFloat(random)};
        if (trial % 4 != 0) mesh.pivot = {0.0f, 0.0f, 0.0f};
        std::vector<MeshVertex> vertices(6), expected(6);
        for (int v = 0; v < 6; ++v) {
            vertices[v].word = word(random);  // colour and influence bits survive, outcodes are replaced
            vertices[v].modelPosition = {AnyFastPathFloat(random), AnyFastPathFloat(random), AnyFastPathFloat(random)};
            // The results start out as junk, so that a field one side writes and the other leaves
            // alone shows up as a difference. The -7 below does the same for the screen fields,
            // which a clamped vertex keeps.
            vertices[v].viewPosition = {AnyFastPathFloat(random), AnyFastPathFloat(random), AnyFastPathFloat(random)};
            vertices[v].screenX = vertices[v].screenY = vertices[v].inverseZ = -7.0f;
        }
        // The copy must be taken before any projection, so that both sides begin with the same
        // words, positions and leftover results.
        expected = vertices;
        // One bit per vertex, so six vertices fit in one word. It starts at zero in each trial,
        // matching the all-false vector of the reference.
        uint32_t bits[1] = {0};
        mesh.vertices = vertices.data();
        mesh.vertexCount = 6;
        mesh.projectedBits = bits;
        // The mesh has to be filled in by now. The reference reads the state set up here as well,
        // so both sides work with the same matrix and planes.
        SetupMeshProjection(&mesh, &viewport, &camera);
        std::vector<bool> projected(6, false);
        // Several triangles over the same six vertices, so that later ones find corners projected.
        for (int t = 0; t < 4; ++t) {
            const uint32_t indices[3] = {index(random), index(random), index(random)};
            // Keyed and unkeyed triangles alternate, so a vertex may be projected by a call
            // without a key and then be summed by a later call that has one.
            const bool keyed = (t + trial) % 2 == 0;
            float key = -1.0f, expectedKey = -1.0f;
            const int32_t result = ProjectTriangleLazy(&mesh, indices, keyed ? &key : nullptr);
            const int32_t expectedResult =
                ReferenceTriangle(expected.data(), projected, indices, keyed ? &expectedKey : nullptr, clamped);
            EXPECT_EQ(result, expectedResult) << "trial " << trial;
            EXPECT_TRUE(SameFloat(key, expectedKey)) << "trial " << trial << ": " << key << " vs " << expectedKey;
        }
        // All six vertices are checked, including those no triangle picked: they must be unmarked
        // and still hold their starting values.
        for (int v = 0; v < 6; ++v) {
            ExpectSameVertex(vertices[v], expected[v], trial);
            EXPECT_EQ(((bits[0] >> v) & 1u) != 0, projected[v]) << "trial " << trial;
        }
    }
}

// --- The copy an entry receives ----------------------------------------------------------------------

MeshPolygon received;
// The address is kept just to be compared with the queued polygon's and is not followed after the
// call; the contents are copied in the callback instead.
const MeshPolygon *receivedAddress = nullptr;
int receivedCount = 0;

void ReceiveTriangle(const MeshPolygon *polygon, const MeshVertex *) {
    received = *polygon;
    receivedAddress = polygon;
    ++receivedCount;
}

// The conversion of one corner, written out: clamped to 0..1 unless wrapping (NaN passes), or the
// environment map's -1..1 with u reversed; then times the slot size less one and the corner's 1/z.
void ReferenceConvert(float *u, float *v, float w, float scaleU, float scaleV, bool wrap, bool environment) {
    // This branch does no clamping, whatever wrap says. For a slot 256 wide and w = 1, u = -1
    // becomes 255 and u = 1 becomes 0; v is not reversed, so with the same height v = -1 becomes 0
    // and v = 1 becomes 255.
    if (environment) {
        *u = (0.5f - 0.5f * *u) * scaleU * w;
        *v = (*v + 1.0f) * scaleV * 0.5f * w;
        return;
    }
    float cu = *u, cv = *v;
    // For a slot 64 wide and w = 1, u = 1.5 is clamped to 1 and gives 63, while wrapping keeps it
    // and gives 94.5. A -0.0 is not below zero, so it passes with its sign.
    if (!wrap) {
        if (cu > 1.0f) cu = 1.0f;
        if (cu < 0.0f) cu = 0.0f;
        if (cv > 1.0f) cv = 1.0f;
        if (cv < 0.0f) cv = 0.0f;
    }
    *u = cu * scaleU * w;
    *v = cv * scaleV * w;
}

void ExpectSamePolygon(const MeshPolygon &a, const MeshPolygon &b, int trial) {
    EXPECT_EQ(a.flags, b.flags) << "trial " << trial;
    // The plane is carried over and not computed, so its bytes must match exactly; random planes
    // may hold NaN, which == would report as different.
    EXPECT_EQ(std::memcmp(&a.plane, &b.plane, sizeof a.plane), 0) << "trial " << trial;
    EXPECT_EQ(a.frontMaterial, b.frontMaterial) << "trial " << trial;
    EXPECT_EQ(a.backMaterial, b.backMaterial) << "trial " << trial;
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(a.vertexIndex[k], b.vertexIndex[k]) << "trial " << trial;
        EXPECT_EQ(a.normalIndex[k], b.normalIndex[k]) << "trial " << trial;
        EXPECT_EQ(a.colors[k], b.colors[k]) << "trial " << trial;
        EXPECT_EQ(a.speculars[k], b.speculars[k]) << "trial " << trial;
        EXPECT_TRUE(SameFloat(a.corners[k].u0, b.corners[k].u0)) << "trial " << trial << " corner " << k;
        EXPECT_TRUE(SameFloat(a.corners[k].v0, b.corners[k].v0)) << "trial " << trial << " corner " << k;
        EXPECT_TRUE(SameFloat(a.corners[k].u1, b.corners[k].u1)) << "trial " << trial << " corner " << k;
        EXPECT_TRUE(SameFloat(a.corners[k].v1, b.corners[k].v1)) << "trial " << trial << " corner " << k;
    }
}

TEST(QueuedTriangleCopy, InsideTheScissorTheEntryGetsACopyConvertedAsWrittenOut) {
    std::mt19937 random(7);
    std::uniform_int_distribution<uint32_t> word(0, 0xFFFFFFFFu), size(1, 512);
    Viewport viewport{};
    viewport.width = 256.0f;
    viewport.height = 192.0f;
    viewport.scissorX1 = 256.0f;
    viewport.scissorY1 = 192.0f;
    viewport.ySign = -1.0f;
    Camera camera{};
    camera.focal = 100.0f;
    camera.nearPlane = 1.0f;
    camera.farPlane = 1000.0f;
    // DrawQueuedPolygon is handed neither viewport nor camera, so they have to be installed before
    // the first call.
    SetRenderInfos(&viewport, &camera);
    // Untextured flat and Gouraud, then each texture kind, with and without the separate specular.
    const uint32_t textureKinds[] = {0u, MeshTextureSlot0, MeshTextureSlot1, MeshTextureSlot2};
    // 0x20000 is bit 17, the separate specular flag that Gouraud shading can add to a textured
    // face.
    const uint32_t shades[] = {MeshShadeUnlit, MeshShadeFlat, MeshShadeGouraud, MeshShadeGouraud | 0x20000u};
    // The texture kind changes with each trial and the shade with every fourth, so 16 trials in a
    // row go through all 16 pairs.
    for (int trial = 0; trial < 3000; ++trial) {
        Material materials[2]{};
        for (Material &m : materials) {
            for (TextureSlot &slot : m.slots) {
                // A size of 1 is possible and gives a scale of 0, since the scale is the size less
                // one.
                slot.width = static_cast<int32_t>(size(random));
                slot.height = static_cast<int32_t>(size(random));
                slot.mode = word(random) % 2 == 0 ? static_cast<uint32_t>(TextureSlotPowerOfTwo) : 0u;
            }
        }
        MeshVertex vertices[3]{};
        MeshPolygon polygon{};
        // The remaining random bits are there to show that the flags reach the entry unchanged.
        // The back-side bit is cleared first, so that the parity of the trial alone decides it.
        polygon.flags = (word(random) & ~0xFCu & ~static_cast<uint32_t>(PolygonFlagBackSide)) |
                        (trial % 2 == 0 ? static_cast<uint32_t>(PolygonFlagBackSide) : 0u);
        polygon.plane = {{AnyFastPathFloat(random), AnyFastPathFloat(random), AnyFastPathFloat(random)},
                         AnyFastPathFloat(random)};
        polygon.frontMaterial = &materials[0];
        polygon.backMaterial = &materials[1];
        for (int k = 0; k < 3; ++k) {
            polygon.vertexIndex[k] = static_cast<uint32_t>(k);
            polygon.normalIndex[k] = word(random);
            polygon.corners[k] = {AnyFastPathFloat(random), AnyFastPathFloat(random), AnyFastPathFloat(random),
                                  AnyFastPathFloat(random)};
            polygon.colors[k] = word(random) & 0xFFFFFFu;
            polygon.speculars[k] = word(random) & 0xFFFFFFu;
            vertices[k].word = word(random) & ~0xFCu;  // inside every plane
            // The corners come out at (10, 20), (80, 70) and (150, 20): a real triangle, wholly
            // inside the 256 by 192 scissor, so the copy takes the path without clipping.
            vertices[k].screenX = static_cast<float>(10 + 70 * k);
            vertices[k].screenY = static_cast<float>(20 + 50 * (k % 2));
            // Ordinary trials use 1/3 down to 1/514. Each seventh trial may take zero, infinity or
            // NaN, which has to go through the conversion just as the written-out form treats it.
            vertices[k].inverseZ =
                trial % 7 == 0 ? AnyFastPathFloat(random) : 1.0f / static_cast<float>(2 + size(random));
        }
        Mesh mesh{};
        mesh.vertices = vertices;
        const uint32_t textureBits = textureKinds[trial % 4];
        RenderQueueEntry entry{};
        entry.mesh = &mesh;
        entry.polygon = &polygon;
        entry.flags = MeshRenderSolid | textureBits | shades[(trial / 4) % 4];

        // An untextured entry keeps this plain copy as its expectation: its coordinates must
        // arrive unconverted.
        MeshPolygon expected = polygon;
        if (textureBits != 0) {
            // The side flag on the polygon selects the material, and the two have different random
            // sizes, so using the wrong side's slot would give wrong coordinates.
            const Material &material = (polygon.flags & PolygonFlagBackSide) ? materials[1] : materials[0];
            const int slot = textureBits == MeshTextureSlot0 ? 0 : textureBits == MeshTextureSlot1 ? 1 : 2;
            const TextureSlot &textureSlot = material.slots[slot];
            const float scaleU = static_cast<float>(textureSlot.width - 1);
            const float scaleV = static_cast<float>(textureSlot.height - 1);
            const bool wrap = (textureSlot.mode & TextureSlotPowerOfTwo) != 0;
            for (int k = 0; k < 3; ++k) {
                PolygonCorner &c = expected.corners[k];
                // Slot 2 converts the second coordinate set and the other slots the first. The set
                // not chosen stays as copied, and the comparison covers it too.
                float *u = slot == 2 ? &c.u1 : &c.u0;
                float *v = slot == 2 ? &c.v1 : &c.v0;
                ReferenceConvert(u, v, vertices[k].inverseZ, scaleU, scaleV, wrap, slot == 2);
            }
        }
        const MeshPolygon before = polygon;
        receivedCount = 0;
        receivedAddress = nullptr;
        DrawQueuedPolygon(&entry, ReceiveTriangle);
        // This has to stop the test: without a call, received would still hold the polygon of an
        // earlier trial, and the checks below would compare that.
        ASSERT_EQ(receivedCount, 1) << "trial " << trial;
        EXPECT_NE(receivedAddress, &polygon) << "trial " << trial << ": a private copy";
        ExpectSamePolygon(received, expected, trial);
        ExpectSamePolygon(polygon, before, trial);  // the queued polygon itself is left as it was
    }
}

// --- Kept corner colours -----------------------------------------------------------------------------

// A lit mesh of eight vertices and many triangles over them, with random corner normals, sides,
// materials, texture classes and vertex colours: shaded once in a pass (corners kept) and once
// polygon by polygon outside any pass (every corner lit anew).
TEST(KeptCornerIdentity, APassShadesEveryRandomTriangleAsLightingItAloneDoes) {
    InitFastRSqrtTable();
    InitFastSqrtTable();
    std::mt19937 random(99);
    std::uniform_int_distribution<uint32_t> pick(0, 1u << 30);
    std::uniform_real_distribution<float> coordinate(-20.0f, 20.0f), colour(0.0f, 200.0f), unit(-1.0f, 1.0f);
    Camera camera{};
    camera.eyeLighting = {0.0f, 0.0f, -40.0f};
    camera.viewMatrix = IdentityMatrix();
    // The global points at a local of this test, so it is cleared at the end, before the camera
    // goes out of scope.
    CurrentCamera = &camera;
    for (int trial = 0; trial < 40; ++trial) {
        MeshVertex vertices[8]{};
        for (MeshVertex &v : vertices) {
            v.modelPosition = {coordinate(random), coordinate(random), coordinate(random)};
            // About one vertex in five gets a colour, held above the low byte. OR-ing in 0x100
            // makes sure those bits are not all zero, since a zero word means that the lights
            // shade the corner.
            if (pick(random) % 5 == 0) v.word = (pick(random) << 8) | 0x100u;  // a vertex colour
        }
        Vector3 normals[6];
        for (Vector3 &n : normals) n = {unit(random), unit(random), unit(random)};
        Material materials[3]{};
        for (Material &m : materials) {
            m.flags = pick(random) % 2 == 0 ? static_cast<uint32_t>(MaterialFlagSpecular) : 0u;
            for (int c = 0; c < 3; ++c) {
                m.ambient[c] = colour(random) * 0.2f;
                m.diffuse[c] = colour(random);
                m.specular[c] = colour(random);
                m.emissive[c] = colour(random) * 0.1f;
            }
            m.specularLevel = 1.5f;
            m.shininess = static_cast<float>(pick(random) % 3) * 8.0f;  // 0 gives a power term of 1
        }
        Light light[3]{};
        // The list has one place more than the mesh's limit and starts out all null, so null
        // entries follow the three lights.
        std::vector<Light *> lights(KIRO_MESH_MAX_LIGHTS + 1, nullptr);
        const uint32_t types[3] = {LightTypeOmni, 3u, 4u};  // omni, omni with falloff, directional
        for (int l = 0; l < 3; ++l) {
            light[l].flags = LightFlagOn | LightFlagDiffuse | LightFlagSpecular | types[l];
            // Lights lie within 60 of the origin on each axis and vertices within 20, so distances
            // can fall on either side of the far attenuation of 80.
            light[l].positionWorking = {coordinate(random) * 3.0f, coordinate(random) * 3.0f,
                                        coordinate(random) * 3.0f};
            light[l].targetWorking = {0.0f, 0.0f, 0.0f};
            light[l].color[0] = 1.0f;
            light[l].color[1] = 0.7f;
            light[l].color[2] = 0.4f;
            light[l].intensity = 0.9f;
            light[l].nearAttenuation = 5.0f;
            light[l].farAttenuation = 80.0f;
            lights[l] = &light[l];
        }
        // Sixty triangles have 180 corners, but eight vertices and six normals form just 48 pairs.
        // Pairs must therefore repeat, often with another side, material or texture class, which
        // is where a wrongly kept colour would show.
        constexpr int Count = 60;
        std::vector<MeshPolygon> polygons(Count);
        std::vector<uint32_t> renderFlags(Count);
        std::vector<Material *> polygonMaterials(Count);
        for (int p = 0; p < Count; ++p) {
            MeshPolygon &polygon = polygons[p];
            for (int k = 0; k < 3; ++k) {
                polygon.vertexIndex[k] = pick(random) % 8;
                polygon.normalIndex[k] = pick(random) % 6;
            }
            polygon.flags = pick(random) % 3 == 0 ? static_cast<uint32_t>(PolygonFlagBackSide) : 0u;
            const uint32_t textures[4] = {0u, MeshTextureSlot0, MeshTextureSlot1, MeshTextureSlot2};
            renderFlags[p] = MeshShadeGouraud | MeshRenderSolid | textures[pick(random) % 4];
            polygonMaterials[p] = &materials[pick(random) % 3];
        }
        Mesh mesh{};
        mesh.kind = MeshKindRigid;
        mesh.vertexCount = 8;
        mesh.polygonCount = Count;
        mesh.vertices = vertices;
        mesh.cornerNormals = normals;
        mesh.cornerNormalCount = 6;
        mesh.polygons = polygons.data();
        mesh.worldMatrix = IdentityMatrix();
        mesh.lights = lights.data();
        // The lights are set up once, after the matrix and the list are in place, and serve both
        // rounds of shading.
        SetupMeshLights(&mesh);

        // The flags are passed as a local copy because shading may set bits in them. Each round
        // thus starts from the same renderFlags entry, and the changed flags are part of what is
        // compared.
        auto shade = [&](int p) {
            uint32_t flags = renderFlags[p];
            ShadeFaceGouraud(&mesh, &polygons[p], &flags, polygonMaterials[p]);
            Shaded s{};
            for (int k = 0; k < 3; ++k) {
                s.colors[k] = polygons[p].colors[k];
                s.speculars[k] = polygons[p].speculars[k];
            }
            s.flags = flags;
            return s;
        };
        std::vector<Shaded> alone(Count);
        for (int p = 0; p < Count; ++p) {
            for (int k = 0; k < 3; ++k) polygons[p].colors[k] = polygons[p].speculars[k] = 0xDEADu;
            alone[p] = shade(p);
        }
        // The separate round has to come before this call, as it must run outside a pass.
        BeginCornerShadePass(&mesh);
        for (int p = 0; p < Count; ++p) {
            // The filler is written again because the first round left its results in these
            // polygons. Without it, a corner the pass failed to write would still hold the right
            // colour and go unnoticed.
            for (int k = 0; k < 3; ++k) polygons[p].colors[k] = polygons[p].speculars[k] = 0xDEADu;
            const Shaded kept = shade(p);
            // Comparing bytes is sound here: the struct is seven 32-bit words, with no padding
            // between them.
            EXPECT_EQ(std::memcmp(&kept, &alone[p], sizeof kept), 0) << "trial " << trial << " polygon " << p;
        }
        // The pass must be closed before the next trial, whose first round again lights every
        // corner outside a pass and uses new vertices, normals and materials.
        EndCornerShadePass();
    }
    CurrentCamera = nullptr;
}

// Only a corner the lights shade carries a highlight: a textured specular face whose three corners all
// have vertex colours keeps its flags and its speculars; one lit corner sets bit 17.
TEST(KeptCornerIdentity, SeparateSpecularNeedsACornerTheLightsShade) {
    InitFastRSqrtTable();
    Camera camera{};
    camera.eyeLighting = {0.0f, 0.0f, -10.0f};
    CurrentCamera = &camera;
    MeshVertex vertices[3]{};
    // The colour sits above the low byte: 0x40302000 is expected to come out as the corner colour
    // 0x403020.
    for (MeshVertex &v : vertices) v.word = 0x40302000u;
    vertices[1].modelPosition = {1.0f, 0.0f, 0.0f};
    vertices[2].modelPosition = {0.0f, 1.0f, 0.0f};
    // The normal points down the z axis towards both the light and the eye at z = -10, so a corner
    // the lights do shade faces them and can show a highlight.
    Vector3 normal = {0.0f, 0.0f, -1.0f};
    Material material{};
    material.flags = MaterialFlagSpecular;
    material.specular[0] = material.specular[1] = material.specular[2] = 100.0f;
    material.specularLevel = 1.0f;
    Light light{};
    light.flags = LightFlagOn | LightFlagDiffuse | LightFlagSpecular | LightTypeOmni;
    light.positionWorking = {0.0f, 0.0f, -10.0f};
    light.color[0] = light.color[1] = light.color[2] = 1.0f;
    light.intensity = 1.0f;
    std::vector<Light *> lights(KIRO_MESH_MAX_LIGHTS + 1, nullptr);
    lights[0] = &light;
    MeshPolygon polygon{};
    polygon.vertexIndex[1] = 1;
    polygon.vertexIndex[2] = 2;
    // A recognisable filler: if it is still there after shading, the specular was not written.
    polygon.speculars[0] = polygon.speculars[1] = polygon.speculars[2] = 0xABCDEFu;
    Mesh mesh{};
    mesh.kind = MeshKindRigid;
    mesh.vertexCount = 3;
    mesh.vertices = vertices;
    mesh.cornerNormals = &normal;
    mesh.cornerNormalCount = 1;
    mesh.polygons = &polygon;
    mesh.polygonCount = 1;
    mesh.worldMatrix = IdentityMatrix();
    mesh.lights = lights.data();
    SetupMeshLights(&mesh);
    const uint32_t textured = MeshShadeGouraud | MeshRenderSolid | MeshTextureSlot0;
    uint32_t flags = textured;
    // All three corners have vertex colours here, so the flags must come back without bit 17. The
    // second call below relies on that when it passes the same variable on.
    ShadeFaceGouraud(&mesh, &polygon, &flags, &material);
    EXPECT_EQ(flags, textured);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(polygon.colors[k], 0x403020u);
        EXPECT_EQ(polygon.speculars[k], 0xABCDEFu);
    }
    // A zero word takes away the vertex colour of this one corner, so the lights shade it while
    // the other two keep theirs. That is enough to set the flag for the whole face.
    vertices[2].word = 0;
    ShadeFaceGouraud(&mesh, &polygon, &flags, &material);
    EXPECT_EQ(flags, textured | 0x20000u);
    // Just the fact that this specular was written is checked, not its value.
    EXPECT_NE(polygon.speculars[2], 0xABCDEFu);
    CurrentCamera = nullptr;
}

}  // namespace
