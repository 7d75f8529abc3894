// Host SDK: animation controllers: class identity, keys and their times, values at a time, the
// out-of-range types and the key-control interface with the controller's own key layout.
//
// A controller is the host's: the stand-in host makes one with its class identity and scripts its keys
// (for the key-control interface) and its values at a time (a curve); a transform controller holds
// its position, rotation and roll controllers.
#pragma once

#include <functional>
#include <vector>

#include "interval.h"
#include "maxtypes.h"
#include "point3.h"
#include "quat.h"

// Controller classes (second word 0) the exporter tells apart.
#define LININTERP_FLOAT_CLASS_ID 0x2001
#define LININTERP_POSITION_CLASS_ID 0x2002
#define LININTERP_ROTATION_CLASS_ID 0x2003
#define HYBRIDINTERP_FLOAT_CLASS_ID 0x2007      // Bezier float
#define HYBRIDINTERP_POSITION_CLASS_ID 0x2008   // Bezier position
#define PRS_CONTROL_CLASS_ID 0x2005             // position, rotation and scale
#define LOOKAT_CONTROL_CLASS_ID 0x2006
#define TCBINTERP_FLOAT_CLASS_ID 0x442311
#define TCBINTERP_POSITION_CLASS_ID 0x442312
#define TCBINTERP_ROTATION_CLASS_ID 0x442313
#define TCBINTERP_POINT3_CLASS_ID 0x442314
#define BOOLCNTRL_CLASS_ID Class_ID(0x984B8D27, 0x938F3E43)  // the on/off controller

#define CTRL_FLOAT_CLASS_ID 0x9003
#define CTRL_POINT3_CLASS_ID 0x9004
#define CTRL_POSITION_CLASS_ID 0x900B
#define CTRL_ROTATION_CLASS_ID 0x900C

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

// Which of the layouts above a controller's keys have.
enum class HostKeyLayout { None, LinearFloat, LinearPoint3, LinearRotation, TcbFloat, TcbPoint3, TcbRotation, BezierFloat };

// One key as the stand-in host keeps it, whatever the layout: the layout says which fields count.
struct HostKey {
    TimeValue time = 0;
    DWORD flags = 0;
    float tens = 0.0f, cont = 0.0f, bias = 0.0f, easeIn = 0.0f, easeOut = 0.0f;
    float intan = 0.0f, outtan = 0.0f;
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
    Control(Class_ID cid, SClass_ID superClass = CTRL_MATRIX3_CLASS_ID);
    virtual ~Control();
    Control(const Control &) = delete;
    Control &operator=(const Control &) = delete;

    Class_ID ClassID() const { return classId; }
    SClass_ID SuperClassID() const { return superClassId; }

    // The animatable's keys (any controller that has keys, with or without a key-control interface).
    int NumKeys() const { return static_cast<int>(keys.size()); }
    TimeValue GetKeyTime(int index) const;

    // The value at t: a float*, Point3* or Quat* by the controller's kind; valid is narrowed to the
    // instant t (scripted curves say nothing of how long a value holds).
    void GetValue(TimeValue t, void *val, Interval &valid, GetSetMethod method = CTRL_ABSOLUTE);

    int GetORT(int type) const { return type == ORT_BEFORE ? ortBefore : ortAfter; }
    void SetORT(int ort, int type);

    // I_KEYCONTROL gives the key-control interface when the controller has a key layout; else null.
    void *GetInterface(ULONG id);

    // Transform controllers: their sub-controllers (null when none).
    Control *GetPositionController() { return position; }
    Control *GetRotationController() { return rotation; }
    Control *GetRollController() { return roll; }

    // IKeyControl.
    int GetNumKeys() override { return NumKeys(); }
    void GetKey(int i, IKey *key) override;

    // Host side.
    void SetKeyLayout(HostKeyLayout layout) { keyLayout = layout; }
    HostKeyLayout GetKeyLayout() const { return keyLayout; }
    void AddKey(const HostKey &key);  // kept in time order
    void SetFloatCurve(std::function<float(TimeValue)> curve) { floatCurve = std::move(curve); }
    void SetPoint3Curve(std::function<Point3(TimeValue)> curve) { point3Curve = std::move(curve); }
    void SetQuatCurve(std::function<Quat(TimeValue)> curve) { quatCurve = std::move(curve); }
    // The transform controller owns its sub-controllers.
    void SetPositionController(Control *c);
    void SetRotationController(Control *c);
    void SetRollController(Control *c);

private:
    Class_ID classId;
    SClass_ID superClassId;
    HostKeyLayout keyLayout = HostKeyLayout::None;
    std::vector<HostKey> keys;
    int ortBefore = ORT_CONSTANT;
    int ortAfter = ORT_CONSTANT;
    std::function<float(TimeValue)> floatCurve;
    std::function<Point3(TimeValue)> point3Curve;
    std::function<Quat(TimeValue)> quatCurve;
    Control *position = nullptr;
    Control *rotation = nullptr;
    Control *roll = nullptr;
};
