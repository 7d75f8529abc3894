// The round-trip check: a host scene is recorded, previewed and saved as a scene file through the
// exporter's own driver; the file is read back through the reader and what it holds (world vertices,
// skinned vertices, bone poses, places, fields of view and colours at every sampled time) is compared with
// the tests' host model of the scene.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <genlight.h>
#include <iskin.h>
#include <phyexp.h>

#include "animation/controller_sampling.h"
#include "animation/node_tracks.h"
#include "convert/bone_convert.h"
#include "convert/bone_motion.h"
#include "driver_fixture.h"
#include "host_variant.h"
#include "preview/live_preview.h"
#include "render/scene_pass/scene_pass.h"
#include "roundtrip/file_model.h"
#include "roundtrip/model_binding.h"
#include "scene_json/scene_json.h"

namespace roundtrip_test {

// A range as a test name's part: "from_minus800_to_4800".
inline std::string RangeName(TimeValue from, TimeValue to) {
    auto tick = [](TimeValue t) { return t < 0 ? "minus" + std::to_string(-int64_t{t}) : std::to_string(t); };
    return "from_" + tick(from) + "_to_" + tick(to);
}

class RoundTripTest : public driver_test::DriverTest {
protected:
    // A channel of the host as a sampler measures it, at a time: a node's place or its unit axes, a light's
    // aim, a bone's pose.
    using HostValue = std::function<std::vector<double>(TimeValue)>;

    // The host scene of a scene file's text, built by the host program's loader (relative maps found in the
    // test's folder), and the model's own reading of the same text.
    void BuildFromText(const std::string &text, const std::string &fileName) {
        kirohost::SceneSummary summary;
        const auto error = kirohost::BuildSceneFromText(text, fileName, Folder().string(), scene, summary);
        ASSERT_FALSE(error.has_value()) << error->Text();
        model.Read(text);
    }

    // The same for a scene file (maps beside it).
    void BuildFromFile(const std::string &path) {
        std::ifstream in(path, std::ios::binary);
        ASSERT_TRUE(in) << path;
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        kirohost::SceneSummary summary;
        const auto error = kirohost::BuildSceneFromFile(path, scene, summary);
        ASSERT_FALSE(error.has_value()) << error->Text();
        model.Read(text);
    }

    // A mesh of the given host vertices (object space) and one face per three, skinned by Physique with
    // the links of each vertex (no links: a vertex of no bone).
    INode *AddSkinnedMesh(const std::string &name, const std::vector<D3> &vertices,
                          const std::vector<std::vector<ModelBinding::Link>> &links) {
        TriObject *tri = CreateNewTriObject();
        Mesh &mesh = tri->mesh;
        mesh.setNumVerts(static_cast<int>(vertices.size()));
        mesh.setNumFaces(static_cast<int>(vertices.size() / 3));
        for (size_t i = 0; i < vertices.size(); ++i) {
            mesh.setVert(static_cast<int>(i),
                         Point3(static_cast<float>(vertices[i][0]), static_cast<float>(vertices[i][1]),
                                static_cast<float>(vertices[i][2])));
        }
        for (int f = 0; f < mesh.numFaces; ++f) mesh.faces[f].setVerts(3 * f, 3 * f + 1, 3 * f + 2);
        auto *physique = new PhysiqueModifier;
        for (const auto &vertex : links) {
            std::vector<PhysiqueModifier::Link> hostLinks;
            for (const ModelBinding::Link &link : vertex)
                hostLinks.push_back({link.bone, static_cast<float>(link.weight)});
            physique->AddBlendedVertex(hostLinks);
        }
        auto *derived = new IDerivedObject(tri);
        derived->AddModifier(physique);
        INode *node = scene.AddNode(name, derived);
        skins_[name] = links;
        return node;
    }

    // A mesh of the given host vertices (object space).
    INode *AddMeshOf(const std::string &name, const std::vector<D3> &vertices) {
        INode *node = scene.AddMesh(name, static_cast<int>(vertices.size()), static_cast<int>(vertices.size() / 3));
        Mesh &mesh = static_cast<TriObject *>(node->GetObjectRef())->mesh;
        for (size_t i = 0; i < vertices.size(); ++i) {
            mesh.setVert(static_cast<int>(i),
                         Point3(static_cast<float>(vertices[i][0]), static_cast<float>(vertices[i][1]),
                                static_cast<float>(vertices[i][2])));
        }
        return node;
    }

    // The skins of the host's meshes, from their Physique or Skin modifiers, for meshes the test did not
    // make itself (scenes read from a scene file): what the build reads of them. The Skin modifier is
    // read after host 3 only, and only links to nodes the build records as bones move a vertex; a mesh
    // none of whose links does is rigid.
    void LearnSkins() {
        for (int i = 0; i < utility.GetNodeCount(); ++i) {
            NodeRecord *record = utility.GetNodeRecordAt(i);
            if (record == nullptr || skins_.count(record->name) != 0) continue;
            Object *object = record->node->GetObjectRef();
            while (object != nullptr && object->SuperClassID() == GEN_DERIVOB_CLASS_ID) {
                auto *derived = static_cast<IDerivedObject *>(object);
                for (int m = 0; m < derived->NumModifiers(); ++m) {
                    std::vector<std::vector<ModelBinding::Link>> links;
                    if (auto *physique = dynamic_cast<PhysiqueModifier *>(derived->GetModifier(m))) {
                        for (const PhysiqueModifier::Vertex &vertex : physique->vertices) {
                            links.emplace_back();
                            for (const PhysiqueModifier::Link &link : vertex.links)
                                links.back().push_back({link.bone, link.weight});
                        }
                    } else if (auto *skin = dynamic_cast<SkinModifier *>(derived->GetModifier(m));
                               skin != nullptr && host_variant::SkinModifierRecognised) {
                        for (const auto &point : skin->points) {
                            links.emplace_back();
                            for (const SkinModifier::Assignment &a : point) {
                                if (a.bone >= 0 && static_cast<size_t>(a.bone) < skin->bones.size()) {
                                    links.back().push_back({skin->bones[a.bone], a.weight});
                                }
                            }
                        }
                    } else {
                        continue;
                    }
                    // A skin whose count is not the mesh's, or with no link to a bone, is refused and the mesh
                    // exported rigid.
                    const Mesh &mesh = static_cast<TriObject *>(record->node->EvalWorldState(0).obj)->mesh;
                    bool anyBone = false;
                    for (auto &vertex : links) {
                        std::erase_if(vertex, [&](const ModelBinding::Link &link) { return !IsBoneRecord(link.bone); });
                        anyBone = anyBone || !vertex.empty();
                    }
                    if (anyBone && links.size() == static_cast<size_t>(mesh.numVerts)) skins_[record->name] = links;
                    object = nullptr;
                    break;
                }
                if (object != nullptr) object = derived->GetObjRef();
            }
        }
    }

    // True when the node's record is a bone of the build's.
    bool IsBoneRecord(INode *node) {
        const NodeRecord *record = utility.FindNodeRecord(node);
        const uint32_t kind = record != nullptr ? record->kindFlags & NODE_KIND_MASK : 0;
        return kind == NODE_ROOT_BONE || kind == NODE_BONE;
    }

    // Records, previews and saves the scene; the file read back.
    kiro::reader::ReadBackFile Export() {
        EXPECT_EQ(BuildPreview(), 1);
        EXPECT_EQ(SaveScene("scene.scn"), 1);
        const std::vector<uint8_t> bytes = ReadBack("scene.scn");
        try {
            return kiro::reader::ReadBack(bytes);
        } catch (const std::exception &error) {
            ADD_FAILURE() << "the scene file does not read back: " << error.what();
            return {};
        }
    }

    // The times the host's range is compared at: its first tick, every whole frame inside it, its last tick.
    std::vector<TimeValue> SampleTimes() const {
        const Interval range = utility.ip->GetAnimRange();
        const int64_t frame = GetTicksPerFrame();
        std::vector<TimeValue> times{range.Start()};
        for (int64_t f = static_cast<int64_t>(range.Start()) / frame; f * frame < range.End(); ++f) {
            if (f * frame > range.Start()) times.push_back(static_cast<TimeValue>(f * frame));
        }
        if (range.End() > range.Start()) times.push_back(range.End());
        return times;
    }

    // The host node of a chunk's name (names may be cut to 64 bytes in bone chunks).
    INode *HostNode(const std::string &name) {
        for (int i = 0; i < utility.GetNodeCount(); ++i) {
            NodeRecord *record = utility.GetNodeRecordAt(i);
            if (record != nullptr && std::string(record->name).substr(0, 64) == name) return record->node;
        }
        return nullptr;
    }

    static void ExpectNear(const D3 &file, const D3 &host, double tolerance, const std::string &what) {
        const double d = std::hypot(file[0] - host[0], file[1] - host[1], file[2] - host[2]);
        EXPECT_LE(d, tolerance) << what << ": file (" << file[0] << ", " << file[1] << ", " << file[2] << "), host ("
                                << host[0] << ", " << host[1] << ", " << host[2] << ")";
    }

    // A moving hierarchy of a dummy and meshes, keyed over the scene's range.
    void AddMovingHierarchy();

    // The file against the host, then the preview, which plays while the user saves.
    void CheckAll(const kiro::reader::ReadBackFile &file) {
        CheckMeshes(file);
        CheckBones(file);
        CheckPlacedObjects(file);
        CheckVisibility(file);
        CheckLensesAndColors(file);
        CheckPreview();
    }

    // The checks of the file read back against the host, defined in roundtrip/file_checks.h:
    // Every mesh of the file against the host: rigid meshes at rest and, placed by their keys and their
    // parents', at the key times; skinned meshes moved by their skeletons at their skeletons' key times.
    void CheckMeshes(const kiro::reader::ReadBackFile &file);
    // The top of the bone chain a node is in: the bone whose host parent is no bone record.
    NodeRecord *ChainTop(INode *bone);
    // What the files and the engine can hold of a skin: a mesh binds to one skeleton, the one of its first
    // link's bone, and a vertex keeps at most three bones. So links to other skeletons' bones are left out
    // of what it should show, links to one bone count as one, and only the three largest stay.
    std::vector<std::vector<ModelBinding::Link>> LinksInSkeleton(
        const std::vector<std::vector<ModelBinding::Link>> &links);
    // The record's log holds that text.
    bool Logged(const NodeRecord *record, const std::string &text) const;
    // Every bone of the file against its host node's unscaled world transform at every sample time that
    // is a key time of its skeleton.
    void CheckBones(const kiro::reader::ReadBackFile &file);
    // One point of a camera or light chunk (its eye or place, or its target) against the host node's
    // world place: at rest, and at every sample time that is a key time of the point's track and of its
    // parent's chain, placed by the keys and the parent as the engine places it. True when the track
    // has keys.
    bool CheckPoint(const FileHierarchy &hierarchy, INode *node, uint32_t link, const std::array<float, 3> &rest,
                    const kiro::reader::KeyBlockContents *keys, const std::string &what);
    // A free directional light's target against the host's aim: the direction from the light to its
    // target, at rest and at the key times of both tracks.
    bool CheckAim(const kiro::reader::LightBody &light, INode *node);
    // Every camera and light of the file, and their targets, against the host's world places. How many
    // of their tracks carry keys.
    size_t CheckPlacedObjects(const kiro::reader::ReadBackFile &file);
    // The host hides a node whose visibility is not above 0: the model's, for a scene it read from a scene
    // file; for one a test built, the visibility controller the test gave the host.
    bool HiddenAt(INode *node, TimeValue t) const;
    // Every rigid mesh: hidden in the file where the host hides it, by a visibility track or a fixed
    // visibility, at every sample time (a visibility key holds until the next one; without keys it shows).
    void CheckVisibility(const kiro::reader::ReadBackFile &file);
    // A float channel of a key block read linearly, rest without keys.
    static double KeyedFloat(const kiro::reader::KeyBlockContents &block, const char *channel, TimeValue t,
                             double rest);
    // A packed colour channel read linearly per component (0 to 255), rest without keys.
    static D3 KeyedColor(const kiro::reader::KeyBlockContents &block, TimeValue t, uint32_t rest);
    // Every camera's field of view and every light's colour in the file against the model, at every sample
    // time their keys are compared at; for the scenes the model read from a scene file, whose lenses and
    // lights it knows (a scene a test builds describes its nodes' transforms alone).
    void CheckLensesAndColors(const kiro::reader::ReadBackFile &file);

    // The checks of the preview as the engine plays it against the host, defined in roundtrip/preview_checks.h:
    // Every skinned preview mesh: each vertex's slots name, in its engine skeleton, the host's bones of
    // its links (names as the engine keeps them) with the links' shares of the weight.
    void CheckPreviewSkins();
    // The host node a record is placed under in the files and the preview (its linked parent or target
    // link), or null for a record placed in the world.
    static INode *LinkedHostParent(const NodeRecord *record, int which);
    // The preview's chain from an engine node up: each record's own place and turn as its track keys them.
    template <typename Owners>
    bool PreviewChainCompared(const Owners &owners, const NodeHeader *header, TimeValue t) const;
    // An engine place (x, z, y stored) in the host's axes.
    static D3 FromEngine(const Vector3 &v);
    // What the preview plays: at every sample time, the key group is sought there, the keyframer writes
    // the records, the preview copies them onto its engine objects, and the engine's own pass places
    // them. At the key times of each object's chain, rigid meshes and dummies give the host's world
    // vertices and places, cameras and lights their eyes and targets, bones their poses.
    void CheckPreview();
    // A skinned preview mesh's vertices as the scene pass skins them at t (its world transform times its
    // bones' poses), against the host's bones, where the bones of its skeleton must give the host's poses.
    void CheckPreviewSkinnedMesh(const NodeRecord *record, const EngineMesh *mesh, TimeValue t, const std::string &at);
    // A light's multiplier and, for an omni light that attenuates, its distances as the preview plays them at
    // t, against the model of a scene read from a scene file.
    void CheckPreviewLightParameters(const NodeRecord *record, const Light &light, TimeValue t, const std::string &at);
    // The bones' poses as the keyframer writes them into their records at t, against the host: a
    // skeleton's root in the world, any other bone turned relative to its parent; at the key times of
    // the bone's track.
    void CheckPreviewBones(TimeValue t, const std::string &at);

    // Where the file or the preview must give what the host gives, defined in roundtrip/compared_times.h:
    // A node's place relative to the parent it is keyed under (in the world under none).
    HostValue HostPlace(INode *node, INode *link) const;
    // A node's unit axes relative to the parent it is keyed under (in the world under none).
    HostValue HostTurn(INode *node, INode *link) const;
    // The host's aim of a directional light without a target node: down its own -Z axis.
    D3 HostAim(INode *node, TimeValue t) const;
    // A free directional light's aim: its place and the axis it shines down.
    HostValue HostAimValue(INode *node) const;
    // A bone's pose as its sampler measures it: a root's place and axes in the world, any other bone's axes
    // relative to its parent's.
    HostValue BonePose(INode *bone, bool root) const;
    // The unit direction from one point to another.
    static D3 Direction(const D3 &from, const D3 &to);
    // Two measures of a channel that agree to within 1e-9 of their size.
    static bool Same(const std::vector<double> &a, const std::vector<double> &b);
    // The times the samplers must see over the range: its start, every step-th whole frame from there, tick 0
    // when the range holds it, and its end.
    std::vector<TimeValue> SamplerTimes(uint32_t step) const;
    // A channel of a key track: the times of its records with those bits, TCB when a record has tcbBit.
    static ChannelKeys TrackChannel(const KeyTrack *track, uint32_t bits, uint32_t tcbBit, uint32_t word);
    // True when neither the node nor any of its parents is scaled at t otherwise than at 0: the files key
    // places and turns, no scale.
    static bool ScaleHeld(INode *node, TimeValue t);
    // Whether the file or the preview must give what the host gives at t, as far as one channel of keys
    // says: always at a key, without keys and beyond keys that hold their ends wherever the channel's sampler
    // samples, and between keys the engine runs straight.
    // Never between TCB keys (the engine draws its own spline) or beyond keys that do not hold their ends
    // (the reader holds them). Between two keys more than a sample apart across which the host held the
    // first key's value until the sample before the second, the engine ramps from the first key: the
    // change-key rule's ramp, spared when it starts from tick 0 (from the range's start, for a range that
    // starts after 0) or, after 0, from the sample where the host last changed. Before 0 every change is
    // keyed from the sample before it, so that the file holds what the host holds there, from the range's
    // start on; a ramp from any other key (a key before 0, or the range's start where the host already
    // held still before) is compared, and fails where it moves what the host holds still.
    bool Compared(const ChannelKeys &keys, TimeValue t, const HostValue &host, uint32_t step = 1) const;
    // A file node and the meshes and dummies above it, channel by channel.
    bool ChainCompared(const FileHierarchy &hierarchy, uint32_t index, TimeValue t);
    // Whether a bone of the preview must give the host's pose at t, as far as its track's keys say.
    bool BoneCompared(const KeyTrack *track, INode *bone, bool root, TimeValue t) const;
    // Whether every bone of a skeleton of the file must give the host's pose at t, as far as their keys say.
    bool SkeletonCompared(const FileSkeleton &skeleton, TimeValue t);

    ModelBinding model;
    // Scenes whose keys the engine plays as the host moves between them (straight lines, turns the short
    // way, keys at every frame of a sampled motion) are compared at every sample time, between keys too.
    // Others are compared at every sample time but where the engine runs a curve of its own between keys:
    // between TCB keys, beyond keys that do not hold their ends, and along the ramp a sampled track keys
    // across a stretch the host held still (Compared).
    bool compareBetweenKeys = false;

private:
    std::map<std::string, std::vector<std::vector<ModelBinding::Link>>> skins_;
};

}  // namespace roundtrip_test

// The definitions of the checks and of where they compare, by what they check.
#include "roundtrip/compared_times.h"
#include "roundtrip/file_checks.h"
#include "roundtrip/preview_checks.h"
