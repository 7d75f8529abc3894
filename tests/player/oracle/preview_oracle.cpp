// The oracle's fixture: the preview opened, sought, drawn and released as the exporter window does it.
#include "preview_oracle.h"

#include <kiro_testing/scripted_shell.h>
#include <unistd.h>

#include <algorithm>
#include <sstream>

#include "common/png_io.h"
#include "player_side.h"

namespace player_oracle {

namespace {
// Renders one scene through the exporter's preview and through the player, then compares the two
// pixel by pixel. The scene is built in the host, recorded and shown, shot at chosen ticks and
// cameras, and saved through the exporter's commands. Shots own their pixels, so the comparison
// can run after the preview has been closed. The exporter's state is a global shared by successive
// tests, which is why setup resets it and closing clears its pointers.
constexpr const char *kWizardQuestion = "Would you like to run the Kiro publish wizard ?";
}  // namespace

void PreviewOracleTest::SetUp() {
    ScratchFolderTest::SetUp();
    utility.ResetExporter(nullptr);
    ExportContext &c = utility.context;
    c.ready = 0;
    c.renderTargetMade = 0;
    c.mouseCamera = 0;
    c.parkedQuadrants = 0;
    c.boneSampleRate = 1;
    utility.ip = &host.Host();
    SetTicksPerFrame(160);
    ASSERT_EQ(KfInit(), 1);
    window =
        CreateWindowExA(0, "STATIC", "Kiro", WS_POPUP | WS_VISIBLE, 0, 0, 800, 460, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
}

// Must leave a state from which SetUp can run again, since ExampleSceneTest calls the pair in the
// middle of a test. The preview goes first, while the records and tracks still exist; a test that
// already closed it makes that step do nothing.
void PreviewOracleTest::TearDown() {
    ClosePreview();
    FreeKeyTracks(utility.nodeTracks);
    FreeKeyTracks(utility.boneTracks);
    utility.FreeAllRecords();
    KfRelease();
    utility.ip = nullptr;
    utility.context.preferences = 0;
    DestroyWindow(window);
    ScratchFolderTest::TearDown();
}

void PreviewOracleTest::BuildScene(const std::string &text, const std::string &mapFolder) {
    kirohost::SceneSummary summary;
    const auto error = kirohost::BuildSceneFromText(text, "scene.json", mapFolder, host, summary);
    ASSERT_FALSE(error.has_value()) << error->Text();
}

void PreviewOracleTest::OpenPreview(uint32_t preferences) {
    utility.RecordHostScene();
    utility.context.preferences = preferences;
    ASSERT_EQ(CreatePreview(PREVIEW_X, PREVIEW_Y, PREVIEW_WIDTH, PREVIEW_HEIGHT, window), 1);
    // Set only after the assertion has passed, so ClosePreview never releases a preview that was
    // not created.
    previewOpen_ = true;
    // Every flush ticks whatever the clock reads; the paused group stays where it is sought.
    KfRefreshSet(0.0f);
    auto *group = static_cast<KfGroup *>(utility.context.mainScene->clientData);
    KfGroupPlay(group);
    KfGroupPause(group);
}

PreviewShot PreviewOracleTest::Shoot(int32_t tick, const std::string &camera) {
    PreviewShot shot;
    shot.tick = tick;
    shot.camera = camera;
    ExportContext &c = utility.context;
    Scene *scene = c.mainScene;
    Camera *through = camera.empty() ? c.mainCamera : SearchCameraByName(scene, camera.c_str());
    EXPECT_NE(through, nullptr) << "no camera " << camera << " in the preview";
    // The function returns a value, which rules out ASSERT_NE; the failure is recorded above and
    // the shot goes back without pixels.
    if (through == nullptr) return shot;
    SetActiveSceneCamera(scene, through);
    c.mouseCamera = through == c.mainCamera ? 1 : 0;
    // The player's clock: the tick in seconds as the keys' times were converted.
    KfGroupSeek(static_cast<KfGroup *>(scene->clientData), PlayerSeconds(tick), KfSeekAbsolute);
    // The order matters: the seek sets the time, the flush evaluates the keys at it, the sync
    // carries the result to the preview's objects, and only then is the frame drawn.
    KfFlush(1);
    SyncPreviewObjects();
    RenderPreviewFrame(0, 0, 0);
    const TrueColorPixel *pixels = GetPreviewFrameBufferPixels(c.currentFrameBuffer);
    // Copied because the next shot draws anew and ClosePreview drops the frame buffer.
    shot.pixels.assign(pixels, pixels + static_cast<size_t>(PREVIEW_WIDTH) * PREVIEW_HEIGHT);
    // Clears the unused top byte, so 0xFF1A2640 becomes 0x1A2640 and whole words can be compared.
    for (uint32_t &pixel : shot.pixels) pixel &= 0xFFFFFF;
    return shot;
}

void PreviewOracleTest::ClosePreview() {
    if (!previewOpen_) return;
    previewOpen_ = false;
    ReleasePreview();
    ExportContext &c = utility.context;
    // The context outlives the preview, so its pointers must not keep naming released objects.
    c.mainScene = c.bonesScene = nullptr;
    c.defaultFrameBuffer = c.renderFrameBuffer = c.currentFrameBuffer = nullptr;
    c.mainViewport = c.renderViewport = c.currentViewport = nullptr;
}

void PreviewOracleTest::SaveSceneFile(const std::string &name) {
    // Both answers are queued before the export, which raises its dialogs inside the call.
    kiro::testing::QueueSaveFileAnswer(Win32Path(name));
    kiro::testing::QueueMessageBoxAnswer(IDNO, kWizardQuestion, "KiRo");
    ASSERT_EQ(utility.ExportScene(0), 1);
}

void PreviewOracleTest::SaveMeshFile(const std::string &mesh, const std::string &name) {
    NodeRecord *record = Node(mesh.c_str());
    ASSERT_NE(record, nullptr) << mesh;
    // The path is passed directly, so only the wizard's question needs an answer.
    kiro::testing::QueueMessageBoxAnswer(IDNO, kWizardQuestion, "KiRo");
    ASSERT_EQ(SaveMesh(record, Win32Path(name).c_str()), 1);
}

void PreviewOracleTest::SaveSkinnedMeshFile(const std::string &mesh, const std::string &name) {
    NodeRecord *record = Node(mesh.c_str());
    ASSERT_NE(record, nullptr) << mesh;
    ASSERT_EQ(SaveSkinnedMesh(record, Win32Path(name).c_str()), 1);
}

void PreviewOracleTest::SaveBoneMotionFile(const std::string &name) {
    kiro::testing::QueueSaveFileAnswer(Win32Path(name));
    ASSERT_EQ(SaveBoneMotion(), 1);
}

std::string PreviewOracleTest::PlayerFrame(Player *player, const PreviewShot &shot, std::vector<uint32_t> &drawn) {
    const int32_t camera = shot.camera.empty() ? PlayerCameraFraming : FindPlayerCamera(player, shot.camera.c_str());
    if (camera == -1) return "the player has no camera " + shot.camera;
    // The filler's top byte is not zero while a shot's is, so a pixel the player leaves unwritten
    // cannot match by chance.
    drawn.assign(shot.pixels.size(), 0xDEADBEEF);
    const int32_t status = DrawPlayerFrame(player, shot.tick, camera, drawn.data(), PREVIEW_WIDTH, PREVIEW_HEIGHT,
                                           PREVIEW_WIDTH * 4, PlayerPixelsXRGB);
    return status == PlayerStatusOk ? std::string() : "DrawPlayerFrame: " + std::string(GetPlayerMessage(player));
}

std::string PreviewOracleTest::CompareWithPlayer(Player *player, const PreviewShot &shot, bool keepFrames,
                                                 size_t *differingPixels, int *largestChannelDifference) {
    std::vector<uint32_t> drawn;
    // An early return here leaves the caller's counters as they were.
    if (const std::string error = PlayerFrame(player, shot, drawn); !error.empty()) return error;
    size_t differing = 0, first = 0;
    int largest = 0;
    for (size_t i = 0; i < drawn.size(); ++i) {
        if (drawn[i] == shot.pixels[i]) continue;
        if (differing++ == 0) first = i;
        // Compares the three colour bytes only: 0x1A2640 against 0x1A2740 gives 1. A difference in
        // the top byte alone still counts as a differing pixel.
        for (int shift = 0; shift < 24; shift += 8) {
            const int a = static_cast<int>(drawn[i] >> shift & 0xFF),
                      b = static_cast<int>(shot.pixels[i] >> shift & 0xFF);
            largest = std::max(largest, a > b ? a - b : b - a);
        }
    }
    // Written before the equality return, so matching frames report zeros.
    if (differingPixels != nullptr) *differingPixels = differing;
    if (largestChannelDifference != nullptr) *largestChannelDifference = largest;
    if (differing == 0) return {};
    std::ostringstream out;
    out << differing << " pixels differ at tick " << shot.tick << " through \"" << shot.camera << "\", the first at ("
        << first % PREVIEW_WIDTH << ", " << first / PREVIEW_WIDTH << "): preview " << std::hex << shot.pixels[first]
        << ", player " << drawn[first];
    if (!keepFrames) return out.str();
    // The process id keeps test processes running side by side from overwriting each other's
    // frames.
    const std::string base = ::testing::TempDir() + "player_oracle_" + std::to_string(getpid()) + "_" +
                             std::to_string(shot.tick) + "_" + shot.camera;
    WritePngPixels(base + ".preview.png", shot.pixels.data(), PREVIEW_WIDTH, PREVIEW_HEIGHT);
    WritePngPixels(base + ".player.png", drawn.data(), PREVIEW_WIDTH, PREVIEW_HEIGHT);
    out << "; frames in " << base << ".*.png";
    return out.str();
}

}  // namespace player_oracle
