// Host SDK: CStr, the host's owned text.
#pragma once

#include "maxtypes.h"

// Holds text behind one char pointer that data() and the conversions hand out without copying, so
// writing through the non-const pointer changes the text of this object.
class HSDK_API CStr {
public:
    CStr();
    CStr(const char *text);
    CStr(const CStr &o);
    CStr &operator=(const CStr &o);
    CStr &operator=(const char *text);
    ~CStr();

    const char *data() const { return buf; }
    char *data() { return buf; }
    operator const char *() const { return buf; }
    operator char *() { return buf; }
    int Length() const;
    int length() const { return Length(); }
    bool operator==(const char *text) const;

private:
    char *buf;
};

typedef CStr TSTR;
typedef CStr MSTR;
