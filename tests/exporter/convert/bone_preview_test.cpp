// Preview skeletons and their bone meshes: the engine skeleton each root bone starts, where the
// segments lie, the two error boxes, and skeletons larger than the engine holds.
#include <gtest/gtest.h>

#include <cmath>

#include "bones_fixture.h"
#include "host_controllers.h"

namespace bones_test {
namespace {

// Sub and Dot are the engine's (core/vector_maths.h, through the exporter's helper header).
float Length(const Vector3 &a) { return std::sqrt(Dot(a, a)); }

// Skeletons are counted in the main scene, while their bone meshes go to a separate bones scene.
// The accessors cast the list items and check no index, so a test asserts the count before it
// takes an item.
class PreviewBonesTest : public BonesTest {
protected:
    void SetUp() override {
        BonesTest::SetUp();
        StartPreview();
    }
    // The bone meshes of the bones scene.
    int32_t BoneMeshCount() { return utility.context.bonesScene->meshes.count; }
    EngineMesh *BoneMesh(int32_t i) { return static_cast<EngineMesh *>(utility.context.bonesScene->meshes.items[i]); }
    Skeleton *MainSkeleton(int32_t i) { return static_cast<Skeleton *>(utility.context.mainScene->skeletons.items[i]); }
};

// Oracle: a segment from P to B is a double pyramid whose apex lies on B, whose ring of four lies a
// tenth of the way along at distance sqrt(2) s from the axis, s being a tenth of the length.
void ExpectSegment(const EngineMesh *mesh, int32_t v, const Vector3 &p, const Vector3 &b) {
    const Vector3 d = Sub(b, p);
    const float length = Length(d);
    // For a segment of length 10, s is 1: the ring lies 1 along the axis from P and about 1.414
    // away from it.
    const float s = length * 0.1f;
    // A segment takes six vertices from v on: 0 at P, 1 to 4 on the ring and 5 at B. The next
    // segment starts at v + 6.
    auto at = [&](int32_t i) { return mesh->vertices[v + i].modelPosition; };
    for (int32_t i = 0; i < 6; ++i) {
        EXPECT_TRUE(std::isfinite(at(i).x) && std::isfinite(at(i).y) && std::isfinite(at(i).z)) << "vertex " << i;
    }
    EXPECT_NEAR(Length(Sub(at(0), p)), 0.0f, 1e-5f);
    EXPECT_NEAR(Length(Sub(at(5), b)), 0.0f, 1e-4f);
    // Without length there is no axis to measure against. Such a segment is held only to finite
    // vertices and to both ends lying at the joint.
    if (length == 0.0f) return;
    const Vector3 axis{d.x / length, d.y / length, d.z / length};
    for (int32_t i = 1; i <= 4; ++i) {
        const Vector3 r = Sub(at(i), p);
        const float along = Dot(r, axis);
        EXPECT_NEAR(along, s, 1e-4f) << "ring vertex " << i;
        // The distance from the axis follows from Pythagoras. Rounding can make the difference
        // slightly negative, so it is held at 0 before the root is taken.
        EXPECT_NEAR(std::sqrt(std::max(0.0f, Dot(r, r) - along * along)), std::sqrt(2.0f) * s, 1e-4f)
            << "ring vertex " << i;
    }
}

TEST_F(PreviewBonesTest, ChainOfFourGetsOneSkeletonAndABoneMesh) {
    INode *root = scene.AddBoneHelper("Root").World(At(0, 0, 0));
    INode *b1 = scene.AddBoneHelper("B1").Under(root).World(At(10, 0, 0));
    INode *b2 = scene.AddBoneHelper("B2").Under(b1).World(At(10, 10, 0));
    scene.AddBoneHelper("B3").Under(b2).World(At(10, 10, 7));
    Record();
    BuildPreviewBones();
    ASSERT_EQ(utility.context.mainScene->skeletons.count, 1);
    Skeleton *skeleton = MainSkeleton(0);
    ASSERT_EQ(skeleton->boneCount, 4);
    EXPECT_EQ(GetBoneIndexByName(skeleton, "B3"), 3);
    EXPECT_EQ(skeleton->bones[3]->parent, 2);
    EXPECT_EQ(Node("B2")->engineObject, skeleton);
    EXPECT_EQ(utility.boneTracks.count, 4);

    EngineMesh *mesh = CreateBoneMeshes(skeleton);
    ASSERT_NE(mesh, nullptr);
    // Four bones in a chain have three links between parent and child, each drawn with 6 vertices
    // and 8 triangles, which makes 18 and 24.
    EXPECT_EQ(mesh->vertexCount, 18);
    EXPECT_EQ(mesh->polygonCount, 24);
    EXPECT_EQ(mesh->kind, MeshKindSkinned);
    EXPECT_EQ(mesh->skeleton, skeleton);
    ASSERT_EQ(BoneMeshCount(), 1);
    EXPECT_EQ(BoneMesh(0), mesh);
    // Positions (x, z, y): the engine keeps the files' axis order.
    ExpectSegment(mesh, 0, Vector3{0, 0, 0}, Vector3{10, 0, 0});
    ExpectSegment(mesh, 6, Vector3{10, 0, 0}, Vector3{10, 0, 10});
    ExpectSegment(mesh, 12, Vector3{10, 0, 10}, Vector3{10, 7, 10});
    for (int32_t v = 0; v < 18; ++v) {
        SCOPED_TRACE(v);
        // The four bone indices are packed in one word: the lowest byte names the bone and the
        // unused three stay 0xFF. A segment follows the bone at its start, not its end, so
        // vertices 6 to 11, from B1 to B2, hold 0xFFFFFF01. One influence with weight 1 moves it
        // rigidly.
        EXPECT_EQ(mesh->skinWeights[v].boneIndices, 0xFFFFFF00u | static_cast<uint32_t>(v / 6));
        EXPECT_EQ(mesh->skinWeights[v].weights[0], 1.0f);
        EXPECT_EQ(mesh->vertices[v].word & VertexInfluenceMask, 1u);
    }
}

TEST_F(PreviewBonesTest, SegmentsAlongZAndOfZeroLengthAreDefined) {
    struct Case {
        const char *name;
        Vector3 child;  // stored (x, z, y)
    };
    // A ring needs directions across the segment, and a cross product with z gives none when the
    // segment runs along z. The last case is just off that axis, where such a product is tiny but
    // not zero.
    const Case cases[] = {
        {"along +z", Vector3{0, 0, 10}},
        {"along -z", Vector3{0, 0, -10}},
        {"zero length", Vector3{0, 0, 0}},
        {"nearly along z", Vector3{1e-4f, 0, 10}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Skeleton *skeleton = CreateSkeleton();
        ASSERT_NE(skeleton, nullptr);
        Bone *root = CreateBone();
        const Vector3 origin{0, 0, 0};
        SetBonePosition(root, &origin, 1);
        SetBoneRoot(root);
        // The root has to be attached first, with no parent name, because the child finds its
        // parent by the name "Root" within the skeleton.
        ASSERT_EQ(AttachBoneToSkeleton(skeleton, nullptr, root, "Root"), 1);
        Bone *child = CreateBone();
        SetBonePosition(child, &c.child, 1);
        ASSERT_EQ(AttachBoneToSkeleton(skeleton, "Root", child, "Child"), 1);
        EngineMesh *mesh = CreateBoneMeshes(skeleton);
        ASSERT_NE(mesh, nullptr);
        ExpectSegment(mesh, 0, origin, c.child);
        // The mesh leaves the scene before it is deleted, so the scene keeps no pointer to freed
        // memory. The skeleton goes last, as the mesh refers to it.
        RemoveMeshFromScene(utility.context.bonesScene, mesh, 0);
        DeleteMesh(mesh);
        DeleteSkeleton(skeleton);
    }
}

TEST_F(PreviewBonesTest, SkeletonOfOneBoneGetsNoMeshAndLeavesNoneBehind) {
    scene.AddBoneHelper("Alone").World(At(1, 2, 3));
    Record();
    BuildPreviewBones();
    ASSERT_EQ(utility.context.mainScene->skeletons.count, 1);
    // A single bone has no child to draw a segment to. The result is null, and no empty mesh may
    // stay in the bones scene.
    EXPECT_EQ(CreateBoneMeshes(MainSkeleton(0)), nullptr);
    EXPECT_EQ(BoneMeshCount(), 0);
}

TEST_F(PreviewBonesTest, DuplicateRootIsRefusedAndItsBonesJoinTheFirstSkeleton) {
    INode *first = scene.AddBoneHelper("Root").World(At(0, 0, 0));
    scene.AddBoneHelper("ArmA").Under(first).World(At(5, 0, 0));
    // This is a second node with the same name as the first root. Bones are attached to their
    // parents by name, so ArmB, whose parent is also called "Root", lands on the first skeleton.
    INode *second = scene.AddBoneHelper("Root").World(At(0, 0, 9));
    scene.AddBoneHelper("ArmB").Under(second).World(At(5, 0, 9));
    Record();
    kiro::testing::QueueMessageBoxAnswer(IDOK, "Skeleton already referenced in this scene ...", "Skeleton Error");
    BuildPreviewBones();
    ASSERT_EQ(kiro::testing::MessageBoxCalls().size(), 1u);
    EXPECT_EQ(kiro::testing::MessageBoxCalls()[0].owner, nullptr);
    EXPECT_EQ(kiro::testing::MessageBoxCalls()[0].type, static_cast<UINT>(MB_ICONSTOP));

    ASSERT_EQ(utility.context.mainScene->skeletons.count, 1);
    Skeleton *skeleton = MainSkeleton(0);
    // The first root, ArmA and ArmB make three bones, so ArmB gets index 2. The refused root adds
    // none, although its node record remains.
    EXPECT_EQ(skeleton->boneCount, 3);
    EXPECT_EQ(GetBoneIndexByName(skeleton, "ArmB"), 2);
    // Every record names a skeleton, so the bone look-up that follows finds a bone for each.
    for (int i = 0; i < utility.GetNodeCount(); ++i) {
        NodeRecord *record = utility.GetNodeRecordAt(i);
        SCOPED_TRACE(record->name);
        // The loop covers four records, the refused root among them. It too must point to the
        // first skeleton, where its name finds the bone of the first root.
        EXPECT_EQ(record->engineObject, skeleton);
        EXPECT_NE(FindSkeletonBone(static_cast<Skeleton *>(record->engineObject), record->name), nullptr);
    }
    EXPECT_EQ(utility.boneTracks.count, 3);  // the refused root has none
    EngineMesh *mesh = CreateBoneMeshes(skeleton);
    ASSERT_NE(mesh, nullptr);
    // Two arms on one root make two segments of 6 vertices.
    EXPECT_EQ(mesh->vertexCount, 12);
}

TEST_F(PreviewBonesTest, BoneBeforeAnyRootIsLeftOut) {
    INode *dummy = scene.AddDummy("Holder");
    INode *held = scene.AddBoneHelper("Held").Under(dummy).World(At(0, 0, 0));
    scene.AddBoneHelper("Tip").Under(held).World(At(1, 0, 0));
    Record();
    // The tip alone, as if its root had been skipped: no skeleton to attach to.
    EXPECT_EQ(ExportBone(Node("Tip"), 1), 1);
    EXPECT_EQ(Node("Tip")->engineObject, nullptr);
    EXPECT_EQ(utility.context.mainScene->skeletons.count, 0);
}

TEST_F(PreviewBonesTest, LongNamesStillLinkTheirChildren) {
    // Both names are over the 64 bytes that are kept, so attaching and looking up have to shorten
    // a name in the same way, or the child would not find its parent.
    const std::string rootName(80, 'r');
    const std::string childName(70, 'c');
    INode *root = scene.AddBoneHelper(rootName).World(At(0, 0, 0));
    scene.AddBoneHelper(childName).Under(root).World(At(3, 0, 0));
    Record();
    BuildPreviewBones();
    Skeleton *skeleton = MainSkeleton(0);
    ASSERT_EQ(skeleton->boneCount, 2);
    // This look-up is given the full name, while the search for the skeleton below gets one that
    // MakeEngineBoneName has already brought to the engine's form.
    EXPECT_NE(FindSkeletonBone(skeleton, childName.c_str()), nullptr);
    EXPECT_EQ(SearchSkeletonByName(utility.context.mainScene, MakeEngineBoneName(rootName.c_str()).text), skeleton);
}

// The engine holds 128 bones and 127 children per bone: the rest are left out of the preview and
// the bones it holds are drawn.
TEST_F(PreviewBonesTest, SkeletonLargerThanTheEngineHoldsKeepsWhatFits) {
    // With chain set, each bone hangs under the one before and the limit on bones is reached.
    // Otherwise all hang under the root, which also reaches the limit on children.
    struct Case {
        const char *name;
        bool chain;
        int bones;
        int expectedBones;
    };
    const Case cases[] = {
        {"chain of 200", true, 200, 128},
        {"root with 140 children", false, 141, 128},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The case's name goes in front of the number to keep the two roots apart. Equal root
        // names would make the second skeleton be refused.
        INode *root = scene.AddBoneHelper(std::string(c.name) + " 0").World(At(0, 0, 0));
        INode *parent = root;
        for (int i = 1; i < c.bones; ++i) {
            INode *bone = scene.AddBoneHelper(std::string(c.name) + " " + std::to_string(i))
                              .Under(c.chain ? parent : root)
                              .World(At(float(i), float(i % 7), 0));
            parent = bone;
        }
    }
    // Both hierarchies are recorded and built together, in the order of the table, so skeleton s
    // belongs to cases[s].
    Record();
    BuildPreviewBones();
    ASSERT_EQ(utility.context.mainScene->skeletons.count, 2);
    for (int s = 0; s < 2; ++s) {
        SCOPED_TRACE(cases[s].name);
        Skeleton *skeleton = MainSkeleton(s);
        EXPECT_EQ(skeleton->boneCount, cases[s].expectedBones);
        EngineMesh *mesh = CreateBoneMeshes(skeleton);
        ASSERT_NE(mesh, nullptr);
        // Each bone except the root adds one segment, so 128 bones give 127 segments: 762 vertices
        // and 1016 triangles. Bones that were left out must not be counted here.
        EXPECT_EQ(mesh->vertexCount, 6 * (cases[s].expectedBones - 1));
        EXPECT_EQ(mesh->polygonCount, 8 * (cases[s].expectedBones - 1));
    }
    EXPECT_EQ(MainSkeleton(1)->bones[0]->childCount, 127);
    // Bones left out of the preview still get their tracks, 341 in all, so their motion isn't lost
    // with them. A refused duplicate root, by contrast, gets none.
    EXPECT_EQ(utility.boneTracks.count, 200 + 141);
}

TEST_F(PreviewBonesTest, MovingBoneGetsASequenceAndAStillOneNone) {
    scene.Host().SetAnimRange(Interval(0, 10 * 160));
    INode *root = scene.AddBoneHelper("Root").World(At(0, 0, 0));
    scene.AddBoneHelper("Still").Under(root).World(At(0, 5, 0));
    host_controllers::MovesBy(
        root, host_controllers::PlacePerFrame(10, [](int frame) { return Point3(float(frame), 0.0f, 0.0f); }));
    Record();
    BuildPreviewBones();
    EXPECT_NE(Node("Root")->nodeSequence, nullptr);
    EXPECT_EQ(Node("Still")->nodeSequence, nullptr);
    // Nothing to export is no error: an empty track and a missing one both return 0, and the still
    // bone's node stays without a sequence.
    EXPECT_EQ(ExportBoneKeys(FindBoneTrack(Node("Still")), 1), 0);
    EXPECT_EQ(ExportBoneKeys(nullptr, 1), 0);
}

}  // namespace
}  // namespace bones_test
