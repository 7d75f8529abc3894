// Material and synchro tracks: sampled from a standard material and a SYNCHRO dummy, written as key
// blocks that kirocheck reads back, and played into their records by the keyframer.
#include <gtest/gtest.h>

#include <stdmat.h>
#include <algorithm>
#include <memory>

#include "animation/material_track.h"
#include "animation/synchro_log.h"
#include "animation/synchro_track.h"
#include "animation_fixture.h"
#include "host_controllers.h"
#include "state/exporter_utility.h"

namespace animation_test {
namespace {

using kiro::reader::FindChannel;
using kiro::reader::KeyBlockKind;

// Thirty frames of 160 ticks make 4800 ticks, which is one second: the synchro test reads 2400
// ticks as 0.5 s. The last key of each colour ramp sits exactly here.
constexpr TimeValue kEnd = 30 * 160;

using host_controllers::FloatKey;
using host_controllers::Keyed;
using host_controllers::PointKey;
using host_controllers::Step;

// A colour running straight from one value at tick 0 to another at kEnd (a linear point3 controller).
Control *ColourRamp(const Point3 &from, const Point3 &to) {
    return Keyed(Class_ID(LININTERP_POINT3_CLASS_ID, 0), CTRL_POINT3_CLASS_ID, {PointKey(0, from), PointKey(kEnd, to)});
}

// Each test runs with theExportContext pointed at the exporter utility's own context, so node
// records, scratch keys and markers are reached through one place. SetUp swaps that global and
// TearDown puts it back, which makes the order inside both of them matter.
class TrackTest : public AnimationTest {
protected:
    void SetUp() override {
        AnimationTest::SetUp();
        // Has to agree with the step of 160 given to clock_, so that a frame and a sampling step
        // are the same stretch of time.
        SetTicksPerFrame(160);
        // Saved before the next line overwrites it; TearDown has no other way to get the earlier
        // context back.
        savedContext_ = theExportContext;
        theExportContext = &theExporterUtility.context;
        // White ambient light multiplies by one, so a material's ambient colour passes unchanged
        // unless a test sets another light.
        theExportContext->sceneAmbient = Vector3{1.0f, 1.0f, 1.0f};
        material_ = std::make_unique<StdMat>("Steel");
        materialRecord_.material = material_.get();
    }
    void TearDown() override {
        // The scratch keys are reached through theExportContext, so they must be freed while it
        // still points at the utility's context, before the saved pointer returns.
        FreeKeyRecords(ScratchKeys(theExportContext));
        theExporterUtility.FreeAllRecords();
        theExportContext = savedContext_;
        FreeLogEntries(&record_.log);
        AnimationTest::TearDown();
    }

    // The material block a mode-0 emit writes, read back whole.
    kiro::reader::KeyBlockContents MaterialBlock(int32_t *result = nullptr) {
        // The checks in here are EXPECT, not ASSERT, because a fatal gtest assertion returns void
        // and cannot stand in a function with a return value. The file is closed before it is read
        // back.
        OutputFile file;
        EXPECT_TRUE(OpenOutputFile(file, Win32Path("material.bin").c_str()));
        const int32_t emitted = ExportMaterialTrack(&materialRecord_, 0, KeyEmitTarget{nullptr, &file}, clock_);
        if (result != nullptr) *result = emitted;
        EXPECT_TRUE(CloseOutputFile(file));
        return ReadBlock(ReadBack("material.bin"), KeyBlockKind::Material);
    }

    // A SYNCHRO dummy in the node table whose visibility track has float keys of the given class.
    NodeRecord *AddSynchro(const char *hostName, Class_ID id, HostKeyLayout layout,
                           const std::vector<std::pair<TimeValue, float>> &keys) {
        auto *node = new INode(hostName);
        // Ownership passes to nodes_ at once. The node then lives until the fixture is destroyed,
        // which is after TearDown has freed the records.
        nodes_.emplace_back(node);
        node->SetVisController(host_controllers::FloatKeys(id, layout, keys));
        theExporterUtility.AddNodeRecord(theExporterUtility.nodes, node, NODE_DUMMY);
        NodeRecord *record = theExporterUtility.FindNodeRecord(node);
        EXPECT_NE(record, nullptr);
        // The record goes in as NODE_DUMMY and must come out as NODE_SYNCHRO. The tests pass the
        // name as SYNCHRO, synchro and Synchro, and all three have to end up with this kind.
        EXPECT_EQ(record->kindFlags & NODE_KIND_MASK, NODE_SYNCHRO);
        return record;
    }

    // materialRecord_ holds a bare pointer to this object, so it must stay alive for as long as
    // the record is in use.
    std::unique_ptr<StdMat> material_;
    MaterialRecord materialRecord_{};
    SamplingClock clock_{0, kEnd, 160};
    std::vector<std::unique_ptr<INode>> nodes_;

private:
    ExportContext *savedContext_ = nullptr;
};

// With nothing animated the emit still succeeds and writes one key at tick 0, but no parameter
// sets its bit. The context must also end with no scratch keys and a key count of zero, so that
// the next emit starts empty.
TEST_F(TrackTest, StillMaterialKeepsOneKeyWithEveryBitCleared) {
    int32_t result = 0;
    const auto block = MaterialBlock(&result);
    EXPECT_EQ(result, 1);
    ASSERT_EQ(block.keys.size(), 1u);
    EXPECT_EQ(block.keys[0].time, 0);
    EXPECT_EQ(block.keys[0].flags, 0);
    EXPECT_EQ(theExportContext->keyCount, 0);
    EXPECT_EQ(theExportContext->scratchKeys, nullptr);
}

TEST_F(TrackTest, OnlyTheAnimatedDiffuseCarriesKeys) {
    material_->SetController(StdMatValue::Diffuse, ColourRamp(Point3(0.0f, 0.0f, 0.0f), Point3(1.0f, 1.0f, 1.0f)));
    const auto block = MaterialBlock();
    // A straight ramp needs only its two ends, so the 30 frames between tick 0 and 4800 leave no
    // keys of their own.
    ASSERT_EQ(block.keys.size(), 2u);
    // 0x02 is the diffuse bit. It is set in both keys, and the constant parameters add nothing to
    // it.
    EXPECT_EQ(block.keys[0].flags, 0x02);
    EXPECT_EQ(block.keys[1].time, kEnd);
    EXPECT_EQ(block.keys[1].flags, 0x02);
    EXPECT_EQ(FindChannel(block.keys[0], "diffuse")->fields, std::vector<uint32_t>{0x000000});
    EXPECT_EQ(FindChannel(block.keys[1], "diffuse")->fields, std::vector<uint32_t>{0xFFFFFF});
}

TEST_F(TrackTest, SelfIlluminationCountsOnlyWhenItsColourIsOn) {
    material_->SetController(StdMatValue::SelfIllumColor,
                             ColourRamp(Point3(0.0f, 0.0f, 0.0f), Point3(0.0f, 1.0f, 0.0f)));
    material_->SetController(StdMatValue::Specular, ColourRamp(Point3(0.0f, 0.0f, 0.0f), Point3(0.0f, 1.0f, 0.0f)));
    auto block = MaterialBlock();
    ASSERT_EQ(block.keys.size(), 2u);
    // Only the specular bit, 0x10: the self-illumination controller is animated too, but is left
    // out while its colour is switched off.
    EXPECT_EQ(block.keys[1].flags, 0x10);

    material_->SetSelfIllumColorOn(TRUE);
    block = MaterialBlock();
    ASSERT_EQ(block.keys.size(), 2u);
    // 0x10 for specular plus 0x04 for self-illumination, from the same controllers as before.
    EXPECT_EQ(block.keys[1].flags, 0x14);
    // The block's order puts the specular colour before the self-illumination colour.
    ASSERT_EQ(block.keys[1].values.size(), 2u);
    // Values do not follow the order of the flag bits: specular, 0x10, comes before
    // self-illumination, 0x04.
    EXPECT_EQ(block.keys[1].values[0].channel, "specular");
    EXPECT_EQ(block.keys[1].values[1].channel, "self-illumination");
    EXPECT_EQ(block.keys[1].values[1].fields, std::vector<uint32_t>{0x00FF00});
}

TEST_F(TrackTest, ParameterStoresConvertTheirValues) {
    material_->SetController(StdMatValue::Opacity, Keyed(Class_ID(LININTERP_FLOAT_CLASS_ID, 0), CTRL_FLOAT_CLASS_ID,
                                                         {FloatKey(0, 0.5f), FloatKey(kEnd, 1.0f)}));
    // Stepped Bezier tracks: one value at tick 0, another from tick 1 on; the ambient leaves 0..1.
    material_->SetController(StdMatValue::Shininess,
                             Keyed(Class_ID(HYBRIDINTERP_FLOAT_CLASS_ID, 0), CTRL_FLOAT_CLASS_ID,
                                   {Step(FloatKey(0, 0.25f)), FloatKey(1, 0.5f)}));
    // Red and blue clamp to the same value at both keys, so the green step from 0.5 to 1.0 is what
    // keeps this track animated. A constant parameter would carry no bit and no value to check.
    material_->SetController(StdMatValue::Ambient, Keyed(Class_ID(HYBRIDINTERP_COLOR_CLASS_ID, 0), CTRL_POINT3_CLASS_ID,
                                                         {Step(PointKey(0, Point3(1.5f, 0.5f, -1.0f))),
                                                          PointKey(1, Point3(1.5f, 1.0f, -1.0f))}));
    // Half red light shows that clamping comes before the multiplication. Red 1.5 becomes 1.0,
    // then 0.5, then 128 (0x80); multiplied first, it would be 0.75 and end as 191 (0xBF).
    theExportContext->sceneAmbient = Vector3{0.5f, 1.0f, 1.0f};
    const auto block = MaterialBlock();
    ASSERT_GE(block.keys.size(), 2u);
    const kiro::reader::BlockKey &first = block.keys[0];
    EXPECT_EQ(FindChannel(first, "opacity")->fields, std::vector<uint32_t>{128});  // 127.5 to even
    // Shininess is stored as the bits of a float on a scale of 100, so 0.25 becomes 25.0, unlike
    // opacity, which becomes an integer out of 255.
    EXPECT_EQ(FindChannel(first, "shininess")->fields, std::vector<uint32_t>{Bits(25.0f)});
    // Clamped to 0..1, times the scene's ambient light, times 255: (128 even of 127.5, 128 even of 127.5, 0).
    EXPECT_EQ(FindChannel(first, "ambient")->fields, std::vector<uint32_t>{0x808000});
}

TEST_F(TrackTest, PreviewPlaysTheMaterialColourIntoItsRecord) {
    KfGroup *group = StartKeyframer();
    material_->SetController(StdMatValue::Diffuse, ColourRamp(Point3(0.0f, 0.0f, 1.0f), Point3(1.0f, 0.0f, 0.0f)));
    // Mode 1 takes the keyframer group and no file, the reverse of the mode-0 call in
    // MaterialBlock.
    ASSERT_EQ(ExportMaterialTrack(&materialRecord_, 1, KeyEmitTarget{group, nullptr}, clock_), 1);
    ASSERT_NE(materialRecord_.sequence, nullptr);
    KfGroupPlay(group);
    const float total = TicksToSeconds(kEnd);
    for (int step = 0; step <= 4; ++step) {
        SCOPED_TRACE(step);
        // The zero tick shows the starting colour. Each later tick adds a quarter of a second, so
        // step 1 expects red 63.75 and blue 191.25, unrounded, unlike the packed bytes in the
        // file.
        Tick(step == 0 ? 0.0f : total / 4.0f);
        const float expected = 255.0f * static_cast<float>(step) / 4.0f;
        EXPECT_NEAR(materialRecord_.diffuse[0], expected, 1e-3f);
        EXPECT_NEAR(materialRecord_.diffuse[2], 255.0f - expected, 1e-3f);
        EXPECT_EQ(materialRecord_.diffuse[3], 0.0f);
    }
}

TEST_F(TrackTest, SynchroKeysBecomeKeysAndMarkers) {
    NodeRecord *synchro = AddSynchro("SYNCHRO", Class_ID(0x2007, 0), HostKeyLayout::BezierFloat,
                                     {{0, 1.0f}, {15 * 160, 2.0f}, {30 * 160, 3.0f}});
    KfGroup *group = StartKeyframer();
    ASSERT_EQ(ExportSynchroTrack(synchro, 0, 1, KeyEmitTarget{group, nullptr}), 1);
    EXPECT_EQ(synchro->synchroKeyCount, 3);
    ASSERT_EQ(SynchroMarkerCount(), 3);
    EXPECT_EQ(GetSynchroMarker(1)->time, TicksToSeconds(2400));
    // Pins the time to half a second, since the check above would hold for any tick rate.
    EXPECT_NEAR(GetSynchroMarker(1)->time, 0.5f, 1e-6f);
    EXPECT_EQ(GetSynchroMarker(2)->value, 3.0f);
    // Marker indexes start at 0, so with three markers index 3 is already past the end and gives
    // null.
    EXPECT_EQ(GetSynchroMarker(3), nullptr);

    KfGroupPlay(group);
    Tick(0.0f);
    EXPECT_EQ(synchro->synchroValue, 1.0f);
    // 0.6 s lies between the keys at 0.5 s and 1.0 s. A straight line between them would give 2.2,
    // so 2.0 proves the value is stepped.
    Tick(0.6f);
    EXPECT_EQ(synchro->synchroValue, 2.0f);  // held until the next key

    OutputFile file;
    ASSERT_TRUE(OpenOutputFile(file, Win32Path("synchro.bin").c_str()));
    ASSERT_EQ(ExportSynchroTrack(synchro, 0, 0, KeyEmitTarget{nullptr, &file}), 1);
    EXPECT_TRUE(CloseOutputFile(file));
    const auto block = ReadBlock(ReadBack("synchro.bin"), KeyBlockKind::Synchro);
    ASSERT_EQ(block.keys.size(), 3u);
    // The file's keys leave the preview's markers as they were; the list prints them.
    ASSERT_EQ(WriteSynchroMarkerList(Win32Path("scene.Txt").c_str()), 1);
    const std::vector<uint8_t> text = ReadBack("scene.Txt");
    // The list numbers its rows from 1, while GetSynchroMarker counts from 0.
    EXPECT_EQ(std::string(text.begin(), text.end()),
              "Marker\tTimecode\tValue\t   Explanations\n"
              "1\t0.0000\t\t1.0000\t=> \n"
              "2\t0.5000\t\t2.0000\t=> \n"
              "3\t1.0000\t\t3.0000\t=> \n");
    // The block keeps time in ticks, where the list shows the same key as 1.0000 seconds.
    EXPECT_EQ(block.keys[2].time, 4800);
    EXPECT_EQ(FindChannel(block.keys[2], "synchro value")->fields, std::vector<uint32_t>{Bits(3.0f)});
}

TEST_F(TrackTest, SynchroTracksThatGiveNoKeys) {
    struct Case {
        const char *name;
        Class_ID id;
        HostKeyLayout layout;
        std::vector<std::pair<TimeValue, float>> keys;
        // How many entries the refused track leaves in its record's log; the third case is refused
        // without one.
        size_t notes;
    };
    const Case cases[] = {
        {"no visibility keys", Class_ID(0x2007, 0), HostKeyLayout::BezierFloat, {}, 1},
        {"an on/off track", BOOLCNTRL_CLASS_ID, HostKeyLayout::LinearFloat, {{0, 1.0f}}, 1},
        {"keys without key control", Class_ID(0x2001, 0), HostKeyLayout::None, {{0, 1.0f}}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        NodeRecord *synchro = AddSynchro("SYNCHRO", c.id, c.layout, c.keys);
        EXPECT_EQ(ExportSynchroTrack(synchro, 0, 0, KeyEmitTarget{}), 0);
        EXPECT_EQ(synchro->synchroKeyCount, 0);
        EXPECT_EQ(static_cast<size_t>(synchro->log.count), c.notes);
    }
    // A plain dummy is turned away by its kind, with no log entry.
    record_.kindFlags = NODE_DUMMY;
    EXPECT_EQ(ExportSynchroTrack(&record_, 0, 0, KeyEmitTarget{}), 0);
    EXPECT_EQ(record_.log.count, 0);
}

// More keys than the marker table holds: the block keeps them all, the table its 512.
TEST_F(TrackTest, LongSynchroTrackFillsTheMarkerTableWithoutOverrunningIt) {
    std::vector<std::pair<TimeValue, float>> keys;
    // Each value equals its key's index, so a marker's value tells which key it came from.
    for (int i = 0; i < 600; ++i) keys.emplace_back(i * 160, static_cast<float>(i));
    NodeRecord *synchro = AddSynchro("SYNCHRO", Class_ID(0x2001, 0), HostKeyLayout::LinearFloat, keys);
    KfGroup *group = StartKeyframer();
    ASSERT_EQ(ExportSynchroTrack(synchro, 0, 1, KeyEmitTarget{group, nullptr}), 1);
    // The record counts all 600 keys, while the context's field of the same name stops at the
    // table's 512.
    EXPECT_EQ(synchro->synchroKeyCount, 600);
    EXPECT_EQ(SynchroMarkerCount(), SYNCHRO_MARKER_CAPACITY);
    EXPECT_EQ(theExportContext->synchroKeyCount, SYNCHRO_MARKER_CAPACITY);
    // The last slot holds key 511, so the table keeps the earliest keys and drops those from 512
    // on.
    EXPECT_EQ(GetSynchroMarker(511)->value, 511.0f);
    EXPECT_EQ(GetSynchroMarker(512), nullptr);

    OutputFile file;
    ASSERT_TRUE(OpenOutputFile(file, Win32Path("synchro.bin").c_str()));
    ASSERT_EQ(ExportSynchroTrack(synchro, 0, 0, KeyEmitTarget{nullptr, &file}), 1);
    EXPECT_TRUE(CloseOutputFile(file));
    EXPECT_EQ(ReadBlock(ReadBack("synchro.bin"), KeyBlockKind::Synchro).keys.size(), 600u);

    ASSERT_EQ(WriteSynchroMarkerList(Win32Path("scene.Txt").c_str()), 1);
    const std::vector<uint8_t> text = ReadBack("scene.Txt");
    const std::string list(text.begin(), text.end());
    // One heading line and one line per marker, 513 in all.
    EXPECT_EQ(std::count(list.begin(), list.end(), '\n'), 1 + SYNCHRO_MARKER_CAPACITY);
    // The newline and tab tie the match to a row number, so a time or value containing 512 cannot
    // satisfy it.
    EXPECT_NE(list.find("\n512\t"), std::string::npos);
    EXPECT_EQ(list.find("\n513\t"), std::string::npos);
}

TEST_F(TrackTest, OnlyTheFirstSynchroTrackWithKeysIsEmitted) {
    NodeRecord *silent = AddSynchro("synchro", Class_ID(0x2007, 0), HostKeyLayout::BezierFloat, {});
    NodeRecord *first = AddSynchro("SYNCHRO", Class_ID(0x2001, 0), HostKeyLayout::LinearFloat, {{0, 5.0f}});
    NodeRecord *second = AddSynchro("Synchro", Class_ID(0x442311, 0), HostKeyLayout::TcbFloat, {{160, 9.0f}});
    // A track without keys does not use up the single place, so the next one can still be emitted.
    EXPECT_EQ(ExportSynchroTrack(silent, 0, 0, KeyEmitTarget{}), 0);
    OutputFile file;
    ASSERT_TRUE(OpenOutputFile(file, Win32Path("synchro.bin").c_str()));
    EXPECT_EQ(ExportSynchroTrack(first, 0, 0, KeyEmitTarget{nullptr, &file}), 1);
    // The file is still open here, so a second block would have landed in it. The values 5 and 9
    // tell the two tracks apart when it is read back.
    EXPECT_EQ(ExportSynchroTrack(second, 0, 0, KeyEmitTarget{nullptr, &file}), 0);
    EXPECT_TRUE(CloseOutputFile(file));
    EXPECT_EQ(second->synchroKeyCount, 0);
    const auto block = ReadBlock(ReadBack("synchro.bin"), KeyBlockKind::Synchro);
    ASSERT_EQ(block.keys.size(), 1u);
    EXPECT_EQ(FindChannel(block.keys[0], "synchro value")->fields, std::vector<uint32_t>{Bits(5.0f)});
}

}  // namespace
}  // namespace animation_test
