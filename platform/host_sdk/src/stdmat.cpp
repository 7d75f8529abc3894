// Host SDK stand-in: the standard material's values, held as curves of time.
#include "stdmat.h"

namespace {
std::function<Color(TimeValue)> Constant(Color c) {
    return [c](TimeValue) { return c; };
}
std::function<float(TimeValue)> Constant(float v) {
    return [v](TimeValue) { return v; };
}
}  // namespace

// The host's defaults for a new standard material.
StdMat::StdMat(const char *text)
    : Mtl(text, Class_ID(DMTL_CLASS_ID, 0)),
      ambient(Constant(Color(0.588f, 0.588f, 0.588f))),
      diffuse(Constant(Color(0.588f, 0.588f, 0.588f))),
      specular(Constant(Color(0.9f, 0.9f, 0.9f))),
      selfIllumColor(Constant(Color(0.0f, 0.0f, 0.0f))),
      shininess(Constant(0.1f)),
      shinStr(Constant(0.0f)),
      opacity(Constant(1.0f)),
      selfIllum(Constant(0.0f)) {}

StdMat::~StdMat() = default;

void StdMat::SetAmbient(Color c, TimeValue) { ambient = Constant(c); }
void StdMat::SetDiffuse(Color c, TimeValue) { diffuse = Constant(c); }
void StdMat::SetSpecular(Color c, TimeValue) { specular = Constant(c); }
void StdMat::SetSelfIllumColor(Color c, TimeValue) { selfIllumColor = Constant(c); }
void StdMat::SetShininess(float v, TimeValue) { shininess = Constant(v); }
void StdMat::SetShinStr(float v, TimeValue) { shinStr = Constant(v); }
void StdMat::SetOpacity(float v, TimeValue) { opacity = Constant(v); }
void StdMat::SetSelfIllum(float v, TimeValue) { selfIllum = Constant(v); }
