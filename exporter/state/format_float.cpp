// FormatFloat: the number's format is built first, then the number, both bounded by their buffers.
#include "state/format_float.h"

#include <cstdio>

char *FormatFloat(double value, char *buffer, size_t size, int decimals) {
    if (buffer == nullptr || size == 0) return buffer;
    char format[16];
    if (decimals < 0) {
        std::snprintf(format, sizeof format, "%%f");
    } else {
        std::snprintf(format, sizeof format, "%%.%df", decimals);
    }
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    std::snprintf(buffer, size, format, value);
#pragma GCC diagnostic pop
    return buffer;
}
