// The bone, root-bone and footstep tests.
#include <gtest/gtest.h>

#include "kiro_testing/host_scene.h"
#include "scene/bone_tests.h"

using kiro::testing::HostScene;

// The dummy above the Biped body is there for the hierarchy and is not itself asked about. Bone
// objects count as bones from host version 4 on, so that expectation depends on the build. Null
// and the scene root must both be answered with 0.
TEST(BoneTests, WhatIsABone) {
    HostScene s;
    INode *helper = s.AddBoneHelper("Bone01");
    INode *child = s.AddBoneHelper("Bone02").Under(helper);
    INode *object = s.AddBoneObject("BoneObj");
    INode *body = s.AddBipedBody("Bip01 Pelvis").Under(s.AddDummy("Bip01"));
    INode *part = s.AddBipedPart("Bip01 Spine").Under(body);
    INode *steps = s.AddFootsteps("Bip01 Footsteps");
    INode *mesh = s.AddMesh("Box01");

    EXPECT_EQ(IsBoneNode(helper), 1);
    EXPECT_EQ(IsBoneNode(child), 1);
    EXPECT_EQ(IsBoneNode(object), KIRO_HOST_VERSION >= 4 ? 1 : 0);
    EXPECT_EQ(IsBoneNode(body), 1);
    EXPECT_EQ(IsBoneNode(part), 1);
    EXPECT_EQ(IsBoneNode(steps), 0);
    EXPECT_EQ(IsBoneNode(mesh), 0);
    EXPECT_EQ(IsBoneNode(nullptr), 0);
    EXPECT_EQ(IsBoneNode(s.Root()), 0);
    EXPECT_EQ(IsBoneState(part, ObjectState(nullptr)), 1) << "the controller decides without an object";
}

// Bone02 hangs under another bone and so is no root, while Bone01 at the top of the scene is one.
// Null and the scene root give 0 here too.
TEST(BoneTests, RootsAndFootsteps) {
    HostScene s;
    INode *helper = s.AddBoneHelper("Bone01");
    INode *child = s.AddBoneHelper("Bone02").Under(helper);
    INode *body = s.AddBipedBody("Bip01 Pelvis").Under(s.AddDummy("Bip01"));
    INode *steps = s.AddFootsteps("Bip01 Footsteps");

    EXPECT_EQ(IsRootBoneNode(helper), 1);
    EXPECT_EQ(IsRootBoneNode(child), 0);
    EXPECT_EQ(IsRootBoneNode(body), 1) << "the Biped body is a root wherever it hangs";
    EXPECT_EQ(IsRootBoneNode(nullptr), 0);
    EXPECT_EQ(IsRootBoneNode(s.Root()), 0);
    // The state passed is empty in all three calls, so the answer 1 has to come from the node
    // itself.
    EXPECT_EQ(IsFootstepNode(steps, ObjectState()), 1);
    EXPECT_EQ(IsFootstepNode(helper, ObjectState()), 0);
    EXPECT_EQ(IsFootstepNode(nullptr, ObjectState()), 0);
}
