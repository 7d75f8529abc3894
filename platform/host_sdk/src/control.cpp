// Host SDK stand-in: controllers whose values come from their keys, with the ticks over which a value holds.
#include "control.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "decomp.h"
#include "key_curves.h"
#include "scene_edits.h"

// Evaluates animation controllers at a tick and reports over which ticks the value stays the same.
// A controller's class fixes its kind and number of components once, in the constructor; the typed
// getters check that number and go through one evaluator, which maps times outside the keys back
// into them and narrows the caller's interval. The hold spans it needs are cached, built on the
// first evaluation after an edit, so code that changes keys or out-of-range types must invalidate
// the cache. Transform controllers own their channel controllers and combine them with a fixed
// transform where a channel does not animate.
IKeyControl::~IKeyControl() = default;

namespace {

using host_curves::Interpolation;

// How a controller's value is made.
enum Kind {
    kConstant,  // no keys of its own: its constant value (an unknown class)
    kLinear,
    kTcb,
    kBezier,
    kOnOff,      // 1 or 0, toggled at each key
    kEuler,      // three angle controllers
    kTransform,  // position, rotation and scale controllers
};

// The dimensions are the components of a value: 1 for a float, 3 for a point, position, scale or
// colour, 4 for a rotation, and 0 for a transform, which has no value of its own but is put
// together from channels.
struct ClassTraits {
    unsigned long classA;
    Kind kind;
    int dimensions;
    HostKeyLayout layout;
};

// The classes the stand-in knows (second word 0; the on/off controller is told apart by both words).
const ClassTraits kClasses[] = {
    {LININTERP_FLOAT_CLASS_ID, kLinear, 1, HostKeyLayout::LinearFloat},
    {LININTERP_POSITION_CLASS_ID, kLinear, 3, HostKeyLayout::LinearPoint3},
    {LININTERP_ROTATION_CLASS_ID, kLinear, 4, HostKeyLayout::LinearRotation},
    {LININTERP_SCALE_CLASS_ID, kLinear, 3, HostKeyLayout::None},
    {LININTERP_POINT3_CLASS_ID, kLinear, 3, HostKeyLayout::None},
    {HYBRIDINTERP_FLOAT_CLASS_ID, kBezier, 1, HostKeyLayout::BezierFloat},
    {HYBRIDINTERP_POSITION_CLASS_ID, kBezier, 3, HostKeyLayout::None},
    {HYBRIDINTERP_POINT3_CLASS_ID, kBezier, 3, HostKeyLayout::None},
    {HYBRIDINTERP_SCALE_CLASS_ID, kBezier, 3, HostKeyLayout::None},
    {HYBRIDINTERP_COLOR_CLASS_ID, kBezier, 3, HostKeyLayout::None},
    {TCBINTERP_FLOAT_CLASS_ID, kTcb, 1, HostKeyLayout::TcbFloat},
    {TCBINTERP_POSITION_CLASS_ID, kTcb, 3, HostKeyLayout::TcbPoint3},
    {TCBINTERP_ROTATION_CLASS_ID, kTcb, 4, HostKeyLayout::TcbRotation},
    {TCBINTERP_POINT3_CLASS_ID, kTcb, 3, HostKeyLayout::TcbPoint3},
    {TCBINTERP_SCALE_CLASS_ID, kTcb, 3, HostKeyLayout::None},
    {EULER_CONTROL_CLASS_ID, kEuler, 4, HostKeyLayout::None},
    {PRS_CONTROL_CLASS_ID, kTransform, 0, HostKeyLayout::None},
    {LOOKAT_CONTROL_CLASS_ID, kTransform, 0, HostKeyLayout::None},
};

// The fallback for a class the table does not list. A result of 0 makes the constructor treat the
// controller as a transform.
int DimensionsOfSuperClass(SClass_ID superClass) {
    switch (superClass) {
    case CTRL_FLOAT_CLASS_ID: return 1;
    case CTRL_POINT3_CLASS_ID:
    case CTRL_POSITION_CLASS_ID:
    case CTRL_SCALE_CLASS_ID: return 3;
    case CTRL_ROTATION_CLASS_ID: return 4;
    default: return 0;
    }
}

bool IsScaleClass(unsigned long a) {
    return a == LININTERP_SCALE_CLASS_ID || a == HYBRIDINTERP_SCALE_CLASS_ID || a == TCBINTERP_SCALE_CLASS_ID;
}

// Any kind other than TCB and Bezier counts as linear, so callers need not rule out the kinds that
// have no curve.
Interpolation InterpolationOf(int kind) {
    return kind == kTcb ? Interpolation::Tcb : (kind == kBezier ? Interpolation::Bezier : Interpolation::Linear);
}

// x modulo m into [0, m), for m > 0.
int64_t Modulo(int64_t x, int64_t m) {
    // The remainder takes the sign of x, so a negative one is moved up by m: -30 modulo 100 gives
    // 70, not -30.
    const int64_t r = x % m;
    return r < 0 ? r + m : r;
}

// Division truncates towards zero, so an inexact quotient of operands with different signs is
// lowered by one: -30 by 100 gives -1. Together with Modulo's result this restores x: -1 * 100 +
// 70 = -30.
int64_t FloorDivide(int64_t x, int64_t m) {
    const int64_t q = x / m;
    return (x % m != 0 && (x < 0) != (m < 0)) ? q - 1 : q;
}

// A quaternion of length zero has no direction to keep and becomes the identity instead of
// dividing by zero.
void Normalize4(double q[4]) {
    const double n = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    if (n == 0.0) {
        q[0] = q[1] = q[2] = 0.0;
        q[3] = 1.0;
        return;
    }
    for (int c = 0; c < 4; ++c) q[c] /= n;
}

// q raised to a whole power, through its logarithm.
void QuatPower(const double q[4], int64_t power, double out[4]) {
    double aligned[4];
    // q and -q are the same rotation. Taking the one with w not negative makes the logarithm
    // describe the shorter turn, so that the power repeats that turn and not the long way round.
    for (int c = 0; c < 4; ++c) aligned[c] = q[3] < 0.0 ? -q[c] : q[c];
    double v[3];
    host_curves::QuatLog(aligned, v);
    for (double &c : v) c *= double(power);
    host_curves::QuatExp(v, out);
}

// Components beyond dims are set to 0, so all four outputs are defined whatever the dimension.
// Rotations come out at unit length, which the inverse by conjugate in Evaluate relies on.
void KeyValue(const HostKey &k, int dims, double out[4]) {
    for (int c = 0; c < 4; ++c) out[c] = c < dims ? double(k.value[c]) : 0.0;
    if (dims == 4) Normalize4(out);
}

// The stretch of a scale along its axes.
Matrix3 StretchMatrix(const Point3 &scale, const Quat &axis) {
    Matrix3 stretch = ScaleMatrix(scale);
    // With no axis rotation the plain scale matrix is returned as it is, which spares the inverse
    // and its rounding.
    if (!axis.IsIdentity()) {
        Matrix3 u;
        axis.MakeMatrix(u);
        stretch = u * stretch * Inverse(u);
    }
    return stretch;
}

// A channel the node makes for a transform controller's missing one, of the class the host gives it.
Control *NodeChannel(unsigned long classA, SClass_ID superClass) {
    return new Control(Class_ID(classA, 0), superClass);
}

}  // namespace

// Keeps the matrix itself beside its parts, so a node with nothing animated gets back exactly what
// it was given and not a recomposed copy. The factor f is the sign of the determinant; multiplied
// into the scale it keeps a mirrored matrix mirrored.
FixedTransform FixedTransform::OfMatrix(const Matrix3 &tm) {
    AffineParts parts;
    decomp_affine(tm, &parts);
    FixedTransform fixed;
    fixed.tm = tm;
    fixed.position = parts.t;
    fixed.rotation = parts.q;
    fixed.scale = parts.k * parts.f;
    fixed.scaleAxis = parts.u;
    return fixed;
}

FixedTransform FixedTransform::OfParts(const Point3 &position, const Quat &rotation, const Point3 &scale) {
    FixedTransform fixed;
    Matrix3 turn;
    rotation.MakeMatrix(turn);
    // Points are row vectors, so the leftmost matrix applies first: scale, then rotation, then
    // translation.
    fixed.tm = ScaleMatrix(scale) * turn * TransMatrix(position);
    fixed.position = position;
    fixed.rotation = rotation;
    fixed.scale = scale;
    return fixed;
}

// Settles kind, dimensions and key layout in order of precedence: the on/off class by both words
// of its id, then the table for ids whose second word is 0, and else a constant whose size follows
// from the superclass.
Control::Control(Class_ID cid, SClass_ID superClass) : classId(cid), superClassId(superClass) {
    kind = kConstant;
    dimensions = DimensionsOfSuperClass(superClass);
    if (cid == BOOLCNTRL_CLASS_ID) {
        kind = kOnOff;
        dimensions = 1;
        ownLayout = HostKeyLayout::OnOff;
    } else if (cid.PartB() == 0) {
        for (const ClassTraits &c : kClasses) {
            if (c.classA != cid.PartA()) continue;
            kind = c.kind;
            dimensions = c.dimensions;
            ownLayout = c.layout;
        }
    }
    // A controller without value components can only answer with a matrix, so it is treated as a
    // transform even when its class is unknown.
    if (dimensions == 0 && kind != kTransform) kind = kTransform;
    // A scale without keys must leave sizes alone, so its constant starts at 1 on each axis and
    // not at 0.
    if (IsScaleClass(cid.PartA()) && cid.PartB() == 0) constant.value[0] = constant.value[1] = constant.value[2] = 1.0f;
    if (dimensions == 1 || dimensions == 3) constant.value[3] = 0.0f;
}

// The sub-controllers are owned, so one controller must never be set in two slots or under two
// parents: it would be deleted twice.
Control::~Control() {
    delete position;
    delete rotation;
    delete scale;
    delete roll;
    for (Control *axis : axes) delete axis;
}

bool Control::HidesSubControllers() const {
    return classId == BIPSLAVE_CONTROL_CLASS_ID || classId == BIPBODY_CONTROL_CLASS_ID || classId == FOOTPRINT_CLASS_ID;
}

TimeValue Control::GetKeyTime(int index) const {
    if (index < 0 || index >= NumKeys()) return 0;
    return keys[static_cast<size_t>(index)].time;
}

// The cached spans before the first key and after the last depend on these types, so they are
// rebuilt even though no key changed.
void Control::SetORT(int ort, int type) {
    if (type == ORT_BEFORE) {
        ortBefore = ort;
    } else if (type == ORT_AFTER) {
        ortAfter = ort;
    }
    InvalidateCache();
}

// Only switches the offer of the key interface: None withdraws it and the class's own layout
// restores it. Any other layout is ignored, since the keys could not be read in that form.
void Control::SetKeyLayout(HostKeyLayout layout) {
    if (layout == HostKeyLayout::None) {
        keyControlOffered = false;
    } else if (layout == ownLayout) {
        keyControlOffered = true;
    }
}

void *Control::GetInterface(ULONG id) {
    // The cast to the base comes before the conversion to void, so the address is that of the
    // IKeyControl part and the caller can cast it straight back to that type.
    if (id == I_KEYCONTROL && GetKeyLayout() != HostKeyLayout::None) return static_cast<IKeyControl *>(this);
    return nullptr;
}

// The caller must pass the key structure that belongs to this controller's layout: the casts below
// are unchecked, and a smaller structure would be written past its end. On a bad index or without
// a layout the key is left untouched.
void Control::GetKey(int i, IKey *key) {
    if (key == nullptr || i < 0 || i >= NumKeys() || GetKeyLayout() == HostKeyLayout::None) return;
    const HostKey &k = keys[static_cast<size_t>(i)];
    key->time = k.time;
    key->flags = k.flags;
    auto tcb = [&](ITCBKey *out) {
        out->tens = k.tens;
        out->cont = k.cont;
        out->bias = k.bias;
        out->easeIn = k.easeIn;
        out->easeOut = k.easeOut;
    };
    switch (ownLayout) {
    case HostKeyLayout::LinearFloat: static_cast<ILinFloatKey *>(key)->val = k.value[0]; break;
    case HostKeyLayout::LinearPoint3:
        static_cast<ILinPoint3Key *>(key)->val = Point3(k.value[0], k.value[1], k.value[2]);
        break;
    case HostKeyLayout::LinearRotation:
        static_cast<ILinRotKey *>(key)->val = Quat(k.value[0], k.value[1], k.value[2], k.value[3]);
        break;
    case HostKeyLayout::TcbFloat:
        tcb(static_cast<ITCBKey *>(key));
        static_cast<ITCBFloatKey *>(key)->val = k.value[0];
        break;
    case HostKeyLayout::TcbPoint3:
        tcb(static_cast<ITCBKey *>(key));
        static_cast<ITCBPoint3Key *>(key)->val = Point3(k.value[0], k.value[1], k.value[2]);
        break;
    case HostKeyLayout::TcbRotation:
        tcb(static_cast<ITCBKey *>(key));
        static_cast<ITCBRotKey *>(key)->val = Quat(k.value[0], k.value[1], k.value[2], k.value[3]);
        break;
    case HostKeyLayout::BezierFloat: {
        // The slopes the curve takes, whatever the tangent type that made them.
        auto *bez = static_cast<IBezFloatKey *>(key);
        // Slopes are computed from the neighbouring keys, so adding or replacing one key can
        // change the tangents reported for the keys next to it.
        bez->val = k.value[0];
        bez->intan = float(host_curves::BezierKeySlope(keys, static_cast<size_t>(i), 0, false));
        bez->outtan = float(host_curves::BezierKeySlope(keys, static_cast<size_t>(i), 0, true));
        break;
    }
    // An on/off key carries no value: the time and flags filled in above are all there is, and the
    // state follows from counting keys.
    case HostKeyLayout::OnOff:
    case HostKeyLayout::None: break;
    }
}

// Keeps the keys sorted by time with no two at the same tick; a key at a taken time replaces the
// old one. The binary searches and the nonzero period in Evaluate depend on both.
void Control::AddKey(const HostKey &key) {
    // The channel now has content of its own, so HoldNodeTransform must no longer overwrite its
    // constant.
    nodeOwn = false;
    auto at =
        std::lower_bound(keys.begin(), keys.end(), key.time, [](const HostKey &k, TimeValue t) { return k.time < t; });
    if (at != keys.end() && at->time == key.time) {
        *at = key;
    } else {
        keys.insert(at, key);
    }
    InvalidateCache();
}

void Control::SetConstant(float v) {
    nodeOwn = false;
    constant.value[0] = v;
    InvalidateCache();
}

void Control::SetConstant(const Point3 &p) {
    nodeOwn = false;
    constant.value[0] = p.x;
    constant.value[1] = p.y;
    constant.value[2] = p.z;
    InvalidateCache();
}

void Control::SetConstant(const Quat &q) {
    nodeOwn = false;
    constant.value[0] = q.x;
    constant.value[1] = q.y;
    constant.value[2] = q.z;
    constant.value[3] = q.w;
    InvalidateCache();
}

// Takes ownership and frees the previous controller, except when the same one is set again, where
// the delete would leave a dangling pointer. Null empties the slot. The other channel setters
// follow the same rule.
void Control::SetPositionController(Control *c) {
    if (c != position) delete position;
    position = c;
    InvalidateCache();
}

void Control::SetRotationController(Control *c) {
    if (c != rotation) delete rotation;
    rotation = c;
    InvalidateCache();
}

void Control::SetScaleController(Control *c) {
    if (c != scale) delete scale;
    scale = c;
    InvalidateCache();
}

void Control::SetRollController(Control *c) {
    if (c != roll) delete roll;
    roll = c;
    InvalidateCache();
}

void Control::SetAxisController(int axis, Control *c) {
    // Ownership passed with the call, so a controller for an axis that does not exist is freed
    // rather than leaked.
    if (axis < 0 || axis > 2) {
        delete c;
        return;
    }
    if (c != axes[axis]) delete axes[axis];
    axes[axis] = c;
    InvalidateCache();
}

void Control::SetOnOffStart(bool on) {
    onOffStart = on;
    InvalidateCache();
}

// Every setter that changes an evaluated value ends here: the hold spans are dropped until the
// next evaluation, and the edit is noted for the scene as a whole.
void Control::InvalidateCache() {
    cacheValid = false;
    host_sdk::NoteSceneEdit();
}

// --- Where values hold ----------------------------------------------------------------------------

// Whether the value at the first key (atEnd false) or the last holds on beyond the keys: it does for the
// out-of-range types that keep the end key, for a linear continuation that does not move, and for every
// type when all the keys hold one value.
bool Control::EndHolds(bool atEnd) const {
    const int ort = atEnd ? ortAfter : ortBefore;
    // Reads the flag that BuildHoldCache works out from the segments, so it may only be called
    // once that flag is up to date.
    if (allConstant) return true;
    switch (ort) {
    case ORT_CYCLE:
    case ORT_LOOP:
    case ORT_OSCILLATE:
    case ORT_RELATIVE_REPEAT: return false;
    case ORT_LINEAR: {
        // A single key gives no slope to continue along, so the linear type holds its value.
        if (keys.size() < 2) return true;
        double rate[3];
        const Interpolation interpolation = InterpolationOf(kind);
        if (dimensions == 4) {
            host_curves::RotationEndRate(interpolation, keys, atEnd, rate);
        } else {
            host_curves::VectorEndRate(interpolation, keys, dimensions, atEnd, rate);
        }
        return rate[0] == 0.0 && rate[1] == 0.0 && rate[2] == 0.0;
    }
    default: return true;
    }
}

// For every key, the first and last tick over which the key's value holds around it: walking back over
// segments that keep one value (to the beginning of time when the keys end there and hold before them),
// and forward likewise; a step segment holds the value of its first key until the tick before its second.
void Control::BuildHoldCache() {
    // With linear keys at 0, 100 and 200 holding 5, 5 and 8, and end types that keep the end key,
    // the first segment holds and the second does not. holdsFrom becomes negative infinity twice,
    // then 200; holdsTo becomes 100, 100, then positive infinity.
    const size_t n = keys.size();
    holdsFrom.assign(n, 0);
    holdsTo.assign(n, 0);
    allConstant = true;
    if (n == 0) {
        cacheValid = true;
        return;
    }
    std::vector<char> holds(n > 0 ? n - 1 : 0), steps(n > 0 ? n - 1 : 0);
    const Interpolation interpolation = InterpolationOf(kind);
    for (size_t i = 0; i + 1 < n; ++i) {
        holds[i] = host_curves::SegmentHolds(interpolation, keys, dimensions, i) ? 1 : 0;
        steps[i] = host_curves::SegmentSteps(interpolation, keys, i) ? 1 : 0;
        allConstant = allConstant && holds[i];
    }
    // Must follow the loop above, because EndHolds relies on the finished allConstant.
    holdsBefore = EndHolds(false);
    holdsAfter = EndHolds(true);
    holdsFrom[0] = holdsBefore ? TIME_NegInfinity : keys[0].time;
    // Runs forwards because each key inherits the start of the key before it when the segment
    // between them holds; the ends in holdsTo are inherited from the key after, so that loop runs
    // backwards.
    for (size_t i = 1; i < n; ++i) holdsFrom[i] = holds[i - 1] ? holdsFrom[i - 1] : keys[i].time;
    holdsTo[n - 1] = holdsAfter ? TIME_PosInfinity : keys[n - 1].time;
    for (size_t i = n - 1; i-- > 0;) {
        if (holds[i]) {
            holdsTo[i] = holdsTo[i + 1];
        } else if (steps[i]) {
            // The second key's value begins at its own tick, so the step's span ends one tick
            // earlier.
            holdsTo[i] = keys[i + 1].time - 1;
        } else {
            holdsTo[i] = keys[i].time;
        }
    }
    cacheValid = true;
}

// --- Values ---------------------------------------------------------------------------------------

void Control::Evaluate(TimeValue t, double out[4], Interval &valid) {
    // Starts from zero, or from the identity for a rotation, so each path out of here leaves four
    // defined components.
    for (int c = 0; c < 4; ++c) out[c] = 0.0;
    if (dimensions == 4) out[3] = 1.0;
    if (kind == kEuler) {
        float angles[3];
        // Each axis controller narrows the interval itself, so the rotation holds only while all
        // three angles do. A missing axis counts as angle 0 and narrows nothing.
        for (int a = 0; a < 3; ++a) angles[a] = axes[a] ? axes[a]->FloatAt(t, valid) : 0.0f;
        Quat q;
        EulerToQuat(angles, q);
        out[0] = q.x;
        out[1] = q.y;
        out[2] = q.z;
        out[3] = q.w;
        return;
    }
    if (kind == kOnOff) {
        const auto after = std::upper_bound(keys.begin(), keys.end(), t,
                                            [](TimeValue time, const HostKey &k) { return time < k.time; });
        // Counts the keys at or before t; an even count leaves the starting state. Starting on
        // with keys at 10 and 20, tick 15 has passed one key and is off, valid from 10 to 19.
        const size_t passed = static_cast<size_t>(after - keys.begin());
        const bool on = (passed % 2 == 0) == onOffStart;
        out[0] = on ? 1.0 : 0.0;
        const TimeValue from = passed == 0 ? TIME_NegInfinity : keys[passed - 1].time;
        const TimeValue to = passed == keys.size() ? TIME_PosInfinity : keys[passed].time - 1;
        valid &= Interval(from, to);
        return;
    }
    // Without keys the value holds for all time, so the interval is left as it came. The same goes
    // for a single key below, whatever the out-of-range types.
    if (kind == kConstant || kind == kTransform || keys.empty()) {
        KeyValue(constant, dimensions, out);
        return;
    }
    if (keys.size() == 1) {
        KeyValue(keys[0], dimensions, out);
        return;
    }
    // Needed before anything below reads the hold spans. Only controllers with at least two keys
    // get this far.
    if (!cacheValid) BuildHoldCache();

    const Interpolation interpolation = InterpolationOf(kind);
    // Held in 64 bits so that differences and doubled periods do not overflow for ticks far out,
    // such as the infinite times. The period is above 0, since there are two keys or more at
    // distinct times.
    const int64_t first = keys.front().time, last = keys.back().time, period = last - first;
    const bool before = t<first, after = t> last;
    const int ort = before ? ortBefore : ortAfter;
    int64_t at = t;
    int64_t repeats = 0;  // whole periods added by a relative repeat
    bool linearOut = false;
    if (before || after) {
        switch (ort) {
        case ORT_CYCLE:
        // With keys from 0 to 100, tick 130 reads tick 30 and tick -30 reads tick 70. Tick 200
        // reads the first key again, not the last.
        case ORT_LOOP: at = first + Modulo(t - first, period); break;
        case ORT_OSCILLATE: {
            // A full swing takes two periods, the second run backwards: with keys from 0 to 100,
            // tick 130 gives m = 130 and reads tick 200 - 130 = 70.
            const int64_t m = Modulo(t - first, 2 * period);
            at = m <= period ? first + m : first + 2 * period - m;
            break;
        }
        case ORT_RELATIVE_REPEAT:
            // Rounding down keeps the mapped tick within the keys on both sides: with keys from 0
            // to 100, tick 250 gives 2 repeats and tick 50, and tick -30 gives -1 repeat and tick
            // 70.
            repeats = FloorDivide(t - first, period);
            at = t - repeats * period;
            break;
        case ORT_LINEAR: linearOut = true; break;
        default: at = before ? first : last; break;  // constant, identity and anything else hold the end key
        }
    }

    // Where the value holds: the span found for the key or segment, or this tick alone.
    if (before) {
        // When the first value holds before the keys, it is also valid on into them, up to where
        // holdsTo says it ends. A repeating or moving continuation is valid for this one tick
        // only.
        valid &= holdsBefore ? Interval(TIME_NegInfinity, holdsTo[0]) : Interval(t, t);
    } else if (after) {
        valid &= holdsAfter ? Interval(holdsFrom.back(), TIME_PosInfinity) : Interval(t, t);
    } else {
        const auto upper = std::upper_bound(keys.begin(), keys.end(), t,
                                            [](TimeValue time, const HostKey &k) { return time < k.time; });
        // Cannot wrap below zero: t is not before the first key here, so the search has passed at
        // least one key.
        const size_t i = static_cast<size_t>(upper - keys.begin()) - 1;  // the key at or before t
        // At the key itself, or within a segment that keeps the key's value (held or stepped).
        valid &= keys[i].time == t || holdsTo[i] >= t ? Interval(holdsFrom[i], holdsTo[i]) : Interval(t, t);
    }

    if (linearOut) {
        const HostKey &end = before ? keys.front() : keys.back();
        // Negative before the first key, so the rate taken at that key is followed backwards in
        // time.
        const double dt = double(t) - double(end.time);
        double rate[3];
        if (dimensions == 4) {
            host_curves::RotationEndRate(interpolation, keys, after, rate);
            // The rate of a rotation is a logarithm per tick: scaled by the elapsed ticks and
            // exponentiated it gives the extra turn, which is applied to the end key's rotation.
            double v[3] = {rate[0] * dt, rate[1] * dt, rate[2] * dt}, turn[4], q[4];
            host_curves::QuatExp(v, turn);
            KeyValue(end, 4, q);
            host_curves::QuatMultiply(q, turn, out);
        } else {
            host_curves::VectorEndRate(interpolation, keys, dimensions, after, rate);
            for (int c = 0; c < dimensions; ++c) out[c] = double(end.value[c]) + rate[c] * dt;
        }
        return;
    }
    if (dimensions == 4) {
        host_curves::RotationAt(interpolation, keys, double(at), out);
        if (repeats != 0) {
            // Each repeat starts where the last ended: the turn from the first key to the last, applied again.
            double q0[4], q1[4], inv[4], delta[4], power[4], moved[4];
            KeyValue(keys.front(), 4, q0);
            KeyValue(keys.back(), 4, q1);
            // The conjugate is the inverse because KeyValue returned a unit quaternion. The delta
            // is then the turn with delta * q0 = q1, so it must be multiplied on the left below
            // for one repeat of the first key to land on the last.
            inv[0] = -q0[0];
            inv[1] = -q0[1];
            inv[2] = -q0[2];
            inv[3] = q0[3];
            host_curves::QuatMultiply(q1, inv, delta);
            QuatPower(delta, repeats, power);
            host_curves::QuatMultiply(power, out, moved);
            for (int c = 0; c < 4; ++c) out[c] = moved[c];
        }
        Normalize4(out);
        return;
    }
    host_curves::VectorAt(interpolation, keys, dimensions, double(at), out);
    // Adds the net change of the keys once per whole period: going from 5 to 8 with 2 repeats adds
    // 6. Without repeats it adds nothing.
    for (int c = 0; c < dimensions; ++c)
        out[c] += double(repeats) * (double(keys.back().value[c]) - double(keys.front().value[c]));
}

float Control::FloatAt(TimeValue t, Interval &valid) {
    // A request for the wrong type gets a neutral value and leaves the interval alone. The point
    // and rotation getters do the same, with 1 on each axis as the neutral value of a scale class.
    if (dimensions != 1) return 0.0f;
    double v[4];
    Evaluate(t, v, valid);
    return float(v[0]);
}

Point3 Control::Point3At(TimeValue t, Interval &valid) {
    if (dimensions != 3) return IsScaleClass(classId.PartA()) ? Point3(1.0f, 1.0f, 1.0f) : Point3();
    double v[4];
    Evaluate(t, v, valid);
    return Point3(v[0], v[1], v[2]);
}

Quat Control::QuatAt(TimeValue t, Interval &valid) {
    if (dimensions != 4) return Quat();
    double v[4];
    Evaluate(t, v, valid);
    return Quat(float(v[0]), float(v[1]), float(v[2]), float(v[3]));
}

Matrix3 Control::TransformAt(TimeValue t, const FixedTransform &fixed, Interval &valid) {
    const bool moves = Animates(position), turns = Animates(rotation), stretches = Animates(scale);
    // Returns the node's matrix untouched, free of the rounding that recomposing it from its parts
    // would bring.
    if (!moves && !turns && !stretches) return fixed.tm;
    if (!turns && !stretches) {
        // Only the place moves: the fixed rows stay exactly as they are.
        Matrix3 moved = fixed.tm;
        moved.SetTrans(position->Point3At(t, valid));
        return moved;
    }
    // An animated scale stretches along the node's own axes; the fixed scale axis is used only
    // together with the fixed scale.
    const Matrix3 stretch =
        stretches ? ScaleMatrix(scale->Point3At(t, valid)) : StretchMatrix(fixed.scale, fixed.scaleAxis);
    Matrix3 turn;
    (turns ? rotation->QuatAt(t, valid) : fixed.rotation).MakeMatrix(turn);
    const Point3 place = moves ? position->Point3At(t, valid) : fixed.position;
    return stretch * turn * TransMatrix(place);
}

// The eye is taken through the parent matrix and compared with the target, so target must be in
// the space that matrix leads to, and the result is in that space too, not local as from
// TransformAt. The parent's rotation and scale affect only the eye's place.
Matrix3 Control::LookAtTransformAt(TimeValue t, const FixedTransform &fixed, const Matrix3 &parentTM,
                                   const Point3 &target, Interval &valid) {
    const Point3 place = Animates(position) ? position->Point3At(t, valid) : fixed.position;
    const double angle = roll != nullptr ? double(roll->FloatAt(t, valid)) : 0.0;
    const Matrix3 stretch =
        Animates(scale) ? ScaleMatrix(scale->Point3At(t, valid)) : StretchMatrix(fixed.scale, fixed.scaleAxis);
    double eye[3];
    for (int j = 0; j < 3; ++j) {
        // The place as a row vector times the parent matrix, worked out in doubles so that the
        // direction to the target loses less precision.
        eye[j] = double(place.x) * parentTM.GetRow(0)[j] + double(place.y) * parentTM.GetRow(1)[j] +
                 double(place.z) * parentTM.GetRow(2)[j] + double(parentTM.GetRow(3)[j]);
    }
    // The node's axes as rows: z away from the target, x level, y = z x x.
    double x[3] = {1.0, 0.0, 0.0}, y[3] = {0.0, 1.0, 0.0}, z[3] = {0.0, 0.0, 1.0};
    const double d[3] = {double(target.x) - eye[0], double(target.y) - eye[1], double(target.z) - eye[2]};
    const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // When the eye sits on the target there is no direction to look in, and the default axes stay.
    if (length > 0.0) {
        for (int c = 0; c < 3; ++c) z[c] = -d[c] / length;
        const double level = std::sqrt(z[0] * z[0] + z[1] * z[1]);
        // With the target straight above or below, level is 0 and the cross product with up
        // vanishes, so x keeps its default (1, 0, 0) and the division is skipped. For a target
        // straight below, z is (0, 0, 1) and y comes out as (0, 1, 0).
        if (d[0] != 0.0 || d[1] != 0.0) {
            // up x z, with up = (0, 0, 1)
            x[0] = -z[1] / level;
            x[1] = z[0] / level;
            x[2] = 0.0;
        }
        y[0] = z[1] * x[2] - z[2] * x[1];
        y[1] = z[2] * x[0] - z[0] * x[2];
        y[2] = z[0] * x[1] - z[1] * x[0];
    }
    // The roll, in radians, turns x and y about z and leaves the viewing direction alone: at a
    // quarter turn the first row becomes y and the second becomes -x.
    const double c = std::cos(angle), s = std::sin(angle);
    Matrix3 turn;
    turn.SetRow(0, Point3(float(c * x[0] + s * y[0]), float(c * x[1] + s * y[1]), float(c * x[2] + s * y[2])));
    turn.SetRow(1, Point3(float(c * y[0] - s * x[0]), float(c * y[1] - s * x[1]), float(c * y[2] - s * x[2])));
    turn.SetRow(2, Point3(float(z[0]), float(z[1]), float(z[2])));
    turn.SetTrans(Point3(float(eye[0]), float(eye[1]), float(eye[2])));
    return stretch * turn;
}

// Stores the transform that GetValue falls back on, for a controller of any kind. Only the two
// plain transform classes go on to get channels; controllers that hide theirs are left without.
void Control::HoldNodeTransform(const FixedTransform &fixed) {
    held = fixed;
    if (kind != kTransform || HidesSubControllers()) return;
    const bool lookAt = classId == Class_ID(LOOKAT_CONTROL_CLASS_ID, 0);
    if (classId != Class_ID(PRS_CONTROL_CLASS_ID, 0) && !lookAt) return;
    // The classes the host gives a new node's channels: Bezier position and scale, TCB rotation, and for a
    // node that looks at its target, which takes no rotation, a Bezier roll.
    auto fill = [](Control *&channel, unsigned long classA, SClass_ID superClass) {
        // A channel that is already there is kept, whoever made it, so repeated calls do not
        // replace controllers that others may point to.
        if (channel != nullptr) return;
        channel = NodeChannel(classA, superClass);
        channel->nodeOwn = true;
    };
    fill(position, HYBRIDINTERP_POSITION_CLASS_ID, CTRL_POSITION_CLASS_ID);
    fill(scale, HYBRIDINTERP_SCALE_CLASS_ID, CTRL_SCALE_CLASS_ID);
    if (lookAt) {
        fill(roll, HYBRIDINTERP_FLOAT_CLASS_ID, CTRL_FLOAT_CLASS_ID);
    } else {
        fill(rotation, TCBINTERP_ROTATION_CLASS_ID, CTRL_ROTATION_CLASS_ID);
    }
    // The node's own channels answer what the node holds, as the host's constant controllers do.
    auto hold = [](Control *channel, const float *value, int count) {
        // Channels set from outside, or given a key or constant since they were made, keep their
        // own values. A look-at node may have no rotation channel, hence the null test.
        if (channel == nullptr || !channel->nodeOwn) return;
        // Written directly because SetConstant would clear nodeOwn, and the next call could then
        // no longer update the channel; it would also note a scene edit.
        for (int c = 0; c < count; ++c) channel->constant.value[c] = value[c];
    };
    const float place[3] = {fixed.position.x, fixed.position.y, fixed.position.z};
    const float turn[4] = {fixed.rotation.x, fixed.rotation.y, fixed.rotation.z, fixed.rotation.w};
    const float size[3] = {fixed.scale.x, fixed.scale.y, fixed.scale.z};
    hold(position, place, 3);
    hold(rotation, turn, 4);
    hold(scale, size, 3);
}

// The caller's val must point to the type this controller yields: a Matrix3 for a transform, else
// a float, Point3 or Quat by dimensions. Nothing checks this. Null returns without evaluating or
// narrowing the interval.
void Control::GetValue(TimeValue t, void *val, Interval &valid, GetSetMethod method) {
    if (val == nullptr) return;
    if (kind == kTransform) {
        Matrix3 *m = static_cast<Matrix3 *>(val);
        // For a relative request the matrix passed in is read as the parent's and multiplied on
        // the right, so the local transform applies first. The other kinds ignore the method and
        // overwrite the value.
        const Matrix3 local = TransformAt(t, held, valid);
        *m = method == CTRL_RELATIVE ? local * *m : local;
        return;
    }
    switch (dimensions) {
    case 1: *static_cast<float *>(val) = FloatAt(t, valid); break;
    case 3: *static_cast<Point3 *>(val) = Point3At(t, valid); break;
    case 4: *static_cast<Quat *>(val) = QuatAt(t, valid); break;
    default: break;
    }
}
