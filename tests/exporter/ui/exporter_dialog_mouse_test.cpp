// The exporter window's mouse: which tab and state let it move a camera, and how far a drag moves it.
#include <gtest/gtest.h>

#include <cmath>

#include "exporter_dialog_fixture.h"
#include "ui/exporter_dialog_parts.h"
#include "ui/mouse_drag.h"

namespace dialog_test {
namespace {

using namespace kiro::testing;

// What a drag can change, gathered from two objects: the points and the distance live in the
// PreviewOrbit, the angles in the Camera. It holds copies, so a snapshot taken before a drag stays
// as it was.
struct Orbit {
    Vector3 eye, target;
    float distance;
    float angleX, angleY;
};

Orbit Snapshot(const PreviewOrbit &orbit, const Camera *camera) {
    return {orbit.eye, orbit.target, orbit.distance, camera->clientAngleX, camera->clientAngleY};
}

Vector3 Minus(const Vector3 &a, const Vector3 &b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
float Length(const Vector3 &v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
float DotOf(const Vector3 &a, const Vector3 &b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

class MouseTest : public ExporterDialogTest {
protected:
    void SetUp() override {
        ExporterDialogTest::SetUp();
        scene().AddMesh("Box01");
    }
    // Both orbits start alike, with the eye 1000 units from the target to match the distance, so a
    // change in just one shows which camera a drag moved. It writes through theExportContext, so
    // the tests call it inside Run, before their first drag.
    void SetOrbits() {
        for (PreviewOrbit *orbit : {&theExportContext->mainOrbit, &theExportContext->bonesOrbit})
            *orbit = PreviewOrbit{{0.0f, 0.0f, -1000.0f}, {0.0f, 0.0f, 0.0f}, 1000.0f};
    }
    // A drag from (100, 100) by (dx, dy) with the buttons held (0 left, 1 right, 2 middle).
    static void Drag(HWND window, std::vector<int> buttons, int dx, int dy) {
        // All buttons go down before the single move, so the whole of (dx, dy) arrives with each
        // of them held. The release comes at the end point and adds no travel.
        for (int b : buttons) MouseDown(window, b, {100, 100});
        MouseMove(window, {100 + dx, 100 + dy});
        for (int b : buttons) MouseUp(window, b, {100 + dx, 100 + dy});
    }
};

// The two-button cases fix the precedence: right wins over left although left goes down first, and
// left wins over middle.
TEST_F(MouseTest, DragsMoveTheOrbitByTheFirstHeldButton) {
    Run([&](ModalDialog &dialog) {
        SetOrbits();
        ExportContext &context = *theExportContext;
        Camera *camera = context.mainCamera;
        ASSERT_EQ(context.mouseCamera, 1);
        struct Case {
            const char *name;
            std::vector<int> buttons;
            int dx, dy;
            float distance;  // expected change
            // The length of the move, not its direction: (3, 4) gives 5 and (6, 8) gives 10. Where
            // it is 0 the stored eye must stay put, even when the distance changes.
            float panLength;
            // The axes cross over: vertical travel turns angleX and horizontal travel angleY, so
            // (-6, 9) gives +9 and -6.
            float angleX, angleY;
        } cases[] = {
            {"right: nearer or farther", {1}, 7, -30, -30.0f, 0.0f, 0.0f, 0.0f},
            {"right and left: the distance only", {0, 1}, 5, 12, 12.0f, 0.0f, 0.0f, 0.0f},
            {"left: pans one unit a pixel", {0}, 3, 4, 0.0f, 5.0f, 0.0f, 0.0f},
            {"middle: orbits a degree a pixel", {2}, -6, 9, 0.0f, 0.0f, 9.0f, -6.0f},
            {"left and middle: pans", {0, 2}, 6, 8, 0.0f, 10.0f, 0.0f, 0.0f},
        };
        // The orbit is not reset between cases, so they compare changes: the first two leave the
        // distance at 1000 - 30 + 12 = 982.
        for (const Case &c : cases) {
            SCOPED_TRACE(c.name);
            const Orbit before = Snapshot(context.mainOrbit, camera);
            Drag(dialog.Window(), c.buttons, c.dx, c.dy);
            const Orbit after = Snapshot(context.mainOrbit, camera);
            EXPECT_FLOAT_EQ(after.distance - before.distance, c.distance);
            const Vector3 eyeMove = Minus(after.eye, before.eye), targetMove = Minus(after.target, before.target);
            EXPECT_NEAR(Length(eyeMove), c.panLength, 1e-3f);
            EXPECT_NEAR(Length(Minus(eyeMove, targetMove)), 0.0f, 1e-4f) << "eye and target move together";
            // Panning stays in the view plane: square to the line from the eye to the target.
            EXPECT_NEAR(DotOf(eyeMove, Minus(camera->target, camera->eye)), 0.0f, 1e-2f);
            EXPECT_FLOAT_EQ(after.angleX - before.angleX, c.angleX);
            EXPECT_FLOAT_EQ(after.angleY - before.angleY, c.angleY);
        }
        EXPECT_EQ(theMouseDrag.buttons, 0u);
        EXPECT_EQ(GetCapture(), nullptr);
    });
    EXPECT_NO_DESKTOP_ERRORS();
}

TEST_F(MouseTest, OnlyTheBonesTabOrTheMouseCameraTakeTheMouseAndNeverUnderTheRenderPreview) {
    fake.hostCameras = 1;  // the mouse camera starts off
    Run([&](ModalDialog &dialog) {
        SetOrbits();
        ExportContext &context = *theExportContext;
        HWND tabs = dialog.Item(IDC_PAGES);
        auto mainDistance = [&] { return context.mainOrbit.distance; };
        auto bonesDistance = [&] { return context.bonesOrbit.distance; };

        Drag(dialog.Window(), {1}, 0, 10);
        EXPECT_FLOAT_EQ(mainDistance(), 1000.0f) << "Nodes tab, mouse camera off";

        SelectTab(tabs, TAB_BONES);
        Drag(dialog.Window(), {1}, 0, 10);
        EXPECT_FLOAT_EQ(bonesDistance(), 1010.0f) << "the Bones tab always moves the bones camera";
        EXPECT_FLOAT_EQ(mainDistance(), 1000.0f);
        // This checks the angle itself, not a change, so it also relies on the right drag before
        // it leaving the angle at 0.
        Drag(dialog.Window(), {2}, 4, 0);
        EXPECT_FLOAT_EQ(context.bonesCamera->clientAngleY, 4.0f);

        SelectTab(tabs, TAB_NODES);
        ClickToolbarButton(Toolbar(), ID_PREVIEW_CAMERA);
        ASSERT_EQ(context.mouseCamera, 1);
        Drag(dialog.Window(), {1}, 0, 10);
        EXPECT_FLOAT_EQ(mainDistance(), 1010.0f);

        // The mouse camera is still on, so the tab alone must keep the distance at 1010.
        SelectTab(tabs, TAB_MATERIALS);
        Drag(dialog.Window(), {1}, 0, 10);
        EXPECT_FLOAT_EQ(mainDistance(), 1010.0f) << "not on the Materials tab";

        // Materials has to be left first: there the drag would be ignored with or without the
        // preview window.
        SelectTab(tabs, TAB_LOG);
        ClickToolbarButton(Toolbar(), ID_RENDER_PREVIEW);
        Drag(dialog.Window(), {1}, 0, 10);
        EXPECT_FLOAT_EQ(mainDistance(), 1010.0f) << "not while the Render Preview window is open";

        // Double clicks and the wheel leave the points and the buttons as they were.
        theExporterDialog.renderPreviewOpen = 0;
        const MouseDragState before = theMouseDrag;
        MouseDoubleClick(dialog.Window(), 0, {300, 300});
        MouseWheel(dialog.Window(), 120, {300, 300});
        EXPECT_EQ(theMouseDrag.current[0], before.current[0]);
        EXPECT_EQ(theMouseDrag.current[1], before.current[1]);
    });
    EXPECT_NO_DESKTOP_ERRORS();
}

TEST_F(MouseTest, WithoutItsPCameraTheSceneIgnoresMoves) {
    Run([&](ModalDialog &dialog) {
        SetOrbits();
        // The rename alone shuts the drag out: otherwise these 30 pixels down would make the
        // distance 1030. Following the points and moving the orbit are thus separate steps.
        SetCameraName(theExportContext->mainCamera, "Other");
        MouseDown(dialog.Window(), 1, {10, 10});
        MouseMove(dialog.Window(), {10, 40});
        MouseUp(dialog.Window(), 1, {10, 40});
        EXPECT_FLOAT_EQ(theExportContext->mainOrbit.distance, 1000.0f);
        EXPECT_EQ(theMouseDrag.current[1], 40) << "the points still follow";
    });
    EXPECT_NO_DESKTOP_ERRORS();
}

TEST_F(MouseTest, PointsOutsideTheWindowAreSignedWhileCaptured) {
    Run([&](ModalDialog &dialog) {
        SetOrbits();
        MouseDown(dialog.Window(), 1, {5, 5});
        // Windows packs client coordinates into 16-bit halves, so -20 read without its sign would
        // be 65516. Signed, the travel is -20 - 5 = -25 and the distance 1000 - 25 = 975.
        MouseMove(dialog.Window(), {5, -20});  // above the client area
        EXPECT_EQ(theMouseDrag.current[1], -20);
        EXPECT_FLOAT_EQ(theExportContext->mainOrbit.distance, 975.0f);
        MouseUp(dialog.Window(), 1, {5, -20});
    });
    EXPECT_NO_DESKTOP_ERRORS();
}

}  // namespace
}  // namespace dialog_test
