// Host SDK: the dummy helper, a box that carries its children.
#pragma once

#include "box3.h"
#include "object.h"

class HSDK_API DummyObject : public Object {
public:
    DummyObject();
    ~DummyObject() override;

    // The box's corners through tm (its own space when tm is null), as a box of that space.
    void GetDeformBBox(TimeValue t, Box3 &box, Matrix3 *tm = nullptr, BOOL useSel = FALSE) override;

    // Host side: the box in the dummy's own space.
    void SetBox(const Box3 &b) { box = b; }
    const Box3 &GetBox() const { return box; }

private:
    Box3 box = Box3(Point3(-10.0f, -10.0f, -10.0f), Point3(10.0f, 10.0f, 10.0f));
};
