// Host SDK: animation controllers, as far as the exporter tells them apart.
//
// A controller is the host's: the stand-in host makes one with its class identity; later value and key
// access hangs off the same record.
#pragma once

#include "maxtypes.h"

class HSDK_API Control {
public:
    Control(Class_ID cid, SClass_ID superClass = CTRL_MATRIX3_CLASS_ID);
    virtual ~Control();

    Class_ID ClassID() const { return classId; }
    SClass_ID SuperClassID() const { return superClassId; }

private:
    Class_ID classId;
    SClass_ID superClassId;
};
