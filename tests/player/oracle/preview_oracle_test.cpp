// The player's frames of exported files against the preview's frames of the scenes they were saved from.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <nlohmann/json.hpp>

#include "common/png_io.h"
#include "preview_oracle.h"

namespace player_oracle {
namespace {

// A textured floor, a cube under a dummy that moves and turns from before 0 on, a camera aimed at the dummy,
// a coloured light whose colour changes, a material whose opacity and colour change, a visibility switch.
constexpr const char *kStageScene = R"({
  "ticks_per_frame": 160,
  "range": [-960, 4800],
  "ambient": [0.2, 0.2, 0.25],
  "background": [0.1, 0.15, 0.3],
  "materials": [
    {"name": "Bricks", "diffuse": [0.8, 0.8, 0.8], "ambient": [0.3, 0.3, 0.3], "maps": {"diffuse": "maps/bricks.png"}},
    {"name": "Red", "diffuse": [0.9, 0.2, 0.1], "ambient": [0.3, 0.1, 0.05], "specular": [1, 1, 1], "shininess": 0.4,
     "opacity": {"type": "linear", "keys": [{"t": 0, "value": 1}, {"t": 4800, "value": 0.5}]}}
  ],
  "nodes": [
    {"name": "Floor", "type": "mesh", "material": "Bricks",
     "vertices": [[-200, -200, 0], [200, -200, 0], [200, 200, 0], [-200, 200, 0]],
     "faces": [[0, 1, 2], [0, 2, 3]], "uvs": [[0, 0], [3, 0], [3, 3], [0, 3]]},
    {"name": "Rig", "type": "dummy", "box": [[-5, -5, -5], [5, 5, 5]],
     "position": {"type": "linear", "keys": [{"t": -960, "value": [-80, 0, 20]}, {"t": 4800, "value": [80, 40, 20]}]},
     "rotation": {"type": "euler", "z": {"type": "linear", "keys": [{"t": -960, "value": 0}, {"t": 4800, "value": 120}]}}},
    {"name": "Cube", "type": "mesh", "parent": "Rig", "position": [40, 0, 30], "material": "Red", "backface_cull": true,
     "vertices": [[-20, -20, -20], [20, -20, -20], [-20, 20, -20], [20, 20, -20], [-20, -20, 20], [20, -20, 20],
                  [-20, 20, 20], [20, 20, 20]],
     "faces": [[0, 2, 3], [0, 3, 1], [4, 5, 7], [4, 7, 6], [0, 1, 5], [0, 5, 4], [2, 6, 7], [2, 7, 3], [0, 4, 6],
               [0, 6, 2], [1, 3, 7], [1, 7, 5]],
     "smoothing": [1, 1, 2, 2, 4, 4, 8, 8, 16, 16, 32, 32],
     "visibility": {"type": "on_off", "keys": [3200, 4000]}},
    {"name": "Cam", "type": "camera", "position": [60, -420, 260], "target": {"parent": "Rig", "position": [0, 0, 0]},
     "fov": {"type": "linear", "keys": [{"t": 0, "value": 50}, {"t": 4800, "value": 40}]}},
    {"name": "Side", "type": "camera", "position": [380, 0, 120], "target": [0, 0, 0], "fov": 60},
    {"name": "Lamp", "type": "light", "position": [-150, -200, 300], "intensity": 1.2,
     "color": {"type": "linear", "keys": [{"t": 0, "value": [1, 0.9, 0.7]}, {"t": 4800, "value": [0.6, 0.8, 1]}]}}
  ]
})";

// A leg of two bones, the upper one turning about z, the lower about x, skinned by Physique: the vertices
// at the hip follow the hip, those at the knee both bones, those at the foot the knee.
constexpr const char *kLegScene = R"({
  "ticks_per_frame": 160,
  "range": [0, 3200],
  "background": [0, 0, 0],
  "nodes": [
    {"name": "Hip", "type": "bone", "position": [0, 0, 80],
     "rotation": {"type": "euler", "z": {"type": "linear", "keys": [{"t": 0, "value": 0}, {"t": 3200, "value": 70}]}}},
    {"name": "Knee", "type": "bone", "parent": "Hip", "position": [0, 0, -40],
     "rotation": {"type": "euler", "x": {"type": "linear", "keys": [{"t": 0, "value": 0}, {"t": 3200, "value": 50}]}}},
    {"name": "Leg", "type": "mesh",
     "vertices": [[-10, -10, 80], [10, -10, 80], [10, 10, 80], [-10, 10, 80],
                  [-10, -10, 40], [10, -10, 40], [10, 10, 40], [-10, 10, 40],
                  [-10, -10, 0], [10, -10, 0], [10, 10, 0], [-10, 10, 0]],
     "faces": [[0, 4, 5], [0, 5, 1], [1, 5, 6], [1, 6, 2], [2, 6, 7], [2, 7, 3], [3, 7, 4], [3, 4, 0],
               [4, 8, 9], [4, 9, 5], [5, 9, 10], [5, 10, 6], [6, 10, 11], [6, 11, 7], [7, 11, 8], [7, 8, 4]],
     "skin": {"modifier": "physique", "bones": ["Hip", "Knee"],
              "weights": [[[0, 1]], [[0, 1]], [[0, 1]], [[0, 1]],
                          [[0, 0.5], [1, 0.5]], [[0, 0.5], [1, 0.5]], [[0, 0.5], [1, 0.5]], [[0, 0.5], [1, 0.5]],
                          [[1, 1]], [[1, 1]], [[1, 1]], [[1, 1]]]}}
  ]
})";

std::string ExampleScenes() { return KIRO_EXAMPLE_SCENES_DIR; }

// Closes the player when the test ends, whatever it asserted.
struct OpenedPlayer {
    Player *player = nullptr;
    ~OpenedPlayer() { ClosePlayer(player); }
};

// How many pixels of the shot are not the background: the frame must show the scene, not only clear.
size_t Drawn(const PreviewShot &shot, uint32_t background) {
    size_t n = 0;
    for (uint32_t pixel : shot.pixels) n += pixel != background ? 1 : 0;
    return n;
}

using PlayerOracleTest = PreviewOracleTest;

// Ticks before, at and after 0, between keys and on them, and after the cube is hidden; through the
// file's first camera (aimed at the moving dummy), its second, and the preview's framing.
TEST_F(PlayerOracleTest, ASceneFilePlaysAsThePreviewShowsItsScene) {
    BuildScene(kStageScene, ExampleScenes());
    OpenPreview();
    const uint32_t background = 0x1A2640;  // 0.1, 0.15, 0.3
    std::vector<PreviewShot> shots;
    for (int32_t tick : {-960, -333, 0, 1000, 2400, 3300, 4200, 4799}) {
        for (const char *camera : {"Cam", "Side", ""}) shots.push_back(Shoot(tick, camera));
    }
    SaveSceneFile("stage.scn");
    ClosePreview();
    for (const PreviewShot &shot : shots) EXPECT_GT(Drawn(shot, background), 2000u) << shot.tick << shot.camera;

    OpenedPlayer opened;
    ASSERT_EQ(OpenPlayerFile(PosixPath("stage.scn").c_str(), nullptr, &opened.player), PlayerStatusOk)
        << GetPlayerMessage(nullptr);
    int32_t first = 0, last = 0;
    ASSERT_EQ(GetPlayerTimeRange(opened.player, &first, &last), PlayerStatusOk);
    EXPECT_EQ(first, -960);
    EXPECT_EQ(last, 4800);
    EXPECT_EQ(GetPlayerNoteCount(opened.player), 0) << GetPlayerNote(opened.player, 0);
    for (const PreviewShot &shot : shots) EXPECT_EQ(CompareWithPlayer(opened.player, shot), "");
}

// The C example plays the saved scene into frames through the file's first camera: the preview's frames.
TEST_F(PlayerOracleTest, TheCExamplePlaysTheSceneAsThePreviewShowsIt) {
    BuildScene(kStageScene, ExampleScenes());
    OpenPreview();
    // Five frames evenly over -960 to 4800, as the example draws them.
    std::vector<PreviewShot> shots;
    for (int32_t tick : {-960, 480, 1920, 3360}) shots.push_back(Shoot(tick, "Cam"));
    SaveSceneFile("stage.scn");
    ClosePreview();
    std::filesystem::create_directory(PosixPath("frames"));
    const std::string command = std::string("'") + KIRO_PLAY_SCENE_PROGRAM + "' '" + PosixPath("stage.scn") + "' '" +
                                PosixPath("frames") + "' 5 > '" + PosixPath("frames.txt") + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    EXPECT_EQ(ReadText("frames.txt"),
              PosixPath("frames") + "/frame_000.png tick -960\n" + PosixPath("frames") + "/frame_001.png tick 480\n" +
                  PosixPath("frames") + "/frame_002.png tick 1920\n" + PosixPath("frames") +
                  "/frame_003.png tick 3360\n" + PosixPath("frames") + "/frame_004.png tick 4800\n");
    for (size_t i = 0; i < shots.size(); ++i) {
        std::vector<uint32_t> pixels;
        int width = 0, height = 0;
        ASSERT_TRUE(ReadPngPixels(PosixPath("frames/frame_00" + std::to_string(i) + ".png"), &pixels, &width, &height));
        ASSERT_EQ(width, PREVIEW_WIDTH);
        ASSERT_EQ(height, PREVIEW_HEIGHT);
        size_t differing = 0;
        for (size_t p = 0; p < pixels.size(); ++p) differing += (pixels[p] & 0xFFFFFF) != shots[i].pixels[p] ? 1 : 0;
        EXPECT_EQ(differing, 0u) << "frame " << i;
    }
}

// Textures by name: the scene file names its image, found in the file's folder.
TEST_F(PlayerOracleTest, ATextureByNameIsFoundBesideTheFile) {
    BuildScene(kStageScene, ExampleScenes());
    OpenPreview(kDefaultPreferences &
                ~(PREF_NODES_GRID | PREF_BONES_GRID | PREF_SHOW_LIGHTS | PREF_SHOW_CAMERAS | PREF_INSERT_TEXTURES));
    const std::vector<PreviewShot> shots = {Shoot(0, "Cam"), Shoot(2000, "")};
    SaveSceneFile("named.scn");
    ClosePreview();
    std::filesystem::copy_file(ExampleScenes() + "/maps/bricks.png", PosixPath("bricks.png"));

    OpenedPlayer opened;
    ASSERT_EQ(OpenPlayerFile(PosixPath("named.scn").c_str(), nullptr, &opened.player), PlayerStatusOk)
        << GetPlayerMessage(nullptr);
    ASSERT_EQ(GetPlayerTextureCount(opened.player), 1);
    PlayerTextureInfo info{};
    ASSERT_EQ(GetPlayerTextureInfo(opened.player, 0, &info), PlayerStatusOk);
    EXPECT_EQ(info.embedded, 0);
    EXPECT_STREQ(info.name, "bricks.png");
    EXPECT_EQ(info.width, 32);
    for (const PreviewShot &shot : shots) EXPECT_EQ(CompareWithPlayer(opened.player, shot), "");
}

// A mesh file alone, with its texture embedded and no camera, is seen through the preview's framing of
// the scene that holds only that mesh.
TEST_F(PlayerOracleTest, AMeshFileAloneIsSeenThroughTheFraming) {
    BuildScene(R"({
      "background": [0, 0, 0],
      "materials": [{"name": "Bricks", "diffuse": [1, 1, 1], "maps": {"diffuse": "maps/bricks.png"}}],
      "nodes": [{"name": "Tile", "type": "mesh", "material": "Bricks", "position": [300, 40, -20],
                 "rotation": [0.2, 0.1, 0.3, 0.92],
                 "vertices": [[-50, -30, 0], [50, -30, 0], [50, 30, 10], [-50, 30, 10]],
                 "faces": [[0, 1, 2], [0, 2, 3]], "uvs": [[0, 0], [2, 0], [2, 1], [0, 1]]}]
    })",
               ExampleScenes());
    OpenPreview();
    const PreviewShot shot = Shoot(0, "");
    SaveMeshFile("Tile", "tile.msh");
    ClosePreview();
    EXPECT_GT(Drawn(shot, 0), 5000u);

    OpenedPlayer opened;
    ASSERT_EQ(OpenPlayerFile(PosixPath("tile.msh").c_str(), nullptr, &opened.player), PlayerStatusOk)
        << GetPlayerMessage(nullptr);
    EXPECT_EQ(GetPlayerFileKind(opened.player), PlayerFileMesh);
    EXPECT_EQ(CompareWithPlayer(opened.player, shot), "");
    // The default camera of a file without one is the framing.
    std::vector<uint32_t> drawn(shot.pixels.size());
    ASSERT_EQ(DrawPlayerFrame(opened.player, 0, PlayerCameraDefault, drawn.data(), PREVIEW_WIDTH, PREVIEW_HEIGHT,
                              PREVIEW_WIDTH * 4, PlayerPixelsXRGB),
              PlayerStatusOk);
    EXPECT_EQ(drawn, shot.pixels);
}

// A skinned mesh file plays the bone motion file attached to it as the preview plays the scene's bones;
// detached, it stands at rest as at the range's start.
TEST_F(PlayerOracleTest, ASkinnedMeshPlaysItsBoneMotion) {
    BuildScene(kLegScene, ExampleScenes());
    OpenPreview();
    std::vector<PreviewShot> shots;
    for (int32_t tick : {0, 800, 1700, 3199}) shots.push_back(Shoot(tick, ""));
    utility.BoneKeysWanted = 1;
    SaveSkinnedMeshFile("Leg", "leg.skn");
    SaveBoneMotionFile("leg.act");
    ClosePreview();
    for (const PreviewShot &shot : shots) EXPECT_GT(Drawn(shot, 0), 500u) << shot.tick;

    OpenedPlayer opened;
    ASSERT_EQ(OpenPlayerFile(PosixPath("leg.skn").c_str(), nullptr, &opened.player), PlayerStatusOk)
        << GetPlayerMessage(nullptr);
    EXPECT_EQ(GetPlayerFileKind(opened.player), PlayerFileSkinnedMesh);
    EXPECT_EQ(GetPlayerObjectCount(opened.player, PlayerObjectBone), 2);
    // At rest the mesh stands as the scene does at 0, before any bone has turned.
    EXPECT_EQ(CompareWithPlayer(opened.player, shots[0]), "");
    ASSERT_EQ(AttachPlayerMotionFile(opened.player, PosixPath("leg.act").c_str()), PlayerStatusOk)
        << GetPlayerMessage(opened.player);
    int32_t first = 0, last = 0;
    ASSERT_EQ(GetPlayerTimeRange(opened.player, &first, &last), PlayerStatusOk);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 3200);
    for (const PreviewShot &shot : shots) EXPECT_EQ(CompareWithPlayer(opened.player, shot), "");
    ASSERT_EQ(DetachPlayerMotion(opened.player), PlayerStatusOk);
    EXPECT_EQ(CompareWithPlayer(opened.player, shots[0]), "");
}

// The text of an example scene.
std::string ExampleScene(const std::string &name) {
    std::ifstream in(ExampleScenes() + "/" + name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The scene with each constant light colour moved to the nearest colour of 8-bit channels: a file carries a
// light's colour in 8 bits, while the preview lights an unkeyed light with the host's colour itself.
std::string WithLightColoursInBytes(const std::string &text) {
    nlohmann::json scene = nlohmann::json::parse(text);
    for (nlohmann::json &node : scene["nodes"]) {
        if (node.value("type", "") != "light" || !node.contains("color") || !node["color"].is_array()) continue;
        for (nlohmann::json &channel : node["color"]) channel = std::nearbyint(channel.get<double>() * 255.0) / 255.0;
    }
    return scene.dump();
}

class ExampleSceneTest : public PreviewOracleTest {
protected:
    // Builds the scene in a fresh host, shoots it and saves it as example.scn, which the player opens.
    std::vector<PreviewShot> ShootAndSave(const std::string &text) {
        TearDown();
        SetUp();
        BuildScene(text, ExampleScenes());
        OpenPreview();
        const TimeValue start = host.Host().GetAnimRange().Start(), end = host.Host().GetAnimRange().End();
        std::vector<std::string> cameras = {""};
        for (int i = 0; i < utility.GetNodeCount(); ++i) {
            const NodeRecord *record = utility.GetNodeRecordAt(i);
            if ((record->kindFlags & NODE_KIND_MASK) == NODE_CAMERA) cameras.push_back(record->name);
        }
        std::vector<PreviewShot> shots;
        for (TimeValue tick = start; tick < end; tick += (end - start) / 6) {
            for (const std::string &camera : cameras) shots.push_back(Shoot(tick, camera));
        }
        SaveSceneFile("example.scn");
        ClosePreview();
        EXPECT_EQ(OpenPlayerFile(PosixPath("example.scn").c_str(), nullptr, &opened.player), PlayerStatusOk)
            << GetPlayerMessage(nullptr);
        return shots;
    }
    void TearDown() override {
        ClosePlayer(opened.player);
        opened.player = nullptr;
        PreviewOracleTest::TearDown();
    }
    OpenedPlayer opened;
};

// The example scenes of materials (a keyed cutout, a reflection map, a missing map, generic and multi
// materials, keyed colours and opacities) and of cameras and lights (spot and directional lights, animated
// colours, multipliers, attenuations and exclusions, cameras under moving parents).
TEST_F(ExampleSceneTest, TheExampleScenesPlayAsThePreviewShowsThem) {
    for (const char *name : {"materials.json", "cameras_lights.json"}) {
        SCOPED_TRACE(name);
        const std::vector<PreviewShot> shots = ShootAndSave(WithLightColoursInBytes(ExampleScene(name)));
        ASSERT_NE(opened.player, nullptr);
        for (const PreviewShot &shot : shots) EXPECT_EQ(CompareWithPlayer(opened.player, shot), "");
    }
}

// The one difference: an unkeyed light colour off the 8-bit grid lights the preview a little differently;
// no channel of any pixel is more than 1 apart. How many pixels differ is kept with the test's results.
TEST_F(ExampleSceneTest, ALightColourIsCarriedInEightBits) {
    size_t total = 0;
    for (const char *name : {"materials.json", "cameras_lights.json"}) {
        SCOPED_TRACE(name);
        const std::vector<PreviewShot> shots = ShootAndSave(ExampleScene(name));
        ASSERT_NE(opened.player, nullptr);
        size_t inScene = 0;
        for (const PreviewShot &shot : shots) {
            size_t differing = 0;
            int largest = 0;
            CompareWithPlayer(opened.player, shot, false, &differing, &largest);
            EXPECT_LE(largest, 1) << shot.tick << " " << shot.camera;
            inScene += differing;
        }
        RecordProperty(std::string(name) + "_differing_pixels",
                       std::to_string(inScene) + " of " + std::to_string(shots.size()) + " frames");
        total += inScene;
    }
    EXPECT_GT(total, 0u) << "the example scenes' light colours are off the 8-bit grid: the preview shows them so";
}

}  // namespace
}  // namespace player_oracle
