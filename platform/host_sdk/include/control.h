// Host SDK: animation controllers: class identity, keys and their times, values at a time, the
// out-of-range types and the key-control interface with the controller's own key layout.
//
// A controller is the host's: its value at a time comes from its keys alone, interpolated as its class
// says (linear, TCB or Bezier; an on/off controller toggles at each key), or is its constant value when
// it has no keys. A transform controller holds its position, rotation, scale and roll controllers; an
// Euler rotation controller holds one float controller per axis.
//
// As in the host, every node has a transform controller with all its channels: a position-rotation-scale
// controller that the node makes itself (or one given to it, whose missing channels it fills in). A
// channel nobody keyed or set is the node's own: a constant that holds the node's fixed transform.
#pragma once

#include <vector>

#include "decomp.h"
#include "interval.h"
#include "matrix3.h"
#include "maxtypes.h"
#include "point3.h"
#include "quat.h"

// Controller classes (second word 0).
#define LININTERP_FLOAT_CLASS_ID 0x2001
#define LININTERP_POSITION_CLASS_ID 0x2002
#define LININTERP_ROTATION_CLASS_ID 0x2003
#define LININTERP_SCALE_CLASS_ID 0x2004
#define PRS_CONTROL_CLASS_ID 0x2005            // position, rotation and scale
#define LOOKAT_CONTROL_CLASS_ID 0x2006         // position and roll of a node that looks at its target
#define HYBRIDINTERP_FLOAT_CLASS_ID 0x2007     // Bezier float
#define HYBRIDINTERP_POSITION_CLASS_ID 0x2008  // Bezier position
#define HYBRIDINTERP_POINT3_CLASS_ID 0x2009    // Bezier point3
#define HYBRIDINTERP_SCALE_CLASS_ID 0x2010     // Bezier scale
#define HYBRIDINTERP_COLOR_CLASS_ID 0x2011     // Bezier colour
#define EULER_CONTROL_CLASS_ID 0x2012          // rotation from three float angles, x then y then z
#define LININTERP_POINT3_CLASS_ID 0x2013       // linear point3 (colours), the stand-in's own
#define TCBINTERP_FLOAT_CLASS_ID 0x442311
#define TCBINTERP_POSITION_CLASS_ID 0x442312
#define TCBINTERP_ROTATION_CLASS_ID 0x442313
#define TCBINTERP_POINT3_CLASS_ID 0x442314
#define TCBINTERP_SCALE_CLASS_ID 0x442315
#define BOOLCNTRL_CLASS_ID Class_ID(0x984B8D27, 0x938F3E43)  // the on/off controller

#define CTRL_FLOAT_CLASS_ID 0x9003
#define CTRL_POINT3_CLASS_ID 0x9004
#define CTRL_POSITION_CLASS_ID 0x900B
#define CTRL_ROTATION_CLASS_ID 0x900C
#define CTRL_SCALE_CLASS_ID 0x900D

// Out-of-range types, asked before (ORT_BEFORE) or after (ORT_AFTER) the keys.
#define ORT_BEFORE 1
#define ORT_AFTER 2
#define ORT_CONSTANT 1
#define ORT_CYCLE 2
#define ORT_LOOP 3
#define ORT_OSCILLATE 4
#define ORT_LINEAR 5
#define ORT_IDENTITY 6
#define ORT_RELATIVE_REPEAT 7

enum GetSetMethod { CTRL_RELATIVE, CTRL_ABSOLUTE };

// A node's fixed local transform as the channels of its transform controller hold it: the matrix, and the
// place, turn and scale it is made of (scale, then turn, then place). The scale keeps its signs, so a mirror
// stays on the axis it was given on when a controller animates the turn.
struct HSDK_API FixedTransform {
    Matrix3 tm;
    Point3 position;
    Quat rotation;
    Point3 scale = Point3(1.0f, 1.0f, 1.0f);
    Quat scaleAxis;  // the axes the scale stretches along (the identity: the node's own axes)

    // Any matrix, split as decomp_affine splits it: a negative determinant is a mirror on every axis with
    // a half turn, as the host's own controllers take a transform set as a matrix.
    static FixedTransform OfMatrix(const Matrix3 &tm);
    // A transform given by its parts, kept as given.
    static FixedTransform OfParts(const Point3 &position, const Quat &rotation, const Point3 &scale);
};

// The key-control interface's id for GetInterface.
#define I_KEYCONTROL 0x1060

// Key layouts of the key-control interface (every field 32 bits).
class IKey {
public:
    TimeValue time = 0;
    DWORD flags = 0;
};
class ILinFloatKey : public IKey {
public:
    float val = 0.0f;
};
class ILinPoint3Key : public IKey {
public:
    Point3 val;
};
class ILinRotKey : public IKey {
public:
    Quat val;
};
class ITCBKey : public IKey {
public:
    float tens = 0.0f, cont = 0.0f, bias = 0.0f, easeIn = 0.0f, easeOut = 0.0f;
};
class ITCBFloatKey : public ITCBKey {
public:
    float val = 0.0f;
};
class ITCBPoint3Key : public ITCBKey {
public:
    Point3 val;
};
class ITCBRotKey : public ITCBKey {
public:
    Quat val;
};
class IBezFloatKey : public IKey {
public:
    float intan = 0.0f, outtan = 0.0f;
    float val = 0.0f;
};

// Which of the layouts above a controller's keys have (OnOff: the time and flags of IKey alone).
enum class HostKeyLayout {
    None,
    LinearFloat,
    LinearPoint3,
    LinearRotation,
    TcbFloat,
    TcbPoint3,
    TcbRotation,
    BezierFloat,
    OnOff
};

// The tangent types of a Bezier key's side. Custom takes the key's own slope; Smooth the slope through the
// neighbouring keys; Linear the slope toward the neighbour on that side; Flat none; Step holds the value
// until the next key (a step on either side of a segment makes the segment a step).
enum class BezierTangent { Custom, Smooth, Linear, Flat, Step };

// One key as the stand-in host keeps it, whatever the class: the class says which fields count.
struct HostKey {
    TimeValue time = 0;
    DWORD flags = 0;
    // TCB keys: tension, continuity and bias from -1 to 1, ease in (to the key) and ease out (from it)
    // from 0 to 50; values beyond are kept as given and taken at the nearest bound.
    float tens = 0.0f, cont = 0.0f, bias = 0.0f, easeIn = 0.0f, easeOut = 0.0f;
    // Bezier keys: the tangent types and, for custom tangents, the slopes in value units per tick, per
    // component, arriving at the key (in) and leaving it (out).
    BezierTangent inType = BezierTangent::Smooth, outType = BezierTangent::Smooth;
    float intan[3] = {0.0f, 0.0f, 0.0f}, outtan[3] = {0.0f, 0.0f, 0.0f};
    float value[4] = {0.0f, 0.0f, 0.0f, 1.0f};  // a float in [0], a point in [0..2], a quaternion x, y, z, w
};

class HSDK_API IKeyControl {
public:
    virtual ~IKeyControl();  // defined in the library, which keeps the class's type information
    virtual int GetNumKeys() = 0;
    // Copies key i into the caller's key, which must be of the controller's layout.
    virtual void GetKey(int i, IKey *key) = 0;
};

class HSDK_API Control : public IKeyControl {
public:
    // The class decides how keys are read and interpolated; a class the stand-in does not know keeps its
    // constant value, of the kind its super class gives.
    Control(Class_ID cid, SClass_ID superClass = CTRL_MATRIX3_CLASS_ID);
    virtual ~Control();
    Control(const Control &) = delete;
    Control &operator=(const Control &) = delete;

    Class_ID ClassID() const { return classId; }
    SClass_ID SuperClassID() const { return superClassId; }

    // The animatable's keys (any controller that has keys, with or without a key-control interface).
    int NumKeys() const { return static_cast<int>(keys.size()); }
    TimeValue GetKeyTime(int index) const;

    // The value at t, as a float*, Point3* (position, point3, colour or scale) or Quat* by the controller's
    // kind; a transform controller gives its local transform as a Matrix3* (CTRL_RELATIVE: the transform
    // given is the parent's, and the local one is applied before it). valid is narrowed to the ticks over
    // which the value holds.
    void GetValue(TimeValue t, void *val, Interval &valid, GetSetMethod method = CTRL_ABSOLUTE);

    int GetORT(int type) const { return type == ORT_BEFORE ? ortBefore : ortAfter; }
    void SetORT(int ort, int type);

    // I_KEYCONTROL gives the key-control interface when the controller offers one; else null.
    void *GetInterface(ULONG id);

    // Transform controllers: their sub-controllers (null when none). A Biped's controllers keep their
    // motion to themselves and give none.
    Control *GetPositionController() const { return HidesSubControllers() ? nullptr : position; }
    Control *GetRotationController() const { return HidesSubControllers() ? nullptr : rotation; }
    Control *GetScaleController() const { return HidesSubControllers() ? nullptr : scale; }
    Control *GetRollController() const { return HidesSubControllers() ? nullptr : roll; }

    // IKeyControl.
    int GetNumKeys() override { return NumKeys(); }
    void GetKey(int i, IKey *key) override;

    // Host side. The layout the key-control interface hands out is the class's own; None withholds the
    // interface, and any other layout is refused (the call changes nothing).
    void SetKeyLayout(HostKeyLayout layout);
    HostKeyLayout GetKeyLayout() const { return keyControlOffered ? ownLayout : HostKeyLayout::None; }
    // Keeps the keys in time order; a key at a time that has one replaces it.
    void AddKey(const HostKey &key);
    // The value without keys.
    void SetConstant(float v);
    void SetConstant(const Point3 &p);
    void SetConstant(const Quat &q);
    // An on/off controller's state before its first key (on at first); each key toggles it.
    void SetOnOffStart(bool on);
    // Sub-controllers, owned by this controller.
    void SetPositionController(Control *c);
    void SetRotationController(Control *c);
    void SetScaleController(Control *c);
    void SetRollController(Control *c);
    // An Euler rotation controller's angle controllers (radians): axis 0 x, 1 y, 2 z.
    void SetAxisController(int axis, Control *c);
    Control *GetAxisController(int axis) const { return axis >= 0 && axis < 3 ? axes[axis] : nullptr; }
    // Whether the channel is the node's own (made by the node, neither keyed nor set since): it holds the
    // node's fixed transform.
    bool HoldsNodeTransform() const { return nodeOwn; }

    // Typed values at t, narrowing valid. A value of another kind than the controller's gives the kind's
    // neutral value (0, the origin, the identity rotation) and the whole time line.
    float FloatAt(TimeValue t, Interval &valid);
    Point3 Point3At(TimeValue t, Interval &valid);
    Quat QuatAt(TimeValue t, Interval &valid);
    // A transform controller's local transform: scale, then rotation, then translation from its
    // channels, the node's own channels (and missing ones) taken from fixed; exactly fixed.tm when no
    // channel is animated, and fixed.tm's rows with the channel's place when only the place is.
    Matrix3 TransformAt(TimeValue t, const FixedTransform &fixed, Interval &valid);
    // A look-at controller's world transform, for its node under parentTM aiming at the world point
    // target: the node stands at its place carried by its parent, and is turned in the world so that its
    // -Z axis points at the target and its X axis lies level (its Y axis leans toward the world's Z, the
    // host's up); a target straight above or below the eye keeps the world's X axis as the node's X
    // axis, and a target on the eye leaves the node unturned. Then the node turns by its roll about its
    // own Z axis (right-handed: the X axis toward the Y axis) and is scaled along its own axes by its
    // scale channel; the parent's turn and scale reach its place alone.
    Matrix3 LookAtTransformAt(TimeValue t, const FixedTransform &fixed, const Matrix3 &parentTM, const Point3 &target,
                              Interval &valid);
    bool LooksAtTarget() const { return classId == Class_ID(LOOKAT_CONTROL_CLASS_ID, 0); }

private:
    friend class INode;
    // Transform controllers: gives every channel the class has and that is missing a channel of the
    // node's own, holding its part of fixed; and sets the node's own channels to it.
    void HoldNodeTransform(const FixedTransform &fixed);
    // A channel that someone else set, keyed or gave: the transform follows it rather than fixed.
    static bool Animates(const Control *channel) { return channel != nullptr && !channel->nodeOwn; }

    bool HidesSubControllers() const;
    void Evaluate(TimeValue t, double out[4], Interval &valid);
    // Forgets what was found of the keys, and tells the nodes that their transforms may have changed.
    void InvalidateCache();

    Class_ID classId;
    SClass_ID superClassId;
    int kind;        // how the keys are interpolated (control.cpp)
    int dimensions;  // 1 float, 3 point, 4 rotation, 0 transform
    HostKeyLayout ownLayout = HostKeyLayout::None;
    bool keyControlOffered = true;
    std::vector<HostKey> keys;
    HostKey constant;
    bool onOffStart = true;
    int ortBefore = ORT_CONSTANT;
    int ortAfter = ORT_CONSTANT;
    Control *position = nullptr;
    Control *rotation = nullptr;
    Control *scale = nullptr;
    Control *roll = nullptr;
    Control *axes[3] = {nullptr, nullptr, nullptr};

    // Per key, the first and last tick over which the value at the key holds (control.cpp), found once.
    bool cacheValid = false;
    bool allConstant = false;
    bool holdsBefore = false, holdsAfter = false;
    std::vector<TimeValue> holdsFrom, holdsTo;
    void BuildHoldCache();
    bool EndHolds(bool atEnd) const;

    // A channel the node made for itself, until it is keyed or given a constant.
    bool nodeOwn = false;
    // Transform controllers: the fixed transform of the node they belong to, as last given.
    FixedTransform held;
};
