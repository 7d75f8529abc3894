// NUL-terminated string routines and the byte comparison; raw byte values, no locale.
#include "core/memory_routines.h"

namespace {

// The difference of two bytes modulo 256, read as a signed 8-bit value (200 - 10 gives -66).
inline int32_t ByteDifference(uint8_t a, uint8_t b) { return static_cast<int8_t>(static_cast<uint8_t>(a - b)); }

// Only the 26 ASCII capitals move, 'A' (65) to 'a' (97); bytes above 127 pass through unchanged.
inline uint8_t FoldCapital(uint8_t c) { return (c >= 'A' && c <= 'Z') ? static_cast<uint8_t>(c + 32) : c; }

// Both strings go through the fold byte by byte, so the two public comparisons differ only in the
// fold they pass.
template <typename Fold>
int32_t CompareWalk(const char *a, const char *b, Fold fold) {
    if (a == b) return 0;
    // A single null gives 1 whichever side it is on; two nulls were already equal by the pointer
    // test.
    if (a == nullptr || b == nullptr) return 1;
    const auto *pa = reinterpret_cast<const uint8_t *>(a);
    const auto *pb = reinterpret_cast<const uint8_t *>(b);
    for (;; ++pa, ++pb) {
        const uint8_t ca = fold(*pa);
        const uint8_t cb = fold(*pb);
        // The zero test is reached only when the bytes match, so it means both strings ended
        // together. Differing bytes never yield 0 here.
        if (ca != cb || ca == 0) return ByteDifference(ca, cb);
    }
}

}  // namespace

uint32_t GetStringLength(const char *text) {
    if (text == nullptr) return 0;
    uint32_t length = 0;
    while (text[length] != '\0') ++length;
    return length;
}

char *CopyString(char *dest, const char *src) {
    if (dest == nullptr || src == nullptr) return nullptr;
    char *out = dest;
    while ((*out++ = *src++) != '\0') {}
    return dest;
}

// Returns where the appended text begins, not dest: adding "cd" to "ab" returns a pointer to the
// "cd".
char *AppendString(char *dest, const char *src) {
    if (dest == nullptr || src == nullptr) return nullptr;
    char *end = dest + GetStringLength(dest);
    CopyString(end, src);
    return end;
}

// Writes exactly n bytes when n is positive: "ab" with n = 5 stores a, b and three zeros. A source
// of n or more characters leaves dest without a terminator.
char *CopyStringN(char *dest, const char *src, int32_t n) {
    if (dest == nullptr || src == nullptr) return nullptr;
    int32_t i = 0;
    for (; i < n && src[i] != '\0'; ++i) dest[i] = src[i];
    for (; i < n; ++i) dest[i] = '\0';
    return dest;
}

int32_t CompareStrings(const char *a, const char *b) {
    return CompareWalk(a, b, [](uint8_t c) { return c; });
}

int32_t CompareStringsNoCase(const char *a, const char *b) { return CompareWalk(a, b, FoldCapital); }

// Zero bytes do not end this walk, and a null on either side counts as equal, unlike in the string
// comparisons.
int32_t CompareMemoryBytes(const void *a, const void *b, int32_t n) {
    if (a == nullptr || b == nullptr) return 0;
    const auto *pa = static_cast<const uint8_t *>(a);
    const auto *pb = static_cast<const uint8_t *>(b);
    for (int32_t i = 0; i < n; ++i) {
        if (pa[i] != pb[i]) return ByteDifference(pa[i], pb[i]);
    }
    return 0;
}
