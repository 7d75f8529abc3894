// The lighting walks a mesh's light table up to its first null slot and counts no slots, so the slot
// after the last must stay null whatever the light binding does to the table; and a table shaded to its
// last slot must give what that slot's light gives alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "core/fast_sqrt.h"
#include "kiro/camera.h"
#include "kiro/light.h"
#include "kiro/material.h"
#include "kiro/mesh.h"
#include "kiro/mesh_modes.h"
#include "lit_triangle_scene.h"
#include "raster/render_state.h"
#include "render/lighting/shading.h"

namespace {

const Vector3 kOrigin = {0.0f, 0.0f, 0.0f};
const float kWhite[4] = {1.0f, 1.0f, 1.0f, 0.0f};

// One triangle with its own light table block, as CreateMesh lays it out.
Mesh *MakeLitTriangle() {
    Mesh *mesh = CreateMesh(3, 1, 0xFFFFFF);
    if (mesh == nullptr) return nullptr;
    SetMeshVertex(mesh, 0, 0.0f, 0.0f, 0.0f);
    SetMeshVertex(mesh, 1, 1.0f, 0.0f, 0.0f);
    SetMeshVertex(mesh, 2, 0.0f, 1.0f, 0.0f);
    SetMeshTriPolygon(mesh, 0, 0, 1, 2, 0, 0);
    return ValidateMesh(mesh);
}

// What the binding promises, kept beside it: lights in the order they came, no duplicates, the full
// table refusing more, a removal closing the gap.
struct TableModel {
    std::vector<Light *> lights;
    void Assign(Light *light) {
        if (std::find(lights.begin(), lights.end(), light) != lights.end()) return;
        if (lights.size() < static_cast<size_t>(KIRO_MESH_MAX_LIGHTS)) lights.push_back(light);
    }
    void Remove(Light *light) { lights.erase(std::remove(lights.begin(), lights.end(), light), lights.end()); }
};

enum class Step { Assign, Remove, Delete };

struct TerminatorCase {
    const char *name;
    int32_t filled;  // lights 0 .. filled - 1 assigned first, in order
    std::vector<std::pair<Step, int32_t>> steps;
};

const int32_t kLast = KIRO_MESH_MAX_LIGHTS - 1;

TEST(LightTableTerminator, StaysNullThroughEveryChangeOfTheTable) {
    const TerminatorCase cases[] = {
        {"one more than the table holds", KIRO_MESH_MAX_LIGHTS + 1, {}},
        {"full, first removed", KIRO_MESH_MAX_LIGHTS, {{Step::Remove, 0}}},
        {"full, last removed", KIRO_MESH_MAX_LIGHTS, {{Step::Remove, kLast}}},
        {"full, a middle light deleted", KIRO_MESH_MAX_LIGHTS, {{Step::Delete, 20}}},
        {"full, refilled after a removal",
         KIRO_MESH_MAX_LIGHTS,
         {{Step::Remove, 5}, {Step::Assign, KIRO_MESH_MAX_LIGHTS}, {Step::Assign, KIRO_MESH_MAX_LIGHTS + 1}}},
        {"full, three gone and three back",
         KIRO_MESH_MAX_LIGHTS,
         {{Step::Remove, 0},
          {Step::Remove, 1},
          {Step::Delete, 2},
          {Step::Assign, KIRO_MESH_MAX_LIGHTS + 1},
          {Step::Assign, 0},
          {Step::Assign, 1}}},
    };
    for (const TerminatorCase &c : cases) {
        SCOPED_TRACE(c.name);
        Mesh *mesh = MakeLitTriangle();
        ASSERT_NE(mesh, nullptr);
        std::vector<Light *> lights;
        for (int32_t i = 0; i < KIRO_MESH_MAX_LIGHTS + 2; ++i) {
            lights.push_back(CreateOmniLight(&kOrigin, kWhite, 1.0f, 0.0f, 100.0f, 0));
            ASSERT_NE(lights.back(), nullptr);
        }
        TableModel model;
        for (int32_t i = 0; i < c.filled; ++i) {
            AssignLightToMesh(lights[i], mesh);
            model.Assign(lights[i]);
        }
        for (const auto &[step, index] : c.steps) {
            Light *light = lights[index];
            switch (step) {
            case Step::Assign:
                AssignLightToMesh(light, mesh);
                model.Assign(light);
                break;
            case Step::Remove:
                RemoveLightFromMesh(light, mesh);
                model.Remove(light);
                break;
            case Step::Delete:
                DeleteLight(light);
                lights[index] = nullptr;
                model.Remove(light);
                break;
            }
        }
        std::vector<Light *> table;
        for (Light *const *slot = mesh->lights; *slot != nullptr; ++slot) {
            ASSERT_LT(table.size(), static_cast<size_t>(KIRO_MESH_MAX_LIGHTS)) << "the walk ran past the table";
            table.push_back(*slot);
        }
        EXPECT_EQ(table, model.lights);
        EXPECT_EQ(mesh->lights[KIRO_MESH_MAX_LIGHTS], nullptr);
        for (Light *light : lights) DeleteLight(light);
        DeleteMesh(mesh);
    }
}

// A triangle in z = 0 facing a light and the eye at (0, 0, -10), its table filled by each case.
class LightWalk : public ::testing::Test, protected LitTriangleScene {
protected:
    void SetUp() override {
        Place();
        normals[0] = {0.0f, 0.0f, 1.0f};
        normals[1] = {0.3f, 0.0f, 0.95393920f};
        normals[2] = {0.0f, -0.4f, 0.91651514f};

        shining.flags = LightFlagOn | LightFlagDiffuse | LightFlagSpecular | LightTypeOmni;
        shining.positionWorking = {1.0f, 2.0f, -10.0f};
        shining.color[0] = 0.9f;
        shining.color[1] = 0.6f;
        shining.color[2] = 0.3f;
        shining.intensity = 1.0f;
        // Dark in every way the walk skips a light: off, without a switch.
        darkOff = shining;
        darkOff.flags &= ~static_cast<uint32_t>(LightFlagOn);
        darkUnswitched = shining;
        darkUnswitched.flags &= ~static_cast<uint32_t>(LightFlagDiffuse | LightFlagSpecular);

        material.flags = MaterialFlagSpecular;
        material.ambient[0] = 10.0f;
        material.ambient[1] = 20.0f;
        material.ambient[2] = 30.0f;
        material.diffuse[0] = 100.0f;
        material.diffuse[1] = 150.0f;
        material.diffuse[2] = 200.0f;
        material.specular[0] = material.specular[1] = material.specular[2] = 40.0f;
        material.specularLevel = 1.0f;
        material.shininess = 10.0f;
    }
    void TearDown() override { Release(); }

public:
    struct Shaded {
        uint32_t flat, flatSpecular;
        std::array<uint32_t, 3> colors, speculars;
        uint32_t flags;
    };

protected:
    // The flat word and the three Gouraud corners, textured or not, from the table as it stands.
    Shaded Shade(uint32_t textureBits) {
        SetupMeshLights(&mesh);
        Shaded out{};
        ShadeFaceFlat(&mesh, &polygon, MeshShadeFlat | textureBits, &material);
        out.flat = polygon.colors[0];
        out.flatSpecular = polygon.speculars[0];
        uint32_t flags = MeshShadeGouraud | textureBits;
        ShadeFaceGouraud(&mesh, &polygon, &flags, &material);
        for (int k = 0; k < 3; ++k) {
            out.colors[k] = polygon.colors[k];
            out.speculars[k] = polygon.speculars[k];
        }
        out.flags = flags;
        return out;
    }

    Light shining{}, darkOff{}, darkUnswitched{};
    Material material{};
};

void ExpectSame(const char *name, uint32_t textureBits, const LightWalk::Shaded &got, const LightWalk::Shaded &alone) {
    SCOPED_TRACE(std::string(name) + (textureBits != 0 ? ", textured" : ", untextured"));
    EXPECT_EQ(got.flat, alone.flat);
    EXPECT_EQ(got.flatSpecular, alone.flatSpecular);
    EXPECT_EQ(got.colors, alone.colors);
    EXPECT_EQ(got.speculars, alone.speculars);
    EXPECT_EQ(got.flags, alone.flags);
}

TEST_F(LightWalk, AFullTableShadesAsItsOnlyShiningLightAlone) {
    for (const uint32_t textureBits : {0u, static_cast<uint32_t>(MeshTextureSlot0)}) {
        lights.fill(nullptr);
        lights[0] = &shining;
        const Shaded alone = Shade(textureBits);
        ASSERT_NE(alone.colors[0], 0u) << "the light must reach the triangle for the comparison to mean anything";

        struct Layout {
            const char *name;
            int32_t filled;   // slots 0 .. filled - 1 hold dark lights
            int32_t shining;  // then this slot holds the shining one
        };
        const Layout layouts[] = {
            {"shining light in the last slot of a full table", KIRO_MESH_MAX_LIGHTS - 1, kLast},
            {"shining light first, the table full of dark ones behind it", 0, 0},
            {"shining light in the middle", KIRO_MESH_MAX_LIGHTS / 2, KIRO_MESH_MAX_LIGHTS / 2},
        };
        for (const Layout &layout : layouts) {
            lights.fill(nullptr);
            for (int32_t slot = 0; slot < KIRO_MESH_MAX_LIGHTS; ++slot) {
                lights[slot] = (slot % 2 == 0) ? &darkOff : &darkUnswitched;
            }
            lights[layout.shining] = &shining;
            ExpectSame(layout.name, textureBits, Shade(textureBits), alone);
        }

        // The shining light in both last slots: the walk reads each of them, so the corners are lit
        // twice and differ from the lone light's.
        lights.fill(nullptr);
        for (int32_t slot = 0; slot < KIRO_MESH_MAX_LIGHTS; ++slot) lights[slot] = &darkOff;
        lights[kLast] = &shining;
        lights[kLast - 1] = &shining;
        const Shaded twice = Shade(textureBits);
        EXPECT_NE(twice.colors[0], alone.colors[0]) << "both shining slots at the table's end are lit";
    }
}

}  // namespace
