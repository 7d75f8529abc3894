// Host SDK: the standard material's map channels and the bitmap texture map.
#pragma once

#include <memory>

#include "bitmap.h"
#include "color.h"
#include "control.h"
#include "imtl.h"
#include "interval.h"

// Map channels of the standard material (sub-texmap indices).
#define ID_AM 0   // ambient
#define ID_DI 1   // diffuse
#define ID_SP 2   // specular
#define ID_SH 3   // shininess
#define ID_SS 4   // shininess strength
#define ID_SI 5   // self-illumination
#define ID_OP 6   // opacity
#define ID_FI 7   // filter colour
#define ID_BU 8   // bump
#define ID_RL 9   // reflection
#define ID_RR 10  // refraction
#define NTEXMAPS 11

// Shading types of the standard material.
#define SHADE_CONST 0
#define SHADE_PHONG 1
#define SHADE_METAL 2
#define SHADE_BLINN 3

// Transparency types of the standard material.
#define TRANSP_SUBTRACTIVE 0
#define TRANSP_ADDITIVE 1
#define TRANSP_FILTER 2

// The standard material's animatable values.
enum class StdMatValue { Ambient, Diffuse, Specular, SelfIllumColor, Shininess, ShinStr, Opacity, SelfIllum, Count };

// The standard material (class DMTL_CLASS_ID): its colours and parameters at a time, its switches and
// its map channels. Every animatable value is a constant or follows a controller the host side sets (a
// point3 controller for a colour, 0 to 1 per channel; a float controller for the others); Validity says
// over which ticks around t all of them hold.
class HSDK_API StdMat : public Mtl {
public:
    explicit StdMat(const char *name);
    ~StdMat() override;

    Color GetAmbient(TimeValue t) const { return ColorAt(StdMatValue::Ambient, t); }
    Color GetDiffuse(TimeValue t) const { return ColorAt(StdMatValue::Diffuse, t); }
    Color GetSpecular(TimeValue t) const { return ColorAt(StdMatValue::Specular, t); }
    Color GetSelfIllumColor(TimeValue t) const { return ColorAt(StdMatValue::SelfIllumColor, t); }
    float GetShininess(TimeValue t) const { return FloatAt(StdMatValue::Shininess, t); }
    float GetShinStr(TimeValue t) const { return FloatAt(StdMatValue::ShinStr, t); }
    float GetOpacity(TimeValue t) const { return FloatAt(StdMatValue::Opacity, t); }
    float GetSelfIllum(TimeValue t) const {
        return FloatAt(StdMatValue::SelfIllum, t);
    }  // the self-illumination amount
    BOOL GetSelfIllumColorOn() const { return selfIllumColorOn; }
    BOOL GetWire() const { return wire; }
    BOOL GetTwoSided() const { return twoSided; }
    int GetShading() const { return shading; }
    int GetTransparencyType() const { return transparencyType; }
    BOOL MapEnabled(int i) const { return i >= 0 && i < NTEXMAPS ? mapEnabled[i] : FALSE; }
    Interval Validity(TimeValue t) const;

    // Host side: constant values, controllers (owned; a controller's value replaces the constant),
    // switches.
    void SetAmbient(Color c, TimeValue t);
    void SetDiffuse(Color c, TimeValue t);
    void SetSpecular(Color c, TimeValue t);
    void SetSelfIllumColor(Color c, TimeValue t);
    void SetShininess(float v, TimeValue t);
    void SetShinStr(float v, TimeValue t);
    void SetOpacity(float v, TimeValue t);
    void SetSelfIllum(float v, TimeValue t);
    void SetController(StdMatValue which, Control *c);
    Control *GetController(StdMatValue which) const;
    void SetSelfIllumColorOn(BOOL on) { selfIllumColorOn = on; }
    void SetWire(BOOL on) { wire = on; }
    void SetTwoSided(BOOL on) { twoSided = on; }
    void SetShading(int s) { shading = s; }
    void SetTransparencyType(int type) { transparencyType = type; }
    void EnableMap(int i, BOOL on) {
        if (i >= 0 && i < NTEXMAPS) mapEnabled[i] = on;
    }

private:
    static constexpr int kValues = static_cast<int>(StdMatValue::Count);
    Color ColorAt(StdMatValue which, TimeValue t) const;
    float FloatAt(StdMatValue which, TimeValue t) const;

    Point3 constants[kValues];  // a float value in x
    Control *controllers[kValues] = {};
    BOOL selfIllumColorOn = FALSE;
    BOOL wire = FALSE;
    BOOL twoSided = FALSE;
    int shading = SHADE_BLINN;
    int transparencyType = TRANSP_FILTER;
    BOOL mapEnabled[NTEXMAPS] = {TRUE, TRUE, TRUE, TRUE, TRUE, TRUE, TRUE, TRUE, TRUE, TRUE, TRUE};
};

class HSDK_API BitmapTex : public Texmap {
public:
    BitmapTex();
    ~BitmapTex() override;

    MCHAR *GetMapName() { return mapName.data(); }
    void SetMapName(const char *fileName) { mapName = fileName; }
    // The image of the map's file at t, loaded when first asked for (PNG, BMP, TGA or JPEG) and kept by
    // the map until its file name changes; null when the file is missing or cannot be decoded.
    Bitmap *GetBitmap(TimeValue t);

private:
    MSTR mapName;
    std::unique_ptr<Bitmap> bitmap;
    MSTR bitmapName;  // the file the kept image came from
};

HSDK_API BitmapTex *NewDefaultBitmapTex();
