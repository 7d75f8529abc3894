// The index of the saved preview frames, and what a loaded module's exporter window shows in each.
#include "frame_index.h"

#include <cmath>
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
    out << "# frame ticks width height page camera\n";
    out.flush();
    return true;
}

bool FrameIndex::Add(const std::string &frameFile, const PreviewFrame &frame, const FrameView &view, std::string &why) {
    out << kiro::support::Printable(fs::path(frameFile).filename().string()) << ' ' << view.ticks << ' ' << frame.width
        << ' ' << frame.height << ' ' << view.page;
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
// target object or the Biped's footprints is recorded, and a node under a Biped controller is a bone.
std::string FirstCameraBelow(INode *node) {
    if (!node) return {};
    if (!node->IsRootNode()) {
        Object *object = node->EvalWorldState(0).obj;
        if (object && (object->ClassID() == Class_ID(TARGET_CLASS_ID, 0) || object->ClassID() == FOOTPRINT_CLASS_ID))
            return {};
        const bool bipedNode = ControllerIs(node, BIPSLAVE_CONTROL_CLASS_ID) ||
                               ControllerIs(node, BIPBODY_CONTROL_CLASS_ID) || ControllerIs(node, FOOTPRINT_CLASS_ID);
        if (object && !bipedNode && object->SuperClassID() == CAMERA_CLASS_ID && node->GetTarget())
            return RecordedName(node->GetName());
    }
    const int children = node->NumberOfChildren();
    for (int i = 0; i < children; ++i) {
        std::string found = FirstCameraBelow(node->GetChildNode(i));
        if (!found.empty()) return found;
    }
    return {};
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

std::string FirstRecordedCamera(testing::HostScene &scene) { return FirstCameraBelow(scene.Root()); }

FrameViewSource ModuleFrameViews(HMODULE module, testing::HostScene &scene) {
    using LastSequence = void *(*)();
    using CheckSequence = void *(*)(void *);
    using SequenceTime = float (*)(void *);
    using SequenceGroup = void *(*)(void *);
    const auto lastSequence = ModuleEntry<LastSequence>(module, "KfGetLastSequence");
    const auto checkSequence = ModuleEntry<CheckSequence>(module, "KfCheckSequence");
    const auto sequenceTime = ModuleEntry<SequenceTime>(module, "KfSequenceGetCurrentTime");
    const auto sequenceGroup = ModuleEntry<SequenceGroup>(module, "KfSequenceGetGroup");
    const std::string firstCamera = FirstRecordedCamera(scene);
    return [=](HWND window, FrameView &view, std::string &why) {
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
            view.ticks = std::llround(static_cast<double>(sequenceTime(sequence)) * 4800.0);
        } else {
            HWND slider = testing::FindControl(window, kTimeSliderId);
            const LRESULT hundredths = slider ? SendMessageA(slider, TBM_GETPOS, 0, 0) : 0;
            view.ticks = static_cast<long long>(hundredths) * 48;
        }
        if (view.page == "Materials") {
            view.camera.clear();
        } else if (view.page == "Bones" || firstCamera.empty()) {
            view.camera = kPreviewCamera;
        } else {
            HWND toolbar = ToolbarOf(window);
            const bool mouseCamera = toolbar && SendMessageA(toolbar, TB_ISBUTTONCHECKED, kPreviewCameraButton, 0);
            view.camera = mouseCamera ? kPreviewCamera : firstCamera;
        }
        return true;
    };
}

}  // namespace kirohost
