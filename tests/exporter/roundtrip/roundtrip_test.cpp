// The round trip over scenes that reach the transforms, skins and bone motion: the scene file read back
// gives the host's world vertices and bone poses at every sampled time.
#include <string>
#include <utility>
#include <vector>

#include "roundtrip/roundtrip_fixture.h"

namespace roundtrip_test {
namespace {

constexpr double kPi = 3.14159265358979323846;

// A turning, travelling chain of bone helpers: the root under the scene root, each other bone under
// the one before, 10 units along its parent's y axis, keyed over the scene's range. Every bone turns at
// its own steady speed, so that linear keys at every frame follow it exactly.
std::vector<INode *> AddChain(kiro::testing::HostScene &scene, HostModel &model, const std::vector<std::string> &names,
                              double speed = 1.0) {
    const Interval range = scene.Host().GetAnimRange();
    std::vector<INode *> bones;
    for (size_t i = 0; i < names.size(); ++i) {
        INode *bone = scene.AddBoneHelper(names[i]);
        const double w = speed * (0.3 + 0.1 * static_cast<double>(i)) * kPi / 4800.0;
        const int axis = static_cast<int>(i % 3);
        if (i == 0) {
            model.Animate(bone, range, [w](TimeValue t) { return Turn(0, w * t).Then(Translate(5 + 0.002 * t, 3, 1)); });
        } else {
            bones.back()->AttachChild(bone, 0);
            model.Animate(bone, range, [w, axis](TimeValue t) { return Turn(axis, w * t).Then(Translate(0, 10, 0)); });
        }
        bones.push_back(bone);
    }
    return bones;
}

}  // namespace

// A mesh under a non-uniformly scaled parent, turned against the scale's axes, and meshes whose
// geometry sits away from their pivots.
TEST_F(RoundTripTest, TransformsGiveTheHostsWorldVertices) {
    INode *stretched = AddMeshOf("Stretched", {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}});
    model.Place(stretched, Scale(1, 1, 2));
    INode *turned = AddMeshOf("Turned", {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}});
    stretched->AttachChild(turned, 0);
    model.Place(turned, Turn(0, kPi / 4).Then(Translate(0, 0, 5)));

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

// Meshes skinned on two skeletons, with weights that do not sum to 1 in the host.
TEST_F(RoundTripTest, SkinsOnTwoSkeletons) {
    const std::vector<INode *> a = AddChain(scene, model, {"RootA", "A1", "A2"});
    const std::vector<INode *> b = AddChain(scene, model, {"RootB", "B1"}, 2.0);
    AddSkinnedMesh("SkinA", {{5, 12, 1}, {6, 22, 2}, {4, 8, 0}},
                   {{{a[1], 0.5}, {a[2], 0.5}}, {{a[2], 1.0}}, {{a[1], 0.3}, {a[0], 0.2}}});
    AddSkinnedMesh("SkinB", {{5, 13, 1}, {7, 3, 1}, {5, 6, 2}}, {{{b[1], 1.0}}, {{b[0], 1.0}}, {{b[0], 0.25}, {b[1], 0.25}}});
    const kirocheck::ReadBackFile file = Export();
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

// Animation ranges that start before 0 and after it.
class RangeRoundTripTest : public RoundTripTest, public ::testing::WithParamInterface<std::pair<TimeValue, TimeValue>> {};

TEST_P(RangeRoundTripTest, BonesAndSkinsFollowTheHost) {
    scene.Host().SetAnimRange(Interval(GetParam().first, GetParam().second));
    const std::vector<INode *> bones = AddChain(scene, model, {"Root", "Arm", "Hand"});
    AddSkinnedMesh("Skin", {{5, 12, 1}, {6, 22, 2}, {4, 8, 0}},
                   {{{bones[1], 1.0}}, {{bones[2], 0.6}, {bones[1], 0.4}}, {{bones[0], 1.0}}});
    CheckAll(Export());
}

INSTANTIATE_TEST_SUITE_P(BeforeAndAfterZero, RangeRoundTripTest,
                         ::testing::Values(std::make_pair(-800, 4800), std::make_pair(1600, 4800)));

}  // namespace roundtrip_test
