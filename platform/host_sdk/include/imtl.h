// Host SDK: materials and texture maps.
#pragma once

#include "color.h"
#include "strclass.h"
#include "tab.h"

class Texmap;

// A material; a multi-material holds sub-material slots, any of which may be empty.
class HSDK_API Mtl {
public:
    Mtl(const char *name, Class_ID cid = Class_ID(DMTL_CLASS_ID, 0));
    virtual ~Mtl();

    MSTR &GetName() { return name; }
    void SetName(const char *text) { name = text; }
    Class_ID ClassID() const { return classId; }
    SClass_ID SuperClassID() const { return MATERIAL_CLASS_ID; }

    int NumSubMtls() const { return subMtls.Count(); }
    Mtl *GetSubMtl(int i) const { return i >= 0 && i < subMtls.Count() ? subMtls[i] : nullptr; }
    void SetSubMtl(int i, Mtl *m);  // grows the slot count to i + 1 when needed
    void SetNumSubMtls(int n);      // host side: empty slots up to n

    int NumSubTexmaps() const { return subTexmaps.Count(); }
    Texmap *GetSubTexmap(int i) const { return i >= 0 && i < subTexmaps.Count() ? subTexmaps[i] : nullptr; }
    void SetSubTexmap(int i, Texmap *m);  // grows the slot count to i + 1 when needed

    // The generic material interface every material answers: its values at the current time for one
    // sub-material and face side. Colours 0..1; the transparency is 0 for an opaque material.
    virtual Color GetAmbient(int = 0, BOOL = FALSE) { return generic.ambient; }
    virtual Color GetDiffuse(int = 0, BOOL = FALSE) { return generic.diffuse; }
    virtual float GetXParency(int = 0, BOOL = FALSE) { return generic.transparency; }
    virtual float GetSelfIllum(int = 0, BOOL = FALSE) { return generic.selfIllum; }
    virtual BOOL GetSelfIllumColorOn(int = 0, BOOL = FALSE) { return generic.selfIllumColorOn; }
    virtual Color GetSelfIllumColor(int = 0, BOOL = FALSE) { return generic.selfIllumColor; }
    // Host side: what the generic interface answers.
    struct GenericValues {
        Color ambient{0.588f, 0.588f, 0.588f};
        Color diffuse{0.588f, 0.588f, 0.588f};
        float transparency = 0.0f;
        float selfIllum = 0.0f;
        BOOL selfIllumColorOn = FALSE;
        Color selfIllumColor;
    };
    void SetGenericValues(const GenericValues &values) { generic = values; }

private:
    MSTR name;
    Class_ID classId;
    Tab<Mtl *> subMtls;
    Tab<Texmap *> subTexmaps;
    GenericValues generic;
};

// A texture map; the bitmap map (stdmat.h) carries an image file name.
class HSDK_API Texmap {
public:
    explicit Texmap(Class_ID cid);
    virtual ~Texmap();

    Class_ID ClassID() const { return classId; }
    SClass_ID SuperClassID() const { return TEXMAP_CLASS_ID; }
    MSTR &GetName() { return name; }
    void SetName(const char *text) { name = text; }

private:
    Class_ID classId;
    MSTR name;
};

// The material of a node: a node without one has none.
#define MULTI_MTL_CLASS Class_ID(MULTI_CLASS_ID, 0)
