// The per-light functions: a Lambert diffuse term, optionally with a smooth near/far falloff, and a
// Blinn-style specular term raised to the shininess. Front members use the stored normal n as it is
// (the front side's outward normal is -n); back members mirror the light and eye vectors instead.
//
// A face member and the vertex member of the same kind and side compute the same thing; only the sided
// pair differs, in how it decides which side of the polygon's plane the light is on.
#include <array>
#include <cmath>
#include <utility>

#include "core/elementary.h"
#include "core/fast_sqrt.h"
#include "core/vector_maths.h"
#include "kiro/camera.h"
#include "raster/render_state.h"
#include "render/lighting/lighting_context.h"

LightingContext Lighting;

namespace {

// q to the power of the shininess, for q >= 0: a shininess of 0 gives 1 even for q = 0.
inline float PowerTerm(float q) {
    const float s = Lighting.shininess;
    if (s == 0.0f) return 1.0f;
    if (q == 0.0f && s > 0.0f) return 0.0f;
    return Power(q, s);
}

inline bool WantsSpecular(const Light *light) {
    return Lighting.specularEnabled != 0 && (light->flags & LightFlagSpecular) != 0;
}

inline void AddDiffuse(const Light *light, float k) {
    if ((light->flags & LightFlagDiffuse) == 0) return;
    Lighting.diffuseRed += k * light->color[0];
    Lighting.diffuseGreen += k * light->color[1];
    Lighting.diffuseBlue += k * light->color[2];
}

// Adds the power term of h's cosine with n, scaled by a; nothing when h leans behind the surface.
inline void AddHalfwaySpecular(const Vector3 &h, const Vector3 &n, float a) {
    const float hn = Dot(h, n);
    if (hn < 0.0f) return;
    const float q = CalcFastRSqrt(Dot(h, h)) * hn;
    Lighting.specular += PowerTerm(q) * a;
}

// Omni light without falloff. The point vectors are not normalised before forming the half-way vector.
template <bool Back>
void LightOmni(const Light *light, const Vector3 &n) {
    const Vector3 &p = *Lighting.point;
    const Vector3 &eye = CurrentCamera->eyeLighting;
    const Vector3 d = Back ? Sub(light->lightingPosition, p) : Sub(p, light->lightingPosition);
    const float t = Dot(n, d);
    if (t < 0.0f) return;
    AddDiffuse(light, CalcFastRSqrt(Dot(d, d)) * light->intensity * t);
    if (!WantsSpecular(light)) return;
    const Vector3 h = Add(Back ? Sub(eye, p) : Sub(p, eye), d);
    AddHalfwaySpecular(h, n, 1.0f);
}

// Omni light whose strength falls smoothly from 1 at the near distance to 0 at the far distance; the
// falloff needs the true distance, so this one takes an exact square root.
template <bool Back>
void LightOmniAtten(const Light *light, const Vector3 &n) {
    const Vector3 &p = *Lighting.point;
    const Vector3 &eye = CurrentCamera->eyeLighting;
    const Vector3 d = Back ? Sub(light->lightingPosition, p) : Sub(p, light->lightingPosition);
    const float t = Dot(n, d);
    if (t < 0.0f) return;
    const float dist = std::sqrt(Dot(d, d));
    const float farDistance = light->farAttenuation;
    const float nearDistance = light->nearAttenuation;
    if (!(dist < farDistance)) return;
    float a = 1.0f;
    if (dist > nearDistance) {  // then near < dist < far, so far - near > 0
        const float u = (farDistance - dist) / (farDistance - nearDistance);
        a = (3.0f - 2.0f * u) * u * u;
    }
    const float k = dist == 0.0f ? 0.0f : a * light->intensity * t / dist;
    AddDiffuse(light, k);
    if (!WantsSpecular(light)) return;
    const Vector3 h = Add(Back ? Sub(eye, p) : Sub(p, eye), d);
    AddHalfwaySpecular(h, n, a);
}

// Directional light. Unlike the omni lights, the eye vector is normalised before the unit light
// direction is added, so the half-way vector is exact.
template <bool Back>
void LightDirect(const Light *light, const Vector3 &n) {
    const Vector3 &p = *Lighting.point;
    const Vector3 &eye = CurrentCamera->eyeLighting;
    const Vector3 &direction = light->lightingDirection;
    const float q = Dot(direction, n);
    if (Back ? q >= 0.0f : q < 0.0f) return;
    AddDiffuse(light, (Back ? -q : q) * light->intensity);
    if (!WantsSpecular(light)) return;
    Vector3 e = Back ? Sub(eye, p) : Sub(p, eye);
    e = Scale(e, CalcFastRSqrt(Dot(e, e)));
    const Vector3 h = Back ? Sub(e, direction) : Add(e, direction);
    AddHalfwaySpecular(h, n, 1.0f);
}

// s < 0 puts the light on the front side of the plane; a light in the plane (s = 0) counts as behind.
template <bool Back>
void LightDirectSidedBy(const Light *light, const Vector3 &n, float s) {
    if (Back ? s < 0.0f : s >= 0.0f) return;
    LightDirect<Back>(light, n);
}

}  // namespace

void LightNone(const Light *, const PolygonPlane *) {}

void LightFaceOmni(const Light *light, const PolygonPlane *surface) { LightOmni<false>(light, surface->normal); }
void LightFaceOmniBack(const Light *light, const PolygonPlane *surface) { LightOmni<true>(light, surface->normal); }
void LightVertexOmni(const Light *light, const PolygonPlane *surface) { LightOmni<false>(light, surface->normal); }
void LightVertexOmniBack(const Light *light, const PolygonPlane *surface) { LightOmni<true>(light, surface->normal); }

void LightFaceOmniAtten(const Light *light, const PolygonPlane *surface) {
    LightOmniAtten<false>(light, surface->normal);
}
void LightFaceOmniAttenBack(const Light *light, const PolygonPlane *surface) {
    LightOmniAtten<true>(light, surface->normal);
}
void LightVertexOmniAtten(const Light *light, const PolygonPlane *surface) {
    LightOmniAtten<false>(light, surface->normal);
}
void LightVertexOmniAttenBack(const Light *light, const PolygonPlane *surface) {
    LightOmniAtten<true>(light, surface->normal);
}

void LightFaceDirect(const Light *light, const PolygonPlane *surface) { LightDirect<false>(light, surface->normal); }
void LightFaceDirectBack(const Light *light, const PolygonPlane *surface) { LightDirect<true>(light, surface->normal); }
void LightVertexDirect(const Light *light, const PolygonPlane *surface) { LightDirect<false>(light, surface->normal); }
void LightVertexDirectBack(const Light *light, const PolygonPlane *surface) {
    LightDirect<true>(light, surface->normal);
}

// The face members test the polygon's own plane.
void LightFaceDirectSided(const Light *light, const PolygonPlane *surface) {
    const Vector3 &n = surface->normal;
    LightDirectSidedBy<false>(light, n, Dot(n, light->lightingPosition) + surface->d);
}
void LightFaceDirectSidedBack(const Light *light, const PolygonPlane *surface) {
    const Vector3 &n = surface->normal;
    LightDirectSidedBy<true>(light, n, Dot(n, light->lightingPosition) + surface->d);
}

// A corner has no plane constant: the vertex members use the plane through the lighting point.
void LightVertexDirectSided(const Light *light, const PolygonPlane *surface) {
    const Vector3 &n = surface->normal;
    LightDirectSidedBy<false>(light, n, Dot(n, light->lightingPosition) - Dot(n, *Lighting.point));
}
void LightVertexDirectSidedBack(const Light *light, const PolygonPlane *surface) {
    const Vector3 &n = surface->normal;
    LightDirectSidedBy<true>(light, n, Dot(n, light->lightingPosition) - Dot(n, *Lighting.point));
}

namespace {

struct LightKindFunctions {
    LightFunction flatFront, flatBack, gouraudFront, gouraudBack;
};

constexpr LightKindFunctions NoLight = {LightNone, LightNone, LightNone, LightNone};
constexpr LightKindFunctions Omni = {LightFaceOmni, LightFaceOmniBack, LightVertexOmni, LightVertexOmniBack};
constexpr LightKindFunctions OmniAtten = {LightFaceOmniAtten, LightFaceOmniAttenBack, LightVertexOmniAtten,
                                          LightVertexOmniAttenBack};
constexpr LightKindFunctions Direct = {LightFaceDirect, LightFaceDirectBack, LightVertexDirect, LightVertexDirectBack};
constexpr LightKindFunctions DirectSided = {LightFaceDirectSided, LightFaceDirectSidedBack, LightVertexDirectSided,
                                            LightVertexDirectSidedBack};

// The attenuation bit (bit 0) switches the falloff on for omni types and means nothing to directional
// ones; LightTypeSided makes a directional light sided and changes nothing for an omni light.
constexpr LightKindFunctions KindOfType(uint32_t type) {
    switch (type) {
    case LightTypeOmni:
    case LightTypeOmni | LightTypeSided: return Omni;
    case LightTypeOmniAttenuated:
    case LightTypeOmniAttenuated | LightTypeSided: return OmniAtten;
    case LightTypeDirect:
    case LightTypeDirectAttenuated: return Direct;
    case LightTypeDirect | LightTypeSided:
    case LightTypeDirectAttenuated | LightTypeSided: return DirectSided;
    default: return NoLight;
    }
}

constexpr LightFunction PartEntry(uint32_t part, uint32_t type) {
    const LightKindFunctions kind = KindOfType(type);
    switch (part) {
    case LightPartFlatFront: return kind.flatFront;
    case LightPartFlatBack: return kind.flatBack;
    case LightPartGouraudFront: return kind.gouraudFront;
    default: return kind.gouraudBack;
    }
}

template <uint32_t Part, uint32_t... Types>
constexpr std::array<LightFunction, LightTypeCount> MakePart(std::integer_sequence<uint32_t, Types...>) {
    return {PartEntry(Part, Types)...};
}

}  // namespace

const std::array<std::array<LightFunction, LightTypeCount>, 4> LightFunctionTable = {
    MakePart<LightPartFlatFront>(std::make_integer_sequence<uint32_t, LightTypeCount>{}),
    MakePart<LightPartFlatBack>(std::make_integer_sequence<uint32_t, LightTypeCount>{}),
    MakePart<LightPartGouraudFront>(std::make_integer_sequence<uint32_t, LightTypeCount>{}),
    MakePart<LightPartGouraudBack>(std::make_integer_sequence<uint32_t, LightTypeCount>{}),
};
