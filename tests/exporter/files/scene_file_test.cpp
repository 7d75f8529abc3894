// The scene file: its 28-byte header typed from the layout, the chunks of a fixture scene in their
// order as kirocheck reads them back, the .Log and .Txt companions, and what a cancelled or failed
// export leaves behind.
#include "driver_fixture.h"

#include <control.h>
#include <stdmat.h>

#include "animation/synchro_track.h"
#include "host_controllers.h"
#include "reader/byte_reader.h"
#include "reader/file_frame.h"
#include "ui/preferences.h"

namespace driver_test {
namespace {

using kiro::testing::MessageBoxCalls;
using kiro::testing::SaveFileCalls;
using Bytes = std::vector<uint8_t>;

class SceneFileTest : public DriverTest {
protected:
    // Meshes under meshes and dummies, a camera whose target hangs under the dummy, an omni light under
    // a mesh, a bone chain, a material with a diffuse bitmap and a multi-material.
    void BuildFixtureScene() {
        StdMat *steel = scene.AddStandardMaterial("Steel");
        steel->SetSubTexmap(ID_DI, scene.AddBitmap(WriteSolidImage("steel.png", 4, 4, 0x808080)));
        Mtl *multi = scene.AddMultiMaterial(
            "Multi", {scene.AddMaterial("Red"), scene.AddMaterial("Green"), scene.AddMaterial("Blue")});
        INode *box = scene.AddMesh("Box", 3, 1).WithMaterial(steel);
        scene.AddMesh("Lid", 3, 3, {2, 0, 2}).Under(box).WithMaterial(multi);
        INode *helper = scene.AddDummy("Helper");
        scene.AddMesh("Held").Under(helper);
        auto camera = scene.AddCamera("Cam");
        helper->AttachChild(camera.TargetNode());
        scene.AddLight("Lamp").Under(box);
        INode *spine = scene.AddBoneHelper("Spine");
        INode *neck = scene.AddBoneHelper("Neck").Under(spine).World(TransMatrix(Point3(0.0f, 0.0f, 10.0f)));
        scene.AddMesh("Hat").Under(neck);
    }

    // The scene saved as name on a disk that fills up half-way through the header; the user answers the
    // box that says so. The disk has room again afterwards.
    int32_t SaveOnAFullDisk(const std::string &name) {
        kiro::testing::SetDiskSpaceLimit(20);
        kiro::testing::QueueSaveFileAnswer(Win32Path(name));
        kiro::testing::QueueMessageBoxAnswer(IDOK, "The file " + Win32Path(name) + " could not be written.", "KiRo");
        const int32_t result = utility.ExportScene(0);
        kiro::testing::SetDiskSpaceLimit(std::nullopt);
        return result;
    }

    // Two meshes wearing materials whose diffuse maps are the image files first and second (paths under
    // the test folder), written by name and then embedded.
    void ExpectTwoTextures(const std::string &first, const std::string &second, bool namesCollide) {
        for (const std::string &file : {first, second})
            std::filesystem::create_directories((Folder() / file).parent_path());
        StdMat *red = scene.AddStandardMaterial("Red");
        red->SetSubTexmap(ID_DI, scene.AddBitmap(WriteSolidImage(first, 2, 2, 0xFF0000)));
        StdMat *blue = scene.AddStandardMaterial("Blue");
        blue->SetSubTexmap(ID_DI, scene.AddBitmap(WriteSolidImage(second, 4, 4, 0x0000FF)));
        scene.AddMesh("A", 3, 1).WithMaterial(red);
        scene.AddMesh("B", 3, 1).WithMaterial(blue);
        ClearSynchroMarkers();
        utility.context.preferences = PREF_LOGS;
        ASSERT_EQ(BuildPreview(), 1);
        ASSERT_EQ(utility.GetTextureCount(), 2) << "one record per image file";

        // By name: two TEX chunks, and a collision is told wherever the user reads about the scene.
        ASSERT_EQ(SaveScene("names.scn"), 1);
        const kiro::reader::CheckResult names = Check("names.scn");
        const std::vector<std::string> nameTags = Tags(names);
        EXPECT_EQ(std::count(nameTags.begin(), nameTags.end(), "TEX"), 2);
        const std::string log = ReadText("names.Log");
        EXPECT_EQ(log.find("Texture Name Collisions") != std::string::npos, namesCollide) << log;
        for (const Mtl *material : {static_cast<Mtl *>(red), static_cast<Mtl *>(blue)}) {
            const int index = FindRecordIndex(utility.materials, material);
            ASSERT_GE(index, 0);
            const MaterialRecord *record = utility.GetMaterialRecordAt(index);
            bool noted = false;
            for (int32_t i = 0; i < record->log.count; ++i) {
                const std::string text = static_cast<const LogEntry *>(record->log.items[i])->text;
                noted = noted || text.find("is written by name, as is another image file") != std::string::npos;
            }
            EXPECT_EQ(noted, namesCollide) << record->name;
        }
        if (namesCollide) {
            for (const std::string &file : {first, second})
                EXPECT_NE(log.find("File : " + Win32Path(file) + "\n"), std::string::npos) << file << "\n" << log;
        }

        // Embedded: each image's own bytes.
        utility.context.preferences = PREF_LOGS | PREF_INSERT_TEXTURES;
        ASSERT_EQ(SaveScene("embedded.scn"), 1);
        const kiro::reader::CheckResult embedded = Check("embedded.scn");
        const std::vector<std::string> embeddedTags = Tags(embedded);
        EXPECT_EQ(std::count(embeddedTags.begin(), embeddedTags.end(), "TEX"), 2);
        const std::vector<uint8_t> bytes = ReadBack("embedded.scn");
        for (const std::string &file : {first, second}) {
            const std::vector<uint8_t> image = ReadBack(file);
            ASSERT_FALSE(image.empty());
            EXPECT_NE(std::search(bytes.begin(), bytes.end(), image.begin(), image.end()), bytes.end()) << file;
        }
        EXPECT_EQ(ReadText("embedded.Log").find("Texture Name Collisions"), std::string::npos);
    }

    // The records of the given kinds in table order, by name.
    std::vector<std::string> RecordNames(std::initializer_list<uint32_t> kinds) {
        std::vector<std::string> names;
        for (int i = 0; i < utility.GetNodeCount(); ++i) {
            const NodeRecord *record = utility.GetNodeRecordAt(i);
            for (uint32_t kind : kinds) {
                if ((record->kindFlags & NODE_KIND_MASK) == kind) names.emplace_back(record->name);
            }
        }
        return names;
    }
};

// Header words as the layout gives them, little-endian.
Bytes SceneHeader(uint32_t flags, uint32_t count, uint32_t synchro, uint32_t background, int32_t start, int32_t end) {
    Bytes bytes;
    for (uint32_t word :
         {0x014E4353u, flags, count, synchro, background, static_cast<uint32_t>(start), static_cast<uint32_t>(end)}) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(word >> (8 * i)));
    }
    return bytes;
}

TEST_F(SceneFileTest, ASceneWithNothingTickedIsTheBareHeader) {
    struct Case {
        const char *name;
        uint32_t preferences;
        uint32_t flags;
    };
    const Case cases[] = {
        {"texture names", 0, 0x01008000u | 0x400u},
        {"inserted textures", PREF_INSERT_TEXTURES, 0x01008000u},
        {"dithered names", PREF_DITHER_TEXTURES, 0x01008000u | 0x400u | 0x800u},
        {"inserted and dithered", PREF_INSERT_TEXTURES | PREF_DITHER_TEXTURES, 0x01008000u | 0x800u},
    };
    scene.AddMesh("Box");
    scene.Host().SetAnimRange(Interval(0, 100 * 160));
    scene.Host().SetBackGround(0, Point3(1.0f, 0.5f, 0.25f));
    ASSERT_EQ(BuildPreview(), 1);
    Node("Box")->kindFlags &= ~NODE_EXPORT;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        utility.context.preferences = c.preferences;
        ASSERT_EQ(SaveScene("empty.scn"), 1);
        // 0.5 × 255 and 0.25 × 255 round to the even 128 and to 64.
        EXPECT_EQ(ReadBack("empty.scn"), SceneHeader(c.flags, 0, 0, 0xFF8040u, 0, 16000));
        Check("empty.scn");
    }
    EXPECT_FALSE(Exists("empty.Log")) << "no logs without the preference";

    // A range that does not run forwards is written as it stands.
    scene.Host().SetAnimRange(Interval(16000, 4800));
    utility.context.preferences = 0;
    ASSERT_EQ(SaveScene("backwards.scn"), 1);
    EXPECT_EQ(ReadBack("backwards.scn"), SceneHeader(0x01008400u, 0, 0, 0xFF8040u, 16000, 4800));
}

TEST_F(SceneFileTest, FixtureSceneChunksComeInTheFileOrderAndPassKirocheck) {
    BuildFixtureScene();
    ASSERT_EQ(BuildPreview(), 1);
    ASSERT_EQ(SaveScene("fixture.scn"), 1);
    const kiro::reader::CheckResult result = Check("fixture.scn");
    ASSERT_TRUE(result.ok);

    // MAT*, BON*, then MSH and HLP in table order, CAM and LGT in table order, TEX*.
    std::vector<std::string> expected;
    int materials = 0;
    for (int i = 0; i < utility.GetMaterialCount(); ++i) {
        const uint32_t flags = utility.GetMaterialFlagsAt(i);
        if ((flags & MAT_USED) && (flags & NODE_EXPORT)) ++materials;
    }
    EXPECT_EQ(materials, 3) << "Steel, and the two sub-materials the faces use";
    expected.insert(expected.end(), materials, "MAT");
    expected.insert(expected.end(), 2, "BON");
    for (const std::string &name : RecordNames({NODE_MESH, NODE_DUMMY})) {
        expected.push_back(Node(name.c_str())->kindFlags & NODE_MESH ? "MSH" : "HLP");
    }
    for (const std::string &name : RecordNames({NODE_CAMERA, NODE_LIGHT})) {
        expected.push_back(Node(name.c_str())->kindFlags & NODE_CAMERA ? "CAM" : "LGT");
    }
    expected.push_back("TEX");
    EXPECT_EQ(Tags(result), expected);

    const kiro::reader::Frame &frame = *result.frame;
    EXPECT_EQ(frame.flags & 0x40EDu, 0x4000u | 0x1u | 0x4u | 0x8u | 0x20u | 0x40u | 0x80u);
    EXPECT_EQ(frame.chunkCount, expected.size());
    EXPECT_EQ(frame.scene.synchroWord, 0u);
    // Links: Lid under Box, Held under Helper; the camera's target half names the dummy.
    for (const kiro::reader::Chunk &chunk : frame.chunks) {
        if (chunk.tag == kiro::reader::kTagCamera) {
            EXPECT_EQ(chunk.object.link, (static_cast<uint32_t>(Node("Helper")->nodeIndex) << 16) | 0xFFFFu);
        }
        if (chunk.tag == kiro::reader::kTagMesh && chunk.object.nodeIndex == Node("Lid")->nodeIndex) {
            EXPECT_EQ(chunk.object.link, static_cast<uint32_t>(Node("Box")->nodeIndex));
        }
        if (chunk.tag == kiro::reader::kTagMesh && chunk.object.nodeIndex == Node("Hat")->nodeIndex) {
            EXPECT_EQ(chunk.object.link, 0x0000FFFFu) << "a bone is no parent in the file";
        }
    }
    // The last save folder follows the chosen path; the dialog asked for a .scn.
    const auto &save = SaveFileCalls().back();
    EXPECT_EQ(kiro::testing::FilterParts(save.filter), (std::vector<std::string>{"Files scn", "*.scn"}));
    EXPECT_EQ(save.defaultExtension, "scn");
    EXPECT_EQ(std::string(utility.context.lastSaveFolder), Win32Path(""));
}

// A parent or target holder whose tick is removed writes no chunk, so nothing in the file links to it.
TEST_F(SceneFileTest, LinksToUntickedParentsAreCut) {
    BuildFixtureScene();
    ASSERT_EQ(BuildPreview(), 1);
    Node("Box")->kindFlags &= ~NODE_EXPORT;
    Node("Helper")->kindFlags &= ~NODE_EXPORT;
    ASSERT_EQ(SaveScene("unticked.scn"), 1);
    const kiro::reader::CheckResult result = Check("unticked.scn");
    ASSERT_TRUE(result.ok) << result.message;
    int linked = 0;
    for (const kiro::reader::Chunk &chunk : result.frame->chunks) {
        const uint16_t index = chunk.object.nodeIndex;
        // Meshes link in the low half; cameras and lights name their target's holder in the high half.
        const bool placed = chunk.tag == kiro::reader::kTagCamera || chunk.tag == kiro::reader::kTagLight;
        const bool child = chunk.tag == kiro::reader::kTagMesh &&
                           (index == Node("Lid")->nodeIndex || index == Node("Held")->nodeIndex);
        if (placed || child) {
            EXPECT_EQ(chunk.object.link, placed ? 0xFFFFFFFFu : 0x0000FFFFu) << "chunk of node " << index;
            ++linked;
        }
    }
    EXPECT_EQ(linked, 4);
}

TEST_F(SceneFileTest, TheDefaultNameIsTheHostFileNameUpToItsFirstDot) {
    scene.Host().SetCurFilePath("C:\\scenes\\robot.v2.max");
    std::snprintf(utility.context.lastSaveFolder, sizeof utility.context.lastSaveFolder, "%s", "C:\\exports\\");
    ASSERT_EQ(BuildPreview(), 1);
    kiro::testing::QueueSaveFileCancel();
    EXPECT_EQ(utility.ExportScene(0), 0);
    ASSERT_EQ(SaveFileCalls().size(), 1u);
    EXPECT_EQ(SaveFileCalls()[0].defaultName, "robot");
    EXPECT_EQ(SaveFileCalls()[0].initialDir, "C:\\exports\\");
    // A cancel writes nothing and asks nothing more.
    EXPECT_TRUE(MessageBoxCalls().empty());
    EXPECT_EQ(FolderNames(), std::vector<std::string>{});
    EXPECT_EQ(std::string(utility.context.lastSaveFolder), "C:\\exports\\");
}

TEST_F(SceneFileTest, NameLogListsEachKindFromZeroInChunkOrder) {
    StdMat *steel = scene.AddStandardMaterial("Steel");
    StdMat *glass = scene.AddStandardMaterial("Glass");
    INode *box = scene.AddMesh("Box").WithMaterial(steel);
    scene.AddMesh("Lid").Under(box).WithMaterial(glass);
    scene.AddMesh("Hidden one");
    scene.AddLight("Lamp");
    scene.AddCamera("Cam");
    utility.context.preferences = PREF_LOGS;
    ASSERT_EQ(BuildPreview(), 1);
    Node("Hidden one")->kindFlags &= ~NODE_EXPORT;
    ASSERT_EQ(SaveScene("logged.scn"), 1);
    Check("logged.scn");
    EXPECT_EQ(ReadText("logged.Log"),
              "Mesh List\n---------\n"
              "Index : 0\tName : Box\n"
              "Index : 1\tName : Lid\n"
              "\nMaterial List\n---------\n"
              "Index : 0\tName : Steel\n"
              "Index : 1\tName : Glass\n"
              "\nLight List\n---------\n"
              "Index : 0\tName : Lamp\n"
              "\nCamera List\n---------\n"
              "Index : 0\tName : Cam\n");
    EXPECT_FALSE(Exists("logged.Txt")) << "no marker list without markers";
}

TEST_F(SceneFileTest, LogsOfAnEmptySceneAndOfLongNames) {
    const std::string longName(255, 'N');
    scene.AddMesh(longName);
    utility.context.preferences = PREF_LOGS;
    ASSERT_EQ(BuildPreview(), 1);
    ASSERT_EQ(SaveScene("long.scn"), 1);
    EXPECT_EQ(ReadText("long.Log"), "Mesh List\n---------\nIndex : 0\tName : " + longName + "\n");

    Node(longName.c_str())->kindFlags &= ~NODE_EXPORT;
    ASSERT_EQ(SaveScene("empty.scn"), 1);
    EXPECT_TRUE(Exists("empty.Log"));
    EXPECT_EQ(ReadText("empty.Log"), "");
}

TEST_F(SceneFileTest, SynchroTrackGivesTheBlockAndTheMarkerList) {
    INode *synchro = scene.AddDummy("SYNCHRO");
    synchro->SetVisController(host_controllers::SynchroTrack({{0, 1.0f}, {2400, 2.5f}, {4800, 3.0f}}));
    scene.AddMesh("Box");
    utility.context.preferences = PREF_LOGS;
    ASSERT_EQ(BuildPreview(), 1);
    ASSERT_EQ(SynchroMarkerCount(), 3);
    ASSERT_EQ(SaveScene("synchro.scn"), 1);
    const kiro::reader::CheckResult result = Check("synchro.scn");
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(result.frame->scene.synchroWord, 0x80000000u);
    ASSERT_EQ(result.frame->synchroKeys.size(), 3u);
    EXPECT_EQ(result.frame->synchroKeys[1].time, 2400);
    EXPECT_EQ(Tags(result), std::vector<std::string>{"MSH"}) << "the block is no chunk";
    EXPECT_EQ(result.frame->chunkCount, 1u);
    EXPECT_EQ(ReadText("synchro.Txt"),
              "Marker\tTimecode\tValue\t   Explanations\n"
              "1\t0.0000\t\t1.0000\t=> \n"
              "2\t0.5000\t\t2.5000\t=> \n"
              "3\t1.0000\t\t3.0000\t=> \n");
}

// Of several synchro tracks the first with keys writes the one block; a later track without keys does
// not clear the word that announces it.
TEST_F(SceneFileTest, SeveralSynchroTracksWriteOneAnnouncedBlock) {
    auto addSynchro = [&](const char *name, std::vector<std::pair<TimeValue, float>> keys) {
        INode *node = scene.AddDummy(name);
        node->SetVisController(host_controllers::SynchroTrack(keys));
    };
    addSynchro("SYNCHRO", {{0, 1.0f}, {800, 2.0f}});
    addSynchro("Synchro", {});
    ASSERT_EQ(BuildPreview(), 1);
    std::vector<int32_t> keyCounts;  // in table order: the track with keys comes first
    for (int i = 0; i < utility.GetNodeCount(); ++i) {
        const NodeRecord *record = utility.GetNodeRecordAt(i);
        if ((record->kindFlags & NODE_KIND_MASK) == NODE_SYNCHRO) keyCounts.push_back(record->synchroKeyCount);
    }
    ASSERT_EQ(keyCounts, (std::vector<int32_t>{2, 0}));
    ASSERT_EQ(SaveScene("two.scn"), 1);
    const kiro::reader::CheckResult result = Check("two.scn");
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(result.frame->scene.synchroWord, 0x80000000u);
    EXPECT_EQ(result.frame->synchroKeys.size(), 2u);
}

TEST_F(SceneFileTest, AFailedWriteIsReportedAndLeavesTheEarlierFileWhole) {
    scene.AddMesh("Box", 3, 1);
    ASSERT_EQ(BuildPreview(), 1);
    ASSERT_EQ(SaveScene("scene.scn"), 1);
    const Bytes good = ReadBack("scene.scn");
    ASSERT_GT(good.size(), 28u);

    // The disk fills up half-way through the header: the box says so, no wizard is offered.
    EXPECT_EQ(SaveOnAFullDisk("scene.scn"), -1);
    EXPECT_EQ(ReadBack("scene.scn"), good);
    EXPECT_EQ(FolderNames(), std::vector<std::string>{"scene.scn"}) << "no staged file is left";
    ASSERT_EQ(MessageBoxCalls().size(), 2u);
    EXPECT_EQ(MessageBoxCalls()[1].type, static_cast<UINT>(MB_OK | MB_ICONERROR));

    // A folder that does not exist: nothing can be created.
    kiro::testing::QueueSaveFileAnswer(Win32Path("missing\\scene.scn"));
    kiro::testing::QueueMessageBoxAnswer(IDOK, "The file " + Win32Path("missing\\scene.scn") + " could not be written.",
                                         "KiRo");
    EXPECT_EQ(utility.ExportScene(0), -1);
    EXPECT_EQ(MessageBoxCalls().size(), 3u);
}

TEST_F(SceneFileTest, ACompanionThatCannotBeWrittenIsReportedAndTheSceneStands) {
    scene.AddMesh("Box");
    utility.context.preferences = PREF_LOGS;
    ASSERT_EQ(BuildPreview(), 1);
    // A folder where the log would go: the log cannot be made.
    std::filesystem::create_directories(Folder() / "scene.Log");
    kiro::testing::QueueSaveFileAnswer(Win32Path("scene.scn"));
    kiro::testing::QueueMessageBoxAnswer(IDOK, "The file " + Win32Path("scene.Log") + " could not be written.", "KiRo");
    kiro::testing::QueueMessageBoxAnswer(IDNO, "Would you like to run the Kiro publish wizard ?", "KiRo");
    EXPECT_EQ(utility.ExportScene(0), 1);
    Check("scene.scn");
    EXPECT_TRUE(std::filesystem::is_directory(Folder() / "scene.Log"));
}

// A scene named as one of its own companions (the platform's names are blind to letter case) is refused
// before anything is written; a name that only looks alike, or a companion that is not written, is fine.
TEST_F(SceneFileTest, ASceneNamedAsItsOwnCompanionIsRefused) {
    struct Case {
        const char *name;
        uint32_t preferences;
        const char *refusedFor;  // the companion named in the refusal; null when the scene is saved
    };
    auto run = [&](const std::vector<Case> &cases) {
        for (const Case &c : cases) {
            SCOPED_TRACE(c.name);
            utility.context.preferences = c.preferences;
            if (c.refusedFor) {
                kiro::testing::QueueSaveFileAnswer(Win32Path(c.name));
                kiro::testing::QueueMessageBoxAnswer(
                    IDOK,
                    "The scene cannot be saved as " + Win32Path(c.name) + ": its " + c.refusedFor +
                        " would be written over it. Save it under a name ending in .scn.",
                    "KiRo");
                EXPECT_EQ(utility.ExportScene(0), 0);
                EXPECT_FALSE(std::filesystem::exists(Folder() / c.name)) << "nothing is written";
            } else {
                EXPECT_EQ(SaveScene(c.name), 1);
                EXPECT_TRUE(Check(c.name).ok);
            }
        }
    };
    ClearSynchroMarkers();
    scene.AddMesh("Box");
    ASSERT_EQ(BuildPreview(), 1);
    ASSERT_EQ(SynchroMarkerCount(), 0);
    run({
        {"b.lOG", PREF_LOGS, "name log"}, {"e.Txt", PREF_LOGS, nullptr},  // no markers, no marker list
    });

    INode *synchro = scene.AddDummy("SYNCHRO");
    synchro->SetVisController(host_controllers::SynchroTrack({{0, 0.0f}}));
    utility.FreeAllRecords();
    utility.RecordHostScene();
    ASSERT_EQ(utility.ExportScene(1), 1);
    ASSERT_GT(SynchroMarkerCount(), 0);
    run({
        {"a.Log", PREF_LOGS, "name log"},
        {"c.Txt", PREF_LOGS, "synchro marker list"},
        {"d.TXT", PREF_LOGS, "synchro marker list"},
        {"f.Log", 0, nullptr},  // no logs
        {"g.Log.scn", PREF_LOGS, nullptr},
    });
    ClearSynchroMarkers();
    EXPECT_NO_DESKTOP_ERRORS();
}

// The staged copy is a file of its own: files of the user's and links beside the final names are passed
// over and left as they were, on success and on failure, and nothing is written through a link.
TEST_F(SceneFileTest, StagedFilesNeverTakeAFileOrLinkOfTheUsers) {
    ClearSynchroMarkers();
    scene.AddMesh("Box", 3, 1);
    utility.context.preferences = PREF_LOGS;
    ASSERT_EQ(BuildPreview(), 1);
    const std::filesystem::path outside = Folder().parent_path() / "outside.bin";
    std::ofstream(outside, std::ios::binary) << "outside";
    std::ofstream(Folder() / "scene.scn~", std::ios::binary) << "mine";
    std::filesystem::create_symlink(outside, Folder() / "scene.scn~2");
    std::filesystem::create_symlink(Folder() / "gone", Folder() / "scene.scn~3");
    std::filesystem::create_directory(Folder() / "scene.Log~");
    std::filesystem::create_symlink(outside, Folder() / "scene.Log~2");
    const std::vector<std::string> before = FolderNames();

    ASSERT_EQ(SaveScene("scene.scn"), 1);
    EXPECT_TRUE(Check("scene.scn").ok);
    EXPECT_FALSE(std::filesystem::is_symlink(Folder() / "scene.scn"));
    EXPECT_FALSE(std::filesystem::is_symlink(Folder() / "scene.Log"));
    EXPECT_NE(ReadText("scene.Log").find("Box"), std::string::npos) << "the name log's own lines";
    EXPECT_EQ(ReadText("scene.scn~"), "mine");
    std::ifstream read(outside, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(read), {}), "outside");
    std::vector<std::string> after = before;
    after.insert(after.end(), {"scene.Log", "scene.scn"});
    std::sort(after.begin(), after.end());
    EXPECT_EQ(FolderNames(), after) << "the staged copies were renamed into place";

    // A failed write removes only its own staged copy.
    const std::vector<uint8_t> good = ReadBack("scene.scn");
    EXPECT_EQ(SaveOnAFullDisk("scene.scn"), -1);
    EXPECT_EQ(ReadBack("scene.scn"), good);
    EXPECT_EQ(FolderNames(), after);
    EXPECT_EQ(ReadText("scene.scn~"), "mine");
    EXPECT_NO_DESKTOP_ERRORS();
}

// Two image files are two textures, whatever their names share: embedded, the file holds each one's
// bytes; written by name, names that collide are told on the Log page and in the name log.
TEST_F(SceneFileTest, OneFileNameInTwoFoldersIsTwoTextures) { ExpectTwoTextures("d64.png", "sub/d64.png", true); }

TEST_F(SceneFileTest, NamesInALongFolderStayApart) {
    // The whole paths take 258 characters, legal Win32 paths whose first 255 end in "a.".
    const std::string deep(258 - Win32Path("").size() - std::string("/a.png").size(), 'd');
    ASSERT_EQ(Win32Path(deep + "/a.png").size(), 258u);
    ExpectTwoTextures(deep + "/a.png", deep + "/a.bmp", false);
}

// Faces whose material is number 255 or beyond keep the byte 0xFF, "none": the file cannot name their
// material, and the mesh's note on the Log page says how many lost it.
TEST_F(SceneFileTest, FacesBeyondTheLastMaterialNumberAreTold) {
    Mtl *multi = scene.AddMultiMaterial("Many", {});
    multi->SetNumSubMtls(257);
    for (int i = 0; i < 257; ++i) multi->SetSubMtl(i, scene.AddMaterial("M" + std::to_string(i)));
    scene.AddMesh("Few", 3, 2, {0, 254}).WithMaterial(multi);
    scene.AddMesh("Lost", 3, 3, {0, 255, 256}).WithMaterial(multi);
    ASSERT_EQ(BuildPreview(), 1);
    EXPECT_EQ(Node("Few")->log.count, 0);
    ASSERT_EQ(Node("Lost")->log.count, 1);
    EXPECT_STREQ(static_cast<const LogEntry *>(Node("Lost")->log.items[0])->text,
                 "2 faces use materials beyond the 255 a face can name (the first: M255): they are shown and written "
                 "without material.");
    ASSERT_EQ(SaveScene("many.scn"), 1);
    EXPECT_TRUE(Check("many.scn").ok);
}

}  // namespace
}  // namespace driver_test
