// The preview build of the whole scene: the engine hierarchy follows the host's where the parent is a
// mesh or a dummy, bones end up as the skeleton's bones, and the key group plays the animation range.
#include "driver_fixture.h"

#include <maxapi.h>

#include "preview/export_scene.h"
#include "ui/preferences.h"

#include <stdmat.h>

namespace driver_test {
namespace {

using PreviewBuildTest = DriverTest;

Matrix3 At(float x, float y, float z) { return TransMatrix(Point3(x, y, z)); }

TEST_F(PreviewBuildTest, LinksTheHierarchyWhereTheParentIsAMeshOrADummy) {
    INode *box = scene.AddMesh("Box");
    scene.AddMesh("Lid").Under(box);
    INode *helper = scene.AddDummy("Helper");
    scene.AddMesh("Held").Under(helper);
    auto camera = scene.AddCamera("Cam");
    helper->AttachChild(camera.TargetNode());
    scene.AddLight("Lamp").Under(box);
    INode *spine = scene.AddBoneHelper("Spine");
    INode *neck = scene.AddBoneHelper("Neck").Under(spine);
    scene.AddMesh("Hat").Under(neck);
    ASSERT_EQ(BuildPreview(), 1);

    NodeHeader *boxNode = EngineNode(Node("Box"));
    NodeHeader *helperNode = EngineNode(Node("Helper"));
    ASSERT_NE(boxNode, nullptr);
    ASSERT_NE(helperNode, nullptr);
    EXPECT_EQ(boxNode->parent, nullptr);
    EXPECT_EQ(EngineNode(Node("Lid"))->parent, boxNode);
    EXPECT_EQ(EngineNode(Node("Held"))->parent, helperNode);
    EXPECT_EQ(EngineNode(Node("Lamp"))->parent, boxNode);
    // The camera stays at the top; its target header hangs under the dummy's cube.
    auto *cam = static_cast<Camera *>(Node("Cam")->engineObject);
    ASSERT_NE(cam, nullptr);
    EXPECT_EQ(cam->node.parent, nullptr);
    EXPECT_EQ(cam->targetNode.parent, helperNode);
    // A mesh under a bone is attached to nothing.
    EXPECT_EQ(EngineNode(Node("Hat"))->parent, nullptr);
    // Meshes and dummies are counted; cameras and lights are not.
    EXPECT_EQ(utility.context.objectCount, 5);
}

TEST_F(PreviewBuildTest, BoneRecordsHoldTheirOwnBonesAndEachSkeletonGetsItsBoneMesh) {
    INode *spine = scene.AddBoneHelper("Spine").World(At(0, 0, 0));
    scene.AddBoneHelper("Neck").Under(spine).World(At(0, 0, 10));
    INode *tail = scene.AddBoneHelper("Tail").World(At(5, 0, 0));
    scene.AddBoneHelper("Tip").Under(tail).World(At(9, 0, 0));
    ASSERT_EQ(BuildPreview(), 1);

    Scene *main = utility.context.mainScene;
    ASSERT_EQ(main->skeletons.count, 2);
    for (const char *name : {"Spine", "Neck", "Tail", "Tip"}) {
        SCOPED_TRACE(name);
        const NodeRecord *record = Node(name);
        ASSERT_NE(record, nullptr);
        bool found = false;
        for (int32_t i = 0; i < main->skeletons.count; ++i) {
            found |=
                record->engineObject != nullptr &&
                record->engineObject == GetBonePointerByName(static_cast<Skeleton *>(main->skeletons.items[i]), name);
        }
        EXPECT_TRUE(found);
    }
    // One bone mesh per skeleton, in the bones scene.
    EXPECT_EQ(utility.context.bonesScene->meshes.count, 2);
}

// A ticked bone that its skeleton could not take (its parent bone was left out) keeps no pointer to the
// skeleton in place of a bone.
TEST_F(PreviewBuildTest, ABoneTheSkeletonRefusedKeepsNoEngineObject) {
    INode *root = scene.AddBoneHelper("Root").World(At(0, 0, 0));
    INode *arm = scene.AddBoneHelper("Arm").Under(root).World(At(5, 0, 0));
    scene.AddBoneHelper("Hand").Under(arm).World(At(9, 0, 0));
    utility.RecordHostScene();
    Node("Arm")->kindFlags &= ~NODE_EXPORT;
    StartPreview();
    ASSERT_EQ(utility.ExportScene(1), 1);
    EXPECT_EQ(Node("Hand")->engineObject, nullptr);
    EXPECT_EQ(Node("Arm")->engineObject, nullptr);
    ASSERT_NE(Node("Root")->engineObject, nullptr);
    EXPECT_EQ(Node("Root")->engineObject,
              GetBonePointerByName(static_cast<Skeleton *>(utility.context.mainScene->skeletons.items[0]), "Root"));
}

struct RangeCase {
    const char *name;
    int32_t start, end;   // ticks
    float expectedTotal;  // seconds the group plays
};

class PreviewRangeTest : public DriverTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(PreviewRangeTest, SetsTheKeyGroupRangeInSeconds) {
    const RangeCase &c = GetParam();
    scene.AddMesh("Box");
    scene.Host().SetAnimRange(Interval(c.start, c.end));
    utility.RecordHostScene();
    StartPreview();
    ASSERT_EQ(KfGroupSetRange(group_, 0.0f, 1.5f), 1);  // what the group had before
    ASSERT_EQ(utility.ExportScene(1), 1);
    EXPECT_FLOAT_EQ(KfGroupGetTotalTime(group_), c.expectedTotal);
}

INSTANTIATE_TEST_SUITE_P(Ranges, PreviewRangeTest,
                         ::testing::Values(RangeCase{"Frames0To100", 0, 16000, 16000.0f / 4800.0f},
                                           RangeCase{"StartsLater", 4800, 16000, 11200.0f / 4800.0f},
                                           // The keyframer refuses a range that does not run forwards.
                                           RangeCase{"Backwards", 16000, 4800, 1.5f},
                                           RangeCase{"Empty", 800, 800, 1.5f}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(PreviewBuildTest, ShowsProgressForEachStageAndReadsTheColoursAtTimeZero) {
    scene.AddMesh("Box");
    scene.Host().SetAmbient(0, Point3(0.5f, 0.25f, 1.0f));
    scene.Host().SetAmbient(800, Point3(1.0f, 1.0f, 1.0f));
    scene.Host().SetBackGround(0, Point3(1.0f, 0.5f, 0.0f));
    scene.Host().SetBackGround(800, Point3(0.0f, 0.0f, 0.0f));
    utility.RecordHostScene();
    StartPreview();
    Viewport *viewport = CreateViewport(nullptr, 64, 48, 0, 0);
    ASSERT_NE(viewport, nullptr);
    utility.context.mainViewport = viewport;
    ASSERT_EQ(utility.ExportScene(1), 1);
    EXPECT_FLOAT_EQ(utility.context.sceneAmbient.x, 0.5f);
    EXPECT_FLOAT_EQ(utility.context.sceneAmbient.y, 0.25f);
    EXPECT_FLOAT_EQ(utility.context.sceneAmbient.z, 1.0f);
    // 0.5 × 255 = 127.5 rounds to the even 128.
    EXPECT_EQ(viewport->clearColor, 0xFF8000u);

    std::vector<std::string> titles;
    int open = 0;
    for (int i = 0; i < scene.Host().NumProgressEvents(); ++i) {
        const ProgressEventRecord &event = scene.Host().GetProgressEvent(i);
        if (event.kind == PROGRESS_EVENT_START) {
            titles.emplace_back(event.title);
            EXPECT_TRUE(event.barShown);
            EXPECT_TRUE(event.fnGiven);
            EXPECT_EQ(open, 0) << "a bar started inside another";
            open += 1;
        } else if (event.kind == PROGRESS_EVENT_END) {
            open -= 1;
        } else {
            EXPECT_GE(event.percent, 0);
            EXPECT_LE(event.percent, 100);
        }
    }
    EXPECT_EQ(open, 0);
    EXPECT_EQ(titles, (std::vector<std::string>{"Collecting Materials", "Collecting Bones", "Creating Node List",
                                                "Creating Lights List", "Creating the Node Hierarchy"}));

    utility.context.mainViewport = nullptr;
    DeleteViewport(viewport);
}

TEST_F(PreviewBuildTest, DepthComplexityClearsToBlackAndAFewColourDepthsPackTheBackground) {
    EXPECT_EQ(PackBackgroundColor(1.0f, 0.5f, 0.0f, true), 0xFF8000u);
    // 15-bit form: five bits each of 255, 128 and 0.
    EXPECT_EQ(PackBackgroundColor(1.0f, 0.5f, 0.0f, false), (0xF8u << 7) | (0x80u << 2) | 0u);
    // Channels beyond 0..1 are held to the byte, not spilled into their neighbours.
    EXPECT_EQ(PackBackgroundColor(2.0f, -1.0f, 0.0f, true), 0xFF0000u);

    scene.AddMesh("Box");
    scene.Host().SetBackGround(0, Point3(1.0f, 1.0f, 1.0f));
    utility.RecordHostScene();
    StartPreview();
    Viewport *viewport = CreateViewport(nullptr, 64, 48, 0, 0);
    utility.context.mainViewport = viewport;
    utility.context.preferences |= PREF_DEPTH_COMPLEXITY;
    ASSERT_EQ(utility.ExportScene(1), 1);
    EXPECT_EQ(viewport->clearColor, 0u);
    utility.context.mainViewport = nullptr;
    DeleteViewport(viewport);
}

// A diffuse map recorded after the two opacity maps it meets in two materials (each opacity map came
// first with another diffuse map): each material keeps its own keyed image, and both are freed with
// the records (the sanitizer build finds one that is lost).
TEST_F(PreviewBuildTest, ADiffuseMapKeyedWithTwoOpacityMapsKeepsBothKeyedImages) {
    const std::vector<uint32_t> half = {0xFFFFFF, 0x000000, 0xFFFFFF, 0x000000};
    ASSERT_TRUE(WritePngPixels((Folder() / "half.png").string(), half.data(), 2, 2));
    const std::string holes = WriteSolidImage("holes.png", 2, 2, 0x000000);
    const std::string halfPath = Win32Path("half.png");
    auto material = [&](const char *name, const std::string &diffuse, const std::string &opacity) {
        StdMat *m = scene.AddStandardMaterial(name);
        m->SetSubTexmap(ID_DI, scene.AddBitmap(diffuse));
        m->SetSubTexmap(ID_OP, scene.AddBitmap(opacity));
        return m;
    };
    StdMat *oak = material("Oak", WriteSolidImage("oak.png", 2, 2, 0x604020), holes);
    StdMat *pine = material("Pine", WriteSolidImage("pine.png", 2, 2, 0x80A040), halfPath);
    const std::string wood = WriteSolidImage("wood.png", 2, 2, 0x806040);
    StdMat *first = material("First", wood, holes);
    StdMat *second = material("Second", wood, halfPath);
    int n = 0;
    for (StdMat *m : {oak, pine, first, second}) scene.AddMesh("Mesh" + std::to_string(n++)).WithMaterial(m);
    ASSERT_EQ(BuildPreview(), 1);
    ASSERT_EQ(utility.GetTextureCount(), 5);
    EXPECT_STREQ(utility.GetTextureRecord(4)->fileName, "wood.png") << "the diffuse map comes last";

    auto keyedOf = [&](const char *name) -> Texture * {
        for (int i = 0; i < utility.GetMaterialCount(); ++i) {
            MaterialRecord *record = utility.GetMaterialRecordAt(i);
            if (std::string(record->name) == name && record->engineMaterial != nullptr) {
                return record->engineMaterial->slots[1].texture;
            }
        }
        return nullptr;
    };
    Texture *firstKeyed = keyedOf("First");
    Texture *secondKeyed = keyedOf("Second");
    ASSERT_NE(firstKeyed, nullptr);
    ASSERT_NE(secondKeyed, nullptr);
    EXPECT_NE(firstKeyed, secondKeyed);
    // All holes: every texel keyed; half: every other one.
    EXPECT_EQ(firstKeyed->pixels[1], 0x80000000u);
    EXPECT_EQ(secondKeyed->pixels[0], 0x806040u);
    EXPECT_EQ(secondKeyed->pixels[1], 0x80000000u);
}

// A used material whose texture file is missing says so in its log, the text cut to the entry's room
// when the file name is long.
TEST_F(PreviewBuildTest, AMissingTextureFileIsNotedInTheMaterialsLog) {
    const std::string longName = std::string(240, 'w') + ".png";
    StdMat *gone = scene.AddStandardMaterial("Gone");
    gone->SetSubTexmap(ID_DI, scene.AddBitmap(Win32Path("gone.png")));
    StdMat *far = scene.AddStandardMaterial("Far");
    // A short drive keeps the whole long name within the path routines' 255 characters.
    kiro::testing::MapDrive('D', Folder().string());
    far->SetSubTexmap(ID_DI, scene.AddBitmap("D:\\" + longName));
    StdMat *here = scene.AddStandardMaterial("Here");
    here->SetSubTexmap(ID_DI, scene.AddBitmap(WriteSolidImage("here.png", 2, 2, 0x102030)));
    scene.AddMesh("A").WithMaterial(gone);
    scene.AddMesh("B").WithMaterial(far);
    scene.AddMesh("C").WithMaterial(here);
    ASSERT_EQ(BuildPreview(), 1);

    auto log = [&](const char *name) {
        std::vector<std::string> texts;
        for (int i = 0; i < utility.GetMaterialCount(); ++i) {
            const MaterialRecord *record = utility.GetMaterialRecordAt(i);
            if (std::string(record->name) != name) continue;
            for (int32_t k = 0; k < record->log.count; ++k)
                texts.emplace_back(static_cast<LogEntry *>(record->log.items[k])->text);
        }
        return texts;
    };
    EXPECT_EQ(log("Gone"), std::vector<std::string>{"The texture gone.png has not been found on the hard drive."});
    const std::vector<std::string> farLog = log("Far");
    ASSERT_EQ(farLog.size(), 1u);
    EXPECT_EQ(farLog[0], ("The texture " + longName).substr(0, LOG_TEXT_LENGTH));
    EXPECT_TRUE(log("Here").empty());
}

}  // namespace
}  // namespace driver_test
