// The round trip's checks of the scene file read back: its meshes (rigid and skinned), bones, cameras,
// lights and their targets, visibility, fields of view and colours against the host at the sample times
// where they must give what the host gives.
#pragma once

#include "roundtrip/roundtrip_fixture.h"

namespace roundtrip_test {

// Walks the chunks of a read-back file, finds each one's host node by name, rebuilds its value
// from the stored rest value and keys, and compares that with the model through test expectations.
// A sample time counts only if guards such as Compared, ChainCompared, SkeletonCompared and
// ScaleHeld accept it; a rejected time is passed over without a failure. Rigid vertices, cameras
// and lights are placed through FileHierarchy, bones through FileSkeleton, and skinned vertices
// through both. A failed ASSERT leaves only the check it stands in, and the point checks return
// whether keys existed, not whether they matched.
inline void RoundTripTest::CheckMeshes(const kiro::reader::ReadBackFile &file) {
    const FileHierarchy hierarchy(file);
    for (const kiro::reader::ReadBackChunk &chunk : file.chunks) {
        if (!chunk.mesh) continue;
        const kiro::reader::MeshBody &mesh = *chunk.mesh;
        INode *node = HostNode(mesh.name);
        ASSERT_NE(node, nullptr) << mesh.name;
        // Vertices are matched by index, so the file must keep the host's count and order; the
        // loops below index both lists by this size.
        const std::vector<D3> rest = model.WorldVertices(node, 0);
        ASSERT_EQ(rest.size(), mesh.vertices.size()) << mesh.name;
        const auto skin = skins_.find(mesh.name);
        if (!mesh.hasSkin) {
            EXPECT_TRUE(skin == skins_.end()) << mesh.name << " is skinned in the host but rigid in the file";
            for (size_t i = 0; i < rest.size(); ++i) {
                // The file's rest place is vertex plus mesh position with the last two axes
                // swapped: stored (1, 2, 3) at position (10, 0, 0) becomes (11, 3, 2). No rotation
                // is applied, so a turn the node has at tick 0 must already be in the vertices.
                ExpectNear(FileWorldVertex(mesh, i), rest[i], 1e-3, mesh.name + " vertex " + std::to_string(i));
            }
            // In motion: the vertices placed by the mesh's keys and its parents'.
            for (TimeValue t : SampleTimes()) {
                // The key blocks carry no scale, so a time at which ScaleHeld rejects the node has
                // no counterpart in the file.
                if (!ChainCompared(hierarchy, chunk.object.nodeIndex, t) || !ScaleHeld(node, t)) continue;
                const std::vector<D3> host = model.WorldVertices(node, t);
                const DMatrix placed = hierarchy.World(chunk.object.nodeIndex, t);
                for (size_t i = 0; i < host.size(); ++i) {
                    // World takes points relative to the node's position, so the vertices go in as
                    // stored; FileWorldVertex would add the position a second time.
                    ExpectNear(placed.Apply(FromFileAxes(mesh.vertices[i])), host[i], 2e-3,
                               mesh.name + " vertex " + std::to_string(i) + " at " + std::to_string(t));
                }
            }
            continue;
        }
        ASSERT_TRUE(skin != skins_.end()) << mesh.name;
        // The skeleton keeps pointers into the file's bone chunks, so the file must outlive it.
        const std::optional<FileSkeleton> skeleton = FindFileSkeleton(file, mesh.skinRoot);
        ASSERT_TRUE(skeleton.has_value()) << mesh.name << " names skeleton " << mesh.skinRoot;
        // The result has one entry per host vertex, empty ones included, so links[i] still belongs
        // to rest[i].
        const std::vector<std::vector<ModelBinding::Link>> links = LinksInSkeleton(skin->second);
        // A vertex of no bone cannot be moved with the mesh: the user must be told of it.
        for (size_t i = 0; i < rest.size(); ++i) {
            if (links[i].empty()) {
                // The message counts vertices from 1, so index 0 is logged as vertex 1. A vertex
                // whose bones all lie in another skeleton is empty here too and needs the same
                // warning.
                EXPECT_TRUE(Logged(utility.FindNodeRecord(node),
                                   "0 bones assigned to the vertex " + std::to_string(i + 1) + "."))
                    << mesh.name << " vertex " << i << " has no bone and no warning";
            }
        }
        for (TimeValue t : SampleTimes()) {
            // A skinned vertex depends on its bones' poses and on the transform of the mesh's own
            // parents, so both must be comparable at t.
            if (!SkeletonCompared(*skeleton, t) || !ChainCompared(hierarchy, chunk.object.nodeIndex, t)) continue;
            for (size_t i = 0; i < rest.size(); ++i) {
                if (links[i].empty()) continue;
                ExpectNear(FileSkinnedVertex(mesh, *skeleton, hierarchy, chunk.object.nodeIndex, i, t),
                           model.SkinnedVertex(rest[i], links[i], t), 2e-3,
                           mesh.name + " vertex " + std::to_string(i) + " at " + std::to_string(t));
            }
        }
    }
}

// Climbs from a bone through parents that are bones or root bones and returns the last such
// record, which serves as the identity of the skeleton. For a bone under a root bone under a dummy
// it is the root bone's record. The result is null when the bone itself has no record.
inline NodeRecord *RoundTripTest::ChainTop(INode *bone) {
    NodeRecord *record = utility.FindNodeRecord(bone);
    while (record != nullptr && record->parent != nullptr) {
        NodeRecord *parent = utility.FindNodeRecord(record->parent);
        const uint32_t kind = parent != nullptr ? parent->kindFlags & NODE_KIND_MASK : 0;
        if (kind != NODE_ROOT_BONE && kind != NODE_BONE) break;
        record = parent;
    }
    return record;
}

// Reduces the host's skin to what one file mesh can hold: bones of a single skeleton, each listed
// once, and at most three per vertex. CheckMeshes needs this before it asks the model for skinned
// positions, or the two sides would blend different bones.
inline std::vector<std::vector<ModelBinding::Link>> RoundTripTest::LinksInSkeleton(
    const std::vector<std::vector<ModelBinding::Link>> &links) {
    NodeRecord *top = nullptr;
    for (const auto &vertex : links) {
        // The first vertex with links decides the skeleton, by its first link and not by weight,
        // so the order of the incoming links matters.
        if (top == nullptr && !vertex.empty()) top = ChainTop(vertex.front().bone);
    }
    std::vector<std::vector<ModelBinding::Link>> kept;
    for (const auto &vertex : links) {
        std::map<INode *, double> byBone;
        for (const ModelBinding::Link &link : vertex) {
            // A bone linked twice is summed, so 0.3 and 0.2 become one link of 0.5 and don't take
            // up two of the three places.
            if (ChainTop(link.bone) == top) byBone[link.bone] += link.weight;
        }
        std::vector<ModelBinding::Link> merged;
        for (const auto &[bone, weight] : byBone) merged.push_back({bone, weight});
        // The map is ordered by node and not by weight; sorting the heaviest first makes the cut
        // below drop the lightest links.
        std::stable_sort(merged.begin(), merged.end(),
                         [](const auto &a, const auto &b) { return a.weight > b.weight; });
        // The remaining weights aren't rescaled here: 0.4, 0.3, 0.2 and 0.1 leave three links that
        // sum to 0.9.
        if (merged.size() > 3) merged.resize(3);
        kept.push_back(merged);
    }
    return kept;
}

// Matches the whole text of an entry, final full stop included, not a part of it. The record must
// not be null, and its log items must be LogEntry objects, since they are cast without a check.
inline bool RoundTripTest::Logged(const NodeRecord *record, const std::string &text) const {
    for (int32_t i = 0; i < record->log.count; ++i) {
        if (static_cast<const LogEntry *>(record->log.items[i])->text == text) return true;
    }
    return false;
}

// The outer loop finds root bones and the inner one runs from each root to the next, the same span
// FileSkeleton collects, so a bone is compared within its own skeleton.
inline void RoundTripTest::CheckBones(const kiro::reader::ReadBackFile &file) {
    for (size_t c = 0; c < file.chunks.size(); ++c) {
        const kiro::reader::ReadBackChunk &chunk = file.chunks[c];
        // Both low flag bits together mark a root; a bone with only one of them set belongs to the
        // root before it.
        if (!chunk.bone || (chunk.object.flags & 0x3) != 0x3) continue;
        const FileSkeleton skeleton(file, c);
        for (size_t b = c; b < file.chunks.size(); ++b) {
            const kiro::reader::ReadBackChunk &bone = file.chunks[b];
            if (!bone.bone) continue;
            // The starting root carries the same bits, so it is exempt; without that the loop
            // would end before checking anything.
            if (b != c && (bone.object.flags & 0x3) == 0x3) break;
            INode *node = HostNode(bone.bone->name);
            ASSERT_NE(node, nullptr) << bone.bone->name;
            for (TimeValue t : SampleTimes()) {
                if (!SkeletonCompared(skeleton, t)) continue;
                // The pose read back is built from turns and places alone, so the host's matrix
                // goes through Unscaled before its axes are compared.
                const DMatrix host = model.World(node, t).Unscaled();
                const DMatrix read = skeleton.World(bone.object.nodeIndex, t);
                const std::string what = bone.bone->name + " at " + std::to_string(t);
                ExpectNear(read.Translation(), host.Translation(), 1e-3, what + " position");
                // Comparing the matrix rows avoids a false mismatch between quaternions q and -q,
                // which stand for the same turn.
                for (int axis = 0; axis < 3; ++axis) {
                    ExpectNear(D3{read.m[axis][0], read.m[axis][1], read.m[axis][2]},
                               D3{host.m[axis][0], host.m[axis][1], host.m[axis][2]}, 1e-4,
                               what + " axis " + std::to_string(axis));
                }
            }
        }
    }
}

// Checks one camera, light or target position at rest and in motion. It returns whether the block
// holds keys of any channel, even if every sample time was skipped. A null node is reported as a
// failure and gives false.
inline bool RoundTripTest::CheckPoint(const FileHierarchy &hierarchy, INode *node, uint32_t link,
                                      const std::array<float, 3> &rest, const kiro::reader::KeyBlockContents *keys,
                                      const std::string &what) {
    EXPECT_NE(node, nullptr) << what;
    if (node == nullptr) return false;
    ExpectNear(FromFileAxes(rest), model.World(node, 0).Translation(), 1e-3, what + " at rest");
    const kiro::reader::KeyBlockContents none;
    // Without a block the empty one stands in, so KeyedPosition returns the rest place and the
    // host must agree with a point that has no motion of its own.
    const kiro::reader::KeyBlockContents &block = keys != nullptr ? *keys : none;
    for (TimeValue t : SampleTimes()) {
        const ChannelKeys place = BlockChannel(block, "position");
        // The host's place is taken against the node the link names, or against null if the link
        // is no mesh or dummy. Scale is asked of the parent because a node's own scale doesn't
        // move its origin.
        if (!Compared(place, t, HostPlace(node, hierarchy.Has(link) ? HostNode(hierarchy.Name(link)) : nullptr)) ||
            !ChainCompared(hierarchy, link, t) || !ScaleHeld(node->GetParentNode(), t)) {
            continue;
        }
        // The keyed point is in the world as of the parent's rest, and Place then carries it
        // along. With a point at (5, 0, 0) and an unturned parent that went from (2, 0, 0) to (4,
        // 0, 0), the offset (3, 0, 0) lands at (7, 0, 0).
        const D3 placed = hierarchy.Place(link, KeyedPosition(block, t, FromFileAxes(rest)), t);
        ExpectNear(placed, model.World(node, t).Translation(), 1e-2, what + " at " + std::to_string(t));
    }
    return !block.keys.empty();
}

// Handles a light that has a target in the file but no target node in the host. There is no host
// point to compare with, so only the direction from light to target is checked; the distance to
// the target is left open.
inline bool RoundTripTest::CheckAim(const kiro::reader::LightBody &light, INode *node) {
    ExpectNear(Direction(FromFileAxes(light.position), FromFileAxes(light.target)), HostAim(node, 0), 1e-4,
               light.name + " aim at rest");
    const kiro::reader::KeyBlockContents none;
    const kiro::reader::KeyBlockContents &own = light.hasLightKeys ? light.lightKeys : none;
    const kiro::reader::KeyBlockContents &aim = light.hasTargetKeys ? light.targetKeys : none;
    for (TimeValue t : SampleTimes()) {
        // The two ends are read straight from their keys, with no parent motion applied, so only
        // lights directly below the scene root can be compared.
        if (!Compared(BlockChannel(own, "position"), t, HostPlace(node, nullptr)) ||
            !Compared(BlockChannel(aim, "position"), t, HostAimValue(node)) || node->GetParentNode() == nullptr ||
            !node->GetParentNode()->IsRootNode()) {
            continue;
        }
        // Both ends are evaluated at t, since the aim turns when either of them moves.
        const D3 from = KeyedPosition(own, t, FromFileAxes(light.position));
        const D3 to = KeyedPosition(aim, t, FromFileAxes(light.target));
        ExpectNear(Direction(from, to), HostAim(node, t), 1e-3, light.name + " aim at " + std::to_string(t));
    }
    return !aim.keys.empty();
}

// Returns how many of the checked points have keys: each true result adds one, so a camera with
// keyed eye and target adds two.
inline size_t RoundTripTest::CheckPlacedObjects(const kiro::reader::ReadBackFile &file) {
    const FileHierarchy hierarchy(file);
    size_t keyed = 0;
    for (const kiro::reader::ReadBackChunk &chunk : file.chunks) {
        // One word packs two parents: the low 16 bits for the object, the high 16 for its target.
        // 0x00030001 links the object to node 1 and its target to node 3.
        const uint32_t link = chunk.object.link & 0xFFFF, targetLink = chunk.object.link >> 16;
        if (chunk.camera) {
            const kiro::reader::CameraBody &camera = *chunk.camera;
            INode *node = HostNode(camera.name);
            keyed += CheckPoint(hierarchy, node, link, camera.eye, camera.hasEyeKeys ? &camera.eyeKeys : nullptr,
                                camera.name + " eye");
            // A missing camera is passed on as a null target, so CheckPoint reports it and nothing
            // is dereferenced.
            keyed += CheckPoint(hierarchy, node != nullptr ? node->GetTarget() : nullptr, targetLink, camera.target,
                                camera.hasTargetKeys ? &camera.targetKeys : nullptr, camera.name + " target");
        } else if (chunk.light) {
            const kiro::reader::LightBody &light = *chunk.light;
            INode *node = HostNode(light.name);
            keyed += CheckPoint(hierarchy, node, link, light.position, light.hasLightKeys ? &light.lightKeys : nullptr,
                                light.name);
            // A null node fails this condition and falls to the branch below, where CheckPoint
            // reports it.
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

// Nodes read from text are asked through the scene model, others through the host node. Hidden
// means not above zero, so a visibility of 0.01 still counts as shown.
inline bool RoundTripTest::HiddenAt(INode *node, TimeValue t) const {
    if (model.ReadFromText(node)) return !(model.Model().Visibility(model.Of(node), t) > 0.0);
    return !(node->GetVisibility(t) > 0.0f);
}

inline void RoundTripTest::CheckVisibility(const kiro::reader::ReadBackFile &file) {
    for (const kiro::reader::ReadBackChunk &chunk : file.chunks) {
        // A skinned mesh's chunk carries its skin and no keys: its visibility is none the file can hold.
        if (!chunk.mesh || chunk.mesh->hasSkin) continue;
        INode *node = HostNode(chunk.mesh->name);
        // A mesh without a host node is passed over here because CheckMeshes already asserts that
        // it exists.
        if (node == nullptr) continue;
        for (TimeValue t : SampleTimes()) {
            bool hidden = false;  // shown without keys
            const kiro::reader::BlockKey *first = nullptr;
            for (const kiro::reader::BlockKey &key : chunk.mesh->keys.keys) {
                const kiro::reader::KeyChannelValue *value = kiro::reader::FindChannel(key, "visibility");
                if (value == nullptr) continue;
                // Before the first visibility key its value holds, so a mesh whose first key hides
                // it is hidden from the start.
                if (first == nullptr) hidden = value->fields[0] != 0, first = &key;
                // Visibility steps and is never blended, and a key takes effect at its own tick.
                // With hidden at 100 and shown at 200, t = 150 is hidden and t = 200 is shown. The
                // last match wins, which relies on keys in time order.
                if (key.time <= t) hidden = value->fields[0] != 0;
            }
            EXPECT_EQ(hidden, HiddenAt(node, t)) << chunk.mesh->name << " visibility at " << t;
        }
    }
}

// Reads the channel's first field as the bits of a float and blends linearly. From 45 at tick 0 to
// 60 at tick 4800, tick 1600 gives u = 1/3 and so 50.
inline double RoundTripTest::KeyedFloat(const kiro::reader::KeyBlockContents &block, const char *channel, TimeValue t,
                                        double rest) {
    return Keyed<double>(
        block, channel, t, rest, [](const kiro::reader::KeyChannelValue &v) { return FieldFloat(v.fields[0]); },
        [](double a, double b, double u) { return a + (b - a) * u; });
}

// Unpacks the colour before blending, because blending the packed word would carry one component
// into the next. 0xFF8000 unpacks to (255, 128, 0); halfway from black it gives (127.5, 64, 0),
// unrounded.
inline D3 RoundTripTest::KeyedColor(const kiro::reader::KeyBlockContents &block, TimeValue t, uint32_t rest) {
    auto unpack = [](uint32_t c) { return D3{double(c >> 16 & 0xFF), double(c >> 8 & 0xFF), double(c & 0xFF)}; };
    return Keyed<D3>(
        block, "colour", t, unpack(rest), [&](const kiro::reader::KeyChannelValue &v) { return unpack(v.fields[0]); },
        [](const D3 &a, const D3 &b, double u) {
            return D3{a[0] + (b[0] - a[0]) * u, a[1] + (b[1] - a[1]) * u, a[2] + (b[2] - a[2]) * u};
        });
}

inline void RoundTripTest::CheckLensesAndColors(const kiro::reader::ReadBackFile &file) {
    const host_model::Scene &scene = model.Model();
    for (const kiro::reader::ReadBackChunk &chunk : file.chunks) {
        if (chunk.camera) {
            const kiro::reader::CameraBody &camera = *chunk.camera;
            INode *node = HostNode(camera.name);
            // The expected values come from the scene model, so only nodes read from text can be
            // checked.
            if (node == nullptr || !model.ReadFromText(node)) continue;
            const host_model::Node &lens = model.Of(node);
            const HostValue host = [&](TimeValue t) { return std::vector<double>{scene.FieldOfView(lens, t)}; };
            const kiro::reader::KeyBlockContents none;
            const kiro::reader::KeyBlockContents &keys = camera.hasEyeKeys ? camera.eyeKeys : none;
            const ChannelKeys channel = BlockChannel(keys, "field of view");
            for (TimeValue t : SampleTimes()) {
                if (!Compared(channel, t, host)) continue;
                // The model gives radians and the file degrees: a quarter turn of pi / 2 is
                // compared as 90.
                EXPECT_NEAR(KeyedFloat(keys, "field of view", t, camera.fov),
                            scene.FieldOfView(lens, t) / host_model::kRadiansPerDegree, 1e-3)
                    << camera.name << " field of view at " << t;
            }
        } else if (chunk.light) {
            const kiro::reader::LightBody &light = *chunk.light;
            INode *node = HostNode(light.name);
            if (node == nullptr || !model.ReadFromText(node)) continue;
            const host_model::Node &lamp = model.Of(node);
            // The files hold each component as a byte, from 0 to 1 of the host's.
            auto bytes = [&](TimeValue t) {
                const D3 c = scene.Color(lamp, t);
                D3 out;
                // Clamping comes before scaling, so an overbright 1.5 is expected as 255 and a
                // negative component as 0.
                for (int i = 0; i < 3; ++i) out[i] = std::clamp(c[i], 0.0, 1.0) * 255.0;
                return out;
            };
            const HostValue host = [&](TimeValue t) {
                const D3 c = bytes(t);
                return std::vector<double>{c[0], c[1], c[2]};
            };
            const kiro::reader::KeyBlockContents none;
            const kiro::reader::KeyBlockContents &keys = light.hasLightKeys ? light.lightKeys : none;
            const ChannelKeys channel = BlockChannel(keys, "colour");
            for (TimeValue t : SampleTimes()) {
                if (!Compared(channel, t, host)) continue;
                const D3 file = KeyedColor(keys, t, light.color), want = bytes(t);
                for (int i = 0; i < 3; ++i) {
                    // Rounding to a whole byte can be off by half: 0.5 in the host is 127.5,
                    // stored as 127 or 128. The extra 0.001 leaves room for floating point error.
                    EXPECT_NEAR(file[i], want[i], 0.501) << light.name << " colour component " << i << " at " << t;
                }
            }
            // The multiplier and the attenuation distances, reduced to straight runs by their slopes: within
            // half a slope step (1 / 2^21 a tick) of the host over each run.
            struct Parameter {
                const char *channel;
                const host_model::Curve *curve;
                // The host's value when the node has no curve, and the chunk's own value when the
                // channel has no keys.
                double neutral, rest;
            };
            const Parameter parameters[] = {
                {"multiplier", lamp.intensity.get(), 1.0, light.multiplier},
                {"near attenuation", lamp.atten[0].get(), 0.0, light.attenuationStart},
                {"far attenuation", lamp.atten[1].get(), 0.0, light.attenuationEnd},
            };
            for (const Parameter &p : parameters) {
                // Only an omni light's chunk holds the distances it attenuates by.
                if (p.channel != parameters[0].channel && !light.hasAttenuation) continue;
                const ChannelKeys keyed = BlockChannel(keys, p.channel);
                // Skipped only when neither side is animated. A host curve without file keys is
                // still held against the chunk's value, and file keys without a curve against the
                // neutral value.
                if (keyed.times.empty() && p.curve == nullptr) continue;
                auto value = [&](TimeValue t) { return p.curve != nullptr ? p.curve->At(t)[0] : p.neutral; };
                const HostValue hostValue = [&](TimeValue t) { return std::vector<double>{value(t)}; };
                for (TimeValue t : SampleTimes()) {
                    if (!Compared(keyed, t, hostValue)) continue;
                    // The tolerance grows with the value: 0.005 up to a magnitude of 1, but 1.0
                    // for a distance of 200.
                    EXPECT_NEAR(KeyedFloat(keys, p.channel, t, p.rest), value(t),
                                5e-3 * std::max(1.0, std::fabs(value(t))))
                        << light.name << " " << p.channel << " at " << t;
                }
            }
        }
    }
}

}  // namespace roundtrip_test
