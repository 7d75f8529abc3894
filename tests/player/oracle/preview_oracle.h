// The player's oracle: a host scene built from a scene text, shown in the exporter's live preview and
// saved through the exporter's own commands; the player's frame of a saved file must be the preview's frame
// of the scene, pixel for pixel, at the same tick through the same camera (the preview's grids and its
// camera, light and dummy markers hidden).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include <kiro/player.h>

#include "animation/key_track.h"
#include "files/single_object_files.h"
#include "preview/frame_buffer.h"
#include "preview/live_preview.h"
#include "recorded_nodes.h"
#include "scene_json/scene_json.h"
#include "scratch_folder.h"
#include "state/exporter_utility.h"
#include "state/preference_bits.h"

namespace player_oracle {

// One frame of the preview: the tick, the camera it was seen through ("" for the preview's own framing
// camera) and its pixels (0x00RRGGBB, rows from the top).
struct PreviewShot {
    int32_t tick = 0;
    std::string camera;
    std::vector<uint32_t> pixels;
};

class PreviewOracleTest : public ScratchFolderTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Builds the host scene of the text; relative maps are found in mapFolder.
    void BuildScene(const std::string &text, const std::string &mapFolder);
    // Records the scene and opens the preview over it, as the exporter window does, with preferences
    // (the default ones less the grids and the camera and light markers, unless given).
    void OpenPreview(uint32_t preferences = kDefaultPreferences & ~(PREF_NODES_GRID | PREF_BONES_GRID |
                                                                    PREF_SHOW_LIGHTS | PREF_SHOW_CAMERAS));
    // The preview's frame at the tick through the host camera of that name ("": the preview's framing).
    PreviewShot Shoot(int32_t tick, const std::string &camera);
    // Releases the preview (and with it the engine), as the exporter window's close does.
    void ClosePreview();

    // The exporter's save commands, answered as the user answers their dialogs.
    void SaveSceneFile(const std::string &name);
    void SaveMeshFile(const std::string &mesh, const std::string &name);
    void SaveSkinnedMeshFile(const std::string &mesh, const std::string &name);
    void SaveBoneMotionFile(const std::string &name);

    // The player's frame of the shot's tick and camera; empty when drawn, else why not.
    static std::string PlayerFrame(Player *player, const PreviewShot &shot, std::vector<uint32_t> &drawn);
    // Empty when the player's frame equals the shot; else what differs, the frames written beside the test's
    // temporary files when kept. The count of differing pixels and the largest difference of a channel go
    // where asked.
    static std::string CompareWithPlayer(Player *player, const PreviewShot &shot, bool keepFrames = true,
                                         size_t *differingPixels = nullptr, int *largestChannelDifference = nullptr);

    ExporterUtility &utility = theExporterUtility;
    kiro::testing::HostScene host;
    HWND window = nullptr;

private:
    bool previewOpen_ = false;
};

}  // namespace player_oracle
