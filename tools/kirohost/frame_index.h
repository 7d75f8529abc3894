// frames/index.txt: what each saved preview frame shows (the time whose values it draws, its size, the page
// and the camera it was seen through), so that the same frame can be drawn again from the exported files.
#pragma once

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <windows.h>

#include "kiro_testing/host_scene.h"
#include "script.h"

namespace kirohost {

// The index file of a frames folder: a comment line that names the columns, then a line per frame, written
// as each frame is saved, so that a run cut short leaves the lines of the frames it saved.
class FrameIndex {
public:
    static constexpr const char *kFileName = "index.txt";

    // Starts the index of the folder afresh (an earlier run's is replaced), or, when this index already
    // writes into that folder, goes on with it; false with why when the file cannot be written.
    bool Start(const std::filesystem::path &folder, std::string &why);
    // "frame_0001.png 240 0.0500000007 512 384 Nodes Camera01": the file name, the ticks, the seconds, the width
    // and height, the page and the camera (the rest of the line: a camera's name may hold spaces).
    bool Add(const std::string &frameFile, const PreviewFrame &frame, const FrameView &view, std::string &why);

private:
    std::filesystem::path folder;
    std::ofstream out;
};

// What the exporter window of a loaded plug-in module shows, told to the script's run.
struct PreviewViews {
    // The time from the module's keyframer, through the engine's interface the module exports (the clock of the
    // sequences the preview plays, which advance at each frame's flush), or, in a scene without animation,
    // where every frame shows the same, the time slider's; the page from the window's tabs; the camera from the
    // window's preview-camera button and the scene's camera the preview shows when it is not checked.
    FrameViewSource look;
    // Told of each double click on an item of a page (by its texts from the top): a camera's on the Nodes page
    // is the scene camera the preview shows from then on in that window. A window opens on the first camera
    // the exporter records.
    std::function<void(HWND exporterWindow, const std::string &page, const std::vector<std::string> &item)>
        doubleClicked;
};
PreviewViews ModuleFrameViews(HMODULE module, kiro::testing::HostScene &scene);

// The host scene's cameras that the exporter records (the cameras with a target, in the order its walk from the
// root meets them), by the names the exporter gives them.
std::vector<std::string> RecordedCameras(kiro::testing::HostScene &scene);

}  // namespace kirohost
