// Host SDK: modifiers and the derived objects that stack them on top of a base object.
#pragma once

#include <vector>

#include "object.h"

#define GEN_DERIVOB_CLASS_ID 0x0002
#define OSM_CLASS_ID 0x0810

// A modifier of a node's pipeline, told apart by its class id. A modifier offers interfaces by id;
// each interface handed out must be given back through ReleaseInterface.
class HSDK_API Modifier {
public:
    explicit Modifier(Class_ID cid);
    virtual ~Modifier();
    Modifier(const Modifier &) = delete;
    Modifier &operator=(const Modifier &) = delete;

    SClass_ID SuperClassID() const { return OSM_CLASS_ID; }
    Class_ID ClassID() const { return classId; }

    // The interface of that id, or null.
    virtual void *GetInterface(ULONG id);
    // Gives back an interface that GetInterface handed out.
    virtual void ReleaseInterface(ULONG id, void *i);

private:
    Class_ID classId;
};

// An object with modifiers applied to it: modifier 0 is applied last (the top of the stack); the object
// below them is another derived object or the base object.
class HSDK_API IDerivedObject : public Object {
public:
    // The derived object owns the object below it and its modifiers.
    explicit IDerivedObject(Object *below);
    ~IDerivedObject() override;

    int NumModifiers() const { return static_cast<int>(modifiers.size()); }
    Modifier *GetModifier(int index) const;
    Object *GetObjRef() const { return objRef; }

    // Host side: puts a modifier under the ones added before (the object takes ownership).
    void AddModifier(Modifier *modifier);

    // The base object at the bottom of the pipeline.
    Object *FindBaseObject() const;

private:
    Object *objRef;
    std::vector<Modifier *> modifiers;
};
