// The round trip over scenes that reach the transforms, skins and bone motion: the scene file read back
// gives the host's world vertices and bone poses at every sampled time.
#include <fstream>
#include <numbers>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "files/single_object_files.h"
#include "roundtrip/roundtrip_fixture.h"
#include "sample_scene.h"
#include "scene_json/scene_json.h"

namespace roundtrip_test {
namespace {

// A turning, travelling chain of bone helpers: the first under the scene root (or under `under`),
// each other bone under the one before, 10 units along its parent's y axis, keyed over the scene's
// range. Every bone turns at its own steady speed, so that linear keys at every frame follow it exactly.
std::vector<INode *> AddChain(kiro::testing::HostScene &scene, ModelBinding &model,
                              const std::vector<std::string> &names, double speed = 1.0, INode *under = nullptr) {
    const Interval range = scene.Host().GetAnimRange();
    std::vector<INode *> bones;
    for (size_t i = 0; i < names.size(); ++i) {
        INode *bone = scene.AddBoneHelper(names[i]);
        const double w = speed * (0.3 + 0.1 * static_cast<double>(i)) * std::numbers::pi / 4800.0;
        const int axis = static_cast<int>(i % 3);
        INode *parent = i == 0 ? under : bones.back();
        if (parent == nullptr) {
            model.Animate(bone, range,
                          [w](TimeValue t) { return Turn(0, w * t).Then(Translate(5 + 0.002 * t, 3, 1)); });
        } else {
            parent->AttachChild(bone, 0);
            model.Animate(bone, range, [w, axis](TimeValue t) { return Turn(axis, w * t).Then(Translate(0, 10, 0)); });
        }
        bones.push_back(bone);
    }
    return bones;
}

// A node that travels and turns about the host's z axis over the scene's range.
void Travel(kiro::testing::HostScene &scene, ModelBinding &model, INode *node, const D3 &from) {
    model.Animate(node, scene.Host().GetAnimRange(), [from](TimeValue t) {
        return Turn(2, 0.4 + 0.2 * std::numbers::pi * t / 4800.0)
            .Then(Translate(from[0] + 0.003 * t, from[1], from[2] - 0.001 * t));
    });
}

}  // namespace

void RoundTripTest::AddMovingHierarchy() {
    const Interval range = scene.Host().GetAnimRange();
    const std::vector<D3> triangle = {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}};
    INode *carrier = scene.AddDummy("Carrier");
    Travel(scene, model, carrier, {10, -5, 2});
    INode *spinner = AddMeshOf("Spinner", triangle);
    carrier->AttachChild(spinner, 0);
    model.Animate(spinner, range, [](TimeValue t) {
        return Turn(0, 0.3 + 0.5 * std::numbers::pi * t / 4800.0).Then(Translate(0, 6, 1));
    });
    INode *slider = AddMeshOf("Slider", triangle);
    spinner->AttachChild(slider, 0);
    model.Animate(slider, range, [](TimeValue t) { return Turn(1, 0.2).Then(Translate(3 + 0.002 * t, 0, -2)); });
    INode *top = AddMeshOf("Top", triangle);
    Travel(scene, model, top, {-12, 8, 4});
}

namespace {

// The bone names of a file's BON chunks, in file order.
std::vector<std::string> BoneNames(const kiro::reader::ReadBackFile &file) {
    std::vector<std::string> names;
    for (const kiro::reader::ReadBackChunk &chunk : file.chunks) {
        if (chunk.bone) names.push_back(chunk.bone->name);
    }
    return names;
}

}  // namespace

// A mesh under a non-uniformly scaled parent, turned against the scale's axes, and meshes whose
// geometry sits away from their pivots.
TEST_F(RoundTripTest, TransformsGiveTheHostsWorldVertices) {
    INode *stretched = AddMeshOf("Stretched", {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}});
    model.Place(stretched, Scale(1, 1, 2));
    INode *turned = AddMeshOf("Turned", {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}});
    stretched->AttachChild(turned, 0);
    model.Place(turned, Turn(0, std::numbers::pi / 4).Then(Translate(0, 0, 5)));

    INode *holder = scene.AddDummy("Holder");
    model.Place(holder, Translate(50, 0, 0));
    INode *offsetChild = AddMeshOf("OffsetChild", {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}});
    holder->AttachChild(offsetChild, 0);
    model.Place(offsetChild, Turn(2, 0.5).Then(Translate(0, 10, 0)));
    model.Offset(offsetChild, Turn(1, 0.3).Then(Translate(10, 0, 0)));
    INode *offsetTop = AddMeshOf("OffsetTop", {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}});
    model.Place(offsetTop, Turn(0, 0.7).Then(Translate(-20, 4, 0)));
    model.Offset(offsetTop, Translate(0, 0, 7));

    CheckAll(Export());
}

// A travelling, turning dummy carrying a turning mesh, which carries a mesh moving along its parent's
// axes; and a mesh at the top that travels and turns.
TEST_F(RoundTripTest, AMovingHierarchy) {
    AddMovingHierarchy();
    CheckAll(Export());
}

// The moving hierarchy under parents the files and the preview do not link: a light, and a dummy the
// user unticks once the preview is built. The meshes stand in the world and move as the host has them.
TEST_F(RoundTripTest, MeshesUnderUnlinkedParents) {
    AddMovingHierarchy();
    INode *lamp = scene.AddLight("Lamp");
    Travel(scene, model, lamp, {30, 10, 5});
    INode *lit = AddMeshOf("Lit", {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}});
    lamp->AttachChild(lit, 0);
    model.Animate(lit, scene.Host().GetAnimRange(),
                  [](TimeValue t) { return Turn(0, 0.0004 * t).Then(Translate(2 + 0.001 * t, 4, 0)); });
    ASSERT_EQ(BuildPreview(), 1);
    Node("Carrier")->kindFlags &= ~NODE_EXPORT;
    EXPECT_EQ(SaveScene("scene.scn"), 1);
    CheckAll(kiro::reader::ReadBack(ReadBack("scene.scn")));
}

// Meshes skinned on two skeletons, with weights that do not sum to 1 in the host.
TEST_F(RoundTripTest, SkinsOnTwoSkeletons) {
    const std::vector<INode *> a = AddChain(scene, model, {"RootA", "A1", "A2"});
    const std::vector<INode *> b = AddChain(scene, model, {"RootB", "B1"}, 2.0);
    AddSkinnedMesh("SkinA", {{5, 12, 1}, {6, 22, 2}, {4, 8, 0}},
                   {{{a[1], 0.5}, {a[2], 0.5}}, {{a[2], 1.0}}, {{a[1], 0.3}, {a[0], 0.2}}});
    AddSkinnedMesh("SkinB", {{5, 13, 1}, {7, 3, 1}, {5, 6, 2}},
                   {{{b[1], 1.0}}, {{b[0], 1.0}}, {{b[0], 0.25}, {b[1], 0.25}}});
    const kiro::reader::ReadBackFile file = Export();
    CheckAll(file);
    CheckPreviewSkins();
}

// Bone names of 64 characters and more, which the files and the engine keep cut.
TEST_F(RoundTripTest, LongBoneNames) {
    const std::string root(70, 'R');
    const std::string child = std::string(66, 'C') + "hild";
    const std::vector<INode *> bones = AddChain(scene, model, {root, child, "Tip"});
    AddSkinnedMesh("Skin", {{5, 12, 1}, {6, 22, 2}, {4, 8, 0}},
                   {{{bones[1], 1.0}}, {{bones[2], 0.6}, {bones[1], 0.4}}, {{bones[0], 1.0}}});
    CheckAll(Export());
    CheckPreviewSkins();
}

// A mesh whose name differs from a bone's only in letter case.
TEST_F(RoundTripTest, NameTwins) {
    AddMeshOf("a1", {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}});
    const std::vector<INode *> bones = AddChain(scene, model, {"R", "A1", "A2"});
    AddSkinnedMesh("Body", {{5, 12, 1}, {6, 22, 2}, {4, 8, 0}},
                   {{{bones[1], 1.0}}, {{bones[2], 1.0}}, {{bones[1], 0.5}, {bones[2], 0.5}}});
    CheckAll(Export());
    CheckPreviewSkins();
}

// A bone under a moving dummy inside a rig starts a skeleton of its own, between the rig's bones in the
// host's order: RootA -> A1 -> {dummy D -> C -> C1, A2 -> A3}. Each skeleton's bones are numbered in it,
// the bone under the dummy is posed in the world, and each skinned mesh file carries its own skeleton.
TEST_F(RoundTripTest, ABoneUnderADummyInsideARig) {
    const std::vector<INode *> a = AddChain(scene, model, {"RootA", "A1"});
    INode *dummy = scene.AddDummy("D");
    a[1]->AttachChild(dummy, 0);
    Travel(scene, model, dummy, {2, 4, 3});
    const std::vector<INode *> c = AddChain(scene, model, {"C", "C1"}, 1.5, dummy);
    const std::vector<INode *> tail = AddChain(scene, model, {"A2", "A3"}, 0.7, a[1]);
    AddSkinnedMesh("SkinA", {{5, 12, 1}, {6, 22, 2}, {4, 30, 0}},
                   {{{a[1], 1.0}}, {{tail[0], 0.5}, {a[1], 0.5}}, {{tail[1], 1.0}}});
    AddSkinnedMesh("SkinC", {{8, 14, 4}, {9, 25, 5}, {7, 20, 3}},
                   {{{c[0], 1.0}}, {{c[1], 1.0}}, {{c[0], 0.5}, {c[1], 0.5}}});
    const kiro::reader::ReadBackFile file = Export();
    CheckAll(file);
    CheckPreviewSkins();
    EXPECT_EQ(BoneNames(file), (std::vector<std::string>{"RootA", "A1", "A2", "A3", "C", "C1"}));

    const std::pair<const char *, std::vector<std::string>> skins[] = {{"SkinA", {"RootA", "A1", "A2", "A3"}},
                                                                       {"SkinC", {"C", "C1"}}};
    for (const auto &[name, bones] : skins) {
        const std::string path = std::string(name) + ".skn";
        ASSERT_EQ(SaveSkinnedMesh(Node(name), Win32Path(path).c_str()), 1) << name;
        Check(path);
        EXPECT_EQ(BoneNames(kiro::reader::ReadBack(ReadBack(path))), bones) << name;
    }
}

// Cameras under parents the file does not link, a moving light and an unticked moving dummy, keyed
// relative to them in the host: placed and keyed in the world.
TEST_F(RoundTripTest, CamerasUnderUnlinkedParents) {
    INode *light = scene.AddLight("Lamp");
    Travel(scene, model, light, {40, -10, 20});
    INode *dummy = scene.AddDummy("Stand");
    Travel(scene, model, dummy, {-30, 5, 0});
    for (INode *parent : {light, dummy}) {
        INode *camera = scene.AddCamera(std::string("Cam under ") + parent->GetName());
        parent->AttachChild(camera, 0);
        model.Animate(camera, scene.Host().GetAnimRange(), [](TimeValue t) { return Translate(10 + 0.004 * t, 5, 2); });
    }
    ASSERT_EQ(BuildPreview(), 1);
    Node("Stand")->kindFlags &= ~NODE_EXPORT;
    EXPECT_EQ(SaveScene("scene.scn"), 1);
    // Keyed: the two eyes and the lamp; the targets stand still under the root.
    EXPECT_EQ(CheckPlacedObjects(kiro::reader::ReadBack(ReadBack("scene.scn"))), 3u);
}

// Animation ranges that start before 0 and after it.
class RangeRoundTripTest : public RoundTripTest,
                           public ::testing::WithParamInterface<std::pair<TimeValue, TimeValue>> {};

TEST_P(RangeRoundTripTest, BonesAndSkinsFollowTheHost) {
    scene.Host().SetAnimRange(Interval(GetParam().first, GetParam().second));
    AddMovingHierarchy();
    const std::vector<INode *> bones = AddChain(scene, model, {"Root", "Arm", "Hand"});
    AddSkinnedMesh("Skin", {{5, 12, 1}, {6, 22, 2}, {4, 8, 0}},
                   {{{bones[1], 1.0}}, {{bones[2], 0.6}, {bones[1], 0.4}}, {{bones[0], 1.0}}});
    CheckAll(Export());
}

INSTANTIATE_TEST_SUITE_P(BeforeAndAfterZero, RangeRoundTripTest,
                         ::testing::Values(std::make_pair(-800, 4800), std::make_pair(1600, 4800)));

// The built-in sample and the example scenes, read as the host program reads them.
class SceneFileRoundTripTest : public RoundTripTest, public ::testing::WithParamInterface<const char *> {};

TEST_P(SceneFileRoundTripTest, FilesAndPreviewGiveTheHostsScene) {
    const std::string name = GetParam();
    if (name == "sample") {
        ASSERT_TRUE(kirohost::WriteSampleBitmap((Folder() / kirohost::kSampleBitmapName).string()));
        ASSERT_NO_FATAL_FAILURE(BuildFromText(kirohost::SampleSceneText(kirohost::kSampleBitmapName), "sample"));
    } else {
        ASSERT_NO_FATAL_FAILURE(BuildFromFile(std::string(KIRO_EXAMPLE_SCENES_DIR) + "/" + name + ".json"));
    }
    const kiro::reader::ReadBackFile file = Export();
    LearnSkins();
    CheckAll(file);
    CheckPreviewSkins();
}

INSTANTIATE_TEST_SUITE_P(Scenes, SceneFileRoundTripTest,
                         ::testing::Values("sample", "transforms_skins", "skeletons", "animation", "cameras_lights",
                                           "aiming"));

// The example scenes over ranges of their neighbours: one that starts before 0 on a frame, one off a frame,
// and one after 0, the scene otherwise as written (its maps, which lie beside it, left out).
class OtherRangeSceneTest
    : public RoundTripTest,
      public ::testing::WithParamInterface<std::tuple<const char *, std::pair<TimeValue, TimeValue>>> {};

TEST_P(OtherRangeSceneTest, FilesAndPreviewGiveTheHostsScene) {
    const auto [name, range] = GetParam();
    std::ifstream in(std::string(KIRO_EXAMPLE_SCENES_DIR) + "/" + name + ".json", std::ios::binary);
    ASSERT_TRUE(in) << name;
    nlohmann::json scene = nlohmann::json::parse(in);
    scene["range"] = {range.first, range.second};
    ASSERT_NO_FATAL_FAILURE(BuildFromText(scene.dump(), std::string(name) + ".json"));
    const kiro::reader::ReadBackFile file = Export();
    LearnSkins();
    CheckAll(file);
    CheckPreviewSkins();
}

INSTANTIATE_TEST_SUITE_P(Scenes, OtherRangeSceneTest,
                         ::testing::Combine(::testing::Values("transforms_skins", "skeletons", "animation",
                                                              "cameras_lights", "aiming"),
                                            ::testing::Values(std::make_pair(-800, 4800), std::make_pair(-250, 3200),
                                                              std::make_pair(1600, 4800))),
                         [](const ::testing::TestParamInfo<OtherRangeSceneTest::ParamType> &info) {
                             return std::string(std::get<0>(info.param)) + "_" +
                                    RangeName(std::get<1>(info.param).first, std::get<1>(info.param).second);
                         });

}  // namespace roundtrip_test
