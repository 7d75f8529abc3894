// Lights: creation flags, names, colour scaling, switches, attenuation, positions and user objects.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "kiro/light.h"
#include "kiro/mesh.h"
#include "kiro/node.h"
#include "small_meshes.h"

namespace {

// Checks what creation and the setters store in a light, for the omni and the directional kind.
// Both helpers build from the constants below, so expected positions and colours trace back to
// them. Type and switches share one flags word, which is mostly compared whole, so a stray bit
// fails the test too. The last test hangs meshes on a light's two nodes and checks that deletion
// leaves no link or table entry behind.
const Vector3 kPosition = {1, 2, 3};
const Vector3 kTarget = {4, 5, 6};
// Already in the 0 to 1 range that a light stores, unlike the 0 to 255 arguments of SetLightColor.
// The nonzero fourth value shows that creation copies it, whereas SetLightColor sets it to 0.
const float kColor[4] = {0.25f, 0.5f, 0.75f, 0.125f};

Light *MakeOmni(uint32_t flags = 0) { return CreateOmniLight(&kPosition, kColor, 2.0f, 10.0f, 100.0f, flags); }
Light *MakeDirect(uint32_t flags = 0) { return CreateDirectLight(&kPosition, &kTarget, kColor, 3.0f, flags); }

// Returns the number behind the kind's word, so "Omni07" gives 7. Searching backwards from
// position 0 can match only at the start, which makes it a prefix test. It uses EXPECT because a
// fatal assertion cannot be used in a function that returns a value; std::stoi throws if no digits
// follow.
int NameCounter(const Light *light, const char *word) {
    const std::string name = light->name;
    EXPECT_EQ(name.rfind(word, 0), 0u) << name;
    return std::stoi(name.substr(std::string(word).size()));
}

TEST(LightCreate, OmniLight) {
    Light *light = MakeOmni();
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->node.type, NodeTypeLight);
    EXPECT_EQ(light->targetNode.type, 0) << "an omni light has no target node";
    EXPECT_EQ(light->flags, 0x60000002u) << "off, diffuse and specular switches on";
    for (int i = 0; i < 4; ++i) EXPECT_EQ(light->color[i], kColor[i]) << "copied unchanged";
    EXPECT_EQ(GetLightIntensity(light), 2.0f);
    EXPECT_EQ(GetLightNearAttenuation(light), 10.0f);
    EXPECT_EQ(GetLightFarAttenuation(light), 100.0f);
    EXPECT_EQ(light->position.z, 3.0f);
    DeleteLight(light);
}

TEST(LightCreate, DirectionalLightAndItsVariants) {
    // Creation flags are combined with the directional default 0x60000004: 0x11 gives 0x60000015,
    // and 0x80000000 creates the light already switched on as 0xE0000004.
    const struct {
        uint32_t creationFlags, flags;
    } cases[] = {{0, 0x60000004u}, {0x10, 0x60000014u}, {0x11, 0x60000015u}, {0x80000000u, 0xE0000004u}};
    for (const auto &c : cases) {
        Light *light = MakeDirect(c.creationFlags);
        ASSERT_NE(light, nullptr);
        EXPECT_EQ(light->flags, c.flags) << std::hex << c.creationFlags;
        EXPECT_EQ(light->node.type, NodeTypeLight);
        EXPECT_EQ(light->targetNode.type, NodeTypeLightTarget);
        // CreateDirectLight takes no distances, so both attenuation values must start at 0.
        EXPECT_EQ(GetLightNearAttenuation(light), 0.0f);
        EXPECT_EQ(GetLightFarAttenuation(light), 0.0f);
        Vector3 target;
        GetLightPosition(light, &target, 1);
        EXPECT_EQ(target.x, 4.0f);
        DeleteLight(light);
    }
}

TEST(LightCreate, EachKindCountsItsOwnNames) {
    Light *omni = MakeOmni();
    Light *direct = MakeDirect();
    Light *omni2 = MakeOmni();
    Light *direct2 = MakeDirect();
    ASSERT_TRUE(omni && direct && omni2 && direct2);
    // The two kinds are created alternately, so a counter shared between them would show a step of
    // 2 instead of 1.
    EXPECT_EQ(NameCounter(omni2, "Omni"), NameCounter(omni, "Omni") + 1);
    EXPECT_EQ(NameCounter(direct2, "Direct"), NameCounter(direct, "Direct") + 1);
    // The counters run on for the whole process, so the first name can be checked only if no
    // earlier test made a light of this kind.
    if (NameCounter(omni, "Omni") == 0) {
        EXPECT_EQ(std::string(omni->name), "Omni00");
    }
    if (NameCounter(direct, "Direct") == 0) {
        EXPECT_EQ(std::string(direct->name), "Direct00");
    }
    EXPECT_EQ(SetLightName(omni, "Key"), omni->name);
    EXPECT_EQ(std::string(omni->name), "Key");
    // 40 characters go in and the first 31 stay, still properly terminated.
    SetLightName(omni, "0123456789012345678901234567890123456789");
    EXPECT_EQ(std::string(omni->name), "0123456789012345678901234567890");
    for (Light *light : {omni, direct, omni2, direct2}) DeleteLight(light);
}

TEST(LightColor, ScaledTo0To1AndClamped) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Stored values are the input divided by 255 and limited to 0 and 1: 51 gives 0.2, 300 gives 1
    // and -3 gives 0. NaN must end as 0; it compares false with everything, so the order of the
    // comparisons in the clamp matters.
    const struct {
        float in[3];
        float stored[3];
    } cases[] = {
        {{255, 128, -3}, {1.0f, 0.5019608f, 0.0f}},
        {{0, 51, 300}, {0.0f, 0.2f, 1.0f}},
        {{nan, 255.5f, 1}, {0.0f, 1.0f, 0.003921569f}},
    };
    Light *light = MakeOmni();
    ASSERT_NE(light, nullptr);
    for (const auto &c : cases) {
        SetLightColor(light, c.in[0], c.in[1], c.in[2]);
        for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(light->color[i], c.stored[i]) << c.in[i];
        EXPECT_EQ(light->color[3], 0.0f);
        float out[4];
        GetLightColor(light, out);
        // Reading multiplies by 255 again, so a clamped input does not come back: 300 reads as
        // 255. The tolerance covers rounding on the way there and back.
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(out[i], c.stored[i] * 255.0f, 1e-4f);
        EXPECT_EQ(out[3], 0.0f);
    }
    SetLightColor(light, 255, 128, -3);
    float out[4];
    GetLightColor(light, out);
    EXPECT_NEAR(out[0], 255.0f, 1e-4f);
    EXPECT_NEAR(out[1], 128.0f, 1e-4f);
    EXPECT_EQ(out[2], 0.0f);
    DeleteLight(light);
}

TEST(LightStatus, EachSwitchSetOrCleared) {
    Light *light = MakeOmni();
    ASSERT_NE(light, nullptr);
    // The first two arguments set the on bit 0x80000000 and the attenuation bit 1, which turns
    // type 2 into 3. The third is diffuse, 0x20000000, and the fourth specular, 0x40000000.
    SetLightStatus(light, 1, 1, 0, 1);
    EXPECT_EQ(light->flags, 0xC0000003u) << "type 3, specular, on; diffuse off";
    EXPECT_EQ(light->flags & LightTypeMask, static_cast<uint32_t>(LightTypeOmniAttenuated));
    // Any nonzero value sets a switch, also 5 and -1. The result is the same word that creation
    // gives.
    SetLightStatus(light, 0, 0, 5, -1);
    EXPECT_EQ(light->flags, 0x60000002u);
    DeleteLight(light);

    Light *direct = MakeDirect(0x10);
    ASSERT_NE(direct, nullptr);
    SetLightStatus(direct, 1, 1, 1, 1);
    // 21 is 4 for directional, 16 from the creation flag and 1 for attenuation: switching must
    // keep the variant bit.
    EXPECT_EQ(direct->flags & LightTypeMask, 21u);
    DeleteLight(direct);
}

TEST(LightSetters, IntensityAttenuationPositionsAndUserObjects) {
    Light *light = MakeDirect();
    ASSERT_NE(light, nullptr);
    SetLightIntensity(light, 0.5f);
    EXPECT_EQ(GetLightIntensity(light), 0.5f);
    SetLightAttenuation(light, 50, 20);  // stored as given, even out of order
    EXPECT_EQ(GetLightNearAttenuation(light), 50.0f);
    EXPECT_EQ(GetLightFarAttenuation(light), 20.0f);
    const Vector3 p = {7, 8, 9}, t = {-7, -8, -9};
    SetLightPosition(light, &p, 0);
    // For positions, 0 selects the light and any other value tried here (1, 2 and 3) the target.
    SetLightPosition(light, &t, 3);
    Vector3 out;
    GetLightPosition(light, &out, 0);
    EXPECT_EQ(out.y, 8.0f);
    GetLightPosition(light, &out, 2);
    EXPECT_EQ(out.y, -8.0f);
    QvObject *one = reinterpret_cast<QvObject *>(&light->position);
    QvObject *two = reinterpret_cast<QvObject *>(&light->target);
    SetLightQvObject(light, one, 0);
    SetLightQvObject(light, two, 1);
    // For user objects 2 selects the same one as 0, and only 1 gives the second; GetLightPosition
    // treats 2 as the target.
    EXPECT_EQ(GetLightQvObject(light, 2), one);
    EXPECT_EQ(GetLightQvObject(light, 1), two);
    DeleteLight(light);
}

TEST(LightDelete, DetachesEverythingHungOnItsTwoNodes) {
    Mesh *parent = MakeTriangleMesh();
    Mesh *belowLight = MakeTriangleMesh();
    Mesh *belowTarget = MakeTriangleMesh();
    Light *light = MakeDirect();
    ASSERT_TRUE(parent && belowLight && belowTarget && light);
    AttachChildToNode(&parent->node, &light->node);
    AttachChildToNode(&parent->node, &light->targetNode);
    AttachChildToNode(&light->node, &belowLight->node);
    AttachChildToNode(&light->targetNode, &belowTarget->node);
    // The meshes below get the light only because the walk from the parent passes through the
    // light's own two nodes.
    AssignLightToMesh(light, parent);
    ASSERT_EQ(belowLight->lights[0], light);
    ASSERT_EQ(belowTarget->lights[0], light);

    // Deletion cuts the links that lead to the two lower meshes, yet their tables must be cleared
    // as well; once detached, they can no longer be reached from the parent.
    DeleteLight(light);
    EXPECT_EQ(parent->node.childCount, 0);
    EXPECT_EQ(belowLight->node.parent, nullptr);
    EXPECT_EQ(belowTarget->node.parent, nullptr);
    EXPECT_EQ(parent->lights[0], nullptr);
    EXPECT_EQ(belowLight->lights[0], nullptr);
    EXPECT_EQ(belowTarget->lights[0], nullptr);
    // The three meshes are separate roots by now, so each needs its own deletion.
    DeleteMesh(parent);
    DeleteMesh(belowLight);
    DeleteMesh(belowTarget);
}

}  // namespace
