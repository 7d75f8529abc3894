// Host SDK: materials and texture maps.
#pragma once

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
    void SetSubMtl(int i, Mtl *m);   // grows the slot count to i + 1 when needed
    void SetNumSubMtls(int n);       // host side: empty slots up to n

    int NumSubTexmaps() const { return subTexmaps.Count(); }
    Texmap *GetSubTexmap(int i) const { return i >= 0 && i < subTexmaps.Count() ? subTexmaps[i] : nullptr; }
    void SetSubTexmap(int i, Texmap *m);  // grows the slot count to i + 1 when needed

private:
    MSTR name;
    Class_ID classId;
    Tab<Mtl *> subMtls;
    Tab<Texmap *> subTexmaps;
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
