// Host SDK stand-in: controllers with scripted keys and value curves.
#include "control.h"

#include <algorithm>
#include <cstring>

IKeyControl::~IKeyControl() = default;

Control::Control(Class_ID cid, SClass_ID superClass) : classId(cid), superClassId(superClass) {}

Control::~Control() {
    delete position;
    delete rotation;
    delete roll;
}

TimeValue Control::GetKeyTime(int index) const {
    if (index < 0 || index >= NumKeys()) return 0;
    return keys[static_cast<size_t>(index)].time;
}

void Control::GetValue(TimeValue t, void *val, Interval &valid, GetSetMethod method) {
    (void)method;
    valid.Set(t, t);
    if (val == nullptr) return;
    if (floatCurve) {
        *static_cast<float *>(val) = floatCurve(t);
    } else if (point3Curve) {
        *static_cast<Point3 *>(val) = point3Curve(t);
    } else if (quatCurve) {
        *static_cast<Quat *>(val) = quatCurve(t);
    }
}

void Control::SetORT(int ort, int type) {
    if (type == ORT_BEFORE) {
        ortBefore = ort;
    } else if (type == ORT_AFTER) {
        ortAfter = ort;
    }
}

void *Control::GetInterface(ULONG id) {
    if (id == I_KEYCONTROL && keyLayout != HostKeyLayout::None) return static_cast<IKeyControl *>(this);
    return nullptr;
}

void Control::GetKey(int i, IKey *key) {
    if (key == nullptr || i < 0 || i >= NumKeys()) return;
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
    switch (keyLayout) {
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
        auto *bez = static_cast<IBezFloatKey *>(key);
        bez->intan = k.intan;
        bez->outtan = k.outtan;
        bez->val = k.value[0];
        break;
    }
    case HostKeyLayout::None: break;
    }
}

void Control::AddKey(const HostKey &key) {
    auto at = std::upper_bound(keys.begin(), keys.end(), key.time,
                               [](TimeValue t, const HostKey &k) { return t < k.time; });
    keys.insert(at, key);
}

void Control::SetPositionController(Control *c) {
    if (c != position) delete position;
    position = c;
}

void Control::SetRotationController(Control *c) {
    if (c != rotation) delete rotation;
    rotation = c;
}

void Control::SetRollController(Control *c) {
    if (c != roll) delete roll;
    roll = c;
}
