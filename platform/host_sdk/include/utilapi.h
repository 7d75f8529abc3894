// Host SDK: utility plug-ins of the Utilities panel.
#pragma once

#include "maxapi.h"

// The host's side of an open utility.
class HSDK_API IUtil {
public:
    IUtil();
    ~IUtil();
    void CloseUtility() { ++closeRequests; }                // asks the host to close the utility
    int NumCloseRequests() const { return closeRequests; }  // host side

private:
    int closeRequests = 0;
};

// What a utility plug-in implements.
class UtilityObj {
public:
    virtual void BeginEditParams(Interface *ip, IUtil *iu) = 0;
    virtual void EndEditParams(Interface *ip, IUtil *iu) = 0;
    virtual void SelectionSetChanged(Interface *ip, IUtil *iu) {
        (void)ip;
        (void)iu;
    }
    virtual void DeleteThis() = 0;
    virtual void SetStartupParam(MSTR param) { (void)param; }

protected:
    ~UtilityObj() = default;
};
