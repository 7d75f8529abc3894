// Materials: names, colours, highlight, alpha and mode settings, and which polygon sides use them.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "kiro/engine.h"
#include "scene_model_fixtures.h"

namespace {

using kiro_test::BareNode;

// Checks the material functions by comparing struct fields and getter results after each call. The
// tests of colour, highlight, alpha, mode and name setters use a zeroed stack material, so what
// they read comes from the setters, and several steps depend on what earlier steps left in it.
// Creation and deletion go through CreateMaterial and DeleteMaterial, including removal from
// scenes. The FaceMaterials tests share a fixture with a three-polygon mesh and materials a and b,
// and follow which polygon side points to which material, the default one included.
std::string ExpectedName(int counter) {
    char text[32];
    // One digit gets a leading zero, so 9 gives Material09 and 10 gives Material10.
    std::snprintf(text, sizeof text, counter < 10 ? "Material0%d" : "Material%d", counter);
    return text;
}

TEST(Materials, NamesCountUpWithTwoDigitsAtLeast) {
    // The counter is global, so the sequence is checked from wherever it stands.
    Material *first = CreateMaterial(nullptr);
    ASSERT_EQ(std::strncmp(first->name, "Material", 8), 0);
    // atoi reads base 10 despite the leading zero, so "08" gives 8.
    const int start = std::atoi(first->name + 8);
    EXPECT_EQ(first->name, ExpectedName(start));
    DeleteMaterial(first);
    // A deleted material does not give its number back. Twelve steps pass from one digit to two
    // whenever start is below 10: start 3 covers 04 to 15.
    for (int i = 1; i <= 12; ++i) {
        Material *material = CreateMaterial(nullptr);
        EXPECT_EQ(material->name, ExpectedName(start + i));
        DeleteMaterial(material);
    }
}

TEST(Materials, TemplateIsCopiedWholeButNamedAnew) {
    Material templ{};
    templ.flags = 0x700003;
    templ.clientWord = 0x030201;
    templ.shininess = 12.0f;
    std::strcpy(templ.name, "Template");
    Material *copy = CreateMaterial(&templ);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->flags, 0x700003u);
    EXPECT_EQ(copy->clientWord, 0x030201u);
    EXPECT_EQ(copy->shininess, 12.0f);
    EXPECT_STRNE(copy->name, "Template");
    // Without a template the material starts zeroed, even the fourth diffuse component that
    // SetMaterialColor would set to 255.
    Material *blank = CreateMaterial(nullptr);
    EXPECT_EQ(blank->flags, 0u);
    EXPECT_EQ(blank->diffuse[3], 0.0f);
    DeleteMaterial(copy);
    DeleteMaterial(blank);
    DeleteMaterial(nullptr);
}

TEST(Materials, ColorsAreClampedWithAFourthComponentOf255) {
    Material m{};
    // -5 becomes 0, 300 becomes 255 and 128 passes unchanged; the fourth component has no argument
    // and is still written.
    SetMaterialColor(&m, MaterialColorDiffuse, -5, 300, 128);
    EXPECT_EQ(m.diffuse[0], 0.0f);
    EXPECT_EQ(m.diffuse[1], 255.0f);
    EXPECT_EQ(m.diffuse[2], 128.0f);
    EXPECT_EQ(m.diffuse[3], 255.0f);
    // NaN fails every ordered comparison, so a clamp must be arranged to turn it into 0 instead of
    // letting it through.
    SetMaterialColor(&m, MaterialColorAmbient, std::numeric_limits<float>::quiet_NaN(), 1, 2);
    EXPECT_EQ(m.ambient[0], 0.0f);
    SetMaterialColor(&m, MaterialColorEmissive, 1, 2, 3);
    EXPECT_EQ(m.emissive[2], 3.0f);
    SetMaterialColor(&m, MaterialColorSpecular, 4, 5, 6);
    EXPECT_EQ(m.specular[0], 4.0f);
    const Material before = m;
    SetMaterialColor(&m, 4, 9, 9, 9);  // no such colour: nothing happens
    EXPECT_EQ(std::memcmp(&m, &before, sizeof m), 0);

    // These compare addresses: the getter returns the array inside the material, not a copy, so
    // writing through the result changes the material. Valid indices run from 0 to 3.
    EXPECT_EQ(GetMaterialColor(&m, 0), m.ambient);
    EXPECT_EQ(GetMaterialColor(&m, 1), m.diffuse);
    EXPECT_EQ(GetMaterialColor(&m, 2), m.emissive);
    EXPECT_EQ(GetMaterialColor(&m, 3), m.specular);
    EXPECT_EQ(GetMaterialColor(&m, 4), nullptr);
}

TEST(Materials, HighlightSwitchFollowsShininessAndLevel) {
    Material m{};
    SetMaterialShininess(&m, 0.4f);
    EXPECT_EQ(m.flags & MaterialFlagSpecular, MaterialFlagSpecular);
    // -0.0f compares equal to zero although its sign bit is set, so the switch must depend on the
    // value and not on the bits.
    SetMaterialShininess(&m, -0.0f);  // off, the old shininess kept
    EXPECT_EQ(m.flags & MaterialFlagSpecular, 0u);
    EXPECT_EQ(GetMaterialShininess(&m), 0.4f);

    Material dull{};
    SetMaterialSpecularLevel(&dull, 2.0f);  // stored, but no highlight without shininess
    EXPECT_EQ(GetMaterialSpecularLevel(&dull), 2.0f);
    EXPECT_EQ(dull.flags & MaterialFlagSpecular, 0u);
    // The highlight comes back because the shininess of 0.4 was kept when it was switched off
    // above.
    SetMaterialSpecularLevel(&m, 3.0f);
    EXPECT_EQ(m.flags & MaterialFlagSpecular, MaterialFlagSpecular);
    // Level zero only clears the flag; the stored level stays 3, just as a zero shininess keeps
    // the old one.
    SetMaterialSpecularLevel(&m, 0.0f);
    EXPECT_EQ(m.flags & MaterialFlagSpecular, 0u);
    EXPECT_EQ(GetMaterialSpecularLevel(&m), 3.0f);
}

TEST(Materials, AlphaAndColorOperation) {
    Material m{};
    const struct {
        int32_t level;
        int32_t stored;
    } levels[] = {{300, 255}, {-1, 0}, {128, 128}, {255, 255}};
    for (const auto &test : levels) {
        SetMaterialAlphaLevel(&m, test.level);
        EXPECT_EQ(GetMaterialAlphaLevel(&m), test.stored);
    }
    // Mode 4 comes right after 3, so the 0 read back shows that an unknown mode resets the field
    // instead of leaving it alone.
    const struct { uint32_t mode, stored; } modes[] = {{2, 2}, {3, 3}, {4, 0}, {0xFFFFFFFF, 0}, {1, 1}};
    for (const auto &test : modes) {
        SetMaterialAlphaMode(&m, test.mode);
        EXPECT_EQ(GetMaterialAlphaMode(&m), test.stored);
    }
    SetMaterialColorOp(&m, 0x123456, 5);
    EXPECT_EQ(m.flags & MaterialFlagColorOp, MaterialFlagColorOp);
    EXPECT_EQ(m.colorOpColor, 0x123456u);
    // A zero last argument switches the operation off, yet the new colour is stored all the same.
    SetMaterialColorOp(&m, 0x654321, 0);
    EXPECT_EQ(m.flags & MaterialFlagColorOp, 0u);
    EXPECT_EQ(m.colorOpColor, 0x654321u);
}

TEST(Materials, ModeSetters) {
    Material m{};
    // The start value holds one texture bit, cull bit 0x20 and all three shade bits, so each
    // setter below can be seen to keep the others' bits.
    m.flags = 0x800000 | 0x27;
    SetMaterialRenderMode(&m, 0x300040);
    EXPECT_EQ(GetMaterialRenderMode(&m), 0x300040u);
    EXPECT_EQ(m.flags & 0x800000u, 0x800000u);  // texture bits untouched
    SetMaterialRenderMode(&m, 0);               // no render bits: only bit 6 follows
    EXPECT_EQ(GetMaterialRenderMode(&m), 0x300000u);
    SetMaterialShadeMode(&m, 8);  // no shade bits: nothing
    EXPECT_EQ(GetMaterialShadeMode(&m), 7u);
    SetMaterialShadeMode(&m, 3);
    EXPECT_EQ(GetMaterialShadeMode(&m), 3u);
    // 0x40 lies outside the cull bits, so the earlier 0x20 remains.
    SetMaterialCullMode(&m, 0x40);
    EXPECT_EQ(GetMaterialCullMode(&m), 0x20u);
    SetMaterialCullMode(&m, 0x08);
    EXPECT_EQ(GetMaterialCullMode(&m), 0x08u);
    // What is left is texture 0x800000, render 0x300000, cull 0x08 and shade 0x03.
    EXPECT_EQ(m.flags, 0x80000Bu | 0x300000u);
}

TEST(Materials, NamesAreCutToTheField) {
    Material m{};
    std::memset(&m.colorOpColor, 0x5A, sizeof m.colorOpColor);
    const std::string longName(40, 'x');
    char *stored = SetMaterialName(&m, longName.c_str());
    EXPECT_EQ(stored, m.name);
    EXPECT_EQ(std::string(m.name), std::string(31, 'x'));
    EXPECT_EQ(m.userObject, nullptr);  // nothing written past the field
    // The shorter name needs its own terminator, or the x characters of the long one would follow
    // it.
    SetMaterialName(&m, "Short");
    EXPECT_STREQ(m.name, "Short");
}

TEST(Materials, UserObject) {
    Material m{};
    // Only the address is stored and compared, so no real object is needed.
    QvObject *object = reinterpret_cast<QvObject *>(&m);
    SetMaterialQvObject(&m, object);
    EXPECT_EQ(GetMaterialQvObject(&m), object);
}

TEST(Materials, DeletingAMaterialTakesItOutOfEveryScene) {
    Scene *first = CreateScene();
    Scene *second = CreateScene();
    Material *material = CreateMaterial(nullptr);
    AssignMaterialToScene(first, material);
    AssignMaterialToScene(second, material);
    // Both scenes hold the pointer, so one deletion must clear it from each; otherwise a scene
    // would keep a pointer to freed memory.
    DeleteMaterial(material);
    EXPECT_EQ(GetSceneNumberOfMaterials(first), 0);
    EXPECT_EQ(GetSceneNumberOfMaterials(second), 0);
    DeleteWholeScene(first);
    DeleteWholeScene(second);
}

class FaceMaterials : public testing::Test {
protected:
    void SetUp() override {
        mesh = kiro_test::MakeActiveMesh(3);
        a = CreateMaterial(nullptr);
        b = CreateMaterial(nullptr);
        SetMaterialName(a, "A");
        SetMaterialName(b, "B");
    }
    // The mesh goes first, while the materials its polygons point to still exist. It does not own
    // them, so they are deleted separately.
    void TearDown() override {
        DeleteMesh(mesh);
        DeleteMaterial(a);
        DeleteMaterial(b);
    }
    Mesh *mesh = nullptr;
    Material *a = nullptr;
    Material *b = nullptr;
};

TEST_F(FaceMaterials, SetMaterialBySide) {
    // Side 0 is the front, 1 the back and 2 both; 3 is refused with 0.
    EXPECT_EQ(SetMaterial(mesh, a, 3, 0), 0);
    EXPECT_EQ(SetMaterial(mesh, a, 0, 0), 1);
    EXPECT_EQ(SetMaterial(mesh, b, 1, 0), 1);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(GetFaceMaterial(mesh, i, 0), a);
        EXPECT_EQ(GetFaceMaterial(mesh, i, 1), b);
        // Reading side 2 gives the front material, even where the back differs.
        EXPECT_EQ(GetFaceMaterial(mesh, i, 2), a);
    }
    EXPECT_EQ(GetMaterial(mesh, 0), a);
    EXPECT_EQ(GetMaterial(mesh, 1), b);
    EXPECT_EQ(GetMaterial(mesh, 2), a);
    EXPECT_EQ(GetMaterial(mesh, 3), nullptr);
    EXPECT_EQ(SetMaterial(mesh, nullptr, 2, 0), 1);  // null: the default material
    EXPECT_EQ(GetMaterial(mesh, 1), &mesh->defaultMaterial);
    // With no polygon to read, the result is null and not the default material.
    Mesh *empty = CreateMesh(0, 0, 0);
    EXPECT_EQ(GetMaterial(empty, 0), nullptr);
    DeleteMesh(empty);
}

TEST_F(FaceMaterials, RecursionReachesChildMeshesAndSkipsOtherNodes) {
    Mesh *child = kiro_test::MakeActiveMesh(1);
    BareNode light(NodeTypeLight);
    AttachChildToNode(&mesh->node, &light.node);
    // The light was attached first, so the walk has to pass a node that is not a mesh before it
    // reaches the child.
    AttachChildToNode(&mesh->node, &child->node);
    SetMaterial(mesh, a, 2, 0);
    EXPECT_EQ(GetMaterial(child, 0), &child->defaultMaterial);
    SetMaterial(mesh, a, 2, 1);
    EXPECT_EQ(GetMaterial(child, 1), a);
    SetMaterial(mesh, nullptr, 0, 1);  // each mesh gets its own default material
    EXPECT_EQ(GetMaterial(child, 0), &child->defaultMaterial);
    EXPECT_EQ(GetMaterial(mesh, 0), &mesh->defaultMaterial);
    // The light is a local object, so it must leave the tree before TearDown deletes the mesh.
    DetachChildFromNode(&mesh->node, &light.node);
}

TEST_F(FaceMaterials, FaceMaterialWithQuadFlagAndBadArguments) {
    // The fourth argument extends the call to the next polygon, so 0 and 1 both get a, on the
    // front only.
    EXPECT_EQ(SetFaceMaterial(mesh, 0, a, 1, 0), 1);
    EXPECT_EQ(GetFaceMaterial(mesh, 0, 0), a);
    EXPECT_EQ(GetFaceMaterial(mesh, 1, 0), a);
    EXPECT_EQ(GetFaceMaterial(mesh, 1, 1), &mesh->defaultMaterial);
    EXPECT_EQ(SetFaceMaterial(mesh, 2, b, 1, 2), 1);  // the last polygon: only it
    EXPECT_EQ(GetFaceMaterial(mesh, 2, 1), b);
    EXPECT_EQ(SetFaceMaterial(mesh, 3, b, 0, 0), 1);  // out of range: nothing, still 1
    EXPECT_EQ(SetFaceMaterial(mesh, -1, b, 0, 0), 1);
    // A bad side returns 0, whereas a bad index returns 1, so the result alone does not tell
    // whether anything was set.
    EXPECT_EQ(SetFaceMaterial(mesh, 0, b, 0, 5), 0);
    EXPECT_EQ(GetFaceMaterial(mesh, 0, 0), a);
    EXPECT_EQ(GetFaceMaterial(mesh, 3, 0), nullptr);
    EXPECT_EQ(GetFaceMaterial(mesh, 0, 3), nullptr);
}

TEST_F(FaceMaterials, ByNameAndRemoval) {
    SetFaceMaterial(mesh, 1, b, 0, 1);
    SetFaceMaterial(mesh, 2, a, 0, 0);
    EXPECT_EQ(GetMaterialByName(mesh, "B"), b);  // polygon 1's back before polygon 2's front
    EXPECT_EQ(GetMaterialByName(mesh, "A"), a);
    EXPECT_EQ(GetMaterialByName(mesh, "C"), nullptr);
    // Removal puts the mesh's default material in place of b, and leaves a alone. b itself still
    // exists until TearDown.
    RemoveMaterialFromMesh(b, mesh);
    EXPECT_EQ(GetFaceMaterial(mesh, 1, 1), &mesh->defaultMaterial);
    EXPECT_EQ(GetFaceMaterial(mesh, 2, 0), a);
    EXPECT_EQ(GetMaterialByName(mesh, "B"), nullptr);
}

}  // namespace
