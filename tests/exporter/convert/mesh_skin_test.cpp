// Skin weights: link selection, Physique and Skin modifiers in both modes, the skin block read back
// through kirocheck, the logged notes, and interfaces given back as often as they were taken.
#include "mesh_fixture.h"

#include "host_variant.h"

namespace meshes_test {
namespace {

TEST(SkinLinks, SelectionKeepsTheThreeStrongest) {
    struct Case {
        const char *name;
        std::vector<uint8_t> bones;
        std::vector<float> weights;
        // The record holds three weights and four bone bytes, strongest link first; 0xFF marks an
        // unused bone byte.
        SkinRecord expected;
    };
    // The kept weights are scaled to a sum of 1: 0.3 and 0.2 become 0.6 and 0.4, and of four links
    // the weakest is dropped and the others are divided by 0.9. When the sum is zero the weights
    // stay zero, but the bones are still listed. Of equal weights the later link comes first.
    const Case cases[] = {
        {"rigid", {3}, {1.0f}, {{1.0f, 0, 0}, {3, 0xFF, 0xFF, 0xFF}}},
        {"two kept as given", {1, 2}, {0.3f, 0.7f}, {{0.7f, 0.3f, 0}, {2, 1, 0xFF, 0xFF}}},
        {"two summing to half", {1, 2}, {0.3f, 0.2f}, {{0.6f, 0.4f, 0}, {1, 2, 0xFF, 0xFF}}},
        {"one light link", {4}, {0.25f}, {{1.0f, 0, 0}, {4, 0xFF, 0xFF, 0xFF}}},
        {"all weightless", {1, 2}, {0.0f, 0.0f}, {{0, 0, 0}, {2, 1, 0xFF, 0xFF}}},
        {"four renormalised",
         {1, 2, 3, 4},
         {0.1f, 0.4f, 0.3f, 0.2f},
         {{0.4f / 0.9f, 0.3f / 0.9f, 0.2f / 0.9f}, {2, 3, 4, 0xFF}}},
        {"equal weights, later first", {1, 2}, {0.5f, 0.5f}, {{0.5f, 0.5f, 0}, {2, 1, 0xFF, 0xFF}}},
        {"empty", {}, {}, {{0, 0, 0}, {0xFF, 0xFF, 0xFF, 0xFF}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const SkinRecord r = SelectSkinLinks(c.bones.data(), c.weights.data(), static_cast<int>(c.bones.size()));
        // Weights are compared with a tolerance because of the division; the bone bytes must match
        // exactly.
        for (int m = 0; m < 3; ++m) EXPECT_NEAR(r.weights[m], c.expected.weights[m], 1e-6f);
        EXPECT_EQ(std::vector<uint8_t>(r.bones, r.bones + 4),
                  std::vector<uint8_t>(c.expected.bones, c.expected.bones + 4));
    }
}

TEST(SkinLinks, MoreThanHeldKeepsTheFirstOnes) {
    std::vector<uint8_t> bones(40);
    std::vector<float> weights(40, 0.01f);
    for (int i = 0; i < 40; ++i) bones[i] = static_cast<uint8_t>(i);
    weights[35] = 0.9f;  // beyond the links held: not seen
    const SkinRecord r = SelectSkinLinks(bones.data(), weights.data(), 40);
    // The first 32 links are looked at, numbers 0 to 31. They weigh the same and the later one
    // wins a tie, so bone 31 leads and the three kept links share 1/3 each. Had link 35 been seen,
    // its 0.9 would have put it first.
    EXPECT_EQ(r.bones[0], 31);
    EXPECT_NEAR(r.weights[0], 1.0f / 3.0f, 1e-6f);
}

class SkinTest : public MeshTest {
protected:
    // A bone chain under the scene root: Root, B1 under Root, B2 under B1, B3 under B2, with the bone
    // indices their BON chunks would have been given.
    void AddBones(const char *rootName = "Root") {
        root = scene.AddBoneHelper(rootName);
        b1 = scene.AddBoneHelper("B1").Under(root);
        b2 = scene.AddBoneHelper("B2").Under(b1);
        b3 = scene.AddBoneHelper("B3").Under(b2);
    }
    // Call this after Record(), since the indices are stored in the recorded nodes. Root, B1, B2
    // and B3 get 0 to 3, the numbers the expected skin records use. The lookup goes through the
    // sanitised name, as records are found by that.
    void NumberBones() {
        int index = 0;
        for (INode *bone : {root, b1, b2, b3}) Node(SanitizeName(bone->GetName()))->boneIndex = index++;
    }
    static void ExpectBalanced(const PhysiqueModifier &p) {
        // Without this line the check would also pass for a modifier that was not read at all,
        // with zero on both sides.
        EXPECT_GT(p.interfaceGets, 0);
        EXPECT_EQ(p.interfaceGets, p.interfaceReleases);
        EXPECT_EQ(p.contextGets, p.contextReleases);
        EXPECT_EQ(p.vertexGets, p.vertexReleases);
    }
    static void ExpectRecord(const kiro::reader::SkinVertex &v, std::array<float, 3> weights,
                             std::array<uint8_t, 4> bones) {
        for (int m = 0; m < 3; ++m) EXPECT_NEAR(v.weights[m], weights[m], 1e-6f);
        EXPECT_EQ(v.bones, bones);
    }

    INode *root = nullptr, *b1 = nullptr, *b2 = nullptr, *b3 = nullptr;
};

// The block's root name comes first even when the first vertex has no link.
TEST_F(SkinTest, PhysiqueBlockInFile) {
    AddBones();
    auto *physique = new PhysiqueModifier;
    physique->AddOtherVertex(DEFORMABLE_TYPE);
    physique->AddRigidVertex(b3);
    physique->AddBlendedVertex({{b1, 0.3f}, {b2, 0.7f}});
    // The three strongest are B2, B3 and Root with 0.4, 0.3 and 0.2, divided by their sum 0.9. B1
    // drops out, and this is the one vertex with a log entry; the log counts from 1, so index 3 is
    // called vertex 4.
    physique->AddBlendedVertex({{b1, 0.1f}, {b2, 0.4f}, {b3, 0.3f}, {root, 0.2f}});
    physique->AddOtherVertex(RIGID_TYPE, false);
    AddModifiedMesh("Skinned", 5, {physique});
    Record();
    NumberBones();
    utility.SkinWanted = 1;
    NodeRecord *record = Node("Skinned");
    const WrittenChunk chunk = WriteChunk(record);
    ASSERT_EQ(chunk.result, 1);
    EXPECT_EQ(chunk.flags, MSH_SKIN_BLOCK);
    EXPECT_EQ(chunk.body.skinRoot, "Root");
    ASSERT_EQ(chunk.body.skin.size(), 5u);
    ExpectRecord(chunk.body.skin[0], {0, 0, 0}, {0xFF, 0xFF, 0xFF, 0xFF});
    ExpectRecord(chunk.body.skin[1], {1, 0, 0}, {3, 0xFF, 0xFF, 0xFF});
    ExpectRecord(chunk.body.skin[2], {0.7f, 0.3f, 0}, {2, 1, 0xFF, 0xFF});
    ExpectRecord(chunk.body.skin[3], {0.4f / 0.9f, 0.3f / 0.9f, 0.2f / 0.9f}, {2, 3, 0, 0xFF});
    // A vertex without a usable link still gets its record, filled with 0xFF, so that the records
    // stay in step with the vertices.
    ExpectRecord(chunk.body.skin[4], {0, 0, 0}, {0xFF, 0xFF, 0xFF, 0xFF});
    EXPECT_EQ(LogTexts(record), (std::vector<std::string>{"4 bones were assigned to the vertex 4."}));
    EXPECT_TRUE(physique->rigidConverted);
    EXPECT_TRUE(physique->blendingAllowed);
    ExpectBalanced(*physique);
}

TEST_F(SkinTest, SkinBlockInFileSkipsNegativeBones) {
    if constexpr (!host_variant::SkinModifierRecognised) GTEST_SKIP() << "this host reads Physique alone";
    AddBones();
    auto *skin = new SkinModifier;
    // These are numbers in the modifier's own bone list, and AddPoint refers to them. The file
    // must carry the recorded boneIndex instead: B3 is the third bone added here but has index 3.
    const int r = skin->AddBone(root), one = skin->AddBone(b1), three = skin->AddBone(b3);
    // The link with bone -1 is removed together with its 0.5. The remaining 0.25 and 0.75 already
    // add up to 1, so they are stored unchanged, stronger one first.
    skin->AddPoint({{one, 0.25f}, {-1, 0.5f}, {three, 0.75f}});
    // With its one link removed the point is empty, which is logged as vertex 2, counted from 1.
    skin->AddPoint({{-2, 1.0f}});
    // Bone number 0 is a real bone and must not be treated as missing, so this record starts with
    // bone byte 0.
    skin->AddPoint({{r, 1.0f}});
    AddModifiedMesh("Skinned", 3, {skin});
    Record();
    NumberBones();
    utility.SkinWanted = 1;
    NodeRecord *record = Node("Skinned");
    const WrittenChunk chunk = WriteChunk(record);
    EXPECT_EQ(chunk.flags, MSH_SKIN_BLOCK);
    ASSERT_EQ(chunk.body.skin.size(), 3u);
    ExpectRecord(chunk.body.skin[0], {0.75f, 0.25f, 0}, {3, 1, 0xFF, 0xFF});
    ExpectRecord(chunk.body.skin[1], {0, 0, 0}, {0xFF, 0xFF, 0xFF, 0xFF});
    ExpectRecord(chunk.body.skin[2], {1, 0, 0}, {0, 0xFF, 0xFF, 0xFF});
    EXPECT_EQ(LogTexts(record), (std::vector<std::string>{"0 bones assigned to the vertex 2."}));
    EXPECT_EQ(skin->interfaceGets, skin->interfaceReleases);
}

// A refused skin writes nothing of its block; the chunk then carries the key block instead.
TEST_F(SkinTest, RefusedSkinsLeaveNoBlock) {
    AddBones();
    INode *loose = scene.AddDummy("Holder");  // no bone: no skeleton
    auto *looseBones = new PhysiqueModifier;
    // Three links for three vertices, so the counts agree and the refusal can come from nothing
    // but the missing skeleton.
    looseBones->AddRigidVertex(loose);
    looseBones->AddRigidVertex(loose);
    looseBones->AddRigidVertex(loose);
    AddModifiedMesh("NoRoot", 3, {looseBones});
    auto *tooFew = new PhysiqueModifier;
    // One assigned vertex for a mesh of three: the skeleton is found, but the counts disagree.
    tooFew->AddRigidVertex(b1);
    AddModifiedMesh("TooFew", 3, {tooFew});
    auto *unlinked = new PhysiqueModifier;
    // The counts agree here, but no vertex has a link from which a root could be found.
    for (int i = 0; i < 3; ++i) unlinked->AddOtherVertex(DEFORMABLE_TYPE);
    AddModifiedMesh("Unlinked", 3, {unlinked});
    auto *noInterface = new PhysiqueModifier;
    noInterface->SetInterfaceMissing(true);
    AddModifiedMesh("NoInterface", 3, {noInterface});
    auto *noContext = new PhysiqueModifier;
    noContext->SetContextMissing(true);
    AddModifiedMesh("NoContext", 3, {noContext});
    std::vector<std::string> names = {"NoRoot", "TooFew", "Unlinked", "NoInterface", "NoContext"};
    SkinModifier *firstEmpty = nullptr;
    if constexpr (host_variant::SkinModifierRecognised) {
        firstEmpty = new SkinModifier;
        firstEmpty->AddBone(b1);
        // An empty first point is enough to refuse the whole Skin modifier, although the other two
        // points are linked. A Physique modifier with an unlinked first vertex is accepted, as
        // PhysiqueBlockInFile shows.
        firstEmpty->AddPoint({});
        firstEmpty->AddPoint({{0, 1.0f}});
        firstEmpty->AddPoint({{0, 1.0f}});
        AddModifiedMesh("FirstEmpty", 3, {firstEmpty});
        names.push_back("FirstEmpty");
    }
    Record();
    NumberBones();
    utility.SkinWanted = 1;
    utility.KeyTracksWanted = 1;
    for (const std::string &name : names) {
        SCOPED_TRACE(name);
        NodeRecord *record = Node(name.c_str());
        KeyTrack *track = CreateKeyTrack(record);
        AddListElement(&utility.nodeTracks, track);
        // Tracks are appended in turn, so the newest one has the index count - 1.
        record->keyTrack[KEY_TRACK_NODE] = utility.nodeTracks.count - 1;
        InsertKeyRecord(0, track)->flags = 1;
        const WrittenChunk chunk = WriteChunk(record);
        // Both blocks are wanted, and the comparison covers the whole flag word, so a skin bit
        // left behind by the refused attempt would fail here.
        EXPECT_EQ(chunk.flags, MSH_KEY_BLOCK);
        EXPECT_EQ(chunk.body.keys.keys.size(), 1u);
    }
    EXPECT_TRUE(LogTexts(Node("TooFew")).empty());  // the file writer is silent about counts
    if (firstEmpty != nullptr) {
        EXPECT_EQ(LogTexts(Node("FirstEmpty")), (std::vector<std::string>{"0 bones assigned to the vertex 1."}));
        EXPECT_EQ(firstEmpty->interfaceGets, firstEmpty->interfaceReleases);
    }
    for (PhysiqueModifier *p : {looseBones, tooFew, unlinked, noContext}) ExpectBalanced(*p);
    // No interface was handed out, so there is nothing to give back. This modifier is left out of
    // the balance loop above, which expects at least one interface to have been taken.
    EXPECT_EQ(noInterface->interfaceReleases, 0);
    // Writing key blocks can set bits in the shared file header, so they are cleared for the tests
    // that follow.
    utility.fileHeader.flags = 0;
}

TEST_F(SkinTest, PhysiqueWinsOverSkinAndLongRootsAreCut) {
    // The 70 characters exceed the 64 that the block keeps of a root name.
    const std::string longName(70, 'r');
    AddBones(longName.c_str());
    auto *physique = new PhysiqueModifier;
    for (int i = 0; i < 3; ++i) physique->AddRigidVertex(b2);
    auto *skin = new SkinModifier;
    skin->AddBone(b1);
    for (int i = 0; i < 3; ++i) skin->AddPoint({{0, 1.0f}});
    TriObject *tri = CreateNewTriObject();
    tri->mesh = kiro::testing::MakeMesh(3, 1);
    // Two derived objects are stacked with Skin on the upper one. A search from the top meets Skin
    // first and has to go on down to find the Physique modifier that takes precedence.
    auto *lower = new IDerivedObject(tri);
    lower->AddModifier(physique);
    auto *upper = new IDerivedObject(lower);
    upper->AddModifier(skin);
    scene.AddNode("Both", upper);
    Record();
    NumberBones();
    utility.SkinWanted = 1;
    NodeRecord *record = Node("Both");
    const WrittenChunk chunk = WriteChunk(record);
    EXPECT_EQ(chunk.body.skinRoot, longName.substr(0, 64));
    // Bone 2 is B2, which the Physique modifier links; the Skin modifier would have given B1,
    // number 1.
    ExpectRecord(chunk.body.skin[0], {1, 0, 0}, {2, 0xFF, 0xFF, 0xFF});
    EXPECT_EQ(skin->interfaceGets, 0);
    EXPECT_EQ(FindSkinBones(record, 0), root);
    ExpectBalanced(*physique);
}

TEST_F(SkinTest, RootBoneForTheMenu) {
    AddBones();
    auto *physique = new PhysiqueModifier;
    // One vertex is assigned in a mesh of three, and the menu still gets its root. Unlike the file
    // writer, this lookup does not ask for matching counts, and it needs no bone indices, so
    // NumberBones() is not called.
    physique->AddBlendedVertex({{b3, 0.5f}, {b1, 0.5f}});
    AddModifiedMesh("Phy", 3, {physique});
    scene.AddMesh("Rigid", 3, 1);
    auto *emptyFirst = new PhysiqueModifier;
    emptyFirst->AddOtherVertex(DEFORMABLE_TYPE);
    AddModifiedMesh("Deformable", 3, {emptyFirst});
    SkinModifier *skin = nullptr;
    if constexpr (host_variant::SkinModifierRecognised) {
        skin = new SkinModifier;
        skin->AddBone(b2);
        for (int i = 0; i < 3; ++i) skin->AddPoint({{0, 1.0f}});
        AddModifiedMesh("Skin", 3, {skin});
    }
    Record();
    // The linked bones are B3 and B1, but the answer is the top of their chain.
    EXPECT_EQ(FindSkinBones(Node("Phy"), 0), root);
    EXPECT_EQ(FindSkinBones(Node("Rigid"), 0), nullptr);
    EXPECT_EQ(FindSkinBones(Node("Deformable"), 0), nullptr);
    ExpectBalanced(*physique);
    // This lookup returned null, yet what it took from the modifier must have been given back all
    // the same.
    ExpectBalanced(*emptyFirst);
    if (skin != nullptr) {
        EXPECT_EQ(FindSkinBones(Node("Skin"), 0), root);
        EXPECT_EQ(skin->interfaceGets, skin->interfaceReleases);
    }
}

TEST_F(SkinTest, SkinModifierOnlyAfterHost3) {
    AddBones();
    auto *skin = new SkinModifier;
    skin->AddBone(b1);
    for (int i = 0; i < 3; ++i) skin->AddPoint({{0, 1.0f}});
    AddModifiedMesh("Skin", 3, {skin});
    Record();
    NumberBones();
    utility.SkinWanted = 1;
    const WrittenChunk chunk = WriteChunk(Node("Skin"));
    // The test runs on both kinds of host. Where Skin is not recognised, the mesh is written as a
    // rigid one with no flags and the modifier's interface is left alone.
    EXPECT_EQ(chunk.flags, host_variant::SkinModifierRecognised ? MSH_SKIN_BLOCK : 0u);
    EXPECT_EQ(skin->interfaceGets, host_variant::SkinModifierRecognised ? 1 : 0);
}

// The preview binds the engine skeleton of the root's name and fills the mesh's skin weights.
TEST_F(SkinTest, PreviewBindsTheSkeleton) {
    AddBones();
    auto *physique = new PhysiqueModifier;
    physique->AddRigidVertex(b3);
    physique->AddBlendedVertex({{b1, 0.3f}, {b2, 0.7f}});
    physique->AddBlendedVertex({{b1, 0.25f}, {b3, 0.75f}});  // B3 missing from the engine skeleton
    physique->AddOtherVertex(DEFORMABLE_TYPE);
    INode *node = AddModifiedMesh("Skinned", 4, {physique});
    // The node refers to the derived object, so the triangle mesh is one step further down;
    // casting the node's object straight to TriObject would be wrong here.
    Mesh &host = static_cast<TriObject *>(static_cast<IDerivedObject *>(node->GetObjectRef())->GetObjRef())->GetMesh();
    for (int i = 0; i < 4; ++i) host.setVert(i, Point3(float(i), 1.0f, 2.0f));
    Matrix3 tm(1);
    tm.SetTrans(Point3(10.0f, 20.0f, 30.0f));
    node->SetNodeTM(0, tm);
    Record();
    StartEngine();
    // The skeleton has to be in the main scene before the export, which looks it up by the root's
    // name. Its bones are numbered 0, 1, 2 in the order given, and these numbers go into the
    // mesh's weights.
    Skeleton *skeleton = AddSkeleton({"Root", "B1", "B2"});
    NodeRecord *record = Node("Skinned");
    ASSERT_EQ(ExportMeshChunk(record, 1), 1);
    auto *mesh = static_cast<EngineMesh *>(record->engineObject);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->kind, MeshKindSkinned);
    EXPECT_EQ(mesh->skeleton, skeleton);
    ASSERT_NE(mesh->skinWeights, nullptr);
    // Four bone bytes are packed with the strongest link lowest: 0xFFFF0102 is B2 first, then B1.
    // Vertex 2 loses its link to B3 and keeps B1 alone, so its influence count is 1.
    const uint32_t expectedBones[] = {0xFFFFFF03u, 0xFFFF0102u, 0xFFFFFF01u, 0xFFFFFFFFu};
    const uint32_t expectedInfluences[] = {1, 2, 1, 0};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        if (i == 0) continue;  // B3 is not in the skeleton either
        EXPECT_EQ(mesh->skinWeights[i].boneIndices, expectedBones[i]);
        EXPECT_EQ(mesh->vertices[i].word & VertexInfluenceMask, expectedInfluences[i]);
        EXPECT_EQ(mesh->vertices[i].modelPosition.x, float(i) + 10.0f);  // world positions
        // Host z becomes system y: 2 plus the node's 30. The z below is host y, 1 plus 20.
        EXPECT_EQ(mesh->vertices[i].modelPosition.y, 32.0f);
        EXPECT_EQ(mesh->vertices[i].modelPosition.z, 21.0f);
    }
    // Vertex 0 is linked to B3 alone, and without that bone it has no link left.
    EXPECT_EQ(mesh->skinWeights[0].boneIndices, 0xFFFFFFFFu);
    EXPECT_NEAR(mesh->skinWeights[1].weights[0], 0.7f, 1e-6f);
    // The vertices are in world space already, so the matrix must not move them a second time.
    EXPECT_EQ(mesh->modelMatrix.m[0][3], 0.0f);
    EXPECT_EQ(mesh->modelMatrix.m[1][3], 0.0f);
    // Bone spheres around the world positions of the vertices each bone moves: B2 moves vertex 1,
    // B1 vertices 1 and 2.
    const BVSphere *b2Sphere = skeleton->bones[2]->sphere;
    // A single vertex at x = 11 gives a sphere of radius 0. For B1 the vertices at x = 11 and 12
    // give the centre 11.5 and the radius 0.5.
    EXPECT_EQ(b2Sphere->centre.x, 11.0f);
    EXPECT_EQ(b2Sphere->radius, 0.0f);
    const BVSphere *b1Sphere = skeleton->bones[1]->sphere;
    EXPECT_EQ(b1Sphere->centre.x, 11.5f);
    EXPECT_EQ(b1Sphere->centre.y, 32.0f);
    EXPECT_NEAR(b1Sphere->radius, 0.5f, 1e-6f);
    // A skinned mesh gets no node track of its own, in contrast to the rigid mesh in the preview
    // tests.
    EXPECT_EQ(record->keyTrack[KEY_TRACK_NODE], NO_KEY_TRACK);
    EXPECT_EQ(utility.nodeTracks.count, 0);
    ExpectBalanced(*physique);
}

// A bone without an index that fits a record byte moves nothing: its links are dropped before the
// selection, the rest keep their order and share the whole weight.
TEST_F(SkinTest, FileLinksOfUnnumberedBonesAreDropped) {
    AddBones();
    INode *stray = scene.AddBoneHelper("Stray").Under(root);
    auto *physique = new PhysiqueModifier;
    // B2 is dropped below, leaving 0.2 and 0.3. Divided by their sum 0.5 they become 0.4 for B1
    // and 0.6 for B3.
    physique->AddBlendedVertex({{b1, 0.2f}, {b2, 0.5f}, {b3, 0.3f}});
    physique->AddBlendedVertex({{stray, 0.9f}, {b1, 0.1f}});
    physique->AddRigidVertex(b3);
    AddModifiedMesh("Skinned", 3, {physique});
    Record();
    NumberBones();
    // These two lines must come after NumberBones(), which would overwrite B2's index. As a byte,
    // 255 is 0xFF, the mark of an unused entry, so it cannot name a bone.
    Node("B2")->boneIndex = 255;    // beyond a record byte
    Node("Stray")->boneIndex = -1;  // never numbered
    utility.SkinWanted = 1;
    const WrittenChunk chunk = WriteChunk(Node("Skinned"));
    ASSERT_EQ(chunk.flags, MSH_SKIN_BLOCK);
    ExpectRecord(chunk.body.skin[0], {0.6f, 0.4f, 0}, {3, 1, 0xFF, 0xFF});
    ExpectRecord(chunk.body.skin[1], {1, 0, 0}, {1, 0xFF, 0xFF, 0xFF});
    ExpectRecord(chunk.body.skin[2], {1, 0, 0}, {3, 0xFF, 0xFF, 0xFF});
    ExpectBalanced(*physique);
}

// A link to a node outside the mesh's skeleton carries no index: a bone of a second skeleton keeps its
// own number there, which in this skin would name another bone. A mesh whose links reach no bone of a
// skeleton is no skinned mesh at all.
TEST_F(SkinTest, LinksOutsideTheSkeletonCarryNoIndex) {
    AddBones();
    INode *otherRoot = scene.AddBoneHelper("RootB");
    INode *other = scene.AddBoneHelper("C1").Under(otherRoot);
    INode *dummy = scene.AddDummy("Handle");
    // A bone under a dummy starts a skeleton of its own, as the bone writers start one there.
    INode *hung = scene.AddBoneHelper("Hung").Under(dummy);
    INode *hungChild = scene.AddBoneHelper("HungChild").Under(hung);
    // The climb to the root stops where the parent is no bone. It works on host nodes directly and
    // so can run before Record().
    EXPECT_EQ(FindBoneRoot(hungChild), hung);
    auto *physique = new PhysiqueModifier;
    physique->AddBlendedVertex({{b1, 0.5f}, {other, 0.5f}});
    // This vertex has no link inside the mesh's skeleton and ends up with an empty record, but it
    // still counts as assigned, so the skin is kept.
    physique->AddRigidVertex(other);
    // The dummy's 0.7 is dropped although it is the larger share, and B2 then takes the whole
    // weight.
    physique->AddBlendedVertex({{dummy, 0.7f}, {b2, 0.3f}});
    AddModifiedMesh("Skinned", 3, {physique});
    auto *onDummy = new PhysiqueModifier;
    for (int i = 0; i < 3; ++i) onDummy->AddRigidVertex(dummy);
    AddModifiedMesh("OnDummy", 3, {onDummy});
    Record();
    NumberBones();
    Node("RootB")->boneIndex = 0;
    Node("C1")->boneIndex = 1;  // the number B1 has in the mesh's skeleton
    utility.SkinWanted = 1;
    const WrittenChunk chunk = WriteChunk(Node("Skinned"));
    ASSERT_EQ(chunk.flags, MSH_SKIN_BLOCK);
    EXPECT_EQ(chunk.body.skinRoot, "Root");
    // Both links carry the number 1. If the foreign bone were kept, the record would name bone 1
    // twice at 0.5 each; a single entry of weight 1 shows that it was left out.
    ExpectRecord(chunk.body.skin[0], {1, 0, 0}, {1, 0xFF, 0xFF, 0xFF});
    ExpectRecord(chunk.body.skin[1], {0, 0, 0}, {0xFF, 0xFF, 0xFF, 0xFF});
    ExpectRecord(chunk.body.skin[2], {1, 0, 0}, {2, 0xFF, 0xFF, 0xFF});

    const WrittenChunk rigid = WriteChunk(Node("OnDummy"));
    EXPECT_EQ(rigid.flags & MSH_SKIN_BLOCK, 0u);
    EXPECT_FALSE(rigid.body.hasSkin);
    EXPECT_EQ(FindSkinBones(Node("OnDummy"), 0), nullptr);  // the menu offers no skinned mesh
    EXPECT_EQ(FindSkinBones(Node("Skinned"), 0), root);
}

TEST_F(SkinTest, PreviewCountsThatDisagreeAreLogged) {
    AddBones();
    auto *fewer = new PhysiqueModifier;
    // Two fewer than the mesh's 500 vertices, which is the number the log message has to report.
    for (int i = 0; i < 498; ++i) fewer->AddRigidVertex(b1);
    AddModifiedMesh("Fewer", 500, {fewer});
    auto *more = new PhysiqueModifier;
    for (int i = 0; i < 4; ++i) more->AddRigidVertex(b1);
    AddModifiedMesh("More", 3, {more});
    Record();
    StartEngine();
    // The skeleton is there and complete for these links, so the fall back to a rigid mesh must
    // come from the counts.
    AddSkeleton({"Root", "B1"});
    for (const char *name : {"Fewer", "More"}) {
        // A mismatch does not fail the export: the mesh is still built, as a rigid one, and the
        // record's log tells why. The file writer refuses such a skin without a log entry.
        ASSERT_EQ(ExportMeshChunk(Node(name), 1), 1);
        EXPECT_EQ(static_cast<EngineMesh *>(Node(name)->engineObject)->kind, MeshKindRigid);
    }
    EXPECT_EQ(LogTexts(Node("Fewer")), (std::vector<std::string>{"There are 2 vertices that are not assigned."}));
    EXPECT_EQ(
        LogTexts(Node("More")),
        (std::vector<std::string>{"There is more vertices assigned to the skeletons than in the whole mesh !!."}));
    ExpectBalanced(*fewer);
    ExpectBalanced(*more);
}

}  // namespace
}  // namespace meshes_test
