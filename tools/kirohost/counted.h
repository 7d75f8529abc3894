// Counts as kirohost's messages write them, the noun agreeing with the number: "1 material", "4 materials".
#pragma once

#include <string>

namespace kirohost {

// The count and the noun for it: one for exactly 1, many for any other count.
inline std::string Counted(long long count, const char *one, const char *many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace kirohost
