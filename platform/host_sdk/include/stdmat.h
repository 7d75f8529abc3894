// Host SDK: the standard material's map channels and the bitmap texture map.
#pragma once

#include <functional>
#include <memory>

#include "bitmap.h"
#include "color.h"
#include "imtl.h"
#include "interval.h"

// Map channels of the standard material (sub-texmap indices).
#define ID_AM 0  // ambient
#define ID_DI 1  // diffuse
#define ID_SP 2  // specular
#define ID_SH 3  // shininess
#define ID_SS 4  // shininess strength
#define ID_SI 5  // self-illumination
#define ID_OP 6  // opacity
#define ID_FI 7  // filter colour
#define ID_BU 8  // bump
#define ID_RL 9  // reflection
#define ID_RR 10 // refraction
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

// The standard material (class DMTL_CLASS_ID): its colours and parameters at a time, its switches and
// its map channels. Every animatable value follows a curve the host side may set (a constant by default);
// Validity says how long the values at t hold: for ever unless something is animated, else the instant t.
class HSDK_API StdMat : public Mtl {
public:
    explicit StdMat(const char *name);
    ~StdMat() override;

    Color GetAmbient(TimeValue t) const { return ambient(t); }
    Color GetDiffuse(TimeValue t) const { return diffuse(t); }
    Color GetSpecular(TimeValue t) const { return specular(t); }
    Color GetSelfIllumColor(TimeValue t) const { return selfIllumColor(t); }
    float GetShininess(TimeValue t) const { return shininess(t); }
    float GetShinStr(TimeValue t) const { return shinStr(t); }
    float GetOpacity(TimeValue t) const { return opacity(t); }
    float GetSelfIllum(TimeValue t) const { return selfIllum(t); }  // the self-illumination amount
    BOOL GetSelfIllumColorOn() const { return selfIllumColorOn; }
    BOOL GetWire() const { return wire; }
    BOOL GetTwoSided() const { return twoSided; }
    int GetShading() const { return shading; }
    int GetTransparencyType() const { return transparencyType; }
    BOOL MapEnabled(int i) const { return i >= 0 && i < NTEXMAPS ? mapEnabled[i] : FALSE; }
    Interval Validity(TimeValue t) const { return animated ? Interval(t, t) : FOREVER; }

    // Host side: constant values, curves (which make the material animated), switches.
    void SetAmbient(Color c, TimeValue t);
    void SetDiffuse(Color c, TimeValue t);
    void SetSpecular(Color c, TimeValue t);
    void SetSelfIllumColor(Color c, TimeValue t);
    void SetShininess(float v, TimeValue t);
    void SetShinStr(float v, TimeValue t);
    void SetOpacity(float v, TimeValue t);
    void SetSelfIllum(float v, TimeValue t);
    void SetAmbientCurve(std::function<Color(TimeValue)> c) { ambient = std::move(c); animated = true; }
    void SetDiffuseCurve(std::function<Color(TimeValue)> c) { diffuse = std::move(c); animated = true; }
    void SetSpecularCurve(std::function<Color(TimeValue)> c) { specular = std::move(c); animated = true; }
    void SetSelfIllumColorCurve(std::function<Color(TimeValue)> c) { selfIllumColor = std::move(c); animated = true; }
    void SetShininessCurve(std::function<float(TimeValue)> c) { shininess = std::move(c); animated = true; }
    void SetShinStrCurve(std::function<float(TimeValue)> c) { shinStr = std::move(c); animated = true; }
    void SetOpacityCurve(std::function<float(TimeValue)> c) { opacity = std::move(c); animated = true; }
    void SetSelfIllumCurve(std::function<float(TimeValue)> c) { selfIllum = std::move(c); animated = true; }
    void SetSelfIllumColorOn(BOOL on) { selfIllumColorOn = on; }
    void SetWire(BOOL on) { wire = on; }
    void SetTwoSided(BOOL on) { twoSided = on; }
    void SetShading(int s) { shading = s; }
    void SetTransparencyType(int type) { transparencyType = type; }
    void EnableMap(int i, BOOL on) {
        if (i >= 0 && i < NTEXMAPS) mapEnabled[i] = on;
    }

private:
    std::function<Color(TimeValue)> ambient, diffuse, specular, selfIllumColor;
    std::function<float(TimeValue)> shininess, shinStr, opacity, selfIllum;
    BOOL selfIllumColorOn = FALSE;
    BOOL wire = FALSE;
    BOOL twoSided = FALSE;
    int shading = SHADE_BLINN;
    int transparencyType = TRANSP_FILTER;
    BOOL mapEnabled[NTEXMAPS] = {TRUE, TRUE, TRUE, TRUE, TRUE, TRUE, TRUE, TRUE, TRUE, TRUE, TRUE};
    bool animated = false;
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
