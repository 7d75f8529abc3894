// Host SDK: cameras and lights: their evaluated states, their animatable parameters and the light's
// exclusion list.
//
// Every animatable value is a constant or follows a controller the host side sets. Evaluating a state
// narrows the caller's validity interval to the ticks over which every value the state reads holds.
#pragma once

#include <string>
#include <vector>

#include "color.h"
#include "control.h"
#include "object.h"
#include "tab.h"

class INode;

// The camera's state at a time.
struct CameraState {
    BOOL isOrtho = FALSE;
    float fov = 0.0f;  // horizontal field of view, radians
    float tdist = 0.0f;
    float nearRange = 0.0f, farRange = 0.0f;
};

// Light types of LightState::type.
#define OMNI_LGT 0
#define SPOT_LGT 1
#define DIRECT_LGT 2
#define AMBIENT_LGT 3

// The light's state at a time.
struct LightState {
    int type = OMNI_LGT;
    Color color;
    float intens = 1.0f;  // the multiplier
    BOOL useAtten = FALSE;
    float attenStart = 0.0f;
    float attenEnd = 0.0f;
    BOOL on = TRUE;
    BOOL affectDiffuse = TRUE;
    BOOL affectSpecular = TRUE;
};

#define REF_SUCCEED 1
typedef int RefResult;

class HSDK_API GenCamera : public Object {
public:
    explicit GenCamera(Class_ID cid);
    ~GenCamera() override;

    RefResult EvalCameraState(TimeValue t, Interval &valid, CameraState *cs);
    // The field-of-view controller, null when the parameter is not animated.
    Control *GetFOVControl() const { return fovControl; }

    // Host side: the constant field of view (radians), or a float controller (owned) whose value gives it.
    void SetFOV(TimeValue t, float f) {
        (void)t;
        fov = f;
    }
    void SetFOVControl(Control *c);

private:
    float fov = 0.785398f;
    Control *fovControl = nullptr;
};

// A light's exclusion list in host 4 and later: nodes, some entries of which may be empty (a node
// deleted from the scene leaves its slot).
class HSDK_API ExclList {
public:
    int Count() const { return static_cast<int>(nodes.size()); }
    INode *operator[](int i) const { return i >= 0 && i < Count() ? nodes[static_cast<size_t>(i)] : nullptr; }
    BOOL TestFlag(DWORD f) const { return (flags & f) != 0; }
    void SetFlag(DWORD f, BOOL on = TRUE) { flags = on ? (flags | f) : (flags & ~f); }
    // Host side: appends an entry (null for an empty one).
    void Append(INode *node) { nodes.push_back(node); }

private:
    std::vector<INode *> nodes;
    DWORD flags = 0;
};
#define NT_INCLUDE 1

// A light's exclusion list in host 3: the excluded nodes' names.
class HSDK_API NameTab {
public:
    int Count() const { return static_cast<int>(names.size()); }
    MCHAR *operator[](int i) { return names[static_cast<size_t>(i)].data(); }
    void AddName(const char *name) { names.emplace_back(name); }

private:
    std::vector<std::string> names;
};

class HSDK_API GenLight : public Object {
public:
    GenLight(Class_ID cid, int type);
    ~GenLight() override;

    RefResult EvalLightState(TimeValue t, Interval &valid, LightState *ls);
    // The multiplier, and the attenuation start (which 0) or end (which 1), at t: valid narrowed to the
    // ticks over which that one value holds, whatever the light's other parameters do.
    float GetIntensity(TimeValue t, Interval &valid);
    float GetAtten(TimeValue t, int which, Interval &valid);
    int Type() const { return type; }
    BOOL GetUseLight() const { return useLight; }
    BOOL GetUseAtten() const { return useAtten; }
    // The colour and multiplier controllers, null when the value is not animated through one.
    Control *GetColorControl() const { return colorControl; }
    Control *GetIntensityControl() const { return intensityControl; }
#if KIRO_HOST_VERSION >= 4
    ExclList &GetExclusionList() { return exclusions; }
#else
    NameTab &GetExclusionList() { return exclusionNames; }
#endif

    // Host side.
    void SetUseLight(BOOL on) { useLight = on; }
    void SetUseAtten(BOOL on) { useAtten = on; }
    void SetAffectDiffuse(BOOL on) { affectDiffuse = on; }
    void SetAffectSpecular(BOOL on) { affectSpecular = on; }
    void SetRGBColor(TimeValue t, const Point3 &rgb);
    void SetIntensity(TimeValue t, float f);
    void SetAtten(TimeValue t, int which, float f);  // which 0 start, 1 end
    // Controllers (owned) of the colour (point3, 0 to 1), the multiplier and the attenuation start (which
    // 0) and end (which 1) (floats); each one's value replaces the constant.
    void SetColorControl(Control *c);
    void SetIntensityControl(Control *c);
    void SetAttenControl(int which, Control *c);
    ExclList &HostExclList() { return exclusions; }
    NameTab &HostExclNames() { return exclusionNames; }

private:
    int type;
    BOOL useLight = TRUE;
    BOOL useAtten = FALSE;
    BOOL affectDiffuse = TRUE;
    BOOL affectSpecular = TRUE;
    Color color = Color(1.0f, 1.0f, 1.0f);
    float intens = 1.0f;
    float attenStart = 0.0f;
    float attenEnd = 0.0f;
    Control *colorControl = nullptr;
    Control *intensityControl = nullptr;
    Control *attenControls[2] = {nullptr, nullptr};
    ExclList exclusions;
    NameTab exclusionNames;
};
