// Host SDK: class descriptors and the entry points the host looks up in a plug-in library.
#pragma once

#include "maxtypes.h"

class Interface;

#if KIRO_HOST_VERSION >= 4
// Identity of a function-published interface (host 4 and later).
class Interface_ID {
public:
    Interface_ID() : a(0), b(0) {}
    Interface_ID(unsigned long aa, unsigned long bb) : a(aa), b(bb) {}
    bool operator==(const Interface_ID &o) const { return a == o.a && b == o.b; }
    unsigned long a, b;
};
class FPInterface;
class ActionTable;
#endif

// Describes one plug-in class to the host. The plug-in implements it; the slots below are in the host
// release's order, and a release adds its own after those of the earlier one.
class ClassDesc {
public:
    virtual ~ClassDesc() = default;
    virtual int IsPublic() = 0;
    virtual void *Create(BOOL loading = FALSE) = 0;
    virtual const MCHAR *ClassName() = 0;
    virtual SClass_ID SuperClassID() = 0;
    virtual Class_ID ClassID() = 0;
    virtual const MCHAR *Category() = 0;
    virtual BOOL OkToCreate(Interface *i) {
        (void)i;
        return TRUE;
    }
    virtual BOOL HasClassParams() { return FALSE; }
    virtual void EditClassParams(HWND hParent) { (void)hParent; }
    virtual void EndEditClassParams() {}
    virtual void ResetClassParams(BOOL fileReset = FALSE) { (void)fileReset; }
#if KIRO_HOST_VERSION >= 4
    virtual int NumActionTables() { return 0; }
    virtual ActionTable *GetActionTable(int i) {
        (void)i;
        return nullptr;
    }
    virtual BOOL IsManipulator() { return FALSE; }
    virtual int NumInterfaces() { return 0; }
    virtual FPInterface *GetInterfaceAt(int i) {
        (void)i;
        return nullptr;
    }
    virtual FPInterface *GetInterface(Interface_ID id) {
        (void)id;
        return nullptr;
    }
#endif
};

// The entry points of a plug-in library, looked up by name.
extern "C" {
typedef const MCHAR *(*LibDescriptionFunction)();
typedef int (*LibNumberClassesFunction)();
typedef ClassDesc *(*LibClassDescFunction)(int i);
typedef ULONG (*LibVersionFunction)();
}

// Version words: release number in the high 16 bits, interface number in bits 8 to 15.
#define MAX_RELEASE_R3 3100
#define MAX_RELEASE_R4 4200
#define MAX_RELEASE_R5 5000
#define MAX_API_NUM_R3 7
#define MAX_API_NUM_R4 8
#define MAX_SDK_REV 0
#define VERSION_WORD(release, api, rev) ((static_cast<ULONG>(release) << 16) | ((api) << 8) | (rev))
