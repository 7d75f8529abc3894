// The round-trip check: a host scene is recorded, previewed and saved as a scene file through the
// exporter's own driver; the file is read back through kirocheck and what it holds (world vertices,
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
#include <utility>
#include <string>
#include <vector>

#include <iskin.h>
#include <phyexp.h>

#include "animation/controller_sampling.h"
#include "convert/bone_convert.h"
#include "convert/bone_motion.h"
#include "driver/driver_fixture.h"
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
            mesh.setVert(static_cast<int>(i), Point3(static_cast<float>(vertices[i][0]), static_cast<float>(vertices[i][1]),
                                                     static_cast<float>(vertices[i][2])));
        }
        for (int f = 0; f < mesh.numFaces; ++f) mesh.faces[f].setVerts(3 * f, 3 * f + 1, 3 * f + 2);
        auto *physique = new PhysiqueModifier;
        for (const auto &vertex : links) {
            std::vector<PhysiqueModifier::Link> hostLinks;
            for (const ModelBinding::Link &link : vertex) hostLinks.push_back({link.bone, static_cast<float>(link.weight)});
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
            mesh.setVert(static_cast<int>(i), Point3(static_cast<float>(vertices[i][0]), static_cast<float>(vertices[i][1]),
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
                            for (const PhysiqueModifier::Link &link : vertex.links) links.back().push_back({link.bone, link.weight});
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
    kirocheck::ReadBackFile Export() {
        EXPECT_EQ(BuildPreview(), 1);
        EXPECT_EQ(SaveScene("scene.scn"), 1);
        const std::vector<uint8_t> bytes = ReadBytes("scene.scn");
        try {
            return kirocheck::ReadBack(bytes);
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

    // Every mesh of the file against the host: rigid meshes at rest and, placed by their keys and their
    // parents', at the key times; skinned meshes moved by their skeletons at their skeletons' key times.
    void CheckMeshes(const kirocheck::ReadBackFile &file) {
        const FileHierarchy hierarchy(file);
        for (const kirocheck::ReadBackChunk &chunk : file.chunks) {
            if (!chunk.mesh) continue;
            const kirocheck::MeshBody &mesh = *chunk.mesh;
            INode *node = HostNode(mesh.name);
            ASSERT_NE(node, nullptr) << mesh.name;
            const std::vector<D3> rest = model.WorldVertices(node, 0);
            ASSERT_EQ(rest.size(), mesh.vertices.size()) << mesh.name;
            const auto skin = skins_.find(mesh.name);
            if (!mesh.hasSkin) {
                EXPECT_TRUE(skin == skins_.end()) << mesh.name << " is skinned in the host but rigid in the file";
                for (size_t i = 0; i < rest.size(); ++i) {
                    ExpectNear(FileWorldVertex(mesh, i), rest[i], 1e-3, mesh.name + " vertex " + std::to_string(i));
                }
                // In motion: the vertices placed by the mesh's keys and its parents'.
                for (TimeValue t : SampleTimes()) {
                    if (!ChainCompared(hierarchy, chunk.object.nodeIndex, t) || !ScaleHeld(node, t)) continue;
                    const std::vector<D3> host = model.WorldVertices(node, t);
                    const DMatrix placed = hierarchy.World(chunk.object.nodeIndex, t);
                    for (size_t i = 0; i < host.size(); ++i) {
                        ExpectNear(placed.Apply(FromFileAxes(mesh.vertices[i])), host[i], 2e-3,
                                   mesh.name + " vertex " + std::to_string(i) + " at " + std::to_string(t));
                    }
                }
                continue;
            }
            ASSERT_TRUE(skin != skins_.end()) << mesh.name;
            const std::optional<FileSkeleton> skeleton = FindFileSkeleton(file, mesh.skinRoot);
            ASSERT_TRUE(skeleton.has_value()) << mesh.name << " names skeleton " << mesh.skinRoot;
            const std::vector<std::vector<ModelBinding::Link>> links = LinksInSkeleton(skin->second);
            // A vertex of no bone cannot be moved with the mesh: the user must be told of it.
            for (size_t i = 0; i < rest.size(); ++i) {
                if (links[i].empty()) {
                    EXPECT_TRUE(Logged(utility.FindNodeRecord(node), "0 bones assigned to the vertex " + std::to_string(i + 1) + "."))
                        << mesh.name << " vertex " << i << " has no bone and no warning";
                }
            }
            for (TimeValue t : SampleTimes()) {
                if (!SkeletonCompared(*skeleton, t)) continue;
                for (size_t i = 0; i < rest.size(); ++i) {
                    if (links[i].empty()) continue;
                    ExpectNear(FileSkinnedVertex(mesh, *skeleton, i, t), model.SkinnedVertex(rest[i], links[i], t), 2e-3,
                               mesh.name + " vertex " + std::to_string(i) + " at " + std::to_string(t));
                }
            }
        }
    }

    // True when neither the node nor any of its parents is scaled at t otherwise than at 0: the files key
    // places and turns, no scale.
    static bool ScaleHeld(INode *node, TimeValue t) {
        for (; node != nullptr && !node->IsRootNode(); node = node->GetParentNode()) {
            const Matrix3 now = node->GetNodeTM(t), rest = node->GetNodeTM(0);
            for (int axis = 0; axis < 3; ++axis) {
                if (std::fabs(Length(now.GetRow(axis)) - Length(rest.GetRow(axis))) > 1e-4f * Length(rest.GetRow(axis))) return false;
            }
        }
        return true;
    }

    // The top of the bone chain a node is in: the bone whose host parent is no bone record.
    NodeRecord *ChainTop(INode *bone) {
        NodeRecord *record = utility.FindNodeRecord(bone);
        while (record != nullptr && record->parent != nullptr) {
            NodeRecord *parent = utility.FindNodeRecord(record->parent);
            const uint32_t kind = parent != nullptr ? parent->kindFlags & NODE_KIND_MASK : 0;
            if (kind != NODE_ROOT_BONE && kind != NODE_BONE) break;
            record = parent;
        }
        return record;
    }
    // What the files and the engine can hold of a skin: a mesh binds to one skeleton, the one of its first
    // link's bone, and a vertex keeps at most three bones. So links to other skeletons' bones are left out
    // of what it should show, links to one bone count as one, and only the three largest stay.
    std::vector<std::vector<ModelBinding::Link>> LinksInSkeleton(const std::vector<std::vector<ModelBinding::Link>> &links) {
        NodeRecord *top = nullptr;
        for (const auto &vertex : links) {
            if (top == nullptr && !vertex.empty()) top = ChainTop(vertex.front().bone);
        }
        std::vector<std::vector<ModelBinding::Link>> kept;
        for (const auto &vertex : links) {
            std::map<INode *, double> byBone;
            for (const ModelBinding::Link &link : vertex) {
                if (ChainTop(link.bone) == top) byBone[link.bone] += link.weight;
            }
            std::vector<ModelBinding::Link> merged;
            for (const auto &[bone, weight] : byBone) merged.push_back({bone, weight});
            std::stable_sort(merged.begin(), merged.end(), [](const auto &a, const auto &b) { return a.weight > b.weight; });
            if (merged.size() > 3) merged.resize(3);
            kept.push_back(merged);
        }
        return kept;
    }
    // The record's log holds that text.
    bool Logged(const NodeRecord *record, const std::string &text) const {
        for (int32_t i = 0; i < record->log.count; ++i) {
            if (static_cast<const LogEntry *>(record->log.items[i])->text == text) return true;
        }
        return false;
    }

    // Every bone of the file against its host node's unscaled world transform at every sample time that
    // is a key time of its skeleton.
    void CheckBones(const kirocheck::ReadBackFile &file) {
        for (size_t c = 0; c < file.chunks.size(); ++c) {
            const kirocheck::ReadBackChunk &chunk = file.chunks[c];
            if (!chunk.bone || (chunk.object.flags & 0x3) != 0x3) continue;
            const FileSkeleton skeleton(file, c);
            for (size_t b = c; b < file.chunks.size(); ++b) {
                const kirocheck::ReadBackChunk &bone = file.chunks[b];
                if (!bone.bone) continue;
                if (b != c && (bone.object.flags & 0x3) == 0x3) break;
                INode *node = HostNode(bone.bone->name);
                ASSERT_NE(node, nullptr) << bone.bone->name;
                for (TimeValue t : SampleTimes()) {
                    if (!SkeletonCompared(skeleton, t)) continue;
                    const DMatrix host = model.World(node, t).Unscaled();
                    const DMatrix read = skeleton.World(bone.object.nodeIndex, t);
                    const std::string what = bone.bone->name + " at " + std::to_string(t);
                    ExpectNear(read.Translation(), host.Translation(), 1e-3, what + " position");
                    for (int axis = 0; axis < 3; ++axis) {
                        ExpectNear(D3{read.m[axis][0], read.m[axis][1], read.m[axis][2]},
                                   D3{host.m[axis][0], host.m[axis][1], host.m[axis][2]}, 1e-4,
                                   what + " axis " + std::to_string(axis));
                    }
                }
            }
        }
    }

    // Every skinned preview mesh: each vertex's slots name, in its engine skeleton, the host's bones of
    // its links (names as the engine keeps them) with the links' shares of the weight.
    void CheckPreviewSkins() {
        for (const auto &[name, hostLinks] : skins_) {
            const std::vector<std::vector<ModelBinding::Link>> links = LinksInSkeleton(hostLinks);
            NodeRecord *record = Node(name.c_str());
            ASSERT_NE(record, nullptr) << name;
            auto *mesh = static_cast<EngineMesh *>(record->engineObject);
            ASSERT_NE(mesh, nullptr) << name;
            ASSERT_NE(mesh->skeleton, nullptr) << name << " is rigid in the preview";
            for (size_t i = 0; i < links.size(); ++i) {
                std::map<std::string, double> host, preview;
                double total = 0;
                for (const ModelBinding::Link &link : links[i]) total += link.weight;
                for (const ModelBinding::Link &link : links[i]) {
                    host[MakeEngineBoneName(link.bone->GetName()).text] += link.weight / total;
                }
                const SkinWeight &w = mesh->skinWeights[i];
                const uint32_t influences = mesh->vertices[i].word & VertexInfluenceMask;
                for (uint32_t m = 0; m < influences; ++m) {
                    const uint32_t bone = w.boneIndices >> (8 * m) & 0xFF;
                    ASSERT_LT(bone, static_cast<uint32_t>(mesh->skeleton->boneCount)) << name << " vertex " << i;
                    preview[mesh->skeleton->names[bone].text] += w.weights[m];
                }
                ASSERT_EQ(preview.size(), host.size()) << name << " vertex " << i;
                for (const auto &[bone, weight] : host) {
                    EXPECT_NEAR(preview[bone], weight, 1e-5) << name << " vertex " << i << " bone " << bone;
                }
            }
        }
    }

    // One point of a camera or light chunk (its eye or place, or its target) against the host node's
    // world place: at rest, and at every sample time that is a key time of the point's track and of its
    // parent's chain, placed by the keys and the parent as the engine places it. True when the track
    // has keys.
    bool CheckPoint(const FileHierarchy &hierarchy, INode *node, uint32_t link, const std::array<float, 3> &rest,
                    const kirocheck::KeyBlockContents *keys, const std::string &what) {
        EXPECT_NE(node, nullptr) << what;
        if (node == nullptr) return false;
        ExpectNear(FromFileAxes(rest), model.World(node, 0).Translation(), 1e-3, what + " at rest");
        const kirocheck::KeyBlockContents none;
        const kirocheck::KeyBlockContents &block = keys != nullptr ? *keys : none;
        for (TimeValue t : SampleTimes()) {
            const ChannelKeys place = BlockChannel(block, "position");
            if (!Compared(place, t, HostPlace(node, hierarchy.Has(link) ? HostNode(hierarchy.Name(link)) : nullptr)) ||
                !ChainCompared(hierarchy, link, t) || !ScaleHeld(node->GetParentNode(), t)) {
                continue;
            }
            const D3 placed = hierarchy.Place(link, KeyedPosition(block, t, FromFileAxes(rest)), t);
            ExpectNear(placed, model.World(node, t).Translation(), 1e-2, what + " at " + std::to_string(t));
        }
        return !block.keys.empty();
    }

    // The host's aim of a directional light without a target node: down its own -Z axis.
    D3 HostAim(INode *node, TimeValue t) const {
        const DMatrix world = model.World(node, t).Unscaled();
        return D3{-world.m[2][0], -world.m[2][1], -world.m[2][2]};
    }
    static D3 Direction(const D3 &from, const D3 &to) {
        const D3 d{to[0] - from[0], to[1] - from[1], to[2] - from[2]};
        const double n = std::hypot(d[0], d[1], d[2]);
        return n > 0 ? D3{d[0] / n, d[1] / n, d[2] / n} : d;
    }

    // A free directional light's target against the host's aim: the direction from the light to its
    // target, at rest and at the key times of both tracks.
    bool CheckAim(const kirocheck::LightBody &light, INode *node) {
        ExpectNear(Direction(FromFileAxes(light.position), FromFileAxes(light.target)), HostAim(node, 0), 1e-4,
                   light.name + " aim at rest");
        const kirocheck::KeyBlockContents none;
        const kirocheck::KeyBlockContents &own = light.hasLightKeys ? light.lightKeys : none;
        const kirocheck::KeyBlockContents &aim = light.hasTargetKeys ? light.targetKeys : none;
        for (TimeValue t : SampleTimes()) {
            if (!Compared(BlockChannel(own, "position"), t, HostPlace(node, nullptr)) ||
                !Compared(BlockChannel(aim, "position"), t, HostAimValue(node)) || node->GetParentNode() == nullptr ||
                !node->GetParentNode()->IsRootNode()) {
                continue;
            }
            const D3 from = KeyedPosition(own, t, FromFileAxes(light.position));
            const D3 to = KeyedPosition(aim, t, FromFileAxes(light.target));
            ExpectNear(Direction(from, to), HostAim(node, t), 1e-3, light.name + " aim at " + std::to_string(t));
        }
        return !aim.keys.empty();
    }

    // Every camera and light of the file, and their targets, against the host's world places. How many
    // of their tracks carry keys.
    size_t CheckPlacedObjects(const kirocheck::ReadBackFile &file) {
        const FileHierarchy hierarchy(file);
        size_t keyed = 0;
        for (const kirocheck::ReadBackChunk &chunk : file.chunks) {
            const uint32_t link = chunk.object.link & 0xFFFF, targetLink = chunk.object.link >> 16;
            if (chunk.camera) {
                const kirocheck::CameraBody &camera = *chunk.camera;
                INode *node = HostNode(camera.name);
                keyed += CheckPoint(hierarchy, node, link, camera.eye, camera.hasEyeKeys ? &camera.eyeKeys : nullptr,
                                    camera.name + " eye");
                keyed += CheckPoint(hierarchy, node != nullptr ? node->GetTarget() : nullptr, targetLink, camera.target,
                                    camera.hasTargetKeys ? &camera.targetKeys : nullptr, camera.name + " target");
            } else if (chunk.light) {
                const kirocheck::LightBody &light = *chunk.light;
                INode *node = HostNode(light.name);
                keyed += CheckPoint(hierarchy, node, link, light.position, light.hasLightKeys ? &light.lightKeys : nullptr,
                                    light.name);
                if (light.hasTarget && node != nullptr && node->GetTarget() == nullptr) {
                    keyed += CheckAim(light, node);
                } else if (light.hasTarget) {
                    keyed += CheckPoint(hierarchy, node != nullptr ? node->GetTarget() : nullptr, targetLink, light.target,
                                        light.hasTargetKeys ? &light.targetKeys : nullptr, light.name + " target");
                }
            }
        }
        return keyed;
    }

    // A channel of a key track: the times of its records with those bits, TCB when a record has tcbBit.
    static ChannelKeys TrackChannel(const KeyTrack *track, uint32_t bits, uint32_t tcbBit, uint32_t word) {
        ChannelKeys keys;
        if (track == nullptr) return keys;
        for (const KeyRecord *r = track->first; r != nullptr; r = r->next) {
            if ((r->flags & bits) == 0) continue;
            keys.times.push_back(r->time);
            keys.tcb = keys.tcb || (r->flags & tcbBit) != 0;
        }
        keys.holdsEnds = word == 0x20002;
        return keys;
    }
    // The host node a record is placed under in the files and the preview (its linked parent or target
    // link), or null for a record placed in the world.
    static INode *LinkedHostParent(const NodeRecord *record, int which) {
        if (!LinkedToParent(record, which)) return nullptr;
        return which == 1 ? record->targetLink : record->parent;
    }
    // The preview's chain from an engine node up: each record's own place and turn as its track keys them.
    template <typename Owners>
    bool PreviewChainCompared(const Owners &owners, const NodeHeader *header, TimeValue t) const {
        for (size_t depth = 0; header != nullptr && depth < owners.size(); ++depth, header = header->parent) {
            const auto found = owners.find(header);
            if (found == owners.end()) continue;
            const NodeRecord *record = found->second;
            if (!ScaleHeld(record->node, t)) return false;
            const KeyTrack *track = NodeKeyTrack(const_cast<NodeRecord *>(record), KEY_TRACK_NODE);
            if (track == nullptr) continue;
            INode *link = LinkedHostParent(record, 0);
            if (!Compared(TrackChannel(track, 0x03u, 0x02u, track->positionExtrapolation), t, HostPlace(record->node, link)) ||
                !Compared(TrackChannel(track, 0x0Cu, 0x08u, track->rotationExtrapolation), t, HostTurn(record->node, link))) {
                return false;
            }
        }
        return true;
    }

    // An engine place (x, z, y stored) in the host's axes.
    static D3 FromEngine(const Vector3 &v) { return D3{v.x, v.z, v.y}; }

    // What the preview plays: at every sample time, the key group is sought there, the keyframer writes
    // the records, the preview copies them onto its engine objects, and the engine's own pass places
    // them. At the key times of each object's chain, rigid meshes and dummies give the host's world
    // vertices and places, cameras and lights their eyes and targets, bones their poses.
    void CheckPreview() {
        ExportContext &context = utility.context;
        ASSERT_NE(context.mainScene, nullptr);
        auto *group = static_cast<KfGroup *>(context.mainScene->clientData);
        ASSERT_NE(group, nullptr);
        const int32_t wasReady = context.ready;
        context.ready = 1;
        // Every flush ticks, whatever the clock reads; the paused group stays where it is sought.
        KfRefreshSet(0.0f);
        KfGroupPlay(group);
        KfGroupPause(group);
        // The engine node of each record, to walk a chain's tracks.
        std::map<const NodeHeader *, const NodeRecord *> owners;
        for (int i = 0; i < utility.GetNodeCount(); ++i) {
            const NodeRecord *record = utility.GetNodeRecordAt(i);
            if (const NodeHeader *header = EngineNode(record)) owners[header] = record;
        }
        auto chainAtKeys = [&](const NodeHeader *parent, TimeValue t) { return PreviewChainCompared(owners, parent, t); };
        for (TimeValue t : SampleTimes()) {
            KfGroupSeek(group, static_cast<float>(t) / 4800.0f, KfSeekAbsolute);
            KfFlush(1);
            SyncPreviewObjects();
            CalcSceneWorldMatrices(context.mainScene);
            const std::string at = " at " + std::to_string(t) + " in the preview";
            for (const auto &[header, record] : owners) {
                auto *mutableRecord = const_cast<NodeRecord *>(record);
                const uint32_t kind = record->kindFlags & NODE_KIND_MASK;
                INode *node = record->node;
                if (kind == NODE_MESH || kind == NODE_DUMMY) {
                    const auto *mesh = static_cast<const EngineMesh *>(record->engineObject);
                    if (mesh->skeleton != nullptr || !chainAtKeys(header, t)) continue;
                    const Matrix3x4 &w = mesh->worldMatrix;
                    auto world = [&](const Vector3 &v) {
                        const Vector3 p{v.x + mesh->pivot.x, v.y + mesh->pivot.y, v.z + mesh->pivot.z};
                        Vector3 out;
                        for (int r = 0; r < 3; ++r) (&out.x)[r] = w.m[r][0] * p.x + w.m[r][1] * p.y + w.m[r][2] * p.z + w.m[r][3];
                        return FromEngine(out);
                    };
                    if (kind == NODE_MESH && node->GetVisController() != nullptr) {
                        EXPECT_EQ((mesh->flags & MeshFlagHidden) != 0, HiddenAt(node, t)) << record->name << " visibility" << at;
                    }
                    if (kind == NODE_DUMMY) {
                        ExpectNear(world(Vector3{0, 0, 0}), model.World(node, t).Translation(), 2e-3, std::string(record->name) + at);
                        continue;
                    }
                    const std::vector<D3> host = model.WorldVertices(node, t);
                    if (host.size() != static_cast<size_t>(mesh->vertexCount)) continue;
                    for (size_t i = 0; i < host.size(); ++i) {
                        ExpectNear(world(mesh->vertices[i].modelPosition), host[i], 2e-3,
                                   std::string(record->name) + " vertex " + std::to_string(i) + at);
                    }
                } else if (kind == NODE_CAMERA || kind == NODE_LIGHT) {
                    const bool camera = kind == NODE_CAMERA;
                    const auto *cam = static_cast<const Camera *>(record->engineObject);
                    const auto *light = static_cast<const Light *>(record->engineObject);
                    const NodeHeader &eyeNode = camera ? cam->node : light->node;
                    const NodeHeader &targetNode = camera ? cam->targetNode : light->targetNode;
                    const Vector3 eye = eyeNode.parent != nullptr ? (camera ? cam->eyeWorking : light->positionWorking)
                                                                  : (camera ? cam->eye : light->position);
                    const Vector3 target = targetNode.parent != nullptr ? (camera ? cam->targetWorking : light->targetWorking)
                                                                        : (camera ? cam->target : light->target);
                    const KeyTrack *eyeTrack = NodeKeyTrack(mutableRecord, KEY_TRACK_NODE);
                    const KeyTrack *aimTrack = NodeKeyTrack(mutableRecord, KEY_TRACK_TARGET);
                    const bool eyeCompared =
                        eyeTrack == nullptr || Compared(TrackChannel(eyeTrack, 0x03u, 0x02u, eyeTrack->positionExtrapolation), t,
                                                        HostPlace(node, LinkedHostParent(record, 0)));
                    if (eyeCompared && chainAtKeys(eyeNode.parent, t)) {
                        ExpectNear(FromEngine(eye), model.World(node, t).Translation(), 1e-2, std::string(record->name) + " eye" + at);
                    }
                    const bool hasTarget = camera || (light->flags & LightTypeDirect) != 0;
                    const HostValue aimValue = node->GetTarget() != nullptr
                                                   ? HostPlace(node->GetTarget(), LinkedHostParent(record, 1))
                                                   : HostAimValue(node);
                    const bool targetAtKeys =
                        (aimTrack == nullptr ||
                         Compared(TrackChannel(aimTrack, 0x03u, 0x02u, aimTrack->positionExtrapolation), t, aimValue)) &&
                        chainAtKeys(targetNode.parent, t);
                    if (hasTarget && node->GetTarget() != nullptr && targetAtKeys) {
                        ExpectNear(FromEngine(target), model.World(node->GetTarget(), t).Translation(), 1e-2,
                                   std::string(record->name) + " target" + at);
                    } else if (hasTarget && targetAtKeys && eyeNode.parent == nullptr && eyeCompared) {
                        ExpectNear(Direction(FromEngine(eye), FromEngine(target)), HostAim(node, t), 1e-3,
                                   std::string(record->name) + " aim" + at);
                    }
                }
            }
            CheckPreviewBones(t, at);
        }
        context.ready = wasReady;
    }

    // The bones' poses as the keyframer writes them into their records at t, against the host: a
    // skeleton's root in the world, any other bone turned relative to its parent; at the key times of
    // the bone's track.
    void CheckPreviewBones(TimeValue t, const std::string &at) {
        for (int i = 0; i < utility.GetNodeCount(); ++i) {
            NodeRecord *record = utility.GetNodeRecordAt(i);
            const uint32_t kind = record->kindFlags & NODE_KIND_MASK;
            if ((kind != NODE_ROOT_BONE && kind != NODE_BONE) || record->nodeSequence == nullptr) continue;
            const KeyTrack *track = FindBoneTrack(record);
            const bool root = StartsSkeleton(record);
            if (!BoneCompared(track, record->node, root, t)) continue;
            const DMatrix world = model.World(record->node, t).Unscaled();
            const DMatrix pose = root ? world : world.Then(model.World(record->node->GetParentNode(), t).Unscaled().Inverse());
            const DMatrix read = RotationOf(record->rotation.x, record->rotation.y, record->rotation.z, record->rotation.w);
            for (int axis = 0; axis < 3; ++axis) {
                ExpectNear(D3{read.m[axis][0], read.m[axis][1], read.m[axis][2]}, D3{pose.m[axis][0], pose.m[axis][1], pose.m[axis][2]},
                           1e-4, std::string(record->name) + " axis " + std::to_string(axis) + at);
            }
            if (root) ExpectNear(FromEngine(record->position), world.Translation(), 1e-3, std::string(record->name) + at);
        }
    }

    // A moving hierarchy of a dummy and meshes, keyed over the scene's range.
    void AddMovingHierarchy();

    // The host hides a node whose visibility is not above 0: the model's, for a scene it read from a scene
    // file; for one a test built, the visibility controller the test gave the host.
    bool HiddenAt(INode *node, TimeValue t) const {
        if (model.ReadFromText(node)) return !(model.Model().Visibility(model.Of(node), t) > 0.0);
        return !(node->GetVisibility(t) > 0.0f);
    }

    // Every mesh whose host node has a visibility track: hidden in the file where the host hides it, at
    // every sample time (a visibility key holds until the next one).
    void CheckVisibility(const kirocheck::ReadBackFile &file) {
        for (const kirocheck::ReadBackChunk &chunk : file.chunks) {
            if (!chunk.mesh) continue;
            INode *node = HostNode(chunk.mesh->name);
            if (node == nullptr || node->GetVisController() == nullptr) continue;
            for (TimeValue t : SampleTimes()) {
                bool hidden = false;  // shown without keys
                const kirocheck::BlockKey *first = nullptr;
                for (const kirocheck::BlockKey &key : chunk.mesh->keys.keys) {
                    const kirocheck::KeyChannelValue *value = kirocheck::FindChannel(key, "visibility");
                    if (value == nullptr) continue;
                    if (first == nullptr) hidden = value->fields[0] != 0, first = &key;
                    if (key.time <= t) hidden = value->fields[0] != 0;
                }
                EXPECT_EQ(hidden, HiddenAt(node, t)) << chunk.mesh->name << " visibility at " << t;
            }
        }
    }

    // A float channel of a key block read linearly, rest without keys.
    static double KeyedFloat(const kirocheck::KeyBlockContents &block, const char *channel, TimeValue t, double rest) {
        return Keyed<double>(
            block, channel, t, rest, [](const kirocheck::KeyChannelValue &v) { return FieldFloat(v.fields[0]); },
            [](double a, double b, double u) { return a + (b - a) * u; });
    }
    // A packed colour channel read linearly per component (0 to 255), rest without keys.
    static D3 KeyedColor(const kirocheck::KeyBlockContents &block, TimeValue t, uint32_t rest) {
        auto unpack = [](uint32_t c) { return D3{double(c >> 16 & 0xFF), double(c >> 8 & 0xFF), double(c & 0xFF)}; };
        return Keyed<D3>(
            block, "colour", t, unpack(rest), [&](const kirocheck::KeyChannelValue &v) { return unpack(v.fields[0]); },
            [](const D3 &a, const D3 &b, double u) { return D3{a[0] + (b[0] - a[0]) * u, a[1] + (b[1] - a[1]) * u, a[2] + (b[2] - a[2]) * u}; });
    }

    // Every camera's field of view and every light's colour in the file against the model, at every sample
    // time their keys are compared at; for the scenes the model read from a scene file, whose lenses and
    // lights it knows (a scene a test builds describes its nodes' transforms alone).
    void CheckLensesAndColors(const kirocheck::ReadBackFile &file) {
        const host_model::Scene &scene = model.Model();
        for (const kirocheck::ReadBackChunk &chunk : file.chunks) {
            if (chunk.camera) {
                const kirocheck::CameraBody &camera = *chunk.camera;
                INode *node = HostNode(camera.name);
                if (node == nullptr || !model.ReadFromText(node)) continue;
                const host_model::Node &lens = model.Of(node);
                const HostValue host = [&](TimeValue t) { return std::vector<double>{scene.FieldOfView(lens, t)}; };
                const kirocheck::KeyBlockContents none;
                const kirocheck::KeyBlockContents &keys = camera.hasEyeKeys ? camera.eyeKeys : none;
                const ChannelKeys channel = BlockChannel(keys, "field of view");
                for (TimeValue t : SampleTimes()) {
                    if (!Compared(channel, t, host)) continue;
                    EXPECT_NEAR(KeyedFloat(keys, "field of view", t, camera.fov), scene.FieldOfView(lens, t) / host_model::kRadiansPerDegree,
                                1e-3)
                        << camera.name << " field of view at " << t;
                }
            } else if (chunk.light) {
                const kirocheck::LightBody &light = *chunk.light;
                INode *node = HostNode(light.name);
                if (node == nullptr || !model.ReadFromText(node)) continue;
                const host_model::Node &lamp = model.Of(node);
                // The files hold each component as a byte, from 0 to 1 of the host's.
                auto bytes = [&](TimeValue t) {
                    const D3 c = scene.Color(lamp, t);
                    D3 out;
                    for (int i = 0; i < 3; ++i) out[i] = std::clamp(c[i], 0.0, 1.0) * 255.0;
                    return out;
                };
                const HostValue host = [&](TimeValue t) {
                    const D3 c = bytes(t);
                    return std::vector<double>{c[0], c[1], c[2]};
                };
                const kirocheck::KeyBlockContents none;
                const kirocheck::KeyBlockContents &keys = light.hasLightKeys ? light.lightKeys : none;
                const ChannelKeys channel = BlockChannel(keys, "colour");
                for (TimeValue t : SampleTimes()) {
                    if (!Compared(channel, t, host)) continue;
                    const D3 file = KeyedColor(keys, t, light.color), want = bytes(t);
                    for (int i = 0; i < 3; ++i) {
                        EXPECT_NEAR(file[i], want[i], 0.501) << light.name << " colour component " << i << " at " << t;
                    }
                }
            }
        }
    }

    // The file against the host, then the preview, which plays while the user saves.
    void CheckAll(const kirocheck::ReadBackFile &file) {
        CheckMeshes(file);
        CheckBones(file);
        CheckPlacedObjects(file);
        CheckVisibility(file);
        CheckLensesAndColors(file);
        CheckPreview();
    }

    ModelBinding model;
    // Scenes whose keys the engine plays as the host moves between them (straight lines, turns the short
    // way, keys at every frame of a sampled motion) are compared at every sample time, between keys too.
    // Others are compared at every sample time but where the engine runs a curve of its own between keys:
    // between TCB keys, beyond keys that do not hold their ends, and along the ramp a sampled track keys
    // across a stretch the host held still (Compared).
    bool compareBetweenKeys = false;

    // A channel of the host as a sampler measures it: a node's place, or its unit axes, relative to the
    // parent it is keyed under (in the world under none).
    using HostValue = std::function<std::vector<double>(TimeValue)>;
    HostValue HostPlace(INode *node, INode *link) const {
        return [this, node, link](TimeValue t) {
            const DMatrix local = link != nullptr ? model.World(node, t).Then(model.World(link, t).Inverse()) : model.World(node, t);
            const D3 p = local.Translation();
            return std::vector<double>{p[0], p[1], p[2]};
        };
    }
    HostValue HostTurn(INode *node, INode *link) const {
        return [this, node, link](TimeValue t) {
            const DMatrix world = model.World(node, t).Unscaled();
            const DMatrix local = link != nullptr ? world.Then(model.World(link, t).Unscaled().Inverse()) : world;
            std::vector<double> rows;
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) rows.push_back(local.m[i][j]);
            return rows;
        };
    }
    // A free directional light's aim: its place and the axis it shines down.
    HostValue HostAimValue(INode *node) const {
        return [this, node](TimeValue t) {
            const D3 p = model.World(node, t).Translation(), a = HostAim(node, t);
            return std::vector<double>{p[0], p[1], p[2], a[0], a[1], a[2]};
        };
    }
    static bool Same(const std::vector<double> &a, const std::vector<double> &b) {
        double size = 1.0, d = 0.0;
        for (size_t i = 0; i < a.size(); ++i) {
            size = std::max(size, std::fabs(a[i]));
            d = std::max(d, std::fabs(a[i] - b[i]));
        }
        return d <= 1e-9 * size;
    }
    // The samplers' times over the range, every step-th frame.
    std::vector<TimeValue> SamplerTimes(uint32_t step) const {
        const Interval range = utility.ip->GetAnimRange();
        std::vector<TimeValue> times;
        ForEachSampleTime(range.Start(), range.End(), GetTicksPerFrame(), step, [&](TimeValue t) { times.push_back(t); });
        return times;
    }
    // Whether the file or the preview must give what the host gives at t, as far as one channel of keys
    // says: always at a key, beyond keys that hold their ends, and between keys the engine runs straight.
    // Never between TCB keys (the engine draws its own spline) or beyond keys that do not hold their ends
    // (the reader holds them). Between two keys more than a sample apart across which the host held the
    // first key's value until the sample before the second, the engine ramps from the first key: the
    // change-key rule's ramp, spared when it starts from tick 0 (from the range's start, for a range that
    // starts after 0) or, after 0, from the sample where the host last changed. Before 0 every change is
    // keyed from the sample before it, so that the file holds what the host holds there, from the range's
    // start on; a ramp from any other key (a key before 0, or the range's start where the host already
    // held still before) is compared, and fails where it moves what the host holds still.
    bool Compared(const ChannelKeys &keys, TimeValue t, const HostValue &host, uint32_t step = 1) const {
        if (compareBetweenKeys || keys.times.empty()) return true;
        if (std::find(keys.times.begin(), keys.times.end(), t) != keys.times.end()) return true;
        if (t < keys.times.front() || t > keys.times.back()) return keys.holdsEnds;
        if (keys.tcb) return false;
        const auto after = std::upper_bound(keys.times.begin(), keys.times.end(), t);
        const TimeValue from = *(after - 1), to = *after;
        const std::vector<TimeValue> times = SamplerTimes(step);
        const auto at = std::lower_bound(times.begin(), times.end(), to);
        // Between neighbouring samples the engine runs straight, and what the host does there no sampler
        // sees: a range that starts off a frame before 0 steps from its start to 0, past a frame.
        if (at == times.begin() || *(at - 1) <= from) return false;
        if (!Same(host(from), host(*(at - 1)))) return true;        // the host moves between the keys
        const Interval range = utility.ip->GetAnimRange();
        if (from == (range.Start() > 0 ? range.Start() : 0)) return false;
        if (from < 0) return true;
        const auto fromAt = std::lower_bound(times.begin(), times.end(), from);
        const bool changed = fromAt != times.begin() && fromAt != times.end() && *fromAt == from && !Same(host(*(fromAt - 1)), host(from));
        return !changed;
    }
    // A file node and the meshes and dummies above it, channel by channel.
    bool ChainCompared(const FileHierarchy &hierarchy, uint32_t index, TimeValue t) {
        for (size_t depth = 0; hierarchy.Has(index) && depth < 512; ++depth, index = hierarchy.Link(index)) {
            INode *node = HostNode(hierarchy.Name(index));
            INode *link = hierarchy.Has(hierarchy.Link(index)) ? HostNode(hierarchy.Name(hierarchy.Link(index))) : nullptr;
            const kirocheck::KeyBlockContents &keys = hierarchy.Keys(index);
            if (!Compared(BlockChannel(keys, "position"), t, HostPlace(node, link)) ||
                !Compared(BlockChannel(keys, "rotation"), t, HostTurn(node, link))) {
                return false;
            }
        }
        return true;
    }
    // A bone's pose as its sampler measures it: a root's place and axes in the world, any other bone's axes
    // relative to its parent's.
    HostValue BonePose(INode *bone, bool root) const {
        return [this, bone, root](TimeValue t) {
            const DMatrix world = model.World(bone, t).Unscaled();
            const DMatrix pose = root ? world : world.Then(model.World(bone->GetParentNode(), t).Unscaled().Inverse());
            std::vector<double> v;
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < 3; ++j) v.push_back(root || i < 3 ? pose.m[i][j] : 0.0);
            return v;
        };
    }
    bool BoneCompared(const KeyTrack *track, INode *bone, bool root, TimeValue t) const {
        if (track == nullptr) return true;
        const uint32_t step = utility.context.boneSampleRate;
        return Compared(TrackChannel(track, 0x01u, 0u, 0x20002), t, BonePose(bone, root), step) &&
               Compared(TrackChannel(track, 0x04u, 0u, 0x20002), t, BonePose(bone, root), step);
    }
    bool SkeletonCompared(const FileSkeleton &skeleton, TimeValue t) {
        const uint32_t step = utility.context.boneSampleRate;
        for (size_t i = 0; i < skeleton.Count(); ++i) {
            INode *bone = HostNode(skeleton.BodyAt(i).name);
            if (bone == nullptr) continue;
            const HostValue pose = BonePose(bone, skeleton.RootAt(i));
            if (!Compared(BlockChannel(skeleton.BodyAt(i).keys, "position"), t, pose, step) ||
                !Compared(BlockChannel(skeleton.BodyAt(i).keys, "rotation"), t, pose, step)) {
                return false;
            }
        }
        return true;
    }

private:
    std::map<std::string, std::vector<std::vector<ModelBinding::Link>>> skins_;
};

}  // namespace roundtrip_test
