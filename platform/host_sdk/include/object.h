// Host SDK: scene objects, their evaluated state, and conversion to triangle meshes.
#pragma once

#include "interval.h"
#include "matrix3.h"
#include "mesh.h"

class TriObject;

// A scene object: geometry, camera, light, shape, helper... told apart by its super class and class.
class HSDK_API Object {
public:
    Object(SClass_ID superClass, Class_ID cid);
    virtual ~Object();

    SClass_ID SuperClassID() const { return superClassId; }
    Class_ID ClassID() const { return classId; }

    // 1 when the object can become an object of class obtype (geometry with a mesh: the triangle mesh).
    int CanConvertToType(Class_ID obtype) const;
    // The object converted to obtype at time t: the object itself when it already is one, else a new
    // object that the caller frees with DeleteMe; null when it cannot be converted.
    Object *ConvertToType(TimeValue t, Class_ID obtype);
    // Frees an object made for the caller (a conversion result).
    void DeleteMe();

    // Host side: geometry that is not itself a triangle mesh object but converts to one with this mesh.
    void SetConversionMesh(const Mesh &mesh);

    // The box of the object's deformable points through tm (its own space when tm is null); objects
    // without points leave box as it was.
    virtual void GetDeformBBox(TimeValue t, Box3 &box, Matrix3 *tm = nullptr, BOOL useSel = FALSE);

private:
    SClass_ID superClassId;
    Class_ID classId;
    Mesh *conversionMesh;  // owned; null when the object does not convert
};

// The result of evaluating a node's pipeline at a time.
class HSDK_API ObjectState {
public:
    Object *obj;
    ObjectState() : obj(nullptr) {}
    explicit ObjectState(Object *o) : obj(o) {}
};
