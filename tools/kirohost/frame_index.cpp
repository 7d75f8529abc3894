// The index of the saved preview frames, and what a loaded module's exporter window shows in each.
#include "frame_index.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <system_error>

#include <commctrl.h>
#include <control.h>
#include <maxtypes.h>
#include <object.h>

#include "exporter_ids.h"
#include "pages.h"
#include "support/printable.h"

namespace kirohost {

namespace fs = std::filesystem;
namespace testing = kiro::testing;

bool FrameIndex::Start(const fs::path &frames, std::string &why) {
    if (out.is_open() && frames == folder) return true;
    out.close();
    folder = frames;
    const fs::path file = folder / kFileName;
    out.open(file, std::ios::binary | std::ios::trunc);
    if (!out) {
        why = "cannot write " + kiro::support::Printable(file.string()) + ": " + std::generic_category().message(errno);
        return false;
    }
    out << "# frame ticks seconds width height page camera\n";
    out.flush();
    return true;
}

bool FrameIndex::Add(const std::string &frameFile, const PreviewFrame &frame, const FrameView &view, std::string &why) {
    // Nine significant digits read back as the same float.
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.9g", static_cast<double>(view.seconds));
    out << kiro::support::Printable(fs::path(frameFile).filename().string()) << ' ' << view.ticks << ' ' << seconds
        << ' ' << frame.width << ' ' << frame.height << ' ' << view.page;
    if (!view.camera.empty()) out << ' ' << kiro::support::Printable(view.camera);
    out << '\n';
    out.flush();
    if (!out) {
        why = "cannot write " + kiro::support::Printable((folder / kFileName).string());
        return false;
    }
    return true;
}

namespace {

constexpr int kTimeSliderId = ExporterId("IDC_TIME_SLIDER");
constexpr int kPreviewCameraButton = ExporterId("ID_PREVIEW_CAMERA");
// The name of the preview's own camera, which the mouse moves; the window shows the scene through it where
// the scene has no camera, and while the preview-camera button is checked.
constexpr const char *kPreviewCamera = "PCamera";
// The longest name the exporter keeps of a node.
constexpr size_t kNameLimit = 255;

// The name the exporter gives a node: '*' becomes an apostrophe, every byte below 32 taken as a signed
// character (the control characters and every byte from 128 on) an underscore; at most 255 of them.
std::string RecordedName(const char *name) {
    std::string text = name ? name : "";
    if (text.size() > kNameLimit) text.resize(kNameLimit);
    for (char &c : text) {
        if (c == '*') c = '\'';
        else if (static_cast<signed char>(c) < 32) c = '_';
    }
    return text;
}

bool ControllerIs(INode *node, const Class_ID &cid) {
    Control *controller = node->GetTMController();
    return controller != nullptr && controller->ClassID() == cid;
}

// The walk of the exporter's recording: depth first from the root, children in their order; nothing below a
// target object or the Biped's footprints is recorded, and a node under a Biped controller is a bone. The
// cameras it records (those with a target) in its order.
void CamerasBelow(INode *node, std::vector<std::string> &cameras) {
    if (!node) return;
    if (!node->IsRootNode()) {
        Object *object = node->EvalWorldState(0).obj;
        if (object && (object->ClassID() == Class_ID(TARGET_CLASS_ID, 0) || object->ClassID() == FOOTPRINT_CLASS_ID))
            return;
        const bool bipedNode = ControllerIs(node, BIPSLAVE_CONTROL_CLASS_ID) ||
                               ControllerIs(node, BIPBODY_CONTROL_CLASS_ID) || ControllerIs(node, FOOTPRINT_CLASS_ID);
        if (object && !bipedNode && object->SuperClassID() == CAMERA_CLASS_ID && node->GetTarget())
            cameras.push_back(RecordedName(node->GetName()));
    }
    const int children = node->NumberOfChildren();
    for (int i = 0; i < children; ++i) CamerasBelow(node->GetChildNode(i), cameras);
}

template <class F>
F ModuleEntry(HMODULE module, const char *name) {
    return reinterpret_cast<F>(reinterpret_cast<void *>(GetProcAddress(module, name)));
}

HWND ToolbarOf(HWND window) {
    for (const testing::WindowInfo &w : testing::Windows())
        if (w.window != window && SameTextNoCase(w.className, TOOLBARCLASSNAMEA) && IsInside(w.window, window))
            return w.window;
    return nullptr;
}

}  // namespace

std::vector<std::string> RecordedCameras(testing::HostScene &scene) {
    std::vector<std::string> cameras;
    CamerasBelow(scene.Root(), cameras);
    return cameras;
}

PreviewViews ModuleFrameViews(HMODULE module, testing::HostScene &scene) {
    using LastSequence = void *(*)();
    using CheckSequence = void *(*)(void *);
    using SequenceTime = float (*)(void *);
    using SequenceGroup = void *(*)(void *);
    const auto lastSequence = ModuleEntry<LastSequence>(module, "KfGetLastSequence");
    const auto checkSequence = ModuleEntry<CheckSequence>(module, "KfCheckSequence");
    const auto sequenceTime = ModuleEntry<SequenceTime>(module, "KfSequenceGetCurrentTime");
    const auto sequenceGroup = ModuleEntry<SequenceGroup>(module, "KfSequenceGetGroup");
    // The scene's camera the preview shows while its own is not checked: the first one recorded when a window
    // opens, then the one a double click on the Nodes page chose.
    struct Choice {
        std::vector<std::string> cameras;
        HWND window = nullptr;
        std::string camera;
    };
    auto choice = std::make_shared<Choice>();
    choice->cameras = RecordedCameras(scene);
    const auto sameWindow = [choice](HWND window) {
        if (window == choice->window) return;
        choice->window = window;
        choice->camera = choice->cameras.empty() ? std::string() : choice->cameras.front();
    };
    PreviewViews views;
    views.look = [=](HWND window, FrameView &view, std::string &why) {
        sameWindow(window);
        HWND tabs = PageTabs(window);
        view.page = tabs ? CurrentTabText(tabs) : std::string();
        if (view.page.empty()) {
            why = "the exporter window shows no page";
            return false;
        }
        // The preview's sequences all belong to its one group and take the group's time at each flush, the
        // time whose values the next frame draws (the frame routine copies them onto the engine's objects after
        // its draw); a seek of the window's between two flushes moves the group, not the values. The exporter
        // names the last sequence it makes to the keyframer; without one nothing is animated.
        void *sequence = lastSequence && checkSequence ? checkSequence(lastSequence()) : nullptr;
        if (sequence && sequenceTime && sequenceGroup && sequenceGroup(sequence)) {
            view.seconds = sequenceTime(sequence);
            view.ticks = std::llround(static_cast<double>(view.seconds) * 4800.0);
        } else {
            HWND slider = testing::FindControl(window, kTimeSliderId);
            const LRESULT hundredths = slider ? SendMessageA(slider, TBM_GETPOS, 0, 0) : 0;
            view.ticks = static_cast<long long>(hundredths) * 48;
            // As the keyframer would hold the slider's tick: the exporter gives key times so, ticks times 1/4800
            // in single precision.
            view.seconds = static_cast<float>(view.ticks) * 0.00020833334f;
        }
        if (view.page == "Materials") {
            view.camera.clear();
        } else if (view.page == "Bones" || choice->camera.empty()) {
            view.camera = kPreviewCamera;
        } else {
            HWND toolbar = ToolbarOf(window);
            const bool mouseCamera = toolbar && SendMessageA(toolbar, TB_ISBUTTONCHECKED, kPreviewCameraButton, 0);
            view.camera = mouseCamera ? kPreviewCamera : choice->camera;
        }
        return true;
    };
    // A camera's item, or its target's "<name>.Target", under "Cameras" on the Nodes page.
    views.doubleClicked = [=](HWND window, const std::string &page, const std::vector<std::string> &item) {
        sameWindow(window);
        if (page != "Nodes" || item.size() != 2 || item[0] != "Cameras") return;
        const auto recorded = [&](const std::string &name) {
            return std::find(choice->cameras.begin(), choice->cameras.end(), name) != choice->cameras.end();
        };
        const std::string suffix = ".Target";
        const std::string &text = item[1];
        if (recorded(text)) {
            choice->camera = text;
        } else if (text.size() > suffix.size() && text.ends_with(suffix) &&
                   recorded(text.substr(0, text.size() - suffix.size()))) {
            choice->camera = text.substr(0, text.size() - suffix.size());
        }
    };
    return views;
}

}  // namespace kirohost
