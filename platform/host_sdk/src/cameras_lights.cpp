// Host SDK stand-in: cameras, lights and the dummy helper.
#include "dummy.h"
#include "genlight.h"

// Answers cameras, lights and dummies from plain stored values, each of which an attached
// controller can override. The evaluating calls ask the controller first, which may narrow the
// caller's validity interval, and otherwise give the stored value and leave the interval alone.
// Controllers handed to a camera or a light belong to it from then on. The base object reports no
// box and leaves the caller's as it was, while the dummy computes one from its own box.
void Object::GetDeformBBox(TimeValue t, Box3 &box, Matrix3 *tm, BOOL useSel) {
    (void)t;
    (void)box;
    (void)tm;
    (void)useSel;
}

// --- Cameras --------------------------------------------------------------------------------------

GenCamera::GenCamera(Class_ID cid) : Object(CAMERA_CLASS_ID, cid) {}
GenCamera::~GenCamera() { delete fovControl; }

// Takes ownership of the controller. Setting the same one again must do nothing, or the delete
// would free the controller about to be stored; null goes back to the stored angle.
void GenCamera::SetFOVControl(Control *c) {
    if (c == fovControl) return;
    delete fovControl;
    fovControl = c;
}

RefResult GenCamera::EvalCameraState(TimeValue t, Interval &valid, CameraState *cs) {
    const float value = fovControl != nullptr ? fovControl->FloatAt(t, valid) : fov;
    if (cs != nullptr) cs->fov = value;
    return REF_SUCCEED;
}

// --- Lights ---------------------------------------------------------------------------------------

GenLight::GenLight(Class_ID cid, int lightType) : Object(LIGHT_CLASS_ID, cid), type(lightType) {}
GenLight::~GenLight() {
    delete colorControl;
    delete intensityControl;
    delete attenControls[0];
    delete attenControls[1];
}

namespace {
// Shared by the light's setters: frees the slot's old controller unless it is the one being set,
// and takes over the new one.
void Replace(Control *&slot, Control *c) {
    if (c == slot) return;
    delete slot;
    slot = c;
}
}  // namespace

void GenLight::SetColorControl(Control *c) { Replace(colorControl, c); }
void GenLight::SetIntensityControl(Control *c) { Replace(intensityControl, c); }
void GenLight::SetAttenControl(int which, Control *c) {
    // The light already owns what it was handed, so a controller for an index that has no slot is
    // freed here rather than leaked.
    if (which != 0 && which != 1) {
        delete c;
        return;
    }
    Replace(attenControls[which], c);
}

void GenLight::SetRGBColor(TimeValue t, const Point3 &rgb) {
    (void)t;
    // Changes only the stored colour, so EvalLightState does not show it while a colour controller
    // is attached.
    color = Color(rgb.x, rgb.y, rgb.z);
}

void GenLight::SetIntensity(TimeValue t, float f) {
    (void)t;
    intens = f;
}

void GenLight::SetAtten(TimeValue t, int which, float f) {
    (void)t;
    (which == 0 ? attenStart : attenEnd) = f;
}

float GenLight::GetIntensity(TimeValue t, Interval &valid) {
    return intensityControl != nullptr ? intensityControl->FloatAt(t, valid) : intens;
}

float GenLight::GetAtten(TimeValue t, int which, Interval &valid) {
    if (which != 0 && which != 1) return 0.0f;
    if (attenControls[which] != nullptr) return attenControls[which]->FloatAt(t, valid);
    return which == 0 ? attenStart : attenEnd;
}

RefResult GenLight::EvalLightState(TimeValue t, Interval &valid, LightState *ls) {
    Color c = color;
    if (colorControl != nullptr) {
        const Point3 p = colorControl->Point3At(t, valid);
        c = Color(p.x, p.y, p.z);
    }
    // Evaluated before the null test on ls, so a caller that passes null still gets its interval
    // narrowed by every controller.
    const float multiplier = GetIntensity(t, valid);
    const float start = GetAtten(t, 0, valid);
    const float end = GetAtten(t, 1, valid);
    if (ls != nullptr) {
        ls->type = type;
        ls->color = c;
        ls->intens = multiplier;
        ls->useAtten = useAtten;
        ls->attenStart = start;
        ls->attenEnd = end;
        ls->on = useLight;
        ls->affectDiffuse = affectDiffuse;
        ls->affectSpecular = affectSpecular;
    }
    return REF_SUCCEED;
}

// --- Dummy ----------------------------------------------------------------------------------------

DummyObject::DummyObject() : Object(HELPER_CLASS_ID, Class_ID(DUMMY_CLASS_ID, 0)) {}
DummyObject::~DummyObject() = default;

void DummyObject::GetDeformBBox(TimeValue t, Box3 &out, Matrix3 *tm, BOOL useSel) {
    (void)t;
    (void)useSel;
    Box3 result;
    // The bits of the corner number pick the maximum or minimum per axis: corner 5 (binary 101) is
    // max x, min y, max z. All eight are transformed, since under a rotation two opposite corners
    // no longer bound the box.
    for (int corner = 0; corner < 8; ++corner) {
        const Point3 p((corner & 1) ? box.pmax.x : box.pmin.x, (corner & 2) ? box.pmax.y : box.pmin.y,
                       (corner & 4) ? box.pmax.z : box.pmin.z);
        result += tm != nullptr ? p * *tm : p;
    }
    out = result;
}
