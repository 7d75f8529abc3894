// The node samplers and the rules they share: key-copy classes, out-of-range types, TCB units and
// per-frame stepping with change keys.
#include "animation/controller_sampling.h"

#include <algorithm>
#include <cstring>

#include <decomp.h>

#include "animation/node_tracks.h"
#include "scene/record_tables.h"
#include "scene/records.h"
#include "state/exporter_utility.h"

const char kPositionSampledNote[] = "The position keys had been sampled.";
const char kRotationSampledNote[] = "The rotation keys had been sampled.";
const char kVisibilitySampledNote[] = "The visibility keys had been sampled.";

namespace {

// Component-wise exact comparison (+0 equals -0), as the change-key rule wants.
struct Position3 {
    float x, y, z;
    bool operator==(const Position3 &o) const { return x == o.x && y == o.y && z == o.z; }
};
struct Rotation4 {
    float x, y, z, w;
    bool operator==(const Rotation4 &o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
};

// q, or -q, whichever lies on reference's side: the same turn, written so that the engine, which
// interpolates two keys as they are written, turns between them the short way, as the host does. The
// engine's own alignment decides, as it does for the bone samplers.
Rotation4 AlignedTo(const Rotation4 &reference, const Rotation4 &q) {
    const Quaternion side{reference.x, reference.y, reference.z, reference.w};
    Quaternion aligned{q.x, q.y, q.z, q.w};
    AlignQuaternion(&side, &aligned);
    return Rotation4{aligned.x, aligned.y, aligned.z, aligned.w};
}

// Host Y and Z exchanged.
Position3 Swizzle(const Point3 &p) { return Position3{p.x, p.z, p.y}; }
Rotation4 Swizzle(const Quat &q) { return Rotation4{q.x, q.z, q.y, q.w}; }

Point3 Translation(const Matrix3 &m) {
    AffineParts parts;
    decomp_affine(m, &parts);
    return parts.t;
}

Quat NormalizedRotation(const Matrix3 &m) {
    AffineParts parts;
    decomp_affine(m, &parts);
    Quat q = parts.q;
    q.Normalize();
    return q;
}

bool IsMeshOrDummy(const NodeRecord *record) {
    const uint32_t kind = record->kindFlags & NODE_KIND_MASK;
    return kind == NODE_MESH || kind == NODE_DUMMY;
}

bool IsClass(Control *controller, unsigned long first) { return controller->ClassID() == Class_ID(first, 0); }

// Hidden when the value is not greater than 0, read on the float's bits so that -0.0 is hidden too.
uint8_t HiddenByte(float value) {
    int32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits <= 0 ? 1 : 0;
}

uint32_t OutOfRangeNibble(int type) {
    switch (type) {
    case ORT_CONSTANT: return 2;
    case ORT_CYCLE: return 3;
    case ORT_LOOP: return 4;
    case ORT_OSCILLATE: return 5;
    case ORT_LINEAR: return 6;
    case ORT_IDENTITY:
    case ORT_RELATIVE_REPEAT: return 1;
    default: return 0;
    }
}

// The host keys a node relative to its host parent; a track whose link to that parent is cut holds
// world values, which only sampling gives while the parent moves or turns. So keys are copied only
// under a linked parent or at the top of the scene.
bool KeysInTrackFrame(INode *node, bool linked) {
    INode *hostParent = node->GetParentNode();
    return linked || hostParent == nullptr || hostParent->IsRootNode();
}

// The turn copied rotation keys are taken relative to: the turn the controller plays at tick 0, carried by
// the parent's rotation at tick 0. The files and the preview turn the node by each key's turn away from it,
// on vertices and children placed by the node's transform at tick 0, whatever its scale. The rotation
// decomp_affine finds in that transform is not always that turn: a scale that flips one or two axes (and
// so a mirror by any sign pattern but all three) puts a half turn into it that the keys do not hold, which
// would turn the whole node over.
Quat CopiedKeysReference(Control *controller, const Quat &qp) {
    Quat atZero;
    Interval valid = FOREVER;
    controller->GetValue(0, &atZero, valid);
    atZero.Normalize();
    return atZero * qp;
}

void AddNoteWhenKeysGrew(NodeRecord *record, const KeyTrack *track, uint32_t before, const char *note) {
    if (track->keyCount != before) AddLogEntry(&record->log, note);
}

// The tick the preview and the files take their placements at: a track without keys plays this value.
constexpr TimeValue kPlacementTime = 0;

// True when the host says that what it gives at the range's start holds from the placement's tick to
// the range's end (valid: the ticks over which that value holds). Every sample would then be the
// placement, so the sampler takes none.
bool HoldsThroughRange(const Interval &valid, const SamplingClock &clock) {
    const TimeValue from = std::min(clock.start, kPlacementTime), to = std::max(clock.end, kPlacementTime);
    return !valid.Empty() && valid.Start() <= from && valid.End() >= to;
}

// The ticks over which a channel's value at t holds, as the host says: a position channel gives a point,
// a rotation or scale channel a turn or a point. Null holds for ever.
template <typename Value>
Interval ChannelHolds(Control *channel, TimeValue t) {
    Interval valid = FOREVER;
    if (channel != nullptr) {
        Value value;
        channel->GetValue(t, &value, valid);
    }
    return valid;
}

// Whether what a sampler measures holds through the range. Keyed in its parent's frame, a node's place
// is its position channel's and its turn its rotation and scale channels' (undoing a moving parent only
// adds the rounding of it); in the world, its world transform holds only as long as its parents' do.
bool PlaceHolds(INode *node, Control *position, bool local, bool objectFrame, const SamplingClock &clock) {
    if (local) return HoldsThroughRange(ChannelHolds<Point3>(position, clock.start), clock);
    Interval valid = FOREVER;
    if (objectFrame) {
        node->GetObjTMAfterWSM(clock.start, &valid);
    } else {
        node->GetNodeTM(clock.start, &valid);
    }
    return HoldsThroughRange(valid, clock);
}

bool TurnHolds(INode *node, Control *rotation, bool local, const SamplingClock &clock) {
    if (!local) return PlaceHolds(node, nullptr, false, false, clock);
    Control *tm = node->GetTMController();
    Interval valid = ChannelHolds<Quat>(rotation, clock.start);
    valid &= ChannelHolds<Point3>(tm != nullptr ? tm->GetScaleController() : nullptr, clock.start);
    return HoldsThroughRange(valid, clock);
}

// Steps t over the range's sample times, every whole frame. The track starts from what it plays without
// keys, the value at the placement's tick, and its last sample time at FirstLastSampleTime: a range that
// starts where the node stands elsewhere (it moved before the range) keys that place at the start, even
// when it holds still through the whole range; a value held from the range's start through the
// placement's tick keys nothing until its first change, ramped from that tick, and one held up to a
// change before it is keyed at the sample before the change (ChangeKey). Nothing is sampled when the
// value holds through the range.
template <typename Value, typename Measure, typename Sample>
void ForEachFrame(KeyTrack *track, const SamplingClock &clock, bool holds, Value &current, Measure measure,
                  Sample sample) {
    track->lastSampleTime = FirstLastSampleTime(clock);
    if (clock.start > clock.end || holds) return;
    current = measure(kPlacementTime);
    ForEachSampleTime(clock.start, clock.end, clock.ticksPerFrame, 1, sample);
}

}  // namespace

bool LinkedToParent(const NodeRecord *record, int which) {
    if (which != 1 && (record->kindFlags & NODE_SKINNED) != 0) return false;  // placed by its bones alone
    INode *link = which == 1 ? record->targetLink : record->parent;
    return link != nullptr && FindLinkCarrier(theExporterUtility.nodes, link) != nullptr;
}

int32_t IsKeyCopyController(Control *controller) {
    if (controller == nullptr || controller->ClassID().PartB() != 0) return 0;
    switch (controller->ClassID().PartA()) {
    case LININTERP_FLOAT_CLASS_ID:
    case LININTERP_POSITION_CLASS_ID:
    case LININTERP_ROTATION_CLASS_ID:
    case TCBINTERP_FLOAT_CLASS_ID:
    case TCBINTERP_POSITION_CLASS_ID:
    case TCBINTERP_POINT3_CLASS_ID: return 1;
    default: return 0;
    }
}

uint32_t GetControllerExtrapolation(Control *controller) {
    if (controller == nullptr) return 0;
    return OutOfRangeNibble(controller->GetORT(ORT_BEFORE)) | (OutOfRangeNibble(controller->GetORT(ORT_AFTER)) << 16);
}

void SetKeyRecordTCB(TcbBlock *block, float tension, float continuity, float bias, float easeIn, float easeOut) {
    block->tension = tension;
    block->continuity = continuity;
    block->bias = bias;
    block->easeIn = easeIn * 0.02f;
    block->easeOut = easeOut * 0.02f;
}

void SamplePositionKeys(NodeRecord *record, Control *controller, int which, KeyTrack *track,
                        const SamplingClock &clock) {
    if (record == nullptr || controller == nullptr || track == nullptr) return;
    INode *node = which == 1 ? record->node->GetTarget() : record->node;
    if (node == nullptr) return;
    const bool relative = IsMeshOrDummy(record);
    const bool hasParent = LinkedToParent(record, which);

    const Matrix3 parentRest = hasParent ? node->GetParentTM(0) : Matrix3(1);
    const Matrix3 local0 = hasParent ? node->GetNodeTM(0) * Inverse(parentRest) : node->GetObjTMAfterWSM(0);
    const Point3 t0 = Translation(local0);
    // A child is keyed in its parent's axes, but the files and the engine move it from its rest place in
    // the world's axes, turning it only by its parent's turn away from rest (the parent's turn and scale
    // at rest are in no transform of theirs). So a child mesh's or dummy's displacement goes through the
    // parent's transform at 0, and a camera's, light's or target's place is the local place carried
    // through that transform: the world place it would have if the parent stayed at rest.
    auto displacement = [&](const Point3 &d) { return hasParent ? VectorTransform(parentRest, d) : d; };
    auto place = [&](const Point3 &local) { return hasParent ? local * parentRest : local; };

    if (KeysInTrackFrame(node, hasParent) && IsKeyCopyController(controller)) {
        const bool tcb = IsClass(controller, TCBINTERP_POSITION_CLASS_ID);
        if (!tcb && !IsClass(controller, LININTERP_POSITION_CLASS_ID)) return;
        auto *keys = static_cast<IKeyControl *>(controller->GetInterface(I_KEYCONTROL));
        if (keys == nullptr) return;
        for (int i = 0; i < keys->GetNumKeys(); ++i) {
            ITCBPoint3Key tcbKey;
            ILinPoint3Key linearKey;
            IKey *key = tcb ? static_cast<IKey *>(&tcbKey) : static_cast<IKey *>(&linearKey);
            keys->GetKey(i, key);
            Point3 value = tcb ? tcbKey.val : linearKey.val;
            value = relative ? displacement(value - t0) : place(value);
            KeyRecord *r = InsertKeyRecord(key->time, track);
            if (r == nullptr) continue;
            const Position3 p = Swizzle(value);
            r->position = Vector3{p.x, p.y, p.z};
            if (tcb) {
                SetKeyRecordTCB(&r->positionTcb, tcbKey.tens, tcbKey.cont, tcbKey.bias, tcbKey.easeIn, tcbKey.easeOut);
                r->flags |= node_keys::kPositionTcb;
            } else {
                r->flags |= node_keys::kPositionLinear;
            }
        }
        track->positionExtrapolation = GetControllerExtrapolation(controller);
        return;
    }

    const uint32_t before = track->keyCount;
    Position3 current{track->position.x, track->position.y, track->position.z};
    const Position3 placed = current;
    auto measure = [&](int32_t t) {
        Matrix3 m;
        if (hasParent) {
            m = node->GetNodeTM(t) * Inverse(node->GetParentTM(t));
        } else {
            m = relative ? node->GetObjTMAfterWSM(t) : node->GetNodeTM(t);
        }
        const Point3 translation = Translation(m);
        return Swizzle(relative ? displacement(translation - t0) : place(translation));
    };
    const bool holds = PlaceHolds(node, controller, hasParent, relative, clock);
    ForEachFrame(track, clock, holds, current, measure, [&](int32_t t) {
        const Position3 sample = measure(t);
        if (ChangeKey(track, current, sample, t, [](KeyRecord *r, const Position3 &p) {
                r->position = Vector3{p.x, p.y, p.z};
                r->flags |= node_keys::kPositionLinear;
            })) {
            track->positionExtrapolation = kHoldEndsExtrapolation;
        }
    });
    // Without keys the track keeps the placement it was given.
    if (track->keyCount == before) current = placed;
    track->position = Vector3{current.x, current.y, current.z};
    AddNoteWhenKeysGrew(record, track, before, kPositionSampledNote);
}

void SampleRotationKeys(NodeRecord *record, Control *controller, KeyTrack *track, const SamplingClock &clock) {
    if (record == nullptr || controller == nullptr || track == nullptr) return;
    INode *node = record->node;
    const bool hasParent = LinkedToParent(record, 0);
    const Quat q0 = NormalizedRotation(node->GetNodeTM(0));
    const Quat qp = hasParent ? NormalizedRotation(node->GetParentTM(0)) : Quat(0.0f, 0.0f, 0.0f, 1.0f);

    if (KeysInTrackFrame(node, hasParent) && IsKeyCopyController(controller)) {
        if (!IsClass(controller, LININTERP_ROTATION_CLASS_ID)) return;
        auto *keys = static_cast<IKeyControl *>(controller->GetInterface(I_KEYCONTROL));
        if (keys == nullptr) return;
        const Quat reference = CopiedKeysReference(controller, qp);
        // The host turns the short way from each key to the next, whichever sign a key is written with.
        Rotation4 previous{0.0f, 0.0f, 0.0f, 1.0f};
        for (int i = 0; i < keys->GetNumKeys(); ++i) {
            ILinRotKey key;
            keys->GetKey(i, &key);
            Quat value = key.val;
            value.Normalize();
            Rotation4 q = Swizzle((value / reference) * qp);
            if (i > 0) q = AlignedTo(previous, q);
            previous = q;
            KeyRecord *r = InsertKeyRecord(key.time, track);
            if (r == nullptr) continue;
            r->rotation = Quaternion{q.x, q.y, q.z, q.w};
            r->flags |= node_keys::kRotationLinear;
        }
        track->rotationExtrapolation = GetControllerExtrapolation(controller);
        return;
    }

    const uint32_t before = track->keyCount;
    Rotation4 current{track->rotation.x, track->rotation.y, track->rotation.z, track->rotation.w};
    const Rotation4 placed = current;
    auto measure = [&](int32_t t) {
        Matrix3 m = node->GetNodeTM(t);
        if (hasParent) m = m * Inverse(node->GetParentTM(t));
        return Swizzle((NormalizedRotation(m) / q0) * qp);
    };
    const bool holds = TurnHolds(node, controller, hasParent, clock);
    ForEachFrame(track, clock, holds, current, measure, [&](int32_t t) {
        // Each key on the side of the one before it, so that the engine turns between them as the host
        // did over the frame; a sample that is the current turn written with the other sign is no change.
        const Rotation4 sample = AlignedTo(current, measure(t));
        if (ChangeKey(track, current, sample, t, [](KeyRecord *r, const Rotation4 &q) {
                r->rotation = Quaternion{q.x, q.y, q.z, q.w};
                r->flags |= node_keys::kRotationLinear;
            })) {
            track->rotationExtrapolation = kHoldEndsExtrapolation;
        }
    });
    if (track->keyCount == before) current = placed;
    track->rotation = Quaternion{current.x, current.y, current.z, current.w};
    AddNoteWhenKeysGrew(record, track, before, kRotationSampledNote);
}

void SampleVisibilityKeys(NodeRecord *record, Control *controller, KeyTrack *track, const SamplingClock &clock) {
    if (record == nullptr || controller == nullptr || track == nullptr) return;
    auto setHidden = [](KeyRecord *r, uint8_t hidden) {
        r->hidden = hidden;
        r->flags |= node_keys::kVisibility;
    };

    auto hiddenAt = [&](TimeValue t) {
        float value = 0.0f;
        Interval valid;
        controller->GetValue(t, &value, valid);
        return HiddenByte(value);
    };

    if (IsClass(controller, LININTERP_FLOAT_CLASS_ID)) {
        auto *keys = static_cast<IKeyControl *>(controller->GetInterface(I_KEYCONTROL));
        if (keys != nullptr) {
            ILinFloatKey previous;
            for (int i = 0; i < keys->GetNumKeys(); ++i) {
                ILinFloatKey key;
                keys->GetKey(i, &key);
                // Between two keys the value runs straight, so the node shows or hides where the line
                // crosses 0, not at the later key: the first tick of the new state, found by halves on
                // the host's own value, keys it there.
                if (i > 0 && HiddenByte(previous.val) != HiddenByte(key.val) &&
                    int64_t{key.time} - int64_t{previous.time} > 1) {
                    const uint8_t before = HiddenByte(previous.val);
                    int64_t low = previous.time, high = key.time;  // low keeps the old state, high the new
                    while (high - low > 1) {
                        const int64_t mid = low + (high - low) / 2;
                        (hiddenAt(static_cast<TimeValue>(mid)) == before ? low : high) = mid;
                    }
                    if (KeyRecord *r = InsertKeyRecord(static_cast<int32_t>(high), track))
                        setHidden(r, HiddenByte(key.val));
                }
                if (KeyRecord *r = InsertKeyRecord(key.time, track)) setHidden(r, HiddenByte(key.val));
                previous = key;
            }
            return;
        }
    }

    if (controller->ClassID() == BOOLCNTRL_CLASS_ID) {
        const int n = controller->NumKeys();
        if (n == 0) return;
        // Every key is a toggle of the host's, before tick 0 too. The state before the first toggle holds
        // until it, and a key holds on before the keys: so when the range starts before the first key,
        // that state is keyed at the range's start (at tick 0 for a range that starts there).
        if (clock.start <= clock.end && controller->GetKeyTime(0) > clock.start) {
            if (KeyRecord *r = InsertKeyRecord(clock.start, track)) setHidden(r, hiddenAt(clock.start));
        }
        record->hidden = hiddenAt(0);
        for (int i = 0; i < n; ++i) {
            const TimeValue time = controller->GetKeyTime(i);
            if (KeyRecord *r = InsertKeyRecord(time, track)) setHidden(r, hiddenAt(time));
        }
        return;
    }

    const uint32_t before = track->keyCount;
    uint32_t current = track->hidden;
    auto measure = [&](int32_t t) { return static_cast<uint32_t>(HiddenByte(record->node->GetVisibility(t))); };
    ForEachFrame(track, clock, false, current, measure, [&](int32_t t) {
        const uint32_t sample = measure(t);
        ChangeKey(track, current, sample, t,
                  [&](KeyRecord *r, uint32_t hidden) { setHidden(r, static_cast<uint8_t>(hidden)); });
    });
    track->hidden = current;
    AddNoteWhenKeysGrew(record, track, before, kVisibilitySampledNote);
}

void KeyHiddenRangeStart(NodeRecord *record, KeyTrack *track, const SamplingClock &clock) {
    if (record == nullptr || record->node == nullptr || track == nullptr || clock.start > clock.end) return;
    for (const KeyRecord *r = track->first; r != nullptr; r = r->next) {
        if ((r->flags & node_keys::kVisibility) != 0) return;
    }
    if (HiddenByte(record->node->GetVisibility(clock.start)) == 0) return;
    if (KeyRecord *r = InsertKeyRecord(clock.start, track)) {
        r->hidden = 1;
        r->flags |= node_keys::kVisibility;
    }
}

void SamplePositionKeys(NodeRecord *record, Control *controller, int which) {
    SamplePositionKeys(record, controller, which, NodeKeyTrack(record, which), RunSamplingClock());
}

void SampleRotationKeys(NodeRecord *record, Control *controller) {
    SampleRotationKeys(record, controller, NodeKeyTrack(record, KEY_TRACK_NODE), RunSamplingClock());
}

void SampleVisibilityKeys(NodeRecord *record, Control *controller) {
    SampleVisibilityKeys(record, controller, NodeKeyTrack(record, KEY_TRACK_NODE), RunSamplingClock());
}
