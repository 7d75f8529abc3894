// Host SDK stand-in: cameras, lights and the dummy helper.
#include "dummy.h"
#include "genlight.h"

void Object::GetDeformBBox(TimeValue t, Box3 &box, Matrix3 *tm, BOOL useSel) {
    (void)t;
    (void)box;
    (void)tm;
    (void)useSel;
}

// --- Cameras --------------------------------------------------------------------------------------

GenCamera::GenCamera(Class_ID cid) : Object(CAMERA_CLASS_ID, cid) {}
GenCamera::~GenCamera() { delete fovControl; }

void GenCamera::SetFOVControl(Control *c) {
    if (c == fovControl) return;
    delete fovControl;
    fovControl = c;
}

RefResult GenCamera::EvalCameraState(TimeValue t, Interval &valid, CameraState *cs) {
    float value = fov;
    if (fovControl != nullptr) {
        Interval instant = FOREVER;
        fovControl->GetValue(t, &value, instant);
        valid.Set(t, t);
    }
    if (cs != nullptr) cs->fov = value;
    return REF_SUCCEED;
}

// --- Lights ---------------------------------------------------------------------------------------

GenLight::GenLight(Class_ID cid, int lightType) : Object(LIGHT_CLASS_ID, cid), type(lightType) {}
GenLight::~GenLight() { delete colorControl; }

void GenLight::SetColorControl(Control *c) {
    if (c == colorControl) return;
    delete colorControl;
    colorControl = c;
}

void GenLight::SetRGBColor(TimeValue t, const Point3 &rgb) {
    (void)t;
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

RefResult GenLight::EvalLightState(TimeValue t, Interval &valid, LightState *ls) {
    bool animated = false;
    Color c = color;
    if (colorCurve) {
        c = colorCurve(t);
        animated = true;
    } else if (colorControl != nullptr) {
        Point3 p(c.r, c.g, c.b);
        Interval instant = FOREVER;
        colorControl->GetValue(t, &p, instant);
        c = Color(p.x, p.y, p.z);
        animated = true;
    }
    const float multiplier = intensCurve ? intensCurve(t) : intens;
    const float start = startCurve ? startCurve(t) : attenStart;
    const float end = endCurve ? endCurve(t) : attenEnd;
    animated = animated || intensCurve || startCurve || endCurve;
    if (animated) valid.Set(t, t);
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
    for (int corner = 0; corner < 8; ++corner) {
        const Point3 p((corner & 1) ? box.pmax.x : box.pmin.x, (corner & 2) ? box.pmax.y : box.pmin.y,
                       (corner & 4) ? box.pmax.z : box.pmin.z);
        result += tm != nullptr ? p * *tm : p;
    }
    out = result;
}
