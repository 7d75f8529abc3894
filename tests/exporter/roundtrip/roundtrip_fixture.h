// The round-trip check: a host scene is recorded, previewed and saved as a scene file through the
// exporter's own driver; the file is read back through kirocheck and what it holds (world vertices,
// skinned vertices, bone poses at every sampled time) is compared with the host model's evaluation.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include <iskin.h>
#include <phyexp.h>

#include "convert/bone_motion.h"
#include "driver/driver_fixture.h"
#include "roundtrip/file_model.h"
#include "roundtrip/host_model.h"

namespace roundtrip_test {

class RoundTripTest : public driver_test::DriverTest {
protected:
    // A mesh of the given host vertices (object space) and one face per three, skinned by Physique with
    // the links of each vertex (no links: a vertex of no bone).
    INode *AddSkinnedMesh(const std::string &name, const std::vector<D3> &vertices,
                          const std::vector<std::vector<HostModel::Link>> &links) {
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
            for (const HostModel::Link &link : vertex) hostLinks.push_back({link.bone, static_cast<float>(link.weight)});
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
    // make itself (scenes read from a scene file).
    void LearnSkins() {
        for (int i = 0; i < utility.GetNodeCount(); ++i) {
            NodeRecord *record = utility.GetNodeRecordAt(i);
            if (record == nullptr || skins_.count(record->name) != 0) continue;
            Object *object = record->node->GetObjectRef();
            while (object != nullptr && object->SuperClassID() == GEN_DERIVOB_CLASS_ID) {
                auto *derived = static_cast<IDerivedObject *>(object);
                for (int m = 0; m < derived->NumModifiers(); ++m) {
                    std::vector<std::vector<HostModel::Link>> links;
                    if (auto *physique = dynamic_cast<PhysiqueModifier *>(derived->GetModifier(m))) {
                        for (const PhysiqueModifier::Vertex &vertex : physique->vertices) {
                            links.emplace_back();
                            for (const PhysiqueModifier::Link &link : vertex.links) links.back().push_back({link.bone, link.weight});
                        }
                    } else if (auto *skin = dynamic_cast<SkinModifier *>(derived->GetModifier(m))) {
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
                    // A skin whose count is not the mesh's is refused and the mesh exported rigid.
                    const Mesh &mesh = static_cast<TriObject *>(record->node->EvalWorldState(0).obj)->mesh;
                    if (links.size() == static_cast<size_t>(mesh.numVerts)) skins_[record->name] = links;
                    object = nullptr;
                    break;
                }
                if (object != nullptr) object = derived->GetObjRef();
            }
        }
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

    // The sample times of the host's range, every frame.
    std::vector<TimeValue> SampleTimes() const {
        std::vector<TimeValue> times;
        const Interval range = utility.ip->GetAnimRange();
        ForEachBoneSampleTime(range.Start(), range.End(), GetTicksPerFrame(), 1, [&](TimeValue t) { times.push_back(t); });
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
    // parents', at the key times; skinned meshes moved by their skeletons at every sample time.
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
                    if (!hierarchy.AtKeys(chunk.object.nodeIndex, t) || !ScaleHeld(node, t)) continue;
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
            const std::vector<std::vector<HostModel::Link>> links = LinksInSkeleton(skin->second);
            // A vertex of no bone cannot be moved with the mesh: the user must be told of it.
            for (size_t i = 0; i < rest.size(); ++i) {
                if (links[i].empty()) {
                    EXPECT_TRUE(Logged(utility.FindNodeRecord(node), "0 bones assigned to the vertex " + std::to_string(i + 1) + "."))
                        << mesh.name << " vertex " << i << " has no bone and no warning";
                }
            }
            for (TimeValue t : SampleTimes()) {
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
    std::vector<std::vector<HostModel::Link>> LinksInSkeleton(const std::vector<std::vector<HostModel::Link>> &links) {
        NodeRecord *top = nullptr;
        for (const auto &vertex : links) {
            if (top == nullptr && !vertex.empty()) top = ChainTop(vertex.front().bone);
        }
        std::vector<std::vector<HostModel::Link>> kept;
        for (const auto &vertex : links) {
            std::map<INode *, double> byBone;
            for (const HostModel::Link &link : vertex) {
                if (ChainTop(link.bone) == top) byBone[link.bone] += link.weight;
            }
            std::vector<HostModel::Link> merged;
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

    // Every bone of the file against its host node's unscaled world transform at every sample time.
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
            const std::vector<std::vector<HostModel::Link>> links = LinksInSkeleton(hostLinks);
            NodeRecord *record = Node(name.c_str());
            ASSERT_NE(record, nullptr) << name;
            auto *mesh = static_cast<EngineMesh *>(record->engineObject);
            ASSERT_NE(mesh, nullptr) << name;
            ASSERT_NE(mesh->skeleton, nullptr) << name << " is rigid in the preview";
            for (size_t i = 0; i < links.size(); ++i) {
                std::map<std::string, double> host, preview;
                double total = 0;
                for (const HostModel::Link &link : links[i]) total += link.weight;
                for (const HostModel::Link &link : links[i]) {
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

    // Every camera the file links to no parent: its eye at rest and at every key of its eye track where
    // the host has it in the world. How many of them carry eye keys.
    size_t CheckCameras(const kirocheck::ReadBackFile &file) {
        size_t checked = 0;
        for (const kirocheck::ReadBackChunk &chunk : file.chunks) {
            if (!chunk.camera || (chunk.object.link & 0xFFFF) != 0xFFFF) continue;
            const kirocheck::CameraBody &camera = *chunk.camera;
            INode *node = HostNode(camera.name);
            EXPECT_NE(node, nullptr) << camera.name;
            if (node == nullptr) continue;
            ExpectNear(FromFileAxes(camera.eye), model.World(node, 0).Translation(), 1e-3, camera.name + " eye");
            if (camera.hasEyeKeys && !camera.eyeKeys.keys.empty()) ++checked;
            for (const kirocheck::BlockKey &key : camera.eyeKeys.keys) {
                const kirocheck::KeyChannelValue *value = kirocheck::FindChannel(key, "position");
                if (value == nullptr) continue;
                const float p[3] = {FieldFloat(value->fields[0]), FieldFloat(value->fields[1]), FieldFloat(value->fields[2])};
                ExpectNear(FromFileAxes(p), model.World(node, key.time).Translation(), 1e-2,
                           camera.name + " eye key at " + std::to_string(key.time));
            }
        }
        return checked;
    }

    // A moving hierarchy of a dummy and meshes, keyed over the scene's range.
    void AddMovingHierarchy();

    void CheckAll(const kirocheck::ReadBackFile &file) {
        CheckMeshes(file);
        CheckBones(file);
        CheckCameras(file);
    }

    HostModel model;

private:
    std::map<std::string, std::vector<std::vector<HostModel::Link>>> skins_;
};

}  // namespace roundtrip_test
