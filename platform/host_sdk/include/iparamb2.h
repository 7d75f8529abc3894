// Host SDK: ClassDesc2, the class descriptor with internal name and module handle.
#pragma once

#include "plugapi.h"

class ClassDesc2 : public ClassDesc {
public:
    virtual const MCHAR *InternalName() { return nullptr; }
    virtual HINSTANCE HInstance() { return nullptr; }
#if KIRO_HOST_VERSION >= 4
    virtual int NumParamBlockDescs() { return 0; }
    virtual void *GetParamBlockDesc(int i) {
        (void)i;
        return nullptr;
    }
    virtual void *GetParamBlockDescByID(int id) {
        (void)id;
        return nullptr;
    }
#endif
};
