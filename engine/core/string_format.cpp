// The exported formatting helpers: printf into a caller's buffer, decimal conversion of integers.
#include <cstdarg>
#include <cstdio>

#include "kiro/memory.h"

extern "C" {

// Nothing bounds the write: the caller's buffer must hold the whole result, as the interface promises.
KIRO_API int32_t StringPrintf(char *buffer, const char *format, ...) {
    va_list args;
    va_start(args, format);
    const int written = std::vsprintf(buffer, format, args);
    va_end(args);
    return written;
}

KIRO_API char *InttoAscii(int32_t value, char *buffer) {
    StringPrintf(buffer, "%d", static_cast<int>(value));
    return buffer;
}
}
