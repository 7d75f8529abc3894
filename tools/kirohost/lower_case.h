// Text in ASCII lower case, for the comparisons that are blind to letter case as the platform's names are.
#pragma once

#include <cctype>
#include <string>

namespace kirohost {

inline std::string Lower(std::string text) {
    for (char &c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace kirohost
