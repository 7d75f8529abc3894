// Host SDK stand-in: objects, triangle objects, controllers, materials and maps.
#include "control.h"
#include "stdmat.h"
#include "triobj.h"

// Gives scene objects one conversion, to a triangle mesh. A triangle object converts to itself,
// while another object converts only once SetConversionMesh has given it a mesh, which it owns and
// copies into a new triangle object. Materials keep their sub-materials and maps as plain pointers
// in tables that grow to the highest index set.
const Class_ID triObjectClassID(TRIOBJ_CLASS_ID, 0);

// --- Object ---------------------------------------------------------------------------------------

Object::Object(SClass_ID superClass, Class_ID cid) : superClassId(superClass), classId(cid), conversionMesh(nullptr) {}

Object::~Object() { delete conversionMesh; }

int Object::CanConvertToType(Class_ID obtype) const {
    if (obtype != triObjectClassID) return 0;
    return classId == triObjectClassID || conversionMesh != nullptr;
}

Object *Object::ConvertToType(TimeValue t, Class_ID obtype) {
    (void)t;
    if (!CanConvertToType(obtype)) return nullptr;
    // The result may be this object or a new one, so a caller compares the pointers: only a result
    // that differs from the object it asked is its own to free.
    if (classId == triObjectClassID) return this;
    TriObject *tri = CreateNewTriObject();
    tri->mesh = *conversionMesh;
    return tri;
}

void Object::DeleteMe() { delete this; }

void Object::SetConversionMesh(const Mesh &mesh) {
    delete conversionMesh;
    conversionMesh = new Mesh(mesh);
}

TriObject::TriObject() : Object(GEOMOBJECT_CLASS_ID, triObjectClassID) {}
TriObject::~TriObject() = default;

TriObject *CreateNewTriObject() { return new TriObject(); }

// --- Control --------------------------------------------------------------------------------------

// Controllers live in control.cpp.

// --- Materials and maps ---------------------------------------------------------------------------

Mtl::Mtl(const char *text, Class_ID cid) : name(text), classId(cid) {}
Mtl::~Mtl() = default;

void Mtl::SetSubMtl(int i, Mtl *m) {
    if (i < 0) return;
    // Setting slot 3 in a table of 2 raises the count to 4; a table that already reaches the index
    // keeps its size.
    if (i >= subMtls.Count()) subMtls.SetCount(i + 1);
    subMtls[i] = m;
}

void Mtl::SetNumSubMtls(int n) { subMtls.SetCount(n); }

void Mtl::SetSubTexmap(int i, Texmap *m) {
    if (i < 0) return;
    if (i >= subTexmaps.Count()) subTexmaps.SetCount(i + 1);
    subTexmaps[i] = m;
}

Texmap::Texmap(Class_ID cid) : classId(cid) {}
Texmap::~Texmap() = default;

BitmapTex::BitmapTex() : Texmap(Class_ID(BMTEX_CLASS_ID, 0)) {}
BitmapTex::~BitmapTex() = default;

BitmapTex *NewDefaultBitmapTex() { return new BitmapTex(); }
