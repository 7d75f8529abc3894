// Lights: engine omni and directional lights with their markers, sampled colour and parameter keys,
// exclusions in each host build, and LGT chunks read back.
#include <climits>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "convert/light_convert.h"
#include "host_controllers.h"
#include "host_variant.h"
#include "placed_fixture.h"
#include "reader/byte_reader.h"
#include "reader/key_block.h"
#include "tested_build.h"

namespace placed_test {
namespace {

constexpr uint32_t kOnDiffuseSpecular = 0xE0000000u;

class LightTest : public PlacedObjectTest {
protected:
    // A light at (1, 2, 3) (host axes), colour (1, 0.5, 0), multiplier 2.
    NodeRecord *MakeLight(const char *name, int type, bool withTarget, INode **node = nullptr) {
        GenLight *object =
            new GenLight(Class_ID(type == OMNI_LGT ? OMNI_LIGHT_CLASS_ID : TDIR_LIGHT_CLASS_ID, 0), type);
        object->SetRGBColor(0, Point3(1.0f, 0.5f, 0.0f));
        object->SetIntensity(0, 2.0f);
        auto light = host_.AddNode(name, object);
        light.World(TransMatrix(Point3(1.0f, 2.0f, 3.0f)));
        if (withTarget) {
            INode *target = host_.AddTargetObject(std::string(name) + ".Target");
            target->SetNodeTM(0, TransMatrix(Point3(4.0f, 5.0f, 6.0f)));
            light.Node()->SetTargetNode(target);
        }
        light_ = object;
        if (node != nullptr) *node = light;
        return Record(light, NODE_LIGHT);
    }
    GenLight *light_ = nullptr;
};

TEST_F(LightTest, OmniLightWithoutAttenuation) {
    NodeRecord *record = MakeLight("Omni01", OMNI_LGT, false);
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(ExportLight(record, 1), 1);
    auto *light = static_cast<Light *>(record->engineObject);
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->flags & LightTypeMask, static_cast<uint32_t>(LightTypeOmni));
    EXPECT_NE(light->flags & LightFlagOn, 0u);
    EXPECT_EQ(light->position.y, 3.0f);
    EXPECT_EQ(light->intensity, 2.0f);
    EXPECT_STREQ(light->name, "Omni01");
    EXPECT_EQ(record->lightColor[1], 127.5f);
    EXPECT_EQ(record->keyTrack[KEY_TRACK_TARGET], NO_KEY_TRACK) << "an omni light has no target track";

    EngineMesh *marker = record->previewMesh;
    ASSERT_NE(marker, nullptr);
    EXPECT_STREQ(marker->name, "LightMeshPreview");
    EXPECT_EQ(marker->vertexCount, 6);
    EXPECT_EQ(marker->polygonCount, 8);
    EXPECT_NE(marker->flags & 0x10000u, 0u);
    EXPECT_EQ(marker->vertices[0].modelPosition.z, -8.0f);

    // Nothing animated: the multiplier sampler still leaves one key at the range end.
    KeyTrack *track = Track(record, KEY_TRACK_NODE);
    ASSERT_NE(track, nullptr);
    ASSERT_EQ(track->keyCount, 1u);
    EXPECT_EQ(track->first->flags, 0x20u);
    EXPECT_EQ(track->first->time, 30 * 160);
    EXPECT_EQ(track->first->multiplier, 2.0f);

    kiro::reader::CheckResult check;
    const Bytes chunk = WriteScene([&] { ExportLight(record, 0); }, HDR_LIGHT, &check);
    EXPECT_EQ(U32(chunk, 0), 0x0154474Cu);
    EXPECT_EQ(U32(chunk, 8), kOnDiffuseSpecular | 0x1000u | 0x300u | 2u);
    EXPECT_EQ(U32(chunk, 16), 0xFFFFFFFFu);
    EXPECT_EQ(F32(chunk, 20), 1.0f);
    EXPECT_EQ(F32(chunk, 24), 3.0f);
    EXPECT_EQ(U32(chunk, 32), 0x00FF8000u);
    EXPECT_EQ(F32(chunk, 36), 2.0f);
    EXPECT_EQ(chunk[40], 6) << "the name follows the multiplier";
    EXPECT_EQ(U16(chunk, 47), 0u) << "the exclusion count after the name";
    EXPECT_NE(check.frame->flags & HDR_SAMPLED_KEYS, 0u);
    kiro::reader::ByteReader reader(chunk, 0, "LGT");
    reader.Bytes(49, "the fields");
    const auto block = kiro::reader::ReadKeyBlock(reader, kiro::reader::KeyBlockKind::Light);
    ASSERT_EQ(block.keys.size(), 1u);
    EXPECT_EQ(block.keys[0].flags, 0x20);
    reader.ExpectEnd("the LGT chunk");
}

// A light with nothing animated over ranges of one tick and more, at the ends of the tick range too: one
// multiplier key at the range's end (its only tick for a range of one), so the chunk carries its key block
// and the file is marked as carrying keys.
TEST_F(LightTest, AStillLightKeepsItsKeyOverEveryRange) {
    const std::pair<TimeValue, TimeValue> ranges[] = {{0, 0},
                                                      {2400, 2401},
                                                      {0, 4800},
                                                      {-250, -250},
                                                      {-250, 4800},
                                                      {INT_MAX, INT_MAX},
                                                      {-INT_MAX, -INT_MAX},
                                                      {INT_MAX - 4800, INT_MAX}};
    for (const auto &[start, end] : ranges) {
        SCOPED_TRACE("range " + std::to_string(start) + " to " + std::to_string(end));
        host_.Host().SetAnimRange(Interval(start, end));
        NodeRecord *record =
            MakeLight(("Still" + std::to_string(start) + "_" + std::to_string(end)).c_str(), OMNI_LGT, false);
        ASSERT_NE(record, nullptr);
        ASSERT_EQ(ExportLight(record, 1), 1);
        KeyTrack *track = Track(record, KEY_TRACK_NODE);
        ASSERT_NE(track, nullptr);
        ASSERT_EQ(track->keyCount, 1u);
        EXPECT_EQ(track->first->flags, 0x20u);
        EXPECT_EQ(track->first->time, end);
        kiro::reader::CheckResult check;
        const Bytes chunk = WriteScene([&] { ExportLight(record, 0); }, HDR_LIGHT, &check);
        EXPECT_EQ(U32(chunk, 8), kOnDiffuseSpecular | 0x1000u | 0x300u | 2u);
        EXPECT_NE(check.frame->flags & HDR_SAMPLED_KEYS, 0u);
    }
}

TEST_F(LightTest, OmniLightWithAttenuation) {
    NodeRecord *record = MakeLight("Bulb", OMNI_LGT, false);
    light_->SetUseAtten(TRUE);
    light_->SetAtten(0, 0, 10.0f);
    light_->SetAtten(0, 1, 100.0f);
    light_->SetUseLight(FALSE);
    ASSERT_EQ(ExportLight(record, 1), 1);
    auto *light = static_cast<Light *>(record->engineObject);
    EXPECT_EQ(light->nearAttenuation, 10.0f);
    EXPECT_EQ(light->farAttenuation, 100.0f);
    EXPECT_EQ(light->flags & LightFlagOn, 0u) << "a light not in use is made off";
    // The attenuation samplers add their keys at the range end beside the multiplier's.
    EXPECT_EQ(Track(record, KEY_TRACK_NODE)->first->flags, 0xE0u);

    const Bytes chunk = WriteScene([&] { ExportLight(record, 0); }, HDR_LIGHT);
    EXPECT_EQ(U32(chunk, 8) & 0x1F, 3u);
    EXPECT_EQ(U32(chunk, 8) & 0x80000000u, 0u);
    EXPECT_EQ(F32(chunk, 40), 10.0f);
    EXPECT_EQ(F32(chunk, 44), 100.0f);
    EXPECT_EQ(chunk[48], 4);
}

TEST_F(LightTest, SpotWithItsTargetUnderAMesh) {
    auto mesh = host_.AddMesh("Table");
    INode *node = nullptr;
    MakeLight("Spot", SPOT_LGT, true, &node);
    // Recorded again once the target hangs under the mesh, the mesh first.
    theExporterUtility.FreeAllRecords();
    Record(mesh, NODE_MESH);
    mesh.Node()->AttachChild(node->GetTarget());
    NodeRecord *record = Record(node, NODE_LIGHT);
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(ExportLight(record, 1), 1);
    auto *light = static_cast<Light *>(record->engineObject);
    EXPECT_EQ(light->flags & LightTypeMask, static_cast<uint32_t>(LightTypeDirect | LightTypeSided));
    EXPECT_EQ(light->target.y, 6.0f);
    ASSERT_NE(record->previewMesh, nullptr);
    EXPECT_EQ(record->previewMesh->vertexCount, 13);
    EXPECT_EQ(record->previewMesh->polygonCount, 16);
    ASSERT_NE(Track(record, KEY_TRACK_TARGET), nullptr);

    const Bytes chunk = WriteScene([&] { ExportLight(record, 0); }, HDR_LIGHT);
    EXPECT_EQ(U32(chunk, 8) & 0x1F, 4u);
    EXPECT_EQ(U32(chunk, 8) & 0x400u, 0u);
    EXPECT_EQ(U32(chunk, 16), 0xFFFFu | (0u << 16)) << "the target's link names the mesh, node 0";
    EXPECT_EQ(F32(chunk, 40), 4.0f);
    EXPECT_EQ(F32(chunk, 44), 6.0f);
    EXPECT_EQ(F32(chunk, 48), 5.0f);
}

// A directional light without a target node shines down its own -Z axis, as the host shows it: the
// chunk and the engine aim it there, unturned (straight down) and turned a quarter about x (level, along
// the host's y axis), wherever the scene's origin lies. A light that stands still keeps its target track
// empty.
TEST_F(LightTest, FreeDirectionalLightAimsDownItsAxis) {
    struct Case {
        const char *name;
        Matrix3 turn;
        Vector3 aim;  // engine axes (x, z, y)
    };
    const Case cases[] = {
        {"unturned", Matrix3(1), {0.0f, -1.0f, 0.0f}},
        {"turned about x", RotateXMatrix(1.5707964f), {0.0f, 0.0f, -1.0f}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        INode *node = nullptr;
        NodeRecord *record = MakeLight(c.name, DIRECT_LGT, false, &node);
        Matrix3 world = c.turn;
        world.SetTrans(Point3(1.0f, 2.0f, 3.0f));
        node->SetNodeTM(0, world);
        ASSERT_EQ(ExportLight(record, 1), 1);
        auto *light = static_cast<Light *>(record->engineObject);
        const float d[3] = {light->target.x - light->position.x, light->target.y - light->position.y,
                            light->target.z - light->position.z};
        const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        ASSERT_GT(length, 0.0f);
        EXPECT_NEAR(d[0] / length, c.aim.x, 1e-6f);
        EXPECT_NEAR(d[1] / length, c.aim.y, 1e-6f);
        EXPECT_NEAR(d[2] / length, c.aim.z, 1e-6f);
        KeyTrack *target = Track(record, KEY_TRACK_TARGET);
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(target->keyCount, 0u);
        EXPECT_EQ(record->targetSequence, nullptr);
        const Bytes chunk = WriteScene([&] { ExportLight(record, 0); }, HDR_LIGHT);
        EXPECT_EQ(U32(chunk, 8) & 0x700u, 0x300u);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(F32(chunk, 40 + 4 * i), (&light->target.x)[i]) << "the chunk's target";
    }
}

TEST_F(LightTest, ColourSampledAroundItsChanges) {
    NodeRecord *record = MakeLight("Fade", OMNI_LGT, false);
    // A Bezier colour holding (1, 0.5, 0) to frame 20, then green rising by 0.01 a frame from 0.21 at frame 21.
    using host_controllers::PointKey;
    auto *color = host_controllers::Keyed(Class_ID(HYBRIDINTERP_COLOR_CLASS_ID, 0), CTRL_POINT3_CLASS_ID,
                                          {host_controllers::Step(PointKey(0, Point3(1.0f, 0.5f, 0.0f))),
                                           host_controllers::Straight(PointKey(21 * 160, Point3(0.0f, 0.21f, 0.0f))),
                                           host_controllers::Straight(PointKey(30 * 160, Point3(0.0f, 0.30f, 0.0f)))});
    light_->SetColorControl(color);
    ASSERT_EQ(ExportLight(record, 1), 1);
    KeyTrack *track = Track(record, KEY_TRACK_NODE);
    std::vector<int32_t> times;
    for (KeyRecord *r = track->first; r != nullptr; r = r->next) {
        if (r->flags & 0x08) times.push_back(r->time);
    }
    std::vector<int32_t> expected = {0};
    for (int frame = 21; frame <= 30; ++frame) expected.push_back(frame * 160);
    EXPECT_EQ(times, expected);
    EXPECT_EQ(track->first->color, 0x00FF8000u);
    EXPECT_EQ(track->colorExtrapolation, 0x20002u);
    EXPECT_EQ(Notes(*record), std::vector<std::string>{kColorSampledNote});
    EXPECT_NE(record->nodeSequence, nullptr);
}

// Sampled colour keys lie in the animation range, wherever it starts: a colour stepping from orange to
// green at frame 25 keys the orange where the track starts (tick 0 in a range that holds it, which the host
// holds from the range's start; else the range's first sample) and the green at frame 25.
TEST_F(LightTest, SampledColourKeysLieInTheRange) {
    const std::pair<TimeValue, TimeValue> ranges[] = {{-800, 4800}, {1600, 4800}};
    for (const auto &[start, end] : ranges) {
        SCOPED_TRACE(start);
        host_.Host().SetAnimRange(Interval(start, end));
        NodeRecord *record = MakeLight(("Range " + std::to_string(start)).c_str(), OMNI_LGT, false);
        using host_controllers::PointKey;
        light_->SetColorControl(host_controllers::Keyed(Class_ID(HYBRIDINTERP_COLOR_CLASS_ID, 0), CTRL_POINT3_CLASS_ID,
                                                        {host_controllers::Step(PointKey(0, Point3(1.0f, 0.5f, 0.0f))),
                                                         PointKey(25 * 160, Point3(0.0f, 1.0f, 0.0f))}));
        ASSERT_EQ(ExportLight(record, 1), 1);
        std::vector<std::pair<int32_t, uint32_t>> keys;
        for (KeyRecord *r = Track(record, KEY_TRACK_NODE)->first; r != nullptr; r = r->next) {
            if (r->flags & 0x08) keys.emplace_back(r->time, r->color);
        }
        EXPECT_EQ(keys, (std::vector<std::pair<int32_t, uint32_t>>{{start < 0 ? 0 : start, 0x00FF8000u},
                                                                   {25 * 160, 0x0000FF00u}}));
    }
}

TEST_F(LightTest, TcbColourKeysAreCopied) {
    NodeRecord *record = MakeLight("Keyed", OMNI_LGT, false);
    auto *color = new Control(Class_ID(TCBINTERP_POINT3_CLASS_ID, 0), CTRL_POINT3_CLASS_ID);
    color->SetKeyLayout(HostKeyLayout::TcbPoint3);
    HostKey key;
    key.time = 480;
    key.value[0] = 0.0f;
    key.value[1] = 1.0f;
    key.value[2] = 0.2f;
    key.easeOut = 25.0f;
    color->AddKey(key);
    light_->SetColorControl(color);
    ASSERT_EQ(ExportLight(record, 1), 1);
    KeyRecord *r = FindKeyRecord(480, Track(record, KEY_TRACK_NODE));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->flags, 0x10u);
    EXPECT_EQ(r->color, 0x0000FF33u);
    EXPECT_EQ(r->colorTcb.easeOut, 0.5f);
}

// The exclusion list: a mesh hidden in the host (not recorded, no engine mesh), an empty entry where
// the host keeps them, and a recorded mesh.
TEST_F(LightTest, ExclusionsFollowTheHostBuild) {
    auto hidden = host_.AddMesh("Hidden");
    hidden.Hidden();
    auto table = host_.AddMesh("Table");
    auto chair = host_.AddMesh("Chair");
    Record(hidden, NODE_MESH);
    Record(chair, NODE_MESH);
    Record(table, NODE_MESH);
    EngineMesh *tableMesh = SceneMesh("Table");
    EngineMesh *chairMesh = SceneMesh("Chair");
    NodeRecord *record = MakeLight("Lamp", OMNI_LGT, false);
    light_->HostExclList().Append(hidden);
    light_->HostExclList().Append(nullptr);
    light_->HostExclList().Append(table);
    light_->HostExclNames().AddName("Hidden");
    light_->HostExclNames().AddName("TABLE");

    ASSERT_EQ(ExportLight(record, 1), 1);
    auto *light = static_cast<Light *>(record->engineObject);
    EXPECT_TRUE(Lights(chairMesh, light));
    const Bytes chunk = WriteScene([&] { ExportLight(record, 0); }, HDR_LIGHT);
    const size_t countAt = 40 + 1 + 4;
    const int tableIndex = theExporterUtility.FindNodeRecord(table)->nodeIndex;
    if (TestedHostVersion() == 5) {
        EXPECT_TRUE(Lights(tableMesh, light)) << "host 5 reads no exclusions";
        EXPECT_EQ(U16(chunk, countAt), 0u);
    } else if (host_variant::Host3Variant) {
        // Names are matched exactly in the preview and ignoring case in the file.
        EXPECT_TRUE(Lights(tableMesh, light));
        ASSERT_EQ(U16(chunk, countAt), 1u);
        EXPECT_EQ(U32(chunk, countAt + 2), static_cast<uint32_t>(tableIndex));
    } else {
        EXPECT_FALSE(Lights(tableMesh, light));
        ASSERT_EQ(U16(chunk, countAt), 1u) << "the count is corrected to the indices written";
        EXPECT_EQ(U32(chunk, countAt + 2), static_cast<uint32_t>(tableIndex));
    }
}

TEST_F(LightTest, NodeWithoutALightIsSkipped) {
    auto dummy = host_.AddDummy("NotALight");
    NodeRecord record{};
    record.node = dummy;
    EXPECT_EQ(ExportLight(&record, 1), 0);
    EXPECT_EQ(record.engineObject, nullptr);
}

}  // namespace
}  // namespace placed_test
