// Where the round trip compares the file and the preview with the host: the host's values as the samplers
// measure them, and the rule that says at which sample times the engine must give what the host gives.
#pragma once

#include "roundtrip/roundtrip_fixture.h"

namespace roundtrip_test {

// The returned sampler reads the host only when called, so the fixture and both nodes must outlive
// it. With a link, the place is taken through the inverse of the link's full matrix, scale left
// in; with a null link it is the place in the world.
inline RoundTripTest::HostValue RoundTripTest::HostPlace(INode *node, INode *link) const {
    return [this, node, link](TimeValue t) {
        const DMatrix local =
            link != nullptr ? model.World(node, t).Then(model.World(link, t).Inverse()) : model.World(node, t);
        const D3 p = local.Translation();
        return std::vector<double>{p[0], p[1], p[2]};
    };
}

// Scale is stripped from both matrices before the link's is inverted, so a scaled parent cannot
// leak into the turn. The nine entries are compared instead of a quaternion, whose two signs stand
// for the same turn.
inline RoundTripTest::HostValue RoundTripTest::HostTurn(INode *node, INode *link) const {
    return [this, node, link](TimeValue t) {
        const DMatrix world = model.World(node, t).Unscaled();
        const DMatrix local = link != nullptr ? world.Then(model.World(link, t).Unscaled().Inverse()) : world;
        std::vector<double> rows;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) rows.push_back(local.m[i][j]);
        return rows;
    };
}

// The aim is the node's negated third axis, of unit length because the scale is removed first.
inline D3 RoundTripTest::HostAim(INode *node, TimeValue t) const {
    const DMatrix world = model.World(node, t).Unscaled();
    return D3{-world.m[2][0], -world.m[2][1], -world.m[2][2]};
}

inline RoundTripTest::HostValue RoundTripTest::HostAimValue(INode *node) const {
    return [this, node](TimeValue t) {
        const D3 p = model.World(node, t).Translation(), a = HostAim(node, t);
        return std::vector<double>{p[0], p[1], p[2], a[0], a[1], a[2]};
    };
}

// Gives twelve numbers, three rows of turn and one of place. For a bone that is not the root the
// place is zeroed, so only its turn relative to the parent counts; such a bone must have a parent,
// which is read without a check.
inline RoundTripTest::HostValue RoundTripTest::BonePose(INode *bone, bool root) const {
    return [this, bone, root](TimeValue t) {
        const DMatrix world = model.World(bone, t).Unscaled();
        const DMatrix pose = root ? world : world.Then(model.World(bone->GetParentNode(), t).Unscaled().Inverse());
        std::vector<double> v;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 3; ++j) v.push_back(root || i < 3 ? pose.m[i][j] : 0.0);
        return v;
    };
}

inline D3 RoundTripTest::Direction(const D3 &from, const D3 &to) {
    const D3 d{to[0] - from[0], to[1] - from[1], to[2] - from[2]};
    const double n = std::hypot(d[0], d[1], d[2]);
    // Two points that coincide give the zero vector instead of a division by zero.
    return n > 0 ? D3{d[0] / n, d[1] / n, d[2] / n} : d;
}

// The tolerance grows with the largest entry of a but never falls below that for 1: entries up to
// 1 may differ by 1e-9, an entry of 100 allows 1e-7. b must be at least as long as a.
inline bool RoundTripTest::Same(const std::vector<double> &a, const std::vector<double> &b) {
    double size = 1.0, d = 0.0;
    for (size_t i = 0; i < a.size(); ++i) {
        size = std::max(size, std::fabs(a[i]));
        d = std::max(d, std::fabs(a[i] - b[i]));
    }
    return d <= 1e-9 * size;
}

inline std::vector<TimeValue> RoundTripTest::SamplerTimes(uint32_t step) const {
    const Interval range = utility.ip->GetAnimRange();
    const int64_t frame = GetTicksPerFrame(), frames = step > 0 ? step : 1, end = range.End();
    std::vector<TimeValue> times;
    for (int64_t t = range.Start(); t <= end;) {
        times.push_back(static_cast<TimeValue>(t));
        // Without this break the loop would never finish, since the clamp below keeps returning
        // end.
        if (t == end) break;
        // At 160 ticks a frame and a step of 1, a start of -250 gives -1 + 1 = 0 and skips -160,
        // while -100 gives 0 + 1 and lands on 160. The clamp makes the range's end a sample even
        // off a frame.
        t = std::min((t / frame + frames) * frame, end);  // the division truncates toward zero
    }
    // The tick the placements are taken at, wherever the steps pass it.
    if (range.Start() < 0 && end > 0 && !std::binary_search(times.begin(), times.end(), 0))
        times.insert(std::upper_bound(times.begin(), times.end(), 0), 0);
    return times;
}

// Keeps the times of the records that carry one of the given bits, in list order; Compared needs
// them ascending. A tcbBit of 0 leaves tcb untouched.
inline ChannelKeys RoundTripTest::TrackChannel(const KeyTrack *track, uint32_t bits, uint32_t tcbBit, uint32_t word) {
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

// Climbs from the node to just below the root and compares each axis length with its length at
// tick 0, within one part in ten thousand. One changed ancestor is enough to fail.
inline bool RoundTripTest::ScaleHeld(INode *node, TimeValue t) {
    for (; node != nullptr && !node->IsRootNode(); node = node->GetParentNode()) {
        const Matrix3 now = node->GetNodeTM(t), rest = node->GetNodeTM(0);
        for (int axis = 0; axis < 3; ++axis) {
            if (std::fabs(Length(now.GetRow(axis)) - Length(rest.GetRow(axis))) > 1e-4f * Length(rest.GetRow(axis)))
                return false;
        }
    }
    return true;
}

// Decides whether the engine can be held to the host's value at t. Key times count first, then
// times outside the keys, then the gap between two keys, where the answer depends on what the
// sampler saw in it.
inline bool RoundTripTest::Compared(const ChannelKeys &keys, TimeValue t, const HostValue &host, uint32_t step) const {
    if (compareBetweenKeys) return true;
    if (std::find(keys.times.begin(), keys.times.end(), t) != keys.times.end()) return true;
    const std::vector<TimeValue> times = SamplerTimes(step);
    if (keys.times.empty() || t < keys.times.front() || t > keys.times.back()) {
        // Without keys, or beyond them, a channel holds what its sampler saw there; a sampler that steps
        // over frames sees nothing of what the host does between its samples.
        if (!std::binary_search(times.begin(), times.end(), t)) return false;
        return keys.times.empty() || keys.holdsEnds;
    }
    if (keys.tcb) return false;
    // t now lies strictly between the first and last key and on neither, so both neighbours exist.
    const auto after = std::upper_bound(keys.times.begin(), keys.times.end(), t);
    const TimeValue from = *(after - 1), to = *after;
    const auto at = std::lower_bound(times.begin(), times.end(), to);
    // Between neighbouring samples the engine runs straight, and what the host does there no sampler
    // sees: a range that starts off a frame before 0 steps from its start to 0, past a frame.
    if (at == times.begin() || *(at - 1) <= from) return false;
    if (!Same(host(from), host(*(at - 1)))) return true;  // the host moves between the keys
    const Interval range = utility.ip->GetAnimRange();
    // The host held still from this key to the last sample before the next one. With keys at 0 and
    // 480 and samples each 160, it may stand until 320 while the engine already moves from 0, so a
    // gap opening at the later of the range's start and 0 is left out.
    if (from == (range.Start() > 0 ? range.Start() : 0)) return false;
    if (from < 0) return true;
    const auto fromAt = std::lower_bound(times.begin(), times.end(), from);
    // Asks whether the opening key ended a movement: if the host's value differs from the sample
    // just before it, the hold that follows is not compared.
    const bool changed =
        fromAt != times.begin() && fromAt != times.end() && *fromAt == from && !Same(host(*(fromAt - 1)), host(from));
    return !changed;
}

// A node's place in the world depends on each link above it, so one channel that cannot be
// compared at t rules out the chain. The depth limit ends the walk if the links form a loop.
inline bool RoundTripTest::ChainCompared(const FileHierarchy &hierarchy, uint32_t index, TimeValue t) {
    for (size_t depth = 0; hierarchy.Has(index) && depth < 512; ++depth, index = hierarchy.Link(index)) {
        INode *node = HostNode(hierarchy.Name(index));
        INode *link = hierarchy.Has(hierarchy.Link(index)) ? HostNode(hierarchy.Name(hierarchy.Link(index))) : nullptr;
        const kiro::reader::KeyBlockContents &keys = hierarchy.Keys(index);
        if (!Compared(BlockChannel(keys, "position"), t, HostPlace(node, link)) ||
            !Compared(BlockChannel(keys, "rotation"), t, HostTurn(node, link))) {
            return false;
        }
    }
    return true;
}

inline bool RoundTripTest::BoneCompared(const KeyTrack *track, INode *bone, bool root, TimeValue t) const {
    if (track == nullptr) return true;
    const uint32_t step = utility.context.boneSampleRate;
    // Place and turn keys are both judged against the whole pose, with no TCB bit and with the
    // ends held.
    return Compared(TrackChannel(track, 0x01u, 0u, 0x20002), t, BonePose(bone, root), step) &&
           Compared(TrackChannel(track, 0x04u, 0u, 0x20002), t, BonePose(bone, root), step);
}

// One bone that cannot be compared at t rules out the whole skeleton; bones the host has no node
// for are passed over.
inline bool RoundTripTest::SkeletonCompared(const FileSkeleton &skeleton, TimeValue t) {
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

}  // namespace roundtrip_test
