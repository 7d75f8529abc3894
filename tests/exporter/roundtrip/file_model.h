// What a reader makes of an exported file, in the host's axes: mesh vertices placed in the world, bone
// poses at a time from their rest poses and keys, and skinned vertices moved by those poses.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "reader/read_back.h"
#include "roundtrip/model_binding.h"

namespace roundtrip_test {

// A stored (x, z, y) triple in the host's axes.
inline D3 FromFileAxes(const float *p) { return D3{p[0], p[2], p[1]}; }
inline D3 FromFileAxes(const std::array<float, 3> &p) { return FromFileAxes(p.data()); }

// A stored rotation (x, z, y, w) as the host's rotation rows.
inline DMatrix RotationOf(double x, double zStored, double yStored, double w) {
    return host_model::Turning(Q4{x, yStored, zStored, w});
}
inline DMatrix RotationOf(const float *q) { return RotationOf(q[0], q[1], q[2], q[3]); }

inline float FieldFloat(uint32_t bits) {
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The keys of a channel read linearly: the value at t between the keys around it, held before the first
// and after the last; rest without keys.
template <typename Value, typename Read, typename Blend>
Value Keyed(const kiro::reader::KeyBlockContents &block, const char *channel, TimeValue t, Value rest, Read read,
            Blend blend) {
    const kiro::reader::BlockKey *before = nullptr;
    const kiro::reader::BlockKey *after = nullptr;
    for (const kiro::reader::BlockKey &key : block.keys) {
        if (kiro::reader::FindChannel(key, channel) == nullptr) continue;
        if (key.time <= t) before = &key;
        if (key.time >= t && after == nullptr) after = &key;
    }
    if (before == nullptr && after == nullptr) return rest;
    if (before == nullptr) return read(*kiro::reader::FindChannel(*after, channel));
    if (after == nullptr || after->time == before->time) return read(*kiro::reader::FindChannel(*before, channel));
    const double u = static_cast<double>(t - before->time) / (after->time - before->time);
    return blend(read(*kiro::reader::FindChannel(*before, channel)), read(*kiro::reader::FindChannel(*after, channel)),
                 u);
}
inline D3 KeyedPosition(const kiro::reader::KeyBlockContents &block, TimeValue t, const D3 &rest) {
    return Keyed<D3>(
        block, "position", t, rest,
        [](const kiro::reader::KeyChannelValue &v) {
            const float p[3] = {FieldFloat(v.fields[0]), FieldFloat(v.fields[1]), FieldFloat(v.fields[2])};
            return FromFileAxes(p);
        },
        [](const D3 &a, const D3 &b, double u) {
            return D3{a[0] + (b[0] - a[0]) * u, a[1] + (b[1] - a[1]) * u, a[2] + (b[2] - a[2]) * u};
        });
}
inline DMatrix KeyedRotation(const kiro::reader::KeyBlockContents &block, TimeValue t, const Q4 &rest) {
    const Q4 q = Keyed<Q4>(
        block, "rotation", t, rest,
        [](const kiro::reader::KeyChannelValue &v) {
            return Q4{FieldFloat(v.fields[0]), FieldFloat(v.fields[1]), FieldFloat(v.fields[2]),
                      FieldFloat(v.fields[3])};
        },
        // From one key to the next as they are written, as the engine turns: keys of opposite signs take
        // the long way round.
        [](const Q4 &a, const Q4 &b, double u) {
            const double dot = a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
            const double angle = std::acos(std::clamp(dot, -1.0, 1.0));
            const double sa = std::sin(angle);
            const double wa = sa > 1e-9 ? std::sin((1 - u) * angle) / sa : 1 - u;
            const double wb = sa > 1e-9 ? std::sin(u * angle) / sa : u;
            return Q4{a[0] * wa + b[0] * wb, a[1] * wa + b[1] * wb, a[2] * wa + b[2] * wb, a[3] * wa + b[3] * wb};
        });
    return RotationOf(q[0], q[1], q[2], q[3]);
}

// A channel's keys as a comparison with the host needs them: their times, whether they are TCB keys (between
// which the engine draws its own spline), and whether the channel holds its end keys beyond them (0x20002;
// beyond its keys the reader holds a channel's end key, and only a held end is the host's own).
struct ChannelKeys {
    std::vector<TimeValue> times;
    bool tcb = false;
    bool holdsEnds = true;
};

inline ChannelKeys BlockChannel(const kiro::reader::KeyBlockContents &block, const char *channel) {
    ChannelKeys keys;
    for (const kiro::reader::BlockKey &key : block.keys) {
        if (const kiro::reader::KeyChannelValue *value = kiro::reader::FindChannel(key, channel)) {
            keys.times.push_back(key.time);
            keys.tcb = keys.tcb || value->tcb;
        }
    }
    for (const kiro::reader::ChannelWord &word : block.words) {
        if (word.channel == channel && word.word != 0x20002) keys.holdsEnds = false;
    }
    return keys;
}

// One skeleton of a file: its BON chunks from a root chunk to the next root, by bone index.
class FileSkeleton {
public:
    FileSkeleton(const kiro::reader::ReadBackFile &file, size_t rootChunk) {
        for (size_t i = rootChunk; i < file.chunks.size(); ++i) {
            const kiro::reader::ReadBackChunk &chunk = file.chunks[i];
            if (!chunk.bone) continue;
            const bool root = (chunk.object.flags & 0x3) == 0x3;
            if (root && i != rootChunk) break;
            bones_.push_back(Entry{&*chunk.bone, root, chunk.object.nodeIndex, chunk.object.link});
        }
    }
    const std::string &Name() const { return bones_.front().body->name; }
    size_t Count() const { return bones_.size(); }
    // Bone i in chunk order: its body, whether it is the root, and its parent's index.
    const kiro::reader::BoneBody &BodyAt(size_t i) const { return *bones_[i].body; }
    bool RootAt(size_t i) const { return bones_[i].root; }
    uint32_t LinkAt(size_t i) const { return bones_[i].link; }
    // The bone whose chunk carries that index, or null.
    const kiro::reader::BoneBody *Bone(uint32_t index) const {
        const Entry *entry = Find(index);
        return entry != nullptr ? entry->body : nullptr;
    }

    // The world pose of a bone at t: a root from its keys (world), any other bone from its rotation keys
    // relative to its parent, at its rest offset in its parent's frame.
    DMatrix World(uint32_t index, TimeValue t) const {
        const Entry *entry = Find(index);
        if (entry == nullptr) return DMatrix{};
        if (entry->root) {
            const DMatrix rotation = KeyedRotation(entry->body->keys, t, RestRotation(*entry->body));
            const D3 position = KeyedPosition(entry->body->keys, t, FromFileAxes(entry->body->position));
            return rotation.Then(Translate(position[0], position[1], position[2]));
        }
        const DMatrix parentRest = Rest(entry->link);
        const D3 offset = parentRest.Inverse().Apply(FromFileAxes(entry->body->position));
        return KeyedRotation(entry->body->keys, t, RestRotation(*entry->body))
            .Then(Translate(offset[0], offset[1], offset[2]))
            .Then(World(entry->link, t));
    }
    DMatrix Rest(uint32_t index) const {
        const Entry *entry = Find(index);
        if (entry == nullptr) return DMatrix{};
        const D3 p = FromFileAxes(entry->body->position);
        if (entry->root) return RotationOf(entry->body->rotation).Then(Translate(p[0], p[1], p[2]));
        const DMatrix parentRest = Rest(entry->link);
        const D3 offset = parentRest.Inverse().Apply(p);
        return RotationOf(entry->body->rotation).Then(Translate(offset[0], offset[1], offset[2])).Then(parentRest);
    }

private:
    static Q4 RestRotation(const kiro::reader::BoneBody &bone) {
        return Q4{bone.rotation[0], bone.rotation[1], bone.rotation[2], bone.rotation[3]};
    }
    struct Entry {
        const kiro::reader::BoneBody *body;
        bool root;
        uint32_t index;
        uint32_t link;
    };
    const Entry *Find(uint32_t index) const {
        for (const Entry &entry : bones_) {
            if (entry.index == index) return &entry;
        }
        return nullptr;
    }

    std::vector<Entry> bones_;
};

// The meshes and dummies of a file as the engine places them: a node at its position moved by its keys
// (a displacement and a turn from its rest placement), below its parent by the parent's world transform
// of the point relative to the parent's position. A skinned mesh is a node too, at the origin and without
// keys: the engine holds its vertices in the world and moves them by its world transform, its parents',
// on top of its bones' poses.
class FileHierarchy {
public:
    explicit FileHierarchy(const kiro::reader::ReadBackFile &file) {
        for (const kiro::reader::ReadBackChunk &chunk : file.chunks) {
            if (chunk.mesh) {
                const D3 position = chunk.mesh->hasSkin ? D3{0, 0, 0} : FromFileAxes(chunk.mesh->position);
                nodes_[chunk.object.nodeIndex] =
                    Node{position, &chunk.mesh->keys, chunk.object.link & 0xFFFF, chunk.mesh->name};
            } else if (chunk.helper) {
                nodes_[chunk.object.nodeIndex] = Node{FromFileAxes(chunk.helper->position), &chunk.helper->keys,
                                                      chunk.object.link & 0xFFFF, chunk.helper->name};
            }
        }
    }
    // The meshes and dummies placed by their keys: whether one has that index, its keys, its parent's
    // index and its name.
    bool Has(uint32_t index) const { return nodes_.count(index) != 0; }
    const kiro::reader::KeyBlockContents &Keys(uint32_t index) const { return *nodes_.at(index).keys; }
    uint32_t Link(uint32_t index) const { return nodes_.at(index).link; }
    const std::string &Name(uint32_t index) const { return nodes_.at(index).name; }
    // The node's transform at t of a point given relative to its position.
    DMatrix World(uint32_t index, TimeValue t) const {
        const auto found = nodes_.find(index);
        if (found == nodes_.end()) return DMatrix{};
        const Node &node = found->second;
        const D3 moved = KeyedPosition(*node.keys, t, D3{0, 0, 0});
        D3 at{node.position[0] + moved[0], node.position[1] + moved[1], node.position[2] + moved[2]};
        const auto parent = nodes_.find(node.link);
        if (parent == nodes_.end())
            return KeyedRotation(*node.keys, t, Q4{0, 0, 0, 1}).Then(Translate(at[0], at[1], at[2]));
        for (int j = 0; j < 3; ++j) at[j] -= parent->second.position[j];
        return KeyedRotation(*node.keys, t, Q4{0, 0, 0, 1})
            .Then(Translate(at[0], at[1], at[2]))
            .Then(World(node.link, t));
    }
    // A point of a camera, light or target linked to the node of that index, given in the world at the
    // parent's rest, as the engine places it at t: carried by the parent's motion away from its rest.
    // A point linked to no mesh or dummy stays where it is.
    D3 Place(uint32_t link, const D3 &point, TimeValue t) const {
        const auto parent = nodes_.find(link);
        if (parent == nodes_.end()) return point;
        const D3 &rest = parent->second.position;
        return World(link, t).Apply(D3{point[0] - rest[0], point[1] - rest[1], point[2] - rest[2]});
    }

private:
    struct Node {
        D3 position;
        const kiro::reader::KeyBlockContents *keys;
        uint32_t link;
        std::string name;
    };
    std::map<uint32_t, Node> nodes_;
};

// The skeleton of the file whose root bone has that name, or none.
inline std::optional<FileSkeleton> FindFileSkeleton(const kiro::reader::ReadBackFile &file, const std::string &root) {
    for (size_t i = 0; i < file.chunks.size(); ++i) {
        const kiro::reader::ReadBackChunk &chunk = file.chunks[i];
        if (chunk.bone && (chunk.object.flags & 0x3) == 0x3 && chunk.bone->name == root) return FileSkeleton(file, i);
    }
    return std::nullopt;
}

// A mesh chunk's vertex i in the world at rest.
inline D3 FileWorldVertex(const kiro::reader::MeshBody &mesh, size_t i) {
    const std::array<float, 3> &v = mesh.vertices[i];
    const float p[3] = {v[0] + mesh.position[0], v[1] + mesh.position[1], v[2] + mesh.position[2]};
    return FromFileAxes(p);
}

// A skinned mesh chunk's vertex i moved by its skeleton's poses at t, as the engine sums it, then by the mesh's
// world transform, which its link to a parent gives it (the engine's skinning matrices are that transform
// times the bones' poses).
inline D3 FileSkinnedVertex(const kiro::reader::MeshBody &mesh, const FileSkeleton &skeleton,
                            const FileHierarchy &hierarchy, uint32_t index, size_t i, TimeValue t) {
    const D3 rest = FileWorldVertex(mesh, i);
    const kiro::reader::SkinVertex &record = mesh.skin[i];
    D3 out{0, 0, 0};
    for (int m = 0; m < 3; ++m) {
        if (record.bones[m] == 0xFF) break;
        const DMatrix move = skeleton.Rest(record.bones[m]).Inverse().Then(skeleton.World(record.bones[m], t));
        const D3 p = move.Apply(rest);
        for (int j = 0; j < 3; ++j) out[j] += p[j] * record.weights[m];
    }
    return hierarchy.World(index, t).Apply(out);
}

}  // namespace roundtrip_test
