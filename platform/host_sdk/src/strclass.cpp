// Host SDK stand-in: CStr.
#include "strclass.h"

#include <cstdlib>
#include <cstring>

// Keeps each string in a malloc buffer of its own, with null text stored as an empty string, so
// copies share no memory.
static char *Duplicate(const char *text) {
    if (!text) text = "";
    size_t n = std::strlen(text) + 1;
    char *copy = static_cast<char *>(std::malloc(n));
    if (copy) std::memcpy(copy, text, n);
    return copy;
}

CStr::CStr() : buf(Duplicate("")) {}
CStr::CStr(const char *text) : buf(Duplicate(text)) {}
CStr::CStr(const CStr &o) : buf(Duplicate(o.buf)) {}
CStr::~CStr() { std::free(buf); }

CStr &CStr::operator=(const CStr &o) {
    if (this != &o) *this = o.buf;
    return *this;
}

CStr &CStr::operator=(const char *text) {
    // The copy is made before the old buffer is freed, so text may point into this same string.
    char *copy = Duplicate(text);
    std::free(buf);
    buf = copy;
    return *this;
}

// The buffer is null only when malloc failed, and then counts as empty.
int CStr::Length() const { return buf ? static_cast<int>(std::strlen(buf)) : 0; }

bool CStr::operator==(const char *text) const { return std::strcmp(buf ? buf : "", text ? text : "") == 0; }
