// Cameras: the engine camera and its marker, copied and sampled roll and field-of-view keys, and the
// CAM chunk's flags, links and fields read back from a written scene.
#include <cmath>
#include <string>
#include <utility>

#include "animation/controller_sampling.h"
#include "convert/camera_convert.h"
#include "host_controllers.h"
#include "placed_fixture.h"
#include "reader/byte_reader.h"
#include "reader/key_block.h"

namespace placed_test {
namespace {

class CameraTest : public PlacedObjectTest {
protected:
    // A camera at (10, 20, 30) looking at (10, 120, 30) (host axes), 60 degrees wide.
    NodeRecord *MakeCamera(const char *name = "Cam01") {
        auto camera = host_.AddCamera(name);
        camera.World(TransMatrix(Point3(10.0f, 20.0f, 30.0f)));
        camera.TargetNode()->SetNodeTM(0, TransMatrix(Point3(10.0f, 120.0f, 30.0f)));
        Camera(camera)->SetFOV(0, 1.04719755f);
        node_ = camera;
        return Record(camera, NODE_CAMERA);
    }
    static GenCamera *Camera(INode *node) { return static_cast<GenCamera *>(node->GetObjectRef()); }
    // Linear position keys at a and b, moving along x from the node's place at a.
    static Control *LinearPositionKeys(TimeValue a, TimeValue b, const Point3 &from) {
        auto *position = new Control(Class_ID(LININTERP_POSITION_CLASS_ID, 0), CTRL_POSITION_CLASS_ID);
        for (TimeValue t : {a, b})
            position->AddKey(host_controllers::PointKey(t, from + Point3(float(t - a), 0.0f, 0.0f)));
        return position;
    }
    INode *node_ = nullptr;
};

TEST_F(CameraTest, PreviewMakesTheCameraAndItsLockedMarker) {
    NodeRecord *record = MakeCamera();
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(ExportCamera(record, 1), 1);
    auto *camera = static_cast<::Camera *>(record->engineObject);
    ASSERT_NE(camera, nullptr);
    // Engine axes: host Y and Z exchanged.
    EXPECT_EQ(camera->eye.x, 10.0f);
    EXPECT_EQ(camera->eye.y, 30.0f);
    EXPECT_EQ(camera->eye.z, 20.0f);
    EXPECT_EQ(camera->target.z, 120.0f);
    EXPECT_FLOAT_EQ(camera->fov, 60.0f);
    EXPECT_EQ(camera->roll, 0.0f);
    EXPECT_EQ(camera->nearPlane, 10.0f);
    EXPECT_STREQ(camera->name, "Cam01");
    EXPECT_EQ(SearchCameraByName(scene_, "Cam01"), camera);
    EXPECT_FLOAT_EQ(record->cameraFov, 60.0f);
    EXPECT_EQ(record->targetPosition.z, 120.0f);

    EngineMesh *marker = record->previewMesh;
    ASSERT_NE(marker, nullptr);
    EXPECT_STREQ(marker->name, "CameraMeshPreview");
    EXPECT_EQ(marker->vertexCount, 21);
    EXPECT_EQ(marker->polygonCount, 28);
    EXPECT_NE(marker->flags & 0x10000u, 0u) << "locked";
    EXPECT_EQ(SearchMeshByName(scene_, "CameraMeshPreview"), marker);
    // The view pyramid reaches the target 100 away: w = 100 tan 30 degrees, h = 0.75 w.
    const double w = 100.0 * std::tan(M_PI / 6.0);
    EXPECT_NEAR(marker->vertices[18].modelPosition.x, w, 1e-3);
    EXPECT_NEAR(marker->vertices[18].modelPosition.y, 0.75 * w, 1e-3);
    EXPECT_EQ(marker->vertices[18].modelPosition.z, -100.0f);

    // Both tracks exist without keys: no sequences.
    ASSERT_NE(Track(record, KEY_TRACK_NODE), nullptr);
    ASSERT_NE(Track(record, KEY_TRACK_TARGET), nullptr);
    EXPECT_EQ(record->nodeSequence, nullptr);
    EXPECT_EQ(record->targetSequence, nullptr);
}

TEST_F(CameraTest, TargetAtTheEyeStillMakesTheMarker) {
    auto camera = host_.AddCamera("Flat");
    NodeRecord *record = Record(camera, NODE_CAMERA);
    ASSERT_EQ(ExportCamera(record, 1), 1);
    ASSERT_NE(record->previewMesh, nullptr);
    EXPECT_EQ(record->previewMesh->vertices[18].modelPosition.x, 0.0f);
}

// Roll keys are copied from TCB and linear float controllers with their sign inverted, in degrees.
TEST_F(CameraTest, RollKeysComeOutInvertedInDegrees) {
    struct Case {
        unsigned long cls;
        HostKeyLayout layout;
        uint8_t bit;
    };
    const Case cases[] = {{TCBINTERP_FLOAT_CLASS_ID, HostKeyLayout::TcbFloat, 0x08},
                          {LININTERP_FLOAT_CLASS_ID, HostKeyLayout::LinearFloat, 0x04},
                          {HYBRIDINTERP_FLOAT_CLASS_ID, HostKeyLayout::BezierFloat, 0}};
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cls);
        NodeRecord *record = MakeCamera(("Roll" + std::to_string(n++)).c_str());
        Control *tm = new Control(Class_ID(PRS_CONTROL_CLASS_ID, 0));
        auto *roll = new Control(Class_ID(c.cls, 0), CTRL_FLOAT_CLASS_ID);
        roll->SetKeyLayout(c.layout);
        HostKey key;
        key.time = 320;
        key.value[0] = 0.5f;
        key.tens = 0.25f;
        key.easeIn = 50.0f;
        roll->AddKey(key);
        roll->SetORT(ORT_LOOP, ORT_AFTER);
        tm->SetRollController(roll);
        node_->SetTMController(tm);
        ASSERT_EQ(ExportCamera(record, 1), 1);
        KeyTrack *eye = Track(record, KEY_TRACK_NODE);
        if (c.bit == 0) {
            EXPECT_EQ(eye->keyCount, 0u);
            continue;
        }
        ASSERT_EQ(eye->keyCount, 1u);
        EXPECT_EQ(eye->first->flags, c.bit);
        EXPECT_FLOAT_EQ(eye->first->roll, -28.64789f);
        if (c.bit == 0x08) {
            EXPECT_EQ(eye->first->rollTcb.tension, 0.25f);
            EXPECT_EQ(eye->first->rollTcb.easeIn, 1.0f);
        }
        EXPECT_EQ(eye->rollExtrapolation, GetControllerExtrapolation(roll));
        EXPECT_NE(record->nodeSequence, nullptr);
    }
}

TEST_F(CameraTest, FovControllersCopyOrSample) {
    // A TCB float controller: keys in degrees, sign kept.
    {
        NodeRecord *record = MakeCamera("Tcb");
        auto *fov = new Control(Class_ID(TCBINTERP_FLOAT_CLASS_ID, 0), CTRL_FLOAT_CLASS_ID);
        fov->SetKeyLayout(HostKeyLayout::TcbFloat);
        HostKey key;
        key.time = 160;
        key.value[0] = 0.5f;
        fov->AddKey(key);
        Camera(node_)->SetFOVControl(fov);
        ExportCamera(record, 1);
        KeyTrack *eye = Track(record, KEY_TRACK_NODE);
        ASSERT_EQ(eye->keyCount, 1u);
        EXPECT_EQ(eye->first->flags, 0x20u);
        EXPECT_FLOAT_EQ(eye->first->fov, 28.64789f);
    }
    // A Bezier controller equal to its export-time value up to frame 10 and different from frame 11 (a
    // stepped key): a ramp from tick 0 to frame 11.
    {
        NodeRecord *record = MakeCamera("Bezier");
        auto *fov = host_controllers::Keyed(
            Class_ID(HYBRIDINTERP_FLOAT_CLASS_ID, 0), CTRL_FLOAT_CLASS_ID,
            {host_controllers::Step(host_controllers::FloatKey(0, 0.5f)), host_controllers::FloatKey(11 * 160, 1.0f)});
        Camera(node_)->SetFOVControl(fov);
        ExportCamera(record, 1);
        KeyTrack *eye = Track(record, KEY_TRACK_NODE);
        ASSERT_EQ(eye->keyCount, 2u);
        EXPECT_EQ(eye->first->time, 0);
        EXPECT_EQ(eye->first->flags, 0x10u);
        EXPECT_FLOAT_EQ(eye->first->fov, 0.5f * 57.29578f);
        EXPECT_EQ(eye->first->next->time, 11 * 160);
        EXPECT_FLOAT_EQ(eye->first->next->fov, 57.29578f);
        EXPECT_EQ(eye->fovExtrapolation, 0x20002u);
        EXPECT_EQ(Notes(*record), std::vector<std::string>{kFovSampledNote});
    }
    // A constant value under a sampled controller: nothing.
    {
        NodeRecord *record = MakeCamera("Still");
        auto *fov = host_controllers::Keyed(Class_ID(HYBRIDINTERP_FLOAT_CLASS_ID, 0), CTRL_FLOAT_CLASS_ID,
                                            {host_controllers::FloatKey(0, 0.5f)});
        Camera(node_)->SetFOVControl(fov);
        ExportCamera(record, 1);
        EXPECT_EQ(Track(record, KEY_TRACK_NODE)->keyCount, 0u);
        EXPECT_TRUE(Notes(*record).empty());
    }
}

// The CAM flags for each combination of animated eye and target, and the fields before the blocks.
TEST_F(CameraTest, ChunkFlagsFollowTheKeyBlocks) {
    struct Case {
        bool eye, target;
        uint32_t flags;
    };
    const Case cases[] = {{false, false, 0x1}, {true, false, 0xD}, {false, true, 0x15}, {true, true, 0x1D}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.flags);
        TearDown();
        SetUp();
        NodeRecord *record = MakeCamera();
        if (c.eye) {
            node_->SetTMController(new Control(Class_ID(PRS_CONTROL_CLASS_ID, 0)));
            node_->GetTMController()->SetPositionController(LinearPositionKeys(0, 480, Point3(10.0f, 20.0f, 30.0f)));
        }
        if (c.target) {
            INode *target = node_->GetTarget();
            target->SetTMController(new Control(Class_ID(PRS_CONTROL_CLASS_ID, 0)));
            target->GetTMController()->SetPositionController(
                LinearPositionKeys(160, 320, Point3(10.0f, 120.0f, 30.0f)));
        }
        ASSERT_EQ(ExportCamera(record, 1), 1);
        kiro::reader::CheckResult check;
        const Bytes chunk = WriteScene([&] { ExportCamera(record, 0); }, HDR_CAMERA, &check);
        ASSERT_GE(chunk.size(), 58u);
        EXPECT_EQ(U32(chunk, 0), 0x014D4143u);
        EXPECT_EQ(U32(chunk, 4), chunk.size());
        EXPECT_EQ(U32(chunk, 8), c.flags);
        EXPECT_EQ(U32(chunk, 16), 0xFFFFFFFFu) << "linked to nothing";
        EXPECT_EQ(F32(chunk, 20), 10.0f);
        EXPECT_EQ(F32(chunk, 24), 30.0f);
        EXPECT_EQ(F32(chunk, 28), 20.0f);
        EXPECT_EQ(F32(chunk, 40), 120.0f);
        EXPECT_FLOAT_EQ(F32(chunk, 44), 60.0f);
        EXPECT_EQ(U32(chunk, 48), 0u) << "the roll field";
        EXPECT_EQ(chunk[52], 5);
        EXPECT_EQ(std::string(chunk.begin() + 53, chunk.begin() + 58), "Cam01");
        EXPECT_EQ((check.frame->flags & HDR_SAMPLED_KEYS) != 0, c.eye || c.target);

        // The blocks that follow, read on their own.
        kiro::reader::ByteReader reader(chunk, 0, "CAM");
        reader.Bytes(58, "the fields");
        if (c.eye) {
            const auto eye = kiro::reader::ReadKeyBlock(reader, kiro::reader::KeyBlockKind::CameraEye);
            ASSERT_EQ(eye.keys.size(), 2u);
            EXPECT_EQ(eye.keys[1].time, 480);
        }
        if (c.target) {
            const auto target = kiro::reader::ReadKeyBlock(reader, kiro::reader::KeyBlockKind::CameraTarget);
            ASSERT_EQ(target.keys.size(), 2u);
            EXPECT_EQ(target.keys[0].time, 160);
        }
        reader.ExpectEnd("the CAM chunk");
    }
}

// Links: the parent's node index when it is a mesh or dummy, the target link's in the high half.
TEST_F(CameraTest, LinksNameMeshAndDummyParentsOnly) {
    auto dummy = host_.AddDummy("Rig");
    auto mesh = host_.AddMesh("Ground");
    auto light = host_.AddLight("Lamp");
    Record(dummy, NODE_DUMMY);
    Record(mesh, NODE_MESH);
    Record(light, NODE_LIGHT);
    auto onDummy = host_.AddCamera("OnDummy");
    onDummy.Under(dummy);
    mesh.Node()->AttachChild(onDummy.TargetNode());
    auto onLight = host_.AddCamera("OnLight");
    onLight.Under(light);
    NodeRecord *a = Record(onDummy, NODE_CAMERA);
    NodeRecord *b = Record(onLight, NODE_CAMERA);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ExportCamera(a, 1);
    ExportCamera(b, 1);
    const Bytes chunks = WriteScene(
        [&] {
            ExportCamera(a, 0);
            CountChunk(theExporterUtility.fileHeader, HDR_CAMERA);
            ExportCamera(b, 0);
        },
        HDR_CAMERA);
    ASSERT_GT(chunks.size(), 20u);
    EXPECT_EQ(U32(chunks, 16), (1u << 16) | 0u);
    const size_t second = U32(chunks, 4);
    EXPECT_EQ(U32(chunks, second + 16), 0xFFFFFFFFu);
}

// Sampled fov keys lie in the animation range, wherever it starts, and the first gives the host's value
// where the track starts: a Bezier fov stepping from 0.5 to 1.0 radians at frame 25, which the host holds
// from a range's start before 0 through 0 (so the first key is at tick 0, and nothing ramps before it).
TEST_F(CameraTest, SampledFovKeysLieInTheRange) {
    const std::pair<TimeValue, TimeValue> ranges[] = {{-800, 4800}, {1600, 4800}};
    for (const auto &[start, end] : ranges) {
        SCOPED_TRACE(start);
        host_.Host().SetAnimRange(Interval(start, end));
        NodeRecord *record = MakeCamera(("Range " + std::to_string(start)).c_str());
        auto *fov = host_controllers::Keyed(
            Class_ID(HYBRIDINTERP_FLOAT_CLASS_ID, 0), CTRL_FLOAT_CLASS_ID,
            {host_controllers::Step(host_controllers::FloatKey(0, 0.5f)), host_controllers::FloatKey(25 * 160, 1.0f)});
        Camera(node_)->SetFOVControl(fov);
        ExportCamera(record, 1);
        KeyTrack *eye = Track(record, KEY_TRACK_NODE);
        ASSERT_EQ(eye->keyCount, 2u);
        EXPECT_EQ(eye->first->time, start < 0 ? 0 : start);
        EXPECT_FLOAT_EQ(eye->first->fov, 0.5f * 57.29578f);
        EXPECT_EQ(eye->first->next->time, 25 * 160);
    }
}

// A camera under a parent that the file does not link (a light, or a dummy left out of the export) is
// placed in the world, so its eye keys are world places too: the host's at every key time, though the
// host keys the eye relative to a parent that is moved and turned.
TEST_F(CameraTest, EyeKeysUnderAnUnlinkedParentAreWorldPlaces) {
    struct Case {
        const char *name;
        uint32_t parentKind;
    };
    const Case cases[] = {{"under a light", NODE_LIGHT}, {"under an unticked dummy", NODE_DUMMY}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = c.name;
        auto parent = c.parentKind == NODE_LIGHT ? host_.AddLight(name + " parent") : host_.AddDummy(name + " parent");
        Matrix3 placed;
        placed.SetRotate(QFromAngAxis(0.5f, Point3(0.0f, 0.0f, 1.0f)));
        placed.SetTrans(Point3(100.0f, -40.0f, 7.0f));
        parent.World(placed);
        NodeRecord *parentRecord = Record(parent, c.parentKind);
        ASSERT_NE(parentRecord, nullptr);
        parentRecord->kindFlags &= c.parentKind == NODE_DUMMY ? ~NODE_EXPORT : ~0u;
        auto camera = host_.AddCamera(name);
        camera.Under(parent);
        host_controllers::MovesBy(camera, LinearPositionKeys(0, 30 * 160, Point3(0.0f, 20.0f, 30.0f)));
        NodeRecord *record = Record(camera, NODE_CAMERA);
        ASSERT_NE(record, nullptr);
        ExportCamera(record, 1);
        KeyTrack *eye = Track(record, KEY_TRACK_NODE);
        ASSERT_NE(eye, nullptr);
        ASSERT_GT(eye->keyCount, 1u);
        for (const KeyRecord *r = eye->first; r != nullptr; r = r->next) {
            const Point3 world = static_cast<INode *>(camera)->GetNodeTM(r->time).GetTrans();
            EXPECT_NEAR(r->position.x, world.x, 1e-2f) << r->time;  // written (x, z, y)
            EXPECT_NEAR(r->position.y, world.z, 1e-2f) << r->time;
            EXPECT_NEAR(r->position.z, world.y, 1e-2f) << r->time;
        }
    }
}

}  // namespace
}  // namespace placed_test
