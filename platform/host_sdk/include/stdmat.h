// Host SDK: the standard material's map channels and the bitmap texture map.
#pragma once

#include "imtl.h"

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

class HSDK_API BitmapTex : public Texmap {
public:
    BitmapTex();
    ~BitmapTex() override;

    MCHAR *GetMapName() { return mapName.data(); }
    void SetMapName(const char *fileName) { mapName = fileName; }

private:
    MSTR mapName;
};

HSDK_API BitmapTex *NewDefaultBitmapTex();
