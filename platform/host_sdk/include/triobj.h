// Host SDK: the triangle mesh object.
#pragma once

#include "object.h"

class HSDK_API TriObject : public Object {
public:
    Mesh mesh;

    TriObject();
    ~TriObject() override;
    Mesh &GetMesh() { return mesh; }
};

HSDK_API TriObject *CreateNewTriObject();
