// PNG reading and writing for the tests' golden images (0x00RRGGBB pixels, RGB files), and
// the comparison of a frame with its fixture: a mismatch writes <name>.actual.png beside it, and
// KIRO_UPDATE_GOLDEN=1 writes the fixture itself (look at it before committing).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

bool WritePngPixels(const std::string &path, const uint32_t *pixels, int width, int height);
bool ReadPngPixels(const std::string &path, std::vector<uint32_t> *pixels, int *width, int *height);

// Empty when the frame matches the fixture <folder>/<name>.png, else what went wrong.
std::string CompareWithGoldenIn(const std::string &folder, const std::string &name, const uint32_t *pixels, int width,
                                int height);

// The same with the fixtures of the calling test program, <the test directory>/data. The library is
// compiled once for every program: the folder is the caller's, so this stays in the header.
#ifdef KIRO_TEST_DATA_DIR
static inline std::string CompareWithGolden(const std::string &name, const uint32_t *pixels, int width, int height) {
    return CompareWithGoldenIn(KIRO_TEST_DATA_DIR, name, pixels, width, height);
}
#endif
