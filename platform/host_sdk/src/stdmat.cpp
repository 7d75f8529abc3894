// Host SDK stand-in: the standard material's values, constants or controllers.
#include "stdmat.h"

namespace {
// Stores each value of the standard material under one index shared by two arrays, a constant and
// an optional controller. Reading a value asks the controller when there is one and falls back to
// the constant otherwise. Colours use all three components of the constant, single numbers only x.
// Validity passes one interval through the controllers that are set.
int Slot(StdMatValue which) { return static_cast<int>(which); }
// Depends on the order of the enum: a value numbered after SelfIllumColor is read as a single
// number.
bool IsColor(StdMatValue which) { return Slot(which) <= Slot(StdMatValue::SelfIllumColor); }
}  // namespace

// The host's defaults for a new standard material.
StdMat::StdMat(const char *text) : Mtl(text, Class_ID(DMTL_CLASS_ID, 0)) {
    constants[Slot(StdMatValue::Ambient)] = Point3(0.588f, 0.588f, 0.588f);
    constants[Slot(StdMatValue::Diffuse)] = Point3(0.588f, 0.588f, 0.588f);
    constants[Slot(StdMatValue::Specular)] = Point3(0.9f, 0.9f, 0.9f);
    constants[Slot(StdMatValue::SelfIllumColor)] = Point3(0.0f, 0.0f, 0.0f);
    constants[Slot(StdMatValue::Shininess)] = Point3(0.1f, 0.0f, 0.0f);
    constants[Slot(StdMatValue::ShinStr)] = Point3(0.0f, 0.0f, 0.0f);
    constants[Slot(StdMatValue::Opacity)] = Point3(1.0f, 0.0f, 0.0f);
    constants[Slot(StdMatValue::SelfIllum)] = Point3(0.0f, 0.0f, 0.0f);
}

StdMat::~StdMat() {
    // The material owns its controllers; slots without one hold null, which delete accepts.
    for (Control *c : controllers) delete c;
}

Color StdMat::ColorAt(StdMatValue which, TimeValue t) const {
    Point3 p = constants[Slot(which)];
    if (Control *c = controllers[Slot(which)]) {
        // The controller call needs an interval to work on, but this caller wants only the value;
        // Validity collects the intervals.
        Interval ignored = FOREVER;
        p = c->Point3At(t, ignored);
    }
    return Color(p.x, p.y, p.z);
}

float StdMat::FloatAt(StdMatValue which, TimeValue t) const {
    if (Control *c = controllers[Slot(which)]) {
        Interval ignored = FOREVER;
        return c->FloatAt(t, ignored);
    }
    return constants[Slot(which)].x;
}

Interval StdMat::Validity(TimeValue t) const {
    // With no controllers set this is returned unchanged, as constants hold for all time.
    Interval valid = FOREVER;
    for (int i = 0; i < kValues; ++i) {
        if (controllers[i] == nullptr) continue;
        if (IsColor(static_cast<StdMatValue>(i))) {
            controllers[i]->Point3At(t, valid);
        } else {
            controllers[i]->FloatAt(t, valid);
        }
    }
    return valid;
}

void StdMat::SetController(StdMatValue which, Control *c) {
    const int i = Slot(which);
    if (i < 0 || i >= kValues) {
        // Ownership passes to the material even for an index out of range, so the controller is
        // freed here and the caller must not use it afterwards.
        delete c;
        return;
    }
    // Setting the same controller again must not free it. Passing null removes the controller, and
    // the constant shows again.
    if (c != controllers[i]) delete controllers[i];
    controllers[i] = c;
}

Control *StdMat::GetController(StdMatValue which) const {
    const int i = Slot(which);
    return i >= 0 && i < kValues ? controllers[i] : nullptr;
}

// The setters ignore the time and write only the constant, so while a controller is set the
// reading does not change.
void StdMat::SetAmbient(Color c, TimeValue) { constants[Slot(StdMatValue::Ambient)] = Point3(c.r, c.g, c.b); }
void StdMat::SetDiffuse(Color c, TimeValue) { constants[Slot(StdMatValue::Diffuse)] = Point3(c.r, c.g, c.b); }
void StdMat::SetSpecular(Color c, TimeValue) { constants[Slot(StdMatValue::Specular)] = Point3(c.r, c.g, c.b); }
void StdMat::SetSelfIllumColor(Color c, TimeValue) {
    constants[Slot(StdMatValue::SelfIllumColor)] = Point3(c.r, c.g, c.b);
}
void StdMat::SetShininess(float v, TimeValue) { constants[Slot(StdMatValue::Shininess)].x = v; }
void StdMat::SetShinStr(float v, TimeValue) { constants[Slot(StdMatValue::ShinStr)].x = v; }
void StdMat::SetOpacity(float v, TimeValue) { constants[Slot(StdMatValue::Opacity)].x = v; }
void StdMat::SetSelfIllum(float v, TimeValue) { constants[Slot(StdMatValue::SelfIllum)].x = v; }
