// The lighting's shared state and its per-light functions.
//
// A shading driver resets the sums, sets the lighting point and then calls, for every light of the mesh
// that shines, the function the LightFunctionTable gives for the light's type and the polygon's side.
// Each function adds one light's contribution at the lighting point; the driver turns the sums into
// packed colours. Everything is in the lighting space of the mesh being shaded (model space for rigid
// and billboard meshes, world space for skinned ones), including the eye
// the specular terms look from: CurrentCamera's eyeLighting.
#pragma once

#include <array>
#include <cstdint>

#include "kiro/light.h"
#include "kiro/mesh.h"

struct LightingContext {
    const Vector3 *point;  // the lighting point P
    float diffuseRed;      // sums of k x light colour
    float diffuseGreen;
    float diffuseBlue;
    float specular;            // sum of the specular power terms, not yet coloured
    float shininess;           // the material's, the exponent of the specular term
    uint32_t specularEnabled;  // the material's MaterialFlagSpecular bit; 0 = no specular term
};

// One record for the single rendering thread; meaningful only during a driver call.
extern LightingContext Lighting;

// A face member receives the polygon's plane (the sided members read its constant d); a vertex member
// receives the corner normal in the plane's normal and ignores d.
using LightFunction = void (*)(const Light *light, const PolygonPlane *surface);

// Which quarter of the table a polygon's lights come from.
enum LightTablePart : uint32_t {
    LightPartFlatFront = 0,
    LightPartFlatBack = 1,
    LightPartGouraudFront = 2,
    LightPartGouraudBack = 3,
};

constexpr uint32_t LightTypeCount = 32;
// Indexed [part][LightType]: 32 of the 128 entries are live, the rest hold LightNone.
extern const std::array<std::array<LightFunction, LightTypeCount>, 4> LightFunctionTable;

void LightNone(const Light *light, const PolygonPlane *surface);
void LightFaceOmni(const Light *light, const PolygonPlane *surface);
void LightFaceOmniAtten(const Light *light, const PolygonPlane *surface);
void LightFaceDirect(const Light *light, const PolygonPlane *surface);
void LightFaceDirectSided(const Light *light, const PolygonPlane *surface);
void LightFaceOmniBack(const Light *light, const PolygonPlane *surface);
void LightFaceOmniAttenBack(const Light *light, const PolygonPlane *surface);
void LightFaceDirectBack(const Light *light, const PolygonPlane *surface);
void LightFaceDirectSidedBack(const Light *light, const PolygonPlane *surface);
void LightVertexOmni(const Light *light, const PolygonPlane *surface);
void LightVertexOmniAtten(const Light *light, const PolygonPlane *surface);
void LightVertexDirect(const Light *light, const PolygonPlane *surface);
void LightVertexDirectSided(const Light *light, const PolygonPlane *surface);
void LightVertexOmniBack(const Light *light, const PolygonPlane *surface);
void LightVertexOmniAttenBack(const Light *light, const PolygonPlane *surface);
void LightVertexDirectBack(const Light *light, const PolygonPlane *surface);
void LightVertexDirectSidedBack(const Light *light, const PolygonPlane *surface);

// Vector helpers of the light set-up.
void SubtractVector3(Vector3 *a, const Vector3 *b);  // a = a - b
void NormalizeVector3(Vector3 *v);                   // v x CalcFastRSqrt(v . v)
