// A published page's settings on the player's frames: the modes against the preview's toolbar modes, the
// page's camera and the mesh's turn against the views and turns they stand for, the loop, the light, the
// background, supersampling and the refusals.
#include <kiro_testing/scripted_shell.h>

#include <cmath>

#include "preview_oracle.h"

namespace player_oracle {
namespace {

// Colours that bytes keep exactly (the files keep colours in bytes). A floor seen from both sides, a box that turns about its own z, a camera aimed at the box, a light.
constexpr const char *kPageRoomScene = R"({
  "ticks_per_frame": 160,
  "range": [0, 4800],
  "ambient": [0.2, 0.2, 0.2],
  "background": [0.2, 0.2, 0.4],
  "materials": [
    {"name": "Paint", "diffuse": [0.8, 0.6, 0.4], "ambient": [0.4, 0.2, 0.2], "specular": [1, 1, 1], "shininess": 0.4}
  ],
  "nodes": [
    {"name": "Floor", "type": "mesh", "material": "Paint",
     "vertices": [[-200, -200, 0], [200, -200, 0], [200, 200, 0], [-200, 200, 0]], "faces": [[0, 1, 2], [0, 2, 3]]},
    {"name": "Box", "type": "mesh", "position": [40, 0, 30], "material": "Paint", "backface_cull": true,
     "vertices": [[-20, -20, -20], [20, -20, -20], [-20, 20, -20], [20, 20, -20], [-20, -20, 20], [20, -20, 20],
                  [-20, 20, 20], [20, 20, 20]],
     "faces": [[0, 2, 3], [0, 3, 1], [4, 5, 7], [4, 7, 6], [0, 1, 5], [0, 5, 4], [2, 6, 7], [2, 7, 3], [0, 4, 6],
               [0, 6, 2], [1, 3, 7], [1, 7, 5]],
     "smoothing": [1, 1, 2, 2, 4, 4, 8, 8, 16, 16, 32, 32],
     "rotation": {"type": "euler", "z": {"type": "linear", "keys": [{"t": 0, "value": 0}, {"t": 4800, "value": 90}]}}},
    {"name": "Cam", "type": "camera", "position": [60, -420, 260], "target": {"parent": "Box", "position": [0, 0, 0]},
     "fov": {"type": "linear", "keys": [{"t": 0, "value": 50}, {"t": 4800, "value": 40}]}},
    {"name": "Lamp", "type": "light", "position": [-150, -200, 300], "intensity": 1.2, "color": [1, 0.8, 0.6]}
  ]
})";

// A leg of two bones skinned by Physique, open at both ends, so that its inside shows.
constexpr const char *kPageLegScene = R"({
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

constexpr const char *kPageWizardQuestion = "Would you like to run the Kiro publish wizard ?";
constexpr int32_t kPageWidth = PREVIEW_WIDTH;
constexpr int32_t kPageHeight = PREVIEW_HEIGHT;

struct PagePlayer {
    Player *player = nullptr;
    ~PagePlayer() { ClosePlayer(player); }
};

std::vector<uint32_t> Frame(Player *player, int32_t tick, int32_t camera = PlayerCameraDefault) {
    std::vector<uint32_t> pixels(static_cast<size_t>(kPageWidth) * kPageHeight, 0xDEADBEEF);
    const int32_t status =
        DrawPlayerFrame(player, tick, camera, pixels.data(), kPageWidth, kPageHeight, kPageWidth * 4, PlayerPixelsXRGB);
    EXPECT_EQ(status, PlayerStatusOk) << GetPlayerMessage(player);
    return pixels;
}

size_t Differing(const std::vector<uint32_t> &a, const std::vector<uint32_t> &b, int tolerance = 0) {
    size_t n = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        for (int shift : {0, 8, 16}) {
            if (std::abs(int((a[i] >> shift) & 0xFF) - int((b[i] >> shift) & 0xFF)) > tolerance) {
                ++n;
                break;
            }
        }
    }
    return n;
}

size_t DrawnPixels(const std::vector<uint32_t> &pixels, uint32_t background) {
    size_t n = 0;
    for (uint32_t pixel : pixels) n += pixel != background ? 1 : 0;
    return n;
}

double Brightness(const std::vector<uint32_t> &pixels, uint32_t background) {
    double sum = 0;
    for (uint32_t pixel : pixels) {
        if (pixel != background) sum += ((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF);
    }
    return sum;
}

void Put(float out[3], double x, double y, double z) {
    out[0] = float(x);
    out[1] = float(y);
    out[2] = float(z);
}

PlayerSettings Defaults() {
    PlayerSettings settings{};
    SetPlayerSettingsDefaults(&settings);
    return settings;
}

class PageSettingsTest : public PreviewOracleTest {
protected:
    // The room's box as a mesh file, the room as a scene file, with the preview's frames of the scene under the
    // toolbar's modes.
    void SaveRoom() {
        BuildScene(kPageRoomScene, KIRO_EXAMPLE_SCENES_DIR);
        OpenPreview();
        depthBuffered = utility.context.mainViewport->depthBuffer != nullptr;
        SaveSceneFile("room.scn");
        NodeRecord *box = Node("Box");
        ASSERT_NE(box, nullptr);
        kiro::testing::QueueMessageBoxAnswer(IDNO, kPageWizardQuestion, "KiRo");
        ASSERT_EQ(SaveMesh(box, Win32Path("box.msh").c_str()), 1);
    }

    void Open(const char *name, PagePlayer &opened) {
        ASSERT_EQ(OpenPlayerFile(PosixPath(name).c_str(), nullptr, &opened.player), PlayerStatusOk)
            << GetPlayerMessage(nullptr);
    }

    // Settings for a mesh that stands still, seen as the player frames it, lit from beside that camera.
    PlayerSettings StillMesh(Player *player) {
        PlayerSettings s = Defaults();
        s.sequence = 0;
        float eye[3], target[3], fov = 0.0f;
        EXPECT_EQ(GetPlayerView(player, 0, PlayerCameraFraming, eye, target, &fov), PlayerStatusOk)
            << GetPlayerMessage(player);
        Put(s.cameraPosition, eye[0], eye[1], eye[2]);
        Put(s.cameraTarget, target[0], target[1], target[2]);
        s.fieldOfView = fov;
        Put(s.lightPosition, eye[0] + 100, eye[1] + 150, eye[2]);
        s.farAttenuation = 5000;
        return s;
    }

    void Use(Player *player, const PlayerSettings &s) {
        ASSERT_EQ(SetPlayerSettings(player, &s), PlayerStatusOk) << GetPlayerMessage(player);
    }

    bool depthBuffered = true;
};

// The engine's modes of the exporter toolbar's buttons, in the order of the wizard's lists.
constexpr uint32_t kToolbarRenderModes[] = {0x100000, 0x300000, 0x700000, 0x7800000};
constexpr uint32_t kToolbarShadeModes[] = {1, 3, 7};
constexpr uint32_t kBothSides = 0x08;

// A scene drawn in the settings' modes is the preview's scene after the toolbar's mode buttons (and every
// mesh's cull bits set to both sides); without the settings, or with the scene's own modes, it is the file's.
TEST_F(PageSettingsTest, AScenesModesAreThePreviewToolbarsModes) {
    struct Modes {
        int32_t render, shade;
    };
    const Modes table[] = {{0, 0}, {1, 1}, {2, 2}, {3, 1}, {2, 0}, {3, 2}};
    BuildScene(kPageRoomScene, KIRO_EXAMPLE_SCENES_DIR);
    OpenPreview();
    depthBuffered = utility.context.mainViewport->depthBuffer != nullptr;
    const PreviewShot own = Shoot(2000, "Cam");
    std::vector<PreviewShot> shots;
    Scene *scene = utility.context.mainScene;
    for (const Modes &modes : table) {
        for (int32_t i = 0; i < GetSceneNumberOfMeshes(scene); ++i) {
            EngineMesh *mesh = SearchMeshByIndex(scene, i);
            SetMeshRenderMode(mesh, kToolbarRenderModes[modes.render]);
            SetMeshShadeMode(mesh, kToolbarShadeModes[modes.shade]);
            SetMeshCullMode(mesh, kBothSides);
        }
        shots.push_back(Shoot(2000, "Cam"));
    }
    SaveSceneFile("room.scn");
    ClosePreview();

    PagePlayer opened;
    Open("room.scn", opened);
    PlayerSettings s = Defaults();
    s.depthBuffer = depthBuffered ? 1 : 0;
    s.cullMode = 2;
    s.sceneModes = 1;
    for (size_t k = 0; k < std::size(table); ++k) {
        s.renderMode = table[k].render;
        s.shadeMode = table[k].shade;
        Use(opened.player, s);
        EXPECT_EQ(CompareWithPlayer(opened.player, shots[k]), "")
            << "render " << s.renderMode << ", shade " << s.shadeMode;
    }
    s.sceneModes = 0;
    Use(opened.player, s);
    EXPECT_EQ(CompareWithPlayer(opened.player, own), "");
    s.sceneModes = 1;
    Use(opened.player, s);
    ASSERT_EQ(SetPlayerSettings(opened.player, nullptr), PlayerStatusOk);
    EXPECT_EQ(CompareWithPlayer(opened.player, own), "");
}

// A scene seen through the page's camera placed where the scene's camera stands (its target hangs on the
// turning box) is the scene's own frame; the page's camera is used only once it is free.
TEST_F(PageSettingsTest, AFreeCameraWhereTheScenesCameraStandsDrawsItsFrame) {
    SaveRoom();
    ClosePreview();
    PagePlayer opened;
    Open("room.scn", opened);
    for (int32_t tick : {0, 1700, 4800}) {
        ASSERT_EQ(SetPlayerSettings(opened.player, nullptr), PlayerStatusOk);
        const std::vector<uint32_t> own = Frame(opened.player, tick, 0);
        float eye[3], target[3], fov = 0.0f;
        ASSERT_EQ(GetPlayerView(opened.player, tick, 0, eye, target, &fov), PlayerStatusOk)
            << GetPlayerMessage(opened.player);
        PlayerSettings s = Defaults();
        s.depthBuffer = 1;
        Put(s.cameraPosition, eye[0], eye[1], eye[2]);
        Put(s.cameraTarget, target[0], target[1], target[2]);
        s.fieldOfView = fov;
        Use(opened.player, s);
        EXPECT_EQ(Differing(Frame(opened.player, tick), own), 0u) << "the scene's own camera at " << tick;
        s.freeCamera = 1;
        Use(opened.player, s);
        EXPECT_EQ(Differing(Frame(opened.player, tick), own), 0u) << "the page's camera at " << tick;
        float seen[3], looked[3], angle = 0.0f;
        ASSERT_EQ(GetPlayerView(opened.player, tick, PlayerCameraDefault, seen, looked, &angle), PlayerStatusOk);
        EXPECT_EQ(seen[0], eye[0]);
        EXPECT_EQ(looked[2], target[2]);
        EXPECT_EQ(angle, fov);
        // Elsewhere it shows another picture.
        s.cameraPosition[0] += 80.0f;
        Use(opened.player, s);
        EXPECT_GT(Differing(Frame(opened.player, tick), own), 1000u) << tick;
    }
}

// A mesh file is seen through the settings' camera, on the settings' background, lit by their light.
TEST_F(PageSettingsTest, AMeshIsSeenThroughThePagesCameraAndLitByItsLight) {
    SaveRoom();
    ClosePreview();
    PagePlayer opened;
    Open("box.msh", opened);
    PlayerSettings s = StillMesh(opened.player);
    s.viewportColor = 0x102030;
    Use(opened.player, s);
    float eye[3], target[3], fov = 0.0f;
    ASSERT_EQ(GetPlayerView(opened.player, 0, PlayerCameraDefault, eye, target, &fov), PlayerStatusOk);
    EXPECT_EQ(eye[1], s.cameraPosition[1]);
    EXPECT_EQ(target[0], s.cameraTarget[0]);
    EXPECT_EQ(fov, s.fieldOfView);
    const std::vector<uint32_t> lit = Frame(opened.player, 0);
    EXPECT_EQ(lit.front(), 0x102030u);
    EXPECT_EQ(lit.back(), 0x102030u);
    const size_t drawn = DrawnPixels(lit, 0x102030);
    EXPECT_GT(drawn, 2000u);
    // The camera twice as far away sees the box smaller.
    Put(s.cameraPosition, 2 * eye[0] - target[0], 2 * eye[1] - target[1], 2 * eye[2] - target[2]);
    Use(opened.player, s);
    EXPECT_LT(DrawnPixels(Frame(opened.player, 0), 0x102030), drawn / 2);
    s = StillMesh(opened.player);
    s.viewportColor = 0x102030;

    // Lit from beside the camera, stronger, farther reaching, from behind the box, beyond the far distance.
    const double front = Brightness(lit, 0x102030);
    s.intensity = 2.0f;
    Use(opened.player, s);
    EXPECT_GT(Brightness(Frame(opened.player, 0), 0x102030), front * 1.2);
    s.intensity = 1.0f;
    const float away[3] = {2 * target[0] - eye[0], 2 * target[1] - eye[1], 2 * target[2] - eye[2]};
    Put(s.lightPosition, away[0], away[1], away[2]);
    Use(opened.player, s);
    EXPECT_LT(Brightness(Frame(opened.player, 0), 0x102030), front * 0.8);
    s = StillMesh(opened.player);
    s.viewportColor = 0x102030;
    s.nearAttenuation = 1;
    s.farAttenuation = 2;
    Use(opened.player, s);
    const double unlit = Brightness(Frame(opened.player, 0), 0x102030);
    EXPECT_LT(unlit, front * 0.8);
    s.lightColor = 0x000000;
    s.nearAttenuation = 400;
    s.farAttenuation = 5000;
    Use(opened.player, s);
    EXPECT_LT(Brightness(Frame(opened.player, 0), 0x102030), front * 0.8);

    // Without settings the player's own picture again: no light of the page, the file's background.
    ASSERT_EQ(SetPlayerSettings(opened.player, nullptr), PlayerStatusOk);
    EXPECT_NE(Frame(opened.player, 0).front(), 0x102030u);
}

// mesh_angle turns the mesh about the pivot: the frame is the one of the mesh unturned seen by a camera, with a
// light, turned the other way about the pivot (a turn about the vertical keeps the camera's up).
TEST_F(PageSettingsTest, TheMeshTurnsAboutThePivot) {
    SaveRoom();
    ClosePreview();
    PagePlayer opened;
    Open("box.msh", opened);
    const PlayerSettings still = StillMesh(opened.player);
    Use(opened.player, still);
    const std::vector<uint32_t> unturned = Frame(opened.player, 0);
    const double pivot[3] = {still.cameraTarget[0] + 25.0, still.cameraTarget[1], still.cameraTarget[2] - 10.0};
    const double degrees = 40.0, c = std::cos(degrees * M_PI / 180), sn = std::sin(degrees * M_PI / 180);
    // The inverse of the turn about y, x' = c x - s z, z' = s x + c z, about the pivot.
    auto back = [&](const float p[3], float out[3]) {
        const double x = p[0] - pivot[0], y = p[1] - pivot[1], z = p[2] - pivot[2];
        Put(out, pivot[0] + c * x - sn * z, pivot[1] + y, pivot[2] + sn * x + c * z);
    };
    PlayerSettings turned = still;
    Put(turned.meshAngle, 0, degrees, 0);
    Put(turned.pivot, pivot[0], pivot[1], pivot[2]);
    Use(opened.player, turned);
    const std::vector<uint32_t> frame = Frame(opened.player, 0);
    PlayerSettings around = still;
    back(still.cameraPosition, around.cameraPosition);
    back(still.cameraTarget, around.cameraTarget);
    back(still.lightPosition, around.lightPosition);
    Use(opened.player, around);
    const std::vector<uint32_t> seen = Frame(opened.player, 0);
    const size_t drawn = DrawnPixels(seen, still.viewportColor);
    ASSERT_GT(drawn, 2000u);
    EXPECT_LT(Differing(frame, seen, 8), drawn / 50) << "the turned mesh and the turned view";
    EXPECT_GT(Differing(frame, unturned, 8), drawn / 5) << "the turn shows";
}

// The sequence turns the mesh by sequence_angle a turn, in proportion to the time; the loop is whole turns, and
// the frame a quarter of a turn in is the frame of the mesh turned a quarter of the angle.
TEST_F(PageSettingsTest, TheSequenceTurnsInProportionToTheTime) {
    SaveRoom();
    ClosePreview();
    PagePlayer opened;
    Open("box.msh", opened);
    int32_t first = 0, last = 0;
    ASSERT_EQ(GetPlayerTimeRange(opened.player, &first, &last), PlayerStatusOk);
    PlayerSettings s = StillMesh(opened.player);
    Put(s.meshAngle, 10, 0, 0);
    s.sequence = 1;
    s.sequenceSpeed = 20;  // 14400 ticks a turn
    Put(s.sequenceAngle, 0, 360, 0);
    Use(opened.player, s);
    int32_t loopFirst = 0, loopLast = 0;
    ASSERT_EQ(GetPlayerLoopRange(opened.player, &loopFirst, &loopLast), PlayerStatusOk);
    EXPECT_EQ(loopFirst, first);
    const int32_t turns = (last - first + 14400) / 14400;
    EXPECT_EQ(loopLast, first + turns * 14400 - 1);
    const std::vector<uint32_t> quarter = Frame(opened.player, first + 3600);
    std::vector<uint32_t> pixels(static_cast<size_t>(kPageWidth) * kPageHeight);
    EXPECT_EQ(DrawPlayerFrame(opened.player, loopLast + 1, -1, pixels.data(), kPageWidth, kPageHeight, kPageWidth * 4,
                              PlayerPixelsXRGB),
              PlayerStatusOutOfRange);
    s.sequence = 0;
    Put(s.meshAngle, 10, 90, 0);
    Use(opened.player, s);
    ASSERT_EQ(GetPlayerLoopRange(opened.player, &loopFirst, &loopLast), PlayerStatusOk);
    EXPECT_EQ(loopLast, last);
    EXPECT_EQ(Differing(Frame(opened.player, first), quarter), 0u);
    Put(s.meshAngle, 10, 0, 0);
    Use(opened.player, s);
    EXPECT_GT(Differing(Frame(opened.player, first), quarter), 1000u);
}

// Supersampling shows on a mesh that stands still, and is left out while the mesh turns.
TEST_F(PageSettingsTest, SupersamplingIsLeftOutWhileTheMeshTurns) {
    SaveRoom();
    ClosePreview();
    PagePlayer opened;
    Open("box.msh", opened);
    PlayerSettings s = StillMesh(opened.player);
    Use(opened.player, s);
    const std::vector<uint32_t> plain = Frame(opened.player, 0);
    s.superSample = 1;
    Use(opened.player, s);
    const std::vector<uint32_t> smooth = Frame(opened.player, 0);
    EXPECT_GT(Differing(plain, smooth), 100u);
    EXPECT_LT(Differing(plain, smooth, 64), DrawnPixels(plain, s.viewportColor) / 10) << "the same picture, smoothed";
    // Depth-buffered, every frame starts from a cleared buffer of the doubled picture's rows.
    s.depthBuffer = 1;
    Use(opened.player, s);
    const std::vector<uint32_t> buffered = Frame(opened.player, 0);
    EXPECT_EQ(Differing(Frame(opened.player, 0), buffered), 0u) << "a second frame";
    EXPECT_LT(Differing(buffered, smooth, 64), DrawnPixels(plain, s.viewportColor) / 10) << "the box depth-buffered";
    s.depthBuffer = 0;
    s.sequence = 1;
    Use(opened.player, s);
    const std::vector<uint32_t> turning = Frame(opened.player, 0);
    s.superSample = 0;
    Use(opened.player, s);
    EXPECT_EQ(Differing(Frame(opened.player, 0), turning), 0u);
}

// A skinned mesh's motion holds its last pose while the loop of whole turns goes on; the mesh's cull mode acts
// on a skinned mesh too (the leg is open at both ends); a playing motion leaves supersampling out.
TEST_F(PageSettingsTest, ASkinnedMeshHoldsItsLastPoseAndCullsAsAsked) {
    BuildScene(kPageLegScene, KIRO_EXAMPLE_SCENES_DIR);
    OpenPreview();
    utility.BoneKeysWanted = 1;
    SaveSkinnedMeshFile("Leg", "leg.skn");
    SaveBoneMotionFile("leg.act");
    ClosePreview();
    PagePlayer opened;
    Open("leg.skn", opened);
    ASSERT_EQ(AttachPlayerMotionFile(opened.player, PosixPath("leg.act").c_str()), PlayerStatusOk)
        << GetPlayerMessage(opened.player);
    PlayerSettings s = StillMesh(opened.player);
    s.sequence = 1;
    Put(s.sequenceAngle, 0, 0, 0);
    Use(opened.player, s);
    int32_t loopFirst = 0, loopLast = 0;
    ASSERT_EQ(GetPlayerLoopRange(opened.player, &loopFirst, &loopLast), PlayerStatusOk);
    EXPECT_EQ(loopFirst, 0);
    EXPECT_EQ(loopLast, 23999);
    const std::vector<uint32_t> end = Frame(opened.player, 3200);
    EXPECT_EQ(Differing(Frame(opened.player, 5000), end), 0u);
    EXPECT_EQ(Differing(Frame(opened.player, 23999), end), 0u);
    EXPECT_GT(Differing(Frame(opened.player, 1600), end), 100u);

    s.sequence = 0;
    Use(opened.player, s);
    const std::vector<uint32_t> front = Frame(opened.player, 1600);
    s.cullMode = 1;
    Use(opened.player, s);
    const std::vector<uint32_t> back = Frame(opened.player, 1600);
    EXPECT_GT(Differing(front, back), 100u) << "the back sides drawn instead of the front ones";
    s.cullMode = 2;
    Use(opened.player, s);
    EXPECT_GT(Differing(Frame(opened.player, 1600), back), 100u) << "both sides";

    s.cullMode = 0;
    s.superSample = 1;
    Use(opened.player, s);
    EXPECT_EQ(Differing(Frame(opened.player, 1600), front), 0u) << "no supersampling while the motion plays";
    ASSERT_EQ(DetachPlayerMotion(opened.player), PlayerStatusOk);
    const std::vector<uint32_t> rest = Frame(opened.player, 0);
    s.superSample = 0;
    Use(opened.player, s);
    EXPECT_GT(Differing(Frame(opened.player, 0), rest), 10u) << "supersampled at rest";
}

// A value out of its range is refused with its key's name, and the settings before it stay in force.
TEST_F(PageSettingsTest, SettingsOutOfTheirRangesAreRefused) {
    SaveRoom();
    ClosePreview();
    PagePlayer opened;
    Open("box.msh", opened);
    const PlayerSettings good = StillMesh(opened.player);
    Use(opened.player, good);
    const std::vector<uint32_t> before = Frame(opened.player, 0);
    struct Case {
        const char *key;
        void (*spoil)(PlayerSettings &);
    };
    const Case cases[] = {
        {"resolution", [](PlayerSettings &s) { s.width = 0; }},
        {"resolution", [](PlayerSettings &s) { s.height = 8193; }},
        {"resolution", [](PlayerSettings &s) { s.width = s.height = 8192; }},
        {"fps", [](PlayerSettings &s) { s.framesPerSecond = 0; }},
        {"viewport_col", [](PlayerSettings &s) { s.viewportColor = 0x1000000; }},
        {"zbuffer", [](PlayerSettings &s) { s.depthBuffer = 2; }},
        {"rendermode", [](PlayerSettings &s) { s.renderMode = 4; }},
        {"shademode", [](PlayerSettings &s) { s.shadeMode = -1; }},
        {"cullmode", [](PlayerSettings &s) { s.cullMode = 3; }},
        {"mesh_angle", [](PlayerSettings &s) { s.meshAngle[1] = std::nanf(""); }},
        {"pivot_pos", [](PlayerSettings &s) { s.pivot[2] = INFINITY; }},
        {"camera_pos", [](PlayerSettings &s) { s.cameraPosition[0] = 2e6f; }},
        {"fov", [](PlayerSettings &s) { s.fieldOfView = 0.0f; }},
        {"fov", [](PlayerSettings &s) { s.fieldOfView = 180.5f; }},
        {"near", [](PlayerSettings &s) { s.nearAttenuation = -INFINITY; }},
        {"intensity", [](PlayerSettings &s) { s.intensity = -0.5f; }},
        {"sequence_speed", [](PlayerSettings &s) { s.sequenceSpeed = 0.0f; }},
        {"sequence_angle", [](PlayerSettings &s) { s.sequenceAngle[0] = std::nanf(""); }},
        {"freeCamera", [](PlayerSettings &s) { s.freeCamera = -1; }},
    };
    for (const Case &c : cases) {
        PlayerSettings spoiled = good;
        c.spoil(spoiled);
        EXPECT_EQ(SetPlayerSettings(opened.player, &spoiled), PlayerStatusBadArgument) << c.key;
        EXPECT_NE(std::string(GetPlayerMessage(opened.player)).find(c.key), std::string::npos)
            << GetPlayerMessage(opened.player);
        EXPECT_EQ(Differing(Frame(opened.player, 0), before), 0u) << c.key;
    }
    EXPECT_EQ(SetPlayerSettings(nullptr, &good), PlayerStatusBadArgument);
    float v[3];
    EXPECT_EQ(GetPlayerView(opened.player, 0, 3, v, v, v), PlayerStatusOutOfRange);
    EXPECT_EQ(GetPlayerView(opened.player, 0, -1, v, nullptr, v), PlayerStatusBadArgument);
    int32_t first = 0;
    EXPECT_EQ(GetPlayerLoopRange(opened.player, &first, nullptr), PlayerStatusBadArgument);
}

}  // namespace
}  // namespace player_oracle
