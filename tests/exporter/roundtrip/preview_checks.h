// The round trip's checks of the preview as the engine plays it while the user saves: its skins, and its
// meshes, dummies, cameras, lights and bones at every sample time, against the host.
#pragma once

#include "roundtrip/roundtrip_fixture.h"

namespace roundtrip_test {

// Compares, vertex by vertex, the share each bone has in the host's skin with the share it has in
// the preview mesh. Both sides are gathered by engine bone name, because the preview knows its
// bones only by index into the skeleton. A failed assert leaves the whole method, so later skins
// are then not looked at.
inline void RoundTripTest::CheckPreviewSkins() {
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
            // Shares are taken of the vertex's total, so host weights 1 and 3 become 0.25 and
            // 0.75. They are added up because two links may lead to one engine name.
            for (const ModelBinding::Link &link : links[i]) {
                host[MakeEngineBoneName(link.bone->GetName()).text] += link.weight / total;
            }
            const SkinWeight &w = mesh->skinWeights[i];
            const uint32_t influences = mesh->vertices[i].word & VertexInfluenceMask;
            for (uint32_t m = 0; m < influences; ++m) {
                // One byte for each influence, lowest first: 0x0503 gives bone 3 for m = 0 and
                // bone 5 for m = 1. The index must be checked before it reaches the name table.
                const uint32_t bone = w.boneIndices >> (8 * m) & 0xFF;
                ASSERT_LT(bone, static_cast<uint32_t>(mesh->skeleton->boneCount)) << name << " vertex " << i;
                preview[mesh->skeleton->names[bone].text] += w.weights[m];
            }
            // The sizes must be compared before the loop below: looking up a missing name in
            // preview inserts it with weight 0. With equal sizes and every host name matched, the
            // preview can hold no extra bone.
            ASSERT_EQ(preview.size(), host.size()) << name << " vertex " << i;
            for (const auto &[bone, weight] : host) {
                EXPECT_NEAR(preview[bone], weight, 1e-5) << name << " vertex " << i << " bone " << bone;
            }
        }
    }
}

// The host node that the record's own track (which 0) or its target's track (which 1) is relative
// to. Null means no link, and the callers hand that on to HostPlace and HostTurn as it is.
inline INode *RoundTripTest::LinkedHostParent(const NodeRecord *record, int which) {
    if (!LinkedToParent(record, which)) return nullptr;
    return which == 1 ? record->targetLink : record->parent;
}

// Tells whether the preview can be held to the host at t for something hanging from header: one
// ancestor between its keys with a different value would displace everything below it. A null
// header, the top of the scene, gives true. The depth limit ends the walk even if the parents
// formed a loop.
template <typename Owners>
inline bool RoundTripTest::PreviewChainCompared(const Owners &owners, const NodeHeader *header, TimeValue t) const {
    for (size_t depth = 0; header != nullptr && depth < owners.size(); ++depth, header = header->parent) {
        const auto found = owners.find(header);
        // An engine node without a record has no track to judge, but its own parents still count,
        // so the walk goes on.
        if (found == owners.end()) continue;
        const NodeRecord *record = found->second;
        if (!ScaleHeld(record->node, t)) return false;
        const KeyTrack *track = NodeKeyTrack(const_cast<NodeRecord *>(record), KEY_TRACK_NODE);
        if (track == nullptr) continue;
        INode *link = LinkedHostParent(record, 0);
        // Position and rotation are separate channels with their own extrapolation, and both must
        // pass for this ancestor to pass.
        if (!Compared(TrackChannel(track, 0x03u, 0x02u, track->positionExtrapolation), t,
                      HostPlace(record->node, link)) ||
            !Compared(TrackChannel(track, 0x0Cu, 0x08u, track->rotationExtrapolation), t,
                      HostTurn(record->node, link))) {
            return false;
        }
    }
    return true;
}

// The engine's y and z are the host's z and y: engine (1, 2, 3) is host (1, 3, 2). The swap is its
// own inverse.
inline D3 RoundTripTest::FromEngine(const Vector3 &v) { return D3{v.x, v.z, v.y}; }

// Plays the exported preview to each sample time and compares what the engine then holds with the
// model. It needs a finished export, since the scene and its keyframe group come from the export
// context. Values are compared only at times when the tracks they depend on are expected to agree
// with the host.
inline void RoundTripTest::CheckPreview() {
    ExportContext &context = utility.context;
    ASSERT_NE(context.mainScene, nullptr);
    auto *group = static_cast<KfGroup *>(context.mainScene->clientData);
    ASSERT_NE(group, nullptr);
    const int32_t wasReady = context.ready;
    // Changed only after the asserts above, so their early return leaves it untouched. An assert
    // that fails in a helper called below leaves just that helper, so the old value is still put
    // back at the end.
    context.ready = 1;
    // Every flush ticks, whatever the clock reads; the paused group stays where it is sought.
    KfRefreshSet(0.0f);
    KfGroupPlay(group);
    KfGroupPause(group);
    // The engine node of each record, to walk a chain's tracks.
    std::map<const NodeHeader *, const NodeRecord *> owners;
    for (int i = 0; i < utility.GetNodeCount(); ++i) {
        const NodeRecord *record = utility.GetNodeRecordAt(i);
        // Records without an engine node drop out here. Bones are therefore checked from the
        // record list itself, in CheckPreviewBones.
        if (const NodeHeader *header = EngineNode(record)) owners[header] = record;
    }
    auto chainAtKeys = [&](const NodeHeader *parent, TimeValue t) { return PreviewChainCompared(owners, parent, t); };
    for (TimeValue t : SampleTimes()) {
        // The host counts 4800 ticks to the second, so tick 1600 is sought at a third of a second
        // and tick -800 at minus a sixth.
        KfGroupSeek(group, static_cast<float>(t) / 4800.0f, KfSeekAbsolute);
        // The order matters: the flush plays the tracks at the sought time, the sync brings the
        // preview objects up to date, and the world matrices are computed last. Anything read
        // earlier would still show the previous sample.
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
                // The walk starts at the mesh's own node, so its own track is judged together with
                // its ancestors'.
                if (!chainAtKeys(header, t)) continue;
                // The vertices of a skinned mesh follow its bones and not just its node's matrix,
                // so they have their own check.
                if (mesh->skeleton != nullptr) {
                    CheckPreviewSkinnedMesh(record, mesh, t, at);
                    continue;
                }
                const Matrix3x4 &w = mesh->worldMatrix;
                auto world = [&](const Vector3 &v) {
                    // Vertices are stored relative to the pivot, which must be added before the
                    // world matrix applies. The matrix works on column vectors, with the
                    // translation in its fourth column.
                    const Vector3 p{v.x + mesh->pivot.x, v.y + mesh->pivot.y, v.z + mesh->pivot.z};
                    Vector3 out;
                    for (int r = 0; r < 3; ++r)
                        (&out.x)[r] = w.m[r][0] * p.x + w.m[r][1] * p.y + w.m[r][2] * p.z + w.m[r][3];
                    return FromEngine(out);
                };
                if (kind == NODE_MESH) {
                    EXPECT_EQ((mesh->flags & MeshFlagHidden) != 0, HiddenAt(node, t))
                        << record->name << " visibility" << at;
                }
                if (kind == NODE_DUMMY) {
                    // A dummy is compared by one point, the place where its pivot lands.
                    ExpectNear(world(Vector3{0, 0, 0}), model.World(node, t).Translation(), 2e-3,
                               std::string(record->name) + at);
                    continue;
                }
                const std::vector<D3> host = model.WorldVertices(node, t);
                // Vertices are paired by index, which means something only when both sides have
                // the same number.
                if (host.size() != static_cast<size_t>(mesh->vertexCount)) continue;
                for (size_t i = 0; i < host.size(); ++i) {
                    ExpectNear(world(mesh->vertices[i].modelPosition), host[i], 2e-3,
                               std::string(record->name) + " vertex " + std::to_string(i) + at);
                }
            } else if (kind == NODE_CAMERA || kind == NODE_LIGHT) {
                const bool camera = kind == NODE_CAMERA;
                // Both casts are of the same pointer, and only the one that fits kind may be read.
                // Every use below therefore chooses by camera first.
                const auto *cam = static_cast<const Camera *>(record->engineObject);
                const auto *light = static_cast<const Light *>(record->engineObject);
                const NodeHeader &eyeNode = camera ? cam->node : light->node;
                const NodeHeader &targetNode = camera ? cam->targetNode : light->targetNode;
                // An end that hangs from a parent is read from its working field, an end at the
                // top of the scene from its plain one. The eye and the target choose separately,
                // since a camera at the top may watch a target under a parent.
                const Vector3 eye = eyeNode.parent != nullptr ? (camera ? cam->eyeWorking : light->positionWorking)
                                                              : (camera ? cam->eye : light->position);
                const Vector3 target = targetNode.parent != nullptr
                                           ? (camera ? cam->targetWorking : light->targetWorking)
                                           : (camera ? cam->target : light->target);
                const KeyTrack *eyeTrack = NodeKeyTrack(mutableRecord, KEY_TRACK_NODE);
                const KeyTrack *aimTrack = NodeKeyTrack(mutableRecord, KEY_TRACK_TARGET);
                // An end without a track does not change over time, so it can be compared at every
                // sample. Unlike a mesh, the eye's own track is judged here and the chain walk
                // starts at its parent.
                const bool eyeCompared = eyeTrack == nullptr ||
                                         Compared(TrackChannel(eyeTrack, 0x03u, 0x02u, eyeTrack->positionExtrapolation),
                                                  t, HostPlace(node, LinkedHostParent(record, 0)));
                if (eyeCompared && chainAtKeys(eyeNode.parent, t)) {
                    ExpectNear(FromEngine(eye), model.World(node, t).Translation(), 1e-2,
                               std::string(record->name) + " eye" + at);
                }
                const bool hasTarget = camera || (light->flags & LightTypeDirect) != 0;
                // A host light without a target node has no target place to compare, so its track
                // is judged against the host's aim instead.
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
                    // Without a target node only the direction from eye to target can be compared,
                    // not the distance. Both ends enter into it, so both must be comparable at t.
                    ExpectNear(Direction(FromEngine(eye), FromEngine(target)), HostAim(node, t), 1e-3,
                               std::string(record->name) + " aim" + at);
                }
                // The model has light curves for nodes it read from a scene file's text; a light
                // the test built itself has no such reading to compare with.
                if (!camera && model.ReadFromText(node)) CheckPreviewLightParameters(record, *light, t, at);
            }
        }
        CheckPreviewBones(t, at);
    }
    context.ready = wasReady;
}

// Rebuilds each vertex's world place from the skeleton's matrices and compares it with the model's
// skinned vertex. It returns without a check when the mesh has no entry in skins_ or when a bone
// of its skeleton is not comparable at t.
inline void RoundTripTest::CheckPreviewSkinnedMesh(const NodeRecord *record, const EngineMesh *mesh, TimeValue t,
                                                   const std::string &at) {
    const auto skin = skins_.find(record->name);
    if (skin == skins_.end()) return;
    const std::vector<std::vector<ModelBinding::Link>> links = LinksInSkeleton(skin->second);
    // The preview plays what its bones' tracks key: compared where every bone of the skin's skeleton must
    // give the host's pose.
    NodeRecord *top = nullptr;
    // The first linked bone found stands for the whole skeleton: its chain top picks the bones to
    // judge below.
    for (const auto &vertex : links) {
        if (top == nullptr && !vertex.empty()) top = ChainTop(vertex.front().bone);
    }
    for (int i = 0; i < utility.GetNodeCount(); ++i) {
        NodeRecord *bone = utility.GetNodeRecordAt(i);
        const uint32_t kind = bone->kindFlags & NODE_KIND_MASK;
        if ((kind != NODE_ROOT_BONE && kind != NODE_BONE) || ChainTop(bone->node) != top) continue;
        // One bone that cannot be compared rules out the whole mesh at t, even if it weighs on no
        // vertex, because its pose is passed on to the bones below it.
        if (!BoneCompared(FindBoneTrack(bone), bone->node, StartsSkeleton(bone), t)) return;
    }
    // The skinning matrices as the scene pass makes them from the mesh's world transform W and its bones'
    // rest (A) and pose (B) matrices: the root's W.R B.R A.R at W.R B.t + W.t, a bone below it W.R (B0 .. Bk)
    // (Ak .. A0) at its parent's matrix applied to its rest place less its parent's.
    const Skeleton &skeleton = *mesh->skeleton;
    const size_t count = static_cast<size_t>(std::max<int16_t>(skeleton.boneCount, 0));
    using Rows = std::array<std::array<double, 3>, 3>;
    auto rows = [](const Matrix3x4 &m) {
        Rows r;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) r[i][j] = m.m[i][j];
        return r;
    };
    // The result must start zeroed, since the products are added into it.
    auto times = [](const Rows &a, const Rows &b) {
        Rows r{};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                for (int k = 0; k < 3; ++k) r[i][j] += a[i][k] * b[k][j];
        return r;
    };
    auto apply = [](const Rows &r, const D3 &t, const D3 &p) {
        D3 out;
        for (int i = 0; i < 3; ++i) out[i] = r[i][0] * p[0] + r[i][1] * p[1] + r[i][2] * p[2] + t[i];
        return out;
    };
    const Rows w = rows(mesh->worldMatrix);
    const D3 wt{mesh->worldMatrix.m[0][3], mesh->worldMatrix.m[1][3], mesh->worldMatrix.m[2][3]};
    std::vector<Rows> poseChain(count), restChain(count), c(count);
    std::vector<D3> ct(count);
    // For each bone, c is the turn and scale it gives a vertex, and ct is the world place of its
    // rest position.
    for (size_t b = 0; b < count; ++b) {  // parents come before their bones in a skeleton's order
        const Bone &bone = *skeleton.bones[b];
        const D3 rest{bone.restPosition.x, bone.restPosition.y, bone.restPosition.z};
        if (bone.parent < 0) {
            poseChain[b] = rows(bone.poseMatrix);
            restChain[b] = rows(bone.restMatrix);
            const D3 bt{bone.poseMatrix.m[0][3], bone.poseMatrix.m[1][3], bone.poseMatrix.m[2][3]};
            ct[b] = apply(w, wt, bt);
        } else {
            const size_t p = static_cast<size_t>(bone.parent);
            // The parent's chains, c and ct must already be filled in when its child reads them.
            ASSERT_LT(p, b) << record->name;
            // Poses multiply parent first and rests bone first. For bones 0, 1, 2 the product is
            // B0 B1 B2 A2 A1 A0, so where each B undoes its A the pairs cancel from the middle
            // outwards and only the mesh's own W.R is left.
            poseChain[b] = times(poseChain[p], rows(bone.poseMatrix));
            restChain[b] = times(rows(bone.restMatrix), restChain[p]);
            const Vector3 &from = skeleton.bones[p]->restPosition;
            ct[b] = apply(c[p], ct[p], D3{rest[0] - from.x, rest[1] - from.y, rest[2] - from.z});
        }
        c[b] = times(times(w, poseChain[b]), restChain[b]);
    }
    // Rest vertices are taken at tick 0, the same time from which SkinnedVertex measures each
    // bone's movement.
    const std::vector<D3> restHost = model.WorldVertices(record->node, 0);
    for (size_t i = 0; i < links.size() && i < static_cast<size_t>(mesh->vertexCount); ++i) {
        if (links[i].empty()) continue;
        const MeshVertex &vertex = mesh->vertices[i];
        const SkinWeight &weight = mesh->skinWeights[i];
        D3 world{0, 0, 0};
        for (uint32_t k = 0; k < (vertex.word & VertexInfluenceMask); ++k) {
            const uint32_t b = weight.boneIndices >> (8 * k) & 0xFF;
            ASSERT_LT(b, count) << record->name;
            const Vector3 &boneRest = skeleton.bones[b]->restPosition;
            // The vertex is taken relative to the bone's rest position because ct says where that
            // position goes. Widening to double before the subtraction avoids rounding in single
            // precision.
            const D3 moved =
                apply(c[b], ct[b],
                      D3{double(vertex.modelPosition.x) - boneRest.x, double(vertex.modelPosition.y) - boneRest.y,
                         double(vertex.modelPosition.z) - boneRest.z});
            // The preview's weights are used as stored, not divided by their sum, while the model
            // divides by its total. Weights that did not add up to 1 would show as a displaced
            // vertex.
            for (int j = 0; j < 3; ++j) world[j] += weight.weights[k] * moved[j];
        }
        // Here y and z are swapped as in FromEngine, which takes only single-precision vectors.
        ExpectNear(D3{world[0], world[2], world[1]}, model.SkinnedVertex(restHost[i], links[i], t), 2e-3,
                   std::string(record->name) + " skinned vertex " + std::to_string(i) + at);
    }
}

// Compares the multiplier and the attenuation distances the preview light holds with the model's
// curves at t. A parameter without a curve is expected at its neutral value, 1 for the multiplier
// and 0 for a distance.
inline void RoundTripTest::CheckPreviewLightParameters(const NodeRecord *record, const Light &light, TimeValue t,
                                                       const std::string &at) {
    const host_model::Node &lamp = model.Of(record->node);
    const KeyTrack *track = NodeKeyTrack(const_cast<NodeRecord *>(record), KEY_TRACK_NODE);
    const auto *host = dynamic_cast<GenLight *>(record->node->EvalWorldState(0).obj);
    // An omni light attenuates by its distances; a directional one has none.
    const bool attenuates = host != nullptr && host->GetUseAtten() && (light.flags & LightTypeDirect) == 0;
    struct Parameter {
        const char *what;
        uint32_t bit;
        const host_model::Curve *curve;
        double neutral;
        float played;
        bool compared;
    };
    const Parameter parameters[] = {
        {"multiplier", 0x20u, lamp.intensity.get(), 1.0, light.intensity, true},
        {"near attenuation", 0x40u, lamp.atten[0].get(), 0.0, light.nearAttenuation, attenuates},
        {"far attenuation", 0x80u, lamp.atten[1].get(), 0.0, light.farAttenuation, attenuates},
    };
    for (const Parameter &p : parameters) {
        if (!p.compared) continue;
        auto value = [&](TimeValue at) { return p.curve != nullptr ? p.curve->At(at)[0] : p.neutral; };
        const HostValue hostValue = [&](TimeValue at) { return std::vector<double>{value(at)}; };
        // Each parameter has its own bit in the track, so one may be comparable at t while another
        // is not.
        if (!Compared(TrackChannel(track, p.bit, 0u, 0x20002), t, hostValue)) continue;
        // The tolerance grows with values above 1: a distance of 200 may be off by 1.0, a
        // multiplier of 0.5 by 0.005.
        EXPECT_NEAR(p.played, value(t), 5e-3 * std::max(1.0, std::fabs(value(t))))
            << record->name << " " << p.what << at;
    }
}

// Compares the pose the records hold after the seek, so CheckPreview must have played the preview
// to t first.
inline void RoundTripTest::CheckPreviewBones(TimeValue t, const std::string &at) {
    for (int i = 0; i < utility.GetNodeCount(); ++i) {
        NodeRecord *record = utility.GetNodeRecordAt(i);
        const uint32_t kind = record->kindFlags & NODE_KIND_MASK;
        if ((kind != NODE_ROOT_BONE && kind != NODE_BONE) || record->nodeSequence == nullptr) continue;
        const KeyTrack *track = FindBoneTrack(record);
        const bool root = StartsSkeleton(record);
        if (!BoneCompared(track, record->node, root, t)) continue;
        const DMatrix world = model.World(record->node, t).Unscaled();
        // A root bone's pose is its world transform, any other bone's is relative to its parent.
        // Transforms apply left to right, so the parent's inverse comes last: a bone at 120
        // degrees under a parent at 90 about the same axis gives 30. Scale is removed first, since
        // a quaternion cannot hold it.
        const DMatrix pose =
            root ? world : world.Then(model.World(record->node->GetParentNode(), t).Unscaled().Inverse());
        const DMatrix read = RotationOf(record->rotation.x, record->rotation.y, record->rotation.z, record->rotation.w);
        // Axes are compared instead of quaternions, because a quaternion and its negative are the
        // same turn.
        for (int axis = 0; axis < 3; ++axis) {
            ExpectNear(D3{read.m[axis][0], read.m[axis][1], read.m[axis][2]},
                       D3{pose.m[axis][0], pose.m[axis][1], pose.m[axis][2]}, 1e-4,
                       std::string(record->name) + " axis " + std::to_string(axis) + at);
        }
        // Only a root's position is compared here; for the bones below it this check covers the
        // turn alone.
        if (root) ExpectNear(FromEngine(record->position), world.Translation(), 1e-3, std::string(record->name) + at);
    }
}

}  // namespace roundtrip_test
