// Object names of the scene model: counters and the 32-byte name fields.
#include "core/object_name.h"

#include <cstdio>

namespace {
constexpr int kNameFieldSize = 32;
}

void FormatObjectName(char *name, const char *word, int32_t counter) {
    std::snprintf(name, kNameFieldSize, (counter >= 0 && counter < 10) ? "%s0%d" : "%s%d", word,
                  static_cast<int>(counter));
}

char *StoreObjectName(char *name, const char *text) {
    if (text == nullptr) return name;
    int i = 0;
    for (; i < kNameFieldSize - 1 && text[i] != '\0'; ++i) name[i] = text[i];
    for (; i < kNameFieldSize; ++i) name[i] = '\0';
    return name;
}
